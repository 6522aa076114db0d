#include "zw2colorpicker.h"

#include "zw2focusoutline_p.h"
#include "zw2inputsupport_p.h"
#include "zorcontrast.h"
#include "zordialogutils.h"

#include <QColorDialog>
#include <QConicalGradient>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QRegularExpressionValidator>
#include <cmath>

namespace ZorWidget2 {

namespace {

const QColor kDefaultColor(0x33, 0x9C, 0xFF);

void fillCheckerboard(QPainter &painter, const QPainterPath &clip, const QRectF &rect, double cell)
{
    painter.save();
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.fillRect(rect, QColor(0xFF, 0xFF, 0xFF));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xCC, 0xCC, 0xCC));
    cell = qMax(cell, 1.0);
    const int rows = int(std::ceil(rect.height() / cell));
    const int columns = int(std::ceil(rect.width() / cell));
    for (int row = 0; row < rows; ++row) {
        for (int column = row % 2; column < columns; column += 2)
            painter.drawRect(QRectF(rect.x() + column * cell, rect.y() + row * cell, cell, cell));
    }
    painter.restore();
}

} // namespace

ColorPicker::ColorPicker(QWidget *parent)
    : ColorPicker(kDefaultColor, parent)
{
}

ColorPicker::ColorPicker(const QColor &color, QWidget *parent)
    : BaseWidget(parent),
      m_editor(new QLineEdit(this)),
      m_colorAnimation(new QPropertyAnimation(this, "displayColor", this)),
      m_focusOutline(new Internal::FocusOutline(this, m_editor, &SemanticTheme::foreground))
{
    if (color.isValid()) {
        m_color = color.toRgb();
    } else {
        qWarning("[ColorPicker::ColorPicker] Invalid initial color");
        m_color = kDefaultColor;
    }
    m_displayColor = m_color;
    setAccessibleName(tr("Color picker"));
    setCursor(Qt::PointingHandCursor);
    setFocusProxy(m_editor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_editor->setAccessibleName(tr("Color value"));
    Internal::makeFramelessEditor(m_editor);
    m_editor->setMaxLength(9);
    m_editor->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^#?[0-9A-Fa-f]{0,8}$")), m_editor));
    m_editor->setText(colorName(m_color));
    connect(m_editor, &QLineEdit::textEdited, this, &ColorPicker::onTextEdited);
    connect(m_editor, &QLineEdit::editingFinished, this, &ColorPicker::onEditingFinished);

    m_colorAnimation->setDuration(180);
    m_colorAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    m_displayBorderColor = ColorTheme().divider;
    updateMetrics();
    updateEditorPalette();
}

QString ColorPicker::colorName(const QColor &color)
{
    return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb).toUpper();
}

QColor ColorPicker::contrastingTextColor(const QColor &color, const QColor &backdrop)
{
    const double a = color.alphaF();
    const double red = backdrop.redF() * (1 - a) + color.redF() * a;
    const double green = backdrop.greenF() * (1 - a) + color.greenF() * a;
    const double blue = backdrop.blueF() * (1 - a) + color.blueF() * a;
    const double l = ZorContrast::luminance(QColor::fromRgbF(red, green, blue));
    return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}

void ColorPicker::setColor(const QColor &color)
{
    if (!color.isValid()) {
        qWarning("[ColorPicker::setColor] Invalid color");
        return;
    }
    applyColor(color, true);
}

void ColorPicker::setAlphaChannelEnabled(bool enabled)
{
    if (enabled == m_alphaChannelEnabled)
        return;
    m_alphaChannelEnabled = enabled;
    m_editor->setMaxLength(enabled ? 9 : 7);
    if (enabled || m_color.alpha() == 255)
        m_editor->setText(colorName(m_color));
    else
        applyColor(m_color, true);
}

void ColorPicker::setDisplayColor(const QColor &color)
{
    if (color == m_displayColor)
        return;
    m_displayColor = color;
    updateEditorPalette();
    m_editor->update();
    update();
}

void ColorPicker::setDisplayBorderColor(const QColor &color)
{
    if (color == m_displayBorderColor)
        return;
    m_displayBorderColor = color;
    update();
}

void ColorPicker::applyColor(QColor color, bool updateText)
{
    color = color.toRgb();
    if (!m_alphaChannelEnabled)
        color.setAlpha(255);
    if (updateText)
        m_editor->setText(colorName(color));
    if (color == m_color)
        return;
    m_color = color;
    m_colorAnimation->stop();
    if (AnimationEnable() && isVisible()) {
        m_colorAnimation->setStartValue(m_displayColor);
        m_colorAnimation->setEndValue(color);
        m_colorAnimation->start();
    } else if (m_displayColor != color) {
        m_displayColor = color;
        updateEditorPalette();
        m_editor->update();
        update();
    }
    Q_EMIT sigColorChanged(color);
}

