#include "zw2numberinput.h"

#include "zw2focusoutline_p.h"
#include "zw2inputsupport_p.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

namespace ZorWidget2 {

namespace {

constexpr double kMinFieldWidth = 74.373;

// Steps with the wheel only while focused, so a scroll area around it still scrolls.
class NumberEditor : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    QLineEdit *textEdit() const { return lineEdit(); }
    StepEnabled stepFlags() const { return stepEnabled(); }

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        if (hasFocus())
            QDoubleSpinBox::wheelEvent(event);
        else
            event->ignore();
    }
};

// The rounded upward triangle in its 8.8 x 5.86663 design box.
QPainterPath arrowPath()
{
    QPainterPath path;
    path.moveTo(3.77309, 0.681949);
    path.cubicTo(4.19109, 0.241949, 4.60909, 0.241949, 5.02709, 0.681949);
    path.lineTo(8.36009, 4.45495);
    path.cubicTo(8.65342, 4.78495, 8.67909, 5.11128, 8.43709, 5.43395);
    path.cubicTo(8.31242, 5.62462, 8.11809, 5.71995, 7.85409, 5.71995);
    path.lineTo(0.946091, 5.71995);
    path.cubicTo(0.682091, 5.71995, 0.487758, 5.62462, 0.363091, 5.43395);
    path.cubicTo(0.121091, 5.11128, 0.146757, 4.78495, 0.440091, 4.45495);
    path.closeSubpath();
    return path;
}

} // namespace

NumberInput::NumberInput(QWidget *parent)
    : NumberInput(0.0, parent)
{
}

NumberInput::NumberInput(double value, QWidget *parent)
    : BaseWidget(parent),
      m_editor(new NumberEditor(this)),
      m_lineEdit(static_cast<NumberEditor *>(m_editor)->textEdit()),
      m_focusOutline(new Internal::FocusOutline(this, m_editor, &SemanticTheme::formFieldForeground)),
      m_repeatTimer(new QTimer(this)),
      mUnit(QStringLiteral("px"))
{
    m_repeatTimer->setSingleShot(true);
    setAccessibleName(tr("Number input"));
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_editor);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_editor->setAccessibleName(tr("Numeric value"));
    m_editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_editor->setAttribute(Qt::WA_TranslucentBackground);
    m_editor->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_editor->setDecimals(0);
    m_editor->setFrame(false);
    m_editor->setGroupSeparatorShown(false);
    m_editor->setRange(-999999, 999999);
    m_editor->setSingleStep(1);
    m_editor->setStyleSheet(QStringLiteral("QDoubleSpinBox { background: transparent; border: none; padding: 0; }"));
    m_editor->setValue(value);

    m_lineEdit->setAutoFillBackground(false);
    m_lineEdit->setAttribute(Qt::WA_TranslucentBackground);
    m_lineEdit->setFrame(false);
    m_lineEdit->setTextMargins(0, 0, 0, 0);

    connect(m_editor, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double v) {
        update();
        Q_EMIT sigValueChanged(v);
    });
    connect(m_editor, &QDoubleSpinBox::editingFinished, this, &NumberInput::sigEditingFinished);
    connect(m_repeatTimer, &QTimer::timeout, this, &NumberInput::onRepeatTimeout);

    m_displayBorderColor = ColorTheme().divider;
    updateMetrics();
    updateEditorPalette();
}

double NumberInput::value() const
{
    return m_editor->value();
}

void NumberInput::setValue(double value)
{
    m_editor->setValue(value);
}

double NumberInput::minimum() const
{
    return m_editor->minimum();
}

void NumberInput::setMinimum(double minimum)
{
    m_editor->setMinimum(minimum);
    update();
}

double NumberInput::maximum() const
{
    return m_editor->maximum();
}

void NumberInput::setMaximum(double maximum)
{
    m_editor->setMaximum(maximum);
    update();
}

void NumberInput::setRange(double minimum, double maximum)
{
    m_editor->setRange(minimum, maximum);
    update();
}

double NumberInput::singleStep() const
{
    return m_editor->singleStep();
}

void NumberInput::setSingleStep(double step)
{
    m_editor->setSingleStep(step);
}

int NumberInput::decimals() const
{
    return m_editor->decimals();
}

void NumberInput::setDecimals(int decimals)
{
    m_editor->setDecimals(decimals);
}

void NumberInput::setUnit(const QString &unit)
{
    if (unit == mUnit)
        return;
    mUnit = unit;
    updateMetrics();
}

