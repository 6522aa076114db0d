#include "floatpanel.h"

#include "zormonitors.h"
#include "zorpixelratio.h"
#include "zorscreenutils.h"
#include "zorshadow.h"
#include "zorstyletheme.h"
#include "zortranslucency.h"
#include "zorwindowlevel.h"
#include "zorwindowlist.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDebug>
#include <QFile>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QScreen>

#include <algorithm>

FloatPanel *FloatPanel::s_currentPanel = nullptr;

namespace {

QString address(const void *pointer)
{
    return QStringLiteral("0x%1").arg(quintptr(pointer), 0, 16);
}

QString describeWidget(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("null");
    const QRect g = widget->geometry();
    return QStringLiteral("%1 class=%2 objectName=%3 visible=%4 geometry=%5")
        .arg(address(widget), QLatin1String(widget->metaObject()->className()), widget->objectName(),
             widget->isVisible() ? QStringLiteral("true") : QStringLiteral("false"),
             QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
}

// Developer override files next to the working folder are for debug builds;
// a shipped build always reads its own resources.
QString sheetPath(const char *overrideFile, const char *resource)
{
#ifndef NDEBUG
    if (QFile::exists(QLatin1String(overrideFile)))
        return QLatin1String(overrideFile);
#else
    Q_UNUSED(overrideFile)
#endif
    return QLatin1String(resource);
}

} // namespace

FloatPanel::FloatPanel(QWidget *parent, QssMode mode)
    // The flags go in with the parent: a panel made on a bar drawn inside a
    // graphics view (the capture window's tool bar) would otherwise be taken
    // into that view at once, as a sub-window with a title bar and resize
    // edges, instead of showing as a window of its own.
    : QMainWindow(parent, Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::BypassGraphicsProxyWidget)
    , m_qssMode(mode)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    FloatPanel::updateQSS();
    setProperty("class", QStringLiteral("FloatPanel"));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &FloatPanel::refreshVisible);
    m_shadowCache = new ZorShadowCache;
    updateContentMargins();
    connect(ZorStyleTheme::instance(), &ZorStyleTheme::sigThemeChanged, this, [this] {
        m_pixelRatio = 0;
        updateQSS();
    });
}

FloatPanel::~FloatPanel()
{
    qDebug().noquote() << QStringLiteral("[FloatPanel::~FloatPanel] Destroying panel=%1 attachedWidget=%2 "
                                         "parentWidget=%3 visible=%4")
                              .arg(address(this), describeWidget(m_attachedWidget), describeWidget(parentWidget()),
                                   isVisible() ? QStringLiteral("true") : QStringLiteral("false"));
    detachFromAttachedWidget();
    delete m_shadowCache;
    m_shadowCache = nullptr;
}

void FloatPanel::updateQSS()
{
    const double ratio = getPixelRatio(QCursor::pos());
    if (std::abs(ratio - m_pixelRatio) < 1e-9)
        return;
    m_pixelRatio = ratio;
    QString path;
    if (m_qssMode == Normal)
        path = sheetPath("./res/qss/FloatPanel.qss", ":/ZorWidget/FloatPanelQss");
    else if (m_qssMode == InfoBar)
        path = sheetPath("./res/qss/FloatPanelForInfoBar.qss", ":/ZorWidget/FloatPanelForInfoBarQss");
    if (!path.isEmpty() && !QFile::exists(path))
        qWarning() << "[FloatPanel::updateQSS] QSS file not found:" << path;
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    AppleStyleParams params;
    params.qssFiles = QStringList{path};
    params.pixelRatio = m_pixelRatio * theme->iconSizeScale;
    params.addCommonQss = false;
    params.themeOverride = 0;
    theme->appleStyleTo(this, params);
}

void FloatPanel::beforeVisible(bool) {}

void FloatPanel::setArrowPosition(int position)
{
    if (position == m_arrowPosition)
        return;
    m_arrowPosition = position;
    m_shadowCacheRect = QRect();
    update();
}

