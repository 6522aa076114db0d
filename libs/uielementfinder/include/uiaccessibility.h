#pragma once

// The little of an accessibility tree that the element finder needs: elements
// at a point, string attributes, a frame, one parent, ordered element lists,
// two writable flags and element identity. Backed by AT-SPI2 in the library;
// tests supply a tree of their own.

#include "uielementfinder_export.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class UIELEMENTFINDER_EXPORT UiAxNode
{
public:
    virtual ~UiAxNode();
};
using UiAxElement = std::shared_ptr<UiAxNode>;

class UIELEMENTFINDER_EXPORT UiAxTree
{
public:
    virtual ~UiAxTree();

    virtual UiAxElement applicationElement(int pid) = 0;
    virtual UiAxElement systemWideElement() = 0;
    // The innermost element at a global point, below `root`.
    virtual UiAxElement elementAtPosition(const UiAxElement &root, const QPointF &point) = 0;
    // "AXRole", "AXSubrole": empty when missing.
    virtual QString stringAttribute(const UiAxElement &element, const char *name) = 0;
    virtual std::optional<QPointF> position(const UiAxElement &element) = 0;
    virtual std::optional<QSizeF> size(const UiAxElement &element) = 0;
    virtual UiAxElement parent(const UiAxElement &element) = 0;
    // "AXChildren", "AXChildrenInNavigationOrder", "AXWindows": nothing when unreadable.
    virtual std::optional<QList<UiAxElement>> listAttribute(const UiAxElement &element, const char *name) = 0;
    virtual std::optional<bool> boolAttribute(const UiAxElement &element, const char *name) = 0;
    virtual bool setBoolAttribute(const UiAxElement &element, const char *name, bool value) = 0;
    // Equal for the same element, whichever handle stands for it.
    virtual QString identity(const UiAxElement &element) = 0;
};

// The platform tree: AT-SPI2 when an accessibility bus answers, otherwise a
// tree without elements (the finder then answers window rectangles).
UIELEMENTFINDER_EXPORT std::shared_ptr<UiAxTree> zorCreateAccessibilityTree();
