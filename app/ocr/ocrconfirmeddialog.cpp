#include "ocrconfirmeddialog.h"

#include "ocrlanguagemenu.h"
#include "ocrresources.h"
#include "ocrspeechjob.h"
#include "ocrtexthighlightmatcher.h"
#include "recognitionwindowframe.h"
#include "zormonitors.h"
#include "zorsettings.h"
#include "zortranslucency.h"

#include <confstorage.h>
#include <zorflatbutton.h>
#include <zordialogutils.h>
#include <zoriconbutton.h>
#include <zorimageview.h>
#include <zorspeechaudioutils.h>
#include <zorspeechplayer.h>
#include <zorlocalstorage.h>
#include <zormsgbox.h>
#include <zorocrobject.h>
#include <zorpixelratio.h>
#include <zorstyletheme.h>
#include <zortoastsmessage.h>
#include <zortrack.h>

#include <QActionGroup>
#include <QFontInfo>
#include <QPointer>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QDir>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QScrollBar>
#include <QShortcut>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kRemoveSpacesSetting = QStringLiteral("System.Text Recognition.RemoveSpaces");

// A toast whose manual close asks once whether to keep showing it.
void showToastWithQuestion(const QString &showKey, const QString &dontAskKey, ZorToastsMessage::MessageType type,
                           const QString &text, const QString &question)
{
    if (!LocalStorage.get(showKey, true).toBool())
        return;
    ZorToastsMessage::Params params;
    params.type = type;
    params.message = text;
    params.duration = 3000;
    params.showCloseButton = true;
    ZorToastsMessage *toast = ZorToastsMessage::showMessage(params);
    QObject::connect(toast, &ZorToastsMessage::sigMessageManuallyClosed, qApp, [showKey, dontAskKey, question] {
        if (LocalStorage.get(dontAskKey, false).toBool())
            return;
        QTimer::singleShot(100, qApp, [showKey, dontAskKey, question] {
            ZorMsgBox box;
            box.setTitle(QObject::tr("Tip"));
            box.setMessage(question);
            box.setButton(ZorMsgBox::Cancel, QObject::tr("Continue to show"));
            box.setButton(ZorMsgBox::Confirm, QObject::tr("Don't show again"), ZorMsgBox::Danger);
            box.setNotAskAgainVisible(true);
            box.setNotAskAgainText(QObject::tr("Don't ask again"));
            const bool accepted = box.exec() == QDialog::Accepted;
            LocalStorage.set(showKey, !accepted);
            if (box.isNotAskAgainChecked())
                LocalStorage.set(dontAskKey, true);
        });
    });
}

// The window's sheets on a menu and its submenus.
void applyMenuStyleSheets(QMenu *menu, double ratio)
{
    AppleStyleParams params;
    params.qssFiles = QStringList{QStringLiteral(":/ZorStyle/MainQss"), QStringLiteral(":/ZorOcrUI/OcrConfirmedDialog")};
    params.pixelRatio = ratio;
    params.addCommonQss = false;
    ZorStyleTheme::instance()->appleStyleTo(menu, params);
    menu->style()->unpolish(menu);
    menu->style()->polish(menu);
    for (QAction *action : menu->actions()) {
        if (QMenu *sub = action->menu()) {
            ZorWidget::PrepareThemedMenu(sub, true);
            applyMenuStyleSheets(sub, ratio);
        }
    }
}

// One checkable entry per choice, exclusive; `choose` gets the index.
QMenu *addChoices(QMenu *menu, const QString &title, const QStringList &entries, int checked,
                  const std::function<void(int)> &choose)
{
    QMenu *target = menu;
    if (!title.isEmpty()) {
        target = new QMenu(title, menu);
        target->setObjectName(QStringLiteral("ocrLayoutSubMenu"));
        menu->addMenu(target);
    }
    auto *group = new QActionGroup(target);
    group->setExclusive(true);
    for (int i = 0; i < entries.size(); ++i) {
        QAction *action = target->addAction(entries.at(i));
        action->setCheckable(true);
        action->setChecked(i == checked);
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, target, [choose, i] { choose(i); });
    }
    return target;
}

QAction *addToggle(QMenu *menu, const QString &text, bool checked, const std::function<void(bool)> &toggled)
{
    QAction *action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(checked);
    QObject::connect(action, &QAction::toggled, menu, toggled);
    return action;
}

std::function<void(int)> &featureUsedReporter()
{
    static std::function<void(int)> reporter;
    return reporter;
}

} // namespace

void SetOcrFeatureUsedReporter(std::function<void(int feature)> reporter)
{
    featureUsedReporter() = std::move(reporter);
}

