#include "uielementfinder.h"

#include <QCoreApplication>

#include "uiaccessibility.h"
#include "zorscreenpixels.h"

#include <QDebug>
#include <QHash>
#include <QSet>

#include <climits>
#include <unistd.h>

namespace {

constexpr int kMaxTreeDepth = 128;
const char *const kManualHint = "AXManualAccessibility";
const char *const kEnhancedHint = "AXEnhancedUserInterface";

struct HintsSet
{
    bool manual = false;
    bool enhanced = false;
};

} // namespace

UiAxNode::~UiAxNode() = default;
UiAxTree::~UiAxTree() = default;

class UiElementFinderPrivate
{
public:
    UiElementFinderParams params;
    bool onlyWindow = false;
    std::shared_ptr<UiAxTree> tree;
    UiElementFinder::WindowSource windowSource;

    QHash<int, UiAxElement> applications;
    QHash<int, HintsSet> hints;
    UiAxElement current;
    bool stepped = false;
    bool leaf = false;
    int elementWindowPid = -1;
    QRect elementWindowRect;
    QRect elementRect;
    QList<WinRect> windows;
    QRect windowRect;
    int windowPid = -1;
    QString windowOwner;
    // The bus gives screen coordinates in device pixels; Qt 5 applications,
    // this one among them, answer in their logical ones.
    bool axInDevicePixels = true;

    QPointF axPoint(const QPoint &point) const
    {
        return QPointF(axInDevicePixels ? point : zorLogicalFromDevice(point));
    }
    QRect rectOf(const UiAxElement &element) const;
    QRect clippedRectOf(const UiAxElement &element) const { return rectOf(element).intersected(windowRect); }
    bool sameElement(const UiAxElement &a, const UiAxElement &b) const;
    const WinRect *windowAt(const QPoint &point) const;
    UiAxElement applicationElement(int pid);
    void applyHints(int pid, const UiAxElement &application);
    void resetHints();
    bool isDrillDown(const UiAxElement &element) const;
    bool isEnclosingDialog(const UiAxElement &element) const;
    UiAxElement smallestCandidate(const UiAxElement &application, const char *attribute, const QPoint &point) const;
    UiAxElement childrenWhichBound(const UiAxElement &element, const QPoint &point, QSet<QString> &visited, int depth) const;
    void setCurrent(const UiAxElement &element, bool isStepped);
    QRect directRect(const QPoint &point, bool onlyWindowWanted) const;
    QRect mainLookup(int x, int y);
};

QRect UiElementFinderPrivate::rectOf(const UiAxElement &element) const
{
    if (!element)
        return QRect();
    const std::optional<QSizeF> size = tree->size(element);
    const std::optional<QPointF> pos = size ? tree->position(element) : std::nullopt;
    if (!size || !pos)
        return QRect();
    const QRect rect(int(pos->x()), int(pos->y()), int(size->width()), int(size->height()));
    return axInDevicePixels ? rect : zorDeviceFromLogical(rect);
}

bool UiElementFinderPrivate::sameElement(const UiAxElement &a, const UiAxElement &b) const
{
    if (!a || !b)
        return a == b;
    return a == b || tree->identity(a) == tree->identity(b);
}

const WinRect *UiElementFinderPrivate::windowAt(const QPoint &point) const
{
    for (const WinRect &w : windows) {
        if (w.layer == 0 && w.rect.contains(point))
            return &w;
    }
    for (const WinRect &w : windows) {
        if (w.rect.contains(point))
            return &w;
    }
    return nullptr;
}

UiAxElement UiElementFinderPrivate::applicationElement(int pid)
{
    auto it = applications.constFind(pid);
    if (it != applications.constEnd())
        return it.value();
    UiAxElement application = tree->applicationElement(pid);
    applications.insert(pid, application);
    if (application && params.enhanceAccessibility)
        applyHints(pid, application);
    return application;
}

void UiElementFinderPrivate::applyHints(int pid, const UiAxElement &application)
{
    HintsSet set;
    for (const char *name : {kManualHint, kEnhancedHint}) {
        const std::optional<bool> value = tree->boolAttribute(application, name);
        if (value && !*value && tree->setBoolAttribute(application, name, true))
            (name == kManualHint ? set.manual : set.enhanced) = true;
    }
    if (set.manual || set.enhanced)
        hints.insert(pid, set);
}

void UiElementFinderPrivate::resetHints()
{
    for (auto it = hints.constBegin(); it != hints.constEnd(); ++it) {
        const UiAxElement application = applications.value(it.key());
        if (!application)
            continue;
        if (it->manual)
            tree->setBoolAttribute(application, kManualHint, false);
        if (it->enhanced)
            tree->setBoolAttribute(application, kEnhancedHint, false);
    }
    hints.clear();
}

