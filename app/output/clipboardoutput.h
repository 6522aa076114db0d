#pragma once

// Copies to the system clipboard. Every call replaces the whole clipboard
// content with new mime data. GUI thread.

#include "clipmetadata.h"

#include <QPixmap>
#include <QString>

// The image with its pixel ratio as image data, the same pixels as
// "image/png" bytes of the fast codec, and the metadata under "ZorbelData"
// (present and empty without a record). An empty format means PNG, the only
// file format offered here. False for a null image.
bool ClipSetPixmap(const QPixmap &pixmap, const ClipMetaData *metaData, const QString &format = QString());
bool ClipSetText(const QString &text);
// Paths go to the clipboard unchanged on this platform.
QString NormalizePathForClipboard(const QString &path);
