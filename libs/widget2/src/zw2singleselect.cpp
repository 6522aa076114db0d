#include "zw2singleselect.h"

#include "zw2buttoninteraction.h"
#include "zw2hovercrossfade_p.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <cmath>

namespace ZorWidget2 {

namespace {

QRectF lerp(const QRectF &a, const QRectF &b, double t)
{
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t,
                  a.width() + (b.width() - a.width()) * t, a.height() + (b.height() - a.height()) * t);
}

} // namespace

SingleSelect::SingleSelect(QWidget *parent)
    : BaseWidget(parent),
      m_selectionAnimation(new QPropertyAnimation(this, "selectionProgress", this)),
      m_hoverFade(new Internal::HoverCrossfade(this))
{
    m_selectionAnimation->setDuration(180);
    m_selectionAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    setAccessibleName(tr("Single select"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_selectionAnimation, &QPropertyAnimation::finished, this, [this] { m_previousIndex = -1; });
    updateMetrics();
}

void SingleSelect::addItem(const QString &text, const QVariant &value)
{
    m_options.append({text, value});
    if (m_currentIndex < 0) {
        m_currentIndex = 0;
        m_value = value;
        setAccessibleDescription(text);
    }
    updateMetrics();
}

void SingleSelect::setValue(const QVariant &value)
{
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options[i].value == value) {
            selectIndex(i, true);
            return;
        }
    }
}

void SingleSelect::selectIndex(int index, bool animate)
{
    if (index < 0 || index >= m_options.size() || index == m_currentIndex)
        return;
    m_selectionAnimation->stop();
    m_previousIndex = m_currentIndex;
    m_currentIndex = index;
    m_value = m_options[index].value;
    setAccessibleDescription(m_options[index].text);
    if (animate && AnimationEnable() && isVisible() && m_previousIndex >= 0) {
        setSelectionProgress(0);
        m_selectionAnimation->setStartValue(0.0);
        m_selectionAnimation->setEndValue(1.0);
        m_selectionAnimation->start();
    } else {
        m_previousIndex = -1;
        setSelectionProgress(1);
    }
    update();
    Q_EMIT sigValueChanged(m_value);
}

void SingleSelect::updateAccessibleDescription()
{
    setAccessibleDescription(m_currentIndex >= 0 ? m_options[m_currentIndex].text : QString());
}

void SingleSelect::updateMetrics()
{
    setFixedSize(sizeHint());
}

QVector<QRectF> SingleSelect::itemRects(int chosen) const
{
    const double r = PixelRatio();
    QFont normal = font();
    normal.setPixelSize(qMax(1, qRound(12.897 * r)));
    normal.setWeight(50);
    QFont medium = normal;
    medium.setWeight(57);
    const QFontMetricsF normalMetrics(normal), mediumMetrics(medium);
    QVector<QRectF> rects;
    double x = 0;
    for (int i = 0; i < m_options.size(); ++i) {
        const double text = qMax(normalMetrics.horizontalAdvance(m_options[i].text),
                                 mediumMetrics.horizontalAdvance(m_options[i].text));
        const double width = text + (i == chosen ? 18 : 12) * r;
        rects.append(QRectF(x, 0, width, 24 * r));
        x += width + 3 * r;
    }
    return rects;
}

bool SingleSelect::isSliding() const
{
    return m_previousIndex >= 0 && m_previousIndex < m_options.size() && m_selectionProgress < 1;
}

QVector<QRectF> SingleSelect::displayItemRects() const
{
    const QVector<QRectF> current = itemRects(m_currentIndex);
    if (!isSliding())
        return current;
    const QVector<QRectF> previous = itemRects(m_previousIndex);
    QVector<QRectF> shown;
    for (int i = 0; i < current.size(); ++i)
        shown.append(lerp(previous[i], current[i], m_selectionProgress));
    return shown;
}

int SingleSelect::indexAt(const QPointF &position) const
{
    const QVector<QRectF> rects = displayItemRects();
    for (int i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(position))
            return i;
    }
    return -1;
}

void SingleSelect::setHoveredIndex(int index, bool animate)
{
    m_hoverFade->setHovered(index, animate);
}

void SingleSelect::setSelectionProgress(double progress)
{
    progress = qBound(0.0, progress, 1.0);
    if (progress == m_selectionProgress || qFuzzyCompare(progress, m_selectionProgress))
        return;
    m_selectionProgress = progress;
    update();
}

void SingleSelect::setHoverProgress(double progress)
{
    progress = qBound(0.0, progress, 1.0);
    if (progress == m_hoverProgress || qFuzzyCompare(progress, m_hoverProgress))
        return;
    m_hoverProgress = progress;
    update();
}

QSize SingleSelect::sizeHint() const
{
    const double r = PixelRatio();
    if (m_options.isEmpty())
        return QSize(0, qRound(24 * r));
    return QSize(int(std::ceil(itemRects(m_currentIndex).last().right())), qRound(24 * r));
}

void SingleSelect::onPixelRatioChanged()
{
    updateMetrics();
}

