#include "custompresetdialog.h"

#include "presetlistpanel.h"
#include "screenshotpresetform.h"
#include "zormsgbox.h"
#include "zorwindowlevel.h"
#include "zw2divider.h"
#include "zw2windowtitlebar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kCloseButtonOnly = 8;

bool askRestore(QWidget *parent)
{
    ZorMsgBox box(parent);
    box.setTitle(CustomPresetDialog::tr("Restore Default Presets"));
    box.setMessage(CustomPresetDialog::tr(
        "This will remove all custom presets and restore the default presets. This action cannot be undone."));
    box.setButton(ZorMsgBox::Cancel, CustomPresetDialog::tr("Cancel"), ZorMsgBox::Normal);
    box.setButton(ZorMsgBox::Confirm, CustomPresetDialog::tr("Restore"), ZorMsgBox::Danger);
    box.setDefaultButton(ZorMsgBox::Cancel);
    box.exec();
    return !box.isCancelButtonClicked() && box.result() == QDialog::Accepted;
}

CustomPresetDialog::RestoreQuestion &restoreQuestion()
{
    static CustomPresetDialog::RestoreQuestion question = &askRestore;
    return question;
}

} // namespace

PresetManagerContent::PresetManagerContent(QWidget *panel, ZorWidget2::Divider *divider, QWidget *form,
                                           QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_divider(divider)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    panel->setParent(this);
    form->setParent(this);
    divider->setParent(this);
    layout->addWidget(panel, 0);
    layout->addWidget(form, 1);
    panel->installEventFilter(this);
    placeDivider();
}

void PresetManagerContent::placeDivider()
{
    const int width = m_divider->sizeHint().width();
    m_divider->setGeometry(m_panel->geometry().right() + 1 - width / 2, 0, width, height());
    m_divider->raise();
}

bool PresetManagerContent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeDivider();
    return QWidget::eventFilter(watched, event);
}

void PresetManagerContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeDivider();
}

void CustomPresetDialog::setRestoreQuestion(RestoreQuestion question)
{
    restoreQuestion() = question ? std::move(question) : RestoreQuestion(&askRestore);
}

CustomPresetDialog::CustomPresetDialog(QWidget *parent)
    : BaseWindow(parent)
    , m_titleBar(new ZorWidget2::WindowTitleBar(this))
    , m_panel(new PresetListPanel(this))
    , m_divider(new ZorWidget2::Divider(Qt::Vertical, this))
    , m_form(new ScreenshotPresetForm(this))
    , m_content(new PresetManagerContent(m_panel, m_divider, m_form, this))
{
    setObjectName(QStringLiteral("customScreenshotPresetManager"));
    retranslateWindow();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setMouseResizeEnabled(false);
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    m_divider->setLineOpacity(0.38);
    m_titleBar->setControlButton(kCloseButtonOnly);
    m_titleBar->setDividerVisible(false);
    setWindowTitleBar(m_titleBar);
    setMainWidget(m_content);

    connect(this, &BaseWindow::sigPixelRatioChanged, this, [this] { scheduleResizeToContent(); });
    connect(m_panel, &PresetListPanel::sigCurrentIndexChanged, this, [this](int row) { onCurrentIndexChanged(row); });
    connect(m_panel, &PresetListPanel::sigNewRequested, this, [this] { onNewRequested(); });
    connect(m_panel, &PresetListPanel::sigPresetsReordered, this,
            [this](const QList<PresetShotRect> &presets) { onPresetsReordered(presets); });
    connect(m_panel, &PresetListPanel::sigRestoreDefaultsRequested, this, [this] { onRestoreDefaultsRequested(); });
    connect(m_form, &ScreenshotPresetForm::sigCancelRequested, this, &QWidget::close);
    connect(m_form, &ScreenshotPresetForm::sigSaveRequested, this,
            [this](const PresetShotRect &preset) { onSaveRequested(preset); });
    connect(m_form, &ScreenshotPresetForm::sigCopyRequested, this, [this] { onCopyRequested(); });
    connect(m_form, &ScreenshotPresetForm::sigDeleteRequested, this, [this] { onDeleteRequested(); });
    connect(m_form, &ScreenshotPresetForm::sigDirtyChanged, this,
            [this](bool dirty) { m_panel->setRestoreDefaultsEnabled(!dirty); });

    reloadPresets();
    resizeToContent();
}

void CustomPresetDialog::retranslateWindow()
{
    setWindowTitle(tr("Manage Presets"));
    setAccessibleName(windowTitle());
}

void CustomPresetDialog::setPanelIndex(int row)
{
    m_indexGuard = true;
    m_panel->setCurrentIndex(row);
    m_indexGuard = false;
}

