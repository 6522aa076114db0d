// The translation window's view controls: the settings menu (default
// languages, original text, window on top, closing the source pin), the
// image section's display mode, its "Translation"/"Original" switch and zoom
// mode, and the sizes kept across a re-request.

#include "zorimagetranslateresultwidget.h"
#include "zortranslatedialog.h"
#include "zortranslatedialogwidgets.h"
#include "zortranslatelanguage.h"
#include "zortranslucency.h"

#include <confstorage.h>
#include <kvconfmanage.h>
#include <zorflatbutton.h>
#include <zoriconbutton.h>
#include <zorlocalstorage.h>
#include <zorsettings.h>
#include <zorcombobox.h>
#include <zorstyletheme.h>
#include <zortogglebutton.h>

#include <QActionGroup>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QString kDisplayModeKey = QStringLiteral("Translate.ImageTranslationDisplayMode");
const QString kShowOriginalKey = QStringLiteral("Translate.ShowOriginalText");
const QString kTopmostKey = QStringLiteral("Translate.WindowTopmost");
const QString kCloseSourcePinKey = QStringLiteral("Translate.CloseSourcePinAfterTranslation");
const QString kDefaultSourceKey = QStringLiteral("Translate.DefaultSourceLanguage");

constexpr ushort kFitToWindowGlyph = 0xE6CF;
constexpr ushort kActualSizeGlyph = 0xE6CE;

void setSizesQuietly(QSplitter *splitter, const QList<int> &sizes)
{
    const QSignalBlocker blocker(splitter);
    splitter->setSizes(sizes);
}

// A saved list fits a splitter only when it has one size per pane.
void restoreSizes(QSplitter *splitter, const QList<int> &sizes)
{
    if (splitter && sizes.size() == splitter->count())
        splitter->setSizes(sizes);
}

} // namespace

void BindTranslateDialogConfiguration(ZorTranslateDialog *dialog)
{
    if (!dialog)
        return;
    QObject::connect(dialog, &ZorTranslateDialog::sigTargetLanguageChanged, dialog, [](const QString &language) {
        if (language.isEmpty() || language == gSet.systemTranslateLanguage)
            return;
        gSet.systemTranslateLanguage = language;
        // Without a settings file (no registry yet) there is nothing to write.
        if (!ConfStorage::instance()->mLocalSaveFile.isEmpty())
            KvConf::KvConfManage::instance()->saveSoon();
    });
}

int ZorTranslateDialog::zoomInPercent(double currentScale, double maximumScale)
{
    const int percent = nearestPixels(currentScale * 100);
    const int top = std::max(1, int(std::floor(maximumScale * 100)));
    return std::min(percent + 10, top);
}

int ZorTranslateDialog::zoomOutPercent(double currentScale)
{
    const int percent = nearestPixels(currentScale * 100);
    return percent >= 12 ? percent - 10 : 1;
}

// ------------------------------------------------------------ building

void ZorTranslateDialog::buildDisplayModeComboBox(QBoxLayout *toolbarLayout)
{
    m_displayModeComboBox = new TranslateToolbarComboBox;
    m_displayModeComboBox->setObjectName(QStringLiteral("displayModeComboBox"));
    m_displayModeComboBox->setProperty("translateToolbarComboBox", true);
    m_displayModeComboBox->setFocusPolicy(Qt::NoFocus);
    m_displayModeComboBox->addItem(tr("Show Text and Image"), int(ShowTextAndImage));
    m_displayModeComboBox->addItem(tr("Show Image Only"), int(ShowImageOnly));
    m_displayModeComboBox->addItem(tr("Show Text Only"), int(ShowTextOnly));
    const int stored = std::clamp(LocalStorage.get(kDisplayModeKey, 0).toInt(), 0, 2);
    m_displayModeComboBox->setCurrentIndex(m_displayModeComboBox->findData(stored));
    UseStyleSheetDropDown(m_displayModeComboBox);
    connect(m_displayModeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) {
                if (index >= 0)
                    onDisplayModeChanged(m_displayModeComboBox->itemData(index).toInt());
            });
    toolbarLayout->addWidget(m_displayModeComboBox);
}

