#pragma once

// The broken line's options: straight or curved, line style or filling, pen
// width, the arrow heads of both ends behind one "Arrow" switch, and
// colour. The switch remembers the heads it turns off; filling allows none.

#include "editactions.h"

#include <QCursor>
#include <QPointer>

class ArrowHeadComboBox;
class BtnRadioGroup;
class QPenStyleCombobox;
class QShortcut;

namespace EditCtrl {
class CheckBox;
class PenSizeCtrl;
} // namespace EditCtrl

class BrokenLineActions : public EditActions
{
    Q_OBJECT
public:
    // A pair of arrow-head types, start and end.
    struct ArrowPair
    {
        int start = 0;
        int end = 12;
    };

    explicit BrokenLineActions(QObject *parent = nullptr);
    ~BrokenLineActions() override;

    void loadConfig() override;
    QCursor *getPreEditCursor() override { return &mCursor; }
    void setActionsBar(ActionsBar *bar, int layer) override;

    ArrowPair restorePair() const { return mRestorePair; }

public Q_SLOTS:
    void configSetPenStyle(int penStyle);
    void configSetPenWidth(double width);
    void configSetColor(const QColor &color);

private:
    void onStraightCurveSelected(int mode);
    void onArrowTypeChanged(bool start, int type);
    void onArrowChecked(bool checked);
    void storeArrowType(bool start, int type);
    ArrowHeadComboBox *arrowBox(bool start) const { return start ? mStartBox : mEndBox; }
    void addTabShortcut();

    BtnRadioGroup *mStraightCurveGroup = nullptr;
    QPenStyleCombobox *mPenStyleBox = nullptr;
    EditCtrl::PenSizeCtrl *mPenSizeCtrl = nullptr;
    ZorColorPalette *mColorCtrl = nullptr;
    ArrowHeadComboBox *mStartBox = nullptr;
    ArrowHeadComboBox *mEndBox = nullptr;
    EditCtrl::CheckBox *mArrowBox = nullptr;
    ArrowPair mRestorePair;
    ArrowPair mLastArrowPair;
    QCursor mCursor;
    // Lives on the annotating view's window while these options are shown.
    QPointer<QShortcut> mTabShortcut;
};
