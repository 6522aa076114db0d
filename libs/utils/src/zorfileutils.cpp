#include "zorfileutils.h"

#include "zorlogsanitizer.h"
#include "zornofollow.h"
#include "zorsavefile.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString subFolderName(AppDirType type)
{
    switch (type) {
    case HistoryDir: return QStringLiteral("History");
    case DataDir: return QStringLiteral("Data");
    case ConfigDir: return QStringLiteral("Config");
    case TempDir: return QStringLiteral("Temp");
    case CrashpadDir: return QStringLiteral("Crashpad");
    case UpgradeFilesDir: return QStringLiteral("UpgradeFiles");
    default: return QString();
    }
}

QString unresolvedAppDataPath(AppDirType type)
{
    switch (type) {
    case AppDataDir:
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    case PicturesDir:
        return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    case FrameworksDir:
        return QCoreApplication::applicationDirPath() + QStringLiteral("/../Frameworks");
    case HistoryDir:
    case DataDir:
    case ConfigDir:
    case TempDir:
    case CrashpadDir:
    case UpgradeFilesDir: {
        const QString root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        return root.isEmpty() ? QString() : pathAppend(root, subFolderName(type));
    }
    }
    return QString();
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    ZorSaveFile file(path);
    if (!ZorOpenSaveFile(file)) {
        qCritical().noquote() << "can't open config file" << ZorLogSanitizer::SafePathForLog(path);
        return false;
    }
    file.write(bytes);
    return ZorCommitSaveFile(file);
}

} // namespace

QString getAppDataPath(AppDirType type)
{
    const QString path = unresolvedAppDataPath(type);
    if (path.isEmpty())
        return QCoreApplication::applicationDirPath();
    // Made with no step of the way a link (a linked folder is left alone).
    if (!QFileInfo(path).isDir())
        ZorFolderHandle(path, true);
    return path;
}

QString pathAppend(const QString &first, const QString &second)
{
    return QDir::cleanPath(first + QDir::separator() + second);
}

QString getAppRootPath(QString name) { return pathAppend(getAppDataPath(AppDataDir), name); }
QString getTempFileName(QString name) { return pathAppend(getAppDataPath(TempDir), name); }
QString genHistoryFileName(QString name) { return pathAppend(getAppDataPath(HistoryDir), name); }
QString genUpgradeFileName(QString name) { return pathAppend(getAppDataPath(UpgradeFilesDir), name); }

QString getConfigFilePath() { return pathAppend(getAppDataPath(ConfigDir), QStringLiteral("ZorbelConfig.json")); }
QString getOldConfigFilePath() { return pathAppend(getAppDataPath(ConfigDir), QStringLiteral("config.json")); }
QString getActionConfigFilePath() { return pathAppend(getAppDataPath(ConfigDir), QStringLiteral("actionConfig.json")); }
QString getBuiltInShortcutFilePath() { return pathAppend(getAppDataPath(ConfigDir), QStringLiteral("BuiltInShortcutConfig.json")); }
QString getMarkConfigFilePath() { return pathAppend(getAppDataPath(ConfigDir), QStringLiteral("markConfig.ini")); }

QString moveFileAsideAsBroken(const QString &path, const QDateTime &when)
{
    // Renamed inside the folder, never over a name that exists (a dangling
    // link included) and never copied: the damaged bytes stay where they are.
    const QString base = path + QStringLiteral(".broken-") + when.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = base;
    for (int n = 1; n < 1000; ++n) {
        if (ZorRenameWithoutReplacing(path, target))
            return target;
        if (errno != EEXIST)
            return QString();
        target = base + QLatin1Char('-') + QString::number(n);
    }
    return QString();
}

QString getPinWindowDatabaseFilePath() { return pathAppend(getAppDataPath(DataDir), QStringLiteral("PinWindowd.sqlite")); }

QString getTimeFileName(QString suffix)
{
    // Milliseconds plus a process-wide counter keep names made within one
    // second (or one millisecond) apart: the pin store uses them as base names.
    static QAtomicInteger<quint32> counter;
    const QDateTime now = QDateTime::currentDateTime();
    QString name = now.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss-"))
        + QString::number(now.time().msec() * 1000 + counter.fetchAndAddRelaxed(1) % 1000);
    if (suffix.isEmpty())
        return name;
    if (suffix.startsWith(QLatin1Char('.')))
        return name + suffix;
    return name + QLatin1Char('.') + suffix;
}