OcrConfirmedDialog::OcrConfirmedDialog(const OcrConfirmedDialogParam &param, QWidget *)
    : ZorDialog(nullptr, (InitOcrUiResources(), QStringList{QStringLiteral(":/ZorWidget/ZorFlatButtonQss"),
                                                       QStringLiteral(":/ZorOcrUI/OcrConfirmedDialog")}))
    , m_param(param)
{
    setObjectName(QStringLiteral("OcrConfirmedDialog"));
    m_layoutType = LocalStorage.get(QStringLiteral("Ocr.LayoutType"), param.layoutType).toInt();
    m_punctuationType = LocalStorage.get(QStringLiteral("Ocr.PunctuationType"), param.punctuationType).toInt();
    m_verticalReadingOrder = LocalStorage.get(QStringLiteral("Ocr.VerticalReadingOrder"), 0).toInt();
    m_copyTextOnClose = LocalStorage.get(QStringLiteral("Ocr.CopyTextOnClose"), false).toBool();
    m_highlightSelectedText = LocalStorage.get(QStringLiteral("Ocr.HighlightSelectedText"), false).toBool();
    const int fontStep = LocalStorage.get(QStringLiteral("Ocr.TextFontSize"), 0).toInt();
    if (fontStep >= -1 && fontStep <= 1)
        m_fontSizeStep = fontStep;
    m_closeAfterCopyAll = LocalStorage.get(QStringLiteral("Ocr.CloseAfterCopyAllText"), true).toBool();
    m_closeAfterCopySelected = LocalStorage.get(QStringLiteral("Ocr.CloseAfterCopySelectedText"), false).toBool();
    m_removeSpaces = param.removeSpaces;
    // The picture's reading starts before the window is built: building it
    // then overlaps the detection instead of coming first.
    const bool reads = param.text.isEmpty() && !param.image.isNull() && param.ocrResult.blocks.isEmpty();
    ZorOcr::OcrLanguageInfo readingLanguage;
    if (reads) {
        readingLanguage = recognitionLanguage(param.languageCode);
        submitOcr(readingLanguage);
    }
    initUI();
    m_baseFontSize = baseTextFontSize();
    applyTextFontSize(m_frame->pixelRatio());
    initLayoutMenu();
    initCopySettingsMenu();

    if (!param.showLanguage)
        m_languageBlock->hide();
    m_frame->setImage(param.image);
    m_frame->originalImageView()->setTextHighlightEnabled(m_highlightSelectedText);
    m_frame->updateOriginalImageVisibility();

    if (!param.text.isEmpty()) {
        m_textEdit->setPlainText(m_removeSpaces ? OcrTextHighlightMatcher::removeHorizontalSpaces(param.text)
                                                : param.text);
        m_languageBlock->hide();
        m_layoutButton->hide();
        m_frame->showContent();
    } else if (param.image.isNull()) {
        m_frame->showContent();
    } else {
        ZorOcr::LanguageConfig *config = ZorOcr::LanguageConfig::getInstance();
        if (reads) {
            m_languageCode = readingLanguage.languageCode;
            showOcrStarted();
        } else {
            if (config) {
                m_language = config->getLanguageInfo(param.languageCode);
                if (m_language.languageCode.isEmpty())
                    m_language = config->getDefaultLanguageInfo();
            }
            m_languageCode = m_language.languageCode;
            setOcrResult(param.ocrResult);
        }
        if (param.showLanguage)
            initLanguageMenu(m_languageCode);
    }
    if (param.directCopy) {
        hide();
        // Nothing to recognise: a hidden window must not wait for a result
        // that never comes.
        if (!m_ocr && m_directResult == DirectResult::Pending) {
            m_textHandled = true;
            if (copyCurrentTextToClipboard())
                finishDirectCopy(DirectResult::Accepted);
            else
                finishDirectCopy(DirectResult::Rejected);
        }
    }
}

OcrConfirmedDialog::~OcrConfirmedDialog()
{
    if (m_frame && m_frame->showOriginalCheckBox())
        LocalStorage.set(QStringLiteral("Ocr.ShowOriginalImage"), m_frame->showOriginalCheckBox()->isChecked());
    if (m_speech)
        m_speech->stop();
    clearOcrObject();
}

