#include "zw2foldertreeparts.h"

#include "zw2iconbutton.h"
#include "zw2inputsupport_p.h"

#include "zortranslucency.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <cmath>

namespace ZorWidget2 {

ZorFolderTreeSectionLabel::ZorFolderTreeSectionLabel(QWidget *parent)
    : BaseWidget(parent),
      m_addButton(new IconButton(QChar(0xE6EC), this)),
      m_addOpacity(new QGraphicsOpacityEffect(m_addButton)),
      m_fadeAnimation(new QVariantAnimation(this)),
      m_hoverAnimation(new QVariantAnimation(this)),
      m_rotationAnimation(new QVariantAnimation(this)),
      m_labelText(tr("Folders"))
{
    setObjectName(QStringLiteral("ZorFolderTreeSectionLabel"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);

    m_addButton->setAccessibleName(tr("New folder"));
    m_addButton->setToolTip(tr("New folder"));
    m_addOpacity->setOpacity(0);
    m_addButton->setGraphicsEffect(m_addOpacity);
    m_addButton->hide();
    m_addButton->installEventFilter(this);
    connect(m_addButton, &IconButton::sigClicked, this, &ZorFolderTreeSectionLabel::sigAddRequested);

    m_fadeAnimation->setDuration(140);
    m_fadeAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fadeAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_addOpacity->setOpacity(value.toDouble()); });
    connect(m_fadeAnimation, &QVariantAnimation::finished, this, [this] {
        if (!m_addButtonWanted)
            m_addButton->hide();
    });
    m_hoverAnimation->setDuration(200);
    m_hoverAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverProgress = value.toDouble();
        update();
    });
    m_rotationAnimation->setDuration(160);
    m_rotationAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_rotationAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_chevronAngle = value.toDouble();
        update();
    });
    updateAddButton();
    updateAccessibleName();
}

QFont ZorFolderTreeSectionLabel::titleFont() const
{
    QFont f = font();
    f.setPixelSize(qMax(1, qRound(12 * PixelRatio())));
    return f;
}

void ZorFolderTreeSectionLabel::updateAccessibleName()
{
    setAccessibleName(tr("%1 (%2)").arg(m_labelText).arg(m_count));
}

void ZorFolderTreeSectionLabel::setLabelText(const QString &text)
{
    if (text == m_labelText)
        return;
    m_labelText = text;
    updateAccessibleName();
    update();
}

void ZorFolderTreeSectionLabel::setCount(int count)
{
    if (count == m_count && !accessibleName().isEmpty())
        return;
    m_count = count;
    updateAccessibleName();
    update();
}

void ZorFolderTreeSectionLabel::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_rotationAnimation->stop();
    const double target = expanded ? 90 : 0;
    if (!AnimationEnable() || !isVisible()) {
        m_chevronAngle = target;
        update();
        return;
    }
    m_rotationAnimation->setStartValue(m_chevronAngle);
    m_rotationAnimation->setEndValue(target);
    m_rotationAnimation->start();
}

QSize ZorFolderTreeSectionLabel::sizeHint() const
{
    const double r = PixelRatio();
    return QSize(qRound(160 * r), qRound(24 * r));
}

QRectF ZorFolderTreeSectionLabel::labelRect() const
{
    const double r = PixelRatio();
    const QFontMetricsF metrics(titleFont());
    const double t = metrics.horizontalAdvance(m_labelText);
    const double c = metrics.horizontalAdvance(QStringLiteral("(%1)").arg(m_count));
    return QRectF(24 * r, 0, qMin(12 * r + t + c, qMax(0.0, width() - 28 * r - 24 * r)), height());
}

void ZorFolderTreeSectionLabel::updateAddButton()
{
    const int b = qRound(24 * PixelRatio());
    m_addButton->setGeometry(width() - b, (height() - b) / 2, b, b);
    const bool wanted = isEnabled()
                        && (underMouse() || hasFocus() || m_addButton->hasFocus() || m_addButton->underMouse());
    if (wanted == m_addButtonWanted)
        return;
    m_addButtonWanted = wanted;
    m_fadeAnimation->stop();
    if (!AnimationEnable() || !isVisible()) {
        m_addOpacity->setOpacity(wanted ? 1 : 0);
        m_addButton->setVisible(wanted);
        return;
    }
    if (wanted)
        m_addButton->show();
    m_fadeAnimation->setStartValue(m_addOpacity->opacity());
    m_fadeAnimation->setEndValue(wanted ? 1.0 : 0.0);
    m_fadeAnimation->start();
}

void ZorFolderTreeSectionLabel::updateAddButtonLater()
{
    QTimer::singleShot(0, this, &ZorFolderTreeSectionLabel::updateAddButton);
}

void ZorFolderTreeSectionLabel::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_hoverAnimation->stop();
    const double target = hovered ? 1 : 0;
    if (AnimationEnable()) {
        m_hoverAnimation->setStartValue(m_hoverProgress);
        m_hoverAnimation->setEndValue(target);
        m_hoverAnimation->start();
    } else {
        m_hoverProgress = target;
        update();
    }
    updateAddButton();
}

bool ZorFolderTreeSectionLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_addButton) {
        if (event->type() == QEvent::Enter)
            setHovered(false);
        else if (event->type() == QEvent::FocusOut || event->type() == QEvent::Leave)
            updateAddButtonLater();
    }
    return BaseWidget::eventFilter(watched, event);
}

void ZorFolderTreeSectionLabel::onPixelRatioChanged()
{
    updateAddButton();
}

void ZorFolderTreeSectionLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isEnabled() && labelRect().contains(event->localPos().toPoint())) {
        m_pressed = true;
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    BaseWidget::mousePressEvent(event);
}

void ZorFolderTreeSectionLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        BaseWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    if (labelRect().contains(event->localPos()))
        Q_EMIT sigExpandedChanged(!m_expanded);
    event->accept();
}

void ZorFolderTreeSectionLabel::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(labelRect().contains(event->localPos().toPoint()));
    updateAddButton();
    BaseWidget::mouseMoveEvent(event);
}

void ZorFolderTreeSectionLabel::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (isEnabled() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        Q_EMIT sigExpandedChanged(!m_expanded);
        event->accept();
        return;
    }
    BaseWidget::keyPressEvent(event);
}

void ZorFolderTreeSectionLabel::focusInEvent(QFocusEvent *event)
{
    BaseWidget::focusInEvent(event);
    m_keyboardFocusVisible = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    updateAddButton();
    update();
}

void ZorFolderTreeSectionLabel::focusOutEvent(QFocusEvent *event)
{
    BaseWidget::focusOutEvent(event);
    m_keyboardFocusVisible = false;
    updateAddButtonLater();
    update();
}

void ZorFolderTreeSectionLabel::enterEvent(QEvent *event)
{
    const QPoint position = mapFromGlobal(QCursor::pos());
    setHovered(labelRect().contains(position));
    updateAddButton();
    BaseWidget::enterEvent(event);
}

void ZorFolderTreeSectionLabel::leaveEvent(QEvent *event)
{
    setHovered(false);
    updateAddButton();
    BaseWidget::leaveEvent(event);
}

void ZorFolderTreeSectionLabel::resizeEvent(QResizeEvent *event)
{
    BaseWidget::resizeEvent(event);
    updateAddButton();
}

void ZorFolderTreeSectionLabel::changeEvent(QEvent *event)
{
    BaseWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        updateAddButton();
}

void ZorFolderTreeSectionLabel::paintEvent(QPaintEvent *)
{
    const SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    const double base = isEnabled() ? 1.0 : 0.5;
    const QRectF label = labelRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(base * m_hoverProgress);
    painter.setBrush(theme.onSurfaceHover);
    painter.drawRoundedRect(label, 4 * r, 4 * r);
    painter.setOpacity(base);

    if (m_hoverProgress > 0) {
        painter.setOpacity(base * m_hoverProgress);
        Internal::fillGlyph(painter, QChar(0xE6F6), 12 * r, QPointF(8 * r, height() / 2.0), theme.muted,
                            m_chevronAngle);
        painter.setOpacity(base);
    }

    const QFont f = titleFont();
    const QFontMetricsF metrics(f);
    const QString countText = QStringLiteral("(%1)").arg(m_count);
    const double c = metrics.horizontalAdvance(countText);
    const double available = qMax(0.0, label.width() - 12 * r - c);
    const QString title = metrics.elidedText(m_labelText, Qt::ElideRight, std::ceil(available));
    painter.save();
    painter.setClipRect(label);
    painter.setFont(f);
    painter.setPen(theme.muted);
    painter.drawText(QRectF(label.x() + 4 * r, 0, available, height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.drawText(QRectF(label.x() + 4 * r + metrics.horizontalAdvance(title) + 4 * r, 0, c, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, countText);
    painter.restore();

    if (m_keyboardFocusVisible && hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme.focus, qMax(r, 1.0)));
        painter.drawRoundedRect(label.adjusted(0.5 * r, 0.5 * r, -0.5 * r, -0.5 * r), 4 * r, 4 * r);
    }
}

ZorFolderDragPreview::ZorFolderDragPreview(QWidget *parent)
    : BaseWidget(parent)
{
    setObjectName(QStringLiteral("ZorFolderDragPreview"));
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                   | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Without a compositor only its rounded badge shows.
    ZorWidget::CutToPaintedBody(this);
    hide();
}

void ZorFolderDragPreview::setFolder(const QString &name, QChar glyph)
{
    m_folderName = name;
    m_folderGlyph = glyph;
    setAccessibleName(name);
    update();
}

void ZorFolderDragPreview::showAt(const QPoint &globalPoint)
{
    const double r = PixelRatio();
    m_anchor = globalPoint;
    setGeometry(globalPoint.x() + qRound(12 * r), globalPoint.y() + qRound(12 * r), qRound(212 * r), qRound(36 * r));
    if (isHidden())
        show();
}

void ZorFolderDragPreview::onPixelRatioChanged()
{
    if (isVisible())
        showAt(m_anchor);
}

void ZorFolderDragPreview::paintEvent(QPaintEvent *)
{
    const SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.accent);
    painter.drawRoundedRect(QRectF(0, 0, 212 * r, 36 * r), 4 * r, 4 * r);
    Internal::fillGlyph(painter, m_folderGlyph.isNull() ? QChar(0xE6F8) : m_folderGlyph, 18 * r,
                        QPointF(21 * r, 18 * r), theme.accentForeground);
    QFont nameFont = font();
    nameFont.setPixelSize(qMax(1, qRound(13 * r)));
    painter.setFont(nameFont);
    painter.setPen(theme.accentForeground);
    const QRectF text(38 * r, 0, 162 * r, 36 * r);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(nameFont).elidedText(m_folderName, Qt::ElideRight, std::floor(162 * r)));
}

} // namespace ZorWidget2
