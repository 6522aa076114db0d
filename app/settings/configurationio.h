#pragma once

// The settings interface the screen recorder uses to declare and write its
// own "ZorMovie." settings in the program's settings store.

#include <QColor>
#include <QFont>
#include <QString>

// The recorder's side of the hand-over; the order of the operations is its
// layout and must not change.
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

// Forwards every operation unchanged to the settings store; keeps no state.
class ConfigurationIO final : public ZorConfigIO
{
public:
    void addInt(const QString &key, int *variable) override;
    void setInt(const QString &key, int value) override;
    void addBool(const QString &key, bool *variable) override;
    void setBool(const QString &key, bool value) override;
    void addColor(const QString &key, QColor *variable) override;
    void setColor(const QString &key, const QColor &value) override;
    void addDouble(const QString &key, double *variable) override;
    void setDouble(const QString &key, double value) override;
    void addFont(const QString &key, QFont *variable) override;
    void setFont(const QString &key, const QFont &value) override;
};

// Created by the settings start-up; lives for the program's lifetime.
extern ConfigurationIO *gConfigurationIO;
