#include "zw2dropdownselectpopup.h"

#include "zorbelicon.h"
#include "zordesktops.h"
#include "zormonitors.h"
#include "zortranslucency.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWheelEvent>
#include <cmath>

namespace ZorWidget2 {

namespace {

struct Density
{
    double inset;
    double extraHeight;
    double gap;
    double radius;
    double titlePixelSize;
    double titleLineHeight;
    double extraWidth;
    double minimumWidth;
    int revealDuration;
    double slide;
};

const Density kCompact{4, 0, 0, 6, 12, 17, 8, 0, 160, 4};
const Density kSpacious{6, 3, 2, 8, 13, 20, 12, 176, 120, 0};

const Density &densityOf(bool spacious)
{
    return spacious ? kSpacious : kCompact;
}

QFont sizedFont(QFont font, double pixelSize, int weight)
{
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(weight);
    return font;
}

QRect availableGeometryAt(const QWidget *anchor)
{
    return ZorMonitors::at(anchor->mapToGlobal(anchor->rect().center())).available;
}

int clampInto(int position, int size, int start, int extent)
{
    if (extent > size)
        return qMax(qMin(position, start + extent - size), start);
    return start;
}

} // namespace

DropdownSelectPopup::DropdownSelectPopup(QWidget *parent)
    : BaseWidget(parent),
      m_revealAnimation(new QPropertyAnimation(this, "revealProgress", this))
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(tr("Dropdown options"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_revealAnimation->setObjectName(QStringLiteral("dropdownRevealAnimation"));
    m_revealAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_revealAnimation, &QPropertyAnimation::finished, this, &DropdownSelectPopup::onRevealFinished);
}

void DropdownSelectPopup::setContent(const QVector<DropdownItem> &items, int mode, quint64 value)
{
    m_items = items;
    m_mode = mode;
    m_value = value;
    m_hoveredIndex = m_currentIndex = m_pressedIndex = -1;
    m_keyboardNavigation = false;
    m_scrollOffset = 0;
    if (isVisible())
        reposition();
    update();
}

void DropdownSelectPopup::setValue(quint64 value)
{
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void DropdownSelectPopup::setSpacious(bool spacious)
{
    m_spacious = spacious;
}

bool DropdownSelectPopup::isItemSelected(const DropdownItem &item) const
{
    return DropdownItem::isSelected(item, m_mode, m_value);
}

int DropdownSelectPopup::activatableIndexFrom(int start, int step) const
{
    if (step == 0 || start < 0)
        return -1;
    for (int i = start; i >= 0 && i < m_items.size(); i += step) {
        if (m_items[i].kind != DropdownItem::Separator)
            return i;
    }
    return -1;
}

void DropdownSelectPopup::setRevealProgress(double progress)
{
    progress = qBound(0.0, progress, 1.0);
    if (qFuzzyCompare(progress, m_revealProgress))
        return;
    m_revealProgress = progress;
    update();
}

double DropdownSelectPopup::rowHeight(int index) const
{
    if (m_items[index].kind == DropdownItem::Separator)
        return 9;
    return (m_items[index].description.isEmpty() ? 29 : 43) + densityOf(m_spacious).extraHeight;
}

double DropdownSelectPopup::contentHeight(double ratio) const
{
    const Density &d = densityOf(m_spacious);
    double height = 2 * d.inset * ratio;
    for (int i = 0; i < m_items.size(); ++i)
        height += rowHeight(i) * ratio + (i > 0 ? d.gap * ratio : 0);
    return height;
}

QRectF DropdownSelectPopup::itemRect(int index, double ratio) const
{
    if (index < 0 || index >= m_items.size())
        return QRectF();
    const Density &d = densityOf(m_spacious);
    double y = d.inset * ratio;
    for (int i = 0; i < index; ++i)
        y += (rowHeight(i) + d.gap) * ratio;
    return QRectF(d.inset * ratio, y, qMax(0.0, width() - 2 * d.inset * ratio), rowHeight(index) * ratio);
}

QRectF DropdownSelectPopup::contentRect(double) const
{
    return QRectF(rect());
}

double DropdownSelectPopup::revealOffset(double ratio) const
{
    if (m_spacious)
        return 0;
    const double distance = (1 - m_revealProgress) * densityOf(false).slide * ratio;
    return m_openedAbove ? distance : -distance;
}

int DropdownSelectPopup::indexAt(const QPointF &position, double ratio) const
{
    const QPointF content(position.x(), position.y() - revealOffset(ratio) + m_scrollOffset);
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].kind != DropdownItem::Separator && itemRect(i, ratio).contains(content))
            return i;
    }
    return -1;
}

