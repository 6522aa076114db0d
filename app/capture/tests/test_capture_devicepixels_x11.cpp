// The capture's pointer on the exact device pixel, as a user drives the
// running Zorbel: on an Xorg with two real RandR outputs at ratios 1 and 2
// (or 1.5), side by side and one above the other, either monitor first, and
// on one screen under QT_SCALE_FACTOR. A drag at odd device positions inside
// each monitor and one across the seam in both directions copy exactly the
// desktop's device pixels under the drag (compared with a grab of the same
// region) and label them with their device position and size; a drag
// takes both its pressed and its released pixel, whichever of the four ways
// it goes, so that one reaches and starts from every corner pixel of every
// monitor (its last column and row too, half a logical point in from the
// edge at ratio 2, also at a seam) at ratios 1, 1.25, 1.5, 1.75 and 2 and
// on mixed monitors; over a
// selection the magnifier's coordinate (Alt+C) is the device pixel under
// the pointer, its enlarged picture holds each device pixel round that
// pixel once, one cell each, on every monitor and across the seam, its colour (C) and the colour an annotation tool picks (C while
// the tool is chosen) are that pixel's; a recording of a selection (G)
// holds its device pixels, and its frame's toolbar stands whole on the
// frame's monitor. A selection moved or resized across the seam (a drag
// inside it, a drag of an edge, the keys) copies the device pixels under it
// then, and its actions bar stands whole on one monitor, each drop-down
// arrow of the bar opening its list against it; the recording and
// long screenshot frames moved or resized across the seam follow the
// pointer to the device pixel and take the device pixels inside them. Rows
// of one desk, in every function, share one server and one program.
#include "zorcapturedesktop_x11.h"
#include "zorpatterndesk_x11.h"
#include "zorprocesspause.h"
#include "zortesttime.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace ZorCaptureDesktop;

namespace {

using Layout = ZorPrivateXorgDummy::Layout;
using ZorPatternDesk::Seam;
using ZorPatternDesk::dragFrom;
using ZorPatternDesk::fileStem;
using ZorPatternDesk::saveArtifact;

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Where on the desktop the copy's top-left pixel comes from, for a failure
// message: the first position near `near` whose pattern colour it has.
QString whereFrom(const QImage &copy, const QRect &near)
{
    if (copy.isNull())
        return QStringLiteral("no copy");
    const QRgb first = copy.pixel(0, 0) & 0xffffff;
    for (int y = std::max(0, near.top() - 40); y <= near.top() + 40; ++y) {
        for (int x = std::max(0, near.left() - 600); x <= near.left() + 600; ++x) {
            if ((PatternWindow::colourAt(x, y) & 0xffffff) == first)
                return QStringLiteral("copy %1x%2, its top-left pixel the desktop's at %3,%4")
                    .arg(copy.width())
                    .arg(copy.height())
                    .arg(x)
                    .arg(y);
        }
    }
    return QStringLiteral("copy %1x%2, its top-left pixel from no place near").arg(copy.width()).arg(copy.height());
}

// Whether the magnifier at `magnifier` (device pixels of the root) shows the
// device pixels round `at` as its cells: each diagonal neighbour's colour
// in one cell, the cells a whole cell apart in the neighbours' directions,
// and `at`'s own colour in the middle between them. (The cross over the
// centre's row and column tints those cells, the diagonals are clear; the
// desktop's pattern gives every pixel near `at` a colour of its own.)
QString magnifierPictureFault(const QImage &root, const QRect &magnifier, const QPoint &at)
{
    const QRect inside = magnifier.intersected(root.rect());
    const auto cellCentre = [&](const QPoint &d, QPointF *centre) {
        const QRgb wanted = PatternWindow::colourAt(at.x() + d.x(), at.y() + d.y()) & 0xffffff;
        QRect box;
        int count = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                if ((root.pixel(x, y) & 0xffffff) == wanted) {
                    box |= QRect(x, y, 1, 1);
                    ++count;
                }
            }
        }
        *centre = QRectF(box).center();
        return count;
    };
    const QList<QPoint> diagonals{{1, 1}, {-1, -1}, {1, -1}, {-1, 1}, {2, 2}, {-2, -2}, {2, -2}, {-2, 2}};
    QMap<int, QPointF> centres;
    for (int i = 0; i < diagonals.size(); ++i) {
        QPointF centre;
        if (cellCentre(diagonals[i], &centre) < 4)
            return QStringLiteral("the colour of the device pixel %1,%2 is nowhere in the magnifier at %3")
                .arg(at.x() + diagonals[i].x())
                .arg(at.y() + diagonals[i].y())
                .arg(text(magnifier));
        centres[i] = centre;
    }
    const QPointF middle = (centres[0] + centres[1]) / 2;
    const double cell = (centres[0].x() - centres[1].x()) / 2;
    if (cell < 4)
        return QStringLiteral("the magnifier's cells are %1 pixels wide").arg(cell);
    for (int i = 0; i < diagonals.size(); ++i) {
        const QPointF expected = middle + QPointF(diagonals[i]) * cell;
        if (std::abs(centres[i].x() - expected.x()) > cell / 3 || std::abs(centres[i].y() - expected.y()) > cell / 3)
            return QStringLiteral("the cell of %1,%2 is at %3,%4, not at %5,%6 (cells %7 pixels)")
                .arg(at.x() + diagonals[i].x())
                .arg(at.y() + diagonals[i].y())
                .arg(centres[i].x())
                .arg(centres[i].y())
                .arg(expected.x())
                .arg(expected.y())
                .arg(cell);
    }
    const QRgb shown = root.pixel(middle.toPoint()) & 0xffffff;
    const QRgb wanted = PatternWindow::colourAt(at.x(), at.y()) & 0xffffff;
    if (shown != wanted)
        return QStringLiteral("the centre cell shows %1, the device pixel %2,%3 is %4")
            .arg(QColor(shown).name(), QString::number(at.x()), QString::number(at.y()), QColor(wanted).name());
    return QString();
}

// Whether the magnifier at `magnifier` (device pixels of the root) shows
// each device pixel round `at` as exactly one cell: the cells of the
// pixels `at` + (dx, dy) one cell apart from the centre cell in both
// directions, none missing, none twice as large, over every whole cell of
// the picture (the cross over the centre's row and column tints those
// cells; the partial cells at the picture's edges are left out). Only
// colours that fill a cell's inside are read, each the desktop's pattern
// colour of one pixel near `at`. Empty when it holds, else the first fault.
QString magnifierCellsFault(const QImage &root, const QRect &magnifier, const QPoint &at)
{
    constexpr int kNear = 40;
    const QRect inside = magnifier.intersected(root.rect()).adjusted(1, 1, -1, -1);
    // The pattern's red steps 7 a column and its green 5 a row: within 256
    // pixels each value is one offset.
    int dxOfRed[256];
    int dyOfGreen[256];
    for (int d = -kNear; d <= kNear; ++d) {
        dxOfRed[qRed(PatternWindow::colourAt(at.x() + d, at.y()))] = d;
        dyOfGreen[qGreen(PatternWindow::colourAt(at.x(), at.y() + d))] = d;
    }
    const auto offsetOf = [&](QRgb pixel, QPoint *d) {
        *d = QPoint(dxOfRed[qRed(pixel)], dyOfGreen[qGreen(pixel)]);
        return (PatternWindow::colourAt(at.x() + d->x(), at.y() + d->y()) & 0xffffff) == (pixel & 0xffffff);
    };
    // A cell's inside: a pixel whose eight neighbours have its colour.
    const auto solid = [&](int x, int y) {
        const QRgb c = root.pixel(x, y);
        for (int j = -1; j <= 1; ++j) {
            for (int i = -1; i <= 1; ++i) {
                if (root.pixel(x + i, y + j) != c)
                    return false;
            }
        }
        return true;
    };
    QList<QPair<QPoint, QPoint>> read; // a pixel of the magnifier, the offset its colour tells
    QMap<QPair<int, int>, QRect> diagonals;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            QPoint d;
            if (offsetOf(root.pixel(x, y), &d) && std::abs(d.x()) < kNear && std::abs(d.y()) < kNear && solid(x, y)) {
                read.append({QPoint(x, y), d});
                if (std::abs(d.x()) == 1 && std::abs(d.y()) == 1)
                    diagonals[{d.x(), d.y()}] |= QRect(x, y, 1, 1);
            }
        }
    }
    // The grid from the four diagonal neighbours (the centre's colour
    // also fills the colour swatch below the picture).
    if (diagonals.size() != 4)
        return QStringLiteral("%1 of the centre's diagonal neighbours in the magnifier at %2 round %3,%4")
            .arg(diagonals.size())
            .arg(text(magnifier))
            .arg(at.x())
            .arg(at.y());
    const auto centreOf = [&](int dx, int dy) { return QRectF(diagonals.value({dx, dy})).center(); };
    const QPointF middle = (centreOf(1, 1) + centreOf(-1, -1) + centreOf(1, -1) + centreOf(-1, 1)) / 4;
    const QPointF cell = (centreOf(1, 1) - centreOf(-1, -1)) / 2;
    if (cell.x() < 4 || cell.y() < 4)
        return QStringLiteral("the magnifier's cells are %1x%2 pixels").arg(cell.x()).arg(cell.y());
    // Each colour only where its pixel's cell should be, within two cells:
    // a colour of the read-outs below the picture is no cell.
    QMap<QPair<int, int>, QRect> boxes;
    for (const auto &[p, d] : read) {
        const QPointF expected = middle + QPointF(d.x() * cell.x(), d.y() * cell.y());
        if (std::abs(p.x() - expected.x()) > 2 * cell.x() || std::abs(p.y() - expected.y()) > 2 * cell.y())
            continue;
        boxes[{d.x(), d.y()}] |= QRect(p, QSize(1, 1));
    }
    // Every cell wholly inside the picture, which is centred on the centre
    // cell from the window's top, the read-outs below it.
    const QRectF picture(QPointF(magnifier.left(), magnifier.top()),
                         QPointF(magnifier.right() + 1, 2 * middle.y() - magnifier.top()));
    const QRectF whole = picture.adjusted(2, 2, -2, -2);
    const int left = -int(std::floor((middle.x() - whole.left()) / cell.x() - 0.5));
    const int right = int(std::floor((whole.right() - middle.x()) / cell.x() - 0.5));
    const int top = -int(std::floor((middle.y() - whole.top()) / cell.y() - 0.5));
    const int bottom = int(std::floor((whole.bottom() - middle.y()) / cell.y() - 0.5));
    if (right - left < 6 || bottom - top < 4)
        return QStringLiteral("the magnifier's picture %1 holds %2x%3 whole cells only")
            .arg(text(picture.toRect()))
            .arg(right - left + 1)
            .arg(bottom - top + 1);
    for (int dy = top; dy <= bottom; ++dy) {
        for (int dx = left; dx <= right; ++dx) {
            if (dx == 0 || dy == 0)
                continue;
            const QPoint pixel = at + QPoint(dx, dy);
            if (!boxes.contains({dx, dy}))
                return QStringLiteral("the device pixel %1,%2 is missing from the magnifier's cells %3,%4 to %5,%6 "
                                      "round %7,%8")
                    .arg(pixel.x())
                    .arg(pixel.y())
                    .arg(left)
                    .arg(top)
                    .arg(right)
                    .arg(bottom)
                    .arg(at.x())
                    .arg(at.y());
            const QRect box = boxes.value({dx, dy});
            const QPointF expected = middle + QPointF(dx * cell.x(), dy * cell.y());
            const QPointF off = QRectF(box).center() - expected;
            if (box.width() > cell.x() + 2 || box.height() > cell.y() + 2 || box.width() < cell.x() / 2
                || box.height() < cell.y() / 2 || std::abs(off.x()) > cell.x() / 3 || std::abs(off.y()) > cell.y() / 3)
                return QStringLiteral("the device pixel %1,%2 fills %3 in the magnifier, not one cell of %4x%5 "
                                      "at %6,%7 (round %8,%9)")
                    .arg(pixel.x())
                    .arg(pixel.y())
                    .arg(text(box))
                    .arg(cell.x())
                    .arg(cell.y())
                    .arg(expected.x())
                    .arg(expected.y())
                    .arg(at.x())
                    .arg(at.y());
        }
    }
    return QString();
}

