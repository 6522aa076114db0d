#include "historyshot.h"

#include "threadworker.h"
#include "zorboundedreader.h"
#include "zorfileutils.h"
#include "zornofollow.h"
#include "zorsavefile.h"
#include "zorsettings.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kStreamVersion = QDataStream::Qt_5_15;
const QString kSuffix = QStringLiteral(".his");
// Several screens' pictures at full size stay far below this; a larger
// file is not one of ours and is not read into memory.
constexpr qint64 kMaxRecordBytes = qint64(1) << 30;
constexpr int kWriteDelayMs = 400;

// Found and let go on the GUI thread only; the write tasks never look at it.
HistoryShot *gInstance = nullptr;

QMutex gHookMutex;
std::function<void()> &taskStartHook()
{
    static std::function<void()> hook;
    return hook;
}

void runTaskStartHook()
{
    std::function<void()> hook;
    {
        QMutexLocker lock(&gHookMutex);
        hook = taskStartHook();
    }
    if (hook)
        hook();
}

HistoryShot::Clock &historyClock()
{
    static HistoryShot::Clock c = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return c;
}

int limit()
{
    return qBound(0, gSet.screenshotMaxHistoryScreenshotCount, 99999);
}

// The pictures of whole desktops are the user's alone. Made and opened with
// no step of the way a link: a History folder that is one is left alone.
void ensurePrivateFolder(const QString &path)
{
    const ZorFolderHandle folder(path, true);
    if (folder.isOpen())
        ::fchmod(folder.fd(), 0700);
    else if (folder.isLink())
        ZorReportLinkedFolder(folder.path());
}

// A record removed inside its folder, never through a link.
void removeRecord(const QString &name)
{
    const ZorFolderHandle folder(HistoryShot::folder());
    if (folder.isOpen())
        ::unlinkat(folder.fd(), QFile::encodeName(name).constData(), 0);
}

bool writeFile(const QString &path, const QVariantMap &record)
{
    ZorSaveFile file(path);
    if (!ZorOpenSaveFile(file)) {
        qWarning().noquote() << "[HistoryShot] Cannot write record" << path << file.errorString();
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = HistoryShot::serialize(record);
    file.write(bytes);
    QString reason;
    if (!ZorCommitSaveFile(file, &reason)) {
        qWarning().noquote() << "[HistoryShot] Cannot write record" << path << reason;
        return false;
    }
    return true;
}

} // namespace

// The records waiting for their write, taken one at a time in push order,
// and what became of each until the store collects it.
class HistoryShot::Writes
{
public:
    void add(const Job &job)
    {
        QMutexLocker lock(&m_queueLock);
        m_queue.append(job);
    }
    // Writes the oldest queued record; false when none was queued.
    bool writeNext();
    // Returns once nothing is queued and no write is under way.
    void finish();
    QList<Written> takeWritten()
    {
        QList<Written> written;
        QMutexLocker lock(&m_queueLock);
        written.swap(m_written);
        return written;
    }

private:
    QMutex m_writeLock; // one write at a time, in push order
    QMutex m_queueLock;
    QList<Job> m_queue;
    QList<Written> m_written;
};

bool HistoryShot::Writes::writeNext()
{
    QMutexLocker writing(&m_writeLock);
    Job job;
    {
        QMutexLocker lock(&m_queueLock);
        if (m_queue.isEmpty())
            return false;
        job = m_queue.takeFirst();
    }
    const bool ok = writeFile(QDir(folder()).filePath(job.name), job.make());
    {
        QMutexLocker lock(&m_queueLock);
        m_written.append({job.name, ok});
    }
    // The pending record's pictures go as soon as the GUI thread is free.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, [] {
            if (gInstance)
                gInstance->collectWritten();
        }, Qt::QueuedConnection);
    }
    return true;
}

void HistoryShot::Writes::finish()
{
    while (writeNext()) {
    }
    // A write taken by a task before the queue emptied finishes first.
    QMutexLocker writing(&m_writeLock);
}

HistoryShot *HistoryShot::instance()
{
    if (!gInstance) {
        gInstance = new HistoryShot;
        // A record pushed just before quitting is still written.
        static bool writtenAtQuit = false;
        if (QCoreApplication *app = QCoreApplication::instance(); app && !writtenAtQuit) {
            writtenAtQuit = true;
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
                if (gInstance)
                    gInstance->waitForWrites();
            });
        }
    }
    return gInstance;
}

void HistoryShot::release()
{
    if (!gInstance)
        return;
    gInstance->waitForWrites();
    delete gInstance;
    gInstance = nullptr;
}