void SingleSelect::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        BaseWidget::mousePressEvent(event);
        return;
    }
    m_focusVisible = false;
    setFocus(Qt::MouseFocusReason);
    m_pressedIndex = indexAt(event->localPos());
    update();
    if (m_pressedIndex >= 0)
        event->accept();
    else
        BaseWidget::mousePressEvent(event);
}

void SingleSelect::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_pressedIndex < 0) {
        BaseWidget::mouseReleaseEvent(event);
        return;
    }
    const int index = indexAt(event->localPos());
    const int pressed = m_pressedIndex;
    m_pressedIndex = -1;
    if (isEnabled() && index == pressed)
        selectIndex(index, true);
    update();
    event->accept();
}

void SingleSelect::mouseMoveEvent(QMouseEvent *event)
{
    setHoveredIndex(isEnabled() ? indexAt(event->localPos()) : -1, true);
    BaseWidget::mouseMoveEvent(event);
}

void SingleSelect::leaveEvent(QEvent *event)
{
    setHoveredIndex(-1, true);
    BaseWidget::leaveEvent(event);
}

void SingleSelect::keyPressEvent(QKeyEvent *event)
{
    if (!isEnabled() || m_options.isEmpty()) {
        BaseWidget::keyPressEvent(event);
        return;
    }
    const int last = m_options.size() - 1;
    int target;
    switch (event->key()) {
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = last;
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        target = m_currentIndex < 0 ? 0 : qMax(0, m_currentIndex - 1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        target = qMin(last, m_currentIndex + 1);
        break;
    default:
        BaseWidget::keyPressEvent(event);
        return;
    }
    selectIndex(target, true);
    event->accept();
}

void SingleSelect::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    m_focusVisible = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    update();
    BaseWidget::focusInEvent(event);
}

void SingleSelect::focusOutEvent(QFocusEvent *event)
{
    m_focusVisible = false;
    m_pressedIndex = -1;
    update();
    BaseWidget::focusOutEvent(event);
}

void SingleSelect::changeEvent(QEvent *event)
{
    BaseWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        updateMetrics();
        break;
    case QEvent::StyleChange:
        update();
        break;
    case QEvent::EnabledChange:
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (!isEnabled()) {
            m_selectionAnimation->stop();
            m_previousIndex = -1;
            setSelectionProgress(1);
            m_pressedIndex = -1;
            if (m_hoverFade->hovered() >= 0)
                m_hoverFade->clear();
        }
        update();
        break;
    default:
        break;
    }
}

void SingleSelect::paintEvent(QPaintEvent *)
{
    if (m_options.isEmpty())
        return;
    const SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    const double base = isEnabled() ? 1.0 : 0.5;
    const QVector<QRectF> shown = displayItemRects();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    auto hoverFill = [&](int index, double weight) {
        if (index < 0 || index >= shown.size() || index == m_currentIndex || weight <= 0)
            return;
        painter.setOpacity(base * weight);
        painter.setBrush(theme.surfaceSecondary);
        painter.drawRoundedRect(shown[index], 6 * r, 6 * r);
    };
    if (m_hoverFade->previous() != m_hoverFade->hovered())
        hoverFill(m_hoverFade->previous(), 1 - m_hoverProgress);
    hoverFill(m_hoverFade->hovered(), m_hoverProgress);

    QRectF pill;
    if (m_currentIndex >= 0) {
        pill = shown[m_currentIndex];
        if (isSliding())
            pill = lerp(itemRects(m_previousIndex)[m_previousIndex], itemRects(m_currentIndex)[m_currentIndex],
                        m_selectionProgress);
        painter.setOpacity(base);
        painter.setBrush(theme.surfaceQuaternary);
        painter.drawRoundedRect(pill, 6 * r, 6 * r);
    }

    QFont normal = font();
    normal.setPixelSize(qMax(1, qRound(12.897 * r)));
    normal.setWeight(50);
    QFont medium = normal;
    medium.setWeight(57);
    for (int i = 0; i < m_options.size(); ++i) {
        double w = i == m_currentIndex ? 1.0 : 0.0;
        if (isSliding()) {
            if (i == m_currentIndex)
                w = m_selectionProgress;
            else if (i == m_previousIndex)
                w = 1 - m_selectionProgress;
        }
        painter.setPen(Internal::ButtonInteraction::blendColor(theme.muted, theme.foreground, w));
        if (1 - w > 0) {
            painter.setOpacity(base * (1 - w));
            painter.setFont(normal);
            painter.drawText(shown[i], Qt::AlignCenter | Qt::TextSingleLine, m_options[i].text);
        }
        if (w > 0) {
            painter.setOpacity(base * w);
            painter.setFont(medium);
            painter.drawText(shown[i], Qt::AlignCenter | Qt::TextSingleLine, m_options[i].text);
        }
    }

    if (m_focusVisible && isEnabled() && m_currentIndex >= 0) {
        const double pw = qMax(r, 1.0);
        painter.setOpacity(base);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme.focus, pw));
        painter.drawRoundedRect(pill.adjusted(pw / 2, pw / 2, -pw / 2, -pw / 2), 6 * r, 6 * r);
    }
}

} // namespace ZorWidget2
