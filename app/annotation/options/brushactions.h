#pragma once

// The base of the brush tools' options (mosaic and eraser): a brush or
// rectangle pair and the brush width, with a cursor that is the brush circle
// in free-hand mode and the cross in rectangle mode.

#include "editactions.h"
#include "edititempencil.h"

class BtnRadioGroup;

namespace EditCtrl {
class PenSizeCtrl;
}

class BrushActions : public EditActions
{
    Q_OBJECT
public:
    QCursor *getPreEditCursor() override { return mCursor.cursorPointer(); }

public Q_SLOTS:
    void configSetPenWidth(double width);
    void refreshCursor();

protected:
    static constexpr int kRectangle = 2;

    // The brush cursor is white at `cursorAlpha`.
    BrushActions(QObject *parent, double cursorAlpha);

    // The brush/rectangle pair and the width, at the start of the layer.
    void addBrushControls(ActionsBar *bar, int layer);
    // Fills them from the settings; the pair's handler sets cursor and width.
    void loadBrushControls();

    virtual int pathMode() const = 0;
    virtual void storePathMode(int mode) = 0;
    virtual double penWidth() const = 0;
    virtual void storePenWidth(double width) = 0;

    EditCtrl::PenSizeCtrl *mPenSizeCtrl = nullptr;
    BtnRadioGroup *mPathModeGroup = nullptr;

private:
    void onPathModeSelected(int mode);

    PencilCursor mCursor;
    double mCursorAlpha;
};
