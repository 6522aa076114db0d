#include "recognitionanimation.h"

#include "artwork.h"
#include "captureprops.h"
#include "pointerprops.h"
#include "recognitiongraphics.h"
#include "resultwindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QFile>

#include <algorithm>
#include <array>

namespace {

// The key values of every phase.
enum Value {
    CaptureOpacity = 0,
    Lift = 1,
    WindowOpacity = 2,
    CursorX = 3,
    CursorY = 4,
    CursorOpacity = 5,
    PointerX = 6,
    PointerY = 7,
    PointerOpacity = 8,
    ResultStep = 9,
    ResultEmphasis = 10,
};

constexpr int kEaseOut = 1;
constexpr int kEaseInOut = 2;
constexpr double kCursorBox = 23;
constexpr double kRippleBox = 64;
// The source height the crosshair's key positions are given for.
constexpr double kDesignSourceHeight = 222;
// Pointer key points are given for a card at (54, 48).
const QPointF kPointerOrigin(54, 48);

QVector<MotionSequence::Phase> recognitionPhases(const QVector<QPointF> &points)
{
    struct Row
    {
        int hold, transition, easing;
        double capture, lift, window, cursorX, cursorY, cursorOpacity, pointerOpacity, step, emphasis;
    };
    static const std::array<Row, 8> rows{{
        {700, 320, kEaseInOut, 1, 0, 0, 380, 350, 1, 0, 0, 0},
        {160, 320, kEaseOut, 1, 0, 0, 207, 303, 1, 0, 0, 0},
        {300, 320, kEaseInOut, 0, -8, 1, 207, 303, 0, 1, 0, 0},
        {120, 500, kEaseInOut, 0, -8, 1, 207, 303, 0, 1, 1, 1},
        {100, 520, kEaseInOut, 0, -8, 1, 207, 303, 0, 1, 2, 1},
        {380, 360, kEaseInOut, 0, -8, 1, 207, 303, 0, 1, 3, 1},
        {160, 200, kEaseOut, 0, -8, 1, 207, 303, 0, 1, 3, 0},
        {1200, 180, kEaseInOut, 0, -8, 1, 207, 303, 0, 0, 3, 0},
    }};
    QVector<MotionSequence::Phase> phases;
    for (int i = 0; i < int(rows.size()); ++i) {
        const Row &row = rows[i];
        const QPointF point = points.value(i);
        phases.append({row.hold,
                       row.transition,
                       row.easing,
                       {row.capture, row.lift, row.window, row.cursorX, row.cursorY, row.cursorOpacity, point.x(),
                        point.y(), row.pointerOpacity, row.step, row.emphasis}});
    }
    return phases;
}

} // namespace

RecognitionAnimation::RecognitionAnimation(SceneGraphic *sourceGraphic, SceneGraphic *resultGraphic, QChar action,
                                           const QVector<QPointF> &pointerPoints, QWidget *parent)
    : SceneAnimation(parent)
    , sequence(recognitionPhases(pointerPoints))
    , source(sourceGraphic)
    , result(resultGraphic)
    , overlay(new CaptureSelectionOverlay(this))
    , toolbar(new SelectionToolbar(action, this))
    , card(new ResultWindow(resultGraphic, this))
    , cursor(new DemoCursor(this))
    , pointer(new DemoCursor(this))
    , clickRipple(new ClickRipple(this))
    , copyRipple(new ClickRipple(this))
{
    // Above the backdrop and the closing blend's layer, below everything else.
    source->setParent(this);
    source->lower();
    source->stackUnder(overlay);
    pointer->setType(DemoCursor::Pointer);
    connect(card, &ResultWindow::sigSizeHintChanged, this, &SceneAnimation::refreshScene);
    connect(source, &SceneGraphic::sigSizeHintChanged, this, &SceneAnimation::refreshScene);
}

RecognitionAnimation::~RecognitionAnimation() = default;

