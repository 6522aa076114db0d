#include "customscreenshot.h"

#include "custompresetdialog.h"
#include "screenshotparameters.h"
#include "screenshotpresetselect.h"
#include "zormsgbox.h"
#include "zorscreenmanager.h"
#include "zorwindowlevel.h"
#include "zw2pushbutton.h"
#include "zw2windowtitlebar.h"

#include <QDataStream>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

CustomScreenshotStarter &registeredStarter()
{
    static CustomScreenshotStarter starter;
    return starter;
}

std::function<QByteArray()> &lastShotAreaSource()
{
    static std::function<QByteArray()> source;
    return source;
}

QByteArray newestShotArea()
{
    return lastShotAreaSource() ? lastShotAreaSource()() : QByteArray();
}

int roundHalfAway(double value)
{
    return int(std::round(value));
}

constexpr int kCloseButtonOnly = 8;

} // namespace

QPointer<CustomScreenshot> CustomScreenshot::sInstance;

CustomScreenshotContent::CustomScreenshotContent(QWidget *parent)
    : BaseWidget(parent)
{
    setObjectName(QStringLiteral("customScreenshotContent"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_layout = new QVBoxLayout(this);
    m_parametersRow = new QWidget(this);
    auto *parametersLayout = new QHBoxLayout(m_parametersRow);
    m_parameters = new ScreenshotParameters(m_parametersRow);
    parametersLayout->addWidget(m_parameters);
    m_footerRow = new QWidget(this);
    auto *footerLayout = new QHBoxLayout(m_footerRow);
    m_presetSelect = new ScreenshotPresetSelect(m_footerRow);
    m_cancelButton = new ZorWidget2::PushButton(QString(), ZorWidget2::PushButton::Normal, m_footerRow);
    m_startButton = new ZorWidget2::PushButton(QString(), ZorWidget2::PushButton::Recommended, m_footerRow);
    footerLayout->addWidget(m_presetSelect);
    footerLayout->addStretch();
    footerLayout->addWidget(m_cancelButton);
    footerLayout->addWidget(m_startButton);
    m_layout->addWidget(m_parametersRow);
    m_layout->addWidget(m_footerRow);

    connect(m_cancelButton, &ZorWidget2::PushButton::sigClicked, this, &CustomScreenshotContent::sigCancelRequested);
    connect(m_startButton, &ZorWidget2::PushButton::sigClicked, this, &CustomScreenshotContent::sigStartRequested);
    connect(m_presetSelect, &ScreenshotPresetSelect::sigLastShotAreaRequested, this,
            &CustomScreenshotContent::sigLastShotAreaRequested);
    connect(m_presetSelect, &ScreenshotPresetSelect::sigAddPresetRequested, this,
            &CustomScreenshotContent::sigAddPresetRequested);
    connect(m_presetSelect, &ScreenshotPresetSelect::sigManagePresetsRequested, this,
            &CustomScreenshotContent::sigManagePresetsRequested);
    connect(m_presetSelect, &ScreenshotPresetSelect::sigPresetSelected, this,
            &CustomScreenshotContent::sigPresetSelected);
    m_parameters->installEventFilter(this);
    updateTexts();
    updateMetrics();
}

void CustomScreenshotContent::setPresets(const QList<PresetShotRect> &presets, bool lastShotAreaOffered)
{
    m_presetSelect->setPresets(presets, lastShotAreaOffered);
}

void CustomScreenshotContent::clearPresetSelection()
{
    m_presetSelect->clearPresetSelection();
}

QSize CustomScreenshotContent::sizeHint() const
{
    const double s = PixelRatio();
    const double design = m_parameters->designHeight();
    const int layoutWidth = m_layout ? m_layout->sizeHint().width() : 0;
    const int width = std::max(layoutWidth, roundHalfAway(380 * s));
    int height = roundHalfAway(s * (design + 4 + 3 + 56));
    const int excess = m_parameters->preferredHeight() - roundHalfAway(design * s);
    if (excess > 0)
        height += excess;
    return QSize(width, height);
}

QSize CustomScreenshotContent::minimumSizeHint() const
{
    return sizeHint();
}

void CustomScreenshotContent::updateVerticalBudget(int height)
{
    const double s = PixelRatio();
    const int total = std::max(0, height);
    const int editor = m_parameters->preferredHeight();
    const int footer = std::min(roundHalfAway(56 * s), std::max(0, total - editor));
    const int editorArea = total - footer;
    const int spare = std::max(0, editorArea - editor);
    const int top = std::min(roundHalfAway(4 * s), spare);
    const int side = roundHalfAway(16 * s);
    m_parametersRow->layout()->setContentsMargins(side, top, side, spare - top);
    m_parametersRow->setFixedHeight(editorArea);
    const int buttons = std::max(m_cancelButton->sizeHint().height(), m_startButton->sizeHint().height());
    const int footerSpare = std::max(0, footer - buttons);
    const int footerTop = std::min(side, footerSpare);
    m_footerRow->layout()->setContentsMargins(side, footerTop, side, footerSpare - footerTop);
    m_footerRow->setFixedHeight(footer);
}

void CustomScreenshotContent::updateMetrics()
{
    const double s = PixelRatio();
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_parametersRow->layout()->setSpacing(0);
    m_footerRow->layout()->setSpacing(roundHalfAway(8 * s));
    m_cancelButton->setMaximumWidth(QWIDGETSIZE_MAX);
    m_startButton->setMaximumWidth(QWIDGETSIZE_MAX);
    m_cancelButton->setMinimumWidth(roundHalfAway(64 * s));
    m_startButton->setMinimumWidth(roundHalfAway(96 * s));
    updateVerticalBudget(sizeHint().height());
    notifyPreferredSizeChanged();
}

void CustomScreenshotContent::notifyPreferredSizeChanged()
{
    m_layout->invalidate();
    updateGeometry();
    const QSize size = sizeHint();
    if (size != m_announcedSize) {
        m_announcedSize = size;
        Q_EMIT sigPreferredSizeChanged(size);
    }
}

void CustomScreenshotContent::updateTexts()
{
    setAccessibleName(tr("Custom screenshot settings"));
    m_cancelButton->setText(tr("Cancel"));
    m_cancelButton->setAccessibleName(tr("Cancel custom screenshot"));
    m_startButton->setText(tr("Start"));
    m_startButton->setAccessibleName(tr("Start custom screenshot"));
}

bool CustomScreenshotContent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parameters && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)) {
        updateVerticalBudget(sizeHint().height());
        notifyPreferredSizeChanged();
    }
    return BaseWidget::eventFilter(watched, event);
}

