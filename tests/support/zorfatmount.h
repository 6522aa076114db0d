#pragma once

// A fresh vfat image mounted through fusefat: a file system without modes
// (chmod and chown answer ENOSYS), O_TMPFILE, renameat2(RENAME_NOREPLACE)
// or hard links, and that refuses writes through O_APPEND, as a FAT stick
// or a FAT home is. Where mkfs.fat, fusefat
// or /dev/fuse is missing, or mounting is not allowed, isMounted() is false
// and whyNot() says why: the test skips with it. Unmounted when it goes; the
// image stays for a second mount (a restart).

#include "zortesttime.h"

#include "zorfusemount.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

class ZorFatMount : public ZorFuseMount
{
public:
    // An image of sizeMb at image is made unless it is there.
    ZorFatMount(const QString &image, const QString &mountPoint, int sizeMb = 32) : ZorFuseMount(mountPoint)
    {
        const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
        QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"));
        if (mkfs.isEmpty())
            mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"), {"/usr/sbin", "/sbin"});
        if (fusefat.isEmpty() || mkfs.isEmpty()) {
            m_whyNot = QStringLiteral("fusefat or mkfs.fat (dosfstools) is not installed");
            return;
        }
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
            m_whyNot = QStringLiteral("no /dev/fuse on this machine");
            return;
        }
        if (!QFileInfo::exists(image)) {
            QFile file(image);
            if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(sizeMb) << 20)) {
                m_whyNot = QStringLiteral("cannot make the image ") + image;
                return;
            }
            file.close();
            if (!run(mkfs, {QStringLiteral("-F"), QStringLiteral("16"), image}))
                return;
        }
        QDir().mkpath(mountPoint);
        if (run(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image, mountPoint}))
            m_mounted = true;
    }

private:
    bool run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (process.waitForFinished(zorTestCeiling(20000)) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return true;
        m_whyNot = QFileInfo(program).fileName() + QStringLiteral(" failed: ")
            + QString::fromLocal8Bit(process.readAll()).trimmed();
        return false;
    }
};
