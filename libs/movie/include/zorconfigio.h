#pragma once

// The settings interface through which the recorder library declares and
// writes its own settings in the program's settings store.

#include <QColor>
#include <QFont>
#include <QString>

// The order of the operations is the interface's layout and must not change.
class ZorConfigIO
{
public:
    virtual void addInt(const QString &key, int *variable) = 0;
    virtual void setInt(const QString &key, int value) = 0;
    virtual void addBool(const QString &key, bool *variable) = 0;
    virtual void setBool(const QString &key, bool value) = 0;
    virtual void addColor(const QString &key, QColor *variable) = 0;
    virtual void setColor(const QString &key, const QColor &value) = 0;
    virtual void addDouble(const QString &key, double *variable) = 0;
    virtual void setDouble(const QString &key, double value) = 0;
    virtual void addFont(const QString &key, QFont *variable) = 0;
    virtual void setFont(const QString &key, const QFont &value) = 0;

protected:
    ~ZorConfigIO() = default;
};