void NumberInput::setUnitVisible(bool visible)
{
    if (visible == m_unitVisible)
        return;
    m_unitVisible = visible;
    updateMetrics();
}

void NumberInput::setFieldWidth(double width)
{
    if (!std::isfinite(width))
        return;
    width = qMax(width, kMinFieldWidth);
    if (qFuzzyCompare(width, m_fieldWidth))
        return;
    m_fieldWidth = width;
    updateMetrics();
}

bool NumberInput::isReadOnly() const
{
    return m_editor->isReadOnly();
}

void NumberInput::setReadOnly(bool readOnly)
{
    if (readOnly == m_editor->isReadOnly())
        return;
    m_editor->setReadOnly(readOnly);
    stopRepeat();
    m_hovered = m_pressed = NoButton;
    update();
}

void NumberInput::setDisplayBorderColor(const QColor &color)
{
    if (color == m_displayBorderColor)
        return;
    m_displayBorderColor = color;
    update();
}

QDoubleSpinBox *NumberInput::editor() const
{
    return m_editor;
}

QSize NumberInput::sizeHint() const
{
    const double r = PixelRatio();
    double width = std::ceil(m_fieldWidth * r);
    if (m_unitVisible) {
        QFont unitFont = font();
        unitFont.setPixelSize(qMax(1, qRound(15 * r)));
        width += 7.937 * r + qMax(19.69 * r, double(QFontMetricsF(unitFont).horizontalAdvance(mUnit)));
    }
    return QSize(qRound(width), qRound(24 * r));
}

QRectF NumberInput::fieldRect() const
{
    const double r = PixelRatio();
    return QRectF(0, 0, m_fieldWidth * r, 24 * r);
}

QRectF NumberInput::stepperRect() const
{
    const double r = PixelRatio();
    return QRectF((m_fieldWidth - 16.5) * r, 1.5 * r, 16.5 * r, 21 * r);
}

QRectF NumberInput::incrementButtonRect() const
{
    const QRectF stepper = stepperRect();
    return QRectF(stepper.x(), stepper.y(), stepper.width(), 10.5 * PixelRatio());
}

QRectF NumberInput::decrementButtonRect() const
{
    const double r = PixelRatio();
    return QRectF(stepperRect().x(), 12 * r, stepperRect().width(), 10.5 * r);
}

NumberInput::StepButton NumberInput::buttonAt(const QPointF &point) const
{
    if (incrementButtonRect().contains(point))
        return Increment;
    if (decrementButtonRect().contains(point))
        return Decrement;
    return NoButton;
}

bool NumberInput::canStep(StepButton button) const
{
    const QAbstractSpinBox::StepEnabled enabled = static_cast<const NumberEditor *>(m_editor)->stepFlags();
    if (button == Increment)
        return enabled.testFlag(QAbstractSpinBox::StepUpEnabled);
    if (button == Decrement)
        return enabled.testFlag(QAbstractSpinBox::StepDownEnabled);
    return false;
}

void NumberInput::stepUp()
{
    applyStep(Increment);
}

void NumberInput::stepDown()
{
    applyStep(Decrement);
}

void NumberInput::applyStep(StepButton button)
{
    if (!isEnabled() || m_editor->isReadOnly() || !canStep(button))
        return;
    if (button == Increment)
        m_editor->stepUp();
    else
        m_editor->stepDown();
}

void NumberInput::startRepeat()
{
    m_repeatTimer->setSingleShot(true);
    m_repeatTimer->start(400);
}

void NumberInput::stopRepeat()
{
    m_repeatTimer->stop();
    m_repeatTimer->setSingleShot(true);
}

void NumberInput::onRepeatTimeout()
{
    if (m_pressed != NoButton && m_pressed == m_hovered && isEnabled() && !m_editor->isReadOnly())
        applyStep(m_pressed);
    if (m_repeatTimer->isSingleShot()) {
        m_repeatTimer->setSingleShot(false);
        m_repeatTimer->start(80);
    }
}

void NumberInput::updateMetrics()
{
    const double r = PixelRatio();
    setFixedSize(sizeHint());
    QFont editorFont = font();
    editorFont.setPixelSize(qMax(1, qRound(12.897 * r)));
    m_editor->setFont(editorFont);
    updateEditorGeometry();
    updateGeometry();
    update();
}

