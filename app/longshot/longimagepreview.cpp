#include "longimagepreview.h"

#include "zorsettings.h"

#include "zorpixelratio.h"
#include "zorwindowfocus.h"
#include "zorwindowlevel.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace LongImagePreviewLayout {

namespace {

struct Design
{
    int gap, border, thickness, inner;
    explicit Design(double s)
        : gap(qRound(kGap * s))
        , border(qRound(kBorderWidth * s))
        , thickness(qRound(kStripThickness * s))
        , inner(std::max(1, thickness - 2 * border))
    {
    }
};

int across(const QSize &size, bool vertical) { return vertical ? size.width() : size.height(); }

} // namespace

bool tryPlace(const QRect &reference, bool vertical, bool after, const QSize &referenceSize,
              const QVector<Screen> &screens, Placement *out)
{
    bool found = false;
    int bestPenalty = 0;
    int bestOverlap = 0;
    Placement best;
    for (const Screen &screen : screens) {
        const Design design(screen.scale);
        const QRect &g = screen.geometry;
        const QRect &a = screen.available;
        const int w = 2 * design.border + std::min(design.inner, across(referenceSize, vertical));
        // Along x for a vertical capture, along y for a sideways one.
        const int refStart = vertical ? reference.left() : reference.top();
        const int refEnd = vertical ? reference.right() : reference.bottom();
        const int availStart = vertical ? a.left() : a.top();
        const int availEnd = vertical ? a.right() : a.bottom();
        const int anchor = after ? refEnd + design.gap : refStart - design.gap;
        int first = 0;
        int last = 0;
        int penalty = 0;
        if (after) {
            if (anchor > availEnd)
                continue;
            first = std::max(availStart, anchor - design.border);
            last = first + w - 1;
            penalty = std::max(0, availStart - anchor);
        } else {
            if (anchor < availStart)
                continue;
            last = std::min(anchor, availEnd);
            first = last - w + 1;
            if (first < availStart)
                continue;
            penalty = std::max(0, anchor - availEnd);
        }
        if (last > availEnd)
            continue;
        const int overlap = vertical ? std::min(reference.bottom(), a.bottom()) - std::max(reference.top(), a.top())
                                     : std::min(reference.right(), a.right()) - std::max(reference.left(), a.left());
        if (found && (penalty > bestPenalty || (penalty == bestPenalty && overlap <= bestOverlap)))
            continue;
        found = true;
        bestPenalty = penalty;
        bestOverlap = overlap;
        best = Placement();
        best.uiScale = screen.scale;
        best.screenRect = g;
        best.placedRight = vertical && after;
        best.placedBelow = !vertical && after;
        const int b = design.border;
        best.strip = vertical ? QRect(QPoint(first, g.top() - b), QPoint(last, g.bottom() + b))
                              : QRect(QPoint(g.left() - b, first), QPoint(g.right() + b, last));
    }
    if (found && out)
        *out = best;
    return found;
}

Placement placeInside(const QRect &rect, bool vertical, const QSize &referenceSize, const QVector<Screen> &screens)
{
    Placement placement;
    qint64 bestArea = 0;
    placement.uiScale = screens.isEmpty() ? 1.0 : screens.first().scale;
    for (const Screen &screen : screens) {
        const QRect common = screen.geometry.intersected(rect);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            placement.uiScale = screen.scale;
        }
    }
    const Design design(placement.uiScale);
    placement.placedInside = true;
    const int w = 2 * design.border + std::min(across(referenceSize, vertical), design.inner);
    if (vertical)
        placement.strip = QRect(rect.left(), rect.top(), std::min(rect.width(), w), rect.height());
    else
        placement.strip = QRect(rect.left(), rect.top(), rect.width(), std::min(rect.height(), w));
    return placement;
}

Placement place(const QRect &reference, const QRect &rect, bool vertical, const QSize &referenceSize,
                const QVector<Screen> &screens)
{
    Placement placement;
    if (tryPlace(reference, vertical, true, referenceSize, screens, &placement)
        || tryPlace(reference, vertical, false, referenceSize, screens, &placement))
        return placement;
    return placeInside(rect, vertical, referenceSize, screens);
}