void FloatPanel::setAttachParentWidget(QWidget *widget)
{
    detachFromAttachedWidget();
    if (!widget) {
        qInfo().noquote() << QStringLiteral("[FloatPanel::setAttachParentWidget] Clearing attachment panel=%1")
                                 .arg(address(this));
        setParent(nullptr);
        return;
    }
    qDebug().noquote() << QStringLiteral("[FloatPanel::setAttachParentWidget] Attaching panel=%1 widget=%2 window=%3")
                              .arg(address(this), describeWidget(widget), describeWidget(widget->window()));
    const Qt::WindowFlags flags = windowFlags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                  | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint
                                  | Qt::BypassGraphicsProxyWidget;
    setParent(widget->window(), flags);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    hide();
    m_attachedWidget = widget;
    widget->installEventFilter(this);
    const QString widgetAddress = address(widget);
    connect(widget, &QObject::destroyed, this, [this, widgetAddress] {
        qDebug().noquote() << QStringLiteral("[FloatPanel::setAttachParentWidget] Attached widget destroyed "
                                             "panel=%1 widget=%2")
                                  .arg(address(this), widgetAddress);
        clearAttachedWidgetState();
        hide();
        setParent(nullptr);
        deleteLater();
    });
    if (auto *button = qobject_cast<QAbstractButton *>(widget); button && button->isCheckable())
        connect(button, &QAbstractButton::toggled, this, &FloatPanel::prepareRefreshVisible, Qt::UniqueConnection);
}

void FloatPanel::detachFromAttachedWidget()
{
    if (m_attachedWidget) {
        qDebug().noquote() << QStringLiteral("[FloatPanel::detachFromAttachedWidget] Detaching panel=%1 widget=%2")
                                  .arg(address(this), describeWidget(m_attachedWidget));
        m_attachedWidget->removeEventFilter(this);
        disconnect(m_attachedWidget, nullptr, this, nullptr);
    }
    clearAttachedWidgetState();
}

void FloatPanel::clearAttachedWidgetState()
{
    m_refreshTimer.stop();
    m_attachedWidget = nullptr;
    m_attachedHovered = false;
    m_selfHovered = false;
    m_refreshPending = false;
    if (s_currentPanel == this)
        s_currentPanel = nullptr;
}

void FloatPanel::onParentHoverEvent(bool hovered)
{
    m_attachedHovered = hovered;
    prepareRefreshVisible();
}

void FloatPanel::hideManual()
{
    m_manualHide = true;
    prepareRefreshVisible();
}

void FloatPanel::setDisplayEnable(bool enable)
{
    m_displayEnable = enable;
    if (!enable && isVisible()) {
        m_manualHide = true;
        prepareRefreshVisible();
    }
}

void FloatPanel::prepareRefreshVisible()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // The grace while visible lets the pointer travel from the widget onto the panel.
    m_refreshTimer.start(m_manualHide ? 0 : (isVisible() ? 200 : 0));
}

void FloatPanel::refreshVisible()
{
    if (!m_attachedWidget) {
        if (s_currentPanel == this)
            s_currentPanel = nullptr;
        m_refreshPending = false;
        return;
    }
    bool wanted = forceVisible || m_attachedHovered || m_selfHovered;
    if (m_manualHide) {
        m_manualHide = false;
        m_attachedHovered = false;
        m_selfHovered = false;
        wanted = false;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(m_attachedWidget.data()); button && button->isCheckable())
        wanted = wanted && button->isChecked();

    if (!wanted) {
        if (s_currentPanel == this)
            s_currentPanel = nullptr;
        if (isVisible()) {
            beforeVisible(false);
            hide();
            emit sigVisibleChanged(false);
        }
        m_refreshPending = false;
        return;
    }

    if (s_currentPanel)
        s_currentPanel->m_refreshTimer.start(50);
    s_currentPanel = this;
    if (isVisible()) {
        m_refreshPending = false;
        return;
    }
    updateQSS();
    beforeVisible(true);
    const bool composited = ZorWidget::TranslucencyAvailable();
    if (composited != m_composited) {
        m_composited = composited;
        m_shadowCacheRect = QRect();
    }
    if (QWidget *central = centralWidget()) {
        central->ensurePolished();
        if (central->layout())
            central->layout()->activate();
        central->adjustSize();
        central->updateGeometry();
    }
    ensurePolished();
    updateGeometry();
    adjustSize();
    m_refreshPending = false;
    if (!ZorScreenAt(m_attachedWidget->mapToGlobal(QPoint(0, m_attachedWidget->height())))) {
        show();
        return;
    }
    // Placed before it maps: a window manager then never shows it elsewhere first.
    placeNearAttachedWidget();
    updateShadowCache();
    show();
    applyWindowState();
    emit sigVisibleChanged(true);
}

