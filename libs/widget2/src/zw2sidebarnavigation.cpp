#include "zw2sidebarnavigation.h"

#include "zw2hovercrossfade_p.h"
#include "zw2inputsupport_p.h"
#include "zw2scrollbar.h"

#include <QDebug>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QWheelEvent>
#include <cmath>

namespace ZorWidget2 {

namespace {

constexpr double kMainHeight = 36.797;
constexpr double kSubHeight = 28;
constexpr double kGap = 3;
constexpr double kPadding = 10.221;
constexpr double kIcon = 21.75;
constexpr double kRadius = 6.133;
constexpr double kMinimumWidth = 204.43;
constexpr double kMaximumHeight = 515;

} // namespace

SidebarNavigation::SidebarNavigation(QWidget *parent)
    : BaseWidget(parent),
      m_hoverFade(new Internal::HoverCrossfade(this)),
      m_selectionAnimation(new QPropertyAnimation(this, "selectionProgress", this)),
      m_scrollBar(new ScrollBar(Qt::Vertical, this))
{
    setAccessibleName(tr("Sidebar navigation"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_scrollBar->hide();
    m_scrollBar->installEventFilter(this);
    connect(m_scrollBar, &ScrollBar::sigValueChanged, this, [this] {
        m_pressedRow = -1;
        if (m_hoverFade->hovered() >= 0)
            m_hoverFade->clear();
        update();
    });
    m_selectionAnimation->setDuration(180);
    m_selectionAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_selectionAnimation, &QPropertyAnimation::finished, this, [this] { m_previousCheckedMainIndex = -1; });
    updateMetrics();
}

void SidebarNavigation::addMainItem(const QString &key, const QString &title, const QChar &icon)
{
    if (key.isEmpty() || title.isEmpty() || icon.isNull()) {
        qWarning() << "[SidebarNavigation::addMainItem]" << "Key, title and icon are required";
        return;
    }
    if (mainIndexForKey(key) >= 0) {
        qWarning() << "[SidebarNavigation::addMainItem] Duplicate key" << key;
        return;
    }
    m_mainItems.append({key, title, icon, {}});
    if (m_checkedMainIndex < 0)
        m_checkedMainIndex = 0;
    updateAccessibleDescription();
    updateMetrics();
    ensureRowVisible(m_focusRow);
}

bool SidebarNavigation::addSubItem(const QString &subKey, const QString &mainKey, const QString &title,
                                   const QString &searchText)
{
    if (subKey.isEmpty() || title.isEmpty()) {
        qWarning() << "[SidebarNavigation::addSubItem]" << "Key and title are required";
        return false;
    }
    for (const MainItem &main : qAsConst(m_mainItems)) {
        for (const SubItem &sub : main.subItems) {
            if (sub.key == subKey) {
                qWarning() << "[SidebarNavigation::addSubItem] Duplicate key" << subKey;
                return false;
            }
        }
    }
    const int mainIndex = mainIndexForKey(mainKey);
    if (mainIndex < 0) {
        qWarning() << "[SidebarNavigation::addSubItem] Main item not found" << mainKey;
        return false;
    }
    m_mainItems[mainIndex].subItems.append({subKey, title, searchText});
    if (isSearchMode())
        updateMetrics();
    return true;
}

bool SidebarNavigation::setCheckedMainItem(const QString &key)
{
    const int index = mainIndexForKey(key);
    if (index < 0)
        return false;
    selectMainIndex(index, true, true);
    return true;
}

QString SidebarNavigation::checkedMainItemKey() const
{
    return m_checkedMainIndex >= 0 ? m_mainItems[m_checkedMainIndex].key : QString();
}

int SidebarNavigation::mainIndexForKey(const QString &key) const
{
    for (int i = 0; i < m_mainItems.size(); ++i) {
        if (m_mainItems[i].key == key)
            return i;
    }
    return -1;
}

void SidebarNavigation::setHoverProgress(double progress)
{
    progress = qBound(0.0, progress, 1.0);
    if (progress == m_hoverProgress || qFuzzyCompare(progress, m_hoverProgress))
        return;
    m_hoverProgress = progress;
    update();
}

void SidebarNavigation::setSelectionProgress(double progress)
{
    progress = qBound(0.0, progress, 1.0);
    if (progress == m_selectionProgress || qFuzzyCompare(progress, m_selectionProgress))
        return;
    m_selectionProgress = progress;
    update();
}

void SidebarNavigation::searchByKeyWord(const QString &keyword)
{
    const QString trimmed = keyword.trimmed();
    if (trimmed.isEmpty()) {
        clearSearch();
        return;
    }
    if (trimmed == m_keyword)
        return;
    m_keyword = trimmed;
    m_hoverFade->forget();
    m_pressedRow = -1;
    m_focusRow = nextInteractiveRow(-1, 1);
    updateAccessibleDescription();
    updateMetrics();
    ensureRowVisible(m_focusRow);
}

void SidebarNavigation::clearSearch()
{
    if (m_keyword.isEmpty())
        return;
    m_keyword.clear();
    m_hoverFade->forget();
    m_pressedRow = -1;
    m_focusRow = m_checkedMainIndex;
    updateAccessibleDescription();
    updateMetrics();
    ensureRowVisible(m_focusRow);
}

double SidebarNavigation::scrollBarSpace() const
{
    return m_scrollBar->sizeHint().width() + 2 * PixelRatio();
}

QVector<SidebarNavigation::DisplayRow> SidebarNavigation::contentRows() const
{
    const double r = PixelRatio();
    const double w = qMax(0.0, width() - scrollBarSpace());
    QVector<DisplayRow> rows;
    if (m_keyword.isEmpty()) {
        for (int i = 0; i < m_mainItems.size(); ++i)
            rows.append({0, i, -1, QRectF(0, i * (kMainHeight + kGap) * r, w, kMainHeight * r)});
        return rows;
    }
    double y = 0;
    for (int i = 0; i < m_mainItems.size(); ++i) {
        QVector<int> matches;
        const QVector<SubItem> &subs = m_mainItems[i].subItems;
        for (int s = 0; s < subs.size(); ++s) {
            if (subs[s].title.contains(m_keyword, Qt::CaseInsensitive)
                || subs[s].searchText.contains(m_keyword, Qt::CaseInsensitive))
                matches.append(s);
        }
        if (matches.isEmpty())
            continue;
        rows.append({0, i, -1, QRectF(0, y, w, kMainHeight * r)});
        y += (kMainHeight + kGap) * r;
        for (int s : qAsConst(matches)) {
            rows.append({1, i, s, QRectF(0, y, w, kSubHeight * r)});
            y += (kSubHeight + kGap) * r;
        }
    }
    return rows;
}

QVector<SidebarNavigation::DisplayRow> SidebarNavigation::displayRows() const
{
    QVector<DisplayRow> rows = contentRows();
    const double offset = m_scrollBar->value();
    for (DisplayRow &row : rows)
        row.rect.translate(0, -offset);
    return rows;
}

double SidebarNavigation::contentHeight() const
{
    const QVector<DisplayRow> rows = contentRows();
    return rows.isEmpty() ? 0 : rows.last().rect.bottom();
}

QFont SidebarNavigation::titleFont(double pixelSize, int weight) const
{
    QFont f = font();
    f.setPixelSize(qMax(1, qRound(pixelSize * PixelRatio())));
    f.setWeight(weight);
    return f;
}

double SidebarNavigation::contentWidthHint() const
{
    const double r = PixelRatio();
    const QFontMetricsF regular(titleFont(15, 50)), medium(titleFont(15, 57));
    double widest = 0;
    for (const MainItem &item : m_mainItems)
        widest = qMax(widest, qMax(regular.horizontalAdvance(item.title), medium.horizontalAdvance(item.title)));
    return qMax((3 * kPadding + kIcon) * r + widest, kMinimumWidth * r);
}

QSize SidebarNavigation::sizeHint() const
{
    const double r = PixelRatio();
    const int n = m_mainItems.size();
    const double browsing = n > 0 ? n * kMainHeight * r + (n - 1) * kGap * r : 0;
    return QSize(int(std::ceil(contentWidthHint() + scrollBarSpace())),
                 int(std::ceil(qMin(qMax(contentHeight(), browsing), kMaximumHeight * r))));
}

int SidebarNavigation::rowAt(const QPointF &position) const
{
    const QVector<DisplayRow> rows = displayRows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].rect.contains(position))
            return i;
    }
    return -1;
}

