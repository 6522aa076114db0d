#pragma once

// Copies to the system clipboard. Every call replaces the whole clipboard
// content with new mime data. GUI thread.
//
// On X11 the clipboard is served by the program that owns it: it empties
// when Zorbel exits unless a clipboard manager keeps a copy.

#include "clipmetadata.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QUrl>

// Copies an image with its metadata ("ZorbelData", present and empty
// without a record). A filePath that already holds this image goes along as
// its file URL. Otherwise the "Copy image as file" setting decides: plain
// image data (with fast-codec "image/png" bytes), or a file written in the
// private folder of copied files (clipfilecache.h) on the worker pool,
// atomically, and then put on the clipboard as file,
// image bytes and metadata - unless something newer reached the clipboard
// meanwhile. False for a null image or a name template that cannot be
// resolved.
bool ClipSetImage(const QImage &image, const ClipMetaData *metaData, const QString &filePath);
bool ClipSetPixmap(const QPixmap &pixmap, const ClipMetaData *metaData, const QString &filePath = QString());
bool ClipSetUrl(const QUrl &url);
bool ClipSetUrl(const QList<QUrl> &urls);
bool ClipSetFile(const QString &path);
// Files for pasting into a file manager ("x-special/gnome-copied-files" and
// their URLs); a single picture goes with its picture bytes, as a copy
// under "Copy image as file" does. A file written only for the clipboard
// belongs in the private folder of copied files (clipfilecache.h), which
// keeps it for the whole run.
bool ClipSetFileList(const QStringList &paths);
bool ClipSetText(const QString &text);
bool ClipSetText(const QString &text, const QString &html);
// Nothing to register on this platform: the metadata travels under its own
// mime format.
void EnsureMacPasteboardMimeRegistered();
// Paths go to the clipboard unchanged on this platform.
QString NormalizePathForClipboard(const QString &path);
// What the user wants on the clipboard after saving to path ("After save"
// flags: 1 the file, 2 the path as text); nothing for an empty path.
void RunAfterSaveActions(const QString &path);

// The file extension a copy of image is written as under the "Copy image as
// file" value, empty for plain image data. "Auto" (4) writes a PNG only for
// an image with a pixel that is not fully opaque.
QString ClipImageFileExtension(int copyImageFileFormat, const QImage &image);
// The file a copy as extension goes to: the manual-save template's file name
// with that extension, in a fresh sub-folder of the private folder of copied
// files. Empty with error set when the template cannot be resolved or the
// folder cannot be made private.
QString ClipImageTempFileName(const QString &extension, QString *error = nullptr);
// Counts clipboard writes of this program and clipboard takeovers by
// others; a background copy lands only when the count is still the one it
// started with.
quint64 ClipboardWriteSequence();