void OcrConfirmedDialog::initUI()
{
    setWindowTitle(tr("Zorbel Text Recognition"));
    setTitleIconChar(QChar(0xE6AC));
    auto *closeShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closeShortcut, &QShortcut::activated, this, &QWidget::close);

    auto *textFrame = new QFrame;
    textFrame->setObjectName(QStringLiteral("textFrame"));
    textFrame->setFrameShape(QFrame::NoFrame);
    textFrame->setAttribute(Qt::WA_StyledBackground);
    textFrame->setMinimumWidth(200);
    auto *textLayout = new QVBoxLayout(textFrame);
    textLayout->setContentsMargins(16, 16, 16, 8);
    m_textEdit = new QTextEdit;
    m_textEdit->setObjectName(QStringLiteral("ocrTextEdit"));
    m_textEdit->setAcceptRichText(false);
    m_textEdit->setWordWrapMode(QTextOption::WordWrap);
    m_textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QPalette palette = m_textEdit->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    m_textEdit->setPalette(palette);
    m_textEdit->installEventFilter(this);
    connect(m_textEdit, &QTextEdit::selectionChanged, this, &OcrConfirmedDialog::updateSelectedTextHighlight);
    m_textEdit->viewport()->installEventFilter(this);
    textLayout->addWidget(m_textEdit);

    m_copyButton = new ZorFlatButton(QChar(0xE607), tr("Copy"));
    m_copyButton->setObjectName(QStringLiteral("btnCopyText"));
    m_copyButton->setPrimary(true);
    connect(m_copyButton, &QAbstractButton::clicked, this, &OcrConfirmedDialog::onBtnCopyClick);
    m_speakButton = new ZorFlatButton(QChar(0xE68A), tr("Speak"));
    m_speakButton->setObjectName(QStringLiteral("btnSpeakText"));
    m_speakButton->installEventFilter(this);
    connect(m_speakButton, &QAbstractButton::clicked, this, &OcrConfirmedDialog::onBtnSpeakClick);
    connect(m_textEdit, &QTextEdit::textChanged, this, &OcrConfirmedDialog::updateTTSButtonState);
    m_layoutButton = new ZorFlatButton(QChar(0xF307), tr("Layout Settings"));
    m_layoutButton->setObjectName(QStringLiteral("btnLayoutSettings"));
    connect(m_layoutButton, &QAbstractButton::clicked, this, [this] {
        popupMenu(m_layoutMenu, m_layoutButton->mapToGlobal(m_layoutButton->rect().bottomLeft()), false);
    });
    m_copySettingsButton = new ZorFlatButton(QChar(0xE695), tr("Settings"));
    m_copySettingsButton->setObjectName(QStringLiteral("btnCopySettings"));
    connect(m_copySettingsButton, &QAbstractButton::clicked, this, [this] {
        popupMenu(m_copySettingsMenu,
                  m_copySettingsButton->mapToGlobal(m_copySettingsButton->rect().bottomLeft()), false);
    });

    auto *bottomRow = new QWidget;
    bottomRow->setObjectName(QStringLiteral("bottomRowWidget"));
    auto *bottomLayout = new QHBoxLayout(bottomRow);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    m_copyDirectly = new QCheckBox(tr("Next time copy the text directly"));
    m_copyDirectly->setObjectName(QStringLiteral("cboxCopyDirectly"));
    m_copyDirectly->setFocusPolicy(Qt::NoFocus);
    m_copyDirectly->setCursor(Qt::PointingHandCursor);
    m_languageBlock = new QWidget;
    m_languageBlock->setObjectName(QStringLiteral("languageBlock"));
    auto *languageLayout = new QHBoxLayout(m_languageBlock);
    languageLayout->setContentsMargins(0, 0, 0, 0);
    languageLayout->setSpacing(4);
    m_languageButton = new QPushButton;
    m_languageButton->setObjectName(QStringLiteral("btnLanguage"));
    m_languageButton->setFlat(true);
    m_languageButton->setFocusPolicy(Qt::NoFocus);
    m_languageButton->setCursor(Qt::PointingHandCursor);
    languageLayout->addWidget(m_languageButton);
    connect(m_languageButton, &QPushButton::clicked, this, [this] {
        if (m_languageMenu)
            popupMenu(m_languageMenu, QCursor::pos(), true);
    });
    bottomLayout->addWidget(m_copyDirectly, 0, Qt::AlignVCenter);
    bottomLayout->addStretch();
    bottomLayout->addWidget(m_languageBlock);

    m_frame = new RecognitionWindowFrame(this, RecognitionFrameMetrics::textWindow());
    m_frame->preferredResultWidth = [this] {
        const QFontMetrics metrics(m_textEdit->font());
        int widest = 0;
        for (const QString &line : m_textEdit->toPlainText().split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line.trimmed()));
        const int margins = 32 + 2 * m_textEdit->frameWidth() + int(std::lround(2 * m_textEdit->document()->documentMargin()))
                            + m_textEdit->verticalScrollBar()->sizeHint().width();
        return widest + margins;
    };
    m_frame->resultHeightForWidth = [this](int width) {
        QTextDocument scratch;
        scratch.setDefaultFont(m_textEdit->font());
        scratch.setDocumentMargin(m_textEdit->document()->documentMargin());
        scratch.setPlainText(m_textEdit->toPlainText());
        scratch.setTextWidth(std::max(1, width - 32));
        const double ratio = m_frame->pixelRatio();
        return std::max(RecognitionFrameMath::scaled(120, ratio), int(std::ceil(scratch.size().height()))) + 24
               + 2 * m_textEdit->frameWidth() + std::max(16, RecognitionFrameMath::scaled(16, ratio));
    };
    m_frame->restyle = [this](double ratio) {
        for (QMenu *menu : {m_layoutMenu, m_copySettingsMenu, m_ttsMenu}) {
            if (menu)
                applyMenuStyleSheets(menu, ratio);
        }
        applyTextFontSize(ratio);
    };
    m_frame->build(textFrame, {m_copyButton, m_speakButton, m_layoutButton, m_copySettingsButton}, bottomRow);
    setupTTSMenu();
    connect(m_frame->copyImageButton(), &QAbstractButton::clicked, this,
            &OcrConfirmedDialog::copyOriginalImageToClipboard);
    connect(m_frame->originalImageView(), &ZorImageView::sigSelectedTextCopied, this,
            [] { OcrConfirmedDialog::showCopySuccessToast(); });

    setMouseTracking(true);
    for (QWidget *child : findChildren<QWidget *>())
        child->setMouseTracking(true);
    enableSizeAdjustment(true);
    setTopmost(LocalStorage.get(QStringLiteral("Ocr.ConfirmedDialogTopmost"), true).toBool(), false);
    connect(this, &ZorDialog::sigTopmostChanged, this, [](bool topmost) {
        LocalStorage.set(QStringLiteral("Ocr.ConfirmedDialogTopmost"), topmost);
        LocalStorage.saveSoon();
    });
    updateLanguageButtonText();
}