bool UiElementFinderPrivate::isDrillDown(const UiAxElement &element) const
{
    if (!element)
        return false;
    if (windowOwner == QString::fromUtf8("微信"))
        return true;
    static const QSet<QString> containers = {"AXWindow", "AXScrollArea", "AXGroup", "AXSplitGroup", "AXUnknown"};
    return containers.contains(tree->stringAttribute(element, "AXRole"))
           || tree->stringAttribute(element, "AXSubrole") == QLatin1String("AXDialog");
}

bool UiElementFinderPrivate::isEnclosingDialog(const UiAxElement &element) const
{
    if (!element)
        return false;
    const QRect rect = rectOf(element);
    if (!rect.isValid() || rect == windowRect)
        return false;
    return rect.contains(windowRect) && rect.size() != windowRect.size()
           && tree->stringAttribute(element, "AXRole") == QLatin1String("AXWindow")
           && tree->stringAttribute(element, "AXSubrole") == QLatin1String("AXDialog");
}

UiAxElement UiElementFinderPrivate::smallestCandidate(const UiAxElement &application, const char *attribute,
                                                      const QPoint &point) const
{
    const std::optional<QList<UiAxElement>> entries = tree->listAttribute(application, attribute);
    if (!entries)
        return nullptr;
    UiAxElement best;
    qint64 bestArea = INT_MAX;
    for (const UiAxElement &entry : *entries) {
        if (!entry || isEnclosingDialog(entry))
            continue;
        const QRect clipped = clippedRectOf(entry);
        const std::optional<QList<UiAxElement>> children = tree->listAttribute(entry, "AXChildren");
        const int childCount = children ? children->size() : 0;
        if (!clipped.contains(point) || !clipped.isValid() || childCount < 1)
            continue;
        const qint64 area = qint64(clipped.width()) * clipped.height();
        if (area < bestArea) {
            bestArea = area;
            best = entry;
        }
    }
    return best;
}

UiAxElement UiElementFinderPrivate::childrenWhichBound(const UiAxElement &element, const QPoint &point,
                                                       QSet<QString> &visited, int depth) const
{
    if (!element)
        return nullptr;
    if (depth >= kMaxTreeDepth) {
        qWarning() << "[UiElementFinder::getChildrenWhichBound] Accessibility tree depth limit reached:" << depth;
        return nullptr;
    }
    const QString id = tree->identity(element);
    if (visited.contains(id)) {
        qWarning() << "[UiElementFinder::getChildrenWhichBound] Accessibility tree cycle detected at depth:" << depth;
        return nullptr;
    }
    visited.insert(id);
    const QRect parentRect = clippedRectOf(element);
    const std::optional<QList<UiAxElement>> children = tree->listAttribute(element, "AXChildren");
    if (!children || children->isEmpty())
        return nullptr;
    for (const UiAxElement &child : *children) {
        const QRect clipped = clippedRectOf(child);
        if (!clipped.contains(point))
            continue;
        if (clipped != parentRect)
            return child;
        // Same area as its parent: look through it.
        if (UiAxElement inner = childrenWhichBound(child, point, visited, depth + 1))
            return inner;
    }
    return nullptr;
}

void UiElementFinderPrivate::setCurrent(const UiAxElement &element, bool isStepped)
{
    if (!sameElement(element, current) || !current) {
        current = nullptr;
        stepped = false;
        leaf = false;
        elementRect = QRect();
        current = element;
        const QRect clipped = clippedRectOf(element);
        elementRect = clipped.isValid() ? clipped : windowRect;
    }
    stepped = isStepped;
    elementWindowPid = windowPid;
    elementWindowRect = windowRect;
}

QRect UiElementFinderPrivate::directRect(const QPoint &point, bool onlyWindowWanted) const
{
    const UiAxElement systemWide = tree->systemWideElement();
    if (!systemWide) {
        qWarning() << "[UiElementFinder::DirectGetRect] Failed to reach the accessibility desktop";
        return QRect();
    }
    UiAxElement element = tree->elementAtPosition(systemWide, axPoint(point));
    if (!element) {
        qDebug() << "[UiElementFinder::DirectGetRect] No accessible element at point:" << point.x()
                 << point.y();
        return QRect();
    }
    if (onlyWindowWanted) {
        for (int depth = 0; element && depth < kMaxTreeDepth; ++depth, element = tree->parent(element)) {
            if (tree->stringAttribute(element, "AXRole") == QLatin1String("AXWindow"))
                return rectOf(element);
        }
        qWarning() << "[UiElementFinder::DirectGetRect] Failed to find window element";
        return QRect();
    }
    const QRect rect = rectOf(element);
    if (rect.isValid())
        return rect;
    qWarning() << "[UiElementFinder::DirectGetRect] The accessible element has no valid extents";
    return QRect();
}