void ZorTranslateDialog::buildImageSectionControls(QWidget *preview, QWidget *toolbar)
{
    const double r = m_pixelRatio;
    // The "Translation"/"Original" switch floats over the top of the image.
    auto *wrapper = new QWidget(preview);
    wrapper->setObjectName(QStringLiteral("imageTranslationModeWrapper"));
    auto *wrapperLayout = new QVBoxLayout(wrapper);
    wrapperLayout->setContentsMargins(0, nearestPixels(12 * r), 0, 0);
    auto *block = new QWidget(wrapper);
    block->setObjectName(QStringLiteral("imageTranslationModeBlock"));
    block->setAttribute(Qt::WA_StyledBackground);
    auto *blockLayout = new QHBoxLayout(block);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setAlignment(Qt::AlignCenter);
    m_imageTranslationModeToggle = new ZorToggleButton({tr("Translation"), tr("Original")}, block);
    m_imageTranslationModeToggle->setObjectName(QStringLiteral("imageTranslationModeToggle"));
    m_imageTranslationModeToggle->setEqualWidth(true);
    m_imageTranslationModeToggle->setPixelRatio(r);
    m_imageTranslationModeToggle->setCurrentIndex(0);
    blockLayout->addWidget(m_imageTranslationModeToggle);
    wrapperLayout->addWidget(block, 0, Qt::AlignHCenter);
    static_cast<QGridLayout *>(preview->layout())->addWidget(wrapper, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    wrapper->raise();
    connect(m_imageTranslationModeToggle, &ZorToggleButton::sigCurrentIndexChanged, this,
            [this](int index) { m_imageResultView->setShowOriginal(index != 0); });
    // A fit keeps the band under the switch free.
    m_imageResultView->fitTopReserve = nearestPixels(12 * r) + nearestPixels(34 * r);

    m_imageTranslationZoomModeButton = makeIconButton(QStringLiteral("imageTranslationZoomModeButton"),
                                                      kFitToWindowGlyph, QString());
    auto *layout = static_cast<QBoxLayout *>(toolbar->layout());
    layout->insertWidget(layout->indexOf(m_imageTranslationZoomLabel) + 1, m_imageTranslationZoomModeButton);
    connect(m_imageTranslationZoomModeButton, &QAbstractButton::clicked, this, &ZorTranslateDialog::toggleZoomMode);
    connect(m_imageTranslationZoomInButton, &QAbstractButton::clicked, this, [this] {
        zoomImageTo(zoomInPercent(m_imageResultView->currentScale(), m_imageResultView->maximumScale()));
    });
    connect(m_imageTranslationZoomOutButton, &QAbstractButton::clicked, this,
            [this] { zoomImageTo(zoomOutPercent(m_imageResultView->currentScale())); });
    connect(m_imageResultView, &ZorImageView::zoomLevelChanged, this, &ZorTranslateDialog::updateZoomLabel);
    updateZoomModeButton();
    updateZoomLabel();
}

// ------------------------------------------------------------ settings menu

void ZorTranslateDialog::createSettingsMenu()
{
    if (!m_translateSettingsButton || !m_sourceLanguageComboBox || !m_targetLanguageComboBox)
        return;
    m_translateSettingsMenu = new QMenu(m_translateSettingsButton);
    m_translateSettingsMenu->setObjectName(QStringLiteral("translateSettingsMenu"));
    m_defaultSourceMenu = createDefaultLanguageMenu(tr("Default source language"), m_sourceLanguageComboBox, true);
    m_defaultTargetMenu = createDefaultLanguageMenu(tr("Default target language"), m_targetLanguageComboBox, false);

    m_showOriginalAction = m_translateSettingsMenu->addAction(tr("Show original text"));
    m_showOriginalAction->setCheckable(true);
    m_showOriginalAction->setChecked(m_showOriginalText);
    connect(m_showOriginalAction, &QAction::toggled, this, [this](bool checked) {
        if (m_showOriginalCheckBox)
            m_showOriginalCheckBox->setChecked(checked);
    });

    m_windowTopmostAction = m_translateSettingsMenu->addAction(tr("Window on top"));
    m_windowTopmostAction->setCheckable(true);
    m_windowTopmostAction->setChecked(LocalStorage.get(kTopmostKey, true).toBool());
    connect(m_windowTopmostAction, &QAction::toggled, this, [this](bool checked) { setTopmost(checked, true); });
    connect(this, &ZorDialog::sigTopmostChanged, m_windowTopmostAction, [this](bool topmost) {
        const QSignalBlocker blocker(m_windowTopmostAction);
        m_windowTopmostAction->setChecked(topmost);
    });

    m_translateSettingsMenu->addSeparator();
    m_autoCloseAction = m_translateSettingsMenu->addAction(tr("Auto-close Pin After Translation"));
    m_autoCloseAction->setCheckable(true);
    m_autoCloseAction->setChecked(LocalStorage.get(kCloseSourcePinKey, false).toBool());
    connect(m_autoCloseAction, &QAction::toggled, this,
            [](bool checked) { LocalStorage.set(kCloseSourcePinKey, checked); });

    ZorWidget::PrepareThemedMenu(m_translateSettingsMenu, false);
    connect(m_translateSettingsButton, &QAbstractButton::clicked, this, &ZorTranslateDialog::popUpSettingsMenu);
}

QMenu *ZorTranslateDialog::createDefaultLanguageMenu(const QString &title, QComboBox *combo, bool isSource)
{
    auto *menu = new QMenu(title, m_translateSettingsMenu);
    menu->setObjectName(QStringLiteral("translateSettingsSubMenu"));
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    for (int i = 0; i < combo->count(); ++i) {
        QAction *action = menu->addAction(combo->itemText(i));
        action->setCheckable(true);
        action->setData(i);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, action, isSource] {
            if (isSource)
                setDefaultSourceLanguage(action->data().toInt());
            else
                setDefaultTargetLanguage(action->data().toInt());
        });
    }
    ZorWidget::PrepareThemedMenu(menu, true);
    m_translateSettingsMenu->addMenu(menu);
    return menu;
}

