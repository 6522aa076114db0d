#pragma once

// The row of a mouse-action setting: modifier keys plus one gesture of a kind
// (0 wheel, 1 click, 2 drag), with a status glyph that reports a missing,
// forbidden or conflicting combination. Live rows re-check each other.

#include "configitemwidget.h"
#include "zorconfiguration_export.h"

#include <QList>

class QComboBox;
class QLabel;
class MultiSelectComboBox;

namespace KvConf {

class ZORCONFIGURATION_EXPORT ConfWidgetMouseAction : public ConfigItemWidget
{
    Q_OBJECT
public:
    ConfWidgetMouseAction(ConfItem *item, QWidget *parent, int kind);
    ~ConfWidgetMouseAction() override;

    void loadConf() override;
    void onCurrentIndexChanged();
    void refreshConflictState();
    static void refreshAllConflictState();
    // Click and double click of the left, right and middle buttons count as one gesture.
    static int norm(int value);

    int value() const { return mValue; }
    QComboBox *gestureList() const { return mGestureList; }
    MultiSelectComboBox *modifierList() const { return mModifierList; }
    QLabel *statusLabel() const { return mStatusLabel; }

    static QList<ConfWidgetMouseAction *> sConflictList;

private:
    bool inSameGroup(const ConfWidgetMouseAction *other) const;

    int mValue = 0;
    QComboBox *mGestureList = nullptr;
    MultiSelectComboBox *mModifierList = nullptr;
    QLabel *mStatusLabel = nullptr;
    bool mModifierRequired = false;
};

} // namespace KvConf
