// AT-SPI2 behind the finder's tree interface. The AT-SPI headers come first:
// GLib's own "signals" members must not meet Qt's keyword macro.
#include <atspi/atspi.h>

#include "uiaccessibility.h"
#include "zoratspiaccess.h"

#include <QCoreApplication>
#include <QSet>

namespace {

constexpr int kMaxDepth = 128;

class AtspiNode : public UiAxNode
{
public:
    explicit AtspiNode(AtspiAccessible *accessible) : accessible(accessible) {} // takes the reference
    ~AtspiNode() override
    {
        ZorAtspiLock lock;
        g_object_unref(accessible);
    }
    AtspiAccessible *accessible;
};

AtspiAccessible *raw(const UiAxElement &element)
{
    auto *node = dynamic_cast<AtspiNode *>(element.get());
    return node ? node->accessible : nullptr;
}

UiAxElement wrap(AtspiAccessible *accessible)
{
    return accessible ? std::make_shared<AtspiNode>(accessible) : nullptr;
}

struct ErrorSink
{
    GError *error = nullptr;
    ~ErrorSink() { g_clear_error(&error); }
    GError **operator&() { return &error; }
    bool failed() const { return error != nullptr; }
};

AtspiRole roleOf(AtspiAccessible *accessible)
{
    ErrorSink error;
    const AtspiRole role = atspi_accessible_get_role(accessible, &error);
    return error.failed() ? ATSPI_ROLE_INVALID : role;
}

// AT-SPI roles in the vocabulary of the finder's rules.
QString axRole(AtspiRole role)
{
    switch (role) {
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG:
    case ATSPI_ROLE_FILE_CHOOSER:
    case ATSPI_ROLE_ALERT:
        return QStringLiteral("AXWindow");
    case ATSPI_ROLE_SCROLL_PANE:
    case ATSPI_ROLE_VIEWPORT:
        return QStringLiteral("AXScrollArea");
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_GROUPING:
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_FORM:
    case ATSPI_ROLE_LAYERED_PANE:
    case ATSPI_ROLE_ROOT_PANE:
    case ATSPI_ROLE_INTERNAL_FRAME:
        return QStringLiteral("AXGroup");
    case ATSPI_ROLE_SPLIT_PANE:
        return QStringLiteral("AXSplitGroup");
    case ATSPI_ROLE_APPLICATION:
        return QStringLiteral("AXApplication");
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
        return QStringLiteral("AXButton");
    case ATSPI_ROLE_CHECK_BOX:
        return QStringLiteral("AXCheckBox");
    case ATSPI_ROLE_RADIO_BUTTON:
        return QStringLiteral("AXRadioButton");
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT:
    case ATSPI_ROLE_TEXT:
        return QStringLiteral("AXTextField");
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
        return QStringLiteral("AXStaticText");
    case ATSPI_ROLE_COMBO_BOX:
        return QStringLiteral("AXComboBox");
    case ATSPI_ROLE_DOCUMENT_WEB:
        return QStringLiteral("AXWebArea");
    case ATSPI_ROLE_MENU_BAR:
        return QStringLiteral("AXMenuBar");
    case ATSPI_ROLE_MENU_ITEM:
        return QStringLiteral("AXMenuItem");
    case ATSPI_ROLE_LIST:
        return QStringLiteral("AXList");
    case ATSPI_ROLE_TABLE:
        return QStringLiteral("AXTable");
    case ATSPI_ROLE_TOOL_BAR:
        return QStringLiteral("AXToolbar");
    case ATSPI_ROLE_PAGE_TAB_LIST:
        return QStringLiteral("AXTabGroup");
    case ATSPI_ROLE_IMAGE:
        return QStringLiteral("AXImage");
    case ATSPI_ROLE_SLIDER:
        return QStringLiteral("AXSlider");
    default:
        return QStringLiteral("AXUnknown");
    }
}

bool isDialogRole(AtspiRole role)
{
    return role == ATSPI_ROLE_DIALOG || role == ATSPI_ROLE_FILE_CHOOSER || role == ATSPI_ROLE_ALERT;
}

bool isWindowRole(AtspiRole role)
{
    return axRole(role) == QLatin1String("AXWindow");
}

std::optional<AtspiRect> extentsOf(AtspiAccessible *accessible)
{
    AtspiComponent *component = atspi_accessible_get_component_iface(accessible);
    if (!component)
        return std::nullopt;
    ErrorSink error;
    AtspiRect *rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
    g_object_unref(component);
    if (!rect || error.failed()) {
        g_free(rect);
        return std::nullopt;
    }
    const AtspiRect copy = *rect;
    g_free(rect);
    return copy;
}

bool isShowing(AtspiAccessible *accessible)
{
    AtspiStateSet *states = atspi_accessible_get_state_set(accessible);
    if (!states)
        return false;
    const bool showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    g_object_unref(states);
    return showing;
}

QList<AtspiAccessible *> childrenOf(AtspiAccessible *accessible, bool *ok)
{
    QList<AtspiAccessible *> children;
    ErrorSink error;
    const gint count = atspi_accessible_get_child_count(accessible, &error);
    *ok = !error.failed() && count >= 0;
    for (gint i = 0; *ok && i < count; ++i) {
        ErrorSink childError;
        if (AtspiAccessible *child = atspi_accessible_get_child_at_index(accessible, i, &childError))
            children << child;
    }
    return children;
}

bool contains(const AtspiRect &rect, const QPointF &point)
{
    return point.x() >= rect.x && point.y() >= rect.y && point.x() < rect.x + rect.width
           && point.y() < rect.y + rect.height;
}

// Innermost element at the point, going down from `start` (reference taken).
AtspiAccessible *descend(AtspiAccessible *start, const QPointF &point)
{
    AtspiAccessible *current = start;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        AtspiComponent *component = atspi_accessible_get_component_iface(current);
        if (!component)
            break;
        ErrorSink error;
        AtspiAccessible *child = atspi_component_get_accessible_at_point(component, gint(point.x()), gint(point.y()),
                                                                         ATSPI_COORD_TYPE_SCREEN, &error);
        g_object_unref(component);
        if (!child || child == current) {
            if (child)
                g_object_unref(child);
            break;
        }
        g_object_unref(current);
        current = child;
    }
    return current;
}

