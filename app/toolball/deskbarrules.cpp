#include "deskbarrules.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace DeskBarRules {

QStringList splitLayout(const QString &layout)
{
    QStringList keys;
    for (const QString &part : layout.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString key = part.trimmed();
        if (!key.isEmpty())
            keys.append(key);
    }
    return keys;
}

QStringList uniqueKeys(const QString &layout)
{
    QStringList keys = splitLayout(layout);
    keys.removeDuplicates();
    return keys;
}

void normalizeLayouts(const QStringList &catalogueKeys, QString *alwaysShow, QString *more, QString *alwaysHide)
{
    const QSet<QString> known(catalogueKeys.cbegin(), catalogueKeys.cend());
    QSet<QString> placed;
    for (QString *layout : {alwaysShow, more, alwaysHide}) {
        QStringList kept;
        for (const QString &key : splitLayout(*layout)) {
            if (known.contains(key) && !placed.contains(key)) {
                placed.insert(key);
                kept.append(key);
            }
        }
        *layout = kept.join(QLatin1Char(','));
    }
    QStringList moreKeys = splitLayout(*more);
    for (const QString &key : catalogueKeys) {
        if (!placed.contains(key)) {
            placed.insert(key);
            moreKeys.append(key);
        }
    }
    *more = moreKeys.join(QLatin1Char(','));
}

QStringList hideProcessEntries(const QString &list)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\x{FF0C}\\n\\r]+"));
    QStringList entries;
    for (const QString &part : list.split(separators, Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!entry.isEmpty())
            entries.append(entry);
    }
    return entries;
}

namespace {

QString wildcardPattern(const QString &entry)
{
    QString pattern;
    for (const QChar c : entry) {
        if (c == QLatin1Char('*'))
            pattern += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            pattern += QLatin1Char('.');
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    return pattern;
}

} // namespace

bool hideProcessEntryMatches(const QString &entry, const QString &path)
{
    if (entry.isEmpty() || path.isEmpty())
        return false;
    const QString pattern = wildcardPattern(entry);
    const auto options = QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern), options);
    if (whole.match(path).hasMatch())
        return true;
    const QRegularExpressionMatch first = QRegularExpression(pattern, options).match(path);
    return first.hasMatch() && first.capturedEnd() == path.size();
}

bool hideProcessListMatches(const QString &list, const QString &processPath)
{
    const QString path = QString(processPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        return false;
    const QStringList entries = hideProcessEntries(list);
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&](const QString &entry) { return hideProcessEntryMatches(entry, path); });
}

// ---- Ball -----------------------------------------------------------------

BallMetrics::BallMetrics(double ratio)
    : r(ratio), window(px(104, ratio)), margin(px(28, ratio)), visual(px(48, ratio))
{
}

QRect BallMetrics::closeButton(bool onLeft) const
{
    const int side = px(14, r);
    return QRect(onLeft ? px(19, r) : px(71, r), px(19, r), side, side);
}

QRect BallMetrics::closeHitRect(bool onLeft) const
{
    const int grow = px(2, r);
    return closeButton(onLeft).adjusted(-grow, -grow, grow, grow);
}

QRect BallMetrics::closeCatcher(bool onLeft) const
{
    const int grow = px(4, r);
    return closeButton(onLeft).adjusted(-grow, -grow, grow, grow);
}

const QList<IdleOpacityChoice> &idleOpacityChoices()
{
    static const QList<IdleOpacityChoice> choices = {
        {"Opaque", QT_TRANSLATE_NOOP("ToolBall", "Opaque"), 1.0},
        {"80", QT_TRANSLATE_NOOP("ToolBall", "80%"), 0.8},
        {"50", QT_TRANSLATE_NOOP("ToolBall", "50%"), 0.5},
        {"20", QT_TRANSLATE_NOOP("ToolBall", "20%"), 0.2},
    };
    return choices;
}

double nearestIdleOpacity(double value)
{
    double best = std::numeric_limits<double>::max();
    double result = 0.6;
    for (const IdleOpacityChoice &choice : idleOpacityChoices()) {
        const double distance = std::abs(choice.value - value);
        if (distance < best) {
            best = distance;
            result = choice.value;
        }
    }
    return result;
}

QPoint ballDefaultPosition(const QRect &available, double r)
{
    const BallMetrics b(r);
    return QPoint(available.right() - b.visual - px(16, r) - b.margin,
                  (available.top() + available.bottom()) / 2 - b.margin - b.visual / 2);
}

QPoint ballClampedPosition(const QPoint &position, const QRect &available, double r)
{
    const BallMetrics b(r);
    const int half = b.visual / 2;
    const int x = std::max(available.left() - b.margin - half,
                           std::min(position.x(), available.right() + half - b.margin - b.visual));
    const int y = std::max(available.top() - b.margin - half,
                           std::min(position.y(), available.bottom() + half - b.margin - b.visual));
    return QPoint(x, y);
}

