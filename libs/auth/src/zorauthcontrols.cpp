#include "zorauthcontrols_p.h"

#include "zorpixelratio.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

SegmentedControl::SegmentedControl(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, true);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_pixelRatio = getPixelRatio(this);
    setupLayoutAndStyle();
    initializeSlider();
}

void SegmentedControl::setupLayoutAndStyle()
{
    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(int(24 * m_pixelRatio));
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void SegmentedControl::initializeSlider()
{
    m_slider = new QWidget(this);
    m_slider->setObjectName(QStringLiteral("slider"));
    m_slider->setAttribute(Qt::WA_StyledBackground, true);
    m_slider->setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_slider->hide();
    m_animation = new QPropertyAnimation(m_slider, "geometry", this);
    m_animation->setDuration(350);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QPropertyAnimation::valueChanged, this, &SegmentedControl::repaintSlide);
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        ensureProperLayering();
        update();
    });
}

void SegmentedControl::repaintSlide()
{
    update();
    m_slider->update();
    for (QWidget *segment : qAsConst(m_segments))
        segment->update();
}

void SegmentedControl::setSelected(QWidget *segment, bool selected)
{
    if (!qobject_cast<QLabel *>(segment))
        return;
    segment->setProperty("selected", selected);
    segment->style()->unpolish(segment);
    segment->style()->polish(segment);
}

void SegmentedControl::addSegment(QWidget *widget)
{
    if (!widget)
        return;
    widget->setStyleSheet(widget->styleSheet() + QStringLiteral("background-color: transparent;"));
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_layout->addWidget(widget, 0);
    m_segments.append(widget);
    widget->installEventFilter(this);
    m_slider->lower();
    if (m_segments.size() != 1)
        return;
    m_currentIndex = 0;
    setSelected(widget, true);
    // Queued: the layout places the segment first, then the slider fits it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            updateSliderGeometry();
            m_slider->show();
            ensureProperLayering();
            update();
        },
        Qt::QueuedConnection);
}

void SegmentedControl::addTextSegment(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("segmentLabel"));
    label->setProperty("selected", false);
    addSegment(label);
}

void SegmentedControl::setCurrentIndex(int index)
{
    if (index < 0 || index >= segmentCount() || index == m_currentIndex)
        return;
    const int old = m_currentIndex;
    m_currentIndex = index;
    if (old >= 0 && old < segmentCount())
        setSelected(m_segments.at(old), false);
    setSelected(m_segments.at(index), true);
    if (old >= 0 && isVisible()) {
        startAnimation(index);
    } else {
        updateSliderGeometry();
        m_slider->show();
    }
    emit currentIndexChanged(index);
}

QRect SegmentedControl::calculateSliderGeometry(QWidget *segment) const
{
    if (!segment)
        return QRect();
    const QRect g = segment->geometry();
    return QRect(g.x(), (height() - g.height()) / 2, g.width(), g.height());
}

void SegmentedControl::updateSliderGeometry()
{
    if (m_currentIndex < 0 || m_currentIndex >= segmentCount())
        return;
    m_slider->setGeometry(calculateSliderGeometry(m_segments.at(m_currentIndex)));
    ensureProperLayering();
    update();
}

void SegmentedControl::startAnimation(int index)
{
    if (index < 0 || index >= segmentCount())
        return;
    if (m_animation->state() == QAbstractAnimation::Running)
        m_animation->stop();
    const QRect target = calculateSliderGeometry(m_segments.at(index));
    m_slider->show();
    ensureProperLayering();
    m_animation->setStartValue(m_slider->geometry());
    m_animation->setEndValue(target);
    update();
    m_animation->start();
}

void SegmentedControl::ensureProperLayering()
{
    m_slider->lower();
    for (QWidget *segment : qAsConst(m_segments))
        segment->raise();
}

int SegmentedControl::findSegmentIndex(QWidget *widget) const
{
    return m_segments.indexOf(widget);
}

int SegmentedControl::findSegmentAtPosition(const QPoint &pos) const
{
    const int count = segmentCount();
    if (count == 0)
        return -1;
    if (count == 1)
        return 0;
    const int x = pos.x();
    for (int i = 0; i < count; ++i) {
        const int lower = i == 0 ? 0
                                 : (m_segments.at(i)->geometry().left() + m_segments.at(i - 1)->geometry().right()) / 2;
        const int upper = i == count - 1
                              ? width()
                              : (m_segments.at(i + 1)->geometry().left() + m_segments.at(i)->geometry().right()) / 2;
        if (x >= lower && x < upper)
            return i;
    }
    return count - 1;
}

bool SegmentedControl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const int index = findSegmentIndex(qobject_cast<QWidget *>(watched));
        if (index >= 0 && index != m_currentIndex) {
            setCurrentIndex(index);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SegmentedControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int index = findSegmentAtPosition(event->pos());
        if (index >= 0 && index != m_currentIndex)
            setCurrentIndex(index);
    }
    QWidget::mousePressEvent(event);
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void SegmentedControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_currentIndex >= 0)
        updateSliderGeometry();
}

VerifyCodeLineEdit::VerifyCodeLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setMaxLength(6);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    installEventFilter(this);
}

QString VerifyCodeLineEdit::codeDigits(const QString &text)
{
    // Digits of any script become ASCII: the field's validator and the
    // service take 0-9 only.
    QString digits;
    for (const QChar c : text) {
        if (c.category() != QChar::Number_DecimalDigit || c.digitValue() < 0)
            continue;
        digits.append(QChar(u'0' + c.digitValue()));
        if (digits.size() == 6)
            break;
    }
    return digits;
}

bool VerifyCodeLineEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
        const QString digits = codeDigits(QApplication::clipboard()->text(QClipboard::Clipboard));
        if (!digits.isEmpty())
            setText(digits);
        return true;
    }
    return QLineEdit::eventFilter(watched, event);
}

ClickableLabel::ClickableLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ClickableLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mousePressEvent(event);
}

namespace ZorAuth {

LoadingIndicator::LoadingIndicator(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(m_size, m_size);
    m_timer = new QTimer(this);
    m_timer->setInterval(1000 / m_frameRate);
    connect(m_timer, &QTimer::timeout, this, &LoadingIndicator::tick);
    m_timer->start();
}

LoadingIndicator::~LoadingIndicator()
{
    m_timer->stop();
}

void LoadingIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void LoadingIndicator::setWidth(int width)
{
    m_width = width;
    update();
}

void LoadingIndicator::setSize(int size)
{
    m_size = size;
    setFixedSize(size, size);
    update();
}

void LoadingIndicator::tick()
{
    m_angle -= m_step;
    if (m_angle < 0)
        m_angle += 360;
    update();
}

QRectF LoadingIndicator::ringRect() const
{
    const int side = qMin(width(), height());
    const int half = m_width / 2;
    return QRectF((width() - side) / 2 + half, (height() - side) / 2 + half, side - 2 * half, side - 2 * half);
}

void LoadingIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = ringRect();
    QPen pen(m_trackColor, m_width, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.drawArc(ring, 0, 360 * 16);
    pen.setColor(m_color);
    painter.setPen(pen);
    painter.drawArc(ring, m_angle * 16 - 90 * 16, 45 * 16);
}

} // namespace ZorAuth