bool SidebarNavigation::isRowInteractive(const DisplayRow &) const
{
    return isEnabled();
}

int SidebarNavigation::nextInteractiveRow(int from, int step) const
{
    const QVector<DisplayRow> rows = displayRows();
    if (step == 0 || rows.isEmpty())
        return -1;
    for (int i = from + step; i >= 0 && i < rows.size(); i += step) {
        if (isRowInteractive(rows[i]))
            return i;
    }
    return from >= 0 && from < rows.size() && isRowInteractive(rows[from]) ? from : -1;
}

int SidebarNavigation::mainRowForIndex(const QVector<DisplayRow> &rows, int mainIndex)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == 0 && rows[i].mainIndex == mainIndex)
            return i;
    }
    return -1;
}

void SidebarNavigation::selectMainIndex(int index, bool animate, bool notify)
{
    if (index < 0 || index >= m_mainItems.size() || index == m_checkedMainIndex)
        return;
    m_selectionAnimation->stop();
    m_previousCheckedMainIndex = m_checkedMainIndex;
    m_checkedMainIndex = index;
    m_focusRow = mainRowForIndex(displayRows(), index);
    ensureRowVisible(m_focusRow);
    updateAccessibleDescription();
    if (animate && AnimationEnable() && isVisible() && m_keyword.isEmpty() && m_previousCheckedMainIndex >= 0) {
        setSelectionProgress(0);
        m_selectionAnimation->setStartValue(0.0);
        m_selectionAnimation->setEndValue(1.0);
        m_selectionAnimation->start();
    } else {
        m_previousCheckedMainIndex = -1;
        setSelectionProgress(1);
    }
    if (notify)
        Q_EMIT sigMainItemChecked(m_mainItems[index].key);
    update();
}

