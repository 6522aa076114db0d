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
    m_rowsLayout = new QVBoxLayout(m_mainWidget);
    m_rowsLayout->setSpacing(0);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    fillRows({});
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
    // Before a widget of another layer (or none): first.
    const int index = before ? std::max(0, m_rowWidgets.indexOf(before)) : m_rowWidgets.size();
    m_rowWidgets.insert(index, widget);
    // One row again; the next size adjustment wraps it where it must.
    fillRows({});
}

int ActionsBarLayer::itemWidth(QWidget *widget) const
{
    for (QHBoxLayout *row : m_rows) {
        const int index = row->indexOf(widget);
        if (index < 0)
            continue;
        QLayoutItem *item = row->itemAt(index);
        return item->isEmpty() ? 0 : item->sizeHint().width();
    }
    return 0;
}

// Greedy: each row takes widgets while they fit in the wrap width, less the
// shadow and the panel's own margins; a widget wider than that still gets
// a row of its own.
QVector<int> ActionsBarLayer::wrappedRowStarts() const
{
    QVector<int> starts;
    if (m_wrapWidth <= 0)
        return starts;
    const QMargins outer = m_layerLayout->contentsMargins();
    const int panelChrome = m_mainWidget->sizeHint().width() - m_rowsLayout->sizeHint().width();
    const int room = m_wrapWidth - outer.left() - outer.right() - std::max(0, panelChrome);
    int used = 0;
    for (int i = 0; i < m_rowWidgets.size(); ++i) {
        const int w = itemWidth(m_rowWidgets.at(i));
        if (used > 0 && used + w > room) {
            starts.append(i);
            used = 0;
        }
        used += w;
    }
    return starts;
}

void ActionsBarLayer::fillRows(const QVector<int> &starts)
{
    for (QHBoxLayout *row : qAsConst(m_rows)) {
        for (QWidget *widget : qAsConst(m_rowWidgets))
            row->removeWidget(widget);
    }
    while (m_rows.size() > starts.size() + 1)
        delete m_rows.takeLast();
    while (m_rows.size() < starts.size() + 1) {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        row->setContentsMargins(0, 0, 0, 0);
        // Room left in a short row stays at its end, not between buttons.
        row->addStretch(1);
        m_rowsLayout->addLayout(row);
        m_rows.append(row);
    }
    m_rowStarts = starts;
    int rowIndex = 0;
    for (int i = 0; i < m_rowWidgets.size(); ++i) {
        while (rowIndex < starts.size() && i >= starts.at(rowIndex))
            ++rowIndex;
        QHBoxLayout *row = m_rows.at(rowIndex);
        row->insertWidget(row->count() - 1, m_rowWidgets.at(i), 0, Qt::AlignHCenter);
    }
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
    for (QHBoxLayout *row : qAsConst(m_rows))
        row->removeWidget(widget);
    fillRows({});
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
    return QSize(hint.width(), std::max(m_minHeight, hint.height()));
}

void ActionsBarLayer::reAdjustSize()
{
    // A hidden bar gets no layout requests: drop sizes cached before its
    // rows changed.
    auto invalidateRows = [this] {
        for (QHBoxLayout *row : qAsConst(m_rows))
            row->invalidate();
        m_rowsLayout->invalidate();
        m_mainWidget->updateGeometry();
        m_layerLayout->invalidate();
    };
    invalidateRows();
    const QVector<int> starts = wrappedRowStarts();
    if (starts != m_rowStarts) {
        fillRows(starts);
        invalidateRows();
    }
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
    m_shadowCache->generateShadowCache(bodyPath(), m_shadowSize, ZorStyleTheme::instance()->color("surface/surface"));
}

QPainterPath ActionsBarLayer::bodyPath() const
{
    const double s = m_shadowSize;
    QPainterPath path;
    path.addRoundedRect(QRectF(s, s, width() - 2 * s, height() - 2 * s), m_borderRadius, m_borderRadius);
    return path;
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