QVector<Screen> desktopScreens()
{
    QVector<Screen> screens;
    for (QScreen *screen : QGuiApplication::screens())
        screens.append({screen->geometry(), screen->availableGeometry(), std::max(1.0, getPixelRatio(screen))});
    return screens;
}

Slice chooseSlice(const SliceRequest &r)
{
    Slice slice;
    const qint64 L = r.logicalLength;
    const int d = r.frameLength;
    if (d <= 0 || L <= 0)
        return slice;
    const int e = int(std::min<qint64>(L, std::max(1, r.limit)));
    const int f = int(std::max<qint64>(0, L - e));
    const int h = int(std::clamp<qint64>(r.frameOffset, 0, std::max<qint64>(0, L - d)));
    const int m = int(std::min<qint64>(L, qint64(h) + d));
    int start = 0;
    if (L > e) {
        int o = r.hasSlice ? std::max(0, std::min(r.previousStart, f)) : 0;
        if (r.anchor == Head) {
            o = 0;
        } else if (r.anchor == Tail) {
            o = f;
        } else {
            const double centre = h - o + d / 2.0;
            const int r0 = r.previousFramePos;
            if ((h < r0 && centre <= e / 2.0) || (h > r0 && centre >= e / 2.0))
                o = qRound(d / 2.0 + h - e / 2.0);
        }
        if (h < o)
            o = h;
        else if (o + e < m)
            o = m - e;
        start = std::clamp(o, 0, f);
    }
    slice.valid = true;
    slice.start = start;
    slice.length = e;
    slice.framePos = h;
    return slice;
}

int limitLength(double ratio, const QSize &captureSize, bool vertical, double uiScale, int span)
{
    if (captureSize.width() < 0 || captureSize.height() < 0)
        return 0;
    const int acrossCapture = across(captureSize, vertical);
    const int w = std::min(acrossCapture,
                           std::max(1, qRound(kStripThickness * uiScale) - 2 * qRound(kBorderWidth * uiScale)));
    if (w <= 0 || acrossCapture <= 0)
        return 0;
    // The strip scales the capture's width down to w: span points show
    // span ÷ (w ÷ width) capture points. In real numbers, since w < width
    // is the usual case.
    const double scale = double(w) / double(acrossCapture);
    return std::max(1, int(std::max(ratio, 1.0) * span / scale));
}

} // namespace LongImagePreviewLayout

using namespace LongImagePreviewLayout;

namespace {

QSize pointSize(const QImage &image)
{
    if (image.isNull())
        return QSize(-1, -1);
    const double ratio = std::max(1.0, image.devicePixelRatio());
    return QSize(qRound(image.width() / ratio), qRound(image.height() / ratio));
}

} // namespace

LongImagePreview::LongImagePreview(const QImage &image, LongShotDir dir, QWidget *owner)
    : QWidget(nullptr)
    , horizontal(dir)
    , owner(owner)
{
    referenceSize = pointSize(image);
    setWindowFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus
                   | Qt::NoDropShadowWindowHint);
    SetWindowTopmost(this, true, ZorWindowType::ScreenShot);
    SetWindowIgnoreMouse(this, true);
    setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 0);"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    initGeometry(QRect());
    LongImagePreviewState state;
    state.captureSize = referenceSize;
    setPreviewImage(&image, state);
}

void LongImagePreview::initGeometry(const QRect &rectIn, const QRect &barGeometry)
{
    QRect rect = rectIn;
    if (rect.isNull()) {
        if (!owner)
            return;
        rect = owner->geometry();
    }
    const QVector<Screen> screens = desktopScreens();
    uiScale = std::max(1.0, getPixelRatio(rect.center()));
    QRect reference = rect;
    if (barGeometry.isValid() && rect.isValid()) {
        const bool acrossOverlap = barGeometry.left() < rect.right() && rect.left() < barGeometry.right();
        const bool alongOverlap = barGeometry.top() < rect.bottom() && rect.top() < barGeometry.bottom();
        if (isVertical() ? (acrossOverlap && alongOverlap) : acrossOverlap)
            reference = rect.united(barGeometry);
    }
    const Placement placement = place(reference, rect, isVertical(), referenceSize, screens);
    uiScale = placement.uiScale;
    screenRect = placement.screenRect;
    placedRight = placement.placedRight;
    placedBelow = placement.placedBelow;
    placedInside = placement.placedInside;
    setGeometry(placement.strip);
}

