#include "customshotrectutils.h"

#include "zorscreenmanager.h"

#include <QDebug>

#include <algorithm>

namespace {

bool containsPoint(const QRect &screen, qint64 x, qint64 y)
{
    return x >= screen.left() && x <= screen.right() && y >= screen.top() && y <= screen.bottom();
}

// The widest extent centred on c that stays within [low, high]: an odd
// extent has c as its middle pixel, an even one its two middle pixels around
// c (which side depends on how the centre truncates).
qint64 largestCentredExtent(qint64 c, qint64 low, qint64 high)
{
    const qint64 before = c - low;
    const qint64 after = high - c;
    const qint64 odd = 2 * std::min(before, after) + 1;
    const qint64 even = c >= 0 ? 2 * std::min(before + 1, after) : 2 * std::min(before, after + 1);
    return std::min(std::max(odd, even), high - low + 1);
}

// Start of an extent of length n whose truncated centre is c.
qint64 centredStart(qint64 c, qint64 n)
{
    qint64 start = c - (n - 1) / 2;
    const qint64 end = start + n - 1;
    start += c - (start + end) / 2;
    return start;
}

} // namespace

QRect FitCustomShotRectToScreens(const QRect &rect, const QList<QRect> &screens, const QRect &primary)
{
    if (!rect.isValid())
        return rect;
    qint64 cx = (qint64(rect.left()) + rect.right()) / 2;
    qint64 cy = (qint64(rect.top()) + rect.bottom()) / 2;
    QRect target;
    for (const QRect &screen : screens) {
        if (screen.isValid() && containsPoint(screen, cx, cy)) {
            target = screen;
            break;
        }
    }
    if (!target.isValid()) {
        if (!primary.isValid())
            return rect;
        target = primary;
        cx = (qint64(target.left()) + target.right()) / 2;
        cy = (qint64(target.top()) + target.bottom()) / 2;
    }
    if (target.contains(rect))
        return rect;

    const qint64 maxWidth = largestCentredExtent(cx, target.left(), target.right());
    const qint64 maxHeight = largestCentredExtent(cy, target.top(), target.bottom());
    qint64 width = rect.width();
    qint64 height = rect.height();
    if (width > maxWidth || height > maxHeight) {
        const QSize scaled = QSize(rect.width(), rect.height()).scaled(int(maxWidth), int(maxHeight), Qt::KeepAspectRatio);
        width = std::max<qint64>(1, std::min<qint64>(scaled.width(), maxWidth));
        height = std::max<qint64>(1, std::min<qint64>(scaled.height(), maxHeight));
    }
    return QRect(int(centredStart(cx, width)), int(centredStart(cy, height)), int(width), int(height));
}

QRect FitCustomShotRectToScreen(const QRect &rect)
{
    if (!rect.isValid())
        return rect;
    ZorScreenManager *manager = ZorScreenManager::instance();
    QList<QRect> screens;
    for (const ZorScreen &screen : manager->screenList()) {
        if (screen.geometry().isValid())
            screens.append(screen.geometry());
    }
    QRect primary = manager->primaryScreen().geometry();
    if (!primary.isValid() && !screens.isEmpty()) {
        qWarning() << "[CustomShotRectUtils::FitCustomShotRectToScreen] Primary screen is unavailable";
        primary = screens.first();
    }
    if (screens.isEmpty()) {
        qWarning() << "[CustomShotRectUtils::FitCustomShotRectToScreen] No valid screen geometry";
        return rect;
    }
    return FitCustomShotRectToScreens(rect, screens, primary);
}
