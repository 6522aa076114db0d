#include "zorbubblemenu.h"

#include "zorpixelratio.h"
#include "zortranslucency.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace {

int roundScaled(double value, double ratio)
{
    return int(std::lround(value * ratio));
}

} // namespace

bool ZorBubbleMenuStyle::loadFrom(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject object = doc.object();
    // Every field is a size in logical pixels; beyond 256 a menu no longer
    // fits any screen, and negative sizes make no sense.
    const auto read = [&object](const char *key, int &field) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isDouble())
            field = int(std::clamp(value.toDouble(), 0.0, 256.0));
    };
    read("itemCornerRadius", itemCornerRadius);
    read("selectedBorderWidth", selectedBorderWidth);
    read("hoverBorderWidth", hoverBorderWidth);
    read("iconTopMargin", iconTopMargin);
    read("iconTextSpacing", iconTextSpacing);
    read("textBottomMargin", textBottomMargin);
    read("fontSize", fontSize);
    read("minItemWidth", minItemWidth);
    read("itemHeight", itemHeight);
    read("iconSize", iconSize);
    read("itemSpacing", itemSpacing);
    read("itemHorizontalPadding", itemHorizontalPadding);
    read("menuPadding", menuPadding);
    read("borderRadius", borderRadius);
    read("arrowWidth", arrowWidth);
    read("arrowHeight", arrowHeight);
    read("subMenuSpacing", subMenuSpacing);
    return true;
}

void ZorBubbleMenuItem::paint(QPainter *painter, bool hovered, double r, int iconSize, const QColor &textColor,
                              const QColor &hoverColor, const ZorBubbleMenuStyle &style) const
{
    if (!action)
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    const double radius = style.itemCornerRadius * r;
    if (selected) {
        painter->setBrush(QColor(150, 150, 150, 128));
        painter->drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    } else if (hovered) {
        painter->setBrush(hoverColor);
        painter->drawRoundedRect(rect, radius, radius);
    }
    const int is = int(iconSize * r);
    const int iconTop = int(rect.top() + style.iconTopMargin * r);
    const QIcon icon = action->icon();
    if (!icon.isNull())
        painter->drawPixmap((rect.left() + rect.right()) / 2 - is / 2, iconTop, icon.pixmap(is, is));
    const QString text = action->text();
    if (!text.isEmpty()) {
        QFont font = painter->font();
        font.setPixelSize(std::max(1, int(style.fontSize * r)));
        painter->setFont(font);
        painter->setPen(textColor);
        const int top = int(iconTop + is - 1 + style.iconTextSpacing * r);
        const int bottom = int(rect.bottom() - style.textBottomMargin * r);
        painter->drawText(QRect(QPoint(rect.left(), top), QPoint(rect.right(), bottom)), Qt::AlignCenter, text);
    }
    painter->restore();
}

ZorBubbleMenu::ZorBubbleMenu(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                          | Qt::BypassGraphicsProxyWidget)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::NoFocus);
    qApp->installEventFilter(this);
}

ZorBubbleMenu::~ZorBubbleMenu()
{
    qApp->removeEventFilter(this);
    qDeleteAll(m_items);
}

void ZorBubbleMenu::addAction(QAction *action)
{
    if (action)
        m_items.append(new ZorBubbleMenuItem(action));
}

void ZorBubbleMenu::setSubMenu(QWidget *subMenu)
{
    if (m_subMenu)
        m_subMenu->removeEventFilter(this);
    m_subMenu = subMenu;
    if (subMenu) {
        subMenu->setParent(this);
        subMenu->hide();
        subMenu->installEventFilter(this);
    }
}

void ZorBubbleMenu::setActionSelected(QAction *action, bool selected)
{
    for (ZorBubbleMenuItem *item : qAsConst(m_items)) {
        if (item->action == action) {
            item->selected = selected;
            update();
            return;
        }
    }
}

void ZorBubbleMenu::loadStyle()
{
#ifndef QT_NO_DEBUG
    m_style.loadFrom(QStringLiteral("./ZorBubbleMenuStyle.json"));
#endif
}

