#pragma once

// The remaining desktop services: showing a file in the file manager,
// image files on the clipboard, synthetic scrolling, the user's rights and
// the tray icon.

#include "zorsystemutils_export.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>
#include <QUrl>

class QMimeData;

ZORSYSTEMUTILS_EXPORT void RevealInExplorerView(QString path);
// The files selected in the focused file manager. *ok is false where the
// selection cannot be read (on X11 desktops it never can).
ZORSYSTEMUTILS_EXPORT QList<QUrl> getExplorerSelectedFiles(bool *ok);
// Mime data naming files for pasting: their URLs and the file managers'
// "x-special/gnome-copied-files" list (a copy, not a cut).
ZORSYSTEMUTILS_EXPORT QMimeData *NewFileListMimeData(const QList<QUrl> &urls);
ZORSYSTEMUTILS_EXPORT bool SetImageFileToClipboard(const QString &filePath, const QByteArray &pngData,
                                                   const QByteArray &privateData, const QByteArray &jpegData,
                                                   bool withPng);
ZORSYSTEMUTILS_EXPORT bool AddFileToClipboard(QString filePath);
ZORSYSTEMUTILS_EXPORT void AddImageContextPinMenu(const QString &path, bool enable);
ZORSYSTEMUTILS_EXPORT void SimulateMouseScroll(bool vertical, bool reverse, int distance);
ZORSYSTEMUTILS_EXPORT void SimulateMouseWheel(QPoint pos, int lines);
ZORSYSTEMUTILS_EXPORT bool IsCurrentAdminUser();
ZORSYSTEMUTILS_EXPORT bool IsTrayIconActuallyVisible();

// The scroll amount in pixels for a distance: 0.4 of it, toward zero, negated when reversed.
ZORSYSTEMUTILS_EXPORT int scrollAmountForDistance(bool reverse, int distance);
// The clipboard format of the image metadata.
ZORSYSTEMUTILS_EXPORT QString clipboardMetadataFormat();