void RecognitionAnimation::initializeRecognition(const QStringList &names, const QVector<int> &starts)
{
    setTimeline(sequence.duration(), starts, names);
    refreshScene();
}

void RecognitionAnimation::setResultTitle(const QString &title)
{
    card->setTitle(title);
}

void RecognitionAnimation::setResultPointerAnchor(int phase, const QPointF &anchor)
{
    sequence.setPoint(phase, PointerX, PointerY, anchor + kPointerOrigin - pointer->hotSpot());
}

QSizeF RecognitionAnimation::sceneSize() const
{
    const QSizeF picture = source->logicalSize();
    const QSizeF window = card->contentSize();
    return QSizeF(std::max({picture.width() + 68, window.width() + 108, kCanvasWidth}),
                  std::max({picture.height() + 174, window.height() + 100, 396.0}));
}

QPointF RecognitionAnimation::resultPosition() const
{
    return QPointF((kCanvasWidth - card->contentSize().width()) / 2, 48);
}

QPointF RecognitionAnimation::resultCopyCenter() const
{
    return card->copyCenter();
}

QPointF RecognitionAnimation::resultSelectionAnchor() const
{
    return QPointF(sequence.value(PointerX), sequence.value(PointerY)) - kPointerOrigin + pointer->hotSpot();
}

void RecognitionAnimation::applySceneFrame(double t)
{
    sequence.sample(t);
    const auto V = [this](int i) { return sequence.value(i); };
    const double k = PixelRatio();

    const QSizeF picture = source->logicalSize();
    const double sx = (kCanvasWidth - picture.width()) / 2;
    placeWidget(source, QRectF(QPointF(sx, 58 + V(Lift)), picture));
    source->setOpacity(V(CaptureOpacity));

    // The overlay covers the widget, so its selection carries the canvas offset.
    overlay->setGeometry(rect());
    const double canvasOffset = (width() / k - kCanvasWidth) / 2;
    overlay->setFrame(QRectF(canvasOffset + sx, 58, picture.width(), picture.height()), V(CaptureOpacity), 0);

    const QPointF toolbarRest(140, picture.height() + 72);
    placeWidget(toolbar, QRectF(toolbarRest + QPointF(0, V(Lift)), toolbar->logicalSize()));
    toolbar->setOpacity(V(CaptureOpacity));

    const QPointF rest = resultPosition();
    const QPointF origin(rest.x(), rest.y() + V(Lift) + 8);
    const double margin = ResultWindow::kShadowMargin;
    placeWidget(card, QRectF(origin - QPointF(margin, margin),
                             card->contentSize() + QSizeF(2 * margin, 2 * margin)));
    card->setOpacity(V(WindowOpacity));

    // The crosshair's click lands on the action button wherever it is.
    const QPointF action = toolbarRest + toolbar->actionCenter();
    const QPointF hot = cursor->hotSpot();
    sequence.setPoint(1, CursorX, CursorY,
                      QPointF(action.x() - hot.x(), action.y() - picture.height() + kDesignSourceHeight - hot.y()));

    updateResult(V(ResultStep), V(ResultEmphasis));

    const QPointF copyPoint = resultCopyCenter() + kPointerOrigin - pointer->hotSpot();
    sequence.setPoint(6, PointerX, PointerY, copyPoint);
    sequence.setPoint(7, PointerX, PointerY, copyPoint);

    placeWidget(cursor, QRectF(V(CursorX), V(CursorY) + picture.height() - kDesignSourceHeight, kCursorBox, kCursorBox));
    cursor->setOpacity(V(CursorOpacity));

    QPointF point(V(PointerX) - kPointerOrigin.x(), V(PointerY) - kPointerOrigin.y());
    const int phase = sequence.phase();
    if (phase == 2 || phase == 3 || phase == 4 || (phase == 5 && sequence.progress() == 0))
        point = resultSelectionAnchor() - pointer->hotSpot();
    placeWidget(pointer, QRectF(origin + point, QSizeF(kCursorBox, kCursorBox)));
    pointer->setOpacity(V(PointerOpacity));

    const QPointF half(kRippleBox / 2, kRippleBox / 2);
    placeWidget(clickRipple, QRectF(action - half, QSizeF(kRippleBox, kRippleBox)));
    clickRipple->setElapsed(t - sequence.phaseStart(1));
    placeWidget(copyRipple, QRectF(origin + resultCopyCenter() - half, QSizeF(kRippleBox, kRippleBox)));
    copyRipple->setElapsed(t - sequence.phaseStart(6));
}

