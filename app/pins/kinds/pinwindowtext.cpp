#include "pinwindowtext.h"

#include "pingraphicstextitem.h"
#include "pingraphicview.h"
#include "trigergraphicscene.h"
#include "zormsgbox.h"
#include "zorpixelratio.h"
#include "zorrichtextbudget.h"
#include "zorsettings.h"
#include "zorstyletheme.h"
#include "zortoastsmessage.h"
#include "zortranslate.h"
#include "zortranslatedialog.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

PinWindowText::LongTextConfirm &longTextHook()
{
    static PinWindowText::LongTextConfirm confirm;
    return confirm;
}

bool confirmLongText(int length)
{
    bool dontAskAgain = false;
    bool go = false;
    if (longTextHook()) {
        go = longTextHook()(length, &dontAskAgain);
    } else {
        ZorMsgBox box;
        box.setTitle(PinWindowText::tr("Long Text Pasting Confirmation"));
        box.setMessage(PinWindowText::tr("The text in the clipboard is too long (%1 characters) and may cause "
                                         "stuttering, are you sure you want to pin it?")
                           .arg(length));
        box.setNotAskAgainVisible(true);
        box.setButton(ZorMsgBox::Confirm, PinWindowText::tr("Pin"), ZorMsgBox::Main);
        go = box.exec() == 1;
        dontAskAgain = box.isNotAskAgainChecked();
    }
    if (dontAskAgain)
        setPinTextLongTextWarning(false);
    return go;
}

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

PinWindowText::PinWindowText(const QString &html, const QString &text)
{
    setMimeHtml(html);
    setMimeText(text);
    init();
    switchSelectMode(gSet.pinDefalutTextSelectable);
}

PinWindowText::PinWindowText(PinDataItem &row)
{
    initWithPinDataItem(row);
    if (!loadError().isEmpty())
        return;
    if (windowData().getInt(key(kTextDisplayMode)) == Translated && !m_translator
        && !windowData().contains(key(kTranslatedHtml)) && !windowData().contains(key(kTranslatedText)))
        windowData().setInt(key(kTextDisplayMode), Original);
    init();
    afterInitWithPinDataItem();
}

PinWindowText::~PinWindowText()
{
    if (m_dialog)
        m_dialog->clearSourcePin();
}

void PinWindowText::setLongTextConfirmForTests(LongTextConfirm confirm)
{
    longTextHook() = std::move(confirm);
}

PinWindowRouteEntry PinWindowText::pinWindowRouteEntry()
{
    PinWindowRouteEntry entry;
    entry.typeName = QStringLiteral("Text");
    entry.kindFlag = 2;
    entry.priority = 4.0;
    entry.fromQMimeData = [](const QMimeData *mime, bool *) -> PinWindow * { return fromQMimeData(mime); };
    entry.fromDataItem = [](PinDataItem &row) -> PinWindow * { return fromDataItem(row); };
    return entry;
}

PinWindowText *PinWindowText::fromQMimeData(const QMimeData *mime)
{
    if (!mime || (!mime->hasHtml() && !mime->hasText()))
        return nullptr;
    const QString html = mime->hasHtml() ? mime->html() : QString();
    QString text = mime->text();
    // Rich text over the budget is pinned as its plain text, with a word.
    const bool laidOut = ZorRichTextBudget::fitsLayout(html);
    if (!laidOut && text.isEmpty())
        text = ZorRichTextBudget::plainText(html);
    const int length = text.size();
    if (length > kLongText && gSet.pinTextLongTextWarning && !confirmLongText(length))
        return nullptr;
    if (!laidOut) {
        qWarning("[PinWindowText] rich text of %d characters over the layout budget, pinned as plain text",
                 int(html.size()));
        ZorToastsMessage::Params params;
        params.type = ZorToastsMessage::Warning;
        params.message = tr("The copied text's formatting is too large or too deeply nested to show: it is "
                            "pinned as plain text");
        ZorToastsMessage::showMessage(params);
    }
    return new PinWindowText(html, text);
}

PinWindowText *PinWindowText::fromDataItem(PinDataItem &row)
{
    return static_cast<PinWindowText *>(restoredOrNull(new PinWindowText(row), row));
}

void PinWindowText::init()
{
    m_item = new PinGraphicsTextItem;
    refreshStyle();
    view()->graphicScene()->addItem(m_item);
    if (windowData().getBool(key(kTextSelectable)))
        m_item->setTextSelectable(true);
    view()->viewport()->installEventFilter(this);
    connect(ZorStyleTheme::instance(), &ZorStyleTheme::sigThemeChanged, this, &PinWindowText::refreshStyle);
}

