// The translation window: building its widgets, the toolbar with its
// language choices, the panes and the error bar.

#include "zortranslatedialog.h"

#include "zorimagetranslateresultwidget.h"
#include "zormonitors.h"
#include "zorresourcepicture.h"
#include "zortranslatedialog_p.h"
#include "zortranslatedialogwidgets.h"
#include "zortranslatelanguage.h"
#include "zortranslaterecognizer.h"
#include "zortranslatespeechsave.h"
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
#include <zorplaintextbox.h>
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

using namespace ZorTranslateDialogPrivate;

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

    const QRect available = availableUnderCursor();
    const WindowSizes sizes = initialWindowSizes(m_imageMode, m_pixelRatio, available);
    m_minimumDialogWidth = sizes.minimum.width();
    m_minimumDialogHeight = sizes.minimum.height();
    setMinimumSize(sizes.minimum);
    resize(sizes.size);
    if (!available.isEmpty())
        moveCentredOnScreen(this, available.center());
    enableSizeAdjustment(true);
    setTopmost(LocalStorage.get(QStringLiteral("Translate.WindowTopmost"), true).toBool(), false);
    connect(this, &ZorDialog::sigTopmostChanged, this, [this](bool topmost) {
        LocalStorage.set(QStringLiteral("Translate.WindowTopmost"), topmost);
        LocalStorage.saveSoon();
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
    m_waitingIconLabel->picture = ZorResourcePicture::pixmapForScreen(
        QStringLiteral(":/ZorTranslateEngine/transBall"), QSize(icon, icon), devicePixelRatioF());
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

    QTextEdit *edit = new ZorPlainTextBox(frame);
    edit->setObjectName(source ? QStringLiteral("sourceTextEdit") : QStringLiteral("translatedTextEdit"));
    edit->setReadOnly(!source);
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