// The colour of a magnifier colour text ("rgb(1, 2, 3)" or "#010203").
QColor colourOfText(const QString &copied)
{
    static const QRegularExpression rgb(QStringLiteral("rgb\\((\\d+), *(\\d+), *(\\d+)\\)"));
    const QRegularExpressionMatch m = rgb.match(copied);
    if (m.hasMatch())
        return QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return QColor(copied.trimmed());
}

QString colourName(QRgb rgb)
{
    return QColor(rgb).name();
}

// The box of long runs of white in a band of the screen: a light bar's
// body (the desktop's pattern has no such runs).
QRect whiteBox(const QImage &screen, const QRect &band)
{
    QRect box;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        int start = band.left();
        for (int x = band.left(); x <= band.right() + 1; ++x) {
            if (x <= band.right() && qGray(screen.pixel(x, y)) >= 245)
                continue;
            if (x - start >= 120)
                box |= QRect(start, y, x - start, 1);
            start = x + 1;
        }
    }
    return box;
}

// The words Tesseract reads in a part of the screen.
QString wordsIn(const QImage &screen, const QRect &area)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bar.png"));
    screen.copy(area).convertToFormat(QImage::Format_Grayscale8).save(file);
    const ZorHelperRun tesseract = zorRunHelper(
        QStringLiteral("tesseract"), {file, QStringLiteral("-"), QStringLiteral("--psm"), QStringLiteral("11")},
        {kZorTesseractOneThread}, 30000);
    if (!tesseract.finished)
        return QString();
    return QString::fromUtf8(tesseract.output).simplified();
}

// The device rectangle whose corner pixels are `a` and `b`.
QRect cornersRect(const QPoint &a, const QPoint &b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += (a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff) ? 1 : 0;
    }
    return differing;
}

QByteArray ffmpegOut(const QStringList &arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error")} + arguments);
    if (!ffmpeg.waitForFinished(zorTestCeiling(60000))) {
        ffmpeg.kill();
        ffmpeg.waitForFinished();
        return QByteArray();
    }
    return ffmpeg.readAllStandardOutput();
}

// A recording as long as a user's short one. The recorder stamps its frames
// by the wall clock, so it lasts this long in real time on any machine:
// the length is the recording's, not a wait on the test time scale.
void recordAWhile()
{
    QTest::qWait(1800);
}

// A frame from the middle of a recording (recordAWhile) of the given size.
QImage recordedFrame(const QString &file, const QSize &size)
{
    const QByteArray rgb = ffmpegOut({QStringLiteral("-ss"), QStringLiteral("0.8"), QStringLiteral("-i"), file,
                                      QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                                      QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
                                      QStringLiteral("-")});
    if (rgb.size() != size.width() * size.height() * 3)
        return QImage();
    return QImage(reinterpret_cast<const uchar *>(rgb.constData()), size.width(), size.height(), size.width() * 3,
                  QImage::Format_RGB888)
        .convertToFormat(QImage::Format_RGB32);
}

// The mean difference of the frame's grey levels from the desktop's at the
// region moved by `offset`, over its inner part.
double meanDifference(const QImage &frame, const QImage &desktop, const QRect &region, const QPoint &offset)
{
    double sum = 0;
    int n = 0;
    for (int y = 8; y < region.height() - 8; y += 2) {
        for (int x = 8; x < region.width() - 8; x += 2) {
            sum += std::abs(qGray(frame.pixel(x, y)) - qGray(desktop.pixel(region.topLeft() + offset + QPoint(x, y))));
            ++n;
        }
    }
    return n ? sum / n : 1e9;
}

// Where the recording's picture best matches the desktop: the offset from
// the region, of those up to three pixels.
QPoint bestOffset(const QImage &frame, const QImage &desktop, const QRect &region)
{
    QPoint best;
    double least = 1e9;
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            const double d = meanDifference(frame, desktop, region, QPoint(dx, dy));
            if (d < least) {
                least = d;
                best = QPoint(dx, dy);
            }
        }
    }
    return best;
}

// The pointer off the selection, so that the magnifier by it leaves the
// label above the selection uncovered: off its lower right, or far off its
// upper left; `nudge` pixels further left, for a motion once more.
void pointerOffSelection(const QByteArray &display, const QRect &selection, bool upperLeft = false, int nudge = 0)
{
    const QPoint away = upperLeft ? selection.topLeft() - QPoint(150, 150) : selection.bottomRight() + QPoint(30, 30);
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(std::max(0, away.x() - nudge)),
         QString::number(std::max(0, away.y()))});
}

void key(const QByteArray &display, const QString &keys, int times)
{
    QStringList arguments{QStringLiteral("key")};
    for (int i = 0; i < times; ++i)
        arguments << keys;
    run(display, QStringLiteral("xdotool"), arguments);
}

// The box round the pixels near `area` that differ from the plain desktop
// in the frame ring's blue: the recording frame's ring. The toolbar's own
// blue (a checkbox's outline) is left out.
QRect ringBox(const QImage &screen, const QImage &plain, const QRect &area, const QRect &toolbar)
{
    QRect box;
    const QRect near = area.adjusted(-40, -40, 40, 40).intersected(screen.rect());
    for (int y = near.top(); y <= near.bottom(); ++y) {
        for (int x = near.left(); x <= near.right(); ++x) {
            if (toolbar.contains(x, y))
                continue;
            const QRgb pixel = screen.pixel(x, y);
            if ((pixel & 0xffffff) != (plain.pixel(x, y) & 0xffffff) && qBlue(pixel) > 200 && qRed(pixel) < 110
                && qGreen(pixel) > 100 && qGreen(pixel) < 180)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The light plain colour of the capture's bars and buttons, where the
// desktop's pattern changes from one pixel to the next.
bool isLight(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
}

// The box of one light colour round a run of it: as far up and down as some
// column of the run keeps the colour.
QRect plainBox(const QImage &screen, const QPoint &first, const QPoint &last)
{
    const QRgb colour = screen.pixel(first);
    int top = first.y();
    int bottom = top;
    for (int x = first.x(); x <= last.x(); x += 3) {
        int y = first.y();
        while (y > 0 && screen.pixel(x, y - 1) == colour)
            --y;
        top = std::min(top, y);
        y = first.y();
        while (y + 1 < screen.height() && screen.pixel(x, y + 1) == colour)
            ++y;
        bottom = std::max(bottom, y);
    }
    return QRect(QPoint(first.x(), top), QPoint(last.x(), bottom));
}

// The largest light plain box on the screen of one at least 24 pixels high:
// the actions bar (the label and the column's buttons are smaller).
QRect largestLightBox(const QImage &screen)
{
    QRect best;
    for (int y = 0; y < screen.height(); y += 4) {
        int start = 0;
        for (int x = 1; x <= screen.width(); ++x) {
            if (x < screen.width() && screen.pixel(x, y) == screen.pixel(x - 1, y))
                continue;
            if (x - start >= 100 && isLight(screen.pixel(start, y))) {
                const QRect box = plainBox(screen, QPoint(start, y), QPoint(x - 1, y));
                if (box.height() >= 24 && qint64(box.width()) * box.height() > qint64(best.width()) * best.height())
                    best = box;
            }
            start = x;
        }
    }
    return best;
}

// A light plain box that ends at the seam as square as 3 pixels into it:
// a bar or label cut at the seam, its rest drawn by no monitor (one standing
// whole against the seam has its rounded corners there). The box's span
// along the seam on the seam's pixels; null for none.
QRect cutAtSeam(const QImage &screen, const Seam &seam)
{
    const int length = seam.sideBySide ? screen.height() : screen.width();
    // The run of `colour` along the seam through `p`.
    const auto spanAlong = [&](QPoint p, QRgb colour) {
        QPoint low = p, high = p;
        while (screen.rect().contains(low - seam.step(0, 1)) && screen.pixel(low - seam.step(0, 1)) == colour)
            low -= seam.step(0, 1);
        while (screen.rect().contains(high + seam.step(0, 1)) && screen.pixel(high + seam.step(0, 1)) == colour)
            high += seam.step(0, 1);
        return QRect(low, high);
    };
    for (int along = 0; along < length; ++along) {
        for (const int side : {-1, 1}) {
            const QPoint edge = seam.point(side < 0 ? -1 : 0, along);
            const QRgb colour = screen.pixel(edge);
            bool run = isLight(colour);
            for (int i = 1; run && i < 20; ++i) {
                const QPoint p = edge + seam.step(side * i);
                run = screen.rect().contains(p) && screen.pixel(p) == colour;
            }
            if (!run)
                continue;
            const QRect atSeam = spanAlong(edge, colour);
            const QRect inside = spanAlong(edge + seam.step(side * 3), colour);
            const int extent = seam.sideBySide ? atSeam.height() : atSeam.width();
            if (extent >= 8 && extent == (seam.sideBySide ? inside.height() : inside.width()))
                return atSeam;
            along = std::max(along, seam.sideBySide ? atSeam.bottom() : atSeam.right());
        }
    }
    return QRect();
}

// One desk and the program on it: a two-output Xorg in a layout, or one
// screen under a scale factor.
struct Desk : ZorPatternDesk::Desk
{
    QString recording; // where a recording is written

    // "scale=F": one 3000x1920 screen at QT_SCALE_FACTOR F; otherwise the
    // name of a layout of the two-output Xorg.
    bool start(const QByteArray &name, QString *why)
    {
        recording = zorbel.home() + QStringLiteral("/Videos/devicepixels.mp4");
        // A recording starts at once, without sound or questions, and goes
        // to one known file; a long screenshot waits to be started, so that
        // its frame can be moved first; no shortcut tips stand below a
        // selection where its actions bar is looked for.
        const QByteArray config = QStringLiteral(R"({
            "Screenshot.Long Screenshot.afterLongShotInitAction": {"v": 0, "t": 1700000000},
            "Screenshot.showShortCutTips": {"v": false, "t": 1700000000},
            "ZorMovie.record.countdown": {"v": 0, "t": 1700000000},
            "ZorMovie.record.systemAudio": {"v": false, "t": 1700000000},
            "ZorMovie.record.fps": {"v": 25, "t": 1700000000},
            "Save.QuickRecording": {"v": "%1", "t": 1700000000},
            "Save.QuickRecording.enable": {"v": true, "t": 1700000000}})")
                                      .arg(recording)
                                      .toUtf8();
        const QByteArray localStore = "[General]\nRecording.RecordMode=1\nRecording.QuickModeNoAskAgain=true\n"
                                      "Recording.StartRecordingNoAskAgain=true\nRecording.ScreenshotNoAskAgain=true\n";
        return ZorPatternDesk::Desk::start(name,
                                           {{QStringLiteral("Config/ZorbelConfig.json"), config},
                                            {QStringLiteral("LocalStorage.data"), localStore}},
                                           why);
    }

    // The program's visible windows, for a failure message.
    QString windowsText() const
    {
        QStringList all;
        for (const QString &id : QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                          QStringLiteral("--pid"), QString::number(zorbel.processId())}))
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRect r = windowGeometry(display, id);
            all << QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
        return all.join(QStringLiteral("; "));
    }

    // The monitor holding a device pixel (the one screen without the dummy
    // Xorg).
    QRect monitorOf(const QPoint &device) const
    {
        if (!xorg)
            return plain.rect();
        for (const QRect &m : xorg->monitors()) {
            if (m.contains(device))
                return m;
        }
        return QRect();
    }

    bool captureClosed() const
    {
        return waitFor([&] { return desktop->overlayWindows().isEmpty(); }, 5000);
    }
};

