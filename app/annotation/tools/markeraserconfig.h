#pragma once

// The settings of the Eraser tool: free strokes or rectangles, and their size.

#include "markconfigbase.h"

struct MarkEraserConfig : MarkConfigBase
{
    double rectRoundRadius = 0.0;
    double penWidth = 12.0;
    int pathMode = 1;

    static QString name() { return QStringLiteral("Eraser"); }
    static QString key(const char *field);
    QString configName() const override { return name(); }
    void initConf() override;
    void setRectRoundRadius(double value);
    void setPenWidth(double value);
    void setPathMode(int value);
};

extern MarkEraserConfig MarkEraserConfigApp;
