#pragma once

// The settings of the automatic mosaic: how its generated items cover the
// chosen objects, and whether the overlay picks all copies of an object.

#include "markconfigbase.h"

struct MarkAutoMosaicConfig : MarkConfigBase
{
    int mosaicMode = 0;
    double mosaicStrength = 5.0;
    double blurStrength = 10.0;
    bool syncEnabled = true;

    static QString name() { return QStringLiteral("AutoMosaic"); }
    static QString key(const char *field);
    QString configName() const override { return name(); }
    void initConf() override;
    // Only 0 (mosaic) and 1 (blur) are modes; anything else reads as 0.
    int effectiveMode() const { return mosaicMode == 1 ? 1 : 0; }
    void setMosaicMode(int value);
    void setMosaicStrength(double value);
    void setBlurStrength(double value);
    void setSyncEnabled(bool value);
};

extern MarkAutoMosaicConfig MarkAutoMosaicConfigApp;
