#pragma once

// The eraser's options: brush or rectangle, brush width, and "Clear All",
// which asks first unless the user said not to.

#include "brushactions.h"

class QPushButton;
class TrigerGraphicEditManage;

class EraserActions : public BrushActions
{
    Q_OBJECT
public:
    // Local-store flag: false clears without asking.
    static const char *const kConfirmClearAllKey;

    explicit EraserActions(QObject *parent = nullptr);

    void loadConfig() override;
    void setActionsBar(ActionsBar *bar, int layer) override;

    QPushButton *clearAllButton() const { return mClearAllButton; }

public Q_SLOTS:
    void onClearAllMarkClicked();

Q_SIGNALS:
    void sigClearAllMark();

private:
    bool confirmClearAll();

    TrigerGraphicEditManage *mSession = nullptr;
    QPushButton *mClearAllButton = nullptr;
};