OcrAnimation::OcrAnimation(QWidget *parent)
    : RecognitionAnimation(new PhraseImage, new RecognizedText, QChar(0xE9CE), {QPointF(82, 124), QPointF(82, 124)},
                           parent)
{
    picture = static_cast<PhraseImage *>(sourceGraphic());
    text = static_cast<RecognizedText *>(resultGraphic());
    retranslate();
    initializeRecognition({tr("OCR"), tr("Extract"), tr("Select"), tr("Done")}, {0, 1500, 2120, 4460});
}

QString OcrAnimation::phrase() const
{
    return picture->phrase();
}

void OcrAnimation::setPhrase(const QString &newPhrase)
{
    customPhrase = true;
    if (newPhrase == picture->phrase())
        return;
    picture->setPhrase(newPhrase);
    text->setText(newPhrase);
    refreshScene();
    Q_EMIT sigPhraseChanged(newPhrase);
}

void OcrAnimation::retranslate()
{
    setAccessibleName(tr("Text recognition"));
    setResultTitle(tr("Recognized text"));
    setStepNames({tr("OCR"), tr("Extract"), tr("Select"), tr("Done")});
    // A language change replaces the default phrase, never one set from outside.
    if (!customPhrase) {
        setPhrase(tr("Small moments become\nlasting memories."));
        customPhrase = false;
    }
}

void OcrAnimation::updateResult(double step, double emphasis)
{
    const auto selectedFraction = [](double s) {
        if (s < 1)
            return 0.03 * s;
        if (s < 2)
            return 0.03 + 0.72 * (s - 1);
        return 0.75 + 0.25 * (s - 2);
    };
    text->setSelection(selectedFraction(step), emphasis);
    const QPointF origin = resultWindow()->contentOrigin();
    const double anchors[] = {0, 0.03, 0.75, 1};
    for (int i = 0; i < 4; ++i)
        setResultPointerAnchor(i + 2, origin + text->selectionHandle(anchors[i]));
}

QPointF OcrAnimation::resultSelectionAnchor() const
{
    return resultWindow()->contentOrigin() + text->selectionHandle();
}

void OcrAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    RecognitionAnimation::changeEvent(event);
}

TableRecognitionAnimation::TableRecognitionAnimation(QWidget *parent)
    : RecognitionAnimation(new RecognitionTable(true), new RecognitionTable(false), QChar(0xE674),
                           {QPointF(84, 126), QPointF(84, 126)}, parent)
{
    table = static_cast<RecognitionTable *>(resultGraphic());
    retranslate();
    initializeRecognition({tr("Table"), tr("Extract"), tr("Select"), tr("Done")}, {0, 1500, 2120, 4460});
}

void TableRecognitionAnimation::retranslate()
{
    setAccessibleName(tr("Table recognition"));
    setResultTitle(tr("Table recognized"));
    setStepNames({tr("Table"), tr("Extract"), tr("Select"), tr("Done")});
}

