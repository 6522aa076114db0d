// The recognition demonstrations and their props: the result window card,
// the pictures of recognised text, tables, formulas and translations, the
// shared story's timing and targets, each subclass's result steps, the
// translation's choice of languages, and a picture of every step.

#include "captureprops.h"
#include "pointerprops.h"
#include "recognitionanimation.h"
#include "recognitiongraphics.h"
#include "resultwindow.h"
#include "tutorialtestsupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A plain picture of a chosen size.
class Block : public SceneGraphic
{
public:
    explicit Block(const QSizeF &size, QWidget *parent = nullptr)
        : SceneGraphic(parent)
        , size(size)
    {
    }
    void setSize(const QSizeF &newSize)
    {
        size = newSize;
        updateGeometry();
        Q_EMIT sigSizeHintChanged();
    }
    QSizeF logicalSize() const override { return size; }

protected:
    void paintGraphic(QPainter &painter) override { painter.fillRect(QRectF(QPointF(), size), Qt::darkGray); }

private:
    QSizeF size;
};

class BlockRecognition : public RecognitionAnimation
{
public:
    explicit BlockRecognition(const QSizeF &resultSize)
        : RecognitionAnimation(new Block(QSizeF(296, 222)), new Block(resultSize), QChar(0xE9CE),
                               {QPointF(82, 124), QPointF(82, 124)})
    {
        initializeRecognition({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")},
                              {0, 1500, 2120, 4460});
    }
    QVector<QPointF> results;
    void updateResult(double step, double emphasis) override { results.append(QPointF(step, emphasis)); }
};

} // namespace

class TestTutorialRecognition : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        setTutorialTheme(false);
        qApp->setProperty("AppLanguage", QVariant());
    }
    void resultWindowCard();
    void resultWindowShadow();
    void resultWindowHeaderKeepsTheCardEdge_data();
    void resultWindowHeaderKeepsTheCardEdge();
    void resultWindowWithoutCopy();
    void resultWindowMargins();
    void resultWindowOpacity_data();
    void resultWindowOpacity();
    void resultWindowFollowsContent();
    void copyFormatMenu();
    void recognizedTextSelection_data();
    void recognizedTextSelection();
    void recognizedTextEmpty();
    void recognizedTextRepaintsOnChange();
    void tableVariants();
    void formulaMinimumWidths();
    void translatedImageStages_data();
    void translatedImageStages();
    void translatedImageTexts();
    void sceneSizes_data();
    void sceneSizes();
    void timelines_data();
    void timelines();
    void storyTargets();
    void ocrSteps_data();
    void ocrSteps();
    void ocrPhraseKeptAcrossLanguages();
    void tableSteps_data();
    void tableSteps();
    void formulaMenu_data();
    void formulaMenu();
    void translationLanguages_data();
    void translationLanguages();
    void renders_data();
    void renders();
    void translationRenders_data();
    void translationRenders();
};

void TestTutorialRecognition::resultWindowCard()
{
    const double k = ratio();
    auto *content = new Block(QSizeF(300, 200));
    ResultWindow window(content);
    QSignalSpy sizes(&window, &ResultWindow::sigSizeHintChanged);
    const double header = window.header()->logicalSize().height();
    QCOMPARE(window.contentSize(), QSizeF(std::max(332.0, window.header()->logicalSize().width()), header + 14 + 200 + 18));
    QCOMPARE(window.contentOrigin(), QPointF(16, header + 14));
    QCOMPARE(window.sizeHint(), QSize(qRound((window.contentSize().width() + 36) * k),
                                      qRound((window.contentSize().height() + 36) * k)));
    QCOMPARE(window.header()->pos(), QPoint(qRound(18 * k), qRound(18 * k)));
    if (qFuzzyCompare(k, 2.0))
        QCOMPARE(window.header()->pos(), QPoint(36, 36));
    QCOMPARE(window.header()->width(), qRound(window.contentSize().width() * k));
    QCOMPARE(content->pos(), QPoint(qRound(34 * k), qRound((header + 14 + 18) * k)));
    QCOMPARE(content->parent(), &window);

    // A title wider than the content widens the card; the content keeps its place.
    window.setTitle(QString(80, QLatin1Char('W')));
    QVERIFY(sizes.count() >= 1);
    QVERIFY(window.contentSize().width() > 332);
    QCOMPARE(window.contentSize().width(), window.header()->logicalSize().width());
    QCOMPARE(content->pos().x(), qRound(34 * k));
    QCOMPARE(window.header()->width(), qRound(window.contentSize().width() * k));
    QVERIFY(window.testAttribute(Qt::WA_TransparentForMouseEvents));
}

