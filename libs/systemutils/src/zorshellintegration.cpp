#include "zorshellintegration.h"

#include "zorlogsanitizer.h"
#include "zorstartedprogram.h"

#include <QBuffer>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QSystemTrayIcon>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>

namespace {

QByteArray encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format) ? bytes : QByteArray();
}

bool userInGroup(const char *group, const char *user)
{
    const struct group *entry = getgrnam(group);
    if (!entry)
        return false;
    for (char **member = entry->gr_mem; member && *member; ++member)
        if (std::strcmp(*member, user) == 0)
            return true;
    const struct passwd *pw = getpwnam(user);
    return pw && pw->pw_gid == entry->gr_gid;
}

} // namespace

void RevealInExplorerView(QString path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{url.toString(QUrl::FullyEncoded)} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a file manager service, open the folder instead.
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1"))) {
        qInfo().noquote() << "[RevealInExplorerView] No file manager service, opening the folder"
                          << ZorLogSanitizer::SafePathForLog(path);
        ZorStartedProgram::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
        return;
    }
    bus.asyncCall(call);
}

QList<QUrl> getExplorerSelectedFiles(bool *ok)
{
    // Thunar, Caja, PCManFM and Nautilus publish no selection to other
    // programs: their accessible trees name the selected items without their
    // folder, and copying them would take the user's clipboard and send keys
    // to whatever window is focused. The selection is not read.
    if (ok)
        *ok = false;
    return {};
}

QString clipboardMetadataFormat() { return QStringLiteral("ZorbelData"); }

QMimeData *NewFileListMimeData(const QList<QUrl> &urls)
{
    auto *mime = new QMimeData;
    mime->setUrls(urls);
    QByteArray copied("copy");
    for (const QUrl &url : urls)
        copied += '\n' + url.toEncoded();
    mime->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    return mime;
}

bool SetImageFileToClipboard(const QString &filePath, const QByteArray &pngData, const QByteArray &privateData,
                             const QByteArray &jpegData, bool withPng)
{
    if (filePath.isEmpty()) {
        qWarning("[PinWindowMacUtils::SetImageFileToClipboard] File path is empty");
        return false;
    }
    QImageReader reader(filePath);
    const QImage image = reader.read();
    if (image.isNull()) {
        qWarning("[PinWindowMacUtils::SetImageFileToClipboard] Failed to load image file");
        return false;
    }
    QMimeData *mime = NewFileListMimeData({QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath())});
    if (withPng) {
        const QByteArray png = pngData.isEmpty() ? encode(image, "PNG") : pngData;
        if (png.isEmpty())
            qWarning("[PinWindowMacUtils::SetImageFileToClipboard] Failed to encode PNG data");
        else
            mime->setData(QStringLiteral("image/png"), png);
    }
    if (!jpegData.isEmpty())
        mime->setData(QStringLiteral("image/jpeg"), jpegData);
    const QByteArray tiff = encode(image, "TIFF");
    if (!tiff.isEmpty())
        mime->setData(QStringLiteral("image/tiff"), tiff);
    if (!privateData.isEmpty())
        mime->setData(clipboardMetadataFormat(), privateData);
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(mime);
    // On X11 the write took when we own the clipboard selection.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !clipboard->ownsClipboard()) {
        qWarning("[PinWindowMacUtils::WriteImagePasteboardItem] Failed to write pasteboard item");
        return false;
    }
    return true;
}

bool AddFileToClipboard(QString filePath) { return SetImageFileToClipboard(filePath, {}, {}, {}, true); }

void AddImageContextPinMenu(const QString &, bool)
{
    // File managers on this desktop offer no shared menu for other programs.
    qInfo("[AddImageContextPinMenu] A file manager context entry is not available on this desktop");
}

int scrollAmountForDistance(bool reverse, int distance)
{
    const int amount = int(distance * 0.4);
    return reverse ? -amount : amount;
}

bool IsCurrentAdminUser()
{
    static const bool admin = [] {
        if (getuid() == 0)
            return true;
        const struct passwd *pw = getpwuid(getuid());
        if (!pw)
            return false;
        // Debian grants administration through "sudo", others through "wheel".
        for (const char *group : {"admin", "sudo", "wheel"})
            if (userInGroup(group, pw->pw_name))
                return true;
        return false;
    }();
    return admin;
}

bool IsTrayIconActuallyVisible() { return QSystemTrayIcon::isSystemTrayAvailable(); }
