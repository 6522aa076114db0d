#pragma once

// Builders of a tool's option layer: each makes one control (or one pair of
// buttons), styles it alike for every tool, adds it to the layer and returns
// it, so the tool's option object connects it to its settings record.

#include <QChar>
#include <QColor>
#include <QObject>
#include <QString>

#include <functional>

class ActionsBar;
class BtnRadioGroup;
class EditActions;
class FloatPanelRoundRadius;
class IconButtonWithFloatPanel;
class PenWidthCtrl;
class QLabel;
class QLineShapeComboBox;
class QPenStyleCombobox;
class QPushButton;
class ZorColorPalette;
class ZorComboBox;
class ZorFontComboBox;

namespace EditCtrl {
class MagnificationSizeCtrl;
class PenSizeCtrl;
class RoundedSizeCtrl;
} // namespace EditCtrl

// Sends the rectangle button's wheel to its corner radius panel.
class RectButtonWheelEventFilter : public QObject
{
    Q_OBJECT
public:
    RectButtonWheelEventFilter(FloatPanelRoundRadius *panel, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FloatPanelRoundRadius *mPanel;
};

QLineShapeComboBox *addLineShapeComboBox(ActionsBar *bar, int layer);
QPenStyleCombobox *addPenStyleCombobox(ActionsBar *bar, int layer, bool offerFilling);
// "BrokenLine" 0, "Curve" 1.
BtnRadioGroup *addStraightCurveMode(ActionsBar *bar, int layer);
PenWidthCtrl *addPenWithCtrl(ActionsBar *bar, int layer);
ZorComboBox *addFontSizeCombox(ActionsBar *bar, int layer);
ZorFontComboBox *addFontFamilyCombox(ActionsBar *bar, int layer, bool addIconLabel, QLabel **iconLabel = nullptr);
EditCtrl::PenSizeCtrl *addPenSizeCtrl(ActionsBar *bar, int layer);
EditCtrl::RoundedSizeCtrl *addRoundedSizeCtrl(ActionsBar *bar, int layer);
EditCtrl::MagnificationSizeCtrl *addMagnificationSizeCtrl(ActionsBar *bar, int layer);
// The marker keeps a palette of its own; every other tool shares one.
ZorColorPalette *addColorCtrl(ActionsBar *bar, int layer, EditActions *actions, bool markerPalette);
// "Rectangle" 2 and the pencil with `pencilValue`.
BtnRadioGroup *addPenRectGroup(ActionsBar *bar, int layer, int pencilValue);
IconButtonWithFloatPanel *createRectButtonWithRoundRadius(QWidget *parent,
                                                          std::function<void(double)> onRadiusChanged,
                                                          std::function<double()> currentRadius);
// "Multiply" 0, "Translucent" 1.
ZorComboBox *addMarkBlendModeComboBox(ActionsBar *bar, int layer);
QPushButton *addIconTextButton(ActionsBar *bar, int layer, QChar glyph, const QString &text, const QColor &color,
                               const QString &toolTip);
