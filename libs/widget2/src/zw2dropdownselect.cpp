#include "zw2dropdownselect.h"

#include "zw2buttoninteraction.h"
#include "zw2dropdownselectpopup.h"
#include "zw2dropdownselectpreview.h"
#include "zorbelicon.h"

#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>
#include <cmath>

namespace ZorWidget2 {

using Internal::ButtonInteraction::blendColor;

DropdownSelect::DropdownSelect(SelectMode mode, QWidget *parent)
    : BaseWidget(parent),
      m_mode(mode),
      m_popup(new DropdownSelectPopup(this)),
      m_preview(new DropdownSelectPreview(this)),
      m_previewTimer(new QTimer(this)),
      m_chevronAnimation(new QPropertyAnimation(this, "chevronAngle", this)),
      m_hoverAnimation(new QPropertyAnimation(this, "hoverProgress", this))
{
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(300);
    setAccessibleName(mode == Single ? tr("Single-select dropdown") : tr("Multi-select dropdown"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_chevronAnimation->setDuration(180);
    m_chevronAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    m_hoverAnimation->setDuration(120);
    m_hoverAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_popup, &DropdownSelectPopup::sigItemActivated, this, &DropdownSelect::onItemActivated);
    connect(m_popup, &DropdownSelectPopup::sigHidden, this, &DropdownSelect::onPopupHidden);
    connect(m_previewTimer, &QTimer::timeout, this, &DropdownSelect::onPreviewTimeout);
    setFixedHeight(sizeHint().height());
    updateAccessibleDescription();
}

void DropdownSelect::addItem(const DropdownItem &item)
{
    if (m_mode == Single && item.kind == DropdownItem::Option && optionCount() == 0 && m_value == 0)
        m_value = item.value;
    m_items.append(item);
    m_popup->setContent(m_items, m_mode, m_value);
    hidePreview(true);
    updateAccessibleDescription();
    updateGeometry();
    update();
}

void DropdownSelect::clearItems()
{
    const quint64 old = m_value;
    m_items.clear();
    m_value = 0;
    m_popup->hide();
    m_popup->setContent(m_items, m_mode, m_value);
    hidePreview(true);
    updateAccessibleDescription();
    updateGeometry();
    update();
    if (old != 0)
        Q_EMIT sigValueChanged(0);
}

void DropdownSelect::setValue(const qulonglong &value)
{
    setValueInternal(value, true);
}

void DropdownSelect::setEmptyTitle(const QString &title)
{
    if (m_hasEmptyTitle && title == m_emptyTitle)
        return;
    m_emptyTitle = title;
    m_hasEmptyTitle = true;
    updateAccessibleDescription();
    updateGeometry();
    update();
}

QString DropdownSelect::emptyTitle() const
{
    return m_hasEmptyTitle ? m_emptyTitle : tr("Select");
}

QString DropdownSelect::displayText() const
{
    if (m_mode == Single) {
        for (const DropdownItem &item : m_items) {
            if (item.kind == DropdownItem::Option && item.value == m_value)
                return item.text;
        }
    } else {
        const DropdownItem *only = nullptr;
        int count = 0;
        for (const DropdownItem &item : m_items) {
            if (item.kind == DropdownItem::Option && isItemSelected(item)) {
                only = &item;
                ++count;
            }
        }
        if (count == 1)
            return only->text;
        if (count > 1)
            return tr("%1 selected").arg(count);
    }
    return emptyTitle();
}

void DropdownSelect::setAppearance(Appearance appearance)
{
    m_appearance = appearance;
    m_popup->setSpacious(appearance != Default);
    m_chevronAnimation->setDuration(appearance == Joined ? 120 : 180);
    setFixedHeight(sizeHint().height());
    updateGeometry();
    update();
}

int DropdownSelect::optionCount() const
{
    return int(std::count_if(m_items.cbegin(), m_items.cend(),
                             [](const DropdownItem &item) { return item.kind == DropdownItem::Option; }));
}

int DropdownSelect::selectedCount() const
{
    return int(std::count_if(m_items.cbegin(), m_items.cend(),
                             [this](const DropdownItem &item) { return isItemSelected(item); }));
}

bool DropdownSelect::isItemSelected(const DropdownItem &item) const
{
    return DropdownItem::isSelected(item, m_mode, m_value);
}

bool DropdownSelect::hasActivatableItems() const
{
    return std::any_of(m_items.cbegin(), m_items.cend(),
                       [](const DropdownItem &item) { return item.kind != DropdownItem::Separator; });
}

void DropdownSelect::setValueInternal(quint64 value, bool notify)
{
    if (value == m_value)
        return;
    const bool previewShown = m_preview->isVisible();
    hidePreview(true);
    m_value = value;
    m_popup->setValue(value);
    updateAccessibleDescription();
    updateGeometry();
    update();
    if (notify)
        Q_EMIT sigValueChanged(m_value);
    if (previewShown)
        showPreview();
}

void DropdownSelect::onItemActivated(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    const DropdownItem item = m_items[index];
    switch (item.kind) {
    case DropdownItem::Action:
        m_popup->hide();
        Q_EMIT sigActionTriggered(item.value);
        break;
    case DropdownItem::Option:
        if (m_mode == Multi) {
            setValueInternal(m_value ^ item.value, true);
        } else {
            setValueInternal(item.value, true);
            m_popup->hide();
            Q_EMIT sigSelectionAccepted(m_value);
        }
        break;
    default:
        break;
    }
}

void DropdownSelect::openPopup(bool byKeyboard)
{
    if (!isEnabled() || !hasActivatableItems())
        return;
    m_previewTimer->stop();
    m_preview->hideImmediately();
    m_popup->setContent(m_items, m_mode, m_value);
    m_popup->showFor(this, byKeyboard);
    if (m_popup->isVisible())
        setExpanded(true);
}

bool DropdownSelect::cursorInside() const
{
    return rect().contains(mapFromGlobal(QCursor::pos()));
}

void DropdownSelect::onPopupHidden()
{
    m_suppressPreview = cursorInside();
    setExpanded(false);
}

void DropdownSelect::setExpanded(bool expanded)
{
    const double target = expanded ? 180 : 0;
    if (expanded == m_expanded && (m_chevronAngle == target || qFuzzyCompare(m_chevronAngle, target)))
        return;
    m_expanded = expanded;
    m_chevronAnimation->stop();
    if (AnimationEnable() && isVisible()) {
        m_chevronAnimation->setStartValue(m_chevronAngle);
        m_chevronAnimation->setEndValue(target);
        m_chevronAnimation->start();
    } else {
        setChevronAngle(target);
    }
    update();
}

void DropdownSelect::schedulePreview()
{
    m_previewTimer->stop();
    if (m_mode == Multi && selectedCount() > 1 && !m_popup->isVisible())
        m_previewTimer->start();
}

void DropdownSelect::onPreviewTimeout()
{
    if (cursorInside() && isEnabled() && isVisible() && !m_suppressPreview)
        showPreview();
}

void DropdownSelect::showPreview()
{
    if (m_mode != Multi || selectedCount() <= 1 || m_popup->isVisible())
        return;
    QVector<DropdownItem> chosen;
    for (const DropdownItem &item : qAsConst(m_items)) {
        if (item.kind == DropdownItem::Option && isItemSelected(item))
            chosen.append(item);
    }
    m_preview->showFor(this, chosen);
}

void DropdownSelect::hidePreview(bool animated)
{
    m_previewTimer->stop();
    if (animated)
        m_preview->hide();
    else
        m_preview->hideImmediately();
}

void DropdownSelect::updateAccessibleDescription()
{
    setAccessibleDescription(displayText());
}

void DropdownSelect::setChevronAngle(double angle)
{
    if (angle == m_chevronAngle || qFuzzyCompare(angle, m_chevronAngle))
        return;
    m_chevronAngle = angle;
    update();
}

void DropdownSelect::setHoverProgress(double progress)
{
    progress = qBound(0.0, progress, 1.0);
    if (progress == m_hoverProgress || qFuzzyCompare(progress, m_hoverProgress))
        return;
    m_hoverProgress = progress;
    update();
}

void DropdownSelect::startHoverTransition(double target)
{
    m_hoverAnimation->stop();
    if (AnimationEnable() && isVisible()) {
        m_hoverAnimation->setStartValue(m_hoverProgress);
        m_hoverAnimation->setEndValue(target);
        m_hoverAnimation->start();
    } else {
        setHoverProgress(target);
    }
}

QSize DropdownSelect::sizeHint() const
{
    const double r = PixelRatio();
    QFont textFont = font();
    textFont.setPixelSize(qMax(1, qRound(12.897 * r)));
    textFont.setWeight(m_appearance == Joined ? 57 : 50);
    const QFontMetricsF metrics(textFont);
    double w = metrics.horizontalAdvance(displayText());
    for (const DropdownItem &item : m_items) {
        if (item.kind != DropdownItem::Separator)
            w = qMax(w, metrics.horizontalAdvance(item.text));
    }
    if (m_mode == Multi && optionCount() > 1)
        w = qMax(w, metrics.horizontalAdvance(tr("%1 selected").arg(optionCount())));
    w = qMax(w, 36 * r);
    if (m_appearance == Joined)
        return QSize(int(std::ceil(qMax(88 * r, 34 * r + w))), qRound(32 * r) - 2 * qRound(r));
    const double g = m_appearance == Filled ? 8 : 12;
    double width = w + (11.905 + g + 15.873 + 7.937) * r;
    if (m_appearance == Filled)
        width = qMax(width, 112 * r);
    return QSize(int(std::ceil(width)), qRound((m_appearance == Filled ? 28 : 24) * r));
}

QSize DropdownSelect::minimumSizeHint() const
{
    const double r = PixelRatio();
    if (m_appearance == Default)
        return QSize(int(std::ceil(83.715 * r)), qRound(24 * r));
    return sizeHint();
}

void DropdownSelect::onPixelRatioChanged()
{
    setFixedHeight(sizeHint().height());
    updateGeometry();
}

void DropdownSelect::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        BaseWidget::mousePressEvent(event);
        return;
    }
    m_focusVisible = false;
    setFocus(Qt::MouseFocusReason);
    hidePreview(true);
    if (m_popup->isVisible()) {
        m_popup->hide();
        m_pressed = false;
    } else {
        m_pressed = true;
    }
    update();
    event->accept();
}

