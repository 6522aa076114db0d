#pragma once

// A folder on a small vfat image mounted with fusefat, as a user's home on a
// FUSE vfat stick is: no modes, no hard links, no O_TMPFILE, no
// renameat2(RENAME_NOREPLACE), and writes through O_APPEND refused. Where
// fusefat, mkfs.vfat or /dev/fuse is missing, or mounting is not allowed,
// isMounted() is false and whyNot() says why: the test skips with it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

class ZorFusefatMount
{
public:
    // image: the file made for the file system; mountPoint: made if missing.
    ZorFusefatMount(const QString &image, const QString &mountPoint) : m_point(mountPoint)
    {
        const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
        QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"));
        if (mkfs.isEmpty())
            mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (fusefat.isEmpty() || mkfs.isEmpty()) {
            m_whyNot = QStringLiteral("fusefat or mkfs.vfat is not installed");
            return;
        }
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
            m_whyNot = QStringLiteral("no /dev/fuse on this machine");
            return;
        }
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(32 * 1024 * 1024)) {
            m_whyNot = QStringLiteral("the image could not be made");
            return;
        }
        file.close();
        QDir().mkpath(mountPoint);
        QProcess format;
        format.setProcessChannelMode(QProcess::MergedChannels);
        format.start(mkfs, {image});
        if (!format.waitForFinished(20000) || format.exitCode() != 0) {
            m_whyNot = QStringLiteral("mkfs.vfat failed: ") + QString::fromLocal8Bit(format.readAll()).trimmed();
            return;
        }
        QProcess mount;
        mount.setProcessChannelMode(QProcess::MergedChannels);
        mount.start(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image, mountPoint});
        m_mounted = mount.waitForFinished(20000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
        if (!m_mounted)
            m_whyNot = QStringLiteral("fusefat could not mount: ") + QString::fromLocal8Bit(mount.readAll()).trimmed();
    }
    ~ZorFusefatMount()
    {
        if (!m_mounted)
            return;
        for (const char *tool : {"fusermount3", "fusermount"}) {
            const QString path = QStandardPaths::findExecutable(QString::fromLatin1(tool));
            if (!path.isEmpty() && QProcess::execute(path, {QStringLiteral("-u"), m_point}) == 0)
                return;
        }
    }
    ZorFusefatMount(const ZorFusefatMount &) = delete;
    ZorFusefatMount &operator=(const ZorFusefatMount &) = delete;

    bool isMounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }

private:
    QString m_point;
    QString m_whyNot;
    bool m_mounted = false;
};