void LongImagePreview::setPreviewImage(const QImage *image, const LongImagePreviewState &state)
{
    if (!image || image->isNull() || !owner)
        return;
    matchFailed = false;
    imageRatio = std::max(1.0, image->devicePixelRatio());
    captureSize = state.captureSize;
    framePos = state.framePos;
    atHead = state.atHead;
    atTail = state.atTail;
    const QSize c = pointSize(*image);
    referenceSize = (captureSize.width() >= 0 && captureSize.height() >= 0) ? captureSize : c;

    const int b = sca(kBorderWidth);
    const int inner = std::max(1, sca(kStripThickness) - 2 * b);
    int t = 0;
    int u = 0;
    if (isVertical()) {
        t = std::min(referenceSize.width(), inner);
        u = c.width() < 1 ? 0 : qRound(double(c.height()) * t / c.width());
        displayScale = referenceSize.width() < 1 ? 1.f : float(t) / referenceSize.width();
    } else {
        u = std::min(referenceSize.height(), inner);
        t = c.height() < 1 ? 0 : qRound(double(c.width()) * u / c.height());
        displayScale = referenceSize.height() < 1 ? 1.f : float(u) / referenceSize.height();
    }
    displayImage = image->scaled(std::max(1, qRound(t * imageRatio)), std::max(1, qRound(u * imageRatio)),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    displayImage.setDevicePixelRatio(imageRatio);

    // The image ends where the capture frame ends and hugs the side that
    // faces the capture rectangle.
    const QRect frame = owner->geometry();
    const QRect strip = geometry();
    int x = b;
    int y = b;
    if (isVertical()) {
        int bottom = frame.bottom() + 1;
        if (!placedInside && screenRect.isValid())
            bottom = std::min(bottom, screenRect.bottom() + 1);
        y = bottom - strip.top() - b - u;
        if (!placedRight && !placedInside)
            x = strip.width() - b - t;
    } else {
        int right = frame.right() + 1;
        if (!placedInside && screenRect.isValid())
            right = std::min(right, screenRect.right() + 1);
        x = right - strip.left() - b - t;
        if (!placedBelow && !placedInside)
            y = strip.height() - b - u;
    }
    imageRect = QRect(x, y, t, u);
    // The window spans the screen's length, but only the picture and its
    // border are there: what lies beside the picture (the bar, a box) stays
    // seen and reachable, with a compositor or without.
    setMask(QRegion(imageRect.adjusted(-b, -b, b, b)));
    update();
}

QRect LongImagePreview::shownGeometry() const
{
    const QRegion shape = mask();
    return shape.isEmpty() ? frameGeometry() : shape.boundingRect().translated(geometry().topLeft());
}

LongImagePreviewState LongImagePreview::state() const
{
    LongImagePreviewState s;
    s.captureSize = captureSize;
    s.framePos = framePos;
    s.atHead = atHead;
    s.atTail = atTail;
    return s;
}

void LongImagePreview::setCaptureFrameVisible(bool visible)
{
    captureFrameVisible = visible;
    update();
}

void LongImagePreview::setMatchFailed(bool failed)
{
    matchFailed = failed;
    update();
}

int LongImagePreview::getPreviewDisplayLimitSpan() const
{
    if (!owner || !owner->geometry().isValid())
        return 0;
    const QRect frame = owner->geometry();
    const QRect limit = (!placedInside && screenRect.isValid()) ? screenRect : frame;
    const int end = isVertical() ? std::min(frame.bottom(), limit.bottom()) : std::min(frame.right(), limit.right());
    const int start = isVertical() ? limit.top() : limit.left();
    return std::max(1, end + 1 - start - 2 * sca(kBorderWidth) - sca(kArrowReserve));
}

int LongImagePreview::getPreviewLimitLength(double ratio, const QSize &size) const
{
    return limitLength(ratio, size, isVertical(), uiScale, getPreviewDisplayLimitSpan());
}

QImage LongImagePreview::createDisplayImage() const
{
    if (displayImage.isNull())
        return QImage();
    if (atHead && atTail)
        return displayImage;
    QImage faded = displayImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    faded.setDevicePixelRatio(displayImage.devicePixelRatio());
    const QSize points = pointSize(faded);
    const int along = isVertical() ? points.height() : points.width();
    const int e = std::max(1, qRound(0.2 * along));
    const QColor edge(0, 0, 0, 160);
    QPainter painter(&faded);
    const auto fade = [&](int from, int to, bool edgeFirst) {
        const QRect band = isVertical() ? QRect(0, from, points.width(), to - from)
                                        : QRect(from, 0, to - from, points.height());
        QLinearGradient gradient(isVertical() ? QPointF(0, from) : QPointF(from, 0),
                                 isVertical() ? QPointF(0, to) : QPointF(to, 0));
        gradient.setColorAt(0, edgeFirst ? edge : Qt::transparent);
        gradient.setColorAt(1, edgeFirst ? Qt::transparent : edge);
        painter.fillRect(band, gradient);
    };
    if (!atHead)
        fade(0, e, true);
    if (!atTail)
        fade(along - e, along, false);
    return faded;
}

void LongImagePreview::drawOverflowArrow(QPainter &painter, const QRect &rect, bool atStart, const QColor &color) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, sca(4), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const int acrossLength = isVertical() ? rect.width() : rect.height();
    const int alongLength = isVertical() ? rect.height() : rect.width();
    const int low = sca(4);
    const int high = sca(10);
    const int half = std::clamp(acrossLength / 14, low, high);
    const int depth = std::clamp(alongLength / 18, low, high);
    if (isVertical()) {
        const int cx = rect.center().x();
        const int tipY = atStart ? rect.top() + depth : rect.bottom() - depth;
        const int wingY = atStart ? tipY + depth : tipY - depth;
        painter.drawLine(QPoint(cx - half, wingY), QPoint(cx, tipY));
        painter.drawLine(QPoint(cx, tipY), QPoint(cx + half, wingY));
    } else {
        const int cy = rect.center().y();
        const int tipX = atStart ? rect.left() + depth : rect.right() - depth;
        const int wingX = atStart ? tipX + depth : tipX - depth;
        painter.drawLine(QPoint(wingX, cy - half), QPoint(tipX, cy));
        painter.drawLine(QPoint(tipX, cy), QPoint(wingX, cy + half));
    }
    painter.restore();
}

void LongImagePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int b = sca(kBorderWidth);
    const QImage shown = createDisplayImage();
    painter.drawImage(imageRect, shown.isNull() ? displayImage : shown);

    const double k = (isVertical() ? referenceSize.width() : referenceSize.height()) < 1
                         ? 1.0
                         : double(isVertical() ? imageRect.width() : imageRect.height())
                               / (isVertical() ? referenceSize.width() : referenceSize.height());
    const QRect frameRect = isVertical() ? QRect(imageRect.left(), imageRect.top() + qRound(framePos * k),
                                                 imageRect.width(), qRound(referenceSize.height() * k))
                                         : QRect(imageRect.left() + qRound(framePos * k), imageRect.top(),
                                                 qRound(referenceSize.width() * k), imageRect.height());
    const QColor theme = gSet.appearanceThemeColor;
    const QRect border = imageRect.adjusted(-b / 2, -b / 2, b / 2, b / 2);
    painter.setPen(QPen(theme, b, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(border);
    if (!atHead)
        drawOverflowArrow(painter, border, true, theme);
    if (!atTail)
        drawOverflowArrow(painter, border, false, theme);
    if (!matchFailed && captureFrameVisible) {
        painter.setPen(QPen(QColor(149, 236, 105), b, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(frameRect.adjusted(-b / 2, -b / 2, b / 2, b / 2));
    }
}
