#pragma once

// A pin's named values, kept in its meta file in the Data folder and read
// back when the pin is restored. Setters compare before they store, so a
// drag that repeats the same values does not rewrite the file.

#include "pinchangehook.h"
#include "zorstreamtypes.h"

#include <QColor>
#include <QJsonObject>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QTransform>
#include <QVariantMap>

#include <functional>

class PinWindowData
{
public:
    static constexpr const char *kRelateFiles = "PinWindowDataRelateFiles";

    // Replaces the values by the file's; damage leaves them empty, a missing
    // or unreadable file leaves them as they were. The dirty flag stays.
    bool load(const QString &path);
    // Writes only when dirty and storable, replacing the file atomically; a
    // failed write keeps the values dirty.
    bool save(const QString &path);
    // The meta file's content for the values as they are.
    QByteArray toBytes() const;

    bool isDirty() const { return m_dirty; }
    // Called after each change that makes the values dirty (not for a copy).
    void setOnChange(std::function<void()> call) { m_onChange.set(std::move(call)); }
    // The values are in a write of their own now (a queued copy).
    void markSaved() { m_dirty = false; }
    void setNoStore(bool noStore) { m_noStore = noStore; }
    bool isNoStore() const { return m_noStore; }
    // The values held as they are; a value with a maker is not among them.
    const QVariantMap &values() const { return m_values; }

    QStringList getRelateFiles() const;
    void addRelateFile(const QString &path);

    bool contains(const QString &key) const { return m_values.contains(key) || m_jsonMakers.contains(key); }
    void remove(const QString &key);

    QRect getRect(const QString &key) const;
    void setRect(const QString &key, const QRect &rect);
    QRectF getRectF(const QString &key) const;
    void setRectF(const QString &key, const QRectF &rect);
    bool getBool(const QString &key, bool defaultValue = false) const;
    void setBool(const QString &key, bool value);
    int getInt(const QString &key, int defaultValue = 0) const;
    void setInt(const QString &key, int value);
    double getDouble(const QString &key, double defaultValue = 0.0) const;
    void setDouble(const QString &key, double value);
    QString getString(const QString &key) const;
    void setString(const QString &key, const QString &value);
    QPoint getPoint(const QString &key, const QPoint &defaultValue) const;
    void setPoint(const QString &key, const QPoint &value);
    QPointF getPointF(const QString &key) const;
    void setPointF(const QString &key, const QPointF &value);
    QSizeF getSizeF(const QString &key, const QSizeF &defaultValue) const;
    void setSizeF(const QString &key, const QSizeF &value);
    void setSize(const QString &key, const QSize &value);
    QTransform getTransform(const QString &key) const;
    void setTransform(const QString &key, const QTransform &value);
    QColor getColor(const QString &key) const;
    void setColor(const QString &key, const QColor &value);
    // Stored as the registered type "ImageBorderParams".
    QJsonObject getJsonObject(const QString &key) const;
    void setJsonObject(const QString &key, const QJsonObject &value);
    // A document its owner holds in another form: made only when read or
    // written, so a large one (a pin's recognised text) is not held twice.
    // Stored exactly as setJsonObject stores it. `changed` false: the value
    // is the one already there (taken over after a load), nothing to write.
    void setJsonObjectMaker(const QString &key, std::function<QJsonObject()> make, bool changed = true);
    ColorMatrix getColorMatrix(const QString &key) const;
    void setColorMatrix(const QString &key, const ColorMatrix &value);

    // The fuzzy number rule of the setters: relative 1e-12, absolute near zero.
    static bool sameNumber(double a, double b);

private:
    template <typename T, typename Equal>
    void setTyped(const QString &key, const T &value, Equal equal);
    template <typename T>
    void setExact(const QString &key, const T &value);
    void markDirty();

    QVariantMap m_values;
    QMap<QString, std::function<QJsonObject()>> m_jsonMakers;
    bool m_dirty = false;
    bool m_noStore = false;
    PinChangeHook m_onChange;
};
