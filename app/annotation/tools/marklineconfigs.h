#pragma once

// The settings of the tools that draw lines: broken lines, arrows and the
// pencil, bound to their keys in the settings store. The fields' start
// values are the defaults; the setters write a key only when its value
// changes, and a colour goes to the shared colour while all tools use one.

#include "markconfigbase.h"

struct MarkBrokenLineConfig : MarkConfigBase
{
    double penWidth = 12.0;
    bool fill = false;
    int penStyle = int(Qt::SolidLine);
    int straightCurveMode = 0;
    int startArrowType = 0;
    int endArrowType = 0;
    QColor ownColor = QColor(255, 15, 0);

    static QString name() { return QStringLiteral("BrokenLine"); }
    static QString key(const char *field);
    QString configName() const override { return name(); }
    void initConf() override;
    QColor color() const;
    void setFill(bool value);
    void setPenWidth(double value);
    void setPenStyle(int value);
    void setColor(const QColor &value);
    void setStraightCurveMode(int value);
    void setStartArrowType(int value);
    void setEndArrowType(int value);
};

struct MarkArrowConfig : MarkConfigBase
{
    int lineShape = 1;
    double penWidth = 12.0;
    int penStyle = int(Qt::SolidLine);
    QColor ownColor = QColor(255, 15, 0);

    static QString name() { return QStringLiteral("Arrow"); }
    static QString key(const char *field);
    QString configName() const override { return name(); }
    void initConf() override;
    QColor color() const;
    void setPenWidth(double value);
    void setColor(const QColor &value);
    void setPenStyle(int value);
    void setLineShape(int value);
};

struct MarkPencilConfig : MarkConfigBase
{
    QColor ownColor = QColor(255, 15, 0);
    int penStyle = int(Qt::SolidLine);
    double penWidth = 16.0;

    static QString name() { return QStringLiteral("Pencil"); }
    static QString key(const char *field);
    QString configName() const override { return name(); }
    void initConf() override;
    QColor color() const;
    void setPenWidth(double value);
    void setColor(const QColor &value);
    void setPenStyle(int value);
};

extern MarkBrokenLineConfig MarkBrokenLineConfigApp;
extern MarkArrowConfig MarkArrowConfigApp;
extern MarkPencilConfig MarkPencilConfigApp;

// The colour a tool draws with: the shared one while all tools use one.
QColor markToolColor(const QColor &ownColor);
// Sends a colour to the shared colour or to the tool's own key.
void markToolSetColor(const QString &key, QColor *ownColor, const QColor &value);