void DropdownSelect::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        BaseWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_pressed) {
        m_pressed = false;
        update();
        if (isEnabled() && rect().contains(event->localPos().toPoint()))
            openPopup(false);
    }
    event->accept();
}

void DropdownSelect::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void DropdownSelect::keyPressEvent(QKeyEvent *event)
{
    if (!isEnabled() || !hasActivatableItems()) {
        BaseWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_popup->isVisible()) {
            m_popup->hide();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Down:
        if ((event->modifiers() & Qt::AltModifier) || !m_popup->isVisible()) {
            openPopup(true);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4:
        openPopup(true);
        event->accept();
        return;
    default:
        break;
    }
    BaseWidget::keyPressEvent(event);
}

void DropdownSelect::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    m_focusVisible = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    update();
    BaseWidget::focusInEvent(event);
}

void DropdownSelect::focusOutEvent(QFocusEvent *event)
{
    m_focusVisible = false;
    m_pressed = false;
    update();
    BaseWidget::focusOutEvent(event);
}

void DropdownSelect::enterEvent(QEvent *event)
{
    if (isEnabled()) {
        startHoverTransition(1);
        if (!m_suppressPreview)
            schedulePreview();
    }
    BaseWidget::enterEvent(event);
}

void DropdownSelect::leaveEvent(QEvent *event)
{
    startHoverTransition(0);
    hidePreview(true);
    m_suppressPreview = false;
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        m_pressed = false;
    update();
    BaseWidget::leaveEvent(event);
}

