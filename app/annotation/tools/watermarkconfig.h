#pragma once

// The settings of the Watermark tool: the text (empty: no watermark), its
// look, and where it goes (tiled over the area or in one of seven places).
// Size, spacing and opacity may arrive out of range from an edited or synced
// settings file; readers take them through the clamped accessors.

#include "markconfigbase.h"

struct WatermarkConfig : MarkConfigBase
{
    QString text;
    QColor color = QColor(255, 15, 0);
    QString fontFamily;
    double fontSize = 18.0;
    double angle = 315.0;
    double gap = 20.0;
    double opacity = 30.0;
    int position = 0;
    bool outline = false;

    // The option panel's ranges.
    static constexpr double kMinFontSize = 8;
    static constexpr double kMaxFontSize = 80;
    static constexpr double kMinGap = 0;
    static constexpr double kMaxGap = 100;
    static constexpr double kMinOpacity = 10;
    static constexpr double kMaxOpacity = 100;

    static QString name() { return QStringLiteral("Watermark"); }
    static QString key(const char *field);
    QString configName() const override { return name(); }
    void initConf() override;

    // The colour in effect: the shared one while all tools use one.
    QColor colorInEffect() const;
    static double clampFontSize(double value);
    static double clampGap(double value);
    static double clampOpacity(double value);

    void setText(const QString &value);
    void setColor(const QColor &value);
    void setFontSize(double value);
    void setFontFamily(const QString &value);
    void setAngle(double value);
    void setGap(double value);
    void setOpacity(double value);
    void setPosition(int value);
    void setOutline(bool value);
};

extern WatermarkConfig WatermarkConfigApp;