void TableRecognitionAnimation::updateResult(double step, double)
{
    // The selected range, as (columns, rows), at steps 0 to 3.
    static const std::array<QPointF, 4> ranges{{QPointF(1, 1), QPointF(1, 1), QPointF(3, 3), QPointF(4, 6)}};
    const int segment = std::clamp(int(step), 0, 2);
    const double f = std::clamp(step - segment, 0.0, 1.0);
    const QPointF range = ranges[segment] + (ranges[segment + 1] - ranges[segment]) * f;
    table->setRange(range.x(), range.y(), std::min(step, 1.0));
    const QPointF origin = resultWindow()->contentOrigin();
    for (int j = 0; j < 4; ++j)
        setResultPointerAnchor(j + 2, origin + table->selectionBounds(ranges[j].x(), ranges[j].y()).bottomRight());
}

void TableRecognitionAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    RecognitionAnimation::changeEvent(event);
}

FormulaRecognitionAnimation::FormulaRecognitionAnimation(QWidget *parent)
    : RecognitionAnimation(new FormulaPreview(true), new FormulaPreview(false), QChar(0xE6A8),
                           {QPointF(84, 126), QPointF(84, 126), QPointF(96, 60), QPointF(96, 60), QPointF(104, 102),
                            QPointF(196, 222), QPointF(96, 60), QPointF(96, 60)},
                           parent)
    , menu(new CopyFormatMenu(this))
{
    page = static_cast<FormulaPreview *>(sourceGraphic());
    preview = static_cast<FormulaPreview *>(resultGraphic());
    // Both cursors stay above the menu.
    cursorWidget()->raise();
    pointerWidget()->raise();
    connect(menu, &SceneGraphic::sigSizeHintChanged, this, &SceneAnimation::refreshScene);
    retranslate();
    initializeRecognition({tr("Formula"), tr("Convert"), tr("Format"), tr("Done")}, {0, 1500, 2120, 4460});
}

QString FormulaRecognitionAnimation::expression() const
{
    return page->expression();
}

QString FormulaRecognitionAnimation::latex() const
{
    return page->latex();
}

void FormulaRecognitionAnimation::setFormula(const QString &newExpression, const QString &newLatex)
{
    customFormula = true;
    if (newExpression == page->expression() && newLatex == page->latex())
        return;
    page->setFormula(newExpression, newLatex);
    preview->setFormula(newExpression, newLatex);
    refreshScene();
    Q_EMIT sigFormulaChanged(newExpression, newLatex);
}

void FormulaRecognitionAnimation::retranslate()
{
    setAccessibleName(tr("Formula recognition"));
    setResultTitle(tr("Formula recognized"));
    setStepNames({tr("Formula"), tr("Convert"), tr("Format"), tr("Done")});
    if (!customFormula) {
        setFormula(QStringLiteral("x\u00B2 + y\u00B2 = z\u00B2"), QStringLiteral("x^{2}+y^{2}=z^{2}"));
        customFormula = false;
    }
}

void FormulaRecognitionAnimation::updateResult(double step, double)
{
    preview->setHighlight(std::max(step - 2, 0.0));
    placeWidget(menu, QRectF(resultPosition() + QPointF(16, 36), menu->logicalSize()));
    // In with the window, held while the pointer picks, out as the code lights.
    menu->setOpacity(step <= 1 ? step : step <= 2 ? 1.0 : 3 - step);
}

QSizeF FormulaRecognitionAnimation::sceneSize() const
{
    const QSizeF base = RecognitionAnimation::sceneSize();
    const QSizeF list = menu->logicalSize();
    return QSizeF(std::max(base.width(), list.width() + 140), std::max(base.height(), list.height() + 100));
}

void FormulaRecognitionAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    RecognitionAnimation::changeEvent(event);
}