void SidebarNavigation::activateRow(int row)
{
    const QVector<DisplayRow> rows = displayRows();
    if (row < 0 || row >= rows.size() || !isEnabled())
        return;
    const DisplayRow target = rows[row];
    if (target.kind == 0) {
        selectMainIndex(target.mainIndex, true, true);
        return;
    }
    selectMainIndex(target.mainIndex, true, false);
    m_focusRow = row;
    ensureRowVisible(row);
    Q_EMIT sigSubItemClicked(m_mainItems[target.mainIndex].subItems[target.subIndex].key);
}

void SidebarNavigation::ensureRowVisible(int row)
{
    const QVector<DisplayRow> rows = contentRows();
    if (m_scrollBar->isHidden() || row < 0 || row >= rows.size())
        return;
    const double y = rows[row].rect.top(), bottom = rows[row].rect.bottom();
    const int value = m_scrollBar->value();
    if (y < value)
        m_scrollBar->setValue(int(std::floor(y)));
    else if (bottom > value + height())
        m_scrollBar->setValue(int(std::ceil(bottom - height())));
}

void SidebarNavigation::updateMetrics()
{
    setFixedWidth(sizeHint().width());
    updateGeometry();
    updateScrollBar();
    update();
}

void SidebarNavigation::updateScrollBar()
{
    const double r = PixelRatio();
    const int h = height();
    const int overflow = int(std::ceil(contentHeight() - h));
    m_scrollBar->setPageStep(h);
    m_scrollBar->setSingleStep(qMax(1, qRound(39.797 * r)));
    m_scrollBar->setRange(0, qMax(0, overflow));
    m_scrollBar->setVisible(h > 0 && overflow > 0);
    const int wanted = int(std::ceil(contentWidthHint() + scrollBarSpace()));
    if (width() != wanted)
        setFixedWidth(wanted);
    const int barWidth = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(qMax(0, width() - barWidth), 0, barWidth, h);
    m_scrollBar->raise();
}

