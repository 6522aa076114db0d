#pragma once

// A folder seen through bindfs, a FUSE file system that, as NFS, CIFS and
// many FUSE file systems do, answers renameat2(RENAME_NOREPLACE) with EINVAL
// and has no O_TMPFILE. Where bindfs or /dev/fuse is missing, or mounting is
// not allowed, isMounted() is false and whyNot() says why: the test skips
// with it.

#include "zorfusemount.h"
#include "zortesttime.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

class ZorBindfsMount : public ZorFuseMount
{
public:
    ZorBindfsMount(const QString &source, const QString &mountPoint) : ZorFuseMount(mountPoint)
    {
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (bindfs.isEmpty()) {
            m_whyNot = QStringLiteral("bindfs is not installed");
            return;
        }
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
            m_whyNot = QStringLiteral("no /dev/fuse on this machine");
            return;
        }
        QDir().mkpath(mountPoint);
        QProcess mount;
        mount.setProcessChannelMode(QProcess::MergedChannels);
        mount.start(bindfs, {source, mountPoint});
        m_mounted = mount.waitForFinished(zorTestCeiling(20000)) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
        if (!m_mounted)
            m_whyNot = QStringLiteral("bindfs could not mount: ") + QString::fromLocal8Bit(mount.readAll()).trimmed();
    }
};
