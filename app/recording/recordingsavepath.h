#pragma once

// Where a recording's save dialog opens: the proposed file's folder when it
// exists; else the desktop, the videos folder or the home folder, the first
// that exists, so a dialog never opens in the folder the program happened
// to be started from.

#include <QString>

QString RecordingSavePath(const QString &proposed);