QRect UiElementFinderPrivate::mainLookup(int x, int y)
{
    const QPoint point(x, y);
    const WinRect *record = windowAt(point);
    if (!record) {
        axInDevicePixels = true;
        return directRect(point, onlyWindow);
    }
    windowRect = record->rect;
    windowPid = record->pid;
    windowOwner = record->ownerName;
    axInDevicePixels = record->pid != int(getpid());
    // A window of this very process is answered with its frame: its tree
    // answers on the GUI thread, which may be the one waiting for this.
    if (onlyWindow || record->pid == int(QCoreApplication::applicationPid()))
        return record->rect;
    if (elementWindowPid == record->pid && elementWindowRect == record->rect && (stepped || leaf)
        && elementRect.contains(point))
        return elementRect;

    const UiAxElement application = applicationElement(record->pid);
    UiAxElement found = application ? tree->elementAtPosition(application, axPoint(point)) : nullptr;
    if (!found)
        return windowRect;
    if (record->ownerName == QLatin1String("Zorbel") && isEnclosingDialog(found)) {
        UiAxElement better = smallestCandidate(application, "AXChildrenInNavigationOrder", point);
        if (!better)
            better = smallestCandidate(application, "AXWindows", point);
        if (better)
            found = better;
    }
    setCurrent(found, false);
    if (isDrillDown(current)) {
        QSet<QString> visited;
        while (UiAxElement next = childrenWhichBound(current, point, visited, 0))
            setCurrent(next, false);
    }
    leaf = !isDrillDown(current);
    return elementRect;
}

UiElementFinder::UiElementFinder(const UiElementFinderParams &params)
    : UiElementFinder(params, zorCreateAccessibilityTree(), &GrapScreenWindows)
{
}

UiElementFinder::UiElementFinder(const UiElementFinderParams &params, std::shared_ptr<UiAxTree> tree,
                                 WindowSource windows)
    : d(std::make_unique<UiElementFinderPrivate>())
{
    d->params = params;
    d->tree = std::move(tree);
    d->windowSource = std::move(windows);
    SnapshotAllWinRect();
    d->onlyWindow = params.onlyWindow;
}

UiElementFinder::~UiElementFinder()
{
    d->resetHints();
}

QRect UiElementFinder::WinGetWinRectByPoint(int x, int y)
{
    return d->mainLookup(x, y);
}

QRect UiElementFinder::WinGetParantWinRect(int x, int y)
{
    if (!d->current)
        return d->mainLookup(x, y);
    const QPoint point(x, y);
    QRect reference = d->elementRect;
    UiAxElement element = d->current;
    // Bounded like the descent, in case a broken tree loops.
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        const UiAxElement parent = d->tree->parent(element);
        if (!parent)
            break;
        const QRect clipped = d->clippedRectOf(parent);
        if (clipped != reference && clipped.contains(point)) {
            d->setCurrent(parent, true);
            break;
        }
        element = parent;
        reference = clipped;
    }
    return d->elementRect;
}

QRect UiElementFinder::WinGetChildWinRect(int x, int y)
{
    if (!d->current)
        return d->mainLookup(x, y);
    QSet<QString> visited;
    if (UiAxElement child = d->childrenWhichBound(d->current, QPoint(x, y), visited, 0))
        d->setCurrent(child, true);
    return d->elementRect;
}

QString UiElementFinder::GetWinTitle(const QPoint &point)
{
    const WinRect *record = d->windowAt(point);
    return record ? record->title : QString();
}

QString UiElementFinder::GetWinProcessName(const QPoint &point)
{
    const WinRect *record = d->windowAt(point);
    return record ? record->ownerName : QString();
}

QRect UiElementFinder::DirectGetRect(const QPoint &point, bool onlyWindow)
{
    UiElementFinderPrivate p;
    p.tree = zorCreateAccessibilityTree();
    return p.directRect(point, onlyWindow);
}

bool UiElementFinder::SnapshotAllWinRect()
{
    if (!d->windowSource)
        return true;
    QVector<quint64> excluded;
    for (unsigned long long handle : d->params.excludedWindows)
        excluded << quint64(handle);
    const QList<WinRect> list = d->windowSource(excluded);
    if (!list.isSharedWith(d->windows))
        d->windows = list;
    return true;
}

QRect UiElementFinder::WinGetWinRectByPointUIA(WinRect *, int, int)
{
    return QRect();
}

bool UiElementFinder::checkWinRectAlive(WinRect *)
{
    return true;
}

void UiElementFinder::setIsOnlyWindow(bool onlyWindow)
{
    d->onlyWindow = onlyWindow;
}

bool UiElementFinder::isOnlyWindow() const
{
    return d->onlyWindow;
}
