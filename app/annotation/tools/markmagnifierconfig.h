#pragma once

// The settings of the Magnifier tool, bound to their keys in the settings
// store. The fields' start values are the defaults; the setters write a key
// only when its value changes.

#include "markconfigbase.h"

struct MarkMagnifierConfig : MarkConfigBase
{
    double penWidth = 2.0;
    int pathMode = 3;
    double rectRoundRadius = 0.0;
    bool eraserMark = true;
    bool showShadow = false;
    QColor ownStrokeColor = QColor(255, 15, 0);
    double magnificationValue = 1.5;
    int zoomType = 1;
    int linkType = 0;

    static QString name() { return QStringLiteral("Magnifier"); }
    static QString key(const char *field);
    QString configName() const override { return name(); }
    void initConf() override;
    // The shared colour while all tools use one.
    QColor strokeColor() const;
    void setPenWidth(double value);
    void setPathMode(int value);
    void setRectRoundRadius(double value);
    void setEraserMark(bool value);
    void setShowShadow(bool value);
    void setStrokeColor(const QColor &value);
    void setMagnificationValue(double value);
    void setZoomType(int value);
    void setLinkType(int value);
};

extern MarkMagnifierConfig MarkMagnifierConfigApp;
MarkMagnifierConfig &markMagnifierConfig();
