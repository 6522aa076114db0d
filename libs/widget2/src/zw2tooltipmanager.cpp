#include "zw2tooltipmanager_p.h"

#include "zw2basewindow.h"
#include "zw2themecontrol.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QThread>
#include <QToolTip>

namespace ZorWidget2 {

namespace {

QPointer<ZorTooltipManager> &managerPointer()
{
    static QPointer<ZorTooltipManager> manager;
    return manager;
}

void releaseAtTeardown()
{
    if (ZorTooltipManager *manager = managerPointer().data())
        manager->releaseWindow();
}

QKeySequence keySequenceOf(const QWidget *widget)
{
    const QVariant value = widget->property(ZorTooltipManager::kKeySequenceProperty);
    if (value.userType() == qMetaTypeId<QKeySequence>())
        return value.value<QKeySequence>();
    if (value.canConvert<QKeySequence>())
        return value.value<QKeySequence>();
    return QKeySequence();
}

ZorTooltip::Size sizeOf(const QWidget *widget)
{
    return widget ? ZorTooltip::Size(widget->property(ZorTooltipManager::kSizeProperty).toInt())
                  : ZorTooltip::Size::Regular;
}

bool isInside(const QObject *object, const QWidget *window)
{
    for (const QObject *o = object; o; o = o->parent()) {
        if (o == window)
            return true;
    }
    return false;
}

} // namespace

ZorTooltipManager *ZorTooltipManager::instance(bool create)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QCoreApplication::closingDown())
        return nullptr;
    if (QThread::currentThread() != app->thread()) {
        qWarning("[ZorTooltipManager::instance] Tooltips must be accessed on the GUI thread");
        return nullptr;
    }
    QPointer<ZorTooltipManager> &manager = managerPointer();
    if (!manager && create) {
        manager = new ZorTooltipManager;
        static const bool routine = [] {
            qAddPostRoutine(releaseAtTeardown);
            return true;
        }();
        Q_UNUSED(routine)
    }
    return manager.data();
}

ZorTooltipManager::ZorTooltipManager()
    : QObject(QCoreApplication::instance())
{
    setObjectName(QStringLiteral("ZorTooltipManager"));
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] { hideText(true); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ZorTooltipManager::releaseWindow);
    ThemeControl *control = ThemeControl::instance();
    connect(control, &ThemeControl::sigThemeChanged, this, &ZorTooltipManager::refresh);
    connect(control, &ThemeControl::sigFontChanged, this, &ZorTooltipManager::refresh);
    connect(control, &ThemeControl::sigUiScaleFactorChanged, this, &ZorTooltipManager::refresh);
    connect(control, &ThemeControl::sigAnimationEnableChanged, this, &ZorTooltipManager::onAnimationEnableChanged);
    qApp->installEventFilter(this);
}

ZorTooltipManager::~ZorTooltipManager()
{
    releaseWindow();
}

void ZorTooltipManager::onAnimationEnableChanged(bool enabled)
{
    if (enabled || !m_window)
        return;
    if (isVisible()) {
        m_window->showFor(m_window->requestedPoint(), m_window->currentText(), m_anchor, m_region,
                          m_window->currentKeySequence(), m_window->currentSize(), m_window->avoidRect());
    } else {
        m_window->dismiss(false);
    }
}

void ZorTooltipManager::disconnectAnchor()
{
    disconnect(m_anchorConnection);
    disconnect(m_themeConnection);
    disconnect(m_pixelRatioConnection);
}

void ZorTooltipManager::showText(const QPoint &pos, const QString &text, QWidget *widget, const QRect &region,
                                 int msecDisplayTime, const QKeySequence &keySequence)
{
    if (text.isEmpty()) {
        hideText(true);
        return;
    }
    if (region.isValid() && !widget) {
        qWarning("[ZorTooltipManager::showText] A tooltip region requires a widget");
        return;
    }
    if (widget && (!widget->isVisible() || !widget->isEnabled())) {
        hideText(false);
        return;
    }
    const ZorTooltip::Size size = sizeOf(widget);
    m_keyboardTriggered = false;
    m_fromWidgetTooltip = false;
    const bool shown = isVisible();
    if (shown && widget == m_anchor.data() && text == m_window->currentText()
        && keySequence == m_window->currentKeySequence() && size == m_window->currentSize()) {
        m_region = region;
        m_window->setKeptRegion(region);
        return;
    }
    const bool sameAnchorShown = shown && widget == m_anchor.data();
    disconnectAnchor();
    m_anchor = widget;
    m_region = region;
    if (widget) {
        m_anchorConnection = connect(widget, &QObject::destroyed, this, [this] { hideText(false); });
        for (QWidget *w = widget; w; w = w->parentWidget()) {
            if (auto *window = qobject_cast<BaseWindow *>(w)) {
                m_themeConnection = connect(window, &BaseWindow::sigThemeChanged, this, &ZorTooltipManager::refresh);
                m_pixelRatioConnection =
                    connect(window, &BaseWindow::sigPixelRatioChanged, this, &ZorTooltipManager::refresh);
                break;
            }
        }
    }
    if (!m_window)
        m_window = new ZorTooltip;
    QScreen *screen = widget ? widget->screen() : QGuiApplication::screenAt(pos);
    const QRect avoid = sameAnchorShown ? m_window->avoidRect() : TooltipGeometry::CursorRect(screen);
    QToolTip::showText(QPoint(0, 0), QString());
    m_window->showFor(pos, text, widget, region, keySequence, size, avoid);
    const int lifetime = msecDisplayTime > 0 ? msecDisplayTime
                                             : 40 * qMax(101, m_window->documentCharacterCount()) + 5960;
    m_hideTimer.start(lifetime);
}