// The drop-down arrows of the bar's split buttons: the small blue-grey
// chevrons beside the tool glyphs (those are near black), each as its box.
QList<QRect> dropDownArrows(const QImage &screen, const QRect &bar)
{
    const auto chevron = [&](int x, int y) {
        const QRgb p = screen.pixel(x, y);
        return qRed(p) < 170 && qRed(p) > 60 && qBlue(p) - qRed(p) >= 7 && qAbs(qRed(p) - qGreen(p)) <= 3;
    };
    QList<QRect> arrows;
    for (int x = bar.left(); x <= bar.right(); ++x) {
        QRect column;
        for (int y = bar.top(); y <= bar.bottom(); ++y) {
            if (chevron(x, y))
                column |= QRect(x, y, 1, 1);
        }
        if (column.isNull())
            continue;
        if (!arrows.isEmpty() && x - arrows.last().right() <= 3)
            arrows.last() |= column;
        else
            arrows << column;
    }
    // Lone grey pixels of a glyph's edge are no arrow.
    arrows.erase(std::remove_if(arrows.begin(), arrows.end(), [](const QRect &r) { return r.width() < 5 || r.height() < 3; }),
                 arrows.end());
    return arrows;
}

// The box of the light pixels that differ between two pictures outside
// `bar`: a drop-down list the capture draws in its own window; null when
// fewer than 2000 changed.
QRect lightBoxShownOutside(const QImage &before, const QImage &now, const QRect &bar)
{
    QRect box;
    int changed = 0;
    for (int y = 0; y < now.height(); ++y) {
        for (int x = 0; x < now.width(); ++x) {
            if (!bar.contains(x, y) && before.pixel(x, y) != now.pixel(x, y) && isLight(now.pixel(x, y))) {
                box |= QRect(x, y, 1, 1);
                ++changed;
            }
        }
    }
    return changed > 2000 ? box : QRect();
}

// The pixel ratio a desk of the rows gives a monitor.
qreal ratioOf(const char *desk, const QRect &monitor)
{
    const QByteArray name(desk);
    if (name.startsWith("scale="))
        return name.mid(6).toDouble();
    const Layout l = ZorPrivateXorgDummy::layout(name);
    return monitor == l.portrait ? l.portraitRatio : 1.0;
}

// The glyphs of the bar's buttons in the band of rows `band`, left to
// right: the boxes of its columns holding near-black pixels, runs no more
// than `gap` columns apart joined; the bar's dark edges (as tall as the
// band) left out.
QList<QRect> barGlyphs(const QImage &screen, const QRect &bar, const QRect &band, int gap)
{
    const QRect area = bar & band;
    QList<QRect> glyphs;
    for (int x = area.left(); x <= area.right(); ++x) {
        QRect column;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (qGray(screen.pixel(x, y)) < 90)
                column |= QRect(x, y, 1, 1);
        }
        if (column.isNull())
            continue;
        if (!glyphs.isEmpty() && x - glyphs.last().right() <= gap)
            glyphs.last() |= column;
        else
            glyphs << column;
    }
    glyphs.erase(std::remove_if(glyphs.begin(), glyphs.end(), [&](const QRect &g) { return g.height() >= area.height() - 1; }),
                 glyphs.end());
    return glyphs;
}

} // namespace

class TestCaptureDevicePixelsX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void dragCopiesTheDevicePixelsUnderIt_data();
    void dragCopiesTheDevicePixelsUnderIt();
    void dragToEveryEdgeBothWays_data();
    void dragToEveryEdgeBothWays();
    void magnifierTellsTheDevicePixel_data();
    void magnifierTellsTheDevicePixel();
    void magnifierAndPickShowTheDevicePixel_data();
    void magnifierAndPickShowTheDevicePixel();
    void magnifierOverEveryPartOfASelectionAcrossTheSeam_data();
    void magnifierOverEveryPartOfASelectionAcrossTheSeam();
    void magnifierWholeAtItsFirstShow_data();
    void magnifierWholeAtItsFirstShow();
    void magnifierShowsEachDevicePixelOnce_data();
    void magnifierShowsEachDevicePixelOnce();
    void keysActWhereThePointerWasPressed_data();
    void keysActWhereThePointerWasPressed();
    void recordingHoldsTheDevicePixels_data();
    void recordingHoldsTheDevicePixels();
    void selectionMovedAcrossTheSeamCopiesItsDevicePixels_data();
    void selectionMovedAcrossTheSeamCopiesItsDevicePixels();
    void actionsBarStandsWholeOnOneMonitor_data();
    void actionsBarStandsWholeOnOneMonitor();
    void dropDownsOpenAtTheirArrows_data();
    void dropDownsOpenAtTheirArrows();
    void barButtonsActWhereClicked_data();
    void barButtonsActWhereClicked();
    void recordingFrameMovedAcrossTheSeamTakesItsDevicePixels_data() { frameRows(); }
    void recordingFrameMovedAcrossTheSeamTakesItsDevicePixels();
    void longScreenshotFrameMovedAcrossTheSeamTakesItsDevicePixels_data() { frameRows(); }
    void longScreenshotFrameMovedAcrossTheSeamTakesItsDevicePixels();
    void cleanupTestCase() { m_desks.reset(); }

private:
    // The desk of the row, kept for the later rows of the same desk.
    Desk *desk(const QByteArray &name);
    // With the selection made: the label tells `selection`, and the copy
    // (Return) holds exactly the desktop's device pixels there.
    void verifyLabelAndCopy(Desk *d, const QRect &selection, bool labelAbove = true);
    static QString rectangleFault(Desk *d, const QRect &selection, const QPoint &at, const QString &stem);
    static void pointerOnto(Desk *d, const QPoint &p);
    static QString magnifierFault(Desk *d, const QPoint &at, QImage *root, QRect *shown = nullptr);
    // The frame rows: a recording (G) or long screenshot (L) frame on a
    // selection, moved or resized by its ring across the seam.
    static void frameRows();
    void frameMovedAcrossTheSeamTakesItsDevicePixels(bool recording);

    // Every desk the rows name stays up (the eight layouts and the five
    // scales): each function's rows go through them all in turn.
    ZorPatternDesk::SharedDesk<Desk> m_desks{int(ZorPatternDesk::layouts().size()) + 5};
};

Desk *TestCaptureDevicePixelsX11::desk(const QByteArray &name)
{
    return m_desks.get(name);
}

// A row that failed may leave its capture open: the next row starts afresh.
void TestCaptureDevicePixelsX11::cleanup()
{
    m_desks.forgetAfterFailure();
}

void TestCaptureDevicePixelsX11::dragCopiesTheDevicePixelsUnderIt_data()
{
    QTest::addColumn<QByteArray>("deskName");
    // Device pixels of the root: where the drag starts and ends.
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    // Odd positions and sizes inside each monitor, the portrait one's lower
    // half (beyond its logical size) too.
    const QPoint odd(201, 301);
    const QSize size(401, 301);
    for (const Layout &l : ZorPrivateXorgDummy::layouts()) {
        for (const QRect &monitor : {l.landscape, l.portrait}) {
            const QPoint from = monitor.topLeft() + odd;
            const QString which = monitor == l.landscape ? QStringLiteral("ratio 1") : QStringLiteral("ratio %1").arg(l.portraitRatio);
            QTest::addRow("%s inside the %s monitor", l.name, qPrintable(which))
                << QByteArray(l.name) << from << from + QPoint(size.width(), size.height());
        }
        const QPoint lower = l.portrait.topLeft() + QPoint(301, 1401);
        QTest::addRow("%s the portrait monitor's lower half", l.name)
            << QByteArray(l.name) << lower << lower + QPoint(size.width(), size.height());
        // Across the seam, 250 device pixels into the first monitor; both ways.
        const QRect first = l.landscape.topLeft() == QPoint(0, 0) ? l.landscape : l.portrait;
        const bool sideBySide = l.landscape.top() == l.portrait.top();
        const QPoint start = sideBySide ? QPoint(first.right() - 219, 401) : QPoint(301, first.bottom() - 219);
        const QPoint end = start + QPoint(501, 301);
        const QPoint acrossEnd = sideBySide ? end : start + QPoint(301, 501);
        QTest::addRow("%s across the seam", l.name) << QByteArray(l.name) << start << acrossEnd;
        QTest::addRow("%s across the seam backwards", l.name) << QByteArray(l.name) << acrossEnd << start;
    }
    // One screen under a scale: odd positions the scale does not divide.
    for (const char *scale : {"scale=1.25", "scale=1.75"})
        QTest::addRow("%s odd position", scale) << QByteArray(scale) << QPoint(701, 601) << QPoint(1102, 902);
}

void TestCaptureDevicePixelsX11::dragCopiesTheDevicePixelsUnderIt()
{
    QFETCH(QByteArray, deskName);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    // The pressed pixel and the released one are both corners.
    const QRect selection = cornersRect(from, to);
    Desk *d = desk(deskName);
    if (!d)
        return;
    QVERIFY2(d->openCapture(selection.center()), qPrintable(d->zorbel.log()));
    dragWithMouse(d->display, from, to);
    verifyLabelAndCopy(d, selection);
}