void OcrConfirmedDialog::initLayoutMenu()
{
    m_layoutMenu = new QMenu(tr("Layout"), this);
    m_layoutMenu->setObjectName(QStringLiteral("ocrLayoutMenu"));
    ZorWidget::PrepareThemedMenu(m_layoutMenu, false);
    addChoices(m_layoutMenu, QString(), {tr("Auto"), tr("Remove Line Breaks"), tr("MultiLine")}, m_layoutType,
               [this](int layout) {
                   m_layoutType = layout;
                   LocalStorage.set(QStringLiteral("Ocr.LayoutType"), layout);
                   setOcrResult(m_param.ocrResult);
               });
    m_layoutMenu->addSeparator();
    addToggle(m_layoutMenu, tr("Remove Spaces"), m_removeSpaces, [this](bool on) {
        m_removeSpaces = on;
        emit sigRemoveSpacesChanged(on);
        setOcrResult(m_param.ocrResult);
    });
    addToggle(m_layoutMenu, tr("Copy Text on Close"), m_copyTextOnClose, [this](bool on) {
        m_copyTextOnClose = on;
        LocalStorage.set(QStringLiteral("Ocr.CopyTextOnClose"), on);
    });
    addToggle(m_layoutMenu, tr("Highlight Selected Text"), m_highlightSelectedText, [this](bool on) {
        m_highlightSelectedText = on;
        LocalStorage.set(QStringLiteral("Ocr.HighlightSelectedText"), on);
        m_frame->originalImageView()->setTextHighlightEnabled(on);
        updateSelectedTextHighlight();
    });
    m_layoutMenu->addSeparator();
    addChoices(m_layoutMenu, tr("Punctuation"), {tr("None"), tr("English symbols"), tr("Chinese and Japanese symbols")},
               m_punctuationType, [this](int punctuation) {
                   m_punctuationType = punctuation;
                   LocalStorage.set(QStringLiteral("Ocr.PunctuationType"), punctuation);
                   setOcrResult(m_param.ocrResult);
               });
    addChoices(m_layoutMenu, tr("Vertical Text"), {tr("Right to Left"), tr("Left to Right")}, m_verticalReadingOrder,
               [this](int order) {
                   m_verticalReadingOrder = order;
                   LocalStorage.set(QStringLiteral("Ocr.VerticalReadingOrder"), order);
                   LocalStorage.saveSoon();
                   setOcrResult(m_param.ocrResult);
               });
    // Entries from large to small: step 1, 0, -1.
    addChoices(m_layoutMenu, tr("Font Size"), {tr("Large"), tr("Medium"), tr("Small")}, 1 - m_fontSizeStep,
               [this](int entry) {
                   m_fontSizeStep = 1 - entry;
                   LocalStorage.set(QStringLiteral("Ocr.TextFontSize"), m_fontSizeStep);
                   LocalStorage.saveSoon();
                   applyTextFontSize(m_frame->pixelRatio());
               });
    applyMenuStyleSheets(m_layoutMenu, m_frame->pixelRatio());
}

void OcrConfirmedDialog::initCopySettingsMenu()
{
    m_copySettingsMenu = new QMenu(m_copySettingsButton);
    m_copySettingsMenu->setObjectName(QStringLiteral("ocrCopySettingsMenu"));
    ZorWidget::PrepareThemedMenu(m_copySettingsMenu, false);
    auto *autoClose = new QMenu(tr("Auto-close Window"), m_copySettingsMenu);
    autoClose->setObjectName(QStringLiteral("ocrCopySettingsSubMenu"));
    m_copySettingsMenu->addMenu(autoClose);
    addToggle(autoClose, tr("Copy All Text"), m_closeAfterCopyAll, [this](bool on) {
        m_closeAfterCopyAll = on;
        LocalStorage.set(QStringLiteral("Ocr.CloseAfterCopyAllText"), on);
    });
    addToggle(autoClose, tr("Copy Selected Text"), m_closeAfterCopySelected, [this](bool on) {
        m_closeAfterCopySelected = on;
        LocalStorage.set(QStringLiteral("Ocr.CloseAfterCopySelectedText"), on);
    });
    m_copySettingsMenu->addSeparator();
    addToggle(m_copySettingsMenu, tr("Auto-close Pin After Recognition"),
              LocalStorage.get(QStringLiteral("Ocr.CloseSourcePinAfterRecognition"), false).toBool(),
              [](bool on) { LocalStorage.set(QStringLiteral("Ocr.CloseSourcePinAfterRecognition"), on); });
    applyMenuStyleSheets(m_copySettingsMenu, m_frame->pixelRatio());
}

void OcrConfirmedDialog::initLanguageMenu(const QString &code)
{
    m_languageMenu = new QMenu(tr("Language"), this);
    ZorWidget::PrepareThemedMenu(m_languageMenu);
    auto *languages = new OcrLanguageMenu(code, m_languageMenu, this);
    connect(languages, &OcrLanguageMenu::sigLanguageChanged, this, &OcrConfirmedDialog::startOcr);
}

void OcrConfirmedDialog::popupMenu(QMenu *menu, const QPoint &anchor, bool modal)
{
    if (!menu)
        return;
    const QRect area = ZorMonitors::at(anchor).available;
    QPoint at = anchor;
    const QSize size = menu->sizeHint();
    if (!area.isEmpty() && size.width() > 0 && size.height() > 0) {
        menu->setMaximumSize(area.size());
        if (at.y() + size.height() > area.bottom() + 1)
            at.setY(at.y() - size.height());
        if (at.x() + size.width() > area.right() + 1)
            at.setX(area.right() - size.width() + 1);
        at.setX(std::max(at.x(), area.left()));
        if (at.y() < area.top())
            at.setY(std::max(area.top(), area.bottom() + 1 - size.height()));
    }
    if (modal)
        menu->exec(at);
    else
        menu->popup(at);
}

void OcrConfirmedDialog::updateLanguageButtonText()
{
    m_languageButton->setText(tr("Recognition Language:") + QLatin1Char(' ') + m_language.languageName());
}

void OcrConfirmedDialog::clearOcrObject()
{
    if (!m_ocr)
        return;
    m_ocr->disconnect(this);
    m_ocr->cancel();
    m_ocr->deleteLater();
    m_ocr = nullptr;
}

