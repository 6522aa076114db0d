#pragma once

// The spotlight's options: rectangle or ellipse, and the look of the one
// mask the session shares (opacity, outline and its width and colour),
// which changes at once on the mask as well as in the settings.

#include "editactions.h"

#include <QCursor>

#include <functional>

class BtnRadioGroup;
class EditItemHighLightTypeParams;
class FloatPanelHighLightStroke;
class IconButtonWithFloatPanel;
class QLabel;
class QWheelEvent;
class TrigerGraphicEditManage;
class ZorSlider;

namespace EditCtrl {
class CheckBox;
class SizeCtrl;
} // namespace EditCtrl

class HighLightActions : public EditActions
{
    Q_OBJECT
public:
    explicit HighLightActions(QObject *parent = nullptr);

    void loadConfig() override;
    QCursor *getPreEditCursor() override { return &mCursor; }
    bool applyPickedColor(const QColor &color) override;
    void setActionsBar(ActionsBar *bar, int layer) override;

    // The mask's look becomes the settings the controls start from.
    void saveTypeParamsToConfig();

public Q_SLOTS:
    void configSetOpacity(double opacity);
    void configSetStroke(bool stroke);
    void configSetStrokeWidth(double width);
    void configSetStrokeColor(const QColor &color);

private:
    void setRectEllipseGroup(ActionsBar *bar, int layer);
    void onWheel(QWheelEvent *event);
    void updateMask(const std::function<void(EditItemHighLightTypeParams *)> &change);

    BtnRadioGroup *mShapeGroup = nullptr;
    ZorSlider *mOpacitySlider = nullptr;
    QLabel *mPercentLabel = nullptr;
    QCursor mCursor;
    TrigerGraphicEditManage *mSession = nullptr;
    EditCtrl::SizeCtrl *mStrokeWidthCtrl = nullptr;
    FloatPanelHighLightStroke *mStrokePanel = nullptr;
    IconButtonWithFloatPanel *mRectButton = nullptr;
    EditCtrl::CheckBox *mStrokeBox = nullptr;
};