void TestTutorialRecognition::resultWindowShadow()
{
    const double k = ratio();
    // Placed in a scene, as the demonstrations show it.
    QWidget scene;
    auto *content = new Block(QSizeF(300, 200));
    ResultWindow &window = *new ResultWindow(content, &scene);
    window.resize(window.sizeHint());
    window.setOpacity(1);
    grabImage(&window);
    // Blur 12, radius 10 and a 10 down offset, in logical units; at r 2 a blur of 24.
    const RoundedRectShadowCache &shadow = window.shadow();
    QCOMPARE(shadow.blurRadius, qRound(12 * k));
    if (qFuzzyCompare(k, 2.0))
        QCOMPARE(shadow.blurRadius, 24);
    QCOMPARE(shadow.cornerRadius, qRound(10 * k));
    QCOMPARE(shadow.offsetY, 10 * k);
    QCOMPARE(shadow.color, QColor(0, 0, 0, 46));
    QCOMPARE(QSize(shadow.width, shadow.height), (window.contentSize() * k).toSize());
    QVERIFY(!shadow.topLeft.isNull());
    // Fading keeps the cached tiles.
    const qint64 tiles = shadow.topLeft.cacheKey();
    window.setOpacity(0.5);
    grabImage(&window);
    QCOMPARE(window.shadow().topLeft.cacheKey(), tiles);
}

void TestTutorialRecognition::resultWindowHeaderKeepsTheCardEdge_data()
{
    addThemeRows();
}

void TestTutorialRecognition::resultWindowHeaderKeepsTheCardEdge()
{
    QFETCH(bool, dark);
    setTutorialTheme(dark);
    const double k = ratio();
    QWidget scene;
    auto *content = new Block(QSizeF(300, 200));
    auto *window = new ResultWindow(content, &scene);
    window->resize(window->sizeHint());
    window->setOpacity(1);
    const QImage image = grabImage(window);
    const double header = window->header()->logicalSize().height();
    const int left = qRound(18 * k);
    // The card's outline runs on along the header's side, as below it.
    const QColor beside = image.pixelColor(left, qRound((18 + header / 2) * k));
    const QColor below = image.pixelColor(left, qRound((18 + header + 8) * k));
    QCOMPARE(beside, below);
    QVERIFY(beside != window->ColorTheme().surface);
    // The card's rounded top corner stays round: no header paint in it.
    QVERIFY(image.pixelColor(left + 1, qRound(18 * k) + 1) != window->ColorTheme().surface);
    QCOMPARE(image.pixelColor(qRound((18 + 250) * k), qRound((18 + header / 2) * k)), window->ColorTheme().surface);
}

void TestTutorialRecognition::resultWindowWithoutCopy()
{
    ResultWindowHeader header;
    header.setTitle(QStringLiteral("Recognized text"));
    const QPointF copy = header.copyCenter();
    QVERIFY(header.copyWidth() >= 74);
    QCOMPARE(header.titleLeft(), header.copyWidth() + 26);
    QSignalSpy sizes(&header, &SceneGraphic::sigSizeHintChanged);
    header.setCopyVisible(false);
    QCOMPARE(sizes.count(), 1);
    header.setCopyVisible(false);
    QCOMPARE(sizes.count(), 1);
    const QFontMetricsF metrics(header.sceneFont(12, QFont::Medium));
    QCOMPARE(header.logicalSize().width(), std::max(metrics.horizontalAdvance(header.title()) + 32, 328.0));
    QCOMPARE(header.titleLeft(), 16.0);
    // The hidden button's centre is still reported.
    QCOMPARE(header.copyCenter(), copy);
    QCOMPARE(header.logicalSize().height(), std::max(metrics.height() + 20, 44.0));
}

