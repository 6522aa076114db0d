#include "floatpanelhosts.h"

#include "floatpanel.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The hosts share one attach step; only the push-button host detaches the
// panel it replaces, the others leave it attached.
void attachPanel(QWidget *host, QPointer<FloatPanel> &slot, FloatPanel *panel, bool detachPrevious)
{
    if (slot) {
        QObject::disconnect(slot, nullptr, host, nullptr);
        if (detachPrevious)
            slot->detachFromAttachedWidget();
    }
    slot = panel;
    if (panel)
        panel->setAttachParentWidget(host);
}

const char kTransparentHandle[] = "QScrollBar::handle:vertical{background:transparent;}";

} // namespace

ButtonWithFloatPanel::ButtonWithFloatPanel(QWidget *parent)
    : QPushButton(parent)
{
    setCheckable(true);
}

ButtonWithFloatPanel::~ButtonWithFloatPanel()
{
    if (FloatPanel *panel = m_panel) {
        disconnect(panel, nullptr, this, nullptr);
        panel->detachFromAttachedWidget();
        panel->hide();
        panel->setParent(nullptr);
        panel->deleteLater();
        m_panel = nullptr;
    }
}

void ButtonWithFloatPanel::setPanel(FloatPanel *panel)
{
    attachPanel(this, m_panel, panel, true);
}

void ButtonWithFloatPanel::setDispalyArrow(bool display)
{
    if (m_displayArrow == display)
        return;
    m_displayArrow = display;
    update();
}

void ButtonWithFloatPanel::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (!m_displayArrow || (isCheckable() && !isChecked()))
        return;
    const double m = std::min(width(), height());
    const double e = 0.2 * m;
    const double margin = 0.05 * m;
    const QPointF p(width() - 1 - e - margin, height() - 1 - e - margin);
    const QPointF triangle[3] = {p, p + QPointF(e, 0), p + QPointF(e / 2, 0.6 * e)};
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(triangle, 3);
}

IconButtonWithFloatPanel::IconButtonWithFloatPanel(QWidget *parent)
    : ZorIconButton(parent)
{
    setCheckable(true);
}

void IconButtonWithFloatPanel::setPanel(FloatPanel *panel)
{
    attachPanel(this, m_panel, panel, false);
}

IconLabelWithFloatPanel::IconLabelWithFloatPanel(QWidget *parent)
    : ZorIconLabel(parent)
{
}

void IconLabelWithFloatPanel::setPanel(FloatPanel *panel)
{
    attachPanel(this, m_panel, panel, false);
}

DotLabelWidthFloatPanel::DotLabelWidthFloatPanel(QWidget *parent)
    : ZorIconLabel(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setIconChar(QChar(0xE65C));
}

void DotLabelWidthFloatPanel::setPanel(FloatPanel *panel)
{
    attachPanel(this, m_panel, panel, false);
}

void DotLabelWidthFloatPanel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

LabelWidthFloatPanel::LabelWidthFloatPanel(QWidget *parent)
    : QLabel(parent)
{
}

void LabelWidthFloatPanel::setPanel(FloatPanel *panel)
{
    attachPanel(this, m_panel, panel, false);
}

WidgetWithFloatPanel::WidgetWithFloatPanel(QWidget *parent)
    : QWidget(parent)
{
}

void WidgetWithFloatPanel::setPanel(FloatPanel *panel)
{
    attachPanel(this, m_panel, panel, false);
}

FloatPanelDividerLine::FloatPanelDividerLine(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Maximum);
}

void FloatPanelDividerLine::setDashLength(double value)
{
    if (qFuzzyCompare(m_dashLength, value))
        return;
    m_dashLength = value;
    update();
}

void FloatPanelDividerLine::setGapLength(double value)
{
    if (qFuzzyCompare(m_gapLength, value))
        return;
    m_gapLength = value;
    update();
}

void FloatPanelDividerLine::setLineWidth(double value)
{
    if (qFuzzyCompare(m_lineWidth, value))
        return;
    m_lineWidth = value;
    updateGeometry();
    update();
}

void FloatPanelDividerLine::setHorizontalPadding(double value)
{
    if (qFuzzyCompare(m_horizontalPadding, value))
        return;
    m_horizontalPadding = value;
    updateGeometry();
    update();
}