bool ballDragStarts(const QPoint &pressGlobal, const QPoint &nowGlobal)
{
    return (nowGlobal - pressGlobal).manhattanLength() >= 6;
}

Edge ballNearestEdge(const QRect &visualGlobal, const QRect &available, double r)
{
    const int left = visualGlobal.left() - available.left();
    const int right = available.right() - visualGlobal.right();
    const int top = visualGlobal.top() - available.top();
    const int bottom = available.bottom() - visualGlobal.bottom();
    const int nearest = std::min({left, right, top, bottom});
    if (px(32, r) < nearest)
        return Edge::None;
    if (right == nearest)
        return Edge::Right;
    if (left == nearest)
        return Edge::Left;
    if (bottom == nearest)
        return Edge::Bottom;
    return Edge::Top;
}

QPoint ballEdgeHiddenPosition(Edge edge, const QPoint &position, const QRect &available, double r)
{
    const BallMetrics b(r);
    const int half = b.visual / 2;
    QPoint target = position;
    switch (edge) {
    case Edge::Right: target.setX(available.right() + half - b.visual - b.margin); break;
    case Edge::Left: target.setX(available.left() - half - b.margin); break;
    case Edge::Bottom: target.setY(available.bottom() + half - b.visual - b.margin); break;
    case Edge::Top: target.setY(available.top() - half - b.margin); break;
    case Edge::None: break;
    }
    return target;
}

// ---- Expanded menu ----------------------------------------------------------

MenuMetrics::MenuMetrics(double r, int shadow, bool hasBall)
    : m(shadow), pad(px(5, r)), gap(px(2, r)), cell(px(31, r)), band(cell)
{
    if (hasBall)
        band = std::max(cell, px(48, r) - 2 * pad);
}

QSize MenuMetrics::size(int n) const
{
    return QSize(2 * (m + pad) + n * cell + (n - 1) * gap, 2 * (m + pad) + band);
}

QRect MenuMetrics::itemRect(int i) const
{
    return QRect(m + pad + i * (cell + gap), m + pad + (band - cell) / 2, cell, cell);
}

bool menuOpensRight(int ballCentreX, const QRect &available)
{
    if (!available.isValid())
        return false;
    return ballCentreX < (available.left() + available.right()) / 2;
}

QPoint menuPosition(const QSize &size, int m, const QPoint &c, const QRect &ball, const QRect &a, bool opensRight,
                    double r)
{
    const int g = px(10, r);
    const int w = size.width();
    const int h = size.height();
    int x = opensRight ? ball.right() + 1 + g - m : ball.left() - g - (w - m);
    int y = c.y() - h / 2;
    if (x + m < a.left())
        x = a.left() - m;
    if (x - m + w > a.right() + 1)
        x = a.right() + 1 + m - w;
    if (y + m < a.top())
        y = a.top() - m;
    if (y - m + h > a.bottom() + 1)
        y = a.bottom() + 1 + m - h;
    return QPoint(x, y);
}

// ---- More panel -----------------------------------------------------------

MorePanelMetrics::MorePanelMetrics(double ratio, int shadow, int n, int bw)
    : m(shadow), cell(px(31, ratio)), gap(px(4, ratio)), pad(px(6, ratio)), columns(std::min(std::max(n, 1), 4)),
      rows((n + 3) / 4), buttonWidth(bw), buttonHeight(px(32, ratio)), r(ratio)
{
    gridHeight = n >= 1 ? rows * cell + (rows - 1) * gap : 0;
    gridWidth = columns * cell + (columns - 1) * gap;
    contentWidth = std::max(gridWidth, buttonWidth);
    separator = gridHeight > 0 ? px(1, ratio) : 0;
}

QRect MorePanelMetrics::itemRect(int i) const
{
    return QRect(m + pad + (i % 4) * (cell + gap), m + pad + (i / 4) * (cell + gap), cell, cell);
}

QRect MorePanelMetrics::buttonRect() const
{
    return QRect(m + pad + contentWidth - buttonWidth, m + pad + gridHeight + separator - px(8, r), buttonWidth,
                 buttonHeight);
}

QSize MorePanelMetrics::size() const
{
    return QSize(contentWidth + 2 * pad + 2 * m, buttonHeight - px(8, r) + 2 * m + 2 * pad + gridHeight + separator);
}

int MorePanelMetrics::dividerY() const { return m + pad + gridHeight + px(1, r) / 2; }