void PinWindowText::refreshStyle()
{
    if (!m_item)
        return;
    const bool showTranslation =
        windowData().getInt(key(kTextDisplayMode)) == Translated && getTranslateState() == 2;
    const QString html = showTranslation ? windowData().getString(key(kTranslatedHtml)) : mimeHtml();
    m_item->setHtmlText(html);
    m_item->setPlainTextSource(showTranslation ? windowData().getString(key(kTranslatedText)) : mimeText());
    bool useHtml = gSet.pinTextDisplayHtmlStyle;
    if (windowData().contains(key(kIgnoreFormat)))
        useHtml = !windowData().getBool(key(kIgnoreFormat));
    m_item->applyContent(useHtml);
    const int maxWidth = m_item->isHtmlMode() && !html.isEmpty() ? gSet.pinTextHtmlMaxWidth : gSet.pinTextMaxTextWidth;
    m_item->setTextWidth(-1);
    m_item->setFont(gSet.pinTextFont);
    m_item->setTextWidth(std::min<double>(maxWidth, m_item->boundingRect().width()));
    const double scale = gSet.pinTextAdptiveDPI ? (view() ? pixelRatio() : getPixelRatio()) : 1.0;
    m_item->setScale(scale);
    const double padding = gSet.pinTextMaxTextPadding;
    m_item->setPadding(padding);
    m_item->setPos(padding, padding);
    const QSizeF document = m_item->document()->size();
    const QSize size(qRound(document.width() * scale + 2 * padding), qRound(document.height() * scale + 2 * padding));
    if (windowData().contains(key(kSrcGeometry)))
        changePinSize(size);
    else
        initWithSizeAndCapPos(size, nullptr);
    view()->graphicScene()->setBackgroundBrush(m_item->backgroundColor());
}

int PinWindowText::getTranslateState() const
{
    if (m_translator)
        return 1;
    if (windowData().contains(key(kTranslatedHtml)) || windowData().contains(key(kTranslatedText)))
        return 2;
    return 0;
}

void PinWindowText::EnterSelectMode()
{
    switchSelectMode(true);
}

void PinWindowText::ExitSelectMode()
{
    switchSelectMode(false);
}

bool PinWindowText::isSelectMode()
{
    return m_item && m_item->isTextSelectable();
}

void PinWindowText::switchSelectMode(bool enable)
{
    if (windowData().getBool(key(kTextSelectable)) == enable)
        return;
    if (m_item)
        m_item->setTextSelectable(enable);
    windowData().setBool(key(kTextSelectable), enable);
}

bool PinWindowText::selectAllText()
{
    if (!m_item)
        return false;
    QTextCursor cursor = m_item->textCursor();
    cursor.select(QTextCursor::Document);
    m_item->setTextCursor(cursor);
    return true;
}

bool PinWindowText::isIgnoreFormat()
{
    return windowData().getBool(key(kIgnoreFormat));
}

void PinWindowText::setIgnoreFormat(bool ignore)
{
    if (ignore && !hasMimeHtml())
        return;
    windowData().setBool(key(kIgnoreFormat), ignore);
    refreshStyle();
    showTips(ignore ? tr("Ignore Format") : tr("Display HTML Format"));
}

void PinWindowText::setTextDisplayMode(TextDisplayMode mode)
{
    if (windowData().getInt(key(kTextDisplayMode)) == mode)
        return;
    windowData().setInt(key(kTextDisplayMode), mode);
    refreshStyle();
}

bool PinWindowText::isTranslateState()
{
    return windowData().getInt(key(kTextDisplayMode)) != Original;
}

QString PinWindowText::translationTarget()
{
    const QString target = gSet.systemTranslateLanguage;
    if (target == QLatin1String("follow_software") || target.isEmpty())
        return qApp->property("AppLanguage").toString();
    return target;
}

void PinWindowText::translate(bool checked)
{
    if (!checked) {
        setTextDisplayMode(Original);
        return;
    }
    const int state = getTranslateState();
    if (gSet.systemTranslationMode == 2) {
        if (state == 0) {
            m_translator = new ZorTranslate(this, false);
            connect(m_translator, &ZorTranslate::sigTranslateFinished, this, &PinWindowText::onTranslateFinish);
            m_translator->translate(mimeHtml(), mimeText(), translationTarget(), QStringLiteral("auto"));
        }
    } else {
        translateTextToText();
    }
    setTextDisplayMode(Translated);
    if (m_translator)
        showTips(tr("Translating..."));
}

void PinWindowText::onTranslateFinish()
{
    ZorTranslate *translator = m_translator;
    if (!translator)
        return;
    m_translator = nullptr;
    translator->deleteLater();
    if (!translator->errorMsg.isEmpty()) {
        showTips(translator->errorMsg);
        setTextDisplayMode(Original);
        return;
    }
    windowData().setString(key(kTranslatedHtml), translator->translatedHTML);
    windowData().setString(key(kTranslatedText), translator->translatedText);
    if (windowData().getInt(key(kTextDisplayMode)) == Translated)
        refreshStyle();
}