ZorOcr::OcrLanguageInfo OcrConfirmedDialog::recognitionLanguage(const QString &code)
{
    ZorOcr::LanguageConfig *config = ZorOcr::LanguageConfig::getInstance();
    if (!config)
        return ZorOcr::OcrLanguageInfo();
    const ZorOcr::OcrLanguageInfo chosen = config->getLanguageInfo(code);
    return !code.isEmpty() && chosen.isDownloaded() ? chosen : config->getDefaultLanguageInfo();
}

void OcrConfirmedDialog::submitOcr(const ZorOcr::OcrLanguageInfo &info)
{
    if (m_speech)
        m_speech->stop();
    clearOcrObject();
    m_recognitionFinished = false;
    ZorOcr::ZorOcrParams params;
    params.detParams.modelPath = info.detModelFilePath;
    params.recParams.modelPath = info.recModelFilePath;
    params.lang = info.languageCode;
    // The request shares the picture's pixels: nothing here changes them.
    m_ocr = new ZorOcr::ZorOcrObject(m_param.image, params, ZorOcr::DetLayoutRec, this);
    connect(m_ocr, &ZorOcr::ZorOcrObject::sigZorOcrRecFinished, this, &OcrConfirmedDialog::onZorOcrFinished);
    connect(m_ocr, &ZorOcr::ZorOcrObject::sigError, this, &OcrConfirmedDialog::onZorOcrError);
    m_language = info;
    m_languageCode = info.languageCode;
}

void OcrConfirmedDialog::showOcrStarted()
{
    updateLanguageButtonText();
    m_frame->showLoading();
    if (m_ocr && m_ocr->hasError())
        onZorOcrError(m_ocr->getError());
}

void OcrConfirmedDialog::startOcr(const ZorOcr::OcrLanguageInfo &info)
{
    submitOcr(info);
    showOcrStarted();
}

void OcrConfirmedDialog::onZorOcrFinished()
{
    auto *sender = qobject_cast<ZorOcr::ZorOcrObject *>(QObject::sender());
    if (!sender)
        return;
    if (sender != m_ocr) {
        sender->deleteLater();
        return;
    }
    m_recognitionFinished = true;
    m_param.ocrResult = m_ocr->getLayoutResult();
    m_ocr->disconnect(this);
    m_ocr->deleteLater();
    m_ocr = nullptr;
    if (!m_param.directCopy) {
        const double ratio = getPixelRatio(frameGeometry().center());
        if (std::abs(ratio - m_frame->pixelRatio()) >= 0.01)
            m_frame->onPixelRatioChanged(ratio);
    }
    setOcrResult(m_param.ocrResult);
    emit sigRecognitionFinished(m_param.ocrResult);
    if (LocalStorage.get(QStringLiteral("Ocr.CloseSourcePinAfterRecognition"), false).toBool())
        emit sigCloseSourcePinRequested();
    if (m_param.directCopy) {
        m_textHandled = true;
        copyCurrentTextToClipboard();
        accept();
    }
}

void OcrConfirmedDialog::onZorOcrError(const ZorOcr::ZorOcrError &error)
{
    auto *sender = qobject_cast<ZorOcr::ZorOcrObject *>(QObject::sender());
    if (sender && sender != m_ocr) {
        sender->deleteLater();
        return;
    }
    if (!m_ocr)
        return;
    qWarning().noquote() << "[OcrConfirmedDialog::onZorOcrError] OCR failed:" << error.toString();
    ZorTrack::instance()->trackFailure(QStringLiteral("ocr"), QStringLiteral("recognition_failed"),
                                       QStringLiteral("recognize"));
    clearOcrObject();
    showNoTextDetectedToast();
    if (m_param.directCopy)
        reject();
    else
        m_frame->showContent();
}

void OcrConfirmedDialog::setOcrResult(const ZorOcr::TextBlockList &result)
{
    m_param.ocrResult = result;
    QString text = result.getText(ZorOcr::LayoutType(m_layoutType), ZorOcr::PunctuationType(m_punctuationType),
                                  ZorOcr::VerticalReadingOrder(m_verticalReadingOrder));
    if (m_removeSpaces)
        text = OcrTextHighlightMatcher::removeHorizontalSpaces(text);
    m_textEdit->setPlainText(text);
    updateImageTextSelection(result);
    m_frame->showContent();
}

void OcrConfirmedDialog::updateImageTextSelection(const ZorOcr::TextBlockList &result)
{
    ZorImageView *view = m_frame->originalImageView();
    if (!view)
        return;
    m_matcher.clear();
    ZorImageView::TextSelectionData data;
    double scale = 1;
    if (!result.logicalCoordinates && m_param.image.devicePixelRatio() > 1)
        scale = 1 / m_param.image.devicePixelRatio();
    int lineCounter = 0;
    for (int b = 0; b < result.blocks.size(); ++b) {
        const QList<ZorOcr::TextLine> lines = result.blocks[b].getTextLinesInReadingOrder(
            ZorOcr::VerticalReadingOrder(m_verticalReadingOrder));
        for (const ZorOcr::TextLine &line : lines) {
            const ZorOcr::RotatedRectF box = line.box.toRotatedRect();
            const int n = line.text.size();
            if (n == 0 || line.leftPos.size() != n || line.rightPos.size() != n || box.rect.width() <= 0
                || box.rect.height() <= 0)
                continue;
            if (!data.text.isEmpty())
                data.text.append(QLatin1Char('\n'));
            const int start = data.text.size();
            data.text.append(line.text);
            const int lineIndex = lineCounter++;
            const double w = box.rect.width() * scale;
            const double h = box.rect.height() * scale;
            QTransform transform;
            transform.translate(box.rect.x() * scale + w / 2, box.rect.y() * scale + h / 2);
            transform.rotate(box.angle);
            transform.translate(-w / 2, -h / 2);
            for (int i = 0; i < n; ++i) {
                const double left = line.leftPos[i] * scale;
                const double right = line.rightPos[i] * scale;
                int characterIndex = -1;
                if (right > left) {
                    TextSelectionRegion region;
                    region.rect = QRectF(left, 0, right - left, h);
                    region.transform = transform;
                    region.polygon = transform.map(QPolygonF(region.rect));
                    region.textIndex = start + i;
                    region.lineIndex = lineIndex;
                    region.blockIndex = b;
                    characterIndex = data.regions.size();
                    data.regions.append(region);
                }
                m_matcher.addCharacter(line.text[i], characterIndex, lineIndex, b);
            }
        }
    }
    data.lineCount = lineCounter;
    view->setTextSelectionData(data);
}

