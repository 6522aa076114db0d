#pragma once

// The desk bar's rules and geometry as plain functions of their inputs, so
// the windows only read the screen and the store and hand the numbers here.
// r is the sizing factor of the screen (DPI / 96); int(N·r) truncates.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace DeskBarRules {

inline int px(double n, double r) { return int(n * r); }

// ---- Layout strings -------------------------------------------------------

// Keys of a layout string: split at ",", trimmed, empty parts dropped.
QStringList splitLayout(const QString &layout);
// Keys of a layout string that name a catalogue entry, each once.
QStringList uniqueKeys(const QString &layout);

// Makes every catalogue key stand in exactly one of the three strings: a key
// stays in the first string that names it, unknown keys vanish and keys that
// no string names are appended to the More string in catalogue order.
void normalizeLayouts(const QStringList &catalogueKeys, QString *alwaysShow, QString *more, QString *alwaysHide);

// ---- Hide-process rule ----------------------------------------------------

// The entries of a hide-process list: split at runs of ",;，\n\r", trimmed,
// backslashes turned into "/", empty ones dropped.
QStringList hideProcessEntries(const QString &list);
// A wildcard entry ("*", "?"; case-insensitive) matches a path when it
// matches all of it, or when its first match in the path ends at its end.
bool hideProcessEntryMatches(const QString &entry, const QString &path);
bool hideProcessListMatches(const QString &list, const QString &processPath);

// ---- Ball -----------------------------------------------------------------

struct BallMetrics
{
    explicit BallMetrics(double ratio);
    double r;
    int window; // side of the square window
    int margin; // M: window edge to the visible ball square
    int visual; // S: side of the visible ball square
    QRect visualRect() const { return QRect(margin, margin, visual, visual); }
    QRect closeButton(bool onLeft) const;
    QRect closeHitRect(bool onLeft) const;
    QRect closeCatcher(bool onLeft) const;
};

// Idle opacity choices, most opaque first.
struct IdleOpacityChoice
{
    const char *key;
    const char *text;
    double value;
};
const QList<IdleOpacityChoice> &idleOpacityChoices();
// The nearest choice (ties to the more opaque one); 0.6 for NaN.
double nearestIdleOpacity(double value);

QPoint ballDefaultPosition(const QRect &available, double r);
// Where a window may stand: the ball's centre stays inside the area.
QPoint ballClampedPosition(const QPoint &position, const QRect &available, double r);
// A left press moved this far (logical pixels) starts a drag.
bool ballDragStarts(const QPoint &pressGlobal, const QPoint &nowGlobal);

enum class Edge { None, Right, Left, Bottom, Top };
// The edge the idle ball slides against: the nearest one (ties right, left,
// bottom, top) when it lies within int(32r); None otherwise.
Edge ballNearestEdge(const QRect &visualGlobal, const QRect &available, double r);
// The window position that puts the ball's centre on that edge.
QPoint ballEdgeHiddenPosition(Edge edge, const QPoint &position, const QRect &available, double r);

// ---- Expanded menu (ball mode) --------------------------------------------

struct MenuMetrics
{
    MenuMetrics(double ratio, int shadow, bool hasBall);
    int m, pad, gap, cell, band;
    QSize size(int itemCount) const;
    QRect itemRect(int index) const;
};
// True when the menu opens to the right of a ball centred at x.
bool menuOpensRight(int ballCentreX, const QRect &available);
QPoint menuPosition(const QSize &menuSize, int shadow, const QPoint &ballCentre, const QRect &ballVisual,
                    const QRect &available, bool opensRight, double r);

// ---- More panel -----------------------------------------------------------

struct MorePanelMetrics
{
    MorePanelMetrics(double ratio, int shadow, int itemCount, int buttonWidth);
    int m, cell, gap, pad, columns, rows, gridWidth, gridHeight, buttonWidth, buttonHeight, contentWidth, separator;
    QRect itemRect(int index) const;
    QRect buttonRect() const;
    QSize size() const;
    int dividerY() const;
    double r;
};
// Top-left of the panel: centred under the anchor, above the avoided bar
// when it does not fit below.
QPoint morePanelPosition(const QSize &size, int shadow, const QPoint &anchor, const QRect &avoid,
                         const QRect &screen, double r);

// ---- Toolbar form ---------------------------------------------------------

struct ToolbarMetrics
{
    ToolbarMetrics(double ratio, int shadow);
    int m, H, cell, gap, p, s, c4, T;
    double r;
    QSize size(int itemCount) const;
    QRect contentRect(const QSize &window) const;
    QRect dragHandle() const;
    QRect closeButton(const QSize &window) const;
    QRect itemRect(int index) const;
};
// First use: the content centred on the primary screen, 50 px below its top.
QPoint toolbarDefaultPosition(const QRect &available, const ToolbarMetrics &metrics, int contentWidth);
// After a drag: within int(20r) of an edge the content moves c4 inside it,
// then it is pulled back inside the area.
QPoint toolbarSnappedPosition(const QPoint &position, const QSize &window, const QRect &available,
                              const ToolbarMetrics &metrics);
// Toolbar placed at a point: the content starts there (or ends there in the
// right half), vertically centred on it, clamped into the area.
QPoint toolbarPositionAt(const QPoint &point, const QSize &window, const QRect &available,
                         const ToolbarMetrics &metrics);
// A stored position clamped so that the content lies in the area.
QPoint toolbarClampedPosition(const QPoint &position, const QSize &window, const QRect &available,
                              const ToolbarMetrics &metrics);

// ---- Close confirmation dialog --------------------------------------------

QString closeDialogPicture(double scale);
// Top-left of a dialog of that size: centred on the screen when the anchor
// is null, else centred on the anchor, above it when it fits, else below.
QPoint closeDialogPosition(const QSize &size, const QRect &anchor, const QPoint &cursor, const QRect &available,
                           double scale);

// ---- Customise dialog -----------------------------------------------------

enum VisibilityMode { AlwaysShow = 0, MoreTools = 1, AlwaysHide = 2 };
// A row dragged from `start` and dropped where the placeholder stands among
// the other rows: its new list index and mode.
struct RowDrop
{
    int index;
    VisibilityMode mode;
};
RowDrop dropRow(const QList<VisibilityMode> &modes, int start, int placeholder);
// Where a row whose drop-down changed goes: behind the last row of its new
// group or of an earlier one; the same index when nothing moves.
int rowIndexAfterModeChange(const QList<VisibilityMode> &modes, int row);

// Rows of the three strings in dialog order (shown, More, hidden, then
// unnamed catalogue keys), each with its mode.
struct Row
{
    QString key;
    VisibilityMode mode;
};
QList<Row> customiseRows(const QStringList &catalogueKeys, const QString &alwaysShow, const QString &more,
                         const QString &alwaysHide);

// ---- Set-up ---------------------------------------------------------------

// Milliseconds since the epoch of the next local midnight after `nowMs`.
qint64 nextLocalMidnightMs(qint64 nowMs);

} // namespace DeskBarRules
