#pragma once

// The highlighter's options: free-hand or rectangle marks, pen width, blend
// mode and its own colour (never the one the other tools share).

#include "editactions.h"
#include "edititempencil.h"

#include <QVariant>

class BtnRadioGroup;
class ZorComboBox;

namespace EditCtrl {
class PenSizeCtrl;
}

class MarkerActions : public EditActions
{
    Q_OBJECT
public:
    // The pen cursor shows the colour at this alpha.
    static constexpr double kCursorAlpha = 0.65;

    explicit MarkerActions(QObject *parent = nullptr);

    void loadConfig() override;
    QCursor *getPreEditCursor() override;
    void setActionsBar(ActionsBar *bar, int layer) override;

public Q_SLOTS:
    void configSetPenWidth(double width);
    void configSetMarkerBlendMode(int mode);
    void configSetColor(const QColor &color);
    void refreshCursor();

private:
    void onPathModeSelected(const QVariant &value);

    EditCtrl::PenSizeCtrl *mPenSizeCtrl = nullptr;
    ZorColorPalette *mColorCtrl = nullptr;
    BtnRadioGroup *mPathModeGroup = nullptr;
    ZorComboBox *mBlendModeBox = nullptr;
    PencilCursor mCursor;
};