void FloatPanel::placeNearAttachedWidget()
{
    QWidget *widget = m_attachedWidget;
    const int w = std::max({sizeHint().width(), minimumSizeHint().width(), minimumSize().width()});
    const int h = std::max({sizeHint().height(), minimumSizeHint().height(), minimumSize().height()});
    QRect r(0, 0, w, h);
    const int W = widget->width();
    const int H = widget->height();
    const QPoint topCentre = widget->mapToGlobal(QPoint(W / 2, 0));
    const QPoint bottomLeft = widget->mapToGlobal(QPoint(0, H));
    const QPoint topLeft = widget->mapToGlobal(QPoint(0, 0));
    const QPoint rightTop = widget->mapToGlobal(QPoint(W, 0));
    const QPoint leftMiddle = widget->mapToGlobal(QPoint(0, H / 2));
    const QRect area = ZorMonitors::at(bottomLeft).available;

    int mode = 1;
    if (placementFixed) {
        mode = placementMode;
    } else {
        for (QWidget *w2 = widget; w2; w2 = w2->parentWidget()) {
            const QVariant arrange = w2->property("ActionsBarArrangeType");
            if (arrange.isValid()) {
                mode = arrange.toInt() == 1 ? 0 : 1;
                break;
            }
        }
    }

    int side = 1;
    if (mode == 1) {
        r.moveTopLeft(QPoint(topCentre.x() - w / 2, bottomLeft.y()));
        if (r.bottom() > area.bottom()) {
            r.moveBottom(topLeft.y());
            side = 0;
        } else {
            side = 1;
        }
    } else if (mode == 0) {
        r.moveLeft(topCentre.x() - w / 2);
        r.moveBottom(topLeft.y());
        if (r.top() < area.top()) {
            r.moveTop(bottomLeft.y());
            side = 1;
        } else {
            side = 0;
        }
    } else {
        r.moveTop(leftMiddle.y() - h / 2);
        const bool fitsLeft = topLeft.x() - area.left() >= w;
        const QVariant prefer = widget->property("PreferExpandLeft");
        const bool goLeft = prefer.isValid() ? (prefer.toBool() && fitsLeft)
                                             : (topCentre.x() < (area.left() + area.right()) / 2 && fitsLeft);
        if (goLeft) {
            r.moveRight(topLeft.x());
            if (r.left() < area.left())
                r.moveLeft(rightTop.x());
        } else {
            r.moveLeft(rightTop.x());
            if (r.right() > area.right())
                r.moveRight(topLeft.x());
        }
        side = mode;
    }
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.right() > area.right())
        r.moveRight(area.right());

    const int arrowPos = topCentre.x() - r.left();
    if (side != m_arrowSide || arrowPos != m_arrowPosition) {
        m_arrowSide = side;
        m_arrowPosition = arrowPos;
        m_shadowCacheRect = QRect();
        updateContentMargins();
    }
    move(r.topLeft() - QPoint(1, 1));
    setGeometry(r);
}

void FloatPanel::applyWindowState()
{
    QWidget *window = m_attachedWidget ? m_attachedWidget->window() : nullptr;
    if (!window) {
        qWarning() << "[FloatPanel::refreshVisible] attachedWindow is null, this:" << objectName()
                   << metaObject()->className();
        return;
    }
    const QVariant exclude = window->property("ExcludeFromCapture");
    SetWindowNotRecord(this, exclude.isValid() ? exclude.toBool() : GetWindowIsNotRecord(window->winId()));
    const QVariant noTopmost = window->property("NoTopmost");
    if (noTopmost.isValid() && noTopmost.toBool())
        SetWindowTopmost(this, false, ZorWindowType(0));
}

void FloatPanel::shapeChanged(bool marginsToo)
{
    m_shadowCacheRect = QRect();
    updateShadowCache();
    if (marginsToo)
        updateContentMargins();
    update();
}

void FloatPanel::setBackgroundColor(const QColor &color)
{
    if (m_backgroundColor == color)
        return;
    m_backgroundColor = color;
    shapeChanged(false);
}

void FloatPanel::setBorderRadius(int radius)
{
    if (m_borderRadius == radius)
        return;
    m_borderRadius = radius;
    shapeChanged(false);
}

void FloatPanel::setShadowSize(int size)
{
    if (m_shadowSize == size)
        return;
    m_shadowSize = size;
    shapeChanged(true);
}

void FloatPanel::setPadding(int padding)
{
    if (m_padding == padding)
        return;
    m_padding = padding;
    updateContentMargins();
    update();
}

