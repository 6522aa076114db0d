#pragma once

#include "uielementfinder_export.h"
#include "zorwindowlist.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class UiAxTree;
class UiElementFinderPrivate;

struct UIELEMENTFINDER_EXPORT UiElementFinderParams
{
    bool enhanceAccessibility = false;
    QPoint origin;
    QRect desktopRect;
    QVector<unsigned long long> excludedWindows;
    bool onlyWindow = false;
    QPoint initialPoint;
};

// Which rectangle lies under a screen point: a window's, or that of the
// smallest meaningful element inside it. Points and rectangles are device
// pixels of the root, as the window list and the accessibility bus have
// them, so no edge is rounded to a logical pixel on the way. Used by one
// thread only.
class UIELEMENTFINDER_EXPORT UiElementFinder
{
public:
    using WindowSource = std::function<QList<WinRect>(QVector<quint64>)>;

    explicit UiElementFinder(const UiElementFinderParams &params);
    UiElementFinder(const UiElementFinderParams &params, std::shared_ptr<UiAxTree> tree, WindowSource windows);
    ~UiElementFinder();
    UiElementFinder(const UiElementFinder &) = delete;
    UiElementFinder &operator=(const UiElementFinder &) = delete;

    QRect WinGetWinRectByPoint(int x, int y);
    QRect WinGetParantWinRect(int x, int y);
    QRect WinGetChildWinRect(int x, int y);
    QString GetWinTitle(const QPoint &point);
    QString GetWinProcessName(const QPoint &point);
    static QRect DirectGetRect(const QPoint &point, bool onlyWindow);
    bool SnapshotAllWinRect();
    QRect WinGetWinRectByPointUIA(WinRect *rect, int x, int y);
    bool checkWinRectAlive(WinRect *rect);

    void setIsOnlyWindow(bool onlyWindow);
    bool isOnlyWindow() const;

private:
    std::unique_ptr<UiElementFinderPrivate> d;
};