void SidebarNavigation::updateAccessibleDescription()
{
    if (isSearchMode()) {
        const QVector<DisplayRow> rows = displayRows();
        const int results = int(std::count_if(rows.cbegin(), rows.cend(), [](const DisplayRow &row) { return row.kind == 1; }));
        setAccessibleDescription(tr("%1 search results").arg(results));
        return;
    }
    setAccessibleDescription(m_checkedMainIndex >= 0 ? m_mainItems[m_checkedMainIndex].title : QString());
}

void SidebarNavigation::onPixelRatioChanged()
{
    updateMetrics();
}

bool SidebarNavigation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scrollBar && event->type() == QEvent::Enter) {
        m_pressedRow = -1;
        m_hoverFade->setHovered(-1, true);
    }
    return BaseWidget::eventFilter(watched, event);
}

void SidebarNavigation::mouseMoveEvent(QMouseEvent *event)
{
    if (isEnabled()) {
        const int row = rowAt(event->localPos());
        setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        m_hoverFade->setHovered(row, true);
    } else {
        setCursor(Qt::ArrowCursor);
        m_hoverFade->setHovered(-1, false);
    }
    BaseWidget::mouseMoveEvent(event);
}

void SidebarNavigation::mousePressEvent(QMouseEvent *event)
{
    const int row = event->button() == Qt::LeftButton && isEnabled() ? rowAt(event->localPos()) : -1;
    if (row < 0) {
        BaseWidget::mousePressEvent(event);
        return;
    }
    m_keyboardFocusVisible = false;
    setFocus(Qt::MouseFocusReason);
    m_pressedRow = m_focusRow = row;
    update();
    event->accept();
}

void SidebarNavigation::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_pressedRow < 0) {
        BaseWidget::mouseReleaseEvent(event);
        return;
    }
    const int row = rowAt(event->localPos());
    const int pressed = m_pressedRow;
    m_pressedRow = -1;
    if (row == pressed)
        activateRow(row);
    update();
    event->accept();
}

void SidebarNavigation::leaveEvent(QEvent *event)
{
    m_hoverFade->setHovered(-1, true);
    m_pressedRow = -1;
    setCursor(Qt::ArrowCursor);
    BaseWidget::leaveEvent(event);
}

void SidebarNavigation::wheelEvent(QWheelEvent *event)
{
    if (m_scrollBar->isVisible() && m_scrollBar->scrollByWheel(*event)) {
        event->accept();
        return;
    }
    BaseWidget::wheelEvent(event);
}

void SidebarNavigation::keyPressEvent(QKeyEvent *event)
{
    if (!isEnabled()) {
        BaseWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        activateRow(m_focusRow);
        event->accept();
        return;
    case Qt::Key_Home:
        m_focusRow = nextInteractiveRow(-1, 1);
        break;
    case Qt::Key_End:
        m_focusRow = nextInteractiveRow(displayRows().size(), -1);
        break;
    case Qt::Key_Up:
        m_focusRow = nextInteractiveRow(m_focusRow, -1);
        break;
    case Qt::Key_Down:
        m_focusRow = nextInteractiveRow(m_focusRow, 1);
        break;
    default:
        BaseWidget::keyPressEvent(event);
        return;
    }
    ensureRowVisible(m_focusRow);
    update();
    event->accept();
}

void SidebarNavigation::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
        m_keyboardFocusVisible = true;
        m_focusRow = isSearchMode() ? nextInteractiveRow(-1, 1) : m_checkedMainIndex;
    } else {
        m_keyboardFocusVisible = false;
    }
    update();
    BaseWidget::focusInEvent(event);
}

void SidebarNavigation::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocusVisible = false;
    m_pressedRow = -1;
    update();
    BaseWidget::focusOutEvent(event);
}