void ZorBubbleMenu::popup(const QRect &anchor, const QRect &bounds)
{
    if (m_items.isEmpty())
        return;
    m_anchorRect = anchor;
    m_boundsRect = bounds;
    m_pixelRatio = getPixelRatio(QPoint((anchor.left() + anchor.right()) / 2, (anchor.top() + anchor.bottom()) / 2));
    updateItemLayout();
    const double r = m_pixelRatio;
    const int ih = int(m_style.itemHeight * r);
    const int sp = int(m_style.itemSpacing * r);
    const int mp = int(m_style.menuPadding * r);
    int width = 2 * mp + (m_items.size() - 1) * sp;
    for (int w : qAsConst(m_itemWidths))
        width += w;
    m_bubbleRect = QRect(0, 0, width, ih + 2 * mp);
    calculatePosition(anchor, bounds);
    applyBodyWindowGeometry();
    layoutItems();
    createCloseButton();
    show();
    raise();
}

void ZorBubbleMenu::updateItemLayout()
{
    m_itemWidths.clear();
    for (const ZorBubbleMenuItem *item : qAsConst(m_items))
        m_itemWidths.append(calculateItemWidth(item));
}

int ZorBubbleMenu::calculateItemWidth(const ZorBubbleMenuItem *item) const
{
    int w = roundScaled(m_style.minItemWidth, m_pixelRatio);
    if (item->action && !item->action->text().isEmpty()) {
        QFont f = font();
        f.setPixelSize(std::max(1, roundScaled(m_style.fontSize, m_pixelRatio)));
        const int textWidth = QFontMetrics(f).horizontalAdvance(item->action->text()) +
                              2 * roundScaled(m_style.itemHorizontalPadding, m_pixelRatio);
        w = std::max(w, textWidth);
    }
    return w;
}

void ZorBubbleMenu::calculatePosition(const QRect &anchor, const QRect &bounds)
{
    const double r = m_pixelRatio;
    const int bw = m_bubbleRect.width();
    const int bh = m_bubbleRect.height();
    const int ah = int(m_style.arrowHeight * r);
    const int h0 = bh + ah;
    const int cx = (anchor.left() + anchor.right()) / 2;

    int sh = 0;
    if (m_subMenu) {
        const QSize hint = m_subMenu->sizeHint();
        sh = hint.width() > 0 && hint.height() > 0 ? hint.height() : m_subMenu->height();
    }
    int x = cx - bw / 2;
    m_arrowX = bw / 2;
    const int edge = int((m_style.borderRadius + m_style.arrowWidth) * r);
    if (x < bounds.left()) {
        m_arrowX = std::max<double>(m_arrowX - (bounds.left() - x), edge);
        x = bounds.left();
    } else if (x + bw > bounds.right()) {
        m_arrowX = std::min<double>(m_arrowX + (x + bw - bounds.right()), int(bw - edge));
        x = bounds.right() - bw;
    }
    int need = h0;
    if (sh > 0)
        need += sh + int(m_style.subMenuSpacing * r);
    int y;
    if (anchor.top() - bounds.top() >= need) {
        y = anchor.top() - h0;
        m_arrowDown = true;
    } else if (bounds.bottom() - anchor.bottom() >= need) {
        y = anchor.bottom() + ah;
        m_arrowDown = false;
    } else {
        y = (anchor.top() + anchor.bottom()) / 2 - h0;
        m_arrowDown = true;
    }
    m_bubbleRect.moveTo(x, y);
}

void ZorBubbleMenu::applyBodyWindowGeometry()
{
    const int ah = int(m_style.arrowHeight * m_pixelRatio);
    if (m_arrowDown) {
        setGeometry(m_bubbleRect.adjusted(0, 0, 0, ah));
        m_contentOffset = QPoint(0, 0);
    } else {
        setGeometry(m_bubbleRect.adjusted(0, -ah, 0, 0));
        m_contentOffset = QPoint(0, ah);
    }
}

void ZorBubbleMenu::layoutItems()
{
    const int ih = int(m_style.itemHeight * m_pixelRatio);
    const int sp = int(m_style.itemSpacing * m_pixelRatio);
    const int mp = int(m_style.menuPadding * m_pixelRatio);
    int x = m_contentOffset.x() + mp;
    const int top = m_contentOffset.y() + mp;
    for (int i = 0; i < m_items.size(); ++i) {
        m_items[i]->rect = QRect(x, top, m_itemWidths.value(i), ih);
        x += m_itemWidths.value(i) + sp;
    }
}