void TestTutorialRecognition::resultWindowMargins()
{
    const double k = ratio();
    auto *content = new Block(QSizeF(400, 100));
    ResultWindow window(content);
    window.setContentMargins(QMarginsF());
    const QSizeF header = window.header()->logicalSize();
    const QSizeF card(std::max(400.0, header.width()), header.height() + 100);
    QCOMPARE(window.contentSize(), card);
    QCOMPARE(window.sizeHint(), QSize(qRound((card.width() + 36) * k), qRound((card.height() + 36) * k)));
    QCOMPARE(content->pos(), QPoint(qRound(18 * k), qRound((header.height() + 18) * k)));
    QCOMPARE(window.contentOrigin(), QPointF(0, header.height()));
}

void TestTutorialRecognition::resultWindowOpacity_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("above") << 2.0 << 1.0;
    QTest::newRow("below") << -1.0 << 0.0;
    QTest::newRow("between") << 0.25 << 0.25;
}

void TestTutorialRecognition::resultWindowOpacity()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    auto *content = new Block(QSizeF(300, 200));
    ResultWindow window(content);
    QSignalSpy sizes(&window, &ResultWindow::sigSizeHintChanged);
    const QRect placed = content->geometry();
    window.setOpacity(value);
    QCOMPARE(window.opacity(), expected);
    // Fading never re-lays out the card.
    QCOMPARE(sizes.count(), 0);
    QCOMPARE(content->geometry(), placed);
}

void TestTutorialRecognition::resultWindowFollowsContent()
{
    auto *content = new Block(QSizeF(300, 200));
    ResultWindow window(content);
    QSignalSpy sizes(&window, &ResultWindow::sigSizeHintChanged);
    content->setSize(QSizeF(320, 260));
    QCOMPARE(sizes.count(), 1);
    QCOMPARE(window.contentSize().height(), window.header()->logicalSize().height() + 14 + 260 + 18);
}

void TestTutorialRecognition::copyFormatMenu()
{
    CopyFormatMenu menu;
    QCOMPARE(menu.labels().size(), 6);
    QCOMPARE(menu.labels().first(), QStringLiteral("Copy LaTeX code"));
    QVERIFY(menu.logicalSize().width() >= 212);
    QVERIFY(menu.rowHeight() >= 25);
    QCOMPARE(menu.logicalSize().height(), 6 * menu.rowHeight() + 14);
}

void TestTutorialRecognition::recognizedTextSelection_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("line");
    QTest::newRow("0.8: after c") << 0.8 << QStringLiteral("c") << 1;
    QTest::newRow("0.5: start of cd") << 0.5 << QString() << 1;
    QTest::newRow("0: start") << 0.0 << QString() << 0;
    QTest::newRow("beyond 1: end") << 4.0 << QStringLiteral("cd") << 1;
}

void TestTutorialRecognition::recognizedTextSelection()
{
    QFETCH(double, fraction);
    QFETCH(QString, before);
    QFETCH(int, line);
    RecognizedText text;
    text.setText(QStringLiteral("ab\ncd"));
    const QFontMetricsF metrics(text.sceneFont(17, QFont::Medium));
    const double lineHeight = std::max(metrics.height(), 30.0);
    const QPointF end(18 + metrics.horizontalAdvance(before), 22 + line * lineHeight);
    QCOMPARE(text.selectionEnd(fraction), end);
    QCOMPARE(text.selectionHandle(fraction), end + QPointF(4, (lineHeight - 3) / 2));
}

void TestTutorialRecognition::recognizedTextEmpty()
{
    RecognizedText text;
    QCOMPARE(text.logicalSize(), QSizeF(296, 210));
    QCOMPARE(text.selectionEnd(), QPointF(18, 22));
}

void TestTutorialRecognition::recognizedTextRepaintsOnChange()
{
    RecognizedText text;
    QSignalSpy paints(&text, &SceneGraphic::sigArtworkChanged);
    text.setSelection(0.3, 0);
    text.setSelection(0.3, 0);
    QCOMPARE(paints.count(), 1);
    QSignalSpy sizes(&text, &SceneGraphic::sigSizeHintChanged);
    text.setText(QStringLiteral("x"));
    text.setText(QStringLiteral("x"));
    QCOMPARE(sizes.count(), 1);
}

