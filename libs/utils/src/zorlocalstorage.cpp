#include "zorlocalstorage.h"

#include "zorboundedreader.h"
#include "zorinivalues_p.h"
#include "zorlogsanitizer.h"
#include "zorsavefile.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>
#include <QEvent>
#include <QFile>

ZorLocalStorage LocalStorage;

namespace {

// QSettings decodes some values with Qt's unchecked variant reader whenever it
// reads the file; values that reader must not see are dropped first.
bool dropUnreadableValues(const QString &path, const char *caller)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return true;   // nothing QSettings could read either
    QByteArray data = file.readAll();
    file.close();
    const int dropped = zorDropUnreadableIniValues(data);
    if (dropped == 0)
        return true;
    qWarning().noquote() << QStringLiteral("[%1] dropped %2 unreadable values path=%3")
                                .arg(QLatin1String(caller))
                                .arg(dropped)
                                .arg(ZorLogSanitizer::SafePathForLog(path));
    if (ZorWriteFileAtomically(path, data))
        return true;
    qWarning().noquote() << QStringLiteral("[%1] cannot rewrite the store path=%2")
                                .arg(QLatin1String(caller), ZorLogSanitizer::SafePathForLog(path));
    return false;
}

} // namespace

// QSettings reads its file again whenever it syncs, and it syncs on its own:
// after a change (a posted update request) and when it is destroyed. Every
// such read passes the check first, as the first read in init() does.
class ZorCheckedSettings : public QSettings
{
public:
    explicit ZorCheckedSettings(const QString &path) : QSettings(path, QSettings::IniFormat) {}
    // QSettings' own destructor writes what is still pending; synced here
    // first, nothing is left for it (unless the file could not be cleaned).
    ~ZorCheckedSettings() override { checkedSync("ZorLocalStorage::sync"); }

    // False when the file holds values that could not be dropped: it is then
    // not read now, and the changes stay pending.
    bool checkedSync(const char *caller)
    {
        if (!dropUnreadableValues(fileName(), caller))
            return false;
        sync();
        return true;
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return QSettings::event(event);
        checkedSync("ZorLocalStorage::sync");
        return true;
    }
};

ZorLocalStorage::ZorLocalStorage() = default;

ZorLocalStorage::~ZorLocalStorage()
{
    delete m_settings;
}

void ZorLocalStorage::init(QString path)
{
    delete m_settings;
    m_settings = nullptr;
    // A store whose unreadable values cannot be dropped stays closed.
    if (dropUnreadableValues(path, "ZorLocalStorage::init"))
        m_settings = new ZorCheckedSettings(path);
}

bool ZorLocalStorage::contains(const QString &key) const
{
    if (!m_settings) {
        qWarning("[ZorLocalStorage::contains] LocalStorage not initialized, please call init() first.");
        return false;
    }
    return m_settings->contains(key);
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

bool ZorLocalStorage::save()
{
    if (!checkInitialized())
        return false;
    if (m_settings->status() == QSettings::AccessError) {
        // QSettings keeps its first error for good. A fresh object on the same
        // file shares the unsaved changes and starts clean, so this save
        // reports its own result.
        auto *fresh = new ZorCheckedSettings(m_settings->fileName());
        delete m_settings;
        m_settings = fresh;
    }
    // Writing re-reads the file when it changed on disk since.
    if (!m_settings->checkedSync("ZorLocalStorage::save"))
        return false;
    if (m_settings->status() != QSettings::AccessError)
        return true;
    qWarning().noquote() << "[ZorLocalStorage::save] writing the store failed path="
                                + ZorLogSanitizer::SafePathForLog(m_settings->fileName());
    return false;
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

} // namespace

QByteArray toQByteArray(const QMap<QString, QVariant> &map)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    ZorBoundedReader::writeVariantMap(stream, map);
    return bytes;
}
QByteArray toQByteArray(const QList<QVariant> &list) { return writeStream(list); }
QMap<QString, QVariant> toQVariantMap(const QByteArray &bytes) { return ZorBoundedReader::readVariantMap(bytes); }
QList<QVariant> toQVariantList(const QByteArray &bytes) { return ZorBoundedReader::readVariantList(bytes); }
