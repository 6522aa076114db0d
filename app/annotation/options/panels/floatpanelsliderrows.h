#pragma once

// The base of the option panels made of titled slider rows and a colour
// palette, one below the other. The setters of the panels built on it show
// a value without announcing it.

#include "floatpanel.h"

#include <QList>

class QLabel;
class QVBoxLayout;
class ZorColorPalette;
class ZorSlider;

class FloatPanelSliderRows : public FloatPanel
{
    Q_OBJECT
public:
    explicit FloatPanelSliderRows(QWidget *parent);

    ZorColorPalette *palette() const { return mPalette; }

protected:
    ZorSlider *addSliderRow(const QString &title, double minimum, double maximum, const QString &suffix = QString());
    ZorColorPalette *addPalette();
    // Shows a value on a slider (and its label) without announcing it.
    void showSliderValue(ZorSlider *slider, double value);
    void showColor(const QColor &color);
    // Shows or hides a whole row: title, slider and value.
    void setSliderRowVisible(ZorSlider *slider, bool visible);

private:
    struct Row
    {
        QLabel *title;
        ZorSlider *slider;
        QLabel *value;
        QString suffix;
    };

    QVBoxLayout *mColumn = nullptr;
    QList<Row> mRows;
    ZorColorPalette *mPalette = nullptr;
};
