#pragma once

// The eraser's options: brush or rectangle, brush width, and "Clear All",
// which asks first unless the user said not to.

#include "editactions.h"
#include "edititempencil.h"

class BtnRadioGroup;
class QPushButton;
class TrigerGraphicEditManage;

namespace EditCtrl {
class PenSizeCtrl;
}

class EraserActions : public EditActions
{
    Q_OBJECT
public:
    // Local-store flag: false clears without asking.
    static const char *const kConfirmClearAllKey;

    explicit EraserActions(QObject *parent = nullptr);

    void loadConfig() override;
    QCursor *getPreEditCursor() override { return mCursor.cursorPointer(); }
    void setActionsBar(ActionsBar *bar, int layer) override;

    QPushButton *clearAllButton() const { return mClearAllButton; }

public Q_SLOTS:
    void configSetPenWidth(double width);
    void refreshCursor();
    void onClearAllMarkClicked();

Q_SIGNALS:
    void sigClearAllMark();

private:
    void onPathModeSelected(int mode);
    bool confirmClearAll();

    TrigerGraphicEditManage *mSession = nullptr;
    EditCtrl::PenSizeCtrl *mPenSizeCtrl = nullptr;
    BtnRadioGroup *mPathModeGroup = nullptr;
    QPushButton *mClearAllButton = nullptr;
    PencilCursor mCursor;
};
