#include "zorshellutils.h"

#include "zorfileutils.h"
#include "zorlazylibrary.h"
#include "zorlogsanitizer.h"
#include "zormissinglibrary.h"
#include "zorresourcepicture.h"
#include "zorsavefile.h"
#include "zorshellresources.h"
#include "zorshellsettings.h"
#include "zorstartedprogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPixmap>
#include <QResource>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <private/qzipreader_p.h>
#include <private/qzipwriter_p.h>

// Qt Multimedia is loaded with the first sound (cmake/ZorLazyLink.cmake).
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(Qt5Multimedia);

namespace {

std::function<void()> &soundPlayerForTests()
{
    static std::function<void()> player;
    return player;
}

int gRobotoMonoId = -1;
int gKeyCapsId = -1;

QFont fontOf(int id)
{
    if (id < 0)
        return QFont();
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QFont() : QFont(families.first());
}

// The entry's place below the target folder, or empty when it would land
// outside (an absolute path or one that climbs out with "..").
QString safeTargetPath(const QString &targetDir, const QString &entryPath)
{
    if (entryPath.isEmpty() || QDir::isAbsolutePath(entryPath) || entryPath.startsWith(QLatin1Char('\\')))
        return QString();
    const QString root = QDir::cleanPath(QDir(targetDir).absolutePath());
    const QString target = QDir::cleanPath(root + QLatin1Char('/') + entryPath);
    if (target == root || !target.startsWith(root + QLatin1Char('/')))
        return QString();
    return target;
}

} // namespace

void PlayScreenshotSound(SoundTiming timing)
{
    const int chosen = shellSetting<int>(ShellSettingKeys::ScreenShotSoundTiming, 0);
    if ((chosen & timing) == 0)
        return;
    QTimer::singleShot(0, [] {
        if (soundPlayerForTests()) {
            soundPlayerForTests()();
            return;
        }
        if (!ZorMissingLibrary::ensureOnce({&ZOR_LAZY_LIBRARY(Qt5Multimedia)},
                                           QCoreApplication::translate("ZorNotification", "Playing sounds"),
                                           QStringLiteral("Qt Multimedia")))
            return;
        initShellResources();
        // Made once and kept: a missing device only leaves it silent.
        static QSoundEffect *sound = [] {
            auto *effect = new QSoundEffect(QCoreApplication::instance());
            effect->setSource(QUrl(QStringLiteral("qrc:/sound/Screenshot")));
            return effect;
        }();
        sound->play();
    });
}

void setScreenshotSoundPlayerForTests(std::function<void()> player)
{
    soundPlayerForTests() = std::move(player);
}

void OpenExternalUrl(const QString &url)
{
    ZorStartedProgram::openUrl(QUrl(url, QUrl::TolerantMode));
}

void ForceWidgetRedisplay(QWidget *widget)
{
    if (widget)
        widget->update();
}

bool createZip(const QString &zipPath, const QStringList &files)
{
    QZipWriter writer(zipPath, QIODevice::WriteOnly | QIODevice::Truncate);
    if (writer.status() != QZipWriter::NoError)
        return false;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            continue;
        writer.addFile(QFileInfo(path).fileName(), file.readAll());
    }
    writer.close();
    return writer.status() == QZipWriter::NoError;
}

void unzip(const QString &zipPath, const QString &targetDir, QString &error)
{
    QZipReader reader(zipPath, QIODevice::ReadOnly);
    if (reader.status() != QZipReader::NoError) {
        error = QCoreApplication::translate("ZorShellUtils", "Failed to open zip file: %1").arg(int(reader.status()));
        return;
    }
    const QVector<QZipReader::FileInfo> entries = reader.fileInfoList();
    QStringList targets;
    for (const QZipReader::FileInfo &entry : entries) {
        const QString target = safeTargetPath(targetDir, entry.filePath);
        if (target.isEmpty()) {
            qWarning("[DialogUtils::unzip] Refused an entry outside the target folder: %s",
                     qUtf8Printable(ZorLogSanitizer::SafePathForLog(entry.filePath)));
            error = QCoreApplication::translate("ZorShellUtils", "The zip file has an entry outside its folder: %1")
                        .arg(entry.filePath);
            return;
        }
        targets << target;
    }
    for (int i = 0; i < entries.size(); ++i) {
        const QZipReader::FileInfo &entry = entries.at(i);
        const QString &target = targets.at(i);
        if (entry.isDir) {
            QDir().mkpath(target);
            continue;
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile file(target);
        QString reason;
        // A link already in the folder is not written through.
        if (!ZorOpenWithoutFollowingLinks(file, QIODevice::WriteOnly, &reason)) {
            error = reason + QLatin1Char('\n') + target;
            return;
        }
        file.write(reader.fileData(entry.filePath));
    }
}

QString getFileSizeString(long long bytes)
{
    static const char *const units[] = {"Byte", "KB", "MB", "GB", "TB"};
    double size = double(bytes);
    int unit = 0;
    if (bytes >= 1024) {
        while (size >= 1024 && unit < 4) {
            size /= 1024;
            ++unit;
        }
    }
    return QString::number(size, 'f', 2) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

const QBrush &getTranstiledBrush()
{
    static const QBrush brush = [] {
        initShellResources();
        return QBrush(ZorResourcePicture::pixmap(QStringLiteral(":/brush/transtiled")));
    }();
    return brush;
}

// A face built in uncompressed is read in place, from the program's image:
// only the pages the glyphs in use need come in, and they stay the file's,
// not a heap copy held from the start on.
static int addBuiltInFont(const QString &path)
{
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression && resource.data())
        return QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), int(resource.size())));
    return QFontDatabase::addApplicationFont(path);
}

void FontUtilsInit()
{
    initShellResources();
    gRobotoMonoId = addBuiltInFont(QStringLiteral(":/font/RobotoMono-Regular"));
    gKeyCapsId = addBuiltInFont(QStringLiteral(":/font/KeyCaps"));
    if (gRobotoMonoId < 0 || gKeyCapsId < 0)
        qWarning("[FontUtils::FontUtilsInit] A program font could not be registered");
}

QFont FontRobotoMonoRegular()
{
    return fontOf(gRobotoMonoId);
}

QFont FontKeyCaps()
{
    return fontOf(gKeyCapsId);
}

void SetWidgetFontSize(QWidget *widget, double pointSize)
{
    QFont font = widget->font();
    font.setPointSizeF(pointSize);
    widget->setFont(font);
}

MarkSetting::MarkSetting() = default;
MarkSetting::~MarkSetting() = default;

QSettings *MarkSetting::settings()
{
    if (!m_settings)
        m_settings = std::make_unique<QSettings>(getMarkConfigFilePath(), QSettings::IniFormat);
    return m_settings.get();
}

void MarkSetting::set(const QString &key, const QVariant &value)
{
    settings()->setValue(key, value);
}

QVariant MarkSetting::get(const QString &key)
{
    return settings()->value(key);
}

bool MarkSetting::contains(const QString &key)
{
    return settings()->contains(key);
}

void SaveOcrRemoveSpacesSetting(bool removeSpaces)
{
    ConfStorage::instance()->set<bool>(ShellSettingKeys::RemoveSpaces, removeSpaces);
}

void SaveTranslateLanguageSetting(const QString &language)
{
    if (language.isEmpty())
        return;
    ConfStorage *store = ConfStorage::instance();
    if (shellSetting<QString>(ShellSettingKeys::TranslateLanguage, QString()) == language)
        return;
    // Through the store, so the setting's change hook and time stamp follow.
    store->set<QString>(ShellSettingKeys::TranslateLanguage, language);
    saveSettingsSoon();
}
