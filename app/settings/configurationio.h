#pragma once

// The settings interface the screen recorder uses to declare and write its
// own "ZorMovie." settings in the program's settings store.

#include "zorconfigio.h"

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