void ZorTooltipManager::showForWidget(QWidget *widget, const QPoint &pos, bool keyboard)
{
    showText(pos, widget->toolTip(), widget, QRect(), widget->toolTipDuration(), keySequenceOf(widget));
    m_fromWidgetTooltip = true;
    m_keyboardTriggered = keyboard;
}

void ZorTooltipManager::hideText(bool animated)
{
    m_hideTimer.stop();
    disconnectAnchor();
    m_anchor = nullptr;
    m_region = QRect();
    m_keyboardTriggered = false;
    m_fromWidgetTooltip = false;
    if (m_window)
        m_window->dismiss(animated);
}

void ZorTooltipManager::refresh()
{
    if (!isVisible())
        return;
    if (m_fromWidgetTooltip && m_anchor) {
        if (m_anchor->toolTip().isEmpty() || !m_anchor->isEnabled()) {
            hideText(true);
            return;
        }
        m_window->setCurrentText(m_anchor->toolTip());
        m_window->setCurrentKeySequence(keySequenceOf(m_anchor));
    }
    if (m_anchor)
        m_window->setCurrentSize(sizeOf(m_anchor));
    m_window->refresh();
}

void ZorTooltipManager::releaseWindow()
{
    hideText(false);
    delete m_window.data();
}

bool ZorTooltipManager::isVisible() const
{
    return m_window && !m_window->isHiding() && m_window->QWidget::isVisible();
}

QString ZorTooltipManager::text() const
{
    return isVisible() ? m_window->currentText() : QString();
}

bool ZorTooltipManager::isAnchorOrAncestor(const QWidget *widget) const
{
    return widget && m_anchor && (widget == m_anchor || widget->isAncestorOf(m_anchor));
}

bool ZorTooltipManager::eventFilter(QObject *watched, QEvent *event)
{
    const bool shown = isVisible();
    if (!m_applicationTooltips && !shown)
        return false;
    const QEvent::Type type = event->type();
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::ApplicationDeactivate:
        hideText(true);
        return false;
    case QEvent::MouseMove:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Leave:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::ParentChange:
    case QEvent::WindowDeactivate:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::StyleChange:
    case QEvent::WindowStateChange:
    case QEvent::ToolTip:
    case QEvent::DynamicPropertyChange:
    case QEvent::ToolTipChange:
        break;
    default:
        return false;
    }
    if (!watched->isWidgetType() || (m_window && isInside(watched, m_window)))
        return false;
    auto *widget = static_cast<QWidget *>(watched);

    if (type == QEvent::FocusIn && m_applicationTooltips) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            && widget->isEnabled() && !widget->toolTip().isEmpty())
            showForWidget(widget, widget->mapToGlobal(widget->rect().center()), true);
        return false;
    }
    if (type == QEvent::ToolTip && m_applicationTooltips) {
        if (!widget->isEnabled()) {
            event->ignore();
            return true;
        }
        if (widget->toolTip().isEmpty())
            return false;
        showForWidget(widget, static_cast<QHelpEvent *>(event)->globalPos(), false);
        event->accept();
        return true;
    }
    if (!isVisible())
        return false;

    if (type == QEvent::Leave && widget == m_anchor && !m_keyboardTriggered) {
        hideText(true);
    } else if (type == QEvent::FocusOut && widget == m_anchor) {
        hideText(true);
    } else if (type == QEvent::MouseMove && !m_keyboardTriggered && m_anchor) {
        const QPoint local = m_anchor->mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPos());
        const QRect kept = m_region.isNull() ? m_anchor->rect() : m_region;
        if (!kept.contains(local))
            hideText(true);
    } else if (isAnchorOrAncestor(widget)) {
        switch (type) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Hide:
        case QEvent::Close:
        case QEvent::ParentChange:
        case QEvent::WindowDeactivate:
        case QEvent::EnabledChange:
        case QEvent::WindowStateChange:
            hideText(false);
            break;
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::ToolTipChange:
            refresh();
            break;
        case QEvent::DynamicPropertyChange: {
            const QByteArray name = static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName();
            if (name == kKeySequenceProperty || name == kSizeProperty)
                refresh();
            break;
        }
        default:
            break;
        }
    }
    return false;
}

} // namespace ZorWidget2