TranslationAnimation::TranslationAnimation(QWidget *parent)
    : RecognitionAnimation(new PhraseImage, new TranslatedImage, QChar(0xE67A),
                           {QPointF(0, 30), QPointF(0, 30), QPointF(306, 112), QPointF(196, 182), QPointF(236, 184),
                            QPointF(330, 346), QPointF(330, 346), QPointF(330, 346)},
                           parent)
{
    picture = static_cast<PhraseImage *>(sourceGraphic());
    translation = static_cast<TranslatedImage *>(resultGraphic());
    resultWindow()->setCopyVisible(false);
    resultWindow()->setContentMargins(QMarginsF(16, 8, 16, 8));
    // The language switch changes this property without a LanguageChange.
    qApp->installEventFilter(this);
    retranslate();
    initializeRecognition({tr("Translate"), tr("Detect"), tr("Replace"), tr("Done")}, {0, 1500, 2740, 4460});
}

TranslationAnimation::~TranslationAnimation() = default;

void TranslationAnimation::setText(const QString &source, const QString &translated)
{
    customText = true;
    updateText(source, translated);
}

void TranslationAnimation::updateText(const QString &source, const QString &translated)
{
    if (source == sourceString && translated == translatedString)
        return;
    sourceString = source;
    translatedString = translated;
    picture->setPhrase(source);
    translation->setText(source, translated);
    refreshScene();
    Q_EMIT sigTextChanged(source, translated);
}

QLocale TranslationAnimation::interfaceLocale()
{
    QString tag = qApp->property("AppLanguage").toString().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (tag.isEmpty())
        tag = QStringLiteral("en-us");
    if (tag == QLatin1String("zh-cht"))
        tag = QStringLiteral("zh_TW");
    return QLocale(tag);
}

QString TranslationAnimation::targetLanguageName(const QLocale &locale)
{
    if (locale.language() == QLocale::Chinese) {
        return locale.script() == QLocale::TraditionalHanScript
                   ? QCoreApplication::translate("Language", "Traditional Chinese")
                   : QCoreApplication::translate("Language", "Simplified Chinese");
    }
    const bool english = locale.language() == QLocale::English || locale.language() == QLocale::C;
    const QByteArray name = QLocale::languageToString(english ? QLocale::English : locale.language()).toUtf8();
    return QCoreApplication::translate("Language", name.constData());
}

QString TranslationAnimation::japaneseSample()
{
    static const QString sample = [] {
        QFile file(QStringLiteral(":/ZorbelTutorial/Animation/translation-source-ja.txt"));
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning() << "[TranslationAnimation::retranslate] Cannot read Japanese sample";
            return QString();
        }
        QByteArray bytes = file.readAll();
        const int end = bytes.indexOf('\0');
        if (end >= 0)
            bytes.truncate(end);
        return QString::fromUtf8(bytes).trimmed();
    }();
    return sample;
}

void TranslationAnimation::retranslate()
{
    const QLocale locale = interfaceLocale();
    const bool english = locale.language() == QLocale::English || locale.language() == QLocale::C;
    translation->setTargetLanguageName(targetLanguageName(locale));
    if (!customText) {
        // English readers see Japanese turned into English, everyone else
        // English turned into their own language.
        const QString phrase = QStringLiteral("Every moment is\na fresh beginning.");
        if (english)
            updateText(japaneseSample(), phrase);
        else
            updateText(phrase, tr("Every moment is\na fresh beginning."));
    }
    setResultTitle(tr("Image translation"));
    setStepNames({tr("Translate"), tr("Detect"), tr("Replace"), tr("Done")});
}

void TranslationAnimation::updateResult(double step, double)
{
    translation->setStage(step);
}

QPointF TranslationAnimation::resultPosition() const
{
    return QPointF(RecognitionAnimation::resultPosition().x(), 18);
}

QPointF TranslationAnimation::resultCopyCenter() const
{
    return resultWindow()->contentOrigin() + translation->copyCenter();
}

void TranslationAnimation::changeEvent(QEvent *event)
{
    RecognitionAnimation::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

bool TranslationAnimation::eventFilter(QObject *object, QEvent *event)
{
    if (object == qApp && event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == "AppLanguage")
        retranslate();
    return RecognitionAnimation::eventFilter(object, event);
}