void ZorTranslateDialog::popUpSettingsMenu()
{
    const struct
    {
        QMenu *menu;
        QComboBox *combo;
        QString code;
    } defaults[] = {{m_defaultSourceMenu, m_sourceLanguageComboBox, m_defaultSourceLanguage},
                    {m_defaultTargetMenu, m_targetLanguageComboBox, m_defaultTargetLanguage}};
    for (const auto &entry : defaults) {
        const QList<QAction *> actions = entry.menu->actions();
        for (QAction *action : actions) {
            const QString code = entry.combo->itemData(action->data().toInt()).toString();
            action->setChecked(isSameTranslateLanguage(code, entry.code));
            // "Auto Detect" may name the detected language by now.
            action->setText(entry.combo->itemText(action->data().toInt()));
        }
    }
    {
        const QSignalBlocker showBlocker(m_showOriginalAction);
        m_showOriginalAction->setChecked(m_showOriginalText);
        const QSignalBlocker topBlocker(m_windowTopmostAction);
        m_windowTopmostAction->setChecked(isTopmost());
    }
    m_translateSettingsMenu->popup(m_translateSettingsButton->mapToGlobal(QPoint(0, m_translateSettingsButton->height())));
}

void ZorTranslateDialog::setDefaultSourceLanguage(int index)
{
    if (index < 0 || index >= m_sourceLanguageComboBox->count())
        return;
    QString code = m_sourceLanguageComboBox->itemData(index).toString();
    if (code.isEmpty())
        code = QStringLiteral("auto");
    if (!isSameTranslateLanguage(code, m_defaultSourceLanguage)) {
        m_defaultSourceLanguage = code;
        LocalStorage.set(kDefaultSourceKey, code);
        LocalStorage.saveSoon();
    }
    if (!isSameTranslateLanguage(currentSourceLanguage(), code))
        m_sourceLanguageComboBox->setCurrentIndex(index);
}

void ZorTranslateDialog::setDefaultTargetLanguage(int index)
{
    if (index < 0 || index >= m_targetLanguageComboBox->count())
        return;
    const QString code = m_targetLanguageComboBox->itemData(index).toString();
    if (code.isEmpty())
        return;
    if (!isSameTranslateLanguage(code, m_defaultTargetLanguage)) {
        m_defaultTargetLanguage = code;
        emit sigTargetLanguageChanged(code);
    }
    if (!isSameTranslateLanguage(m_targetLanguageComboBox->currentData().toString(), code))
        m_targetLanguageComboBox->setCurrentIndex(index);
}

// ------------------------------------------------------- original text

void ZorTranslateDialog::loadShowOriginalTextSetting()
{
    m_showOriginalText = LocalStorage.get(kShowOriginalKey, true).toBool();
}

void ZorTranslateDialog::applyShowOriginalText(bool show)
{
    m_showOriginalText = show;
    if (m_showOriginalCheckBox && m_showOriginalCheckBox->isChecked() != show) {
        const QSignalBlocker blocker(m_showOriginalCheckBox);
        m_showOriginalCheckBox->setChecked(show);
    }
    if (m_sourceGroupFrame)
        m_sourceGroupFrame->setVisible(show);
    updateContentSplitter();
}

void ZorTranslateDialog::onShowOriginalTextToggled(bool checked)
{
    LocalStorage.set(kShowOriginalKey, checked);
    LocalStorage.saveSoon();
    applyShowOriginalText(checked);
    updateMinimumSize(QRect(), m_pixelRatio);
    // The window keeps its size; the translated pane takes the room.
    relayoutContent(true);
}