void FloatPanelDividerLine::setVerticalPadding(double value)
{
    if (qFuzzyCompare(m_verticalPadding, value))
        return;
    m_verticalPadding = value;
    updateGeometry();
    update();
}

QSize FloatPanelDividerLine::sizeHint() const
{
    return QSize(int(2 * m_horizontalPadding + 32), int(2 * m_verticalPadding + m_lineWidth));
}

void FloatPanelDividerLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double w = std::max(1.0, m_lineWidth);
    QPen pen(palette().color(QPalette::WindowText), m_lineWidth, Qt::CustomDashLine, Qt::FlatCap);
    pen.setDashPattern({m_dashLength / w, m_gapLength / w});
    painter.setPen(pen);
    const int y = height() / 2;
    painter.drawLine(int(m_horizontalPadding), y, width() - int(m_horizontalPadding), y);
}

ZorSplitLine::ZorSplitLine(QWidget *parent)
    : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ZorSplitLine::setVerticalMargin(int margin)
{
    m_verticalMargin = margin;
    setMinimumHeight(2 * m_verticalMargin + m_lineWidth);
}

void ZorSplitLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(m_lineColor, m_lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int y = height() / 2;
    painter.drawLine(m_horizontalMargin, y, width() - m_horizontalMargin, y);
}

AttachScrollWhenHover::AttachScrollWhenHover(QAbstractScrollArea *area)
    : QObject(area)
{
    if (area && area->verticalScrollBar())
        area->verticalScrollBar()->setStyleSheet(QLatin1String(kTransparentHandle));
    if (area)
        area->installEventFilter(this);
}

AttachScrollWhenHover::~AttachScrollWhenHover()
{
    if (parent())
        parent()->removeEventFilter(this);
}

bool AttachScrollWhenHover::eventFilter(QObject *watched, QEvent *event)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(watched);
    if (area && watched == parent() && area->verticalScrollBar()) {
        if (event->type() == QEvent::Enter)
            area->verticalScrollBar()->setStyleSheet(QString());
        else if (event->type() == QEvent::Leave)
            area->verticalScrollBar()->setStyleSheet(QLatin1String(kTransparentHandle));
    }
    return false;
}

BubbleFrame::BubbleFrame(const QRect &anchor, QWidget *parent)
    : QWidget(parent)
    , m_anchor(anchor)
{
    m_pixelRatio = getPixelRatio(anchor.center());
    m_pointerWidth = int(16 * m_pixelRatio);
    m_gap = int(10 * m_pixelRatio);
    setWindowFlags(Qt::FramelessWindowHint);
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    m_fillColor = theme->color(theme->ColorBg0);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(600, 400);
    m_content = new QFrame(this);
    m_content->setGeometry(50, 50, 500, 300);
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Hello"), m_content));
    layout->addWidget(new QPushButton(tr("Click me"), m_content));
    afterLayout();
}

void BubbleFrame::afterLayout()
{
    const int a = m_pointerWidth;
    const int b = m_gap;
    const double k = 6 * m_pixelRatio;
    m_content->setGeometry(QRect(QPoint(a + b, a + b), m_content->sizeHint()));
    const QRectF body(QPointF(m_content->geometry().topLeft() - QPoint(a, a)),
                      QPointF(m_content->geometry().bottomRight() + QPoint(a, a)));
    QPainterPath bodyPath;
    bodyPath.addRoundedRect(body, k, k);
    const double yb = body.bottom();
    const double c = body.center().x();
    QPainterPath pointer;
    pointer.moveTo(c - k, yb);
    pointer.lineTo(c - 0.2 * k, yb + 0.8 * k);
    pointer.quadTo(c - 0.15 * k, yb + 0.9 * k, c, yb + k);
    pointer.quadTo(c + 0.15 * k, yb + 0.9 * k, c + 0.2 * k, yb + 0.8 * k);
    pointer.lineTo(c + k, yb);
    pointer.closeSubpath();
    m_outline = bodyPath.united(pointer);
    const int w = int(body.width() + 2 * b);
    const int h = int(body.height() + 2 * b);
    const int left = int(m_anchor.center().x() - w / 2.0);
    const int bottom = int(m_anchor.center().y() - 6 * m_pixelRatio);
    setGeometry(QRect(left, bottom - h + 1, w, h));
}

void BubbleFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_borderColor, m_pixelRatio, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(m_fillColor);
    painter.drawPath(m_outline);
}