AtspiAccessible *atPointInApplication(AtspiAccessible *application, const QPointF &point)
{
    bool ok = false;
    const QList<AtspiAccessible *> windows = childrenOf(application, &ok);
    AtspiAccessible *found = nullptr;
    for (AtspiAccessible *window : windows) {
        if (!found) {
            const std::optional<AtspiRect> rect = extentsOf(window);
            if (rect && contains(*rect, point) && isShowing(window)) {
                found = descend(g_object_ref(window), point);
            }
        }
        g_object_unref(window);
    }
    return found;
}

class AtspiTree : public UiAxTree
{
public:
    AtspiTree()
    {
        ZorAtspiLock lock;
        m_desktop = atspi_get_desktop(0);
    }
    ~AtspiTree() override
    {
        ZorAtspiLock lock;
        if (m_desktop)
            g_object_unref(m_desktop);
    }

    UiAxElement applicationElement(int pid) override
    {
        ZorAtspiLock lock;
        bool ok = false;
        AtspiAccessible *match = nullptr;
        for (AtspiAccessible *application : childrenOf(m_desktop, &ok)) {
            ErrorSink error;
            if (!match && int(atspi_accessible_get_process_id(application, &error)) == pid && !error.failed())
                match = g_object_ref(application);
            g_object_unref(application);
        }
        return wrap(match);
    }

    UiAxElement systemWideElement() override
    {
        ZorAtspiLock lock;
        return m_desktop ? wrap(g_object_ref(m_desktop)) : nullptr;
    }

    UiAxElement elementAtPosition(const UiAxElement &root, const QPointF &point) override
    {
        ZorAtspiLock lock;
        AtspiAccessible *accessible = raw(root);
        if (!accessible)
            return nullptr;
        if (accessible == m_desktop) {
            bool ok = false;
            AtspiAccessible *found = nullptr;
            // The program's own windows are never proposed, and asking its own
            // tree would wait on the GUI thread, which may be waiting for this answer.
            const qint64 ownPid = QCoreApplication::applicationPid();
            for (AtspiAccessible *application : childrenOf(m_desktop, &ok)) {
                ErrorSink error;
                if (!found && qint64(atspi_accessible_get_process_id(application, &error)) != ownPid)
                    found = atPointInApplication(application, point);
                g_object_unref(application);
            }
            return wrap(found);
        }
        if (roleOf(accessible) == ATSPI_ROLE_APPLICATION)
            return wrap(atPointInApplication(accessible, point));
        return wrap(descend(g_object_ref(accessible), point));
    }

