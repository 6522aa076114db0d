#pragma once

// An accessibility tree built in memory for the finder's rules.
#include "uiaccessibility.h"

#include <QHash>
#include <QRect>

class FakeNode : public UiAxNode
{
public:
    QString id;
    QString role;
    QString subrole;
    QRect rect; // null: no readable frame
    FakeNode *parent = nullptr;
    QList<std::shared_ptr<FakeNode>> children;
    bool childrenReadable = true;
    QList<std::shared_ptr<FakeNode>> navigationOrder;
    QHash<QString, bool> flags;
};
using FakeNodePtr = std::shared_ptr<FakeNode>;

class FakeAxTree : public UiAxTree
{
public:
    FakeNodePtr node(const QString &id, const QString &role, const QRect &rect, const FakeNodePtr &parent = nullptr)
    {
        auto n = std::make_shared<FakeNode>();
        n->id = id;
        n->role = role;
        n->rect = rect;
        if (parent) {
            n->parent = parent.get();
            parent->children << n;
        }
        all.insert(id, n);
        return n;
    }
    FakeNodePtr application(int pid)
    {
        FakeNodePtr app = node(QStringLiteral("app%1").arg(pid), "AXApplication", QRect());
        applications.insert(pid, app);
        return app;
    }

    UiAxElement applicationElement(int pid) override { return applications.value(pid); }
    UiAxElement systemWideElement() override { return systemWide; }
    UiAxElement elementAtPosition(const UiAxElement &root, const QPointF &point) override
    {
        ++hitQueries;
        if (hitOverride)
            return hitOverride;
        auto *n = static_cast<FakeNode *>(root.get());
        FakeNodePtr found;
        // An application answers with its window at the point; the
        // system-wide element with the deepest node there.
        const int levels = root == systemWide ? 64 : 1;
        QList<FakeNodePtr> level = n ? n->children : QList<FakeNodePtr>();
        for (int depth = 0; depth < levels; ++depth) {
            FakeNodePtr next;
            for (const FakeNodePtr &c : level) {
                if (c->rect.contains(point.toPoint())) {
                    next = c;
                    break;
                }
            }
            if (!next)
                break;
            found = next;
            level = next->children;
        }
        return found;
    }
    QString stringAttribute(const UiAxElement &e, const char *name) override
    {
        auto *n = static_cast<FakeNode *>(e.get());
        return qstrcmp(name, "AXRole") == 0 ? n->role : qstrcmp(name, "AXSubrole") == 0 ? n->subrole : QString();
    }
    std::optional<QPointF> position(const UiAxElement &e) override
    {
        auto *n = static_cast<FakeNode *>(e.get());
        return n->rect.isNull() ? std::nullopt : std::optional<QPointF>(n->rect.topLeft());
    }
    std::optional<QSizeF> size(const UiAxElement &e) override
    {
        auto *n = static_cast<FakeNode *>(e.get());
        return n->rect.isNull() ? std::nullopt : std::optional<QSizeF>(n->rect.size());
    }
    UiAxElement parent(const UiAxElement &e) override
    {
        auto *n = static_cast<FakeNode *>(e.get());
        return n->parent ? all.value(n->parent->id) : nullptr;
    }
    std::optional<QList<UiAxElement>> listAttribute(const UiAxElement &e, const char *name) override
    {
        auto *n = static_cast<FakeNode *>(e.get());
        const QList<FakeNodePtr> *source = nullptr;
        if (qstrcmp(name, "AXChildren") == 0 || qstrcmp(name, "AXWindows") == 0)
            source = &n->children;
        else if (qstrcmp(name, "AXChildrenInNavigationOrder") == 0)
            source = &n->navigationOrder;
        if (!source || !n->childrenReadable)
            return std::nullopt;
        QList<UiAxElement> list;
        for (const FakeNodePtr &c : *source)
            list << c;
        return list;
    }
    std::optional<bool> boolAttribute(const UiAxElement &e, const char *name) override
    {
        auto *n = static_cast<FakeNode *>(e.get());
        return n->flags.contains(name) ? std::optional<bool>(n->flags.value(name)) : std::nullopt;
    }
    bool setBoolAttribute(const UiAxElement &e, const char *name, bool value) override
    {
        static_cast<FakeNode *>(e.get())->flags.insert(name, value);
        return true;
    }
    QString identity(const UiAxElement &e) override { return static_cast<FakeNode *>(e.get())->id; }

    QHash<QString, FakeNodePtr> all;
    QHash<int, FakeNodePtr> applications;
    FakeNodePtr systemWide;
    FakeNodePtr hitOverride;
    int hitQueries = 0;
};