bool removeTreeWithoutFollowingLinks(const QString &path)
{
    const QFileInfo top(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const ZorFolderHandle parent(top.path());
    if (!parent.isOpen())
        return !parent.isLink() && !top.exists() && !top.isSymLink();
    return ZorRemoveTreeAt(parent.fd(), QFile::encodeName(top.fileName()));
}

void fileUtilsInit()
{
    getAppDataPath(HistoryDir);
}

namespace ZorFileUtilsDetail {
void cleanFolderFiles(const QString &folder, qint64 maxAgeSecs, const QDateTime &now)
{
    // Hidden files are not the program's temporary files (a lock, say): they stay.
    ZorCleanFolder(folder, [&](const ZorFolderEntry &entry) {
        return !entry.isFolder && !entry.name.startsWith(QLatin1Char('.'))
            && (maxAgeSecs < 0 || entry.modified.secsTo(now) > maxAgeSecs);
    });
}
} // namespace ZorFileUtilsDetail

namespace {
struct ScratchFolder
{
    QString path;
    QDateTime since; // the start of this run
};

ScratchFolder &scratchFolder()
{
    static ScratchFolder folder;
    return folder;
}
} // namespace

QString useOwnScratchFolder()
{
    ScratchFolder &scratch = scratchFolder();
    if (!scratch.path.isEmpty())
        return scratch.path;
    const QString path = getTempFileName(QStringLiteral("onnxruntime"));
    const ZorFolderHandle folder(path, true);
    if (!folder.isOpen()) {
        if (folder.isLink())
            ZorReportLinkedFolder(folder.path());
        return QString();
    }
    // A second's margin below the file times' resolution: nothing of this run goes.
    scratch.since = QDateTime::currentDateTime().addSecs(-1);
    scratch.path = folder.path();
    qputenv("TMPDIR", QFile::encodeName(scratch.path));
    return scratch.path;
}

void cleanTempFiles()
{
    ZorFileUtilsDetail::cleanFolderFiles(getAppDataPath(TempDir), ZorFileUtilsDetail::kTempFileMaxAgeSecs,
                                         QDateTime::currentDateTime());
    const ScratchFolder &scratch = scratchFolder();
    if (!scratch.path.isEmpty()) {
        ZorCleanFolder(scratch.path, [&](const ZorFolderEntry &entry) { return entry.modified < scratch.since; });
    }
}

void cleanUpgradeFiles()
{
    ZorFileUtilsDetail::cleanFolderFiles(getAppDataPath(UpgradeFilesDir), -1, QDateTime::currentDateTime());
}

QString getHelpersProgram(QString name)
{
    // Only folders that belong to the installation: a helper found in the
    // working folder could be anyone's program.
    const QString appDir = QCoreApplication::applicationDirPath();
    QStringList candidates{appDir, pathAppend(appDir, QStringLiteral("Helpers"))};
    QDir parent(appDir);
    if (parent.cdUp())
        candidates << pathAppend(parent.path(), QStringLiteral("Helpers"));
    for (const QString &folder : qAsConst(candidates)) {
        const QString path = pathAppend(folder, name);
        if (QFileInfo::exists(path))
            return path;
    }
    qWarning().noquote() << "Can't find HelpersProgram " + name;
    return QString();
}

ZorFileRead readWholeFile(const QString &path, QByteArray *bytes, QString *error)
{
    bytes->clear();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No such name, or a step of the way is no folder: nothing there.
        if (errno == ENOENT || errno == ENOTDIR)
            return ZorFileRead::Missing;
        if (error)
            *error = QString::fromLocal8Bit(::strerror(errno));
        return ZorFileRead::Unreadable;
    }
    QByteArray read;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = QString::fromLocal8Bit(::strerror(errno));
            ::close(fd);
            return ZorFileRead::Unreadable;
        }
        read.append(chunk, int(got));
    }
    ::close(fd);
    *bytes = read;
    return ZorFileRead::Read;
}

QJsonDocument readJsonFromFile(QString path, ZorFileRead *read)
{
    QByteArray bytes;
    QString why;
    const ZorFileRead result = readWholeFile(path, &bytes, &why);
    if (read)
        *read = result;
    if (result == ZorFileRead::Missing)
        return QJsonDocument();
    if (result == ZorFileRead::Unreadable) {
        qCritical().noquote() << "can't read config file" << ZorLogSanitizer::SafePathForLog(path) << why;
        return QJsonDocument();
    }
    if (bytes.startsWith("\xef\xbb\xbf"))
        bytes.remove(0, 3);   // an editor's byte order mark
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qCritical().noquote() << "read config faild: " + QString::number(error.error);
        return QJsonDocument();
    }
    return doc;
}

bool writeJsonToFile(QString path, QJsonDocument &doc)
{
    return writeAtomically(path, doc.toJson(QJsonDocument::Indented));
}

bool writeToFile(const QString &path, const QString &text)
{
    return writeAtomically(path, text.toUtf8());
}

QString GetSaveFileErrorMessage(QFileDevice::FileError error, const QString &detail)
{
    switch (error) {
    case QFileDevice::ResourceError:
        return QObject::tr("The file could not be saved because the target disk may be out of space or temporarily unavailable. Please check the available disk space and try again.");
    case QFileDevice::OpenError:
        return QObject::tr("A temporary file could not be created or opened in the selected folder for saving. This location may not be writable, or access to files in this folder may currently be blocked by the system or another application.");
    case QFileDevice::AbortError:
        return QObject::tr("The save operation was interrupted. Please try again.");
    case QFileDevice::TimeOutError:
        return QObject::tr("The save operation timed out. Please try again later.");
    case QFileDevice::RemoveError:
        return QObject::tr("The existing file could not be replaced. It may be in use by another application, or this location may require higher privileges.");
    case QFileDevice::RenameError:
        return QObject::tr("The image data was written to a temporary file, but replacing the final file failed. The target file may be in use by an image viewer, File Explorer preview, a sync service, or antivirus software. Please close related applications and try again, or save with a different file name.");
    case QFileDevice::PermissionsError:
        return QObject::tr("You do not have permission to save to this location. This folder usually requires administrator privileges. Please save to a writable folder such as Desktop, Pictures, or Documents, or run the program as administrator and try again.");
    case QFileDevice::CopyError:
        return QObject::tr("Copying the temporary file failed during saving. The disk may have an error, there may not be enough space, or the file may be in use by another application.");
    default:
        break;
    }
    const QString trimmed = detail.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    return QObject::tr("The file could not be saved for an unknown reason. Please try a different save location and try again.");
}

QChar validateFileName(const QString &name)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|\r\n\t");
    for (const QChar c : name) {
        if (forbidden.contains(c))
            return c;
    }
    return QChar();
}

bool validateFilePath(const QString &path)
{
    static const QRegularExpression absolutePart(QStringLiteral("(/[^<>:\"/|?*]+)+"));
    return absolutePart.match(path).hasMatch();
}