void OcrConfirmedDialog::updateSelectedTextHighlight()
{
    ZorImageView *view = m_frame->originalImageView();
    if (!view || !m_textEdit)
        return;
    const QTextCursor cursor = m_textEdit->textCursor();
    const QString selected = cursor.hasSelection() ? cursor.selectedText() : QString();
    view->setTextHighlightedCharacters(m_matcher.match(selected, ZorOcr::LayoutType(m_layoutType), m_removeSpaces));
}

QString OcrConfirmedDialog::getText() const
{
    if (!m_textEdit)
        return QString();
    const QTextCursor cursor = m_textEdit->textCursor();
    if (!cursor.hasSelection())
        return m_textEdit->toPlainText();
    QString text = cursor.selectedText();
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    return text;
}

bool OcrConfirmedDialog::copyCurrentTextToClipboard()
{
    const QString text = getText();
    if (text.isEmpty()) {
        showNoTextDetectedToast();
        return false;
    }
    QApplication::clipboard()->setText(text);
    showCopySuccessToast();
    return true;
}

void OcrConfirmedDialog::finishText()
{
    if (m_textHandled)
        return;
    m_textHandled = true;
    if (m_copyTextOnClose)
        copyCurrentTextToClipboard();
}

void OcrConfirmedDialog::copyTextBeforeClose()
{
    finishText();
}

void OcrConfirmedDialog::copyOriginalImageToClipboard()
{
    const QImage image = m_frame->originalImageView()->image();
    if (image.isNull())
        return;
    QApplication::clipboard()->setImage(image);
    ZorToastsMessage::Params params;
    params.type = ZorToastsMessage::Success;
    params.message = tr("Copied to clipboard successfully");
    params.duration = 1500;
    ZorToastsMessage::showMessage(params, this);
}

bool OcrConfirmedDialog::isDirectCopyNextTime() const
{
    return m_copyDirectly && m_copyDirectly->isChecked();
}

void OcrConfirmedDialog::onBtnCopyClick()
{
    m_textHandled = true;
    copyCurrentTextToClipboard();
    accept();
}

void OcrConfirmedDialog::handleCopyShortcut()
{
    const bool selection = m_textEdit->textCursor().hasSelection();
    copyCurrentTextToClipboard();
    if (selection ? m_closeAfterCopySelected : m_closeAfterCopyAll) {
        m_textHandled = true;
        accept();
    }
}

void OcrConfirmedDialog::finishDirectCopy(DirectResult result)
{
    if (m_directResult != DirectResult::Pending)
        return;
    m_directResult = result;
    emit sigDirectCopyFinished();
}

int OcrConfirmedDialog::exec()
{
    if (!m_param.directCopy)
        return ZorDialog::exec();
    QPointer<OcrConfirmedDialog> self(this);
    if (m_directResult == DirectResult::Pending) {
        QEventLoop loop;
        connect(this, &OcrConfirmedDialog::sigDirectCopyFinished, &loop, &QEventLoop::quit);
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!self)
        return 0;
    return m_directResult == DirectResult::Accepted ? 1 : 0;
}

void OcrConfirmedDialog::accept()
{
    finishText();
    if (m_param.directCopy)
        finishDirectCopy(DirectResult::Accepted);
    else
        ZorDialog::accept();
}

void OcrConfirmedDialog::reject()
{
    finishText();
    if (m_param.directCopy)
        finishDirectCopy(DirectResult::Rejected);
    else
        ZorDialog::reject();
}

void OcrConfirmedDialog::closeEvent(QCloseEvent *event)
{
    for (QFileDialog *dialog : findChildren<QFileDialog *>())
        dialog->reject();
    if (m_speech)
        m_speech->stop();
    finishText();
    ZorDialog::closeEvent(event);
}

void OcrConfirmedDialog::moveEvent(QMoveEvent *event)
{
    ZorDialog::moveEvent(event);
    if (m_frame)
        m_frame->handleMove();
}

void OcrConfirmedDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        handleCopyShortcut();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    ZorDialog::keyPressEvent(event);
}