void CustomScreenshotContent::resizeEvent(QResizeEvent *event)
{
    BaseWidget::resizeEvent(event);
    updateVerticalBudget(height());
}

void CustomScreenshotContent::changeEvent(QEvent *event)
{
    BaseWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        updateTexts();
        updateMetrics();
    } else if (event->type() == QEvent::FontChange) {
        updateMetrics();
    }
}

void CustomScreenshotContent::onPixelRatioChanged()
{
    updateMetrics();
}

CustomScreenshot::CustomScreenshot(QWidget *view)
    : BaseWindow(view)
    , m_view(view)
    , m_titleBar(new ZorWidget2::WindowTitleBar(this))
    , m_content(new CustomScreenshotContent(this))
{
    if (!view)
        sInstance = this;
    setObjectName(QStringLiteral("customScreenshotWindow"));
    retranslateWindow();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setMouseResizeEnabled(false);
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    m_titleBar->setControlButton(kCloseButtonOnly);
    m_titleBar->setDividerVisible(false);
    setWindowTitleBar(m_titleBar);
    setMainWidget(m_content);

    connect(this, &BaseWindow::sigPixelRatioChanged, this, [this] { scheduleResizeToContent(); });
    connect(m_content, &CustomScreenshotContent::sigPreferredSizeChanged, this,
            [this] { scheduleResizeToContent(); });
    connect(m_content, &CustomScreenshotContent::sigCancelRequested, this, &QWidget::close);
    connect(m_content, &CustomScreenshotContent::sigStartRequested, this, [this] { executeScreenshot(); });
    connect(m_content->parameters(), &ScreenshotParameters::sigParametersChanged, this,
            [this] { onParametersChanged(); });
    connect(m_content, &CustomScreenshotContent::sigLastShotAreaRequested, this, [this] { showLastShotArea(); });
    connect(m_content, &CustomScreenshotContent::sigAddPresetRequested, this, [this] { onAddPresetRequested(); });
    connect(m_content, &CustomScreenshotContent::sigManagePresetsRequested, this,
            [this] { onManagePresetsRequested(); });
    connect(m_content, &CustomScreenshotContent::sigPresetSelected, this,
            [this](int index) { onPresetSelected(index); });

    PresetShotRect initial;
    if (view) {
        QRect selection;
        QMetaObject::invokeMethod(view, "getShotScreenRect", Qt::DirectConnection, Q_RETURN_ARG(QRect, selection));
        initial.positionEnabled = true;
        initial.sizeEnabled = true;
        initial.position = selection.topLeft();
        initial.size = selection.size();
        m_content->parameters()->setDelayVisible(false);
    } else {
        initial = CustomScreenshotSettings::load();
    }
    applyParameters(initial);
    reloadPresets();
    resizeToContent();
}

