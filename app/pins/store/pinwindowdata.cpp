#include "pinwindowdata.h"

#include "zorboundedreader.h"
#include "zorlogsanitizer.h"
#include "zorsavefile.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

template <typename T>
T typed(const QVariantMap &values, const QString &key, const T &defaultValue)
{
    auto it = values.constFind(key);
    return it == values.cend() ? defaultValue : it->value<T>();
}

} // namespace

bool PinWindowData::sameNumber(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return std::fabs(a - b) <= 1e-12;
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

bool PinWindowData::load(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        qCritical().noquote() << ZorLogSanitizer::SafePathForLog(path) << "Not exist!";
        return false;
    }
    // A link in the pin's place is no pin record of the program's own.
    if (!ZorPathFreeOfLinks(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical().noquote() << "can't open config file" << ZorLogSanitizer::SafePathForLog(path);
        return false;
    }
    m_values = ZorBoundedReader::readVariantMap(file.readAll(), QDataStream::Qt_5_15);
    m_jsonMakers.clear();
    if (m_values.isEmpty()) {
        qCritical().noquote() << "[PinWindowData::load] damaged or empty meta file"
                              << ZorLogSanitizer::SafePathForLog(path);
        return false;
    }
    // What was set before is gone; the values are the file's own, so a
    // restored pin does not write every meta file back at start-up.
    m_dirty = false;
    return true;
}

bool PinWindowData::save(const QString &path)
{
    if (!m_dirty || m_noStore)
        return true;
    QString reason;
    if (!ZorWriteFileAtomically(path, toBytes(), &reason)) {
        qCritical().noquote() << "can't write config file" << ZorLogSanitizer::SafePathForLog(path)
                              << ZorLogSanitizer::SafeTextForLog(reason);
        return false;
    }
    m_dirty = false;
    return true;
}

QByteArray PinWindowData::toBytes() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream.setVersion(QDataStream::Qt_5_15);
    if (m_jsonMakers.isEmpty()) {
        ZorBoundedReader::writeVariantMap(stream, m_values);
        return bytes;
    }
    QVariantMap values = m_values;
    for (auto it = m_jsonMakers.cbegin(); it != m_jsonMakers.cend(); ++it)
        values.insert(it.key(), QVariant::fromValue<ImageBorderParams>(it.value()()));
    ZorBoundedReader::writeVariantMap(stream, values);
    return bytes;
}

QStringList PinWindowData::getRelateFiles() const
{
    return typed<QStringList>(m_values, QString::fromLatin1(kRelateFiles), {});
}

void PinWindowData::markDirty()
{
    m_dirty = true;
    m_onChange();
}

void PinWindowData::addRelateFile(const QString &path)
{
    QStringList files = getRelateFiles();
    if (files.contains(path))
        return;
    files.append(path);
    m_values.insert(QString::fromLatin1(kRelateFiles), files);
    markDirty();
}

void PinWindowData::remove(const QString &key)
{
    const bool made = m_jsonMakers.remove(key) > 0;
    if (m_values.remove(key) > 0 || made)
        markDirty();
}

template <typename T, typename Equal>
void PinWindowData::setTyped(const QString &key, const T &value, Equal equal)
{
    auto it = m_values.constFind(key);
    if (it != m_values.cend() && it->isValid() && equal(it->value<T>(), value))
        return;
    m_values.insert(key, QVariant::fromValue(value));
    markDirty();
}

template <typename T>
void PinWindowData::setExact(const QString &key, const T &value)
{
    setTyped(key, value, [](const T &a, const T &b) { return a == b; });
}

QRect PinWindowData::getRect(const QString &key) const { return typed<QRect>(m_values, key, {}); }
void PinWindowData::setRect(const QString &key, const QRect &rect) { setExact(key, rect); }

QRectF PinWindowData::getRectF(const QString &key) const { return typed<QRectF>(m_values, key, QRectF(0, 0, 0, 0)); }
void PinWindowData::setRectF(const QString &key, const QRectF &rect)
{
    setTyped(key, rect, [](const QRectF &a, const QRectF &b) {
        return sameNumber(a.x(), b.x()) && sameNumber(a.y(), b.y()) && sameNumber(a.width(), b.width())
            && sameNumber(a.height(), b.height());
    });
}

bool PinWindowData::getBool(const QString &key, bool defaultValue) const { return typed(m_values, key, defaultValue); }
void PinWindowData::setBool(const QString &key, bool value) { setExact(key, value); }

int PinWindowData::getInt(const QString &key, int defaultValue) const { return typed(m_values, key, defaultValue); }
void PinWindowData::setInt(const QString &key, int value) { setExact(key, value); }

double PinWindowData::getDouble(const QString &key, double defaultValue) const
{
    return typed(m_values, key, defaultValue);
}
void PinWindowData::setDouble(const QString &key, double value) { setTyped(key, value, &PinWindowData::sameNumber); }

QString PinWindowData::getString(const QString &key) const { return typed<QString>(m_values, key, {}); }
void PinWindowData::setString(const QString &key, const QString &value) { setExact(key, value); }

QPoint PinWindowData::getPoint(const QString &key, const QPoint &defaultValue) const
{
    return typed(m_values, key, defaultValue);
}
void PinWindowData::setPoint(const QString &key, const QPoint &value) { setExact(key, value); }

QPointF PinWindowData::getPointF(const QString &key) const { return typed<QPointF>(m_values, key, {}); }
void PinWindowData::setPointF(const QString &key, const QPointF &value)
{
    setTyped(key, value, [](const QPointF &a, const QPointF &b) { return sameNumber(a.x(), b.x()) && sameNumber(a.y(), b.y()); });
}

QSizeF PinWindowData::getSizeF(const QString &key, const QSizeF &defaultValue) const
{
    return typed(m_values, key, defaultValue);
}
void PinWindowData::setSizeF(const QString &key, const QSizeF &value)
{
    setTyped(key, value, [](const QSizeF &a, const QSizeF &b) {
        return sameNumber(a.width(), b.width()) && sameNumber(a.height(), b.height());
    });
}
void PinWindowData::setSize(const QString &key, const QSize &value) { setExact(key, value); }

QTransform PinWindowData::getTransform(const QString &key) const { return typed<QTransform>(m_values, key, {}); }
void PinWindowData::setTransform(const QString &key, const QTransform &value) { setExact(key, value); }

QColor PinWindowData::getColor(const QString &key) const { return typed<QColor>(m_values, key, {}); }
void PinWindowData::setColor(const QString &key, const QColor &value) { setExact(key, value); }

QJsonObject PinWindowData::getJsonObject(const QString &key) const
{
    const auto made = m_jsonMakers.constFind(key);
    if (made != m_jsonMakers.cend())
        return made.value()();
    return typed<ImageBorderParams>(m_values, key, {});
}
void PinWindowData::setJsonObject(const QString &key, const QJsonObject &value)
{
    if (m_jsonMakers.remove(key) > 0)
        markDirty();
    setExact<ImageBorderParams>(key, value);
}
void PinWindowData::setJsonObjectMaker(const QString &key, std::function<QJsonObject()> make, bool changed)
{
    m_values.remove(key);
    m_jsonMakers.insert(key, std::move(make));
    if (changed)
        markDirty();
}

ColorMatrix PinWindowData::getColorMatrix(const QString &key) const { return typed<ColorMatrix>(m_values, key, {}); }
void PinWindowData::setColorMatrix(const QString &key, const ColorMatrix &value) { setExact(key, value); }