void ColorPicker::onTextEdited(const QString &text)
{
    QString digits = text;
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    if (digits.size() != 6 && digits.size() != 8)
        return;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok)
        return;
    const QColor parsed = digits.size() == 6 ? QColor::fromRgb(value | 0xFF000000u) : QColor::fromRgba(value);
    applyColor(parsed, false);
}

void ColorPicker::onEditingFinished()
{
    m_editor->setText(colorName(m_color));
}

QRectF ColorPicker::colorWheelRect() const
{
    const double r = PixelRatio();
    return QRectF(9.07 * r, (height() - 14.667 * r) / 2, 14.667 * r, 14.667 * r);
}

void ColorPicker::updateMetrics()
{
    const double r = PixelRatio();
    setFixedSize(qRound(108 * r), qRound(24 * r));
    const int x = qRound(29.784 * r);
    m_editor->setGeometry(x, 0, qMax(0, width() - x - qRound(6.047 * r)), height());
    QFont editorFont = font();
    editorFont.setPixelSize(qMax(1, qRound(12 * r)));
    m_editor->setFont(editorFont);
}

void ColorPicker::updateEditorPalette()
{
    const QColor backdrop = m_displayColor.alpha() < 255 ? QColor(0xE6, 0xE6, 0xE6) : ColorTheme().formFieldBg;
    QColor text = contrastingTextColor(m_displayColor, backdrop);
    if (!isEnabled())
        text.setAlphaF(0.5);
    if (text == m_editorTextColor)
        return;
    m_editorTextColor = text;
    QPalette palette = m_editor->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Base, Qt::transparent);
    }
    m_editor->setPalette(palette);
}

void ColorPicker::onPixelRatioChanged()
{
    updateMetrics();
}

void ColorPicker::onThemeChanged()
{
    m_focusOutline->sync();
    updateEditorPalette();
}

void ColorPicker::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        BaseWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (!colorWheelRect().contains(event->localPos())) {
        m_editor->setFocus(Qt::MouseFocusReason);
        return;
    }
    bool cancelled = false;
    const QColor chosen = getColorByDialog(m_color, this, tr("Select Color"), {},
                                           m_alphaChannelEnabled ? QColorDialog::ShowAlphaChannel
                                                                 : QColorDialog::ColorDialogOptions(),
                                           &cancelled);
    if (!cancelled && chosen.isValid())
        setColor(chosen);
}

void ColorPicker::changeEvent(QEvent *event)
{
    BaseWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        updateMetrics();
        break;
    case QEvent::EnabledChange:
    case QEvent::StyleChange:
        m_focusOutline->sync();
        updateEditorPalette();
        update();
        break;
    default:
        break;
    }
}

void ColorPicker::paintEvent(QPaintEvent *)
{
    const double r = PixelRatio();
    const double b = 1.333 * r;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QRectF box(b / 2, b / 2, width() - b, height() - b);
    QPainterPath outline;
    outline.addRoundedRect(box, 5.333 * r, 5.333 * r);
    const bool translucent = m_displayColor.alpha() <= 254;
    if (translucent)
        fillCheckerboard(painter, outline, box, 4 * r);
    painter.fillPath(outline, m_displayColor);
    painter.strokePath(outline, QPen(m_displayBorderColor, b));

    const QRectF wheel = colorWheelRect();
    QConicalGradient hue(wheel.center(), 0);
    hue.setColorAt(0, QColor(0xFF0000));
    hue.setColorAt(1.0 / 6, QColor(0xFF00FF));
    hue.setColorAt(1.0 / 3, QColor(0x0000FF));
    hue.setColorAt(1.0 / 2, QColor(0x00FFFF));
    hue.setColorAt(2.0 / 3, QColor(0x00FF00));
    hue.setColorAt(5.0 / 6, QColor(0xFFFF00));
    hue.setColorAt(1, QColor(0xFF0000));
    painter.setPen(Qt::NoPen);
    painter.setBrush(hue);
    painter.drawEllipse(wheel);

    const double d = 5.5 * r;
    const QRectF dot(wheel.center().x() - d / 2, wheel.center().y() - d / 2, d, d);
    QPainterPath circle;
    circle.addEllipse(dot);
    if (translucent)
        fillCheckerboard(painter, circle, dot, 2 * r);
    painter.fillPath(circle, m_displayColor);
}

} // namespace ZorWidget2