void ZorBubbleMenu::createCloseButton()
{
    const double r = m_pixelRatio;
    const int c = int(18 * r);
    if (!m_closeButton) {
        m_closeButton = new QPushButton(QStringLiteral("×"), this);
        m_closeButton->setObjectName("bubbleMenuCloseButton");
        m_closeButton->setFocusPolicy(Qt::NoFocus);
        m_closeButton->setStyleSheet(
            QString("QPushButton {   background-color: transparent;   border: none;   border-radius: %1px;   "
                    "color: rgba(255, 255, 255, 128);   font-size: %2px;   font-weight: bold;   padding: 0px;   "
                    "margin: 0px; }QPushButton:hover {   background-color: rgba(255, 255, 255, 0.15);   "
                    "color: rgba(255, 255, 255, 255); }QPushButton:pressed {   background-color: rgba(255, 255, "
                    "255, 0.25);   color: rgba(255, 255, 255, 255); }")
                .arg(c / 2)
                .arg(int(13 * r)));
        connect(m_closeButton, &QPushButton::clicked, this, &ZorBubbleMenu::onCloseButtonClicked);
    }
    m_closeButton->setFixedSize(c, c);
    placeCloseButton();
    m_closeButton->show();
}

void ZorBubbleMenu::placeCloseButton()
{
    const int c = int(18 * m_pixelRatio);
    const int e = int(2 * m_pixelRatio);
    m_closeButton->move(m_bubbleRect.width() + m_contentOffset.x() - c - e, e + m_contentOffset.y());
    m_closeButton->raise();
}

void ZorBubbleMenu::onCloseButtonClicked()
{
    emit closeButtonClicked();
    QTimer::singleShot(0, this, &QWidget::close);
}

void ZorBubbleMenu::layoutSubMenu()
{
    if (!m_subMenu || m_subMenu->isHidden()) {
        applyBodyWindowGeometry();
        return;
    }
    if (auto *palette = qobject_cast<ZorBubbleSubMenuColorPalette *>(m_subMenu))
        palette->updatePixelRatioAndLayout();
    const double r = m_pixelRatio;
    const int ss = int(m_style.subMenuSpacing * r);
    const int ah = int(m_style.arrowHeight * r);
    const int bh = m_bubbleRect.height();
    const QSize hint = m_subMenu->sizeHint();
    const QSize subSize = hint.width() > 0 && hint.height() > 0 ? hint : m_subMenu->size();
    const int sh = subSize.height();

    const int total = bh + ah + sh + ss;
    const int above = m_anchorRect.top() - m_boundsRect.top();
    const int below = m_boundsRect.bottom() - m_anchorRect.bottom();
    const bool wanted = above >= total || below < total;
    if (wanted == m_arrowDown) {
        if (above < total && below < total)
            m_bubbleRect.moveTop((m_anchorRect.top() + m_anchorRect.bottom()) / 2 - (bh + ah));
    } else {
        m_arrowDown = wanted;
        m_bubbleRect.moveTop(wanted ? m_anchorRect.top() - (bh + ah) : m_anchorRect.bottom() + ah);
    }
    QRect window(m_bubbleRect.left(), 0, m_bubbleRect.width(), sh + ss + bh + ah);
    if (m_arrowDown) {
        window.moveTop(m_bubbleRect.top() - (sh + ss));
        m_contentOffset = QPoint(0, sh + ss);
        m_subMenu->setGeometry(0, 0, subSize.width(), sh);
    } else {
        window.moveTop(m_bubbleRect.top() - ah);
        m_contentOffset = QPoint(0, ah);
        m_subMenu->setGeometry(0, ah + bh + ss, subSize.width(), sh);
    }
    setGeometry(window);
    layoutItems();
    if (m_closeButton)
        placeCloseButton();
    update();
    m_subMenu->update();
}

