#include "actionsbar.h"

#include "actionsbaritems.h"
#include "zorshadow.h"
#include "zorstyletheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWheelEvent>

ActionsBarLayer::ActionsBarLayer(ActionsBar *bar)
    : QFrame(bar)
    , m_bar(bar)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    m_layerLayout = new QVBoxLayout(this);
    m_layerLayout->setSpacing(0);
    m_layerLayout->setContentsMargins(m_shadowSize, m_shadowSize, m_shadowSize, m_shadowSize);
    m_mainWidget = new QWidget(this);
    m_mainWidget->setObjectName(QStringLiteral("MainWidget"));
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    // The panel counts while the bar is still hidden, so sizes can be worked
    // out before the bar is first shown.
    policy.setRetainSizeWhenHidden(true);
    m_mainWidget->setSizePolicy(policy);
    m_mainWidget->setAttribute(Qt::WA_StyledBackground);
    m_rowLayout = new QHBoxLayout(m_mainWidget);
    m_rowLayout->setSpacing(0);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_layerLayout->addWidget(m_mainWidget);
    m_shadowCache = new ZorShadowCache;
}

ActionsBarLayer::~ActionsBarLayer()
{
    delete m_shadowCache;
}

void ActionsBarLayer::setShadowSize(int size)
{
    if (size == m_shadowSize)
        return;
    m_shadowSize = size;
    m_layerLayout->setContentsMargins(size, size, size, size);
    m_shadowRect = QRect();
    updateShadowCache();
    update();
}

void ActionsBarLayer::setBorderRadius(int radius)
{
    if (radius == m_borderRadius)
        return;
    m_borderRadius = radius;
    m_shadowRect = QRect();
    updateShadowCache();
    update();
}

void ActionsBarLayer::addWidget(QWidget *widget, QWidget *before)
{
    if (before) {
        const int index = std::max(0, m_rowLayout->indexOf(before));
        m_rowLayout->insertWidget(index, widget, 0, Qt::AlignHCenter);
    } else {
        m_rowLayout->addWidget(widget, 0, Qt::AlignHCenter);
    }
    m_rowWidgets.append(widget);
}

void ActionsBarLayer::addVerticalWidget(QWidget *widget, bool onTop)
{
    if (onTop)
        m_layerLayout->insertWidget(0, widget, 0);
    else
        m_layerLayout->addWidget(widget, 0);
    m_verticalWidgets.append(widget);
}

QList<QWidget *> ActionsBarLayer::verticalWidgets() const
{
    QList<QWidget *> rows;
    for (const QPointer<QWidget> &row : m_verticalWidgets) {
        if (row)
            rows << row;
    }
    return rows;
}

void ActionsBarLayer::takeRowWidget(QWidget *widget)
{
    m_rowWidgets.removeOne(widget);
    m_rowLayout->removeWidget(widget);
    if (widget == m_advancedButton)
        m_advancedButton = nullptr;
}

bool ActionsBarLayer::removeWidget(QWidget *widget)
{
    if (!m_rowWidgets.contains(widget))
        return false;
    takeRowWidget(widget);
    widget->deleteLater();
    return true;
}

void ActionsBarLayer::clearAllWidget()
{
    while (!m_rowWidgets.isEmpty()) {
        QWidget *widget = m_rowWidgets.last();
        takeRowWidget(widget);
        widget->hide();
        widget->deleteLater();
    }
}

void ActionsBarLayer::setWidgetToAdvanced(QWidget *widget, bool advanced)
{
    widget->setProperty("PloverAdvanced", advanced);
    if (advanced && m_advancedType == AdvancedDisplayCollapsed)
        widget->hide();
}

void ActionsBarLayer::setAdvancedDisplayType(ActionsBarAdvancedDisplayType type)
{
    m_advancedType = type;
    for (QWidget *widget : qAsConst(m_rowWidgets)) {
        const QVariant advanced = widget->property("PloverAdvanced");
        if (!advanced.isValid())
            continue;
        if (type == AdvancedDisplayCollapsed)
            widget->setVisible(!advanced.toBool());
        else
            widget->show();
    }
    refreshAdvancedButton();
}

void ActionsBarLayer::refreshAdvancedButton()
{
    if (!m_advancedButton)
        return;
    if (m_advancedType == AdvancedDisplayAll) {
        m_advancedButton->hide();
        return;
    }
    m_advancedButton->show();
    m_advancedButton->setIcon(m_advancedType == AdvancedDisplayExpanded);
}

void ActionsBarLayer::setAdvancedButton(const QChar &, const QChar &, AdvancedLabel *button)
{
    m_advancedButton = button;
    refreshAdvancedButton();
}

QSize ActionsBarLayer::adjustedSizeHint() const
{
    const QSize hint = sizeHint();
    return QSize(hint.width(), std::max(minimumHeight(), hint.height()));
}

void ActionsBarLayer::reAdjustSize()
{
    // A hidden bar gets no layout requests: drop sizes cached before its
    // rows changed.
    m_rowLayout->invalidate();
    m_mainWidget->updateGeometry();
    m_layerLayout->invalidate();
    const QSize target = adjustedSizeHint();
    if (size() == target && minimumSize() == target && maximumSize() == target)
        return;
    resize(target);
    setFixedSize(target);
}

void ActionsBarLayer::updateShadowCache()
{
    if (!m_shadowCache)
        return;
    const QRect r(0, 0, width() - 1, height() - 1);
    if (r == m_shadowRect)
        return;
    m_shadowRect = r;
    if (width() - 1 < 0 || height() - 1 < 0)
        return;
    const double s = m_shadowSize;
    QPainterPath path;
    path.addRoundedRect(QRectF(s, s, width() - 2 * s, height() - 2 * s), m_borderRadius, m_borderRadius);
    m_shadowCache->generateShadowCache(path, m_shadowSize, ZorStyleTheme::instance()->color("surface/surface"));
}

bool ActionsBarLayer::event(QEvent *event)
{
    const bool handled = QFrame::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        const QSize target = adjustedSizeHint();
        if (!(size() == target && minimumSize() == target && maximumSize() == target))
            m_bar->prepareReAdjustSize(false);
    }
    return handled;
}

void ActionsBarLayer::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    updateShadowCache();
    m_shadowCache->paintTo(&painter);
    painter.end();
    QFrame::paintEvent(event);
}

void ActionsBarLayer::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    updateShadowCache();
}

void ActionsBarLayer::wheelEvent(QWheelEvent *event)
{
    m_bar->emitWheel(event);
}

void ActionsBarLayer::mousePressEvent(QMouseEvent *event) { event->accept(); }
void ActionsBarLayer::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }
void ActionsBarLayer::mouseMoveEvent(QMouseEvent *event) { event->accept(); }

void ActionsBarLayer::enterEvent(QEvent *event)
{
    m_hovered = true;
    QFrame::enterEvent(event);
}

void ActionsBarLayer::leaveEvent(QEvent *event)
{
    m_hovered = false;
    QFrame::leaveEvent(event);
}

void ActionsBarLayer::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