void TestCaptureDevicePixelsX11::dragToEveryEdgeBothWays_data()
{
    QTest::addColumn<QByteArray>("deskName");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    // Every corner pixel of every monitor, from a pixel inside and back: the
    // four directions, each reaching two edges of the monitor.
    const auto addMonitor = [](const char *desk, const QRect &monitor, const QString &which) {
        const QList<QPair<const char *, QPoint>> corners{{"top left", monitor.topLeft()},
                                                         {"top right", monitor.topRight()},
                                                         {"bottom left", monitor.bottomLeft()},
                                                         {"bottom right", monitor.bottomRight()}};
        for (const auto &[name, corner] : corners) {
            // 401x301 device pixels from the corner into the monitor.
            const QPoint inside(corner.x() == monitor.left() ? corner.x() + 400 : corner.x() - 400,
                                corner.y() == monitor.top() ? corner.y() + 300 : corner.y() - 300);
            QTest::addRow("%s %s, to the %s corner", desk, qPrintable(which), name) << QByteArray(desk) << inside << corner;
            // Pressed on the corner pixel, the last column or row too, which
            // at ratio 2 lies half a logical point in from the edge.
            QTest::addRow("%s %s, from the %s corner", desk, qPrintable(which), name) << QByteArray(desk) << corner << inside;
        }
    };
    for (const char *scale : {"scale=1", "scale=1.25", "scale=1.5", "scale=1.75", "scale=2"})
        addMonitor(scale, QRect(0, 0, 3000, 1920), QStringLiteral("screen"));
    const Layout mixed = ZorPrivateXorgDummy::layout("1|2");
    addMonitor(mixed.name, mixed.landscape, QStringLiteral("ratio 1 monitor"));
    addMonitor(mixed.name, mixed.portrait, QStringLiteral("ratio 2 monitor"));
    // The ratio-2 monitor's last column and last row at the seam.
    for (const char *name : {"2|1", "2/1"})
        addMonitor(name, ZorPrivateXorgDummy::layout(name).portrait, QStringLiteral("ratio 2 monitor"));
}

// A drag between two device pixels takes both, whichever way it goes: to a
// monitor's corner pixel it reaches the monitor's last column and row.
void TestCaptureDevicePixelsX11::dragToEveryEdgeBothWays()
{
    QFETCH(QByteArray, deskName);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    const QRect selection = cornersRect(from, to);
    Desk *d = desk(deskName);
    if (!d)
        return;
    QVERIFY2(d->openCapture(selection.center()), qPrintable(d->zorbel.log()));
    dragWithMouse(d->display, from, to);
    // By a monitor's edges the label stands inside the selection or under
    // the magnifier, where sizeLabelRect does not read: the copy tells.
    verifyLabelAndCopy(d, selection, false);
}

void TestCaptureDevicePixelsX11::verifyLabelAndCopy(Desk *d, const QRect &selection, bool labelAbove)
{
    // The magnifier by the pointer over the selection could cover the label.
    pointerOffSelection(d->display, selection);
    const QString stem = fileStem(QTest::currentDataTag());
    QImage screen;
    QRect label;
    int nudge = 0;
    const bool labelled = waitFor(
        [&] {
            // A motion that comes right after the release of a drag across
            // the seam can leave the magnifier over the label: the pointer
            // moves on then, as a user's does.
            if (!d->desktop->markedWindows().isEmpty())
                pointerOffSelection(d->display, selection, false, nudge = 1 - nudge);
            return (label = sizeLabelRect(screen = d->desktop->rootImage(), selection)) == selection || !labelAbove;
        },
        labelAbove ? 5000 : 500);
    saveArtifact(screen, QStringLiteral("capture_devicepixels_%1_selection.png").arg(stem));

    run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    const QImage copied = waitForClipboardPng(d->display).convertToFormat(QImage::Format_RGB32);
    QVERIFY(d->captureClosed());
    saveArtifact(copied, QStringLiteral("capture_devicepixels_%1_copy.png").arg(stem));
    const QImage wanted = d->plain.copy(selection);
    const int differing = differingPixels(copied, wanted);
    QVERIFY2(differing == 0,
             qPrintable(QStringLiteral("drag %1: %2 (%3 pixels differ)")
                            .arg(text(selection), whereFrom(copied, selection))
                            .arg(differing)));
    QVERIFY2(labelled || !labelAbove,
             qPrintable(QStringLiteral("the label reads %1 for %2").arg(text(label), text(selection))));
    QVERIFY(d->zorbel.isRunning());
}

void TestCaptureDevicePixelsX11::magnifierTellsTheDevicePixel_data()
{
    QTest::addColumn<QByteArray>("deskName");
    QTest::addColumn<QPoint>("at");
    for (const Layout &l : ZorPrivateXorgDummy::layouts()) {
        QTest::addRow("%s ratio 1 monitor", l.name) << QByteArray(l.name) << l.landscape.topLeft() + QPoint(791, 307);
        QTest::addRow("%s ratio %s monitor", l.name, qPrintable(QString::number(l.portraitRatio)))
            << QByteArray(l.name) << l.portrait.topLeft() + QPoint(791, 307);
    }
    for (const char *scale : {"scale=1.25", "scale=1.75", "scale=2"})
        QTest::addRow("%s", scale) << QByteArray(scale) << QPoint(2711, 307);
}

void TestCaptureDevicePixelsX11::magnifierTellsTheDevicePixel()
{
    QFETCH(QByteArray, deskName);
    QFETCH(QPoint, at);
    Desk *d = desk(deskName);
    if (!d)
        return;
    QVERIFY2(d->openCapture(at + QPoint(-40, -40)), qPrintable(d->zorbel.log()));
    // The magnifier shows over a selection: one round the pixel, then the
    // pointer onto the pixel as a user moves it, in steps.
    dragWithMouse(d->display, at - QPoint(60, 50), at + QPoint(61, 51));
    pointerOnto(d, at);
    QByteArray copied;
    const bool told = waitFor(
        [&] {
            run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+c")});
            copied = run(d->display, QStringLiteral("xclip"),
                         {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
            return copied.startsWith('(');
        },
        10000);
    saveArtifact(d->desktop->rootImage(), QStringLiteral("capture_devicepixels_%1_magnifier.png")
                                              .arg(fileStem(QTest::currentDataTag())));
    QVERIFY2(told, qPrintable(QStringLiteral("no coordinate copied: \"%1\"").arg(QString::fromUtf8(copied))));
    QVERIFY(d->captureClosed());
    const QString wanted = QStringLiteral("(%1 , %2)").arg(at.x(), 4).arg(at.y(), 4);
    QCOMPARE(QString::fromUtf8(copied), wanted);
    QVERIFY(d->zorbel.isRunning());
}

void TestCaptureDevicePixelsX11::magnifierAndPickShowTheDevicePixel_data()
{
    magnifierTellsTheDevicePixel_data();
}

// The pointer onto a device pixel as a user moves it, in steps.
void TestCaptureDevicePixelsX11::pointerOnto(Desk *d, const QPoint &p)
{
    run(d->display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(p.x() - 3), QString::number(p.y() - 2), QStringLiteral("mousemove"),
         QString::number(p.x()), QString::number(p.y())});
}

// Waits until the one magnifier (at `shown`) shows the device pixels round
// `at`, each once (the program has the pointer there); empty then, else
// what it shows instead.
QString TestCaptureDevicePixelsX11::magnifierFault(Desk *d, const QPoint &at, QImage *root, QRect *shown)
{
    QString fault = QStringLiteral("no magnifier shows");
    waitFor(
        [&] {
            const QList<QRect> magnifiers = d->desktop->markedWindows();
            if (magnifiers.size() != 1)
                return false;
            if (shown)
                *shown = magnifiers.first();
            *root = d->desktop->rootImage().convertToFormat(QImage::Format_RGB32);
            fault = magnifierPictureFault(*root, magnifiers.first(), at);
            if (fault.isEmpty())
                fault = magnifierCellsFault(*root, magnifiers.first(), at);
            return fault.isEmpty();
        },
        10000);
    return fault;
}

// The pointer on an odd device pixel over a selection: the magnifier's
// picture is the device pixels round it, its colour key copies that pixel's
// colour; with the Geometry tool chosen, the colour key makes that pixel's
// colour the tool's, and a rectangle drawn then is outlined in it.
void TestCaptureDevicePixelsX11::magnifierAndPickShowTheDevicePixel()
{
    QFETCH(QByteArray, deskName);
    QFETCH(QPoint, at);
    Desk *d = desk(deskName);
    if (!d)
        return;
    const QRgb wanted = PatternWindow::colourAt(at.x(), at.y()) & 0xffffff;
    const QRect selection(at - QPoint(120, 90), at + QPoint(60, 50));
    const QString stem = fileStem(QTest::currentDataTag());

    QVERIFY2(d->openCapture(at + QPoint(-40, -40)), qPrintable(d->zorbel.log()));
    dragWithMouse(d->display, selection.topLeft(), selection.bottomRight());
    pointerOnto(d, at);
    QImage root;
    const QString fault = magnifierFault(d, at, &root);
    saveArtifact(root, QStringLiteral("capture_devicepixels_%1_magnified.png").arg(stem));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QString copied;
    const bool told = waitFor(
        [&] {
            run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("c")});
            copied = QString::fromUtf8(run(d->display, QStringLiteral("xclip"),
                                           {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                            QStringLiteral("-o")}));
            return colourOfText(copied).isValid();
        },
        10000);
    QVERIFY2(told, qPrintable(QStringLiteral("no colour copied: \"%1\"").arg(copied)));
    QVERIFY(d->captureClosed());
    QVERIFY2(colourOfText(copied).rgb() == qRgb(qRed(wanted), qGreen(wanted), qBlue(wanted)),
             qPrintable(QStringLiteral("the magnifier copied \"%1\" at %2,%3, whose colour is %4")
                            .arg(copied)
                            .arg(at.x())
                            .arg(at.y())
                            .arg(colourName(wanted))));

    // The tool picks the colour: a rectangle from the selection's top-left
    // part to its middle, clear of the picked pixel, in that colour.
    QVERIFY2(d->openCapture(at + QPoint(-40, -40)), qPrintable(d->zorbel.log()));
    dragWithMouse(d->display, selection.topLeft(), selection.bottomRight());
    // Selected: the pixel shows undimmed (near its colour: what the screen
    // shows is not the measure here), the desktop beside the selection
    // dimmed; the pointer off the selection, so no magnifier covers it.
    const QPoint beside = selection.topLeft() - QPoint(20, 20);
    run(d->display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(beside.x()), QString::number(beside.y())});
    QImage selected;
    const bool undimmed = waitFor(
        [&] {
            selected = d->desktop->rootImage();
            const QRgb shown = selected.pixel(at);
            const bool bright = std::abs(qRed(shown) - qRed(wanted)) <= 16 && std::abs(qGreen(shown) - qGreen(wanted)) <= 16
                && std::abs(qBlue(shown) - qBlue(wanted)) <= 16;
            return bright
                && (selected.pixel(beside) & 0xffffff) != (PatternWindow::colourAt(beside.x(), beside.y()) & 0xffffff);
        },
        10000);
    saveArtifact(selected, QStringLiteral("capture_devicepixels_%1_selected.png").arg(stem));
    QVERIFY2(undimmed, qPrintable(QStringLiteral("the capture shows %1 at %2,%3, the desktop %4 (beside the selection %5, the desktop %6)")
                                      .arg(colourName(selected.pixel(at)))
                                      .arg(at.x())
                                      .arg(at.y())
                                      .arg(colourName(wanted), colourName(selected.pixel(beside)),
                                           colourName(PatternWindow::colourAt(beside.x(), beside.y())))));
    const QImage before = d->desktop->rootImage();
    run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift+1")});
    QVERIFY2(waitFor([&] { return d->desktop->rootImage() != before; }, 10000), "Shift+1 changed nothing");
    pointerOnto(d, at);
    QVERIFY(waitFor([&] { return d->desktop->markedWindows().isEmpty(); }, 5000));
    run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("c")});
    const QString failure = rectangleFault(d, selection, at, stem);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(d->zorbel.isRunning());
}

