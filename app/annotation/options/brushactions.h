#pragma once

// The base of the brush tools' options (mosaic and eraser): a brush or
// rectangle pair and the brush width, with a cursor that is the brush circle
// in free-hand mode and the cross in rectangle mode.

#include "editactions.h"
#include "edititempencil.h"

#include <functional>

class BtnRadioGroup;

namespace EditCtrl {
class PenSizeCtrl;
}

// The two settings of a brush tool's record the base reads and writes.
struct BrushRecord
{
    std::function<int()> pathMode;
    std::function<void(int)> setPathMode;
    std::function<double()> penWidth;
    std::function<void(double)> setPenWidth;
};

template <typename Config>
BrushRecord brushRecordOf(Config &config)
{
    return {[&config] { return config.pathMode; }, [&config](int mode) { config.setPathMode(mode); },
            [&config] { return config.penWidth; }, [&config](double width) { config.setPenWidth(width); }};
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
    BrushActions(QObject *parent, BrushRecord record, double cursorAlpha);

    // The brush/rectangle pair and the width, at the start of the layer.
    void addBrushControls(ActionsBar *bar, int layer);
    // Fills them from the settings; the pair's handler sets cursor and width.
    void loadBrushControls();

    int pathMode() const { return mRecord.pathMode(); }

    EditCtrl::PenSizeCtrl *mPenSizeCtrl = nullptr;
    BtnRadioGroup *mPathModeGroup = nullptr;

private:
    void onPathModeSelected(int mode);

    BrushRecord mRecord;
    PencilCursor mCursor;
    double mCursorAlpha;
};
