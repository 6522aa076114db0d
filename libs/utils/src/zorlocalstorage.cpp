#include "zorlocalstorage.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>

ZorLocalStorage LocalStorage;

ZorLocalStorage::ZorLocalStorage() = default;

ZorLocalStorage::~ZorLocalStorage()
{
    delete m_settings;
}

void ZorLocalStorage::init(QString path)
{
    delete m_settings;
    m_settings = new QSettings(path, QSettings::IniFormat);
}

bool ZorLocalStorage::checkInitialized() const
{
    if (m_settings)
        return true;
    qWarning("ZorLocalStorage not initialized, please call init() first.");
    return false;
}

QVariant ZorLocalStorage::get(const QString &key, const QVariant &defaultValue) const
{
    if (!m_settings) {
        qWarning("[ZorLocalStorage::get] LocalStorage not initialized, please call init() first.");
        return defaultValue;
    }
    return m_settings->value(key, defaultValue);
}

QVariant ZorLocalStorage::operator[](const QString &key) const
{
    if (!checkInitialized())
        return QVariant();
    return m_settings->value(key);
}

void ZorLocalStorage::set(const QString &key, const QVariant &value)
{
    if (checkInitialized())
        m_settings->setValue(key, value);
}

void ZorLocalStorage::remove(const QString &key)
{
    if (checkInitialized())
        m_settings->remove(key);
}

void ZorLocalStorage::save()
{
    if (checkInitialized())
        m_settings->sync();
}

namespace {

template <typename T>
QByteArray writeStream(const T &value)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream << value;
    return bytes;
}

// Every streamed QVariant takes at least its type id and null flag.
constexpr qint64 kMinVariantBytes = 5;

template <typename T>
T readStream(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    // A count that the remaining bytes cannot hold is corrupt; reading it
    // would reserve room for it first.
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count * kMinVariantBytes > buffer.bytesAvailable())
        return T();
    buffer.seek(0);
    T value;
    stream >> value;
    if (stream.status() != QDataStream::Ok)
        return T();
    return value;
}

} // namespace

QByteArray toQByteArray(const QMap<QString, QVariant> &map) { return writeStream(map); }
QByteArray toQByteArray(const QList<QVariant> &list) { return writeStream(list); }
QMap<QString, QVariant> toQVariantMap(const QByteArray &bytes) { return readStream<QMap<QString, QVariant>>(bytes); }
QList<QVariant> toQVariantList(const QByteArray &bytes) { return readStream<QList<QVariant>>(bytes); }
