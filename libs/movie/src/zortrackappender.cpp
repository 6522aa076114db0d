#include "zortrackappender_p.h"

#include "zorsavefile.h"

#include <QDir>

bool ZorTrackAppender::fail()
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString());
    m_file.close();
    return false;
}

bool ZorTrackAppender::open(const QString &path, const QByteArray &head)
{
    m_file.setFileName(path);
    m_error.clear();
    // Unbuffered: every chunk reaches the system as it is written. A link in
    // its place is refused, never written through.
    QString reason;
    if (!ZorOpenWithoutFollowingLinks(m_file, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered, &reason)) {
        m_error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
        return fail();
    }
    return append(head);
}

bool ZorTrackAppender::append(const QByteArray &chunk)
{
    if (failed() || !m_file.isOpen())
        return false;
    if (m_file.write(chunk) != chunk.size())
        return fail();
    return true;
}

bool ZorTrackAppender::finish(const QByteArray &tail, const QByteArray &head)
{
    if (!tail.isEmpty() && !append(tail))
        return false;
    if (failed() || !m_file.isOpen())
        return false;
    if (!head.isEmpty() && (!m_file.seek(0) || m_file.write(head) != head.size()))
        return fail();
    m_file.close();
    return true;
}
