#pragma once

// The settings of the Geometry tool, bound to their keys in the settings
// store. The fields' start values are the defaults; the setters write a key
// only when its value changes.

#include "markconfigbase.h"

struct MarkGeometryConfig : MarkConfigBase
{
    int pathMode = 2;
    double penWidth = 12.0;
    double rectRoundRadius = 0.0;
    int penStyle = int(Qt::SolidLine);
    QColor ownColor = QColor(255, 15, 0);
    bool filling = false;

    static QString name() { return QStringLiteral("Geometry"); }
    static QString key(const char *field);
    QString configName() const override { return name(); }
    void initConf() override;
    // The shared colour while all tools use one.
    QColor color() const;
    void setPathMode(int value);
    void setPenWidth(double value);
    void setRectRoundRadius(double value);
    void setPenStyle(int value);
    void setColor(const QColor &value);
    void setFilling(bool value);
};

extern MarkGeometryConfig MarkGeometryConfigApp;
MarkGeometryConfig &markGeometryConfig();
