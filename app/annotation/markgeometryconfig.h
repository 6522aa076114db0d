#pragma once

// The settings of the Geometry tool and the colour shared by all tools,
// bound to their keys in the settings store. The fields' start values are
// the defaults; the setters write a key only when its value changes.

#include <QColor>
#include <QString>

struct MarkCommonConfig
{
    static const QString kColorKey;
    QColor color = QColor(216, 74, 47);

    void loadConfig();
    void setColor(const QColor &value);
};

struct MarkGeometryConfig
{
    int pathMode = 2;
    double penWidth = 12.0;
    double rectRoundRadius = 0.0;
    int penStyle = int(Qt::SolidLine);
    QColor ownColor = QColor(255, 15, 0);
    bool filling = false;

    static QString name() { return QStringLiteral("Geometry"); }
    static QString key(const char *field);
    void loadConfig();
    // The shared colour while all tools use one.
    QColor color() const;
    void setPathMode(int value);
    void setPenWidth(double value);
    void setRectRoundRadius(double value);
    void setPenStyle(int value);
    void setColor(const QColor &value);
    void setFilling(bool value);
};

MarkCommonConfig &markCommonConfig();
MarkGeometryConfig &markGeometryConfig();