CustomScreenshot::~CustomScreenshot()
{
    if (m_presetManager)
        disconnect(m_presetManager, nullptr, this, nullptr);
}

void CustomScreenshot::popup()
{
    if (!sInstance) {
        auto *window = new CustomScreenshot(nullptr);
        window->show();
    }
    sInstance->raise();
    sInstance->activateWindow();
}

CustomScreenshot *CustomScreenshot::standaloneWindow()
{
    return sInstance;
}

void CustomScreenshot::registerStarter(CustomScreenshotStarter starter)
{
    registeredStarter() = std::move(starter);
}

void CustomScreenshot::registerLastShotAreaSource(std::function<QByteArray()> newestArea)
{
    lastShotAreaSource() = std::move(newestArea);
}

void CustomScreenshot::retranslateWindow()
{
    setWindowTitle(tr("Custom Screenshot"));
    setAccessibleName(windowTitle());
}

void CustomScreenshot::applyParameters(const PresetShotRect &parameters)
{
    m_applying = true;
    m_content->parameters()->setParameters(parameters);
    m_applying = false;
    resizeToContent();
}

void CustomScreenshot::executeScreenshot()
{
    const PresetShotRect parameters = m_content->parameters()->parameters();
    if (m_view)
        adjustViewSelection(parameters);
    else
        startCapture(parameters);
    close();
}

void CustomScreenshot::startCapture(const PresetShotRect &parameters)
{
    CustomScreenshotSettings::save(parameters);
    QPoint position = parameters.position;
    QSize size = parameters.size;
    const bool rectangle = parameters.positionEnabled && parameters.sizeEnabled;
    if (rectangle) {
        const QRect fitted = FitCustomShotRectToScreen(QRect(position, size));
        position = fitted.topLeft();
        size = fitted.size();
    }
    const double ratio = parameters.isFixedRatio ? double(size.width()) / size.height() : -1;
    const double seconds = parameters.delayMs / 1000.0;
    const CustomScreenshotStarter &starter = registeredStarter();
    if (seconds >= 1.0) {
        if (!starter.delayScreenShotWithTips) {
            qWarning() << "[CustomScreenshot::executeScreenshot] No capture starter registered";
            return;
        }
        // A position alone is not passed on: the countdown capture starts without a rectangle.
        const QRect shotRect = rectangle ? QRect(position, size) : QRect();
        const QSize shotSize = !rectangle && parameters.sizeEnabled ? size : QSize(-1, -1);
        starter.delayScreenShotWithTips(seconds, shotRect, shotSize, ratio, QRect());
        return;
    }
    if (!starter.delayScreenShot) {
        qWarning() << "[CustomScreenshot::executeScreenshot] No capture starter registered";
        return;
    }
    starter.delayScreenShot(seconds, parameters.positionEnabled, position.x(), position.y(),
                            parameters.sizeEnabled ? 1 : 0, size.width(), size.height(), 0, ratio);
}

void CustomScreenshot::adjustViewSelection(const PresetShotRect &parameters)
{
    QRect selection;
    QMetaObject::invokeMethod(m_view, "getShotScreenRect", Qt::DirectConnection, Q_RETURN_ARG(QRect, selection));
    if (parameters.positionEnabled)
        selection.moveTopLeft(parameters.position);
    if (parameters.sizeEnabled)
        selection.setSize(parameters.size);
    selection = FitCustomShotRectToScreen(selection);
    QMetaObject::invokeMethod(m_view, "setShotScreenRect", Qt::DirectConnection, Q_ARG(QRect, selection));
    const double ratio = parameters.isFixedRatio ? double(parameters.size.width()) / parameters.size.height() : -1;
    QMetaObject::invokeMethod(m_view, "setShotRectRatio", Qt::DirectConnection, Q_ARG(double, ratio));
}

