#include "qrcodewidget.h"

#include "qrcodepopupwidget.h"
#include "zormonitors.h"

#include <trigergraphicscene.h>
#include <zorstyletheme.h>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

QRCodeWidget::QRCodeWidget(const QRect &codeRect, const QString &text, double pixelRatio, CodeType type,
                           QWidget *parent)
    : QWidget(parent), m_text(text), m_pixelRatio(pixelRatio), m_type(type)
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kHideDelayMs);
    connect(&m_hideTimer, &QTimer::timeout, this, &QRCodeWidget::hidePopup);
    const int side = qRound(32 * pixelRatio);
    setFixedSize(side, side);
    const int left = (codeRect.left() + codeRect.right()) / 2 - (side - 1) / 2;
    const int top = (codeRect.top() + codeRect.bottom()) / 2 - (side - 1) / 2;
    m_markerRect = QRect(left, top, side, side);
    setGeometry(m_markerRect);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    AppleStyleParams params;
    params.qssFiles = QStringList{QStringLiteral(":/qss/QRCodeWidget")};
    params.pixelRatio = pixelRatio;
    params.addCommonQss = false;
    ZorStyleTheme::instance()->appleStyleTo(this, params);
}

void QRCodeWidget::setIndicatorColor(const QColor &color)
{
    m_indicatorColor = color;
    update();
}

void QRCodeWidget::setIndicatorBorderColor(const QColor &color)
{
    m_indicatorBorderColor = color;
    update();
}

void QRCodeWidget::setIndicatorDiameter(int diameter)
{
    m_indicatorDiameter = diameter;
    update();
}

void QRCodeWidget::setIndicatorBorderWidth(int width)
{
    m_indicatorBorderWidth = width;
    update();
}

void QRCodeWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int a = indicatorSide();
    const int left = (width() - 1) / 2 - (a - 1) / 2;
    const int top = (height() - 1) / 2 - (a - 1) / 2;
    const QRect outer(left, top, a, a);
    painter.setBrush(m_indicatorBorderColor);
    painter.drawEllipse(outer);
    painter.setBrush(m_indicatorColor);
    const int b = m_indicatorBorderWidth;
    painter.drawEllipse(outer.adjusted(b, b, -b, -b));
}

QRect QRCodeWidget::indicatorVisualRectInScene() const
{
    const int a = indicatorSide();
    const int left = (m_markerRect.left() + m_markerRect.right()) / 2 - (a - 1) / 2;
    const int top = (m_markerRect.top() + m_markerRect.bottom()) / 2 - (a - 1) / 2;
    return QRect(left, top, a, a);
}

void QRCodeWidget::setPopup(QRCodePopupWidget *popup, TrigerGraphicsProxyWidget *proxy)
{
    m_popup = popup;
    m_popupProxy = proxy;
    if (!popup)
        return;
    connect(popup, &QRCodePopupWidget::sigMouseEnter, this, &QRCodeWidget::cancelHideTimer);
    connect(popup, &QRCodePopupWidget::sigMouseLeave, this, &QRCodeWidget::hidePopupDelayed);
    connect(popup, &QRCodePopupWidget::sigClose, this, [this] {
        closedByUser = true;
        hidePopup();
    });
    connect(popup, &QRCodePopupWidget::sigActionFinish, this, &QRCodeWidget::sigActionFinish);
}

void QRCodeWidget::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    if (closedByUser)
        return;
    m_hideTimer.stop();
    showPopup();
}

void QRCodeWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (m_persistentPopupMode)
        return;
    closedByUser = false;
    m_hideTimer.start();
}

void QRCodeWidget::showPopup()
{
    if (!m_popup || !m_popupProxy)
        return;
    if (m_persistentPopupMode && closedByUser)
        return;
    const bool wasHidden = !m_popupProxy->isVisible();
    m_popup->refreshLayout();
    updatePopupPosition();
    m_popup->show();
    m_popup->raise();
    m_popupProxy->setVisible(true);
    m_popupProxy->setZValue(262244);
    if (wasHidden)
        Q_EMIT sigPopupVisibleChanged(true);
}

void QRCodeWidget::hidePopup()
{
    if (!m_popupProxy)
        return;
    const bool wasVisible = m_popupProxy->isVisible();
    m_popupProxy->setVisible(false);
    if (m_popup)
        m_popup->hide();
    if (wasVisible)
        Q_EMIT sigPopupVisibleChanged(false);
}

void QRCodeWidget::hidePopupDelayed()
{
    if (!m_persistentPopupMode)
        m_hideTimer.start();
}

void QRCodeWidget::setPersistentPopupMode(bool on)
{
    m_persistentPopupMode = on;
    if (on)
        m_hideTimer.stop();
    else
        closedByUser = false;
}

QRect QRCodeWidget::popupBounds(const QRect &dot) const
{
    QGraphicsScene *scene = m_popupProxy ? m_popupProxy->scene() : nullptr;
    if (!scene)
        return QRect();
    QGraphicsView *view = scene->views().isEmpty() ? nullptr : scene->views().first();
    if (view) {
        const QPoint global = view->mapToGlobal(view->mapFromScene(QPointF(dot.center())));
        if (const QRect g = ZorMonitors::at(global).geometry; !g.isEmpty()) {
            const QPoint a = view->mapToScene(view->mapFromGlobal(g.topLeft())).toPoint();
            const QPoint b = view->mapToScene(view->mapFromGlobal(g.bottomRight())).toPoint();
            const QRect bound = QRect(a, b).normalized();
            if (!bound.isNull())
                return bound;
        }
    }
    const QRectF s = scene->sceneRect();
    const int left = qRound(s.left());
    const int top = qRound(s.top());
    return QRect(QPoint(left, top), QPoint(left + int(s.width()) - 1, top + int(s.height()) - 1));
}

void QRCodeWidget::updatePopupPosition()
{
    if (!m_popup || !m_popupProxy)
        return;
    const QRect dot = indicatorVisualRectInScene();
    const int a = indicatorSide();
    const int dl = dot.left();
    const int dt = dot.top();
    const int dr = dl + a - 1;
    const int db = dt + a - 1;
    const int m = m_popup->shadowMargin();
    const QSize content = m_popup->contentSize();
    double x = dr + 1 - m;
    double y = dt - m;
    if (m_persistentPopupMode) {
        x = (dl + dr) / 2 - content.width() / 2.0 - m;
        y = (dt + db) / 2 - content.height() / 2.0 - m;
    }
    const QRect bound = popupBounds(dot);
    if (!bound.isNull()) {
        const int cardRight = qRound(x) + m + content.width() - 1;
        if (cardRight > bound.right())
            x -= cardRight - bound.right();
        const int cardLeft = qRound(x) + m;
        if (cardLeft < bound.left())
            x += bound.left() - cardLeft;
        const int cardBottom = qRound(y) + m + content.height() - 1;
        if (cardBottom > bound.bottom())
            y -= cardBottom - bound.bottom();
        const int cardTop = qRound(y) + m;
        if (cardTop < bound.top())
            y += bound.top() - cardTop;
    }
    m_popupProxy->setPos(x, y);
}
