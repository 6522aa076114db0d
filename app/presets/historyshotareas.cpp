#include "historyshotareas.h"

#include "zorboundedreader.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QRectF>
#include <QVariantMap>

#include <cmath>

namespace {

const QString kStoreKey = QStringLiteral("HistoryShotRectDatas");
constexpr int kStreamVersion = QDataStream::Qt_5_15;

HistoryShotAreas *gInstance = nullptr;

int limit()
{
    return qBound(0, gSet.screenshotMaxHistoryScreenshotAreasCount, 99999);
}

// Desktop coordinates stay far inside this; a damaged record's would overflow.
bool isSaneRect(const QRectF &rect)
{
    constexpr double kLimit = 16777216.0;
    for (double v : {rect.x(), rect.y(), rect.width(), rect.height()}) {
        if (!std::isfinite(v) || std::fabs(v) > kLimit)
            return false;
    }
    return true;
}

} // namespace

HistoryShotAreas *HistoryShotAreas::instance()
{
    if (!gInstance) {
        gInstance = new HistoryShotAreas;
        static bool releasedAtQuit = false;
        if (QCoreApplication *app = QCoreApplication::instance(); app && !releasedAtQuit) {
            releasedAtQuit = true;
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, &HistoryShotAreas::release);
        }
    }
    return gInstance;
}

void HistoryShotAreas::release()
{
    delete gInstance;
    gInstance = nullptr;
}

HistoryShotAreas::HistoryShotAreas()
{
    if (LocalStorage.contains(kStoreKey))
        m_entries = deserialize(LocalStorage.get(kStoreKey).toByteArray());
}

void HistoryShotAreas::push(const QByteArray &entry)
{
    if (!m_entries.isEmpty() && m_entries.last() == entry)
        return;
    const int max = limit();
    if (max == 0)
        return;
    m_entries.append(entry);
    while (m_entries.size() > max)
        m_entries.removeFirst();
    save();
}

QByteArray HistoryShotAreas::getData(int index) const
{
    const int n = m_entries.size();
    if (limit() == 0 || index < -n || index >= n)
        return {};
    return m_entries.at(index < 0 ? n + index : index);
}

void HistoryShotAreas::clear()
{
    m_entries.clear();
    LocalStorage.remove(kStoreKey);
}

QRect HistoryShotAreas::newestRect() const
{
    const QVariantMap record = ZorBoundedReader::readVariantMap(getData(-1), kStreamVersion);
    const QRectF rect = record.value(QStringLiteral("rect")).toRectF();
    if (!record.contains(QStringLiteral("rect")) || !isSaneRect(rect))
        return QRect();
    return rect.toRect();
}

void HistoryShotAreas::save() const
{
    LocalStorage.set(kStoreKey, serialize(m_entries));
}

QByteArray HistoryShotAreas::serialize(const QVector<QByteArray> &entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream.setVersion(kStreamVersion);
    stream << entries;
    return bytes;
}

QVector<QByteArray> HistoryShotAreas::deserialize(const QByteArray &bytes)
{
    // Counts and lengths are checked against the bytes left before anything
    // is read, so a damaged value cannot ask for more memory than it has.
    QDataStream stream(bytes);
    stream.setVersion(kStreamVersion);
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count > quint32(bytes.size() - 4) / 4)
        return {};
    QVector<QByteArray> entries;
    entries.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        stream >> length;
        if (stream.status() != QDataStream::Ok)
            return {};
        if (length == 0xffffffffu) { // a null array
            entries.append(QByteArray());
            continue;
        }
        const qint64 left = bytes.size() - stream.device()->pos();
        if (qint64(length) > left)
            return {};
        QByteArray entry(int(length), Qt::Uninitialized);
        if (stream.readRawData(entry.data(), int(length)) != int(length))
            return {};
        entries.append(entry);
    }
    return entries;
}