bool OcrConfirmedDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (m_speakButton && (watched == m_speakButton || watched == m_ttsMenu)) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Enter || type == QEvent::HoverEnter)
            showTTSMenu();
        else if (type == QEvent::Leave || type == QEvent::HoverLeave)
            scheduleHideTTSMenu();
    }
    if (m_textEdit && (watched == m_textEdit || watched == m_textEdit->viewport())) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
            handleCopyShortcut();
            event->accept();
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            auto *menuEvent = static_cast<QContextMenuEvent *>(event);
            QMenu *menu = m_textEdit->createStandardContextMenu();
            ZorWidget::PrepareThemedMenu(menu, false);
            menu->exec(menuEvent->globalPos());
            delete menu;
            return true;
        }
    }
    return ZorDialog::eventFilter(watched, event);
}

int OcrConfirmedDialog::baseTextFontSize() const
{
    m_textEdit->ensurePolished();
    const QFont font = m_textEdit->font();
    if (font.pointSizeF() > 0)
        return qRound(font.pointSizeF());
    int pixels = font.pixelSize();
    if (pixels <= 0)
        pixels = QFontInfo(font).pixelSize();
    if (pixels < 1)
        return -1;
    // The point size whose pixels at this ratio come nearest.
    const double ratio = std::max(0.01, m_frame->pixelRatio());
    int best = 1;
    int bestDistance = std::abs(ZorStyleTheme::ptToPx(1, ratio) - pixels);
    for (int points = 2; points <= 256 && bestDistance > 0; ++points) {
        const int distance = std::abs(ZorStyleTheme::ptToPx(points, ratio) - pixels);
        if (distance < bestDistance) {
            best = points;
            bestDistance = distance;
        }
    }
    return best;
}

void OcrConfirmedDialog::applyTextFontSize(double ratio)
{
    if (!m_textEdit || m_baseFontSize <= 0)
        return;
    const int points = std::max(1, m_baseFontSize + 4 * m_fontSizeStep);
    const int pixels = ZorStyleTheme::ptToPx(points, std::max(0.01, ratio));
    m_textEdit->setStyleSheet(QStringLiteral("QTextEdit#ocrTextEdit { font-size: %1px; }").arg(pixels));
    QFont font = m_textEdit->document()->defaultFont();
    font.setPixelSize(pixels);
    m_textEdit->document()->setDefaultFont(font);
}

OcrSpeechJob *OcrConfirmedDialog::ensureSpeechJob()
{
    // Made on first use: most windows never speak, and the media player
    // starts the sound stack.
    if (m_speech)
        return m_speech;
    m_speechPlayer = new ZorMediaSpeechPlayer(this);
    m_speech = new OcrSpeechJob(m_speechPlayer, this);
    connect(m_speech, &OcrSpeechJob::sigStateChanged, this, &OcrConfirmedDialog::updateTTSButtonState);
    connect(m_speech, &OcrSpeechJob::sigError, this, &OcrConfirmedDialog::onTTSError);
    connect(m_speech, &OcrSpeechJob::sigSaved, this, [] { showAudioSavedToast(); });
    connect(m_speech, &OcrSpeechJob::sigSaveFailed, this, [this] {
        ZorMsgBox::warning(this, tr("Audio Error"), tr("Failed to save speech audio"));
    });
    return m_speech;
}

void OcrConfirmedDialog::setupTTSMenu()
{
    m_ttsMenu = new QMenu(m_speakButton);
    m_ttsMenu->setObjectName(QStringLiteral("ocrTTSMenu"));
    m_ttsMenu->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                              | Qt::NoDropShadowWindowHint);
    m_ttsMenu->setAttribute(Qt::WA_ShowWithoutActivating);
    m_ttsMenu->setFocusPolicy(Qt::NoFocus);
    ZorWidget::PrepareThemedMenu(m_ttsMenu, true);
    QAction *download = m_ttsMenu->addAction(tr("Download speech audio"));
    connect(download, &QAction::triggered, this, [this] {
        m_ttsMenu->hide();
        onTTSDownloadClicked();
    });
    m_ttsMenu->installEventFilter(this);
    applyMenuStyleSheets(m_ttsMenu, m_frame->pixelRatio());
    updateTTSButtonState();
}

void OcrConfirmedDialog::updateTTSButtonState()
{
    if (!m_speakButton || !m_textEdit)
        return;
    m_speakButton->setVisible(true);
    m_speakButton->setEnabled(!m_textEdit->toPlainText().trimmed().isEmpty());
    const OcrSpeechJob::State state = m_speech ? m_speech->state() : OcrSpeechJob::State::Idle;
    m_speakButton->setIconChar(QChar(state == OcrSpeechJob::State::Requesting ? 0xE68C : 0xE68A));
    m_speakButton->setPrimary(state != OcrSpeechJob::State::Idle);
    m_speakButton->setToolTip(state == OcrSpeechJob::State::Requesting ? tr("Loading")
                              : state == OcrSpeechJob::State::Playing  ? tr("Stop")
                                                                        : tr("Speak"));
}

QString OcrConfirmedDialog::currentTTSLanguage() const
{
    // "Follow Software" names no language the speech service knows: it
    // speaks the program's.
    for (const QString &code : {m_language.languageCode, m_languageCode}) {
        const QString language = ZorOcr::resolveFollowSoftware(code);
        if (!language.isEmpty())
            return language;
    }
    const QString app = qApp->property("AppLanguage").toString();
    return app.isEmpty() ? QStringLiteral("zh-CN") : app;
}

void OcrConfirmedDialog::onBtnSpeakClick()
{
    if (m_ttsMenu)
        m_ttsMenu->hide();
    if (!m_speakButton || !m_speakButton->isVisible())
        return;
    if (m_speech && m_speech->state() != OcrSpeechJob::State::Idle) {
        m_speech->stop();
        return;
    }
    const QString text = getText().trimmed();
    if (text.isEmpty())
        return;
    if (!OcrSpeechJob::serviceAvailable()) {
        ZorMsgBox::warning(this, tr("TTS Error"), tr("Speech service is not available"));
        return;
    }
    ensureSpeechJob()->speak(text, currentTTSLanguage());
}