void SidebarNavigation::resizeEvent(QResizeEvent *event)
{
    BaseWidget::resizeEvent(event);
    updateScrollBar();
}

void SidebarNavigation::changeEvent(QEvent *event)
{
    BaseWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateMetrics();
    } else if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) {
            m_pressedRow = -1;
            if (m_hoverFade->hovered() >= 0)
                m_hoverFade->clear();
        }
        setCursor(Qt::ArrowCursor);
        update();
    }
}

void SidebarNavigation::paintEvent(QPaintEvent *)
{
    const QVector<DisplayRow> rows = displayRows();
    if (rows.isEmpty())
        return;
    const SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    const double radius = kRadius * r;
    const double base = isEnabled() ? 1.0 : 0.5;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(base);
    painter.setPen(Qt::NoPen);

    const int checkedRow = mainRowForIndex(rows, m_checkedMainIndex);
    auto hoverFill = [&](int row, double strength) {
        if (row < 0 || row >= rows.size() || strength <= 0 || !isEnabled() || row == checkedRow)
            return;
        painter.setOpacity(base * strength);
        painter.setBrush(theme.surfaceTertiary);
        painter.drawRoundedRect(rows[row].rect, radius, radius);
    };
    if (m_hoverFade->previous() != m_hoverFade->hovered())
        hoverFill(m_hoverFade->previous(), 1 - m_hoverProgress);
    hoverFill(m_hoverFade->hovered(), m_hoverProgress);
    painter.setOpacity(base);

    if (checkedRow >= 0) {
        QRectF selection = rows[checkedRow].rect;
        const int previousRow = mainRowForIndex(rows, m_previousCheckedMainIndex);
        if (previousRow >= 0 && m_keyword.isEmpty() && m_selectionProgress < 1) {
            const QRectF from = rows[previousRow].rect;
            const double t = m_selectionProgress;
            selection = QRectF(from.x() + (selection.x() - from.x()) * t, from.y() + (selection.y() - from.y()) * t,
                               from.width() + (selection.width() - from.width()) * t,
                               from.height() + (selection.height() - from.height()) * t);
        }
        painter.setBrush(theme.surfaceQuaternary);
        painter.drawRoundedRect(selection, radius, radius);
    }

    const QFont regular = titleFont(15, 50), medium = titleFont(15, 57), sub = titleFont(13, 50);
    for (int i = 0; i < rows.size(); ++i) {
        const DisplayRow &row = rows[i];
        const QRectF rect = row.rect;
        if (rect.bottom() < 0 || rect.top() > height())
            continue;
        const bool checked = row.kind == 0 && row.mainIndex == m_checkedMainIndex;
        const QColor color = row.kind == 0 && !checked && !m_keyword.isEmpty() ? theme.muted : theme.foreground;
        const MainItem &main = m_mainItems[row.mainIndex];
        if (row.kind == 0)
            Internal::fillGlyph(painter, main.icon, kIcon * r,
                                QPointF(rect.x() + (kPadding + kIcon / 2) * r, rect.center().y()), color);
        const double left = rect.x() + (2 * kPadding + kIcon) * r;
        const QRectF titleRect(left, rect.y(), qMax(0.0, rect.right() - kPadding * r - left), rect.height());
        const QFont &rowFont = row.kind == 1 ? sub : (checked ? medium : regular);
        const QString title = row.kind == 1 ? main.subItems[row.subIndex].title : main.title;
        painter.setFont(rowFont);
        painter.setPen(color);
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(rowFont).elidedText(title, Qt::ElideRight, std::floor(titleRect.width())));
        painter.setPen(Qt::NoPen);
    }

    if (m_keyboardFocusVisible && isEnabled() && m_focusRow >= 0 && m_focusRow < rows.size()) {
        const double pw = qMax(r, 1.0);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme.focus, pw));
        painter.drawRoundedRect(rows[m_focusRow].rect.adjusted(pw / 2, pw / 2, -pw / 2, -pw / 2), radius, radius);
    }
}

} // namespace ZorWidget2