QPoint morePanelPosition(const QSize &size, int m, const QPoint &p, const QRect &avoid, const QRect &s, double r)
{
    const int w = size.width();
    const int h = size.height();
    int x = p.x() - w / 2;
    if (x < s.left())
        x = s.left();
    if (x + w > s.right())
        x = s.right() - w;
    int y = p.y() - m;
    const QRect card(x + m, p.y(), w - 2 * m, h - 2 * m);
    const bool fitsBelow = y + h <= s.bottom() && (!avoid.isValid() || !card.intersects(avoid));
    if (!fitsBelow)
        y = avoid.isValid() ? avoid.top() + m - px(4, r) - h : p.y() + m - h;
    if (y < s.top())
        y = s.top();
    if (y + h > s.bottom())
        y = s.bottom() - h;
    return QPoint(x, y);
}

// ---- Toolbar --------------------------------------------------------------

ToolbarMetrics::ToolbarMetrics(double ratio, int shadow)
    : m(shadow), H(px(48, ratio)), cell(px(31, ratio)), gap(px(4, ratio)), p(px(12, ratio)), s(px(14, ratio)),
      c4(px(4, ratio)), T(c4 + s / 2), r(ratio)
{
}

QSize ToolbarMetrics::size(int n) const
{
    const int gaps = n >= 2 ? (n - 1) * gap : 0;
    return QSize(H + 2 * (p + m) + n * cell + T + gaps, H + 2 * m + T);
}

QRect ToolbarMetrics::contentRect(const QSize &window) const
{
    return QRect(m, m + T, window.width() - 2 * m - T, H);
}

QRect ToolbarMetrics::dragHandle() const { return QRect(m, m + T, H, H); }

QRect ToolbarMetrics::closeButton(const QSize &window) const
{
    return QRect(window.width() - m - 2 * (s / 2), m, s, s);
}

QRect ToolbarMetrics::itemRect(int i) const
{
    return QRect(m + H + p + i * (cell + gap), m + T + (H - cell) / 2, cell, cell);
}

QPoint toolbarDefaultPosition(const QRect &a, const ToolbarMetrics &t, int contentWidth)
{
    return QPoint((a.left() + a.right()) / 2 - t.m - contentWidth / 2, a.top() - (t.T + t.m) + 50);
}

namespace {

// The window position whose content rectangle is `content`.
QPoint positionOfContent(const QRect &content, const ToolbarMetrics &t)
{
    return QPoint(content.left() - t.m, content.top() - t.m - t.T);
}

QRect contentAt(const QPoint &position, const QSize &window, const ToolbarMetrics &t)
{
    return t.contentRect(window).translated(position);
}

} // namespace

QPoint toolbarSnappedPosition(const QPoint &position, const QSize &window, const QRect &a, const ToolbarMetrics &t)
{
    QRect c = contentAt(position, window, t);
    const int th = px(20, t.r);
    if (std::abs(c.left() - a.left()) < th)
        c.moveLeft(a.left() + t.c4);
    else if (std::abs(c.right() - a.right()) < th)
        c.moveRight(a.right() - t.c4);
    if (std::abs(c.top() - a.top()) < th)
        c.moveTop(a.top() + t.c4);
    else if (std::abs(c.bottom() - a.bottom()) < th)
        c.moveBottom(a.bottom() - t.c4);
    if (c.left() < a.left())
        c.moveLeft(a.left() + t.c4);
    if (c.right() > a.right())
        c.moveRight(a.right() - t.c4);
    if (c.top() < a.top())
        c.moveTop(a.top() + t.c4);
    if (c.bottom() > a.bottom())
        c.moveBottom(a.bottom() - t.c4);
    return positionOfContent(c, t);
}

QPoint toolbarClampedPosition(const QPoint &position, const QSize &window, const QRect &a, const ToolbarMetrics &t)
{
    QRect c = contentAt(position, window, t);
    if (c.left() < a.left())
        c.moveLeft(a.left());
    if (c.right() > a.right())
        c.moveRight(a.right());
    if (c.top() < a.top())
        c.moveTop(a.top());
    if (c.bottom() > a.bottom())
        c.moveBottom(a.bottom());
    return positionOfContent(c, t);
}

QPoint toolbarPositionAt(const QPoint &p, const QSize &window, const QRect &a, const ToolbarMetrics &t)
{
    const int contentWidth = t.contentRect(window).width();
    const int y = p.y() - t.H / 2 - (t.T + t.m);
    if (a.isEmpty())
        return QPoint(p.x() - t.m - contentWidth / 2, y);
    QRect c = contentAt(QPoint(0, y), window, t);
    if (p.x() - a.left() < a.right() - p.x())
        c.moveLeft(p.x());
    else
        c.moveRight(p.x() - 1);
    return toolbarClampedPosition(positionOfContent(c, t), window, a, t);
}