int DropdownSelectPopup::preferredContentWidth(double ratio) const
{
    const Density &d = densityOf(m_spacious);
    const QFontMetricsF metrics(sizedFont(font(), d.titlePixelSize * ratio, 57));
    double widest = 0;
    for (const DropdownItem &item : m_items) {
        if (item.kind == DropdownItem::Separator)
            continue;
        widest = qMax(widest, metrics.horizontalAdvance(item.text) + (item.kind == DropdownItem::Option ? 18 * ratio : 0));
    }
    return int(std::ceil(widest + 20 * ratio + d.extraWidth * ratio));
}

QSize DropdownSelectPopup::popupSize(double ratio, int minimumWidth) const
{
    const double width = qMax(double(qMax(preferredContentWidth(ratio), minimumWidth)), densityOf(m_spacious).minimumWidth * ratio);
    return QSize(int(std::ceil(width)), int(std::ceil(contentHeight(ratio))));
}

double DropdownSelectPopup::maximumScrollOffset() const
{
    return qMax(0.0, contentHeight(PixelRatio()) - height());
}

void DropdownSelectPopup::setScrollOffset(double offset)
{
    offset = qBound(0.0, offset, maximumScrollOffset());
    if (offset == m_scrollOffset)
        return;
    m_scrollOffset = offset;
    update();
}

void DropdownSelectPopup::scrollToIndex(int index)
{
    const QRectF row = itemRect(index, PixelRatio());
    if (row.isNull())
        return;
    const double inset = densityOf(m_spacious).inset * PixelRatio();
    if (row.top() - inset < m_scrollOffset)
        setScrollOffset(row.top() - inset);
    else if (row.bottom() + inset > m_scrollOffset + height())
        setScrollOffset(row.bottom() + inset - height());
}

void DropdownSelectPopup::reposition()
{
    if (!m_anchor)
        return;
    const double r = PixelRatio();
    QSize size = popupSize(r, m_anchor->width());
    const QPoint global = m_anchor->mapToGlobal(QPoint(0, 0));
    QRect available = availableGeometryAt(m_anchor);
    if (available.isNull())
        available = QRect(global, size);
    // The list never grows past the screen; the rest scrolls.
    size.setHeight(qMin(size.height(), available.height()));
    resize(size);
    const int g = qRound(4 * r);
    int y = global.y() + m_anchor->height() + g;
    m_openedAbove = false;
    if (y + size.height() > available.bottom() + 1) {
        const int above = global.y() - g - size.height();
        m_openedAbove = above >= available.top();
        if (m_openedAbove)
            y = above;
    }
    const int x = clampInto(global.x(), size.width(), available.left(), available.width());
    y = clampInto(y, size.height(), available.top(), available.height());
    move(x, y);
    setScrollOffset(m_scrollOffset);
    QPainterPath body;
    const double radius = densityOf(m_spacious).radius * r;
    body.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    ZorWidget::ApplyBodyMask(this, body, m_composited);
}

void DropdownSelectPopup::startRevealAnimation()
{
    m_revealAnimation->stop();
    // Without a compositor a half-transparent window shows black: no fade.
    if (!AnimationEnable() || !m_composited) {
        m_hiddenSince.invalidate();
        setRevealProgress(1);
        return;
    }
    const double start = m_hiddenSince.isValid() && m_hiddenSince.elapsed() <= 159 ? m_revealProgress : 0.0;
    m_hiddenSince.invalidate();
    setRevealProgress(start);
    if (qFuzzyCompare(start, 1.0))
        return;
    m_revealAnimation->setDuration(qMax(1, qRound((1 - start) * densityOf(m_spacious).revealDuration)));
    m_revealAnimation->setStartValue(start);
    m_revealAnimation->setEndValue(1.0);
    m_revealAnimation->start();
}

