#pragma once

// The settings of the Mosaic tool: the shape it draws, and what the covered
// area shows (blocks, blur or the erased background) with which strength.

#include "markconfigbase.h"

struct MarkMosaicConfig : MarkConfigBase
{
    enum Mode { MosaicMode = 0, BlurMode = 1, SmartEraseMode = 2 };

    double rectRoundRadius = 0.0;
    double penWidth = 12.0;
    int pathMode = 1;
    int mosaicMode = MosaicMode;
    double mosaicStrength = 5.0;
    double blurStrength = 10.0;

    static QString name() { return QStringLiteral("Mosaic"); }
    static QString key(const char *field);
    QString configName() const override { return name(); }
    void initConf() override;
    void setRectRoundRadius(double value);
    void setPenWidth(double value);
    void setPathMode(int value);
    void setMosaicMode(int value);
    void setMosaicStrength(double value);
    void setBlurStrength(double value);
};

extern MarkMosaicConfig MarkMosaicConfigApp;
