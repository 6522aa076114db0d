#include "zorcolorbuttons.h"

#include "floatpanel.h"
#include "zorcolordesc.h"
#include "zordialogutils.h"
#include "zorresourcepicture.h"
#include "zortranslucency.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOption>
#include <QTimer>

namespace {

// Made once; a missing tile is reported once and never retried.
const QBrush &checkerboardBrush()
{
    static const QBrush brush = [] {
        const QImage tile = ZorResourcePicture::image(QStringLiteral(":/brush/transtiled"));
        if (tile.isNull()) {
            qCritical() << "transtiled brush is null";
            return QBrush();
        }
        return QBrush(tile);
    }();
    return brush;
}

} // namespace

QPixmap DrawColorBlock(QSize size, QColor color)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const QRect rect(0, 0, size.width() - 1, size.height() - 1);
    if (color.alpha() < 255) {
        painter.setBrush(checkerboardBrush());
        painter.drawRect(rect);
    }
    painter.setBrush(color);
    painter.drawRect(rect);
    return pixmap;
}

ColorSelectButton::ColorSelectButton(QWidget *parent) : QPushButton(tr("Change Color"), parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(this, &QPushButton::clicked, this, &ColorSelectButton::onColorClicked);
}

void ColorSelectButton::setColor(QColor color)
{
    if (color == m_color)
        return;
    storeColor(color);
}

void ColorSelectButton::storeColor(const QColor &color)
{
    m_color = color;
    updateButtonState();
    emit sigColorChanged(color);
}

void ColorSelectButton::setDisplayState(const QColor &color, const QColor &defaultColor)
{
    m_color = color;
    m_defaultColor = defaultColor;
    updateButtonState();
}

void ColorSelectButton::updateButtonState()
{
    const QColor shown = m_color.isValid() ? m_color : m_defaultColor;
    setIcon(shown.isValid() ? QIcon(DrawColorBlock(iconSize(), shown)) : QIcon());
    setText(!m_color.isValid() && m_defaultColor.isValid() ? tr("Default Color") : tr("Change Color"));
}

void ColorSelectButton::addPresetColor(const QString &name, const QColor &color)
{
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->setWindowFlags(m_menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        m_menu->setAttribute(Qt::WA_TranslucentBackground);
        ZorWidget::CutToPaintedBody(m_menu);
        m_separator = m_menu->addSeparator();
        QAction *custom = m_menu->addAction(tr("Custom Color"));
        connect(custom, &QAction::triggered, this, &ColorSelectButton::onColorClicked);
        setMenu(m_menu);
    }
    auto *action = new QAction(ColorDotMenuIcon(color, false), name, m_menu);
    action->setData(color);
    connect(action, &QAction::triggered, this, &ColorSelectButton::onPresetColorClicked);
    m_menu->insertAction(m_separator, action);
}

void ColorSelectButton::onPresetColorClicked()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const QColor color = action->data().value<QColor>();
    if (color != m_color)
        storeColor(color);
}

QSize ColorSelectButton::sizeHint() const
{
    QSize hint = QPushButton::sizeHint();
    hint.rwidth() += iconSize().width();
    return hint;
}

void ColorSelectButton::onColorClicked()
{
    const QColor before = m_color;
    const QColor initial = m_color.isValid() ? m_color : m_defaultColor;
    QWidget *parent = this;
    for (QObject *o = this; o; o = o->parent()) {
        auto *owner = qvariant_cast<QWidget *>(o->property("PlaybackOwnerWindow"));
        if (owner) {
            if (owner->isVisible()) {
                owner->raise();
                owner->activateWindow();
            }
            parent = owner;
            break;
        }
    }
    QPointer<ColorSelectButton> self(this);
    bool cancelled = false;
    const QColor chosen = getColorByDialog(
        initial, parent, tr("Select Color"),
        [self](const QColor &c) {
            if (self && c != self->m_color)
                self->storeColor(c);
        },
        QColorDialog::ShowAlphaChannel, &cancelled);
    if (!self)
        return;
    // Cancel undoes the live changes: back to exactly the colour before,
    // which may be none (the default only being shown).
    const QColor result = cancelled ? before : chosen;
    if (result != m_color && (cancelled || result.isValid()))
        storeColor(result);
}

void ColorRadioButtonProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                               QPainter *painter, const QWidget *widget) const
{
    const auto *button = qobject_cast<const ColorRadioButton *>(widget);
    if (element != PE_IndicatorRadioButton || !button) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QRect rect = option->rect;
    painter->save();
    // Checked, the swatch sits on the main fill and is outlined like the text on it.
    const QColor outline = (option->state & State_On) ? QColor(Qt::white) : QColor("#a0a0a4");
    painter->setPen(QPen(outline, rect.width() * 0.0625, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(button->kind == 1 ? QColor(Qt::white) : button->color());
    painter->drawRect(rect);
    if (button->kind == 1) {
        QPainterPath whole;
        whole.addRect(rect);
        QPainterPath lowerRight;
        lowerRight.moveTo(rect.topRight());
        lowerRight.lineTo(rect.bottomLeft());
        lowerRight.lineTo(rect.bottomRight());
        lowerRight.closeSubpath();
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        painter->drawPath(whole.subtracted(lowerRight));
    }
    painter->restore();
}

namespace {

// One style for every button, living as long as the application: a button
// that reset its own style as it died made Qt polish the dying button again
// under the application's style sheet, and the rules it cached for the
// half-destroyed widget were never freed (the capture's panels make and drop
// these buttons at every capture).
ColorRadioButtonProxyStyle *sharedRadioStyle()
{
    static QPointer<ColorRadioButtonProxyStyle> style;
    if (!style) {
        style = new ColorRadioButtonProxyStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

} // namespace

ColorRadioButton::ColorRadioButton(QWidget *parent) : QRadioButton(parent)
{
    if (parent)
        m_floatPanel = qobject_cast<FloatPanel *>(parent->parent());
    setProperty("class", "ColorRadioButton");
    setStyle(sharedRadioStyle());
    connect(this, &QRadioButton::toggled, this, &ColorRadioButton::onToggled);
}

void ColorRadioButton::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ColorRadioButton::onToggled(bool checked)
{
    if (checked)
        emit sigColorChanged(m_color);
}

void ColorRadioButton::mousePressEvent(QMouseEvent *event)
{
    if (isChecked() && kind == 2) {
        if (m_floatPanel) {
            m_floatPanel->forceVisible = true;
            m_floatPanel->prepareRefreshVisible();
        }
        QTimer::singleShot(0, this, &ColorRadioButton::popupColorDialog);
    }
    QRadioButton::mousePressEvent(event);
}

void ColorRadioButton::popupColorDialog()
{
    QPointer<ColorRadioButton> self(this);
    const QColor chosen = getColorByDialog(
        m_color, this, tr("Select Color"),
        [self](const QColor &c) {
            if (!self)
                return;
            self->m_color = c;
            self->update();
            emit self->sigColorChanged(c);
        },
        alphaEnabled ? QColorDialog::ShowAlphaChannel : QColorDialog::ColorDialogOptions());
    if (!self)
        return;
    if (chosen.isValid()) {
        m_color = chosen;
        update();
        emit sigColorChanged(chosen);
    }
    if (m_floatPanel) {
        m_floatPanel->forceVisible = false;
        m_floatPanel->prepareRefreshVisible();
    }
}