void TestTutorialRecognition::tableVariants()
{
    RecognitionTable result(false);
    QCOMPARE(result.selectionBounds(), QRectF(25, 25, result.columnWidth() - 2, result.rowHeight() - 2));
    QCOMPARE(result.logicalSize(), QSizeF(4 * result.columnWidth() + 24, 6 * result.rowHeight() + 24));
    QVERIFY(result.columnWidth() >= 68);
    RecognitionTable source(true);
    QCOMPARE(source.logicalSize(), QSizeF(6 * source.columnWidth() + 32, 6 * source.rowHeight() + 30));
    QCOMPARE(source.selectionBounds(2, 3).topLeft(), QPointF(33, 29));
    QSignalSpy paints(&result, &SceneGraphic::sigArtworkChanged);
    result.setRange(1, 1, 0);
    QCOMPARE(paints.count(), 0);
    result.setRange(2, 1, 0);
    QCOMPARE(paints.count(), 1);
}

void TestTutorialRecognition::formulaMinimumWidths()
{
    FormulaPreview source(true);
    FormulaPreview result(false);
    QCOMPARE(source.logicalSize(), QSizeF(368, 222));
    QCOMPARE(result.logicalSize(), QSizeF(296, 210));
}

void TestTutorialRecognition::translatedImageStages_data()
{
    QTest::addColumn<double>("stage");
    QTest::addColumn<QString>("caption");
    QTest::newRow("0") << 0.0 << QStringLiteral("Original image");
    QTest::newRow("0.5") << 0.5 << QStringLiteral("Detecting text");
    QTest::newRow("1.4") << 1.4 << QStringLiteral("Detecting text");
    QTest::newRow("1.5") << 1.5 << QStringLiteral("Replacing text");
    QTest::newRow("2.5") << 2.5 << QStringLiteral("Translated image");
    QTest::newRow("beyond") << 7.0 << QStringLiteral("Translated image");
    QTest::newRow("before") << -2.0 << QStringLiteral("Original image");
}

void TestTutorialRecognition::translatedImageStages()
{
    QFETCH(double, stage);
    QFETCH(QString, caption);
    TranslatedImage image;
    image.setStage(stage);
    QCOMPARE(image.stageCaption(), caption);
}

void TestTutorialRecognition::translatedImageTexts()
{
    TranslatedImage image;
    image.setTargetLanguageName(QStringLiteral("German"));
    image.setTargetLanguageName(QString());
    QCOMPARE(image.targetLanguageName(), QStringLiteral("English"));
    QSignalSpy sizes(&image, &SceneGraphic::sigSizeHintChanged);
    image.setText(QStringLiteral("a"), QStringLiteral("b"));
    image.setText(QStringLiteral("a"), QStringLiteral("b"));
    QCOMPARE(sizes.count(), 2);
    const QSizeF size = image.logicalSize();
    QCOMPARE(size.height(), 2 * image.barHeight() + image.phraseHeight() + 142);
    QCOMPARE(image.copyCenter(), QPointF(size.width() - 24, size.height() - image.barHeight() / 2));
    QVERIFY(size.width() >= 296);
}

void TestTutorialRecognition::sceneSizes_data()
{
    QTest::addColumn<double>("resultWidth");
    QTest::addColumn<QSizeF>("scene");
    QTest::addColumn<QPointF>("position");
    // A 296-wide result makes a 328-wide card, the header's minimum.
    QTest::newRow("card 328") << 296.0 << QSizeF(436, 396) << QPointF(54, 48);
    QTest::newRow("card 360") << 328.0 << QSizeF(468, 396) << QPointF(38, 48);
}

void TestTutorialRecognition::sceneSizes()
{
    QFETCH(double, resultWidth);
    QFETCH(QSizeF, scene);
    QFETCH(QPointF, position);
    BlockRecognition demo(QSizeF(resultWidth, 140));
    QCOMPARE(demo.resultWindow()->contentSize().width(), resultWidth + 32);
    QCOMPARE(demo.sceneSize(), scene);
    QCOMPARE(demo.resultPosition(), position);
    QCOMPARE(demo.duration(), 5840);
}

