#pragma once

// What the FUSE mounts of the tests share: whether the mount was made (and
// why not), and the unmount when the mount goes.

#include <QProcess>
#include <QStandardPaths>
#include <QString>

class ZorFuseMount
{
public:
    ZorFuseMount(const ZorFuseMount &) = delete;
    ZorFuseMount &operator=(const ZorFuseMount &) = delete;

    bool isMounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }

protected:
    explicit ZorFuseMount(const QString &mountPoint) : m_point(mountPoint) {}
    ~ZorFuseMount()
    {
        if (!m_mounted)
            return;
        for (const char *tool : {"fusermount3", "fusermount"}) {
            const QString path = QStandardPaths::findExecutable(QString::fromLatin1(tool));
            if (!path.isEmpty() && QProcess::execute(path, {QStringLiteral("-u"), m_point}) == 0)
                return;
        }
    }

    QString m_point;
    QString m_whyNot;
    bool m_mounted = false;
};