QPainterPath ZorBubbleMenu::generateBubblePath() const
{
    const double r = m_pixelRatio;
    const int bw = m_bubbleRect.width();
    const int bh = m_bubbleRect.height();
    QPainterPath body;
    const int radius = int(m_style.borderRadius * r);
    body.addRoundedRect(QRectF(m_contentOffset, QSizeF(bw, bh)), radius, radius);
    const double aw = int(m_style.arrowWidth * r);
    const double ah = int(m_style.arrowHeight * r);
    const double x = m_contentOffset.x() + m_arrowX;
    QPainterPath arrow;
    if (m_arrowDown) {
        const double b = m_contentOffset.y() + bh - 1;
        arrow.moveTo(x - aw, b);
        arrow.quadTo(x - 0.3 * aw, b + ah - 0.3 * ah, x, b + ah);
        arrow.quadTo(x + 0.3 * aw, b + ah - 0.3 * ah, x + aw, b);
    } else {
        const double b = m_contentOffset.y();
        arrow.moveTo(x - aw, b);
        arrow.quadTo(x - 0.3 * aw, b - ah + 0.3 * ah, x, b - ah);
        arrow.quadTo(x + 0.3 * aw, b - ah + 0.3 * ah, x + aw, b);
    }
    arrow.lineTo(x - aw, arrow.elementAt(0).y);
    return body.united(arrow);
}

void ZorBubbleMenu::showEvent(QShowEvent *event)
{
    m_composited = ZorWidget::TranslucencyAvailable();
    QWidget::showEvent(event);
    ZorWidget::ApplyBodyMask(this, generateBubblePath(), m_composited);
}

void ZorBubbleMenu::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ZorWidget::ApplyBodyMask(this, generateBubblePath(), m_composited);
}

void ZorBubbleMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double r = m_pixelRatio;
    const QPainterPath outline = generateBubblePath();
    if (m_composited) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 30));
        painter.drawPath(outline.translated(2 * r, 2 * r));
    }
    painter.setBrush(m_fillColor);
    painter.setPen(QPen(m_borderColor, r, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawPath(outline);
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->paint(&painter, i == m_hoveredIndex, r, m_style.iconSize, m_textColor, m_hoverColor, m_style);
}

int ZorBubbleMenu::getItemIndexAt(const QPoint &pos) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->rect.contains(pos))
            return i;
    }
    return -1;
}

void ZorBubbleMenu::setHoveredIndex(int index, bool overItem)
{
    if (index == m_hoveredIndex)
        return;
    m_hoveredIndex = index;
    setCursor(overItem ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void ZorBubbleMenu::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->localPos().toPoint();
    if (m_closeButton && m_closeButton->geometry().contains(pos)) {
        setHoveredIndex(-1, false);
        return;
    }
    const int index = getItemIndexAt(pos);
    setHoveredIndex(index, index >= 0);
}

void ZorBubbleMenu::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedIndex = getItemIndexAt(event->localPos().toPoint());
    event->accept();
}

void ZorBubbleMenu::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int index = getItemIndexAt(event->localPos().toPoint());
        if (m_pressedIndex >= 0 && m_pressedIndex == index) {
            QAction *action = m_items[index]->action;
            if (action && action->isEnabled())
                action->trigger();
        }
        m_pressedIndex = -1;
    }
    event->accept();
}

void ZorBubbleMenu::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hoveredIndex = -1;
    setCursor(Qt::ArrowCursor);
    update();
}

void ZorBubbleMenu::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    if (!(m_subMenu && m_subMenu->isVisible()))
        close();
}