void NumberInput::updateEditorGeometry()
{
    const double r = PixelRatio();
    m_editor->setGeometry(qRound(11.905 * r), 0, qRound((m_fieldWidth - 32.373) * r), height());
}

void NumberInput::updateEditorPalette()
{
    const SemanticTheme &theme = ColorTheme();
    QPalette palette = m_lineEdit->palette();
    const QColor disabledText = Internal::halfAlpha(theme.formFieldForeground);
    palette.setColor(QPalette::Active, QPalette::Text, theme.formFieldForeground);
    palette.setColor(QPalette::Inactive, QPalette::Text, theme.formFieldForeground);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, Qt::transparent);
    m_lineEdit->setPalette(palette);
    m_editor->setPalette(palette);
}

void NumberInput::onPixelRatioChanged()
{
    updateMetrics();
}

void NumberInput::onThemeChanged()
{
    m_focusOutline->sync();
    updateEditorPalette();
}

void NumberInput::mouseMoveEvent(QMouseEvent *event)
{
    const StepButton hovered = isEnabled() && !m_editor->isReadOnly() ? buttonAt(event->localPos()) : NoButton;
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
    BaseWidget::mouseMoveEvent(event);
}

void NumberInput::leaveEvent(QEvent *event)
{
    if (m_hovered != NoButton) {
        m_hovered = NoButton;
        update();
    }
    BaseWidget::leaveEvent(event);
}

void NumberInput::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        BaseWidget::mousePressEvent(event);
        return;
    }
    m_editor->setFocus(Qt::MouseFocusReason);
    const StepButton button = buttonAt(event->localPos());
    if (button != NoButton && !m_editor->isReadOnly()) {
        m_pressed = m_hovered = button;
        applyStep(button);
        startRepeat();
        update();
    }
    event->accept();
}

void NumberInput::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_pressed == NoButton) {
        BaseWidget::mouseReleaseEvent(event);
        return;
    }
    stopRepeat();
    m_pressed = NoButton;
    m_hovered = buttonAt(event->localPos());
    update();
    event->accept();
}

void NumberInput::resizeEvent(QResizeEvent *event)
{
    BaseWidget::resizeEvent(event);
    updateEditorGeometry();
}

void NumberInput::changeEvent(QEvent *event)
{
    BaseWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        updateMetrics();
        break;
    case QEvent::EnabledChange:
    case QEvent::StyleChange:
        if (!isEnabled()) {
            stopRepeat();
            m_hovered = m_pressed = NoButton;
        }
        m_focusOutline->sync();
        updateEditorPalette();
        update();
        break;
    default:
        break;
    }
}

void NumberInput::drawArrow(QPainter &painter, StepButton button)
{
    const double r = PixelRatio();
    const SemanticTheme &theme = ColorTheme();
    QColor color = button == m_hovered ? theme.formFieldForeground : theme.muted;
    if (!canStep(button) || m_editor->isReadOnly())
        color = Internal::halfAlpha(color);
    const QRectF buttonRect = button == Increment ? incrementButtonRect() : decrementButtonRect();
    const double left = stepperRect().x() + 8.25 * r - 4.4 * r;
    const double top = buttonRect.y() + 5.25 * r - 2.933315 * r;
    QTransform transform;
    if (button == Increment) {
        transform.translate(left, top);
        transform.scale(r, r);
    } else {
        transform.translate(left, top + 5.86663 * r);
        transform.scale(r, -r);
    }
    static const QPainterPath shape = arrowPath();
    painter.fillPath(transform.map(shape), color);
}

void NumberInput::paintEvent(QPaintEvent *)
{
    const SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    const double b = 1.333 * r;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    QPainterPath box;
    box.addRoundedRect(fieldRect().adjusted(b / 2, b / 2, -b / 2, -b / 2), 5.333 * r, 5.333 * r);
    painter.fillPath(box, theme.formFieldBg);
    painter.strokePath(box, QPen(m_displayBorderColor, b));
    drawArrow(painter, Increment);
    drawArrow(painter, Decrement);
    if (m_unitVisible) {
        QFont unitFont = font();
        unitFont.setPixelSize(qMax(1, qRound(15 * r)));
        painter.setFont(unitFont);
        painter.setPen(theme.formFieldForeground);
        const double x = (m_fieldWidth + 7.937) * r;
        painter.drawText(QRectF(x, 0, qMax(0.0, width() - x), height()), Qt::AlignLeft | Qt::AlignVCenter, mUnit);
    }
}

} // namespace ZorWidget2
