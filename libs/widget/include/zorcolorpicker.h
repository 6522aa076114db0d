#pragma once

// The colour picker dialog: a saturation/value panel, hue and opacity
// sliders, a screen pick button, the entry fields of one colour model (Hex,
// RGB or HSV, remembered between runs) and Confirm / Cancel.

#include "zorwidget_export.h"

#include <QColor>
#include <QColorDialog>
#include <QDialog>

#include <memory>

class QSpinBox;
struct ZorColorPickerForm;
class ZorColorPickerPrivate;

class ZORWIDGET_EXPORT ZorColorPicker : public QDialog
{
    Q_OBJECT
public:
    explicit ZorColorPicker(const QColor &initial, QWidget *parent = nullptr);
    ~ZorColorPicker() override;

    QColor getColor() const;
    void setColor(const QColor &color);
    void setOptions(QColorDialog::ColorDialogOptions options);
    void setSlotBlock(bool block);

    void updateQSS();
    void initColorTypeCheckbox();
    void onColorTypeChange();
    void refreshEdtColorValue();
    void onHsvSaturationValueChange();
    void onHueValueChange(double hue);
    void setOpacityValue(int opacity);
    void onColorEdtValueChanged();
    void onAcceptRequested();
    void togglePickScreenColor();
    void onPickScreenColorFinish();

signals:
    void currentColorChanged(const QColor &color);

private:
    friend class ZorColorPickerPrivate;
    std::unique_ptr<ZorColorPickerForm> ui;
    std::unique_ptr<ZorColorPickerPrivate> d;
    QColor m_lastEmitted;
};

// Sets the value without the spin box's signals.
ZORWIDGET_EXPORT void setEdtColorValue(QSpinBox *edit, int value);