void TestCaptureDevicePixelsX11::magnifierOverEveryPartOfASelectionAcrossTheSeam_data()
{
    QTest::addColumn<QByteArray>("deskName");
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QPoint>("at");
    for (const char *name : {"1|2", "2|1"}) {
        const Seam seam(ZorPrivateXorgDummy::layout(name));
        // 220 device pixels on the first monitor, 681 on the second.
        const QRect selection = seam.rect(-220, 401, 902, 402);
        QTest::addRow("%s, on the first monitor", name) << QByteArray(name) << selection << seam.point(-101, 503);
        QTest::addRow("%s, on the second monitor", name) << QByteArray(name) << selection << seam.point(291, 603);
        QTest::addRow("%s, by the far corner", name) << QByteArray(name) << selection << seam.point(671, 793);
    }
}

// The pointer over any part of a selection drawn across the seam: the
// magnifier shows the device pixels round it and its colour key copies
// that pixel's colour, on either monitor.
void TestCaptureDevicePixelsX11::magnifierOverEveryPartOfASelectionAcrossTheSeam()
{
    QFETCH(QByteArray, deskName);
    QFETCH(QRect, selection);
    QFETCH(QPoint, at);
    Desk *d = desk(deskName);
    if (!d)
        return;
    QVERIFY2(d->openCapture(selection.topLeft() - QPoint(40, 40)), qPrintable(d->zorbel.log()));
    dragWithMouse(d->display, selection.topLeft(), selection.bottomRight());
    pointerOnto(d, at);
    QImage root;
    const QString fault = magnifierFault(d, at, &root);
    saveArtifact(root, QStringLiteral("capture_devicepixels_%1_magnified_across.png").arg(fileStem(QTest::currentDataTag())));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const QRgb wanted = PatternWindow::colourAt(at.x(), at.y()) & 0xffffff;
    QString copied;
    const bool told = waitFor(
        [&] {
            run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("c")});
            copied = QString::fromUtf8(run(d->display, QStringLiteral("xclip"),
                                           {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                            QStringLiteral("-o")}));
            return colourOfText(copied).isValid();
        },
        10000);
    QVERIFY2(told, qPrintable(QStringLiteral("no colour copied: \"%1\"").arg(copied)));
    QVERIFY(d->captureClosed());
    QCOMPARE(colourName(colourOfText(copied).rgb() & 0xffffff), colourName(wanted));
    QVERIFY(d->zorbel.isRunning());
}

void TestCaptureDevicePixelsX11::magnifierWholeAtItsFirstShow_data()
{
    QTest::addColumn<QByteArray>("deskName");
    QTest::addColumn<QPoint>("at");
    for (const char *name : {"1|2", "1|1.5", "2|1"}) {
        const Layout l = ZorPrivateXorgDummy::layout(name);
        QTest::addRow("%s ratio %s monitor", name, qPrintable(QString::number(l.portraitRatio)))
            << QByteArray(name) << l.portrait.topLeft() + QPoint(301, 401);
        QTest::addRow("%s ratio 1 monitor", name) << QByteArray(name) << l.landscape.topLeft() + QPoint(301, 401);
    }
}

// The magnifier's first show, at the first motion of a drag, is the same
// window as at the next motion: the size of the monitor it shows on.
void TestCaptureDevicePixelsX11::magnifierWholeAtItsFirstShow()
{
    QFETCH(QByteArray, deskName);
    QFETCH(QPoint, at);
    Desk *d = desk(deskName);
    if (!d)
        return;
    QVERIFY2(d->openCapture(at), qPrintable(d->zorbel.log()));
    const QPoint first = at + QPoint(151, 121);
    run(d->display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("mousedown"),
         QStringLiteral("1"), QStringLiteral("mousemove"), QString::number(first.x()), QString::number(first.y())});
    QRect shown;
    QVERIFY2(waitFor(
                 [&] {
                     const QList<QRect> magnifiers = d->desktop->markedWindows();
                     shown = magnifiers.value(0);
                     return magnifiers.size() == 1;
                 },
                 10000),
             "no magnifier shows");
    // Painted and placed: the same a moment later.
    QRect settled = shown;
    waitFor(
        [&] {
            waitWithEvents(200);
            const QRect now = d->desktop->markedWindows().value(0);
            const bool same = now == settled;
            settled = now;
            return same;
        },
        5000);
    const QImage firstShow = d->desktop->rootImage();
    pointerOnto(d, first + QPoint(4, 3));
    QRect moved;
    waitFor(
        [&] {
            moved = d->desktop->markedWindows().value(0);
            return moved.topLeft() != settled.topLeft() || moved.size() != settled.size();
        },
        5000);
    run(d->display, QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
    saveArtifact(firstShow, QStringLiteral("capture_devicepixels_%1_magnifier_first.png").arg(fileStem(QTest::currentDataTag())));
    run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY(d->captureClosed());
    QVERIFY2(settled.size() == moved.size() && !moved.isNull(),
             qPrintable(QStringLiteral("first shown %1, after a move %2").arg(text(settled), text(moved))));
    QVERIFY2(d->monitorOf(first).contains(settled),
             qPrintable(QStringLiteral("first shown %1 beside the pointer at %2,%3").arg(text(settled)).arg(first.x()).arg(first.y())));
}

void TestCaptureDevicePixelsX11::magnifierShowsEachDevicePixelOnce_data()
{
    magnifierTellsTheDevicePixel_data();
    const QList<Layout> told = ZorPrivateXorgDummy::layouts();
    for (const Layout &l : ZorPatternDesk::layouts()) {
        const QString ratio = QString::number(l.portraitRatio);
        if (std::none_of(told.cbegin(), told.cend(), [&](const Layout &t) { return qstrcmp(t.name, l.name) == 0; })) {
            QTest::addRow("%s ratio 1 monitor", l.name) << QByteArray(l.name) << l.landscape.topLeft() + QPoint(791, 307);
            QTest::addRow("%s ratio %s monitor", l.name, qPrintable(ratio))
                << QByteArray(l.name) << l.portrait.topLeft() + QPoint(791, 307);
        }
        QTest::addRow("%s ratio %s monitor, odd pixel", l.name, qPrintable(ratio))
            << QByteArray(l.name) << l.portrait.topLeft() + QPoint(503, 1201);
        // The picture reaches over the seam onto the other monitor.
        const Seam seam(l);
        QTest::addRow("%s by the seam, first monitor", l.name) << QByteArray(l.name) << seam.point(-3, 503);
        QTest::addRow("%s by the seam, second monitor", l.name) << QByteArray(l.name) << seam.point(2, 503);
    }
    QTest::addRow("scale=1.5") << QByteArray("scale=1.5") << QPoint(2711, 307);
}

// Over a selection, the magnifier's picture is each device pixel round the
// pointer once, one cell each: no column or row left out or shown twice,
// on every monitor at every ratio and across the seam.
void TestCaptureDevicePixelsX11::magnifierShowsEachDevicePixelOnce()
{
    QFETCH(QByteArray, deskName);
    QFETCH(QPoint, at);
    Desk *d = desk(deskName);
    if (!d)
        return;
    QVERIFY2(d->openCapture(at + QPoint(-40, -40)), qPrintable(d->zorbel.log()));
    dragWithMouse(d->display, at - QPoint(60, 50), at + QPoint(61, 51));
    pointerOnto(d, at);
    QImage root;
    QRect magnifier;
    const QString fault = magnifierFault(d, at, &root, &magnifier);
    const QString stem = fileStem(QTest::currentDataTag());
    saveArtifact(root, QStringLiteral("capture_devicepixels_%1_cells.png").arg(stem));
    if (!magnifier.isEmpty())
        saveArtifact(root.copy(magnifier), QStringLiteral("capture_devicepixels_%1_cells_magnifier.png").arg(stem));
    key(d->display, QStringLiteral("Escape"), 2);
    QVERIFY(d->captureClosed());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(d->zorbel.isRunning());
}

// With the Geometry tool's colour picked at `at`: a rectangle from the
// selection's top-left part to near `at`, clear of the picked pixel, drawn
// and copied (Return). Empty when it is outlined in `at`'s colour.
QString TestCaptureDevicePixelsX11::rectangleFault(Desk *d, const QRect &selection, const QPoint &at, const QString &stem)
{
    const QRgb wanted = PatternWindow::colourAt(at.x(), at.y()) & 0xffffff;
    const QPoint shapeFrom = selection.topLeft() + QPoint(10, 10);
    const QPoint shapeTo = at - QPoint(20, 20);
    const auto outlined = [&](const QImage &image, const QPoint &origin) {
        int count = 0;
        for (int y = shapeFrom.y() - 8; y <= shapeTo.y() + 8; ++y) {
            for (int x = shapeFrom.x() - 8; x <= shapeTo.x() + 8; ++x) {
                const QPoint p = QPoint(x, y) - origin;
                if (image.rect().contains(p) && (image.pixel(p) & 0xffffff) == wanted)
                    ++count;
            }
        }
        return count;
    };
    dragWithMouse(d->display, shapeFrom, shapeTo);
    // The rectangle shows once the drag is done; Return copies the capture
    // with it.
    QImage screen;
    const bool shown = waitFor([&] { return outlined(screen = d->desktop->rootImage(), QPoint()) >= 20; }, 10000);
    saveArtifact(screen, QStringLiteral("capture_devicepixels_%1_picked.png").arg(stem));
    if (!shown)
        return QStringLiteral("no rectangle in %1, the colour at %2,%3, shows").arg(colourName(wanted)).arg(at.x()).arg(at.y());
    run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    const QImage copy = waitForClipboardPng(d->display).convertToFormat(QImage::Format_RGB32);
    if (!d->captureClosed())
        return QStringLiteral("the capture stayed open after Return");
    const int inColour = outlined(copy, selection.topLeft());
    if (inColour < 20) {
        return QStringLiteral("%1 pixels of the copied rectangle in %2, the colour at %3,%4")
            .arg(inColour)
            .arg(colourName(wanted))
            .arg(at.x())
            .arg(at.y());
    }
    return QString();
}

void TestCaptureDevicePixelsX11::keysActWhereThePointerWasPressed_data()
{
    QTest::addColumn<QByteArray>("deskName");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("key");
    const Layout mixed = ZorPrivateXorgDummy::layout("2/1");
    for (const char *key : {"coordinate key", "colour key", "tool's colour key"}) {
        QTest::addRow("%s, ratio %s monitor", key, qPrintable(QString::number(mixed.portraitRatio)))
            << QByteArray(mixed.name) << mixed.portrait.topLeft() + QPoint(791, 307) << QString::fromLatin1(key);
        QTest::addRow("%s, scale=1.75", key) << QByteArray("scale=1.75") << QPoint(2711, 307) << QString::fromLatin1(key);
    }
}