void TestTutorialRecognition::timelines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("duration");
    QTest::addColumn<QVector<int>>("starts");
    QTest::newRow("ocr") << QStringLiteral("ocr") << 5840 << QVector<int>{0, 1500, 2120, 4460};
    QTest::newRow("table") << QStringLiteral("table") << 5840 << QVector<int>{0, 1500, 2120, 4460};
    QTest::newRow("formula") << QStringLiteral("formula") << 5840 << QVector<int>{0, 1500, 2120, 4460};
    QTest::newRow("translation") << QStringLiteral("translation") << 5840 << QVector<int>{0, 1500, 2740, 4460};
}

void TestTutorialRecognition::timelines()
{
    QFETCH(QString, name);
    QFETCH(int, duration);
    QFETCH(QVector<int>, starts);
    std::unique_ptr<RecognitionAnimation> demo;
    if (name == QLatin1String("ocr"))
        demo.reset(new OcrAnimation);
    else if (name == QLatin1String("table"))
        demo.reset(new TableRecognitionAnimation);
    else if (name == QLatin1String("formula"))
        demo.reset(new FormulaRecognitionAnimation);
    else
        demo.reset(new TranslationAnimation);
    QCOMPARE(demo->duration(), duration);
    QCOMPARE(stepStarts(*demo), starts);
    // Each loop closes with the stage's own blend.
    QCOMPARE(closingBlendLength(demo.get()), 180);
}

void TestTutorialRecognition::storyTargets()
{
    BlockRecognition demo(QSizeF(296, 140));
    demo.resize(demo.sizeHint());
    const QPointF hot = DemoCursor::hotSpot(DemoCursor::Capture);
    const double k = ratio();

    demo.seek(1019);
    QCOMPARE(demo.clickRippleWidget()->opacity(), 0.0);
    demo.seek(1020);
    // The crosshair's hot spot on the action button, and its ripple starts.
    const QPointF action = QPointF(140, 222 + 72) + demo.toolbarWidget()->actionCenter();
    const QPointF cursorTopLeft((demo.cursorWidget()->x() - (demo.width() - k * 436) / 2) / k,
                                demo.cursorWidget()->y() / k);
    QVERIFY2(near(cursorTopLeft + hot, action, 1 / k), qPrintable(QStringLiteral("%1,%2").arg(cursorTopLeft.x()).arg(cursorTopLeft.y())));
    QCOMPARE(demo.clickRippleWidget()->diameter(), 12.0);
    QVERIFY(demo.clickRippleWidget()->opacity() > 0.8);
    QVERIFY(near(logicalCentre(demo, demo.clickRippleWidget()), action, 1 / k));
    QCOMPARE(demo.results.last(), QPointF(0, 0));

    demo.seek(4099);
    QCOMPARE(demo.copyRippleWidget()->opacity(), 0.0);
    demo.seek(4100);
    QCOMPARE(demo.copyRippleWidget()->diameter(), 12.0);
    QVERIFY(demo.copyRippleWidget()->opacity() > 0.8);
    // On the copy button: the card origin (moved up by 8 once the result shows) plus its centre.
    const QPointF origin = demo.resultPosition() + QPointF(0, -8 + 8);
    QVERIFY(near(logicalCentre(demo, demo.copyRippleWidget()), origin + demo.resultCopyCenter(), 1 / k));
    // The pointer's hot spot is on the copy button too.
    const QPointF pointerTip((demo.pointerWidget()->x() - (demo.width() - k * 436) / 2) / k + 4,
                             demo.pointerWidget()->y() / k + 2.8);
    QVERIFY(near(pointerTip, origin + demo.resultCopyCenter(), 1 / k));
    // The emphasis has fallen back by the copy click.
    QCOMPARE(demo.results.last(), QPointF(3, 0));
}

void TestTutorialRecognition::ocrSteps_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("emphasis");
    QTest::addColumn<double>("selected");
    QTest::newRow("1.5") << 1.5 << 1.0 << 0.39;
    QTest::newRow("0.5") << 0.5 << 1.0 << 0.015;
    QTest::newRow("2") << 2.0 << 1.0 << 0.75;
    QTest::newRow("3") << 3.0 << 0.0 << 1.0;
}

