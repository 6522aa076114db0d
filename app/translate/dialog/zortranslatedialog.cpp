#include "zortranslatedialog.h"

#include "zorimagetranslateresultwidget.h"
#include "zorresourcepicture.h"
#include "zortranslatedialogwidgets.h"
#include "zortranslatespeechsave.h"
#include "zortranslaterecognizer.h"
#include "zortranslatelanguage.h"
#include "zortranslatev3.h"
#include "zortranslucency.h"
#include "zorwindowlevel.h"

#include <confstorage.h>
#include <zorauthapplication.h>
#include <zorbelicon.h>
#include <zordialogutils.h>
#include <zorelidedlabel.h>
#include <zorflatbutton.h>
#include <zoriconbutton.h>
#include <zorlocalstorage.h>
#include <zormsgbox.h>
#include <zornetwork.h>
#include <zornetworkreply.h>
#include <zorpixelratio.h>
#include <zorrotatinglabel.h>
#include <zorspeechaudioutils.h>
#include <zorcombobox.h>
#include <zorstyletheme.h>
#include <zortoastsmessage.h>
#include <zortrack.h>
#include <zorwidgetutils.h>

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

// Outside any namespace: the resource macro declares a global function.
static void initTranslateResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(translate);
        return true;
    }();
    Q_UNUSED(done)
}

namespace {

const char kTextEndpoint[] = "TranslateTextAI";

QStringList dialogStyleSheets()
{
    initTranslateResources();
    return {QStringLiteral(":/ZorWidget/ZorFlatButtonQss"), QStringLiteral(":/ZorWidget/ZorToggleButtonQss"),
            QStringLiteral(":/ZorTranslateEngine/ZorTranslateDialogQss")};
}

QScreen *screenUnderCursor()
{
    return QGuiApplication::screenAt(QCursor::pos());
}

// Characters as a reader counts them: an emoji or other surrogate pair is one.
int characterCount(const QString &text)
{
    return text.toUcs4().size();
}

} // namespace

QSize ZorTranslateDialog::scaledSize(const QSize &size, double ratio)
{
    ratio = std::max(ratio, 0.01);
    return QSize(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio)));
}

ZorTranslateDialog::WindowSizes ZorTranslateDialog::initialWindowSizes(bool imageMode, double ratio,
                                                                       const QRect &available)
{
    WindowSizes sizes{scaledSize(imageMode ? defaultImageSize() : defaultTextSize(), ratio),
                      scaledSize(imageMode ? minimumImageSize() : minimumTextSize(), ratio)};
    if (!available.isEmpty()) {
        sizes.size = sizes.size.boundedTo(available.size());
        sizes.minimum = sizes.minimum.boundedTo(available.size());
    }
    return sizes;
}