// A key acts on the pixel the pointer stood on when it was pressed, however
// late the program gets to it: with the program stalled, the key pressed
// over an odd device pixel and the pointer moved on to a pixel of another
// colour; then the program runs again. The coordinate key (Alt+C) copies
// the pixel's coordinate, the colour key (C) its colour, and the colour key
// with the Geometry tool chosen makes that colour the tool's.
void TestCaptureDevicePixelsX11::keysActWhereThePointerWasPressed()
{
    QFETCH(QByteArray, deskName);
    QFETCH(QPoint, at);
    QFETCH(QString, key);
    Desk *d = desk(deskName);
    if (!d)
        return;
    const QRgb wanted = PatternWindow::colourAt(at.x(), at.y()) & 0xffffff;
    const QRect selection(at - QPoint(120, 90), at + QPoint(60, 50));
    const QPoint movedOnTo = selection.topLeft() + QPoint(10, 10);
    QVERIFY((PatternWindow::colourAt(movedOnTo.x(), movedOnTo.y()) & 0xffffff) != wanted);
    const QString stem = fileStem(QTest::currentDataTag());
    const bool tool = key == QLatin1String("tool's colour key");

    QVERIFY2(d->openCapture(at + QPoint(-40, -40)), qPrintable(d->zorbel.log()));
    dragWithMouse(d->display, selection.topLeft(), selection.bottomRight());
    if (tool) {
        const QImage before = d->desktop->rootImage();
        run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift+1")});
        QVERIFY2(waitFor([&] { return d->desktop->rootImage() != before; }, 10000), "Shift+1 changed nothing");
    }
    pointerOnto(d, at);
    if (!tool) {
        QImage root;
        const QString fault = magnifierFault(d, at, &root);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    {
        ProcessPause stalled(d->zorbel.processId());
        QVERIFY(stalled.stopped());
        run(d->display, QStringLiteral("xdotool"),
            {QStringLiteral("key"), key == QLatin1String("coordinate key") ? QStringLiteral("alt+c") : QStringLiteral("c"),
             QStringLiteral("mousemove"), QString::number(movedOnTo.x()), QString::number(movedOnTo.y())});
    }
    if (tool) {
        const QString failure = rectangleFault(d, selection, at, stem);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(d->zorbel.isRunning());
        return;
    }
    // Copied, the capture closes (an earlier row may have left the same
    // text on the clipboard).
    QVERIFY2(waitFor([&] { return d->desktop->overlayWindows().isEmpty(); }, 10000), "the key closed no capture");
    const QString copied = QString::fromUtf8(
        run(d->display, QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")}));
    if (key == QLatin1String("coordinate key")) {
        QCOMPARE(copied, QStringLiteral("(%1 , %2)").arg(at.x(), 4).arg(at.y(), 4));
    } else {
        QVERIFY2(colourOfText(copied).rgb() == qRgb(qRed(wanted), qGreen(wanted), qBlue(wanted)),
                 qPrintable(QStringLiteral("the colour key copied \"%1\" at %2,%3, whose colour is %4")
                                .arg(copied)
                                .arg(at.x())
                                .arg(at.y())
                                .arg(colourName(wanted))));
    }
    QVERIFY(d->zorbel.isRunning());
}

void TestCaptureDevicePixelsX11::recordingHoldsTheDevicePixels_data()
{
    QTest::addColumn<QByteArray>("deskName");
    // Device pixels of the root: even sides, as the encoder wants them.
    QTest::addColumn<QRect>("area");
    for (const Layout &l : ZorPrivateXorgDummy::layouts()) {
        QTest::addRow("%s ratio %s monitor", l.name, qPrintable(QString::number(l.portraitRatio)))
            << QByteArray(l.name) << QRect(l.portrait.topLeft() + QPoint(381, 301), QSize(602, 400));
    }
    for (const char *scale : {"scale=1.25", "scale=1.75"})
        QTest::addRow("%s", scale) << QByteArray(scale) << QRect(701, 601, 602, 400);
}

// A selection at an odd position recorded (G, then the recording key on and
// off): the video is the selection's size and shows its very pixels.
void TestCaptureDevicePixelsX11::recordingHoldsTheDevicePixels()
{
    QFETCH(QByteArray, deskName);
    QFETCH(QRect, area);
    Desk *d = desk(deskName);
    if (!d)
        return;
    QFile::remove(d->recording);
    QVERIFY2(d->openCapture(area.center()), qPrintable(d->zorbel.log()));
    dragWithMouse(d->display, area.topLeft(), area.bottomRight());
    // The pointer, drawn into the recording, stays out of the area; there the
    // magnifier, which shows over the selection, covers no label.
    const QPoint away = area.bottomRight() + QPoint(60, 60);
    run(d->display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(away.x()), QString::number(away.y())});
    QVERIFY(waitFor([&] { return !sizeLabelRect(d->desktop->rootImage(), area).isNull(); }, 10000));
    run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("g")});
    // The frame's border stands round the area; the recording key starts it.
    const QPoint border(area.left() - 3, area.center().y());
    QVERIFY2(waitFor([&] { return qBlue(d->desktop->rootPixel(border)) > 180; }, 15000),
             qPrintable(d->zorbel.log()));
    // The frame's toolbar shows whole on the frame's monitor, not as wide as
    // both monitors, drawn at the other one's ratio with its texts cut: its
    // white box, found in the band round the frame across the desk, lies
    // inside the monitor and reads its labels.
    const QRect monitor = d->monitorOf(area.center());
    const QRect band = QRect(0, area.top() - 240, d->plain.width(), area.height() + 480).intersected(d->plain.rect());
    QImage withBar;
    QRect bar;
    QString words;
    const QStringList labels{QStringLiteral("System audio"), QStringLiteral("Camera")};
    const auto allRead = [&] {
        for (const QString &label : labels) {
            // A check box before a label may read as part of its first letter.
            if (!words.contains(label.mid(1), Qt::CaseInsensitive))
                return false;
        }
        return true;
    };
    waitFor(
        [&] {
            withBar = d->desktop->rootImage();
            bar = whiteBox(withBar, band);
            words = bar.isEmpty() ? QString() : wordsIn(withBar, bar);
            return monitor.contains(bar) && allRead();
        },
        10000);
    saveArtifact(withBar, QStringLiteral("capture_devicepixels_%1_recordingbar.png").arg(fileStem(QTest::currentDataTag())));
    QVERIFY2(monitor.contains(bar) && allRead(),
             qPrintable(QStringLiteral("the toolbar's box %1 on the monitor %2 reads \"%3\"; the program's windows: %4")
                            .arg(text(bar), text(monitor), words, d->windowsText())));
    run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    QVERIFY2(waitFor([&] { return qRed(d->desktop->rootPixel(border)) > 200; }, 15000),
             qPrintable(d->zorbel.log()));
    recordAWhile();
    run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    // Written once the frame has gone.
    QVERIFY2(waitFor([&] { return QFileInfo(d->recording).size() > 0 && d->desktop->overlayWindows().isEmpty(); },
                     30000),
             qPrintable(QStringLiteral("%1 bytes recorded, %2 windows left\n")
                            .arg(QFileInfo(d->recording).size())
                            .arg(d->desktop->overlayWindows().size())
                        + d->zorbel.log()));

    const QImage frame = recordedFrame(d->recording, area.size());
    QVERIFY2(!frame.isNull(), qPrintable(QStringLiteral("no %1x%2 frame in the recording").arg(area.width()).arg(area.height())));
    saveArtifact(frame, QStringLiteral("capture_devicepixels_%1_recorded.png").arg(fileStem(QTest::currentDataTag())));
    const QPoint offset = bestOffset(frame, d->plain, area);
    QVERIFY2(offset.isNull(), qPrintable(QStringLiteral("recorded %1 shows the desktop from %2,%3")
                                             .arg(text(area))
                                             .arg(area.x() + offset.x())
                                             .arg(area.y() + offset.y())));
    QVERIFY2(meanDifference(frame, d->plain, area, QPoint()) < 12,
             qPrintable(QStringLiteral("the recording differs by %1 grey levels")
                            .arg(meanDifference(frame, d->plain, area, QPoint()))));
    QVERIFY(d->zorbel.isRunning());
}

void TestCaptureDevicePixelsX11::selectionMovedAcrossTheSeamCopiesItsDevicePixels_data()
{
    QTest::addColumn<QByteArray>("deskName");
    // The selection first drawn (device pixels).
    QTest::addColumn<QRect>("drawn");
    // "move", "resize": a drag from `from` to `to`; "keys": `keys` pressed
    // `times` times.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("times");
    QTest::addColumn<QRect>("wanted");
    for (const Layout &l : ZorPrivateXorgDummy::layouts()) {
        const Seam seam(l);
        const QPoint by = seam.step(251, 31);
        // Inside the first monitor, moved by a drag inside it to lie across,
        // the pointer going over the seam.
        const QRect first = seam.rect(-431, 401, 301, 351);
        const QPoint firstInside = seam.point(-171, 576);
        QTest::addRow("%s moved across the seam", l.name)
            << QByteArray(l.name) << first << QStringLiteral("move") << firstInside << firstInside + by << QString()
            << 0 << first.translated(by);
        const QRect second = seam.rect(131, 401, 301, 351);
        const QPoint secondInside = seam.point(151, 576);
        QTest::addRow("%s moved back across the seam", l.name)
            << QByteArray(l.name) << second << QStringLiteral("move") << secondInside << secondInside - by << QString()
            << 0 << second.translated(-by);
        // Its far edge dragged from the pixel on it onto the other monitor.
        const QPoint farEdge = seam.sideBySide ? QPoint(first.right(), first.center().y())
                                               : QPoint(first.center().x(), first.bottom());
        const QPoint overSeam = seam.point(121, seam.sideBySide ? farEdge.y() : farEdge.x());
        QTest::addRow("%s resized across the seam", l.name)
            << QByteArray(l.name) << first << QStringLiteral("resize") << farEdge << overSeam << QString() << 0
            << QRect(first.topLeft(), seam.sideBySide ? QPoint(overSeam.x(), first.bottom())
                                                      : QPoint(first.right(), overSeam.y()));
        const QPoint nearEdge = second.topLeft() + seam.step(0, 175);
        const QPoint backOverSeam = seam.point(-121, seam.sideBySide ? nearEdge.y() : nearEdge.x());
        QTest::addRow("%s resized back across the seam", l.name)
            << QByteArray(l.name) << second << QStringLiteral("resize") << nearEdge << backOverSeam << QString() << 0
            << QRect(seam.sideBySide ? QPoint(backOverSeam.x(), second.top()) : QPoint(second.left(), backOverSeam.y()),
                     second.bottomRight());
        // A selection across the seam moved and widened by the keys, one
        // device pixel a press.
        const QRect across = seam.rect(-151, 401, 301, 351);
        const QString forward = seam.sideBySide ? QStringLiteral("Right") : QStringLiteral("Down");
        QTest::addRow("%s across the seam, moved by the keys", l.name)
            << QByteArray(l.name) << across << QStringLiteral("keys") << QPoint() << QPoint() << forward << 5
            << across.translated(seam.step(5));
        QTest::addRow("%s across the seam, widened by the keys", l.name)
            << QByteArray(l.name) << across << QStringLiteral("keys") << QPoint() << QPoint()
            << QStringLiteral("ctrl+") + forward << 5
            << across.adjusted(0, 0, seam.sideBySide ? 5 : 0, seam.sideBySide ? 0 : 5);
    }
}