void CustomPresetDialog::enterEditMode(int row)
{
    if (row < 0 || row >= m_presets.size())
        return;
    m_currentIndex = row;
    setPanelIndex(row);
    m_form->setMode(ScreenshotPresetForm::Edit);
    m_form->setPreset(m_presets.at(row));
}

void CustomPresetDialog::onNewRequested()
{
    if (m_form->isDirty())
        return;
    m_currentIndex = -1;
    setPanelIndex(-1);
    m_form->setMode(ScreenshotPresetForm::New);
    m_form->setPreset(ScreenshotPresetForm::defaultNewPreset());
}

void CustomPresetDialog::startCreating(const PresetShotRect &preset)
{
    if (m_form->isDirty())
        return;
    m_currentIndex = -1;
    setPanelIndex(-1);
    m_form->setMode(ScreenshotPresetForm::New);
    m_form->setPreset(preset);
}

void CustomPresetDialog::reloadPresets()
{
    m_presets = m_store.getRects();
    m_indexGuard = true;
    m_panel->setPresets(m_presets);
    m_indexGuard = false;
    if (m_presets.isEmpty())
        onNewRequested();
    else
        enterEditMode(0);
}

void CustomPresetDialog::onCurrentIndexChanged(int row)
{
    if (m_indexGuard || row == m_currentIndex)
        return;
    if (m_form->isDirty()) {
        // Unsaved edits pin the selection.
        setPanelIndex(m_currentIndex);
        return;
    }
    enterEditMode(row);
}

void CustomPresetDialog::storePresets()
{
    m_store.setRects(m_presets);
    m_indexGuard = true;
    m_panel->setPresets(m_presets);
    m_indexGuard = false;
    m_hasChanges = true;
    Q_EMIT sigPresetsChanged();
}

void CustomPresetDialog::onSaveRequested(const PresetShotRect &saved)
{
    PresetShotRect preset = saved;
    preset.isBuiltIn = false;
    if (m_form->mode() == ScreenshotPresetForm::Edit) {
        if (m_currentIndex < 0 || m_currentIndex >= m_presets.size())
            return;
        m_presets[m_currentIndex] = preset;
        storePresets();
        enterEditMode(m_currentIndex);
        return;
    }
    m_presets.append(preset);
    storePresets();
    enterEditMode(m_presets.size() - 1);
}

void CustomPresetDialog::onCopyRequested()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_presets.size() || !m_form->isValid())
        return;
    PresetShotRect copy = m_form->preset();
    copy.name = tr("%1 Copy").arg(copy.name);
    copy.isBuiltIn = false;
    m_presets.append(copy);
    storePresets();
    enterEditMode(m_presets.size() - 1);
}

void CustomPresetDialog::onDeleteRequested()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_presets.size())
        return;
    const int old = m_currentIndex;
    m_presets.removeAt(old);
    storePresets();
    if (!m_presets.isEmpty())
        enterEditMode(std::max(0, std::min(old, m_presets.size() - 1)));
    else
        onNewRequested();
}

void CustomPresetDialog::onPresetsReordered(const QList<PresetShotRect> &presets)
{
    m_presets = presets;
    m_currentIndex = m_panel->currentIndex();
    storePresets();
}

void CustomPresetDialog::onRestoreDefaultsRequested()
{
    if (m_form->isDirty())
        return;
    if (!restoreQuestion()(this))
        return;
    m_store.restoreDefaults();
    reloadPresets();
    m_hasChanges = true;
    Q_EMIT sigPresetsChanged();
}

void CustomPresetDialog::scheduleResizeToContent()
{
    if (m_resizePending)
        return;
    m_resizePending = true;
    QTimer::singleShot(0, this, [this] {
        m_resizePending = false;
        resizeToContent();
    });
}

void CustomPresetDialog::resizeToContent()
{
    const int formHeight = std::max(m_panel->sizeHint().height(), m_form->sizeHint().height());
    m_form->setFixedHeight(formHeight);
    if (m_content->layout())
        m_content->layout()->activate();
    if (layout())
        layout()->activate();
    const int width = std::max(m_panel->sizeHint().width() + m_form->sizeHint().width(),
                               int(std::round(720 * PixelRatio())));
    const QSize size(width, formHeight + m_titleBar->sizeHint().height());
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setMinimumSize(size);
    resize(size);
}

void CustomPresetDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    BaseWindow::keyPressEvent(event);
}

void CustomPresetDialog::showEvent(QShowEvent *event)
{
    BaseWindow::showEvent(event);
    SetWindowTopmost(this, true, ZorWindowType(2));
    raise();
    activateWindow();
}

void CustomPresetDialog::changeEvent(QEvent *event)
{
    BaseWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateWindow();
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange)
        scheduleResizeToContent();
}