void OcrConfirmedDialog::onTTSDownloadClicked()
{
    const QString text = getText().trimmed();
    if (text.isEmpty())
        return;
    QPointer<OcrConfirmedDialog> guard(this);
    QString filter;
    const QString proposed = QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
                                 .filePath(QStringLiteral("ocr_speech.mp3"));
    const QString answer = GetSaveFileNameByDialog(this, tr("Save Speech Audio"), proposed,
                                                   tr("MP3 Audio (*.mp3)") + QStringLiteral(";;") + tr("WAV Audio (*.wav)"),
                                                   &filter, QFileDialog::Options(), true);
    if (answer.isEmpty() || !guard)
        return;
    const bool mp3 = filter.contains(QLatin1String("*.mp3")) || answer.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive);
    ensureSpeechJob()->download(text, currentTTSLanguage(), ZorSpeechAudioUtils::NormalizeOutputPath(answer, mp3));
}

void OcrConfirmedDialog::onTTSError(const QString &message)
{
    updateTTSButtonState();
    ZorMsgBox::warning(this, tr("TTS Error"), tr("Failed to generate speech: %1").arg(message));
}

void OcrConfirmedDialog::showAudioSavedToast()
{
    ZorToastsMessage::Params params;
    params.type = ZorToastsMessage::Success;
    params.message = tr("Speech audio saved successfully");
    params.duration = 3000;
    ZorToastsMessage::showMessage(params);
}

bool OcrConfirmedDialog::isTTSMenuHoverActive() const
{
    const QPoint cursor = QCursor::pos();
    if (m_speakButton && QRect(m_speakButton->mapToGlobal(QPoint(0, 0)), m_speakButton->size()).contains(cursor))
        return true;
    return m_ttsMenu && m_ttsMenu->isVisible() && m_ttsMenu->geometry().contains(cursor);
}

void OcrConfirmedDialog::showTTSMenu()
{
    if (!m_speakButton || !m_speakButton->isEnabled() || !m_ttsMenu || m_ttsMenu->isVisible())
        return;
    if (m_speech && m_speech->state() == OcrSpeechJob::State::Requesting)
        return;
    m_ttsMenu->setStyleSheet(QString());
    ZorWidget::PrepareThemedMenu(m_ttsMenu, true);
    applyMenuStyleSheets(m_ttsMenu, m_frame->pixelRatio());
    m_ttsMenu->ensurePolished();
    const QPoint anchor = m_speakButton->mapToGlobal(QPoint(0, m_speakButton->height()));
    const QRect available = ZorMonitors::at(anchor).available;
    const QSize size = m_ttsMenu->sizeHint();
    QPoint pos = anchor;
    if (!available.isEmpty() && size.width() > 0 && size.height() > 0) {
        if (pos.y() + size.height() > available.bottom())
            pos.setY(anchor.y() - size.height());
        if (pos.x() + size.width() > available.right())
            pos.setX(available.right() - size.width() + 1);
        pos.setX(std::max(pos.x(), available.left()));
        if (pos.y() < available.top())
            pos.setY(std::max(available.top(), available.bottom() + 1 - size.height()));
    }
    m_ttsMenu->move(pos);
    m_ttsMenu->show();
    m_ttsMenu->raise();
    scheduleHideTTSMenu();
}

void OcrConfirmedDialog::scheduleHideTTSMenu()
{
    if (!m_ttsMenu || m_ttsMenu->property("ttsHoverCheckPending").toBool())
        return;
    m_ttsMenu->setProperty("ttsHoverCheckPending", true);
    QTimer::singleShot(120, m_ttsMenu, [this] {
        m_ttsMenu->setProperty("ttsHoverCheckPending", false);
        if (!m_ttsMenu->isVisible())
            return;
        if (isTTSMenuHoverActive())
            scheduleHideTTSMenu();
        else
            m_ttsMenu->hide();
    });
}

void OcrConfirmedDialog::showCopySuccessToast()
{
    showToastWithQuestion(QStringLiteral("Ocr.SuccessToast.ShowToast"), QStringLiteral("Ocr.SuccessToast.DontAskAgain"),
                          ZorToastsMessage::Success, tr("Text copied successfully"),
                          tr("Do you want to stop showing text copy success notifications in the future?"));
}

void OcrConfirmedDialog::showNoTextDetectedToast()
{
    showToastWithQuestion(QStringLiteral("Ocr.NoTextToast.ShowToast"), QStringLiteral("Ocr.NoTextToast.DontAskAgain"),
                          ZorToastsMessage::Warning, tr("No text detected"),
                          tr("Do you want to stop showing notifications when no text is detected?"));
}

OcrConfirmedDialog *CreateConfiguredOcrConfirmedDialog(OcrConfirmedDialogParam param, QWidget *parent)
{
    param.removeSpaces = gSet.systemOcrRemoveSpaces;
    auto *dialog = new OcrConfirmedDialog(param, parent);
    if (param.directCopy && featureUsedReporter())
        featureUsedReporter()(3);
    QObject::connect(dialog, &OcrConfirmedDialog::sigRemoveSpacesChanged, [](bool removeSpaces) {
        ConfStorage::instance()->set<bool>(kRemoveSpacesSetting, removeSpaces);
    });
    return dialog;
}