bool ZorBubbleMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_subMenu && event->type() == QEvent::Show) {
        layoutSubMenu();
    } else if (event->type() == QEvent::MouseButtonPress && isVisible()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!geometry().contains(mouse->globalPos())) {
            if (m_subMenu)
                m_subMenu->hide();
            close();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- colour palette ----

ZorBubbleSubMenuColorPalette::ZorBubbleSubMenuColorPalette(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
}

void ZorBubbleSubMenuColorPalette::setColorList(const QString &colors)
{
    m_colors.clear();
    const QStringList parts = colors.split(';', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString name = part.trimmed();
        if (QColor::isValidColor(name))
            m_colors.append(QColor(name));
    }
    if (!m_colors.isEmpty())
        updatePixelRatioAndLayout();
    update();
}

void ZorBubbleSubMenuColorPalette::setCurrentColor(const QColor &color)
{
    m_currentColor = color;
    update();
}

void ZorBubbleSubMenuColorPalette::clearSelection()
{
    m_currentColor = QColor();
    update();
}

void ZorBubbleSubMenuColorPalette::updatePixelRatioAndLayout()
{
    if (m_colors.isEmpty())
        return;
    auto *menu = qobject_cast<ZorBubbleMenu *>(parentWidget());
    m_pixelRatio = menu ? menu->pixelRatio() : getPixelRatio(this);
    const int sw = scaled(m_swatchSize);
    const int sp = scaled(m_swatchSpacing);
    const int pad = scaled(m_palettePadding);
    const int cells = m_colors.size() + 1;
    const int rows = (cells + m_columnCount - 1) / m_columnCount;
    setFixedSize(2 * pad + m_columnCount * sw + (m_columnCount - 1) * sp, 2 * pad + rows * sw + (rows - 1) * sp);
    update();
}

QRect ZorBubbleSubMenuColorPalette::cellRect(int index) const
{
    const int sw = scaled(m_swatchSize);
    const int sp = scaled(m_swatchSpacing);
    const int pad = scaled(m_palettePadding);
    const int column = index % m_columnCount;
    const int row = index / m_columnCount;
    return QRect(pad + column * (sw + sp), pad + row * (sw + sp), sw, sw);
}

QRect ZorBubbleSubMenuColorPalette::getColorRect(int index) const
{
    return index >= 0 && index < m_colors.size() ? cellRect(index) : QRect();
}

QRect ZorBubbleSubMenuColorPalette::getClearButtonRect() const
{
    return cellRect(m_colors.size());
}

int ZorBubbleSubMenuColorPalette::getColorIndexAt(const QPoint &pos) const
{
    const double radius = scaled(m_swatchSize) / 2;
    const auto hits = [&](const QRect &cell) {
        const QPoint centre((cell.left() + cell.right()) / 2, (cell.top() + cell.bottom()) / 2);
        const QPoint d = pos - centre;
        return std::hypot(d.x(), d.y()) <= radius;
    };
    if (hits(getClearButtonRect()))
        return m_colors.size();
    for (int i = 0; i < m_colors.size(); ++i) {
        if (hits(cellRect(i)))
            return i;
    }
    return -1;
}

void ZorBubbleSubMenuColorPalette::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect panel(1, 1, width() - 2, height() - 2);
    const int radius = scaled(m_cornerRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(50, 50, 50));
    painter.drawRoundedRect(panel, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(80, 80, 80), scaled(m_borderWidth), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRoundedRect(panel, radius, radius);

    const int ring = scaled(m_ringWidth);
    const int gap = scaled(m_ringGap);
    const auto drawRing = [&](const QRect &cell) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, ring));
        painter.drawEllipse(cell.adjusted(-gap, -gap, gap, gap));
    };
    for (int i = 0; i < m_colors.size(); ++i) {
        const QRect cell = cellRect(i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colors[i]);
        painter.drawEllipse(cell);
        if (m_colors[i] == m_currentColor || i == m_hoveredIndex)
            drawRing(cell);
    }
    const QRect clear = getClearButtonRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(100, 100, 100));
    painter.drawEllipse(clear);
    const int d = int(clear.width() * m_slashInset);
    painter.setPen(QPen(Qt::white, ring));
    painter.drawLine(clear.topLeft() + QPoint(d, d), clear.bottomRight() - QPoint(d, d));
    if (m_hoveredIndex == m_colors.size())
        drawRing(clear);
}

void ZorBubbleSubMenuColorPalette::mouseMoveEvent(QMouseEvent *event)
{
    const int index = getColorIndexAt(event->localPos().toPoint());
    if (index == m_hoveredIndex)
        return;
    m_hoveredIndex = index;
    setCursor(index < 0 ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void ZorBubbleSubMenuColorPalette::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const int index = getColorIndexAt(event->localPos().toPoint());
    if (index == m_colors.size()) {
        emit sigClearHighlight();
    } else if (index >= 0) {
        m_currentColor = m_colors[index];
        emit sigColorChanged(m_currentColor);
        update();
    }
}

void ZorBubbleSubMenuColorPalette::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hoveredIndex = -1;
    setCursor(Qt::ArrowCursor);
    update();
}

void ZorBubbleSubMenuColorPalette::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updatePixelRatioAndLayout();
}
