#pragma once

// The pin manager: the registry of pin kinds, pin creation from mime data
// (with the repeat rule) and from stored rows, the list of open pins, the
// restore at start-up, the history limit and the all-pins operations.

#include "pingroup.h"
#include "pinmutilselect.h"
#include "pinstackmemory.h"
#include "pinwindowroute.h"
#include "pinwindowrouteentry.h"

#include <QMap>

class PinDataItem;
class QMenu;
class PinWindow;
class PinWindowBase;

class PinWindowManager : public PinWindowRoute
{
    Q_OBJECT
public:
    static constexpr int kDisplayCheckDelayMs = 200;
    static constexpr const char *kRestoreGuard = "LoadOnScreenPinError";
    static constexpr const char *kHideAllKey = "HideAllPinWindow";
    // Where the file kind is asked; image links are downloaded there.
    static constexpr double kFileKindPriority = 2.0;

    PinWindowManager();
    ~PinWindowManager() override;

    // The registered manager, or null.
    static PinWindowManager *manager();
    // The group new pins join: the current group's id.
    static QString currentGroupId();
    PinGroupManage &pinGroupManage() { return m_pinGroupManage; }

    const QList<PinWindow *> &pinWindows() const { return m_pinWindows; }
    PinMutilSelect &mutilSelect() { return m_mutilSelect; }
    // Appends a kind after the built-in ones (tried last, never restored).
    void InstallPinWindowFunc(const PinWindowRouteEntry &entry);
    QList<PinWindowRouteEntry> routeEntries() const { return m_routeEntries; }

    QList<QWidget *> pinWindowList() const override;
    QWidget *LoadPinWindowFromMimeData(const QMimeData *data, bool *ok = nullptr) override;
    bool LoadPinWindowFromMimeDataThen(const QMimeData *data, PinMade made) override;
    QWidget *findPinWindowUnderPoint(const QPoint &globalPos) const override;
    void initPinWindow() override;
    bool restoreLastClosed() override;
    void focusTopmostVisiblePin(bool anyPin) override;
    void closeAllPinWindow() override;
    void removeAllHistoryPinWindowRecord() override;
    void removeAllPinWindowOnScreen() override;
    bool getMousePenetration(QWidget *pin) const override;
    void setMousePenetration(QWidget *pin, bool on) override;
    int displayMode(QWidget *pin) const override;
    void setDisplayMode(QWidget *pin, int mode, const QPoint &anchor) override;
    QPixmap getExportPixmap(QWidget *pin) const override;
    void destoryPinNoConfirm(QWidget *pin) override;
    void translate(QWidget *pin, bool on) override;

    // A start brings pins back quietly: shown without taking the keyboard
    // from the window the user works in.
    void initPinWindowItem(PinDataItem &row, bool fitToScreen, bool quietly = false);
    void registerPinWindow(PinWindow *pin, bool keepVisible);
    void loadHistoryPin();
    void loadOnScreenPin(bool fitToScreen, bool quietly = false);
    // Deletes the current group's closed rows beyond "MaxHistoryCount", the
    // pick made in the store writer's order (PinDataQuery::deleteClosedAfter).
    void removeOldPinWindowRecord();
    void applyDesktopPlacement();
    void refreshBorderColors();
    // Restyles every open text pin once, 100 ms after the first of a burst
    // of text-pin setting changes.
    static constexpr int kTextStyleDelayMs = 100;
    void refreshTextPinStyle();
    void scheduleEnsurePinWindowsDisplayed();
    void ensurePinWindowsDisplayed();

    // Hides every pin but this one (and the selection it belongs to), or
    // shows them all again; the new hide-all state.
    bool toggleHideOtherPins(PinWindowBase *except);
    // Raises and activates the visible pin after this one.
    void switchToNextPin(PinWindowBase *from);

    // Hiding and stacking.
    void hideAllPinWindow(bool hide, const QList<QWidget *> &except) override;
    bool isHideAllPinWindow() const override;
    static bool hideAllStored();
    void makeAllPinWindowDispaly();
    // The visible pins, front-most first.
    QList<PinWindow *> currentPinWindowStack() const;
    void restorePinWindowStack();
    QList<QWidget *> selectedWindows() const override;
    void refreshAllPinTitle();

    // Groups.
    void switchGroup(const QString &groupId);
    void removeGroup(const QString &groupId, const QString &moveToGroupId);
    void clearGroupPin(const QString &groupId);
    void movePinToGroup(int pinId, const QString &groupId);
    void movePinToNewGroup(int pinId);
    void statisticsGroup();
    PinWindow *findPinWindowByID(int pinId) const;
    void refreshPinGroupColor();
    void onSwitchGroupByAction();
    void onMovePinToGroupByAction();
    // Opens the switcher, or moves it one group on.
    void triggerPinGroupSwitch() override;
    QWidget *groupSwitchWindow() const;
    static void popupManageGroupDialog();
    static void popupCreateGroupDialog();
    // The pin menu's "Move to group" entries for one pin.
    void fillMoveToGroupMenu(QMenu *menu, PinWindow *pin);

private:
    // `later`: called with the pin of data a kind reads in the background.
    QWidget *loadPin(const QMimeData *data, bool *ok, const PinMade &later);
    void initPinWindowRoute();
    void onGroupRemovedElsewhere(const QString &id);
    void installPinHooks();
    void onPinWindowDestoryed();
    void scheduleActivation(bool anyPin);
    // Closes (or destroys) every open pin as one operation.
    void closeEveryPin(void (PinWindowBase::*close)());

    QList<PinWindowRouteEntry> m_routeEntries;
    QMap<QString, int> m_routeEntryByType;
    QList<PinWindow *> m_pinWindows;
    PinMutilSelect m_mutilSelect;
    bool m_activateScheduled = false;
    bool m_displayCheckScheduled = false;
    bool m_destroying = false;
    bool m_closingAll = false;
    PinGroupManage m_pinGroupManage;
    QList<int> m_hiddenStackOrder;
    PinStackMemory m_stackMemory;
    QList<int> m_hiddenByHideAll;
    // Spelled with "class": the window-level kinds have an enumerator of
    // the same name.
    class PinGroupWindow *m_groupSwitchWindow = nullptr;
    bool m_textStyleScheduled = false;
};
