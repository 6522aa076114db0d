#pragma once

// The table window's own sizes: the grid's natural size, the picture pane
// that fits given bounds without enlarging the picture, the default window
// size and the splitter's two panes. The text window sizes itself for lines
// of text; a table wants its whole grid and gives the picture the rest.

#include <QList>
#include <QSize>
#include <QSizeF>

class QFrame;
class QTableView;
class QWidget;

namespace TableRecSizing {

// An unbounded side for imagePaneSize.
constexpr int kUnbounded = 536870911;

// What the window measured when it asks for a size.
struct Inputs
{
    QSize available;      // the monitor's available size
    int hChrome = 86;     // window width less the splitter's (estimate while no content shows)
    int vChrome = 170;    // window height less the splitter's
    QSize table;          // tablePaneNaturalSize
    QSizeF image;         // the picture's logical size; empty without one
    bool imageShown = false;
    bool imageAbove = false;
    int handle = 0;       // the splitter handle's width while the picture shows
    double ratio = 1.0;
};

// The whole grid with its headers and both frames' margins, at least
// 280 x 180 (scaled); that minimum alone without a view or a model.
QSize tablePaneNaturalSize(const QWidget *tableFrame, const QWidget *viewFrame, const QTableView *view, double ratio);

// The picture pane (picture plus its padding) within the bounds; the
// picture is scaled down to fit, never up.
QSize imagePaneSize(const QSizeF &image, int maxWidth, int maxHeight, double ratio);

// The default window size, frame included. The whole window stays within
// the available area: a window manager keeps a window's edges on the
// monitor, so a shadow hanging over the edge would push the body off.
QSize defaultWindowSize(const Inputs &in);

// The splitter's two sizes in its order (picture first above the table,
// table first beside it) for a splitter of `splitter` size; the picture
// hidden gives it nothing.
QList<int> splitterSizes(const Inputs &in, const QSize &splitter);

} // namespace TableRecSizing