void ZorTranslateDialog::updateContentSplitter()
{
    if (!m_contentSplitter)
        return;
    const QSignalBlocker blocker(m_contentSplitter);
    if (m_showOriginalText) {
        m_contentSplitter->setHandleWidth(nearestPixels(17 * std::max(m_pixelRatio, 0.01)));
        m_contentSplitter->setSizes({1, 1});
    } else {
        m_contentSplitter->setHandleWidth(0);
        m_contentSplitter->setSizes({0, 1});
    }
}

// ------------------------------------------------------- display mode

void ZorTranslateDialog::onDisplayModeChanged(int mode)
{
    if (!m_imageMode || !m_contentSplitter || !m_imageTranslationSection)
        return;
    mode = std::clamp(mode, 0, 2);
    if (m_displayModeComboBox && m_displayModeComboBox->currentData().toInt() != mode) {
        const QSignalBlocker blocker(m_displayModeComboBox);
        m_displayModeComboBox->setCurrentIndex(m_displayModeComboBox->findData(mode));
    }
    LocalStorage.set(kDisplayModeKey, mode);
    LocalStorage.saveSoon();
    m_contentSplitter->setVisible(mode != ShowImageOnly);
    m_imageTranslationSection->setVisible(mode != ShowTextOnly);
    if (mode == ShowTextAndImage && m_imageTranslationSplitter && !m_keepSizeForNextResult)
        setSizesQuietly(m_imageTranslationSplitter, {1, 1});
    if (mode != ShowTextOnly && m_imageResultView) {
        QTimer::singleShot(0, this, [this] {
            fitToImageOnce();
            m_imageResultView->fitImageOnFirstShow();
            initZoomModeState();
        });
    }
}

// ------------------------------------------------------------- zooming

void ZorTranslateDialog::zoomImageTo(int percent)
{
    m_imageResultView->scaleAtPoint(m_imageResultView->zoomAnchorPoint(), percent / 100.0);
}

void ZorTranslateDialog::updateZoomLabel()
{
    if (!m_imageTranslationZoomLabel || !m_imageResultView)
        return;
    const int percent = nearestPixels(m_imageResultView->currentScale() * 100);
    m_imageTranslationZoomLabel->setText(QStringLiteral("%1%").arg(percent));
}

void ZorTranslateDialog::updateZoomModeButton()
{
    if (!m_imageTranslationZoomModeButton)
        return;
    m_imageTranslationZoomModeButton->setIconChar(QChar(m_imageAtActualSize ? kFitToWindowGlyph : kActualSizeGlyph));
    m_imageTranslationZoomModeButton->setToolTip(m_imageAtActualSize ? tr("Fit to window") : tr("Actual size"));
}

void ZorTranslateDialog::initZoomModeState()
{
    if (m_zoomModeInitialised || !m_imageTranslationZoomModeButton || !m_imageResultView
        || !m_imageResultView->isVisible() || m_imageResultView->viewport()->width() < 1
        || m_imageResultView->viewport()->height() < 1)
        return;
    m_imageAtActualSize = std::abs(m_imageResultView->currentScale() - 1.0) < 0.001;
    m_zoomModeInitialised = true;
    updateZoomModeButton();
}

void ZorTranslateDialog::toggleZoomMode()
{
    if (m_imageAtActualSize)
        m_imageResultView->fitInView(true);
    else
        m_imageResultView->showActualSizeCentered();
    m_imageAtActualSize = !m_imageAtActualSize;
    updateZoomModeButton();
}

// -------------------------------------------------- sizes of a re-request

void ZorTranslateDialog::recordSizeForNextResult()
{
    m_recordedDialogSize = size();
    const double ratio = std::max(m_pixelRatio, 0.01);
    m_recordedLogicalWidth = m_recordedDialogSize.width() / ratio;
    m_recordedLogicalHeight = m_recordedDialogSize.height() / ratio;
    m_keepSizeForNextResult = true;
}

void ZorTranslateDialog::saveSplitterSizes()
{
    m_contentSplitterSizesBeforeRequest = m_contentSplitter ? m_contentSplitter->sizes() : QList<int>();
    m_imageSplitterSizesBeforeRequest = m_imageTranslationSplitter ? m_imageTranslationSplitter->sizes()
                                                                   : QList<int>();
}

void ZorTranslateDialog::restoreSplitterSizes()
{
    restoreSizes(m_contentSplitter, m_contentSplitterSizesBeforeRequest);
    restoreSizes(m_imageTranslationSplitter, m_imageSplitterSizesBeforeRequest);
}