void TestCaptureDevicePixelsX11::selectionMovedAcrossTheSeamCopiesItsDevicePixels()
{
    QFETCH(QByteArray, deskName);
    QFETCH(QRect, drawn);
    QFETCH(QString, how);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QString, keys);
    QFETCH(int, times);
    QFETCH(QRect, wanted);
    Desk *d = desk(deskName);
    if (!d)
        return;
    QVERIFY2(d->openCapture(drawn.center()), qPrintable(d->zorbel.log()));
    dragWithMouse(d->display, drawn.topLeft(), drawn.bottomRight());
    pointerOffSelection(d->display, drawn, true);
    QImage screen;
    QRect label;
    const bool labelled = waitFor([&] { return (label = sizeLabelRect(screen = d->desktop->rootImage(), drawn)) == drawn; }, 10000);
    if (!labelled)
        saveArtifact(screen, QStringLiteral("capture_devicepixels_%1_drawn.png").arg(fileStem(QTest::currentDataTag())));
    QVERIFY2(labelled, qPrintable(QStringLiteral("the drawn selection's label reads %1 for %2").arg(text(label), text(drawn))));
    if (how == QLatin1String("keys"))
        key(d->display, keys, times);
    else
        dragFrom(d->display, from, to, false);
    verifyLabelAndCopy(d, wanted);
}

void TestCaptureDevicePixelsX11::actionsBarStandsWholeOnOneMonitor_data()
{
    QTest::addColumn<QByteArray>("deskName");
    QTest::addColumn<QRect>("drawn");
    // Where a drag inside the selection takes it; none: it stays.
    QTest::addColumn<QPoint>("by");
    for (const Layout &l : ZorPrivateXorgDummy::layouts()) {
        const Seam seam(l);
        QTest::addRow("%s drawn across the seam", l.name) << QByteArray(l.name) << seam.rect(-251, 401, 501, 351) << QPoint();
        QTest::addRow("%s moved across the seam", l.name)
            << QByteArray(l.name) << seam.rect(-531, 401, 501, 351) << seam.step(281, 31);
    }
}

// The bar below a selection across the seam is drawn by one monitor's view:
// part of it on the other monitor, or in no monitor's part of the scene,
// would be cut off.
void TestCaptureDevicePixelsX11::actionsBarStandsWholeOnOneMonitor()
{
    QFETCH(QByteArray, deskName);
    QFETCH(QRect, drawn);
    QFETCH(QPoint, by);
    Desk *d = desk(deskName);
    if (!d)
        return;
    const Seam seam(ZorPrivateXorgDummy::layout(deskName));
    QVERIFY2(d->openCapture(drawn.center()), qPrintable(d->zorbel.log()));
    dragWithMouse(d->display, drawn.topLeft(), drawn.bottomRight());
    pointerOffSelection(d->display, drawn, true);
    const QRect selection = drawn.translated(by);
    QVERIFY(waitFor([&] { return sizeLabelRect(d->desktop->rootImage(), drawn) == drawn; }, 10000));
    if (!by.isNull())
        dragFrom(d->display, drawn.center(), drawn.center() + by, false);
    const QPoint away = selection.topLeft() - QPoint(60, 60);
    run(d->display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(away.x()), QString::number(away.y())});
    const QImage screen = settledRootImage(*d->desktop);
    QVERIFY(!screen.isNull());
    saveArtifact(screen, QStringLiteral("capture_devicepixels_%1_bar.png").arg(fileStem(QTest::currentDataTag())));
    run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY(d->captureClosed());
    const QRect cut = cutAtSeam(screen, seam);
    QVERIFY2(cut.isNull(), qPrintable(QStringLiteral("the capture's chrome is cut at the seam at %1").arg(text(cut))));
    const QRect bar = largestLightBox(screen);
    QVERIFY2(bar.width() >= 200, qPrintable(QStringLiteral("no actions bar by %1").arg(text(selection))));
    QVERIFY2(bar.intersects(selection.adjusted(-300, -300, 300, 300)),
             qPrintable(QStringLiteral("the actions bar %1 stands away from %2").arg(text(bar), text(selection))));
    QVERIFY(d->zorbel.isRunning());
}

void TestCaptureDevicePixelsX11::dropDownsOpenAtTheirArrows_data()
{
    QTest::addColumn<QByteArray>("deskName");
    QTest::addColumn<QRect>("selection");
    for (const char *name : {"1|2", "2|1"}) {
        const Layout l = ZorPrivateXorgDummy::layout(name);
        QTest::addRow("%s ratio 2 monitor", name) << QByteArray(name) << QRect(l.portrait.topLeft() + QPoint(101, 401), QSize(801, 601));
    }
    for (const char *name : {"1|2", "2|1"}) {
        const Layout l = ZorPrivateXorgDummy::layout(name);
        QTest::addRow("%s ratio 1 monitor", name) << QByteArray(name) << QRect(l.landscape.topLeft() + QPoint(301, 201), QSize(801, 401));
    }
}

// Each drop-down arrow of the bar below a selection, clicked, opens its
// list against the arrow: right above it or right below it, from its
// left, on the arrow's monitor, at every ratio.
void TestCaptureDevicePixelsX11::dropDownsOpenAtTheirArrows()
{
    QFETCH(QByteArray, deskName);
    QFETCH(QRect, selection);
    Desk *d = desk(deskName);
    if (!d)
        return;
    const QRect monitor = d->monitorOf(selection.center());
    const double ratio = ratioOf(deskName.constData(), monitor);
    const QString stem = fileStem(QTest::currentDataTag());
    QVERIFY2(d->openCapture(selection.center()), qPrintable(d->zorbel.log()));
    dragWithMouse(d->display, selection.topLeft(), selection.bottomRight());
    pointerOffSelection(d->display, selection, true);
    QImage screen;
    QRect bar;
    QList<QRect> arrows;
    waitFor(
        [&] {
            screen = settledRootImage(*d->desktop);
            bar = largestLightBox(screen);
            arrows = bar.intersects(selection.adjusted(-300, -300, 300, 300)) ? dropDownArrows(screen, bar) : QList<QRect>();
            return arrows.size() >= 3;
        },
        10000);
    saveArtifact(screen, QStringLiteral("capture_devicepixels_%1_dropdown_bar.png").arg(stem));
    QVERIFY2(arrows.size() >= 3, qPrintable(QStringLiteral("%1 drop-down arrows in the bar %2").arg(arrows.size()).arg(text(bar))));
    const QImage closed = screen;
    QStringList faults;
    for (int i = 0; i < arrows.size(); ++i) {
        const QRect arrow = arrows.at(i);
        run(d->display, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(arrow.center().x()), QString::number(arrow.center().y()),
             QStringLiteral("click"), QStringLiteral("1")});
        // The capture draws the list in its own window: found as it shows,
        // then once its painting has settled.
        QRect list;
        const bool opened = waitFor([&] { return !(list = lightBoxShownOutside(closed, d->desktop->rootImage(), bar)).isNull(); },
                                    10000);
        QImage shown = settledRootImage(*d->desktop);
        list = lightBoxShownOutside(closed, shown, bar);
        saveArtifact(shown, QStringLiteral("capture_devicepixels_%1_dropdown_%2.png").arg(stem).arg(i));
        if (!opened || list.isNull()) {
            faults << QStringLiteral("the arrow at %1 opened no list").arg(text(arrow));
            continue;
        }
        // Escape closes the list alone.
        run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        QVERIFY2(waitFor([&] { return lightBoxShownOutside(closed, d->desktop->rootImage(), bar).isNull(); }, 10000),
                 "a drop-down list stayed open after Escape");
        // The arrow's button and the bar's margin reach past its glyph: the
        // list meets the button's edge, 33 pixels from the glyph at ratio 1.
        const int reach = qRound(40 * ratio);
        const bool above = list.bottom() < arrow.top() && arrow.top() - list.bottom() <= reach;
        const bool below = list.top() > arrow.bottom() && list.top() - arrow.bottom() <= reach;
        const bool fromLeft = list.left() <= arrow.center().x() && arrow.center().x() - list.left() <= reach;
        if (!(above || below) || !fromLeft || !monitor.contains(list))
            faults << QStringLiteral("the list of the arrow at %1 opened at %2").arg(text(arrow), text(list));
    }
    run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY(d->captureClosed());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    QVERIFY(d->zorbel.isRunning());
}

void TestCaptureDevicePixelsX11::barButtonsActWhereClicked_data()
{
    QTest::addColumn<QByteArray>("deskName");
    QTest::addColumn<QRect>("selection");
    for (const Layout &l : ZorPrivateXorgDummy::layouts()) {
        QTest::addRow("%s ratio 1 monitor", l.name) << QByteArray(l.name) << QRect(l.landscape.topLeft() + QPoint(301, 201), QSize(601, 401));
        QTest::addRow("%s ratio %g monitor", l.name, l.portraitRatio)
            << QByteArray(l.name) << QRect(l.portrait.topLeft() + QPoint(101, 401), QSize(801, 601));
    }
}

