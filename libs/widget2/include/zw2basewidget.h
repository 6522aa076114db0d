#pragma once

// Base of the kit's widgets: the metric unit (pixel ratio), the colour record
// and the animation switch, with hooks for ratio and theme changes.

#include "zorwidget2_export.h"
#include "zw2semantictheme.h"

#include <QWidget>

namespace ZorWidget2 {

class ZORWIDGET2_EXPORT BaseWidget : public QWidget
{
    Q_OBJECT
public:
    explicit BaseWidget(QWidget *parent = nullptr);

    double PixelRatio() const;
    const SemanticTheme &ColorTheme() const;
    bool AnimationEnable() const;

    void refreshTheme();
    void refreshPixelRatioMetrics();
    // Tree walks; the theme walk does not enter nested base windows.
    static void refreshTheme(QWidget *widget);
    static void refreshPixelRatioMetrics(QWidget *widget);

protected:
    virtual void onPixelRatioChanged() {}
    virtual void onThemeChanged() {}
};

} // namespace ZorWidget2
