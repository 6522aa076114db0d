#pragma once

// Finds a helper object a window keeps as its child (an event filter of
// ours) by its class. findChild matches every child for a class without
// Q_OBJECT (qobject_cast falls back on QObject's meta object), so a window's
// layout or a widget of it would be taken for the helper.

#include <QObject>

template <typename Helper>
Helper *zorHelperChild(const QObject *parent)
{
    for (QObject *child : parent->children())
        if (auto *helper = dynamic_cast<Helper *>(child))
            return helper;
    return nullptr;
}