void CustomScreenshot::onParametersChanged()
{
    if (!m_applying)
        m_content->clearPresetSelection();
    resizeToContent();
}

void CustomScreenshot::onPresetSelected(int index)
{
    if (index < 0 || index >= m_presets.size())
        return;
    applyParameters(m_presets.at(index));
}

PresetShotRect CustomScreenshot::lastShotArea() const
{
    PresetShotRect result = m_content->parameters()->parameters();
    const QByteArray newest = newestShotArea();
    if (newest.isEmpty())
        return result;
    QDataStream stream(newest);
    stream.setVersion(QDataStream::Qt_5_15);
    QVariantMap area;
    stream >> area;
    if (stream.status() != QDataStream::Ok || !area.contains(QStringLiteral("rect")))
        return result;
    const QRect rect = area.value(QStringLiteral("rect")).toRectF().toRect();
    result.position = rect.topLeft() + ZorScreenManager::instance()->wholeRect().topLeft();
    result.size = rect.size();
    result.positionEnabled = true;
    result.sizeEnabled = true;
    result.isFixedRatio = false;
    return result;
}

void CustomScreenshot::showLastShotArea()
{
    if (newestShotArea().isEmpty())
        return;
    applyParameters(lastShotArea());
    m_content->clearPresetSelection();
}

void CustomScreenshot::onAddPresetRequested()
{
    PresetShotRect draft = m_content->parameters()->parameters();
    if (!HasValidScreenshotParameters(draft)) {
        ZorMsgBox box(this);
        box.setTitle(tr("Warning"));
        box.setMessage(tr("Select a position or size before saving a preset."));
        box.setMsgType(ZorMsgBox::Warning);
        box.setButton(ZorMsgBox::Confirm, tr("OK"));
        box.exec();
        return;
    }
    draft.name.clear();
    draft.description = DescribeScreenshotParameters(draft);
    draft.isBuiltIn = false;
    openPresetManager(&draft);
}

void CustomScreenshot::onManagePresetsRequested()
{
    openPresetManager(nullptr);
}

void CustomScreenshot::openPresetManager(const PresetShotRect *draft)
{
    if (!m_presetManager) {
        auto *dialog = new CustomPresetDialog(this);
        m_presetManager = dialog;
        connect(dialog, &QObject::destroyed, this, [this, dialog] {
            if (m_presetManager == dialog)
                m_presetManager = nullptr;
        });
        connect(dialog, &CustomPresetDialog::sigPresetsChanged, this, [this] { reloadPresets(); });
    }
    if (draft)
        m_presetManager->startCreating(*draft);
    m_presetManager->show();
    m_presetManager->raise();
    m_presetManager->activateWindow();
}

void CustomScreenshot::reloadPresets()
{
    m_presets = m_store.getRects();
    m_content->setPresets(m_presets, !newestShotArea().isEmpty());
}

void CustomScreenshot::scheduleResizeToContent()
{
    if (m_resizeScheduled)
        return;
    m_resizeScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_resizeScheduled = false;
        resizeToContent();
    });
}

void CustomScreenshot::resizeToContent()
{
    if (layout())
        layout()->activate();
    m_content->adjustSize();
    const QSize size(m_content->sizeHint().width(), m_content->sizeHint().height() + m_titleBar->sizeHint().height());
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setMinimumSize(size);
    resize(size);
}

void CustomScreenshot::changeEvent(QEvent *event)
{
    BaseWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateWindow();
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange)
        scheduleResizeToContent();
}

void CustomScreenshot::showEvent(QShowEvent *event)
{
    BaseWindow::showEvent(event);
    SetWindowTopmost(this, true, ZorWindowType(2));
    raise();
    activateWindow();
}

void CustomScreenshot::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    BaseWindow::keyPressEvent(event);
}

void CustomScreenshot::closeEvent(QCloseEvent *event)
{
    if (m_presetManager)
        m_presetManager->close();
    if (sInstance == this)
        sInstance = nullptr;
    BaseWindow::closeEvent(event);
}
