#pragma once

// Which editor each settings item shows. The registry declares the items with
// plain rows; this table, installed once the items exist, replaces the rows
// of the items that have editors of their own.

#include "kvconfmanage.h"

#include <QMap>
#include <QString>

namespace SettingsPages {

// Item key to editor factory.
QMap<QString, KvConf::WidgetFactory> editorFactories();

// Gives every declared item in the table its editor, and lets the
// translation mode show or hide the fallback-language row. An item bound to
// the shared placeholder stands for a tool, not a value: without an editor
// of its own it is hidden rather than shown as a check box.
void installEditorFactories();

// The action and built-in shortcut managers declare their keys when the
// registry asks, before the settings file loads: a key nobody declared yet
// is skipped by the load, and its page would show the default.
void connectShortcutManagers();

// The delayed start creates the settings sync, and the "About" page is
// built here.
void connectSyncAndAboutPage();
// The minute task's settings sync step.
void syncSettingsTask();

} // namespace SettingsPages
