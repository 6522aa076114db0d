#pragma once

// The program's own folders (data, local data, configuration, cache), as
// absolute clean paths; below them no folder on the way may be a link.

#include <QStringList>

QStringList zorOwnFolders();
