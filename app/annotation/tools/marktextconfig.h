#pragma once

// The settings of the Text tool: font, colour, outline and background of
// new text boxes, bound to their keys in the settings store.

#include "markconfigbase.h"

#include <QFont>

struct MarkTextConfig : MarkConfigBase
{
    // Stored sizes above this are taken for a mistake and reset.
    static constexpr double kLargestSize = 100;

    bool blod = true;
    bool italics = false;
    QString family;
    double size = 30;
    bool outline = true;
    QColor outlineColor = Qt::white;
    double outlineSize = 10;
    bool background = false;
    QColor backgroundColor = Qt::white;
    double backgroundRounded = 5;
    double backgroundOpacity = 100;
    double backgroundPadding = 10;
    QColor backgroundCustomColor = Qt::white;
    QColor ownColor = QColor(255, 15, 0);

    static QString name() { return QStringLiteral("Text"); }
    static QString key(const char *field);
    QString configName() const override { return name(); }
    void initConf() override;
    QColor color() const;
    QFont font() const;
    void setFont(const QFont &font);
    // A stored size above the largest becomes 72, one below the minimum 30.
    void repairSize(double minimumSize);

    void setBlod(bool value);
    void setItalics(bool value);
    void setFamily(const QString &value);
    void setSize(double value);
    void setOutline(bool value);
    void setOutlineColor(const QColor &value);
    void setOutlineSize(double value);
    void setBackground(bool value);
    void setBackgroundColor(const QColor &value);
    void setBackgroundRounded(double value);
    void setBackgroundOpacity(double value);
    void setBackgroundPadding(double value);
    void setColor(const QColor &value);
};

extern MarkTextConfig MarkTextConfigApp;