// The bar below a selection takes clicks on every monitor of every layout:
// its first tool's glyph, clicked, makes a drag in the selection draw (not
// move it), and its copy button copies the selection with the drawing.
void TestCaptureDevicePixelsX11::barButtonsActWhereClicked()
{
    QFETCH(QByteArray, deskName);
    QFETCH(QRect, selection);
    Desk *d = desk(deskName);
    if (!d)
        return;
    const double ratio = ratioOf(deskName.constData(), d->monitorOf(selection.center()));
    const QString stem = fileStem(QTest::currentDataTag());
    run(d->display, QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("/dev/null")});
    QVERIFY2(d->openCapture(selection.center()), qPrintable(d->zorbel.log()));
    dragWithMouse(d->display, selection.topLeft(), selection.bottomRight());
    pointerOffSelection(d->display, selection, true);
    QImage screen;
    QRect bar;
    QList<QRect> arrows;
    QList<QRect> firstRow;
    QList<QRect> glyphs;
    waitFor(
        [&] {
            screen = settledRootImage(*d->desktop);
            bar = largestLightBox(screen);
            arrows = bar.intersects(selection.adjusted(-300, -300, 300, 300)) ? dropDownArrows(screen, bar) : QList<QRect>();
            // The bar's rows of buttons, the second one where it wraps on a
            // narrow monitor.
            const auto row = [&](int index) {
                const int y = arrows.first().center().y() + index * qRound(38 * ratio);
                return barGlyphs(screen, bar, QRect(bar.left(), y - qRound(14 * ratio), bar.width(), qRound(28 * ratio)),
                                 qRound(4 * ratio));
            };
            firstRow = arrows.isEmpty() ? QList<QRect>() : row(0);
            glyphs = firstRow + (arrows.isEmpty() ? QList<QRect>() : row(1));
            return arrows.size() >= 3 && glyphs.size() >= 4;
        },
        10000);
    saveArtifact(screen, QStringLiteral("capture_devicepixels_%1_buttons_bar.png").arg(stem));
    QVERIFY2(arrows.size() >= 3 && glyphs.size() >= 4,
             qPrintable(QStringLiteral("%1 arrows, %2 glyphs in the bar %3").arg(arrows.size()).arg(glyphs.size()).arg(text(bar))));
    // The first tool's glyph stands left of the first arrow.
    QRect tool;
    for (const QRect &g : firstRow) {
        if (g.right() < arrows.first().left())
            tool = g;
    }
    QVERIFY2(!tool.isNull(), "no tool glyph left of the first drop-down arrow");
    // The copy button's glyph stands left of the bar's menu, three dots.
    QRect copy;
    for (int i = 1; i < glyphs.size(); ++i) {
        if (glyphs.at(i).height() <= qRound(4 * ratio) && glyphs.at(i).width() >= qRound(8 * ratio))
            copy = glyphs.at(i - 1);
    }
    QVERIFY2(!copy.isNull(), "no copy glyph left of the bar's menu");
    run(d->display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(tool.center().x()), QString::number(tool.center().y()),
         QStringLiteral("click"), QStringLiteral("1")});
    const QPoint from = selection.topLeft() + QPoint(40, 40);
    const QPoint to = selection.topLeft() + QPoint(240, 200);
    dragWithMouse(d->display, from, to);
    // Drawn: the selection stands where it was and the desktop's pixels
    // round the drag have changed.
    const QRect round(from - QPoint(12, 12), to + QPoint(12, 12));
    const auto changedRound = [&](const QImage &image, const QPoint &origin) {
        int count = 0;
        for (int y = round.top(); y <= round.bottom(); ++y) {
            for (int x = round.left(); x <= round.right(); ++x) {
                const QPoint p = QPoint(x, y) - origin;
                if (image.rect().contains(p) && (image.pixel(p) & 0xffffff) != (d->plain.pixel(x, y) & 0xffffff))
                    ++count;
            }
        }
        return count;
    };
    const bool drawn = waitFor(
        [&] {
            screen = d->desktop->rootImage();
            return changedRound(screen, QPoint()) >= 200 && sizeLabelRect(screen, selection) == selection;
        },
        10000);
    saveArtifact(screen, QStringLiteral("capture_devicepixels_%1_buttons_drawn.png").arg(stem));
    QStringList faults;
    if (!drawn)
        faults << QStringLiteral("the tool at %1 drew nothing in %2 (label %3)")
                      .arg(text(tool), text(selection), text(sizeLabelRect(screen, selection)));
    run(d->display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(copy.center().x()), QString::number(copy.center().y()),
         QStringLiteral("click"), QStringLiteral("1")});
    const QImage copied = waitForClipboardPng(d->display).convertToFormat(QImage::Format_RGB32);
    if (copied.size() != selection.size())
        faults << QStringLiteral("the copy button at %1 copied %2x%3").arg(text(copy)).arg(copied.width()).arg(copied.height());
    else if (drawn && changedRound(copied, selection.topLeft()) < 200)
        faults << QStringLiteral("the copy holds no drawing");
    if (!d->captureClosed()) {
        faults << QStringLiteral("the capture stayed open after the copy button");
        key(d->display, QStringLiteral("Escape"), 3);
        QVERIFY(d->captureClosed());
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    QVERIFY(d->zorbel.isRunning());
}

void TestCaptureDevicePixelsX11::frameRows()
{
    ZorPatternDesk::addFrameColumns();
    ZorPatternDesk::addFrameAcrossTheSeamRows(ZorPrivateXorgDummy::layouts());
}

// A selection taken into a recording or long screenshot frame, whose ring
// is then dragged across the seam: the recording is of the device pixels
// the frame then stands round, the long screenshot's mask stands right
// round them.
void TestCaptureDevicePixelsX11::recordingFrameMovedAcrossTheSeamTakesItsDevicePixels()
{
    frameMovedAcrossTheSeamTakesItsDevicePixels(true);
}

void TestCaptureDevicePixelsX11::longScreenshotFrameMovedAcrossTheSeamTakesItsDevicePixels()
{
    frameMovedAcrossTheSeamTakesItsDevicePixels(false);
}

void TestCaptureDevicePixelsX11::frameMovedAcrossTheSeamTakesItsDevicePixels(bool recording)
{
    QFETCH(QByteArray, deskName);
    QFETCH(QRect, area);
    QFETCH(bool, control);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, wanted);
    Desk *d = desk(deskName);
    if (!d)
        return;
    const Seam seam(ZorPrivateXorgDummy::layout(deskName));
    QFile::remove(d->recording);
    QVERIFY2(d->openCapture(area.center()), qPrintable(d->zorbel.log()));
    dragWithMouse(d->display, area.topLeft(), area.bottomRight());
    pointerOffSelection(d->display, area, true);
    QVERIFY(waitFor([&] { return !sizeLabelRect(d->desktop->rootImage(), area).isNull(); }, 10000));
    run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), recording ? QStringLiteral("g") : QStringLiteral("l")});
    // The ring (the recording's frame, the long screenshot's mask) round
    // the area, over the desktop, once the capture has gone; the long
    // screenshot holds the keyboard for its Escape.
    const QPoint border = seam.sideBySide ? QPoint(area.left() - 2, area.center().y())
                                          : QPoint(area.center().x(), area.top() - 2);
    QImage opened;
    const bool framed = d->frameTookOver(area, border, !recording, &opened);
    if (!framed)
        saveArtifact(opened.isNull() ? d->desktop->rootImage() : opened,
                     QStringLiteral("capture_devicepixels_%1_%2_opened.png")
                         .arg(recording ? QStringLiteral("recording") : QStringLiteral("longshot"),
                              fileStem(QTest::currentDataTag())));
    QVERIFY2(framed, qPrintable(d->zorbel.log()));
    dragFrom(d->display, from, to, control);
    // The pointer, drawn into a recording, stays out of the frame.
    const QPoint away = wanted.bottomRight() + QPoint(60, 60);
    run(d->display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(away.x()), QString::number(away.y())});
    const QImage moved = settledRootImage(*d->desktop);
    QVERIFY(!moved.isNull());
    const QString stem = (recording ? QStringLiteral("recording-") : QStringLiteral("longshot-"))
                         + fileStem(QTest::currentDataTag());
    saveArtifact(moved, QStringLiteral("capture_devicepixels_%1_frame.png").arg(stem));

    QImage taken;
    if (recording) {
        // The toolbar (its light panels) stands beside the frame, whole on
        // the monitor holding most of the frame, over none of its pixels.
        const Layout layout = ZorPrivateXorgDummy::layout(deskName);
        const QRect onLandscape = wanted & layout.landscape;
        const QRect onPortrait = wanted & layout.portrait;
        const QRect monitor = qint64(onLandscape.width()) * onLandscape.height()
                                      >= qint64(onPortrait.width()) * onPortrait.height()
                                  ? layout.landscape
                                  : layout.portrait;
        QRect toolbar;
        for (int y = 0; y < moved.height(); ++y) {
            for (int x = 0; x < moved.width(); ++x) {
                const QRgb pixel = moved.pixel(x, y);
                if (isLight(pixel) && (pixel & 0xffffff) != (d->plain.pixel(x, y) & 0xffffff))
                    toolbar |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY2(!toolbar.isEmpty() && monitor.contains(toolbar) && !toolbar.intersects(wanted),
                 qPrintable(QStringLiteral("the toolbar stands at %1 by the frame at %2 on the monitor at %3")
                                .arg(text(toolbar), text(wanted), text(monitor))));
        // Whole: its panels reach the lower right corner of its window, inside
        // the window's shadow (the window keeps room on its left to grow).
        const QList<QRect> windows = d->desktop->overlayWindows();
        QVERIFY2(std::any_of(windows.cbegin(), windows.cend(),
                             [&](const QRect &window) {
                                 return window.contains(toolbar) && window.right() - toolbar.right() < 40
                                        && window.bottom() - toolbar.bottom() < 40;
                             }),
                 qPrintable(QStringLiteral("the toolbar shows %1 of its window").arg(text(toolbar))));
        // The ring where it stands now turns red while recording.
        const QRect box = ringBox(moved, d->plain, wanted, toolbar);
        QVERIFY2(!box.isEmpty(), "no frame ring on the screen");
        QVERIFY2(box.contains(wanted) && box.adjusted(24, 24, -24, -24).intersected(wanted) == box.adjusted(24, 24, -24, -24),
                 qPrintable(QStringLiteral("the frame's ring stands round %1 for %2").arg(text(box), text(wanted))));
        const QPoint ring(box.left() + 1, box.center().y());
        run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
        QVERIFY2(waitFor([&] { return qRed(d->desktop->rootPixel(ring)) > 200; }, 15000),
                 qPrintable(d->zorbel.log()));
        recordAWhile();
        run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
        QVERIFY2(waitFor([&] { return QFileInfo(d->recording).size() > 0 && d->desktop->overlayWindows().isEmpty(); },
                         30000),
                 qPrintable(d->zorbel.log()));
        taken = recordedFrame(d->recording, wanted.size());
        QVERIFY2(!taken.isNull(), qPrintable(QStringLiteral("no %1x%2 frame in the recording").arg(wanted.width()).arg(wanted.height())));
        saveArtifact(taken, QStringLiteral("capture_devicepixels_%1_recorded.png").arg(stem));
        const QPoint offset = bestOffset(taken, d->plain, wanted);
        QVERIFY2(offset.isNull(), qPrintable(QStringLiteral("recorded %1 shows the desktop from %2,%3")
                                                 .arg(text(wanted))
                                                 .arg(wanted.x() + offset.x())
                                                 .arg(wanted.y() + offset.y())));
        // Nothing of the program's own, its toolbar included, in the picture.
        QVERIFY2(meanDifference(taken, d->plain, wanted, QPoint()) < 12,
                 qPrintable(QStringLiteral("the recording differs by %1 grey levels")
                                .arg(meanDifference(taken, d->plain, wanted, QPoint()))));
    } else {
        // The long screenshot grabs the device pixels its mask stands round
        // (the mask covers none of them): the mask's border lies right
        // outside the wanted pixels on every side, which show the desktop
        // (a pixel further out where the monitor's ratio does not divide an
        // odd edge).
        const QPoint middle = wanted.center();
        const QList<QPair<QPoint, QPoint>> sides{{QPoint(wanted.left() - 1, middle.y()), QPoint(wanted.left(), middle.y())},
                                               {QPoint(wanted.right() + 1, middle.y()), QPoint(wanted.right(), middle.y())},
                                               {QPoint(middle.x(), wanted.top() - 1), QPoint(middle.x(), wanted.top())},
                                               {QPoint(middle.x(), wanted.bottom() + 1), QPoint(middle.x(), wanted.bottom())}};
        const auto plainAt = [&](const QPoint &p) { return (moved.pixel(p) & 0xffffff) == (d->plain.pixel(p) & 0xffffff); };
        for (const auto &[border, inside] : sides)
            QVERIFY2((!plainAt(border) || !plainAt(border + border - inside)) && plainAt(inside),
                     qPrintable(QStringLiteral("the long screenshot's mask does not stand right round %1 at %2,%3")
                                    .arg(text(wanted))
                                    .arg(inside.x())
                                    .arg(inside.y())));
        run(d->display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        QVERIFY(waitFor([&] { return d->desktop->overlayWindows().isEmpty(); }, 10000));
    }
    QVERIFY(d->zorbel.isRunning());
}

QTEST_GUILESS_MAIN(TestCaptureDevicePixelsX11)
#include "test_capture_devicepixels_x11.moc"