    QString stringAttribute(const UiAxElement &element, const char *name) override
    {
        ZorAtspiLock lock;
        AtspiAccessible *accessible = raw(element);
        if (!accessible)
            return QString();
        const AtspiRole role = roleOf(accessible);
        if (qstrcmp(name, "AXRole") == 0)
            return role == ATSPI_ROLE_INVALID ? QString() : axRole(role);
        if (qstrcmp(name, "AXSubrole") == 0 && isDialogRole(role))
            return QStringLiteral("AXDialog");
        return QString();
    }

    std::optional<QPointF> position(const UiAxElement &element) override
    {
        ZorAtspiLock lock;
        const std::optional<AtspiRect> rect = raw(element) ? extentsOf(raw(element)) : std::nullopt;
        return rect ? std::optional<QPointF>(QPointF(rect->x, rect->y)) : std::nullopt;
    }

    std::optional<QSizeF> size(const UiAxElement &element) override
    {
        ZorAtspiLock lock;
        const std::optional<AtspiRect> rect = raw(element) ? extentsOf(raw(element)) : std::nullopt;
        return rect ? std::optional<QSizeF>(QSizeF(rect->width, rect->height)) : std::nullopt;
    }

    UiAxElement parent(const UiAxElement &element) override
    {
        ZorAtspiLock lock;
        if (!raw(element) || raw(element) == m_desktop)
            return nullptr;
        ErrorSink error;
        AtspiAccessible *parent = atspi_accessible_get_parent(raw(element), &error);
        if (parent == m_desktop) {
            g_object_unref(parent);
            return nullptr;
        }
        return wrap(parent);
    }

    std::optional<QList<UiAxElement>> listAttribute(const UiAxElement &element, const char *name) override
    {
        ZorAtspiLock lock;
        AtspiAccessible *accessible = raw(element);
        const bool windowsOnly = qstrcmp(name, "AXWindows") == 0;
        if (!accessible
            || (!windowsOnly && qstrcmp(name, "AXChildren") != 0 && qstrcmp(name, "AXChildrenInNavigationOrder") != 0))
            return std::nullopt;
        bool ok = false;
        QList<UiAxElement> list;
        for (AtspiAccessible *child : childrenOf(accessible, &ok)) {
            if (windowsOnly && !isWindowRole(roleOf(child)))
                g_object_unref(child);
            else
                list << wrap(child);
        }
        if (!ok)
            return std::nullopt;
        return list;
    }

    // AT-SPI has no equivalent of the two macOS hints.
    std::optional<bool> boolAttribute(const UiAxElement &, const char *) override { return std::nullopt; }
    bool setBoolAttribute(const UiAxElement &, const char *, bool) override { return false; }

    QString identity(const UiAxElement &element) override
    {
        ZorAtspiLock lock;
        AtspiAccessible *accessible = raw(element);
        if (!accessible)
            return QString();
        const AtspiObject *object = ATSPI_OBJECT(accessible);
        const char *bus = object->app ? object->app->bus_name : "";
        return QString::fromUtf8(bus) + QLatin1Char(':') + QString::fromUtf8(object->path);
    }

private:
    AtspiAccessible *m_desktop = nullptr;
};

// Stands in when no accessibility bus answers: no elements anywhere.
class EmptyTree : public UiAxTree
{
public:
    UiAxElement applicationElement(int) override { return nullptr; }
    UiAxElement systemWideElement() override { return nullptr; }
    UiAxElement elementAtPosition(const UiAxElement &, const QPointF &) override { return nullptr; }
    QString stringAttribute(const UiAxElement &, const char *) override { return QString(); }
    std::optional<QPointF> position(const UiAxElement &) override { return std::nullopt; }
    std::optional<QSizeF> size(const UiAxElement &) override { return std::nullopt; }
    UiAxElement parent(const UiAxElement &) override { return nullptr; }
    std::optional<QList<UiAxElement>> listAttribute(const UiAxElement &, const char *) override { return std::nullopt; }
    std::optional<bool> boolAttribute(const UiAxElement &, const char *) override { return std::nullopt; }
    bool setBoolAttribute(const UiAxElement &, const char *, bool) override { return false; }
    QString identity(const UiAxElement &) override { return QString(); }
};

} // namespace

std::shared_ptr<UiAxTree> zorCreateAccessibilityTree()
{
    if (ZorAtspiAccess::ready())
        return std::make_shared<AtspiTree>();
    return std::make_shared<EmptyTree>();
}
