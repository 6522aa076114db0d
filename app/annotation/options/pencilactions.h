#pragma once

// The pencil's options: line style, pen width and colour; its cursor is the
// round pen of the current width and colour.

#include "editactions.h"
#include "edititempencil.h"

class QPenStyleCombobox;

namespace EditCtrl {
class PenSizeCtrl;
}

class PencilActions : public EditActions
{
    Q_OBJECT
public:
    explicit PencilActions(QObject *parent = nullptr);

    void loadConfig() override;
    QCursor *getPreEditCursor() override;
    void setActionsBar(ActionsBar *bar, int layer) override;

public Q_SLOTS:
    void configSetPenStyle(int penStyle);
    void configSetPenWidth(double width);
    void configSetColor(const QColor &color);
    void refreshCursor();

private:
    QPenStyleCombobox *mPenStyleBox = nullptr;
    EditCtrl::PenSizeCtrl *mPenSizeCtrl = nullptr;
    ZorColorPalette *mColorCtrl = nullptr;
    PencilCursor mCursor;
};