void TestTutorialRecognition::ocrSteps()
{
    QFETCH(double, step);
    QFETCH(double, emphasis);
    QFETCH(double, selected);
    OcrAnimation demo;
    demo.updateResult(step, emphasis);
    auto *text = static_cast<RecognizedText *>(demo.resultGraphic());
    QVERIFY(qAbs(text->selection() - selected) < 1e-9);
    QCOMPARE(text->caretOpacity(), emphasis);
    QCOMPARE(demo.resultSelectionAnchor(), demo.resultWindow()->contentOrigin() + text->selectionHandle());
}

void TestTutorialRecognition::ocrPhraseKeptAcrossLanguages()
{
    OcrAnimation demo;
    QCOMPARE(demo.phrase(), QStringLiteral("Small moments become\nlasting memories."));
    QCOMPARE(demo.stepNames(), QStringList({QStringLiteral("OCR"), QStringLiteral("Extract"), QStringLiteral("Select"),
                                            QStringLiteral("Done")}));
    QSignalSpy phrases(&demo, &OcrAnimation::sigPhraseChanged);
    demo.setPhrase(QStringLiteral("Mine"));
    demo.setPhrase(QStringLiteral("Mine"));
    QCOMPARE(phrases.count(), 1);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&demo, &change);
    QCOMPARE(demo.phrase(), QStringLiteral("Mine"));
    QCOMPARE(static_cast<RecognizedText *>(demo.resultGraphic())->text(), QStringLiteral("Mine"));
}

void TestTutorialRecognition::tableSteps_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("columns");
    QTest::addColumn<double>("rows");
    QTest::addColumn<double>("opacity");
    QTest::newRow("0.5") << 0.5 << 1.0 << 1.0 << 0.5;
    QTest::newRow("1.5") << 1.5 << 2.0 << 2.0 << 1.0;
    QTest::newRow("2.5") << 2.5 << 3.5 << 4.5 << 1.0;
    QTest::newRow("3") << 3.0 << 4.0 << 6.0 << 1.0;
}

void TestTutorialRecognition::tableSteps()
{
    QFETCH(double, step);
    QFETCH(double, columns);
    QFETCH(double, rows);
    QFETCH(double, opacity);
    TableRecognitionAnimation demo;
    demo.updateResult(step, 1);
    auto *table = static_cast<RecognitionTable *>(demo.resultGraphic());
    QCOMPARE(table->selectedColumns(), columns);
    QCOMPARE(table->selectedRows(), rows);
    QCOMPARE(table->selectionOpacity(), opacity);
}

void TestTutorialRecognition::formulaMenu_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("menu");
    QTest::addColumn<double>("highlight");
    QTest::newRow("0.5") << 0.5 << 0.5 << 0.0;
    QTest::newRow("1.5") << 1.5 << 1.0 << 0.0;
    QTest::newRow("2.5") << 2.5 << 0.5 << 0.5;
}

void TestTutorialRecognition::formulaMenu()
{
    QFETCH(double, step);
    QFETCH(double, menu);
    QFETCH(double, highlight);
    FormulaRecognitionAnimation demo;
    demo.resize(demo.sizeHint());
    demo.updateResult(step, 0);
    QCOMPARE(demo.menuWidget()->opacity(), menu);
    QCOMPARE(static_cast<FormulaPreview *>(demo.resultGraphic())->highlight(), highlight);
    QCOMPARE(demo.expression(), QStringLiteral("x\u00B2 + y\u00B2 = z\u00B2"));
    QCOMPARE(demo.latex(), QStringLiteral("x^{2}+y^{2}=z^{2}"));
    // Both cursors paint above the open menu.
    const QObjectList children = demo.children();
    QVERIFY(children.indexOf(demo.pointerWidget()) > children.indexOf(demo.menuWidget()));
    QVERIFY(children.indexOf(demo.cursorWidget()) > children.indexOf(demo.menuWidget()));
}

