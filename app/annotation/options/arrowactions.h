#pragma once

// The arrow's options: arrow shape, line style, pen width and colour; its
// cursor is the cross.

#include "editactions.h"

#include <QCursor>

class QLineShapeComboBox;
class QPenStyleCombobox;

namespace EditCtrl {
class PenSizeCtrl;
}

class ArrowActions : public EditActions
{
    Q_OBJECT
public:
    explicit ArrowActions(QObject *parent = nullptr);

    void loadConfig() override;
    QCursor *getPreEditCursor() override { return &mCursor; }
    void setActionsBar(ActionsBar *bar, int layer) override;

public Q_SLOTS:
    void configSetLineShape(int lineShape);
    void configSetPenStyle(int penStyle);
    void configSetPenWidth(double width);
    void configSetColor(const QColor &color);

private:
    QLineShapeComboBox *mLineShapeBox = nullptr;
    QPenStyleCombobox *mPenStyleBox = nullptr;
    EditCtrl::PenSizeCtrl *mPenSizeCtrl = nullptr;
    ZorColorPalette *mColorCtrl = nullptr;
    QCursor mCursor;
};