ZorTranslateDialog::ZorTranslateDialog(const TextParams &params, QWidget *parent)
    : ZorDialog(parent, dialogStyleSheets())
{
    setObjectName(QStringLiteral("ZorTranslateDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_translationJson = QJsonObject{{QStringLiteral("sourceText"), params.text}};
    resolveLanguages(params.targetLanguage, params.fallbackLanguage);
    adoptOwnerCaches(params.speechCacheOwner, params.sourceSpeechCache, params.translatedSpeechCache);
    initDialog();
    showWaitingState();
    startTextTranslation();
}

ZorTranslateDialog::ZorTranslateDialog(const ImageParams &params, QWidget *parent)
    : ZorDialog(parent, dialogStyleSheets())
{
    setObjectName(QStringLiteral("ZorTranslateDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_mode = ImageMode;
    m_imageMode = true;
    m_sourceImage = params.image;
    m_ocrParams = params.ocrParams;
    resolveLanguages(params.targetLanguage, params.fallbackLanguage);
    adoptOwnerCaches(params.speechCacheOwner, params.sourceSpeechCache, params.translatedSpeechCache);
    initDialog();
    showWaitingState();
    startImageTranslation();
}

ZorTranslateDialog::ZorTranslateDialog(const OcrTextParams &params, QWidget *parent)
    : ZorDialog(parent, dialogStyleSheets())
{
    setObjectName(QStringLiteral("ZorTranslateDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_mode = RecognisedTextMode;
    m_sourceImage = params.image;
    m_translationJson = params.recognitionJson;
    m_imageMode = m_translationJson.value(QStringLiteral("version")).toString() == QLatin1String("v3")
        && !m_sourceImage.isNull();
    resolveLanguages(params.targetLanguage, params.fallbackLanguage);
    const QString storedSource = m_translationJson.value(QStringLiteral("sourceLang")).toString();
    if (!storedSource.isEmpty())
        m_sourceLanguage = storedSource;
    adoptOwnerCaches(params.speechCacheOwner, params.sourceSpeechCache, params.translatedSpeechCache);
    if (m_imageMode)
        normaliseRecognisedCoordinates();
    initDialog();
    if (m_imageMode)
        prepareRecognisedBlocks(m_translationJson);
    resumeRecognisedTranslation();
}

void ZorTranslateDialog::adoptOwnerCaches(const QPointer<QObject> &owner, StringListPair *source,
                                          StringListPair *translated)
{
    m_speechCacheOwner = owner;
    m_ownerSourceSpeechCache = source;
    m_ownerTranslatedSpeechCache = translated;
}

ZorTranslateDialog::~ZorTranslateDialog()
{
    if (m_translateReply)
        m_translateReply->abortAndDeleteLater();
}

void ZorTranslateDialog::resolveLanguages(const QString &target, const QString &fallback)
{
    const QString appLanguage = qApp->property("AppLanguage").toString();
    auto resolve = [&appLanguage](const QString &code) {
        return code == QLatin1String("follow_software") ? appLanguage : code;
    };
    m_targetLanguage = resolve(target);
    // The selectors list lower-case codes; an upper-case default would match none.
    if (m_targetLanguage.isEmpty())
        m_targetLanguage = QStringLiteral("zh-cn");
    m_fallbackLanguage = resolve(fallback);
}

void ZorTranslateDialog::placeApartFromOthers(ZorTranslateDialog *dialog)
{
    constexpr int kStep = 32;
    QList<QPoint> taken;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *other = qobject_cast<ZorTranslateDialog *>(top);
        if (other && other != dialog && other->isVisible())
            taken.append(other->m_cascade);
    }
    QPoint cascade;
    for (int step = 0; step < 20 && taken.contains(cascade); ++step)
        cascade += QPoint(kStep, kStep);
    dialog->move(dialog->pos() - dialog->m_cascade + cascade);
    dialog->m_cascade = cascade;
}

bool ZorTranslateDialog::openText(const TextParams &params)
{
    auto *dialog = new ZorTranslateDialog(params);
    BindTranslateDialogConfiguration(dialog);
    placeApartFromOthers(dialog);
    // Opened from a hot key, the window manager would keep it below the
    // window the user works in.
    ShowUserWindow(dialog);
    return true;
}

bool ZorTranslateDialog::openImage(const ImageParams &params)
{
    if (!validateImageForTranslation(params.image, nullptr))
        return false;
    ImageParams completed = params;
    ConfigureImageToTextParams(completed);
    auto *dialog = new ZorTranslateDialog(completed);
    BindTranslateDialogConfiguration(dialog);
    placeApartFromOthers(dialog);
    dialog->show();
    return true;
}

QString ZorTranslateDialog::imageSizeProblem(const QSize &size)
{
    // Height first: an image too large both ways reports its height.
    if (size.height() > kMaxHeight)
        return tr("The current image is over %1 pixels high and cannot be translated.").arg(kMaxHeight);
    if (size.width() > kMaxWidth)
        return tr("The current image is over %1 pixels wide and cannot be translated.").arg(kMaxWidth);
    return QString();
}

bool ZorTranslateDialog::validateImageForTranslation(const QImage &image, QWidget *parent)
{
    const QString problem = imageSizeProblem(image.size());
    if (problem.isEmpty())
        return true;
    ZorMsgBox::warning(parent, tr("Image Too Large"), problem);
    return false;
}

void ZorTranslateDialog::clearSourcePin()
{
    m_ownerSourceSpeechCache = nullptr;
    m_ownerTranslatedSpeechCache = nullptr;
    m_speechCacheOwner = nullptr;
    if (m_speech)
        m_speech->setOwnerCaches(nullptr, nullptr, nullptr);
}

ZorTranslateDialog::Page ZorTranslateDialog::page() const
{
    if (m_errorWidget && !m_errorWidget->isHidden())
        return Page::Error;
    if (m_contentWidget && !m_contentWidget->isHidden())
        return Page::Content;
    return Page::Waiting;
}

// ---------------------------------------------------------------- building

void ZorTranslateDialog::initDialog()
{
    setWindowTitle(tr("Zorbel Translation"));
    m_defaultSourceLanguage = LocalStorage.get(QStringLiteral("Translate.DefaultSourceLanguage"), QStringLiteral("auto"))
                                  .toString();
    m_defaultTargetLanguage = m_targetLanguage;
    // A stored translation keeps the source language it was made from.
    if (m_mode != RecognisedTextMode || !m_translationJson.contains(QStringLiteral("sourceLang")))
        m_sourceLanguage = m_defaultSourceLanguage.isEmpty() ? QStringLiteral("auto") : m_defaultSourceLanguage;
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL + Qt::Key_W)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    m_pixelRatio = currentPixelRatio();
    buildUi();
    setMainWidget(m_translateBodyWidget);
    if (QWidget *bar = titleBar())
        bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    showTopmostButton(true);
    showMaximizeButton(true);
    buildErrorWidget();
    applyPixelRatio(m_pixelRatio);

    QScreen *screen = screenUnderCursor();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const WindowSizes sizes = initialWindowSizes(m_imageMode, m_pixelRatio, available);
    m_minimumDialogWidth = sizes.minimum.width();
    m_minimumDialogHeight = sizes.minimum.height();
    setMinimumSize(sizes.minimum);
    resize(sizes.size);
    if (screen)
        moveCentredOnScreen(this, available.center());
    enableSizeAdjustment(true);
    setTopmost(LocalStorage.get(QStringLiteral("Translate.WindowTopmost"), true).toBool(), false);
    connect(this, &ZorDialog::sigTopmostChanged, this, [this](bool topmost) {
        LocalStorage.set(QStringLiteral("Translate.WindowTopmost"), topmost);
        LocalStorage.save();
        trackDialogEvent(QStringLiteral("TranslateDialogTopMostClick"), {{QStringLiteral("TopMost"), topmost}});
    });

    m_speech = new TranslateSpeech(new ZorMediaSpeechPlayer, this);
    m_speech->setOwnerCaches(m_speechCacheOwner, m_ownerSourceSpeechCache, m_ownerTranslatedSpeechCache);
    connect(m_speech, &TranslateSpeech::sigStateChanged, this, &ZorTranslateDialog::updateTTSButtonStates);
    connect(m_speech, &TranslateSpeech::sigError, this, &ZorTranslateDialog::onTTSError);
    connect(m_speech, &TranslateSpeech::sigSaved, this, [] {
        ZorToastsMessage::Params toast;
        toast.type = ZorToastsMessage::Success;
        toast.message = tr("Speech audio saved successfully");
        ZorToastsMessage::showMessage(toast);
    });
    connect(m_speech, &TranslateSpeech::sigSaveFailed, this, &ZorTranslateDialog::onSpeechSaveFailed);
    updateTTSButtonStates();
}

ZorIconButton *ZorTranslateDialog::makeIconButton(const QString &objectName, ushort glyph, const QString &tooltip)
{
    auto *button = new ZorIconButton;
    button->setObjectName(objectName);
    button->setIconChar(QChar(glyph));
    button->setToolTip(tooltip);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void ZorTranslateDialog::buildUi()
{
    const double r = m_pixelRatio;
    m_translateBodyWidget = new QWidget;
    m_translateBodyWidget->setObjectName(QStringLiteral("translateBodyWidget"));
    auto *bodyLayout = new QVBoxLayout(m_translateBodyWidget);
    bodyLayout->setContentsMargins(nearestPixels(20 * r), 0, nearestPixels(20 * r), nearestPixels(20 * r));
    bodyLayout->setSpacing(0);
    buildWaitingFrame(m_translateBodyWidget);

    m_contentWidget = new QWidget(m_translateBodyWidget);
    m_contentWidget->setObjectName(QStringLiteral("contentWidget"));
    auto *contentLayout = new QVBoxLayout(m_contentWidget);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(nearestPixels(16 * r));
    buildToolbar(m_contentWidget);
    buildErrorBar(contentLayout);

    m_contentSplitter = new QSplitter(Qt::Vertical, m_contentWidget);
    m_contentSplitter->setObjectName(QStringLiteral("contentSplitter"));
    m_contentSplitter->setChildrenCollapsible(false);
    m_contentSplitter->setHandleWidth(nearestPixels(17 * r));
    m_sourceGroupFrame = buildPane(true);
    m_contentSplitter->addWidget(m_sourceGroupFrame);
    auto *translatedSection = new QWidget;
    translatedSection->setObjectName(QStringLiteral("translatedSection"));
    m_translatedSection = translatedSection;
    auto *sectionLayout = new QVBoxLayout(translatedSection);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    sectionLayout->setSpacing(nearestPixels(16 * r));
    // Holds the "Show original text" state the settings menu changes.
    m_showOriginalCheckBox = new QCheckBox(tr("Show original text"), translatedSection);
    m_showOriginalCheckBox->setObjectName(QStringLiteral("showOriginalCheckBox"));
    connect(m_showOriginalCheckBox, &QCheckBox::toggled, this, &ZorTranslateDialog::onShowOriginalTextToggled);
    sectionLayout->addWidget(m_showOriginalCheckBox);
    m_showOriginalCheckBox->hide();
    m_translatedGroupFrame = buildPane(false);
    sectionLayout->addWidget(m_translatedGroupFrame, 1);
    m_contentSplitter->addWidget(translatedSection);
    ZorWidget::RefreshSplitterHandles(m_contentSplitter, r);
    connect(m_contentSplitter, &QSplitter::splitterMoved, this, &ZorTranslateDialog::onContentSplitterMoved);
    loadShowOriginalTextSetting();
    applyShowOriginalText(m_showOriginalText);
    if (m_imageMode) {
        m_imageTranslationSplitter = new QSplitter(Qt::Horizontal, m_contentWidget);
        m_imageTranslationSplitter->setObjectName(QStringLiteral("imageTranslationSplitter"));
        m_imageTranslationSplitter->setChildrenCollapsible(false);
        m_imageTranslationSplitter->setHandleWidth(nearestPixels(17 * r));
        m_imageTranslationSplitter->addWidget(m_contentSplitter);
        buildImageSection(m_imageTranslationSplitter);
        m_imageTranslationSplitter->setStretchFactor(0, 0);
        m_imageTranslationSplitter->setStretchFactor(1, 1);
        m_imageTranslationSplitter->setSizes({1, 1});
        ZorWidget::RefreshSplitterHandles(m_imageTranslationSplitter, r);
        contentLayout->addWidget(m_imageTranslationSplitter, 1);
    } else {
        contentLayout->addWidget(m_contentSplitter, 1);
    }
    bodyLayout->addWidget(m_contentWidget, 1);
    m_contentWidget->hide();
    if (m_displayModeComboBox)
        onDisplayModeChanged(m_displayModeComboBox->currentData().toInt());
}

void ZorTranslateDialog::buildWaitingFrame(QWidget *body)
{
    const double r = m_pixelRatio;
    m_waitingFrame = new GradientBorderFrame(body);
    m_waitingFrame->setObjectName(QStringLiteral("waitingFrame"));
    m_waitingFrame->setAttribute(Qt::WA_StyledBackground);
    auto *frameLayout = new QVBoxLayout(m_waitingFrame);
    frameLayout->setAlignment(Qt::AlignCenter);
    auto *block = new QWidget(m_waitingFrame);
    block->setObjectName(QStringLiteral("waitingContentBlock"));
    auto *blockLayout = new QHBoxLayout(block);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(nearestPixels(8 * r));
    blockLayout->setAlignment(Qt::AlignCenter);
    m_waitingIconLabel = new RotatingLabel(block);
    m_waitingIconLabel->setObjectName(QStringLiteral("waitingIconLabel"));
    const int icon = nearestPixels(24 * r);
    m_waitingIconLabel->setFixedSize(icon, icon);
    const QPixmap ball = ZorResourcePicture::pixmap(QStringLiteral(":/ZorTranslateEngine/transBall"));
    if (!ball.isNull())
        m_waitingIconLabel->picture = ball.scaled(icon, icon, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    auto *text = new QLabel(tr("AI translating, please wait..."), block);
    text->setObjectName(QStringLiteral("waitingTextLabel"));
    m_waitingTextLabel = text;
    m_waitingCancelButton = new ZorFlatButton(QChar(), tr("Cancel"), block);
    m_waitingCancelButton->setObjectName(QStringLiteral("waitingCancelButton"));
    m_waitingCancelButton->setFocusPolicy(Qt::NoFocus);
    connect(m_waitingCancelButton, &QAbstractButton::clicked, this, &ZorTranslateDialog::cancelWait);
    blockLayout->addWidget(m_waitingIconLabel);
    blockLayout->addWidget(text, 1);
    blockLayout->addWidget(m_waitingCancelButton);
    frameLayout->addWidget(block, 0, Qt::AlignCenter);
    static_cast<QBoxLayout *>(body->layout())->addWidget(m_waitingFrame, 1, Qt::AlignCenter);

    m_waitingAnimation = new QVariantAnimation(this);
    m_waitingAnimation->setStartValue(0.0);
    m_waitingAnimation->setEndValue(360.0);
    m_waitingAnimation->setDuration(3000);
    m_waitingAnimation->setLoopCount(-1);
    connect(m_waitingAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_waitingIconLabel->angle = value.toDouble();
        m_waitingIconLabel->update();
    });
}

void ZorTranslateDialog::buildToolbar(QWidget *content)
{
    const double r = m_pixelRatio;
    auto *toolbar = new QWidget(content);
    toolbar->setObjectName(QStringLiteral("translateToolbarWidget"));
    auto *layout = new QHBoxLayout(toolbar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(nearestPixels(12 * r));

    auto makeCombo = [this](const QString &name) {
        auto *combo = new TranslateToolbarComboBox;
        combo->setObjectName(name);
        combo->setProperty("translateToolbarComboBox", true);
        combo->setFocusPolicy(Qt::NoFocus);
        return combo;
    };
    m_sourceLanguageComboBox = makeCombo(QStringLiteral("sourceLanguageComboBox"));
    populateLanguageComboBox(m_sourceLanguageComboBox, true, m_sourceLanguage);
    m_targetLanguageComboBox = makeCombo(QStringLiteral("targetLanguageComboBox"));
    populateLanguageComboBox(m_targetLanguageComboBox, false, m_targetLanguage);
    m_languageSwapButton = makeIconButton(QStringLiteral("languageSwapButton"), 0xE6E7, tr("Swap languages"));
    m_translateSettingsButton = new ZorFlatButton(QChar(0xE695), tr("Settings"));
    m_translateSettingsButton->setObjectName(QStringLiteral("translateSettingsButton"));
    m_translateSettingsButton->setPixelRatio(r);
    m_translateSettingsButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_sourceLanguageComboBox);
    layout->addWidget(m_languageSwapButton);
    layout->addWidget(m_targetLanguageComboBox);
    layout->addWidget(m_translateSettingsButton);
    layout->addStretch();
    for (QComboBox *combo : {static_cast<QComboBox *>(m_sourceLanguageComboBox),
                             static_cast<QComboBox *>(m_targetLanguageComboBox)})
        UseStyleSheetDropDown(combo);
    if (m_imageMode)
        buildDisplayModeComboBox(layout);
    updateToolbarComboWidths();
    loadShowOriginalTextSetting();
    createSettingsMenu();
    connect(m_sourceLanguageComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZorTranslateDialog::onSourceLanguageChanged);
    connect(m_targetLanguageComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZorTranslateDialog::onTargetLanguageChanged);
    connect(m_languageSwapButton, &QAbstractButton::clicked, this, &ZorTranslateDialog::swapLanguages);
    static_cast<QBoxLayout *>(content->layout())->addWidget(toolbar);
}

QFrame *ZorTranslateDialog::buildPane(bool source)
{
    const double r = m_pixelRatio;
    auto *frame = new QFrame;
    frame->setObjectName(source ? QStringLiteral("sourceGroupFrame") : QStringLiteral("translatedGroupFrame"));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(nearestPixels(16 * r), nearestPixels(16 * r), nearestPixels(16 * r),
                               nearestPixels(8 * r));
    layout->setSpacing(nearestPixels(16 * r));

    auto *edit = new QTextEdit(frame);
    edit->setObjectName(source ? QStringLiteral("sourceTextEdit") : QStringLiteral("translatedTextEdit"));
    edit->setReadOnly(!source);
    edit->setAcceptRichText(false);
    edit->setPlaceholderText(source ? tr("Recognized text will appear here...")
                                    : tr("Translation will appear here..."));
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A selection stays visible when the other pane has the focus.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    edit->setPalette(palette);
    edit->installEventFilter(this);
    edit->viewport()->installEventFilter(this);
    layout->addWidget(edit, 1);

    const QString side = source ? QStringLiteral("source") : QStringLiteral("translated");
    auto *bottom = new QWidget(frame);
    bottom->setObjectName(source ? QStringLiteral("sourceButtonBlock") : QStringLiteral("translatedBottomBlock"));
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(source ? nearestPixels(8 * r) : 0);
    QWidget *buttons = bottom;
    if (!source) {
        buttons = new QWidget(bottom);
        buttons->setObjectName(QStringLiteral("translatedButtonBlock"));
        auto *buttonsLayout = new QHBoxLayout(buttons);
        buttonsLayout->setContentsMargins(0, 0, 0, 0);
        buttonsLayout->setSpacing(nearestPixels(8 * r));
        bottomLayout->addWidget(buttons);
    }
    ZorIconButton *copy = makeIconButton(side + QStringLiteral("CopyButton"), 0xE607, tr("Copy"));
    ZorIconButton *speak = makeIconButton(side + QStringLiteral("TTSButton"), 0xE68A, tr("Speak"));
    auto *count = new QLabel(QStringLiteral("0"));
    count->setObjectName(side + QStringLiteral("CharacterCountLabel"));
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    copy->setEnabled(false);
    speak->setEnabled(false);
    buttons->layout()->addWidget(copy);
    buttons->layout()->addWidget(speak);
    buttons->layout()->addWidget(count);

    auto *menu = new QMenu(this);
    menu->setObjectName(side + QStringLiteral("TTSMenu"));
    QAction *download = menu->addAction(tr("Download speech audio"));
    ZorWidget::PrepareThemedMenu(menu, true);
    speak->installEventFilter(this);

    if (source) {
        m_sourceTextEdit = edit;
        m_sourceCopyButton = copy;
        m_sourceTTSButton = speak;
        m_sourceTTSMenu = menu;
        m_sourceCharacterCountLabel = count;
        connect(edit, &QTextEdit::textChanged, this, &ZorTranslateDialog::onSourceTextChanged);
        connect(copy, &QAbstractButton::clicked, this, &ZorTranslateDialog::onSourceCopyClicked);
        connect(speak, &QAbstractButton::clicked, this, &ZorTranslateDialog::onSourceTTSClicked);
        connect(download, &QAction::triggered, this, &ZorTranslateDialog::onSourceTTSDownloadClicked);
        layout->addWidget(bottom, 0);
        return frame;
    }
    m_translatedTextEdit = edit;
    m_translatedCopyButton = copy;
    m_translatedTTSButton = speak;
    m_translatedTTSMenu = menu;
    m_translatedCharacterCountLabel = count;
    connect(copy, &QAbstractButton::clicked, this, &ZorTranslateDialog::onTranslatedCopyClicked);
    connect(speak, &QAbstractButton::clicked, this, &ZorTranslateDialog::onTranslatedTTSClicked);
    connect(download, &QAction::triggered, this, &ZorTranslateDialog::onTranslatedTTSDownloadClicked);

    // The count ends at its label's right edge: keep the rating text off it
    // when the pane is too narrow for the stretch to open.
    bottomLayout->addSpacing(nearestPixels(16 * r));
    bottomLayout->addStretch();
    m_ratingWidget = new QWidget(bottom);
    m_ratingWidget->setObjectName(QStringLiteral("ratingWidget"));
    auto *ratingLayout = new QHBoxLayout(m_ratingWidget);
    ratingLayout->setContentsMargins(0, 0, 0, 0);
    ratingLayout->setSpacing(nearestPixels(16 * r));
    // A narrow pane shows "Please rate…" rather than a word cut in half.
    auto *ratingLabel = new ZorElidedLabel(tr("Please rate this translation:"), m_ratingWidget);
    ratingLabel->setObjectName(QStringLiteral("ratingLabel"));
    auto *icons = new QWidget(m_ratingWidget);
    icons->setObjectName(QStringLiteral("ratingIconsBlock"));
    auto *iconsLayout = new QHBoxLayout(icons);
    iconsLayout->setContentsMargins(0, 0, 0, 0);
    iconsLayout->setSpacing(nearestPixels(8 * r));
    m_thumbsUpButton = makeIconButton(QStringLiteral("thumbsUpButton"), 0xE689, QString());
    m_thumbsDownButton = makeIconButton(QStringLiteral("thumbsDownButton"), 0xE68B, QString());
    for (ZorIconButton *thumb : {m_thumbsUpButton, m_thumbsDownButton}) {
        thumb->setCheckable(true);
        thumb->setAutoExclusive(true);
        thumb->setEnabled(false);
        iconsLayout->addWidget(thumb);
    }
    connect(m_thumbsUpButton, &QAbstractButton::clicked, this, &ZorTranslateDialog::onThumbsUpClicked);
    connect(m_thumbsDownButton, &QAbstractButton::clicked, this, &ZorTranslateDialog::onThumbsDownClicked);
    ratingLayout->addWidget(ratingLabel);
    ratingLayout->addWidget(icons);
    bottomLayout->addWidget(m_ratingWidget);
    m_ratingWidget->hide();
    layout->addWidget(bottom, 0);

    m_retranslateMaskWidget = new QWidget(frame);
    m_retranslateMaskWidget->setObjectName(QStringLiteral("retranslateMaskWidget"));
    m_retranslateMaskWidget->setAttribute(Qt::WA_StyledBackground);
    auto *maskLayout = new QVBoxLayout(m_retranslateMaskWidget);
    maskLayout->setAlignment(Qt::AlignCenter);
    m_retranslateButton = new QPushButton(tr("Retranslate"), m_retranslateMaskWidget);
    m_retranslateButton->setObjectName(QStringLiteral("retranslateButton"));
    m_retranslateButton->setFocusPolicy(Qt::NoFocus);
    m_retranslateButton->setCursor(Qt::PointingHandCursor);
    maskLayout->addWidget(m_retranslateButton, 0, Qt::AlignCenter);
    connect(m_retranslateButton, &QPushButton::clicked, this, &ZorTranslateDialog::onRetranslateButtonClicked);
    m_retranslateMaskWidget->hide();
    frame->installEventFilter(this);
    return frame;
}

void ZorTranslateDialog::buildErrorWidget()
{
    m_errorWidget = new QWidget(m_translateBodyWidget);
    m_errorWidget->setObjectName(QStringLiteral("errorWidget"));
    m_errorWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(m_errorWidget);
    layout->setAlignment(Qt::AlignCenter);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *icon = new QLabel(m_errorWidget);
    icon->setObjectName(QStringLiteral("errorIconLabel"));
    m_errorIconLabel = icon;
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(ZorbelIcon::Icon(QChar(0xE70D), QColor(QStringLiteral("#FF5555")), 128).pixmap(128, 128));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    m_errorTextLabel = new QLabel(m_errorWidget);
    m_errorTextLabel->setObjectName(QStringLiteral("errorTextLabel"));
    m_errorTextLabel->setAlignment(Qt::AlignCenter);
    m_errorTextLabel->setWordWrap(true);
    layout->addWidget(m_errorTextLabel);
    m_translateRetryButton = new ZorFlatButton(QChar(0xE61C), tr("Retry"), m_errorWidget);
    m_translateRetryButton->setObjectName(QStringLiteral("translateRetryButton"));
    m_translateRetryButton->setPrimary(true);
    m_translateRetryButton->setFocusPolicy(Qt::NoFocus);
    m_translateRetryButton->hide();
    connect(m_translateRetryButton, &QAbstractButton::clicked, this, &ZorTranslateDialog::retryLastTranslation);
    m_errorSignInButton = new ZorFlatButton(QChar(), tr("Sign in"), m_errorWidget);
    m_errorSignInButton->setObjectName(QStringLiteral("translateSignInButton"));
    m_errorSignInButton->setFocusPolicy(Qt::NoFocus);
    m_errorSignInButton->hide();
    connect(m_errorSignInButton, &QAbstractButton::clicked, this, &ZorTranslateDialog::openSignIn);
    layout->addWidget(m_errorSignInButton, 0, Qt::AlignHCenter);
    layout->addWidget(m_translateRetryButton, 0, Qt::AlignHCenter);
    static_cast<QBoxLayout *>(m_translateBodyWidget->layout())->addWidget(m_errorWidget, 1);
    m_errorWidget->hide();
}

void ZorTranslateDialog::buildErrorBar(QBoxLayout *contentLayout)
{
    const double r = m_pixelRatio;
    m_errorBar = new QFrame(m_contentWidget);
    m_errorBar->setObjectName(QStringLiteral("translateErrorBar"));
    m_errorBar->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(m_errorBar);
    layout->setContentsMargins(nearestPixels(12 * r), nearestPixels(8 * r), nearestPixels(8 * r), nearestPixels(8 * r));
    layout->setSpacing(nearestPixels(8 * r));
    m_errorBarText = new QLabel(m_errorBar);
    m_errorBarText->setObjectName(QStringLiteral("translateErrorBarText"));
    m_errorBarText->setWordWrap(true);
    m_errorBarText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(m_errorBarText, 1);
    m_errorBarSignInButton = new ZorFlatButton(QChar(), tr("Sign in"), m_errorBar);
    m_errorBarSignInButton->setObjectName(QStringLiteral("translateErrorBarSignInButton"));
    m_errorBarSignInButton->setFocusPolicy(Qt::NoFocus);
    connect(m_errorBarSignInButton, &QAbstractButton::clicked, this, &ZorTranslateDialog::openSignIn);
    layout->addWidget(m_errorBarSignInButton, 0, Qt::AlignVCenter);
    m_errorBarRetryButton = new ZorFlatButton(QChar(0xE61C), tr("Retry"), m_errorBar);
    m_errorBarRetryButton->setObjectName(QStringLiteral("translateErrorBarRetryButton"));
    m_errorBarRetryButton->setPrimary(true);
    m_errorBarRetryButton->setFocusPolicy(Qt::NoFocus);
    connect(m_errorBarRetryButton, &QAbstractButton::clicked, this, &ZorTranslateDialog::retryLastTranslation);
    layout->addWidget(m_errorBarRetryButton, 0, Qt::AlignVCenter);
    contentLayout->addWidget(m_errorBar);
    m_errorBar->hide();
}

void ZorTranslateDialog::populateLanguageComboBox(QComboBox *combo, bool withAuto, const QString &code)
{
    if (withAuto)
        combo->addItem(tr("Auto Detect"), QStringLiteral("auto"));
    for (const QString &language : getTranslateLanguageList()) {
        if (language != QLatin1String("follow_software"))
            combo->addItem(getTranslateLanguageString(language), language);
    }
    const int index = code.isEmpty() ? -1 : combo->findData(code);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

void ZorTranslateDialog::updateToolbarComboWidths()
{
    for (QComboBox *combo : {static_cast<QComboBox *>(m_sourceLanguageComboBox),
                             static_cast<QComboBox *>(m_targetLanguageComboBox),
                             static_cast<QComboBox *>(m_displayModeComboBox)}) {
        if (combo)
            setToolbarComboWidths(combo, toolbarComboRequiredWidth({combo}, m_pixelRatio), m_pixelRatio);
    }
}

void ZorTranslateDialog::updateAutoDetectLabel(const QString &detectedCode)
{
    const int index = m_sourceLanguageComboBox->findData(QStringLiteral("auto"));
    if (index < 0)
        return;
    QString label = tr("Auto Detect");
    if (m_sourceLanguageComboBox->currentData().toString() == QLatin1String("auto") && !detectedCode.isEmpty()
        && detectedCode != QLatin1String("auto")) {
        // The service may name a language more loosely ("en") than the list does.
        for (const QString &code : getTranslateLanguageList()) {
            if (code != QLatin1String("follow_software") && isSameTranslateLanguage(code, detectedCode)) {
                label += QStringLiteral("(%1)").arg(getTranslateLanguageString(code));
                break;
            }
        }
    }
    if (m_sourceLanguageComboBox->itemText(index) != label) {
        m_sourceLanguageComboBox->setItemText(index, label);
        updateToolbarComboWidths();
    }
}

QString ZorTranslateDialog::currentSourceLanguage() const
{
    if (m_sourceLanguageComboBox && m_sourceLanguageComboBox->currentIndex() >= 0) {
        const QString data = m_sourceLanguageComboBox->currentData().toString();
        if (!data.isEmpty())
            return data;
    }
    return m_sourceLanguage.isEmpty() ? QStringLiteral("auto") : m_sourceLanguage;
}

// ------------------------------------------------------------------ pages

void ZorTranslateDialog::moveCentredOnScreen(QWidget *widget, const QPoint &centre)
{
    auto *dialog = qobject_cast<ZorTranslateDialog *>(widget);
    const QPoint point = centre + (dialog ? dialog->m_cascade : QPoint());
    QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = screenUnderCursor();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    int x = point.x() - (widget->width() - 1) / 2;
    int y = point.y() - (widget->height() - 1) / 2;
    if (screen) {
        const QRect area = screen->availableGeometry();
        x = std::min(x, area.right() - widget->width() + 1);
        if (!(widget->width() < area.width() && x > area.left()))
            x = area.left();
        y = std::min(y, area.bottom() - widget->height() + 1);
        if (!(widget->height() < area.height() && y > area.top()))
            y = area.top();
    }
    widget->move(x, y);
}

void ZorTranslateDialog::showWaitingState()
{
    if (isVisible()) {
        // Kept without the step apart: each centring adds it again.
        m_waitingCentre = frameGeometry().center() - m_cascade;
    } else {
        QScreen *screen = screenUnderCursor();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        m_waitingCentre = screen ? screen->availableGeometry().center() : QPoint();
    }
    setMinimumSize(0, 0);
    setFixedSize(scaledSize(waitingSize(), m_pixelRatio));
    moveCentredOnScreen(this, m_waitingCentre);
    m_waitingFrame->show();
    m_contentWidget->hide();
    m_errorWidget->hide();
    if (m_waitingAnimation->state() != QAbstractAnimation::Running)
        m_waitingAnimation->start();
}

void ZorTranslateDialog::leaveWaitingState(bool keepRecordedSize)
{
    m_waitingFrame->hide();
    m_errorWidget->hide();
    m_contentWidget->show();
    m_waitingAnimation->stop();
    setMinimumSize(m_minimumDialogWidth, m_minimumDialogHeight);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const bool recorded = m_keepSizeForNextResult && m_recordedDialogSize.width() >= 0
        && m_recordedDialogSize.height() >= 0;
    if (recorded) {
        // A re-request gives the window back the size the user had.
        QSize size = m_recordedDialogSize;
        if (m_recordedLogicalWidth > 0 && m_recordedLogicalHeight > 0)
            size = QSize(int(std::lround(m_recordedLogicalWidth * std::max(m_pixelRatio, 0.01))),
                         int(std::lround(m_recordedLogicalHeight * std::max(m_pixelRatio, 0.01))));
        resize(size);
        m_autoFitTextHeights = false;
        updateTextEditMinimumHeights();
    } else {
        m_autoFitTextHeights = true;
        fitTextEditHeight(m_sourceTextEdit);
        fitTextEditHeight(m_translatedTextEdit);
        adjustSizeToContent();
        m_autoFitTextHeights = false;
        updateTextEditMinimumHeights();
        updateContentSplitter();
        keepFittedSplit();
        if (m_contentSplitter && m_showOriginalText)
            m_contentSplitterSizes = m_contentSplitter->sizes();
        restoreContentSplitterSizes();
    }
    if (recorded)
        restoreSplitterSizes();
    if (!keepRecordedSize) {
        m_keepSizeForNextResult = false;
        m_recordedDialogSize = QSize(-1, -1);
        m_recordedLogicalWidth = m_recordedLogicalHeight = -1.0;
    }
    if (!m_waitingCentre.isNull())
        moveCentredOnScreen(this, m_waitingCentre);
}

void ZorTranslateDialog::fitTextEditHeight(QTextEdit *edit)
{
    if (!edit || !m_autoFitTextHeights || !edit->document())
        return;
    const double r = screenPixelRatioAt(mapToGlobal(rect().center()));
    edit->document()->setTextWidth(std::max(edit->viewport()->width(), 1));
    int h = int(std::ceil(edit->document()->size().height())) + 2 * int(edit->document()->documentMargin()) + 2;
    // The theme pads the edit around its viewport: without that room even
    // one short line would scroll.
    h += std::max(edit->height() - edit->viewport()->height(), 0);
    h = std::min(h, int(std::lround(220 * r)));
    h = std::max(h, int(std::lround(30 * r)));
    edit->setFixedHeight(h);
}

void ZorTranslateDialog::adjustSizeToContent()
{
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    for (QWidget *widget : {static_cast<QWidget *>(m_sourceGroupFrame), static_cast<QWidget *>(m_translatedGroupFrame),
                            m_contentWidget, m_translateBodyWidget, container(), static_cast<QWidget *>(this)}) {
        if (widget && widget->layout())
            widget->layout()->activate();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QSize hint = sizeHint().isValid() ? sizeHint() : minimumSizeHint();
    const QSize size(width(), std::min({hint.height(), maximumHeight(), screenHeightLimit()}));
    if (size.isValid())
        resize(size.expandedTo(QSize(m_minimumDialogWidth, m_minimumDialogHeight)));
    if (m_autoFitTextHeights)
        growForFittedPanes();
    setMinimumSize(m_minimumDialogWidth, m_minimumDialogHeight);
}

void ZorTranslateDialog::lowerFittedHeights(int excess)
{
    // The window would pass the screen's height: the tallest panes give way
    // first (all are capped at one height), so a short text keeps its lines
    // and the long one scrolls.
    QList<QTextEdit *> edits;
    for (QTextEdit *edit : {m_sourceTextEdit, m_translatedTextEdit}) {
        if (edit && edit->isVisible() && edit->minimumHeight() == edit->maximumHeight())
            edits << edit;
    }
    if (edits.isEmpty())
        return;
    const int floor = nearestPixels(30 * screenPixelRatioAt(mapToGlobal(rect().center())));
    int total = 0;
    int tallest = floor;
    for (QTextEdit *edit : edits) {
        total += edit->height();
        tallest = std::max(tallest, edit->height());
    }
    auto cappedTotal = [&](int cap) {
        int sum = 0;
        for (QTextEdit *edit : edits)
            sum += std::min(edit->height(), cap);
        return sum;
    };
    int low = floor;
    int high = tallest;
    while (low < high) {
        const int cap = (low + high + 1) / 2;
        if (total - cappedTotal(cap) >= excess)
            low = cap;
        else
            high = cap - 1;
    }
    for (QTextEdit *edit : edits)
        edit->setFixedHeight(std::max(std::min(edit->height(), low), floor));
    for (QWidget *widget : {static_cast<QWidget *>(m_sourceGroupFrame), static_cast<QWidget *>(m_translatedGroupFrame),
                            m_translatedSection, static_cast<QWidget *>(m_contentSplitter), m_contentWidget,
                            m_translateBodyWidget, container(), static_cast<QWidget *>(this)}) {
        if (!widget)
            continue;
        if (widget->layout())
            widget->layout()->invalidate();
        widget->updateGeometry();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget *widget : {m_contentWidget, m_translateBodyWidget, container(), static_cast<QWidget *>(this)}) {
        if (widget && widget->layout())
            widget->layout()->activate();
    }
    resize(width(), std::min(sizeHint().height(), screenHeightLimit()));
}

int ZorTranslateDialog::screenHeightLimit() const
{
    // The screen the window is on; while it is not shown, the one at its centre.
    QScreen *screen = isVisible() ? this->screen() : QGuiApplication::screenAt(frameGeometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? std::max(screen->availableGeometry().height(), m_minimumDialogHeight) : QWIDGETSIZE_MAX;
}

void ZorTranslateDialog::keepFittedSplit()
{
    // Each pane keeps the height its text was given, not half of the window.
    if (m_contentSplitter && m_showOriginalText && m_fittedSplitterSizes.size() == m_contentSplitter->count()) {
        const QSignalBlocker blocker(m_contentSplitter);
        m_contentSplitter->setSizes(m_fittedSplitterSizes);
    }
}

void ZorTranslateDialog::growForFittedPanes()
{
    if (!m_contentWidget || !m_contentWidget->isVisible())
        return;
    // The window's hint can fall short of the panes' fitted heights (the
    // splitter then squeezes them); it grows by what they miss, no taller
    // than the screen: past that the panes scroll.
    const int ceiling = screenHeightLimit();
    int missing = 0;
    for (int pass = 0; pass < 3; ++pass) {
        for (QWidget *widget : {static_cast<QWidget *>(m_sourceGroupFrame),
                                static_cast<QWidget *>(m_translatedGroupFrame), m_translatedSection, m_contentWidget,
                                m_translateBodyWidget, container(), static_cast<QWidget *>(this)}) {
            if (widget && widget->layout())
                widget->layout()->activate();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        missing = 0;
        for (QWidget *pane : {static_cast<QWidget *>(m_sourceGroupFrame), m_translatedSection}) {
            if (pane && pane->isVisible())
                missing += std::max(pane->minimumSizeHint().height() - pane->height(), 0);
        }
        const int wanted = std::min(height() + missing, ceiling);
        if (missing <= 0 || wanted <= height())
            break;
        resize(width(), wanted);
    }
    if (minimumSizeHint().height() > ceiling)
        lowerFittedHeights(minimumSizeHint().height() - ceiling);
    if (m_contentSplitter)
        m_fittedSplitterSizes = m_contentSplitter->sizes();
}

// --------------------------------------------------------------- requests

void ZorTranslateDialog::startTextTranslation()
{
    const QString text = m_translationJson.value(QStringLiteral("sourceText")).toString();
    if (text.isEmpty()) {
        onTranslateError(tr("Source text is empty"));
        return;
    }
    m_lastRequestEndpoint = QLatin1String(kTextEndpoint);
    m_lastRequestBody = TranslateV3::textRequestBody(text, currentSourceLanguage(), m_targetLanguage,
                                                     m_fallbackLanguage);
    m_lastRequestTimeout = TranslateV3::kTextRequestTimeout;
    m_lastRequestImageText = m_retranslatingImageText;
    m_retryAllowed = false;
    sendLastRequest();
}

void ZorTranslateDialog::sendLastRequest()
{
    if (m_translateReply) {
        m_translateReply->abortAndDeleteLater();
        m_translateReply = nullptr;
    }
    if (m_lastRequestEndpoint.isEmpty() || m_lastRequestBody.isEmpty() || m_lastRequestTimeout <= 0) {
        onTranslateError(tr("Failed to send translation request"));
        return;
    }
    ZorNetwork::PostParams params;
    params.endpoint = m_lastRequestEndpoint;
    params.body = m_lastRequestBody;
    params.timeoutMs = m_lastRequestTimeout;
    params.checkJsonError = true;
    params.retryTransientErrors = true;
    ZorNetworkReply *reply = ZorNetwork::instance()->post(params, this);
    if (!reply) {
        onTranslateError(tr("Failed to send translation request"));
        return;
    }
    m_translateReply = reply;
    m_waitingTextLabel->setText(waitingText());
    // A reply replaced by a newer request reports into nothing.
    connect(reply, &ZorNetworkReply::replyFinished, this, [this, reply](const QByteArray &data) {
        if (reply == m_translateReply)
            onTranslateFinished(data);
    });
    connect(reply, &ZorNetworkReply::replyError, this, [this, reply](const QString &error) {
        if (reply == m_translateReply)
            onTranslationReplyError(reply, error);
    });
}

bool ZorTranslateDialog::canRetryLastRequest() const
{
    return !m_lastRequestEndpoint.isEmpty() && !m_lastRequestBody.isEmpty() && m_lastRequestTimeout > 0;
}

void ZorTranslateDialog::clearLastRequest()
{
    m_lastRequestEndpoint.clear();
    m_lastRequestBody.clear();
    m_lastRequestTimeout = 0;
    m_lastRequestImageText = false;
    m_retryAllowed = false;
}

void ZorTranslateDialog::retryLastTranslation()
{
    m_retranslatingImageText = m_lastRequestImageText;
    showWaitingState();
    m_retryAllowed = false;
    sendLastRequest();
}

void ZorTranslateDialog::onTranslationReplyError(ZorNetworkReply *reply, const QString &errorString)
{
    const bool transient = reply->isRetryableNetworkError() && canRetryLastRequest();
    m_translateReply = nullptr;
    reportFailure(errorString,
                  TranslateFailure::fromReply(errorString, reply->networkError(), reply->httpStatus(), transient,
                                              m_lastRequestTimeout),
                  true);
}

QString ZorTranslateDialog::waitingText() const
{
    const int seconds = (std::max(m_lastRequestTimeout, 0) + 999) / 1000;
    if (seconds <= 0)
        return tr("AI translating, please wait...");
    if (seconds >= 120)
        return tr("AI translating, up to %1 minutes...").arg((seconds + 59) / 60);
    return tr("AI translating, up to %1 seconds...").arg(seconds);
}

void ZorTranslateDialog::cancelWait()
{
    if (m_translateReply) {
        m_translateReply->abortAndDeleteLater();
        m_translateReply = nullptr;
    }
    if (m_recognizer) {
        m_recognizer->deleteLater();
        m_recognizer = nullptr;
        m_imageSegments.clear();
        m_segmentOffsets.clear();
        m_currentSegment = -1;
    }
    trackDialogEvent(QStringLiteral("TranslateDialogCancel"), {});
    reportFailure(QString(), TranslateFailure::cancelled(canRetryLastRequest()), false);
}

void ZorTranslateDialog::openSignIn()
{
    ZorAuth::Application::instance()->openLoginDialog(this, QStringLiteral("translate"));
}

void ZorTranslateDialog::onTranslateFinished(const QByteArray &responseData)
{
    // The window may have been dragged to another screen while it waited.
    const double ratioHere = screenPixelRatioAt(frameGeometry().center());
    if (std::fabs(ratioHere - m_pixelRatio) >= 0.01)
        adaptToPixelRatio(ratioHere);
    m_translateReply = nullptr;
    const QJsonDocument document = QJsonDocument::fromJson(responseData);
    if (!document.isObject()) {
        reportFailure(tr("Invalid response format"), TranslateFailure::unreadableAnswer(), true);
        return;
    }
    QJsonObject response = document.object();
    if (m_retranslatingImageText) {
        showRetranslatedImageText(response);
        return;
    }
    if (m_imageMode) {
        QString error;
        if (!TranslateV3::validateV3Response(response, m_translationBlocks, &error)) {
            reportFailure(tr("Invalid V3 translation response: %1").arg(error), TranslateFailure::unreadableAnswer(),
                          true);
            return;
        }
        response = TranslateV3::mergeV3Response(response, m_translationBlocks);
        // Later language changes send the recognised texts, not the patches.
        m_translationBlocks = TranslateV3::blocksAfterResult(response.value(QStringLiteral("blocks")).toArray(),
                                                             m_translationBlocks);
    }
    if (!m_imageMode && response.value(QStringLiteral("translatedText")).toString().isEmpty()
        && response.value(QStringLiteral("result")).toString().isEmpty()) {
        // An answer without the text is no translation, whatever else it holds.
        reportFailure(tr("The answer holds no translated text"), TranslateFailure::emptyAnswer(), true);
        return;
    }
    const QString dstLang = response.value(QStringLiteral("dstLang")).toString();
    selectShownTargetLanguage(dstLang);
    response.insert(QStringLiteral("sourceLang"), currentSourceLanguage());
    response.insert(QStringLiteral("targetLang"), m_targetLanguage);
    if (!m_fallbackLanguage.isEmpty())
        response.insert(QStringLiteral("backupLang"), m_fallbackLanguage);
    if (response.contains(QStringLiteral("ocrText")))
        response.insert(QStringLiteral("sourceText"), response.value(QStringLiteral("ocrText")).toString());
    else if (m_translationJson.contains(QStringLiteral("sourceText")))
        response.insert(QStringLiteral("sourceText"), m_translationJson.value(QStringLiteral("sourceText")));
    m_translationJson = response;
    trackDialogEvent(QStringLiteral("TranslateDialogSuccess"),
                     {{QStringLiteral("SourceLang"), response.value(QStringLiteral("srcLang")).toString()},
                      {QStringLiteral("TargetLang"), dstLang}});
    showTranslationResult(response);
    if (m_imageMode)
        showImageResult(response);
    leaveWaitingState();
    clearLastRequest();
    emit sigTranslateFinished(m_translationJson);
    requestSourcePinCloseIfWanted();
}

void ZorTranslateDialog::selectShownTargetLanguage(const QString &dstLang)
{
    if (dstLang.isEmpty())
        return;
    const int index = m_targetLanguageComboBox->findData(dstLang);
    if (index >= 0) {
        const QSignalBlocker blocker(m_targetLanguageComboBox);
        m_targetLanguageComboBox->setCurrentIndex(index);
    }
}

void ZorTranslateDialog::showRetranslatedImageText(const QJsonObject &response)
{
    m_retranslatingImageText = false;
    QString translation = response.value(QStringLiteral("result")).toString();
    if (!response.value(QStringLiteral("result")).isString())
        translation = response.value(QStringLiteral("translatedText")).toString();
    if (translation.isEmpty()) {
        reportFailure(tr("Translation result is empty"), TranslateFailure::emptyAnswer(), true);
        return;
    }
    m_translationJson.insert(QStringLiteral("sourceText"), m_sourceTextEdit->toPlainText());
    m_translationJson.insert(QStringLiteral("translatedText"), translation);
    m_translationJson.insert(QStringLiteral("sourceLang"), currentSourceLanguage());
    m_translationJson.insert(QStringLiteral("targetLang"), m_targetLanguage);
    for (const QString &key : {QStringLiteral("srcLang"), QStringLiteral("dstLang")}) {
        if (response.contains(key))
            m_translationJson.insert(key, response.value(key));
    }
    showTranslationResult(m_translationJson);
    leaveWaitingState();
    clearLastRequest();
    emit sigTranslateFinished(m_translationJson);
    requestSourcePinCloseIfWanted();
}

void ZorTranslateDialog::requestSourcePinCloseIfWanted()
{
    if (LocalStorage.get(QStringLiteral("Translate.CloseSourcePinAfterTranslation"), false).toBool())
        emit sigCloseSourcePinRequested();
}

// ---------------------------------------------------------------- results

void ZorTranslateDialog::showTranslationResult(const QJsonObject &result)
{
    m_waitingFrame->hide();
    m_errorWidget->hide();
    m_errorBar->hide();
    m_contentWidget->show();
    m_resultShown = true;
    updateAutoDetectLabel(result.value(QStringLiteral("srcLang")).toString());
    if (result.contains(QStringLiteral("sourceText"))) {
        const QSignalBlocker blocker(m_sourceTextEdit);
        m_sourceTextEdit->setPlainText(result.value(QStringLiteral("sourceText")).toString());
    }
    m_lastTranslatedText = m_sourceTextEdit->toPlainText();
    m_translationJson.insert(QStringLiteral("sourceText"), m_lastTranslatedText);
    if (result.contains(QStringLiteral("translatedText")))
        m_translatedTextEdit->setPlainText(result.value(QStringLiteral("translatedText")).toString());
    else
        m_translatedTextEdit->setPlainText(result.value(QStringLiteral("result")).toString());
    updateCharacterCounts();
    updateRetranslateMask();
    loadShowOriginalTextSetting();
    applyShowOriginalText(m_showOriginalText);
    if (m_displayModeComboBox)
        onDisplayModeChanged(m_displayModeComboBox->currentData().toInt());
    if (m_imageMode && m_imageResultView) {
        // The image is fitted once the window has its content size; a pin's
        // stored result shown before the window is waits for the show.
        if (m_mode == RecognisedTextMode && !isVisible())
            m_fitImageOnShow = true;
        else
            QTimer::singleShot(0, this, &ZorTranslateDialog::fitImageAfterResult);
    }

    for (ZorIconButton *thumb : {m_thumbsUpButton, m_thumbsDownButton}) {
        thumb->setAutoExclusive(false);
        thumb->setChecked(false);
        thumb->setAutoExclusive(true);
        thumb->setEnabled(false);
    }
    m_ratingWidget->hide();
    m_ratingWidget->setGraphicsEffect(nullptr);

    if (!m_sourceTextEdit->toPlainText().isEmpty()) {
        m_sourceTTSButton->setEnabled(true);
        m_sourceCopyButton->setEnabled(true);
    }
    if (!m_translatedTextEdit->toPlainText().isEmpty()) {
        m_translatedTTSButton->setEnabled(true);
        m_translatedCopyButton->setEnabled(true);
        m_ratingWidget->show();
        m_thumbsUpButton->setEnabled(true);
        m_thumbsDownButton->setEnabled(true);
    }
    const QString srcLang = result.value(QStringLiteral("srcLang")).toString();
    const QString dstLang = result.value(QStringLiteral("dstLang")).toString();
    const QString targetLang = result.value(QStringLiteral("targetLang")).toString();
    if (!srcLang.isEmpty() && !dstLang.isEmpty() && !targetLang.isEmpty() && isSameTranslateLanguage(srcLang, targetLang)
        && !isSameTranslateLanguage(dstLang, targetLang)
        && !LocalStorage.get(QStringLiteral("Translate.FallbackLanguageNoAsk"), false).toBool()) {
        QTimer::singleShot(100, this, [this, srcLang, dstLang] { showFallbackLanguageTip(srcLang, dstLang); });
    }
}

void ZorTranslateDialog::showFallbackLanguageTip(const QString &detected, const QString &fallback)
{
    ZorMsgBox box;
    box.setTitle(tr("Tip"));
    box.setMessage(tr("Detected that the source language (%1) is the same as the target language. \nIt has been "
                      "translated to the fallback language (%2) for you.\n\nYou can set the fallback language in "
                      "the settings page.")
                       .arg(getTranslateLanguageString(detected), getTranslateLanguageString(fallback)));
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText(tr("Don't remind again"));
    box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
    box.exec();
    if (box.isNotAskAgainChecked()) {
        LocalStorage.set(QStringLiteral("Translate.FallbackLanguageNoAsk"), true);
        LocalStorage.save();
    }
}

void ZorTranslateDialog::onTranslateError(const QString &errorString)
{
    reportFailure(errorString, TranslateFailure::local(errorString, m_retryAllowed), true);
}

void ZorTranslateDialog::reportFailure(const QString &errorString, const TranslateFailure &failure, bool notifyOwner)
{
    if (notifyOwner)
        qWarning().noquote() << "[ZorTranslateDialog::reportFailure]" << errorString;
    m_retranslatingImageText = false;
    const bool retryable = failure.offerRetry && canRetryLastRequest();
    if (notifyOwner)
        ZorTrack::instance()->trackFailure(QStringLiteral("translation"), QStringLiteral("request_failed"),
                                           QStringLiteral("translate"));
    m_retryAllowed = false;
    if (!retryable)
        clearLastRequest();
    m_translateReply = nullptr;
    TranslateFailure shown = failure;
    shown.offerRetry = retryable;
    leaveWaitingState(retryable);
    // A result already on screen is the user's: the failure goes beside it.
    if (m_resultShown)
        showFailureBesideResult(shown);
    else
        showTranslationError(shown);
    if (notifyOwner)
        emit sigTranslateError(errorString);
}

void ZorTranslateDialog::showFailureBesideResult(const TranslateFailure &failure)
{
    m_errorBarText->setText(failure.message);
    m_errorBarRetryButton->setVisible(failure.offerRetry);
    m_errorBarSignInButton->setVisible(failure.offerSignIn);
    const bool wasShown = m_errorBar->isVisible();
    m_errorBar->show();
    updateRetranslateMask();
    if (m_contentWidget->layout())
        m_contentWidget->layout()->activate();
    if (!wasShown) {
        // The bar comes on top of the panes' room, not out of it.
        const int spacing = m_contentWidget->layout() ? m_contentWidget->layout()->spacing() : 0;
        const int barHeight = m_errorBar->heightForWidth(m_contentWidget->width());
        const int added = (barHeight > 0 ? barHeight : m_errorBar->sizeHint().height()) + spacing;
        resize(width(), std::min(height() + added, screenHeightLimit()));
    }
}

void ZorTranslateDialog::showTranslationError(const TranslateFailure &failure)
{
    m_errorTextLabel->setText(failure.message);
    m_errorTextLabel->adjustSize();
    m_translateRetryButton->setVisible(failure.offerRetry);
    m_errorSignInButton->setVisible(failure.offerSignIn);
    m_waitingFrame->hide();
    m_contentWidget->hide();
    m_errorWidget->show();
    m_errorWidget->layout()->activate();
    adjustSizeToContent();
    if (failure.offerRetry && !m_waitingCentre.isNull())
        moveCentredOnScreen(this, m_waitingCentre);
}

void ZorTranslateDialog::updateCharacterCounts()
{
    m_sourceCharacterCountLabel->setText(QString::number(characterCount(m_sourceTextEdit->toPlainText())));
    m_translatedCharacterCountLabel->setText(QString::number(characterCount(m_translatedTextEdit->toPlainText())));
}

void ZorTranslateDialog::updateRetranslateMask()
{
    const bool edited = m_sourceTextEdit->toPlainText() != m_lastTranslatedText
        && !m_translatedTextEdit->toPlainText().isEmpty();
    m_retranslateMaskWidget->setVisible(edited);
    placeRetranslateMask();
}

void ZorTranslateDialog::placeRetranslateMask()
{
    if (!m_retranslateMaskWidget || !m_translatedGroupFrame)
        return;
    m_retranslateMaskWidget->setGeometry(QRect(QPoint(0, 0), m_translatedGroupFrame->size()));
    if (m_retranslateMaskWidget->isVisible())
        m_retranslateMaskWidget->raise();
}

// --------------------------------------------------------- user controls

void ZorTranslateDialog::onSourceLanguageChanged(int index)
{
    if (index < 0)
        return;
    QString code = m_sourceLanguageComboBox->itemData(index).toString();
    if (code.isEmpty())
        code = QStringLiteral("auto");
    updateAutoDetectLabel(QString());
    const bool textUnchanged = m_sourceTextEdit->toPlainText() == m_lastTranslatedText;
    if (code == m_sourceLanguage && textUnchanged)
        return;
    m_sourceLanguage = code;
    trackDialogEvent(QStringLiteral("TranslateDialogSourceLanguageChange"), {{QStringLiteral("Language"), code}});
    retranslateText(true);
}

void ZorTranslateDialog::onTargetLanguageChanged(int index)
{
    if (index < 0)
        return;
    const QString code = m_targetLanguageComboBox->itemData(index).toString();
    const QString shown = m_translationJson.value(QStringLiteral("dstLang")).toString();
    const bool textUnchanged = m_sourceTextEdit->toPlainText() == m_lastTranslatedText;
    m_targetLanguage = code;
    trackDialogEvent(QStringLiteral("TranslateDialogTargetLanguageChange"), {{QStringLiteral("Language"), code}});
    if (textUnchanged && isSameTranslateLanguage(code, shown))
        return;
    retranslateText(true);
}

void ZorTranslateDialog::swapLanguages()
{
    QString source = currentSourceLanguage();
    if (source == QLatin1String("auto"))
        source = m_translationJson.value(QStringLiteral("srcLang")).toString();
    // Nothing to swap until the service has named the source language.
    if (source.isEmpty() || source == QLatin1String("auto"))
        return;
    const int sourceIndex = m_sourceLanguageComboBox->findData(normalizeTranslateLanguage(m_targetLanguage));
    const int targetIndex = m_targetLanguageComboBox->findData(normalizeTranslateLanguage(source));
    if (sourceIndex < 0 || targetIndex < 0)
        return;
    {
        const QSignalBlocker sourceBlocker(m_sourceLanguageComboBox);
        const QSignalBlocker targetBlocker(m_targetLanguageComboBox);
        m_sourceLanguageComboBox->setCurrentIndex(sourceIndex);
        m_targetLanguageComboBox->setCurrentIndex(targetIndex);
    }
    m_sourceLanguage = m_sourceLanguageComboBox->currentData().toString();
    m_targetLanguage = m_targetLanguageComboBox->currentData().toString();
    updateAutoDetectLabel(QString());
    trackDialogEvent(QStringLiteral("TranslateDialogSwapLanguage"), {});
    retranslateText(true);
}

void ZorTranslateDialog::retranslateText(bool explicitRequest)
{
    m_translationJson.insert(QStringLiteral("sourceText"), m_sourceTextEdit->toPlainText());
    m_sourceLanguage = currentSourceLanguage();
    const QString target = m_targetLanguageComboBox->currentData().toString();
    if (!target.isEmpty())
        m_targetLanguage = target;
    recordSizeForNextResult();
    saveSplitterSizes();
    const QString fallback = m_fallbackLanguage;
    // A language the user picked is meant as it is, without the fallback.
    if (explicitRequest)
        m_fallbackLanguage.clear();
    m_retranslateMaskWidget->hide();
    showWaitingState();
    const bool textEdited = m_sourceTextEdit->toPlainText() != m_lastTranslatedText;
    if (m_imageMode && !textEdited) {
        // Another language for the same image: its recognised blocks again.
        sendImageTranslationRequest(explicitRequest);
    } else {
        m_retranslatingImageText = m_imageMode;
        startTextTranslation();
    }
    m_fallbackLanguage = fallback;
}

void ZorTranslateDialog::onRetranslateButtonClicked()
{
    trackDialogEvent(QStringLiteral("TranslateDialogRetranslate"), {});
    retranslateText(true);
}

void ZorTranslateDialog::onSourceTextChanged()
{
    updateCharacterCounts();
    const bool hasText = !m_sourceTextEdit->toPlainText().isEmpty();
    m_sourceCopyButton->setEnabled(hasText);
    m_sourceTTSButton->setEnabled(hasText);
    updateRetranslateMask();
}

void ZorTranslateDialog::copyPaneText(QTextEdit *edit, const QString &side)
{
    QApplication::clipboard()->setText(edit->toPlainText());
    ZorToastsMessage::Params toast;
    toast.type = ZorToastsMessage::Success;
    toast.message = tr("Copied");
    ZorToastsMessage::showMessage(toast);
    trackDialogEvent(QStringLiteral("TranslateDialogCopy"), {{QStringLiteral("Side"), side}});
}

void ZorTranslateDialog::onSourceCopyClicked()
{
    copyPaneText(m_sourceTextEdit, QStringLiteral("source"));
}

void ZorTranslateDialog::onTranslatedCopyClicked()
{
    copyPaneText(m_translatedTextEdit, QStringLiteral("translated"));
}

void ZorTranslateDialog::onThumbsUpClicked()
{
    trackDialogEvent(QStringLiteral("TranslateDialogRating"), {{QStringLiteral("Rating"), QStringLiteral("good")}});
    fadeOutRating();
}

void ZorTranslateDialog::onThumbsDownClicked()
{
    trackDialogEvent(QStringLiteral("TranslateDialogRating"), {{QStringLiteral("Rating"), QStringLiteral("bad")}});
    fadeOutRating();
}

void ZorTranslateDialog::fadeOutRating()
{
    if (!m_ratingWidget->isVisible())
        return;
    m_thumbsUpButton->setEnabled(false);
    m_thumbsDownButton->setEnabled(false);
    auto *effect = new QGraphicsOpacityEffect(m_ratingWidget);
    effect->setOpacity(1.0);
    m_ratingWidget->setGraphicsEffect(effect);
    if (m_ratingFadeAnimation) {
        m_ratingFadeAnimation->stop();
        delete m_ratingFadeAnimation;
    }
    auto *fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(1000);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    m_ratingFadeAnimation = fade;
    connect(fade, &QAbstractAnimation::finished, this, [this] {
        m_ratingWidget->hide();
        m_ratingWidget->setGraphicsEffect(nullptr);
    });
    fade->start();
}

QString ZorTranslateDialog::ratingValue() const
{
    if (m_thumbsUpButton && m_thumbsUpButton->isChecked())
        return QStringLiteral("good");
    if (m_thumbsDownButton && m_thumbsDownButton->isChecked())
        return QStringLiteral("bad");
    return QStringLiteral("none");
}

void ZorTranslateDialog::trackDialogEvent(const QString &name, const QJsonObject &properties)
{
    ZorTrack::instance()->trackEvent(name, properties);
}

// ----------------------------------------------------------------- speech

QString ZorTranslateDialog::speechLanguage(TranslateSpeech::Side side) const
{
    if (side == TranslateSpeech::SourceSide) {
        const QString detected = m_translationJson.value(QStringLiteral("srcLang")).toString();
        const QString chosen = currentSourceLanguage();
        return chosen != QLatin1String("auto") || detected.isEmpty() ? chosen : detected;
    }
    const QString translated = m_translationJson.value(QStringLiteral("dstLang")).toString();
    return translated.isEmpty() ? m_targetLanguage : translated;
}

void ZorTranslateDialog::speak(TranslateSpeech::Side side)
{
    const QTextEdit *edit = side == TranslateSpeech::SourceSide ? m_sourceTextEdit : m_translatedTextEdit;
    const QString text = edit->toPlainText().trimmed();
    if (text.isEmpty())
        return;
    m_speech->speak(side, text, speechLanguage(side));
}

void ZorTranslateDialog::saveSpeech(TranslateSpeech::Side side)
{
    const QTextEdit *edit = side == TranslateSpeech::SourceSide ? m_sourceTextEdit : m_translatedTextEdit;
    const QString text = edit->toPlainText().trimmed();
    if (text.isEmpty())
        return;
    QPointer<ZorTranslateDialog> guard(this);
    QString filter;
    const QString proposed = QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
                                 .filePath(TranslateSpeechSave::proposedFileName(side));
    const QString answer = GetSaveFileNameByDialog(this, tr("Save Speech Audio"), proposed,
                                                   TranslateSpeechSave::filter(), &filter, QFileDialog::Options(), true);
    if (answer.isEmpty() || !guard)
        return;
    const bool mp3 = TranslateSpeechSave::wantsMp3(filter, answer);
    m_speech->save(side, text, speechLanguage(side), ZorSpeechAudioUtils::NormalizeOutputPath(answer, mp3));
}

void ZorTranslateDialog::onSourceTTSClicked()
{
    speak(TranslateSpeech::SourceSide);
}

void ZorTranslateDialog::onTranslatedTTSClicked()
{
    speak(TranslateSpeech::TranslatedSide);
}

void ZorTranslateDialog::onSourceTTSDownloadClicked()
{
    saveSpeech(TranslateSpeech::SourceSide);
}

void ZorTranslateDialog::onTranslatedTTSDownloadClicked()
{
    saveSpeech(TranslateSpeech::TranslatedSide);
}

void ZorTranslateDialog::onTTSError(const QString &errorString)
{
    updateTTSButtonStates();
    const TranslateFailure failure = TranslateFailure::forSpeech(errorString);
    ZorMsgBox box(this);
    box.setTitle(TranslateSpeechSave::errorTitle());
    box.setMessage(TranslateSpeechSave::errorMessage(errorString));
    if (failure.offerSignIn) {
        box.setButton(ZorMsgBox::Cancel, tr("Close"));
        box.setButton(ZorMsgBox::Confirm, tr("Sign in"), ZorMsgBox::Main);
    } else {
        box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
    }
    const int answer = box.exec();
    if (failure.offerSignIn && answer == QDialog::Accepted && !box.isCancelButtonClicked())
        openSignIn();
}

void ZorTranslateDialog::onSpeechSaveFailed(const QString &errorText)
{
    updateTTSButtonStates();
    qWarning().noquote() << "[ZorTranslateDialog::finishTTSDownload]" << errorText;
    ZorMsgBox box(this);
    box.setTitle(TranslateSpeechSave::saveFailedTitle());
    box.setMessage(TranslateSpeechSave::saveFailedMessage());
    box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
    box.exec();
}

void ZorTranslateDialog::updateTTSButtonStates()
{
    const TranslateSpeech::Side side = m_speech ? m_speech->side() : TranslateSpeech::NoSide;
    const bool loading = m_speech && m_speech->isLoading();
    const bool playing = m_speech && m_speech->isPlaying();
    const struct
    {
        ZorIconButton *button;
        QAbstractAnimation **pulse;
        TranslateSpeech::Side side;
    } buttons[] = {{m_sourceTTSButton, &m_sourceSpeechPulse, TranslateSpeech::SourceSide},
                   {m_translatedTTSButton, &m_translatedSpeechPulse, TranslateSpeech::TranslatedSide}};
    for (const auto &entry : buttons) {
        const bool active = side == entry.side;
        if (active && loading)
            startTTSButtonPulse(entry.button, entry.pulse);
        else
            stopTTSButtonPulse(entry.button, entry.pulse);
        const bool stopShown = active && (playing || loading);
        entry.button->setIconChar(QChar(stopShown ? 0xE68C : 0xE68A));
        entry.button->setToolTip(stopShown ? tr("Stop") : tr("Speak"));
    }
}

// ------------------------------------------------------------------ events

bool ZorTranslateDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The speak buttons' menus open on a right click: a menu popping up on
    // hover would take the click meant for the button.
    const bool sourceSpeak = watched == m_sourceTTSButton;
    if ((sourceSpeak || watched == m_translatedTTSButton) && event->type() == QEvent::ContextMenu) {
        QMenu *menu = sourceSpeak ? m_sourceTTSMenu : m_translatedTTSMenu;
        auto *button = static_cast<QWidget *>(watched);
        if (button->isEnabled())
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        return true;
    }
    if (watched == m_translatedGroupFrame
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeRetranslateMask();
    if (event->type() == QEvent::ContextMenu) {
        for (QTextEdit *edit : {m_sourceTextEdit, m_translatedTextEdit}) {
            if (edit && (watched == edit || watched == edit->viewport())) {
                auto *contextEvent = static_cast<QContextMenuEvent *>(event);
                QMenu *menu = edit->createStandardContextMenu();
                if (!menu)
                    return true;
                ZorWidget::PrepareThemedMenu(menu, false);
                menu->exec(contextEvent->globalPos());
                delete menu;
                return true;
            }
        }
    }
    return ZorDialog::eventFilter(watched, event);
}

void ZorTranslateDialog::resizeEvent(QResizeEvent *event)
{
    ZorDialog::resizeEvent(event);
    placeRetranslateMask();
    restoreContentSplitterSizes();
}

void ZorTranslateDialog::showEvent(QShowEvent *event)
{
    ZorDialog::showEvent(event);
    if (m_fitImageOnShow) {
        m_fitImageOnShow = false;
        fitImageAfterResult();
    }
}

void ZorTranslateDialog::closeEvent(QCloseEvent *event)
{
    for (QFileDialog *fileDialog : findChildren<QFileDialog *>())
        fileDialog->reject();
    if (!m_closeReported) {
        m_closeReported = true;
        trackDialogEvent(QStringLiteral("TranslateDialogClose"), {{QStringLiteral("Rating"), ratingValue()}});
    }
    ZorDialog::closeEvent(event);
}