void TestTutorialRecognition::translationLanguages_data()
{
    QTest::addColumn<QVariant>("language");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("fromJapanese");
    QTest::newRow("zh_CHT") << QVariant(QStringLiteral("zh_CHT")) << QStringLiteral("Traditional Chinese") << false;
    QTest::newRow("zh_CN") << QVariant(QStringLiteral("zh_CN")) << QStringLiteral("Simplified Chinese") << false;
    QTest::newRow("ja") << QVariant(QStringLiteral("ja")) << QStringLiteral("Japanese") << false;
    QTest::newRow("en_US") << QVariant(QStringLiteral("en_US")) << QStringLiteral("English") << true;
    QTest::newRow("empty") << QVariant(QString()) << QStringLiteral("English") << true;
    QTest::newRow("unknown tag") << QVariant(QStringLiteral("qq-zz")) << QStringLiteral("English") << true;
}

void TestTutorialRecognition::translationLanguages()
{
    QFETCH(QVariant, language);
    QFETCH(QString, target);
    QFETCH(bool, fromJapanese);
    qApp->setProperty("AppLanguage", QStringLiteral("de_DE"));
    TranslationAnimation demo;
    QSignalSpy texts(&demo, &TranslationAnimation::sigTextChanged);
    // The language switch sets the property; no LanguageChange comes.
    qApp->setProperty("AppLanguage", language);
    auto *image = static_cast<TranslatedImage *>(demo.resultGraphic());
    QCOMPARE(image->targetLanguageName(), target);
    const QString english = QStringLiteral("Every moment is\na fresh beginning.");
    const QString japanese = QStringLiteral("\u3059\u3079\u3066\u306e\u77ac\u9593\u304c\n\u65b0\u305f\u306a\u59cb\u307e\u308a\u3067\u3059\u3002");
    QCOMPARE(TranslationAnimation::japaneseSample(), japanese);
    QCOMPARE(demo.sourceText(), fromJapanese ? japanese : english);
    QCOMPARE(demo.translatedText(), english);
    QCOMPARE(texts.count(), fromJapanese ? 1 : 0);
    QCOMPARE(image->sourceText(), demo.sourceText());
    // A text set from outside survives the next language switch.
    demo.setText(QStringLiteral("a"), QStringLiteral("b"));
    qApp->setProperty("AppLanguage", QStringLiteral("fr_FR"));
    QCOMPARE(demo.sourceText(), QStringLiteral("a"));
    QCOMPARE(image->targetLanguageName(), QStringLiteral("French"));
}

void TestTutorialRecognition::renders_data()
{
    addThemeRows();
}

void TestTutorialRecognition::renders()
{
    QFETCH(bool, dark);
    setTutorialTheme(dark);
    const QList<QPair<QString, RecognitionAnimation *>> demos{
        {QStringLiteral("ocr"), new OcrAnimation},
        {QStringLiteral("table"), new TableRecognitionAnimation},
        {QStringLiteral("formula"), new FormulaRecognitionAnimation},
        {QStringLiteral("translation"), new TranslationAnimation},
    };
    for (const auto &entry : demos) {
        std::unique_ptr<RecognitionAnimation> demo(entry.second);
        QVERIFY(saveStepRenders(demo.get(), entry.first));
        // The finished result, between the copy click and the rest.
        demo->seek(4300);
        QVERIFY(grabScene(demo.get()).save(tutorialArtifactPath(
            QStringLiteral("tutorial-demo-%1-result-%2.png").arg(entry.first).arg(tutorialRenderSuffix()))));
    }
}

void TestTutorialRecognition::translationRenders_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("ja") << QStringLiteral("ja");
    QTest::newRow("en_US") << QStringLiteral("en_US");
}

void TestTutorialRecognition::translationRenders()
{
    QFETCH(QString, language);
    qApp->setProperty("AppLanguage", language);
    TranslationAnimation demo;
    demo.resize(demo.sizeHint());
    demo.show();
    for (int time : {2000, 4300}) {
        demo.seek(time);
        QVERIFY(grabScene(&demo).save(tutorialArtifactPath(QStringLiteral("tutorial-demo-translation-%1-%2-%3.png")
                                                               .arg(language)
                                                               .arg(time)
                                                               .arg(tutorialRenderSuffix()))));
    }
}

QTEST_MAIN(TestTutorialRecognition)
#include "test_tutorialrecognition.moc"