void DropdownSelectPopup::showFor(QWidget *anchor, bool byKeyboard)
{
    if (!anchor || activatableIndexFrom(0, 1) < 0)
        return;
    m_anchor = anchor;
    m_dismissing = false;
    m_pendingIndex = -1;
    setAttribute(Qt::WA_NoMouseReplay, false);
    m_hoveredIndex = -1;
    m_currentIndex = activatableIndexFrom(0, 1);
    m_keyboardNavigation = byKeyboard;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].kind == DropdownItem::Option && isItemSelected(m_items[i])) {
            m_currentIndex = i;
            break;
        }
    }
    m_composited = ZorWidget::TranslucencyAvailable();
    m_scrollOffset = 0;
    reposition();
    scrollToIndex(m_currentIndex);
    SetMacPopupWindowOwner(this, anchor->window());
    setWindowOpacity(1);
    startRevealAnimation();
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

void DropdownSelectPopup::dismiss(bool restoreFocus)
{
    if (m_spacious && AnimationEnable() && m_composited && isVisible()) {
        m_revealAnimation->stop();
        m_dismissing = true;
        m_restoreFocus = restoreFocus;
        m_revealAnimation->setDuration(100);
        m_revealAnimation->setStartValue(m_revealProgress);
        m_revealAnimation->setEndValue(0.0);
        m_revealAnimation->start();
        return;
    }
    const int pending = m_pendingIndex;
    hide();
    if (pending >= 0)
        Q_EMIT sigItemActivated(pending);
    else if (restoreFocus && m_anchor)
        m_anchor->setFocus(Qt::ShortcutFocusReason);
}

void DropdownSelectPopup::onRevealFinished()
{
    if (!m_dismissing)
        return;
    const int pending = m_pendingIndex;
    const bool restore = m_restoreFocus;
    hide();
    if (pending >= 0)
        Q_EMIT sigItemActivated(pending);
    else if (restore && m_anchor)
        m_anchor->setFocus(Qt::ShortcutFocusReason);
}

void DropdownSelectPopup::activateIndex(int index)
{
    if (index < 0 || index >= m_items.size() || m_items[index].kind == DropdownItem::Separator || m_dismissing)
        return;
    reportChoice(index);
}

void DropdownSelectPopup::reportChoice(int index)
{
    if (m_spacious && m_mode == DropdownItem::Single && AnimationEnable()) {
        m_pendingIndex = index;
        dismiss(false);
        return;
    }
    Q_EMIT sigItemActivated(index);
}

void DropdownSelectPopup::moveCurrent(int index)
{
    m_keyboardNavigation = true;
    if (index >= 0)
        m_currentIndex = index;
    scrollToIndex(m_currentIndex);
    update();
}

void DropdownSelectPopup::onPixelRatioChanged()
{
    if (isVisible())
        reposition();
}

void DropdownSelectPopup::mouseMoveEvent(QMouseEvent *event)
{
    const int index = indexAt(event->localPos(), PixelRatio());
    if (m_keyboardNavigation || index != m_hoveredIndex) {
        m_hoveredIndex = index;
        if (index >= 0)
            m_currentIndex = index;
        update();
    }
    m_keyboardNavigation = false;
}

void DropdownSelectPopup::leaveEvent(QEvent *event)
{
    m_hoveredIndex = -1;
    m_keyboardNavigation = false;
    update();
    BaseWidget::leaveEvent(event);
}

void DropdownSelectPopup::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_anchor
        && m_anchor->rect().contains(m_anchor->mapFromGlobal(event->globalPos())))
        setAttribute(Qt::WA_NoMouseReplay);
    if (m_keyboardNavigation) {
        m_keyboardNavigation = false;
        update();
    }
    if (event->button() == Qt::LeftButton) {
        m_pressedIndex = indexAt(event->localPos(), PixelRatio());
        if (m_pressedIndex >= 0)
            m_currentIndex = m_pressedIndex;
        update();
        if (m_pressedIndex >= 0) {
            event->accept();
            return;
        }
    }
    BaseWidget::mousePressEvent(event);
}

void DropdownSelectPopup::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_pressedIndex < 0) {
        BaseWidget::mouseReleaseEvent(event);
        return;
    }
    const int index = indexAt(event->localPos(), PixelRatio());
    const int pressed = m_pressedIndex;
    m_pressedIndex = -1;
    update();
    if (index == pressed && !m_dismissing && m_items[index].kind != DropdownItem::Separator)
        reportChoice(index);
    event->accept();
}

void DropdownSelectPopup::wheelEvent(QWheelEvent *event)
{
    const double step = 29 * PixelRatio();
    setScrollOffset(m_scrollOffset - event->angleDelta().y() / 120.0 * step);
    event->accept();
}