void HistoryShot::setTaskStartHook(std::function<void()> hook)
{
    QMutexLocker lock(&gHookMutex);
    taskStartHook() = std::move(hook);
}

void HistoryShot::setClock(Clock c)
{
    historyClock() = c ? std::move(c) : [] { return QDateTime::currentMSecsSinceEpoch(); };
}

QString HistoryShot::folder()
{
    return genHistoryFileName(QStringLiteral("_ScreenshotRecord"));
}

HistoryShot::HistoryShot() : m_writes(std::make_shared<Writes>())
{
    const QString dir = folder();
    ensurePrivateFolder(dir);
    // Oldest first. Records written within one clock tick share a time;
    // their names, pushed in increasing order, tell them apart.
    QFileInfoList files = QDir(dir).entryInfoList(QDir::Files, QDir::Unsorted);
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime ta = a.lastModified(), tb = b.lastModified();
        if (ta != tb)
            return ta < tb;
        return a.completeBaseName().toLongLong() < b.completeBaseName().toLongLong();
    });
    for (const QFileInfo &file : files) {
        if (!file.fileName().endsWith(kSuffix))
            continue;
        m_names.append(file.fileName());
        m_lastStamp = qMax(m_lastStamp, file.completeBaseName().toLongLong());
    }
}

HistoryShot::~HistoryShot() = default;

QString HistoryShot::nextName()
{
    // Two pushes in one millisecond must not share a file.
    m_lastStamp = qMax(historyClock()(), m_lastStamp + 1);
    return QString::number(m_lastStamp) + kSuffix;
}

void HistoryShot::push(const QVariantMap &record)
{
    push(RecordMaker([record] { return record; }));
}

void HistoryShot::push(RecordMaker makeRecord)
{
    collectWritten();
    const int max = limit();
    if (max == 0) {
        prune(0);
        return;
    }
    ensurePrivateFolder(folder());
    const Job job{nextName(), std::move(makeRecord)};
    m_pending.append(job);
    m_writes->add(job);
    prune(max);
    // Encoding a record's pictures takes a core for a while: it starts once
    // the output that pushed has been served (a copy's clipboard transfer
    // follows the capture at once), so the two do not compete. Until then
    // the record is answered from memory.
    // A store let go before then has written its records: no task starts.
    QTimer::singleShot(kWriteDelayMs, QCoreApplication::instance(), [writes = std::weak_ptr<Writes>(m_writes)] {
        if (std::shared_ptr<Writes> held = writes.lock()) {
            ThreadWorker::globalInstance()->runSaveTask([held] {
                runTaskStartHook();
                held->writeNext();
            });
        }
    });
}

void HistoryShot::prune(int max)
{
    while (m_names.size() + m_pending.size() > max) {
        if (!m_names.isEmpty()) {
            removeRecord(m_names.takeFirst());
            continue;
        }
        m_dropped.insert(m_pending.takeFirst().name);
    }
}

void HistoryShot::collectWritten()
{
    for (const Written &w : m_writes->takeWritten()) {
        for (int i = 0; i < m_pending.size(); ++i) {
            if (m_pending.at(i).name == w.name) {
                m_pending.removeAt(i);
                break;
            }
        }
        if (m_dropped.remove(w.name)) {
            removeRecord(w.name);
            continue;
        }
        if (w.ok)
            m_names.append(w.name);
    }
}

void HistoryShot::waitForWrites()
{
    m_writes->finish();
    collectWritten();
}

int HistoryShot::size()
{
    collectWritten();
    return m_names.size() + m_pending.size();
}

QVariantMap HistoryShot::getData(int index)
{
    collectWritten();
    const int n = m_names.size() + m_pending.size();
    if (limit() == 0 || index < -n || index >= n)
        return {};
    const int at = index < 0 ? n + index : index;
    if (at >= m_names.size())
        return m_pending.at(at - m_names.size()).make();
    QFile file(QDir(folder()).filePath(m_names.at(at)));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRecordBytes)
        return {};
    return deserialize(file.readAll());
}

void HistoryShot::clear()
{
    waitForWrites();
    removeTreeWithoutFollowingLinks(folder());
    m_names.clear();
}

QByteArray HistoryShot::serialize(const QVariantMap &record)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(kStreamVersion);
    ZorBoundedReader::writeVariantMap(stream, record);
    return bytes;
}

QVariantMap HistoryShot::deserialize(const QByteArray &bytes)
{
    return ZorBoundedReader::readVariantMap(bytes, kStreamVersion);
}