void FloatPanel::setArrowSize(int size)
{
    if (m_arrowSize == size)
        return;
    m_arrowSize = size;
    shapeChanged(true);
}

void FloatPanel::updateContentMargins()
{
    const int m = m_padding + m_shadowSize;
    setContentsMargins(m, m, m, m);
}

QPainterPath FloatPanel::bodyShape() const
{
    return buildShape(rect());
}

QPainterPath FloatPanel::buildShape(const QRect &rect) const
{
    double W1 = rect.width() - 1;
    double H1 = rect.height() - 1;
    if (W1 < 0 || H1 < 0) {
        W1 = 99;
        H1 = 99;
    }
    const double s = m_shadowSize;
    const double r = m_borderRadius;
    const double a = m_arrowSize;
    const double bw = W1 - 2 * s + 1;
    const double bh = H1 - 2 * s + 1;
    const double xr = s + bw;
    const double B = s + bh;
    QPainterPath path;
    if (a <= 0) {
        path.addRoundedRect(QRectF(s, s, bw, bh), r, r);
        return path;
    }
    path.setFillRule(Qt::WindingFill);
    double X = m_arrowPosition < 0 ? s + bw / 2 : double(m_arrowPosition);
    X = std::min(X, xr - r - a / 2);
    X = std::max(X, s + r + a / 2);
    path.moveTo(s + r, s);
    if (m_arrowSide == 1) {
        path.lineTo(X - a / 2, s);
        path.lineTo(X - a / 2 + a / 6, s);
        path.quadTo(X - a / 4, s / 2, X, a / 6);
        path.quadTo(X + a / 4, s / 2, X + a / 2 - a / 6, s);
        path.lineTo(xr - r, s);
        path.quadTo(xr, s, xr, s + r);
        path.lineTo(xr, B - r);
        path.quadTo(xr, B, xr - r, B);
        path.lineTo(s + r, B);
        path.quadTo(s, B, s, B - r);
        path.lineTo(s, s + r);
        path.quadTo(s, s, s + r, s);
    } else {
        path.lineTo(xr - r, s);
        path.quadTo(xr, s, xr, s + r);
        path.lineTo(xr, B - r);
        path.quadTo(xr, B, xr - r, B);
        path.lineTo(X + a / 2 - a / 6, B);
        path.quadTo(X + a / 4, (B + H1) / 2, X, H1 - a / 6);
        path.quadTo(X - a / 4, (B + H1) / 2, X - a / 2 + a / 6, B);
        path.lineTo(s + r, B);
        path.quadTo(s, B, s, B - r);
        path.lineTo(s, s + r);
        path.quadTo(s, s, s + r, s);
    }
    path.closeSubpath();
    return path;
}

void FloatPanel::updateShadowCache()
{
    if (!m_shadowCache || m_shadowCacheRect == rect())
        return;
    m_shadowCacheRect = rect();
    const QPainterPath path = buildShape(rect());
    m_shadowCache->generateShadowCache(path, m_shadowSize, m_backgroundColor);
    if (isWindow())
        ZorWidget::ApplyBodyMask(this, path, m_composited);
}

bool FloatPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_attachedWidget && m_attachedWidget->isEnabled() && m_displayEnable) {
        switch (event->type()) {
        case QEvent::Enter:
            m_attachedHovered = true;
            prepareRefreshVisible();
            break;
        case QEvent::Leave:
        case QEvent::Hide:
        case QEvent::Close:
            m_attachedHovered = false;
            prepareRefreshVisible();
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void FloatPanel::forwardKey(QKeyEvent *event)
{
    QWidget *target = m_attachedWidget ? m_attachedWidget->window() : parentWidget();
    if (target)
        QApplication::sendEvent(target, event);
    event->ignore();
}

void FloatPanel::keyPressEvent(QKeyEvent *event)
{
    forwardKey(event);
}

void FloatPanel::keyReleaseEvent(QKeyEvent *event)
{
    forwardKey(event);
}

void FloatPanel::enterEvent(QEvent *event)
{
    m_selfHovered = true;
    prepareRefreshVisible();
    QMainWindow::enterEvent(event);
}

void FloatPanel::leaveEvent(QEvent *event)
{
    m_selfHovered = false;
    prepareRefreshVisible();
    QMainWindow::leaveEvent(event);
}

void FloatPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    updateShadowCache();
    if (m_shadowCache)
        m_shadowCache->paintTo(&painter);
}

void FloatPanel::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