void DropdownSelectPopup::keyPressEvent(QKeyEvent *event)
{
    if (m_dismissing) {
        event->accept();
        return;
    }
    if (m_currentIndex < 0) {
        BaseWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        dismiss(true);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        m_keyboardNavigation = true;
        update();
        if (m_items[m_currentIndex].kind != DropdownItem::Separator)
            reportChoice(m_currentIndex);
        break;
    case Qt::Key_Home:
        m_currentIndex = -1;
        moveCurrent(activatableIndexFrom(0, 1));
        break;
    case Qt::Key_End:
        m_currentIndex = -1;
        moveCurrent(activatableIndexFrom(m_items.size() - 1, -1));
        break;
    case Qt::Key_Up:
        moveCurrent(activatableIndexFrom(m_currentIndex - 1, -1));
        break;
    case Qt::Key_Down:
        moveCurrent(activatableIndexFrom(m_currentIndex + 1, 1));
        break;
    default:
        BaseWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DropdownSelectPopup::hideEvent(QHideEvent *event)
{
    m_revealAnimation->stop();
    m_hiddenSince.start();
    setWindowOpacity(1);
    m_pressedIndex = -1;
    m_dismissing = false;
    m_pendingIndex = -1;
    m_keyboardNavigation = false;
    Q_EMIT sigHidden();
    BaseWidget::hideEvent(event);
}

void DropdownSelectPopup::paintEvent(QPaintEvent *)
{
    const SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    const Density &d = densityOf(m_spacious);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_revealProgress);
    painter.setPen(QPen(theme.divider, r));
    painter.setBrush(theme.formFieldBg);
    painter.drawRoundedRect(QRectF(rect()).adjusted(r / 2, r / 2, -r / 2, -r / 2), d.radius * r, d.radius * r);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), d.radius * r, d.radius * r);
    painter.setClipPath(clip);
    painter.translate(0, revealOffset(r) - m_scrollOffset);

    const QFont titleFont = sizedFont(font(), d.titlePixelSize * r, 57);
    const QFont descriptionFont = sizedFont(font(), 10 * r, 50);
    const QPainterPath check = getZorbelIconFontPath(QChar(0xE6C9), 12 * r);
    for (int i = 0; i < m_items.size(); ++i) {
        const DropdownItem &item = m_items[i];
        const QRectF row = itemRect(i, r);
        if (row.bottom() < m_scrollOffset || row.top() > m_scrollOffset + height())
            continue;
        if (item.kind == DropdownItem::Separator) {
            QPen dash(theme.divider, r, Qt::CustomDashLine, Qt::FlatCap, Qt::BevelJoin);
            dash.setDashPattern({3, 4});
            painter.setPen(dash);
            painter.drawLine(QPointF(row.x() + 12 * r, row.center().y()), QPointF(row.right() - 12 * r, row.center().y()));
            continue;
        }
        if (i == m_hoveredIndex || (m_keyboardNavigation && i == m_currentIndex)) {
            QRectF highlight = row;
            painter.setPen(Qt::NoPen);
            if (m_spacious) {
                painter.setBrush(i == m_pressedIndex ? theme.surfaceTertiary : theme.surfaceSecondary);
                if (m_keyboardNavigation) {
                    highlight.adjust(r, r, -r, -r);
                    painter.setPen(QPen(theme.accent, 2 * r));
                }
            } else {
                painter.setBrush(theme.surfaceQuaternary);
            }
            painter.drawRoundedRect(highlight, 4 * r, 4 * r);
        }
        const double tw = qMax(0.0, row.width() - (item.kind == DropdownItem::Option ? 38 : 20) * r);
        const QRectF title(row.x() + 10 * r, row.y() + 6 * r, tw, d.titleLineHeight * r);
        painter.setFont(titleFont);
        painter.setPen(theme.foreground);
        painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(titleFont).elidedText(item.text, Qt::ElideRight, tw));
        if (!item.description.isEmpty()) {
            painter.setFont(descriptionFont);
            painter.setPen(theme.muted);
            painter.drawText(QRectF(title.x(), title.bottom(), tw, 14 * r),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             QFontMetricsF(descriptionFont).elidedText(item.description, Qt::ElideRight, tw));
        }
        if (item.kind == DropdownItem::Option && isItemSelected(item)) {
            const QPointF centre(row.right() - 16 * r, row.center().y());
            painter.fillPath(check.translated(centre - check.boundingRect().center()),
                             m_spacious ? theme.accent : theme.foreground);
        }
    }
}

} // namespace ZorWidget2
