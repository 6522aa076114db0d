#pragma once

#include <QString>

namespace ZorDownloadDetail {

// The file-safe form of a name: control characters and "*/:<>?\| become
// "-", edges are trimmed, trailing dots dropped, empty gives "download".
QString sanitizeFileName(const QString &name);

// Base name of a task's temporary file. A name the rule changed carries a
// short digest of the original, so "a/b" and "a:b" never share a file.
QString temporaryBaseName(const QString &taskName);

} // namespace ZorDownloadDetail