// ---- Close confirmation dialog --------------------------------------------

QString closeDialogPicture(double s)
{
    if (s < 1.1)
        return QStringLiteral(":/ZorDesktopBar/desktopbar_picture/representationx1.webp");
    if (s < 1.6)
        return QStringLiteral(":/ZorDesktopBar/desktopbar_picture/representationx1.5.webp");
    return QStringLiteral(":/ZorDesktopBar/desktopbar_picture/representationx2.webp");
}

QPoint closeDialogPosition(const QSize &size, const QRect &anchor, const QPoint &cursor, const QRect &a, double s)
{
    const int w = size.width();
    const int h = size.height();
    const bool nullAnchor = anchor.width() == 0 && anchor.height() == 0;
    if (nullAnchor)
        return QPoint(a.center().x() - w / 2, a.center().y() - h / 2);
    const QPoint reference = anchor.center();
    Q_UNUSED(cursor)
    const int g = px(8, s);
    const int x = std::max(a.left(), std::min(a.right() - w, reference.x() - w / 2));
    int y = anchor.top() - g - h;
    if (y < a.top())
        y = std::max(a.top(), std::min(a.bottom() - h, anchor.bottom() + g));
    return QPoint(x, y);
}

// ---- Customise dialog -----------------------------------------------------

namespace {

// The mode a row dropped at `index` of the list without it takes.
VisibilityMode modeAt(const QList<VisibilityMode> &others, int index, VisibilityMode own)
{
    const bool hasPrevious = index - 1 >= 0 && index - 1 < others.size();
    const bool hasNext = index >= 0 && index < others.size();
    if (hasPrevious && hasNext) {
        const VisibilityMode previous = others.at(index - 1);
        const VisibilityMode next = others.at(index);
        if (previous == next)
            return previous;
        if (own == previous || own == next)
            return own;
        return previous;
    }
    if (hasPrevious)
        return own;
    if (hasNext)
        return others.at(index);
    return MoreTools;
}

} // namespace

RowDrop dropRow(const QList<VisibilityMode> &modes, int start, int placeholder)
{
    const int count = modes.size();
    // The list index of the other row the placeholder stands before.
    int target = count;
    int seen = 0;
    for (int i = 0; i < count; ++i) {
        if (i == start)
            continue;
        if (seen == placeholder) {
            target = i;
            break;
        }
        ++seen;
    }
    if (start < target)
        --target;
    target = std::max(0, std::min(target, count - 1));
    QList<VisibilityMode> others = modes;
    const VisibilityMode own = modes.value(start, MoreTools);
    if (start >= 0 && start < count)
        others.removeAt(start);
    return {target, modeAt(others, target, own)};
}

int rowIndexAfterModeChange(const QList<VisibilityMode> &modes, int row)
{
    const VisibilityMode mode = modes.at(row);
    int target = 0;
    for (int i = modes.size() - 1; i >= 0; --i) {
        if (i != row && modes.at(i) <= mode) {
            target = i + 1;
            break;
        }
    }
    if (row < target)
        --target;
    if (target == row || target < 0 || target > modes.size() - 1)
        return row;
    return target;
}

QList<Row> customiseRows(const QStringList &catalogueKeys, const QString &alwaysShow, const QString &more,
                         const QString &alwaysHide)
{
    const QStringList shown = splitLayout(alwaysShow);
    const QStringList hidden = splitLayout(alwaysHide);
    QStringList remaining = catalogueKeys;
    QStringList order;
    for (const QString &key : shown + splitLayout(more) + hidden) {
        if (remaining.removeOne(key))
            order.append(key);
    }
    order += remaining;
    QList<Row> rows;
    for (const QString &key : order) {
        const VisibilityMode mode = shown.contains(key) ? AlwaysShow : hidden.contains(key) ? AlwaysHide : MoreTools;
        rows.append({key, mode});
    }
    return rows;
}

// ---- Set-up ---------------------------------------------------------------

qint64 nextLocalMidnightMs(qint64 nowMs)
{
    const QDate tomorrow = QDateTime::fromMSecsSinceEpoch(nowMs).date().addDays(1);
    // A day that starts with a clock change has no 00:00: its first minute
    // that exists counts.
    for (int minutes = 0; minutes < 24 * 60; minutes += 1) {
        const QDateTime start(tomorrow, QTime(0, 0).addSecs(minutes * 60), Qt::LocalTime);
        if (start.isValid() && start.date() == tomorrow && start.time() == QTime(0, 0).addSecs(minutes * 60))
            return start.toMSecsSinceEpoch();
    }
    return QDateTime(tomorrow, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
}

} // namespace DeskBarRules
