#pragma once

// The programs in which global keys or gestures are ignored: a
// comma-separated list of names, its button and its chooser.

#include <QString>

class QPushButton;
class QWidget;

namespace IgnoredPrograms {

// Names in the list; empty parts count for nothing.
int count(const QString &list);

// The button shows how many programs are ignored, always in red.
void showCount(QPushButton *button, int count);

// Opens the chooser on `current`; true with the new list in `chosen` when the
// user accepted a change.
bool choose(const QString &current, QWidget *parent, QString *chosen);

} // namespace IgnoredPrograms