void DropdownSelect::hideEvent(QHideEvent *event)
{
    m_popup->hide();
    hidePreview(true);
    BaseWidget::hideEvent(event);
}

void DropdownSelect::changeEvent(QEvent *event)
{
    BaseWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::LanguageChange:
        updateAccessibleDescription();
        updateGeometry();
        update();
        break;
    case QEvent::FontChange:
        updateGeometry();
        update();
        break;
    case QEvent::EnabledChange:
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (!isEnabled()) {
            m_pressed = false;
            m_popup->hide();
            hidePreview(true);
            startHoverTransition(0);
        }
        update();
        break;
    default:
        break;
    }
}

void DropdownSelect::paintEvent(QPaintEvent *)
{
    const SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    const bool joined = m_appearance == Joined;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);

    const double pen = m_appearance == Default ? 1.333 * r : 2 * r;
    const bool bordered = m_appearance == Default || m_focusVisible;
    const QRectF field = bordered ? QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2) : QRectF(rect());
    const double t = m_pressed ? 1.0 : m_hoverProgress;
    QColor fill;
    switch (m_appearance) {
    case Default:
        fill = blendColor(theme.formFieldBg, theme.formFieldBgHover, t);
        break;
    case Filled:
        fill = blendColor(theme.surfaceSecondary, theme.surfaceTertiary, t);
        break;
    case Joined:
        fill = blendColor(theme.surfaceTransparent, theme.surfaceTertiary, t);
        if (m_expanded)
            fill = theme.accentSoft;
        if (m_pressed)
            fill = theme.surfaceQuaternary;
        break;
    }
    painter.setBrush(fill);
    if (bordered) {
        const QColor border =
            m_focusVisible ? (m_appearance == Default ? theme.foreground : theme.accent) : theme.divider;
        painter.setPen(QPen(border, pen, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    } else {
        painter.setPen(Qt::NoPen);
    }
    if (joined)
        painter.drawPath(sideRoundedRectPath(field, false, qMax(0.0, 6 * r - qRound(r))));
    else if (m_appearance == Default)
        painter.drawRoundedRect(field, 5.333 * r, 5.333 * r);
    else
        painter.drawRoundedRect(field, 4 * r, 4 * r);

    const double icon = (joined ? 12 : 15.873) * r;
    const double left = (joined ? 8 : 11.905) * r;
    const double right = (joined ? 8 : 7.937) * r;
    const double gap = (joined ? 6 : (m_appearance == Filled ? 8 : 12)) * r;
    const double chevronX = width() - right - icon;
    const QRectF textRect(left, 0, qMax(0.0, chevronX - gap - left), height());
    QFont textFont = font();
    textFont.setPixelSize(qMax(1, qRound(12.897 * r)));
    textFont.setWeight(joined ? 57 : 50);
    painter.setFont(textFont);
    painter.setPen(joined ? theme.foreground : theme.formFieldForeground);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     // Unrounded: at its own size hint the field's text fits to a fraction of a pixel.
                     QFontMetricsF(textFont).elidedText(displayText(), Qt::ElideRight, textRect.width()));

    const QPainterPath chevron = getZorbelIconFontPath(QChar(0xE6CA), icon);
    painter.save();
    painter.translate(chevronX + icon / 2, height() / 2.0);
    painter.rotate(m_chevronAngle);
    painter.translate(-chevron.boundingRect().center());
    painter.fillPath(chevron, joined ? theme.foreground : theme.formFieldPlaceholder);
    painter.restore();
}

} // namespace ZorWidget2