void PinWindowText::translateTextToText()
{
    QString fallback = ZorTranslate::getFallbackLanguage();
    if (fallback == QLatin1String("follow_software"))
        fallback = qApp->property("AppLanguage").toString();
    ZorTranslateDialog::TextParams params;
    params.text = mimeText();
    params.targetLanguage = translationTarget();
    params.fallbackLanguage = fallback;
    params.sourceSpeechCache = &m_sourceSpeech;
    params.translatedSpeechCache = &m_translatedSpeech;
    params.speechCacheOwner = this;
    auto *dialog = new ZorTranslateDialog(params, nullptr);
    BindTranslateDialogConfiguration(dialog);
    connect(dialog, &ZorTranslateDialog::sigTranslateFinished, this,
            [this](const QJsonObject &result) { m_lastDialogResult = result; });
    connect(dialog, &ZorTranslateDialog::sigCloseSourcePinRequested, this, [this, dialog] {
        dialog->clearSourcePin();
        closePinNoConfirm();
    });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ZorTranslateDialog::placeApartFromOthers(dialog);
    showAbovePin(dialog);
    m_dialog = dialog;
}

QAction *PinWindowText::actionSelectMode()
{
    if (!m_selectMode) {
        m_selectMode = new QAction(tr("Text Selectable"), this);
        m_selectMode->setCheckable(true);
        connect(m_selectMode, &QAction::triggered, this, &PinWindowText::switchSelectMode);
    }
    m_selectMode->setChecked(windowData().getBool(key(kTextSelectable)));
    return m_selectMode;
}

QAction *PinWindowText::actionIgnoreFormat()
{
    if (!m_ignoreFormat) {
        m_ignoreFormat = new QAction(this);
        m_ignoreFormat->setCheckable(true);
        connect(m_ignoreFormat, &QAction::triggered, this, &PinWindowText::setIgnoreFormat);
    }
    const QSignalBlocker blocker(m_ignoreFormat);
    const bool checked = windowData().contains(key(kIgnoreFormat)) || gSet.pinTextDisplayHtmlStyle
        ? windowData().getBool(key(kIgnoreFormat))
        : true;
    m_ignoreFormat->setChecked(checked);
    m_ignoreFormat->setText(tr("Ignore Format"));
    return m_ignoreFormat;
}

QAction *PinWindowText::actionTranslate()
{
    if (!m_translate) {
        m_translate = new QAction(this);
        m_translate->setCheckable(true);
        connect(m_translate, &QAction::triggered, this, [this](bool checked) { translate(checked); });
    }
    m_translate->setText(tr("Translate"));
    const QSignalBlocker blocker(m_translate);
    m_translate->setChecked(windowData().getInt(key(kTextDisplayMode)) == Translated);
    return m_translate;
}

void PinWindowText::addTypeSpMenu(QContextMenuEvent *, QMenu *menu)
{
    QAction *anchor = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    if (m_item && m_item->textCursor().hasSelection()) {
        auto *copySelected = new QAction(tr("Copy Selected Text"), menu);
        connect(copySelected, &QAction::triggered, this, [this] { m_item->copySelection(hasMimeHtml()); });
        menu->insertAction(anchor, copySelected);
    }
    rightMenuAddAction(menu, actionSelectMode(), anchor);
    if (hasMimeHtml())
        rightMenuAddAction(menu, actionIgnoreFormat(), anchor);
    rightMenuAddAction(menu, actionTranslate(), anchor);
    menu->addSeparator();
}

QMimeData *PinWindowText::getSpecificMimeData(QMouseEvent *, QPixmap *)
{
    return new QMimeData;
}

bool PinWindowText::itemTakesPointer(QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPointF itemPos = m_item->mapFromScene(view()->mapToScene(mouse->pos()));
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const bool takes = m_item->takesPress(itemPos, isMouseEventWithoutFloatLayer(mouse));
        m_item->setPressed(takes);
        if (!takes)
            m_item->clearSelection();
        return takes;
    }
    case QEvent::MouseMove:
        return m_item->isPressed();
    case QEvent::MouseButtonRelease: {
        const bool takes = m_item->isPressed();
        m_item->setPressed(false);
        return takes;
    }
    case QEvent::MouseButtonDblClick:
        return m_item->takesPress(itemPos, isMouseEventWithoutFloatLayer(mouse));
    default:
        return false;
    }
}

bool PinWindowText::eventFilter(QObject *watched, QEvent *event)
{
    const bool pointer = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
        || event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseMove;
    if (!m_item || !view() || watched != view()->viewport() || !pointer || sceneTakesMouse())
        return PinWindow::eventFilter(watched, event);
    if (itemTakesPointer(event)) {
        if (event->type() == QEvent::MouseButtonPress) {
            activateWindow();
            raise();
        }
        return false;
    }
    // Moves without a button also reach the item, for its hover cursor.
    const bool hover = event->type() == QEvent::MouseMove && static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton;
    const bool handled = PinWindow::eventFilter(watched, event);
    return hover ? false : handled;
}
