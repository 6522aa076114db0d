#pragma once

// The pin manager: the registry of pin kinds, pin creation from mime data
// (with the repeat rule) and from stored rows, the list of open pins, the
// restore at start-up, the history limit and the all-pins operations.

#include "pinmutilselect.h"
#include "pinwindowroute.h"
#include "pinwindowrouteentry.h"

#include <QMap>

class PinDataItem;
class PinWindow;
class PinWindowBase;

class PinWindowManager : public PinWindowRoute
{
    Q_OBJECT
public:
    static constexpr int kDisplayCheckDelayMs = 200;
    static constexpr const char *kRestoreGuard = "LoadOnScreenPinError";
    // Where the file kind is asked; image links are downloaded there.
    static constexpr double kFileKindPriority = 2.0;

    PinWindowManager();
    ~PinWindowManager() override;

    // The registered manager, or null.
    static PinWindowManager *manager();
    // The group new pins join; one group until groups exist.
    static QString currentGroupId();

    const QList<PinWindow *> &pinWindows() const { return m_pinWindows; }
    PinMutilSelect &mutilSelect() { return m_mutilSelect; }
    // Appends a kind after the built-in ones (tried last, never restored).
    void InstallPinWindowFunc(const PinWindowRouteEntry &entry);
    QList<PinWindowRouteEntry> routeEntries() const { return m_routeEntries; }

    QList<QWidget *> pinWindowList() const override;
    QWidget *LoadPinWindowFromMimeData(const QMimeData *data, bool *ok = nullptr) override;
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
    void destoryPinNoConfirm(QWidget *pin) override;

    void initPinWindowItem(PinDataItem &row, bool fitToScreen);
    void registerPinWindow(PinWindow *pin, bool keepVisible);
    void loadHistoryPin();
    void loadOnScreenPin(bool fitToScreen);
    // Deletes the current group's closed rows beyond "MaxHistoryCount".
    void removeOldPinWindowRecord();
    void applyDesktopPlacement();
    void refreshBorderColors();
    // Restyles every open text pin once, 100 ms after the first of a burst
    // of text-pin setting changes.
    static constexpr int kTextStyleDelayMs = 100;
    void refreshTextPinStyle();
    void scheduleEnsurePinWindowsDisplayed();
    void ensurePinWindowsDisplayed();

    // Nothing is hidden yet: hiding the others is refused (false) and the
    // next pin is the following one in the list.
    bool toggleHideOtherPins(PinWindowBase *except);
    void switchToNextPin(PinWindowBase *from);

private:
    void initPinWindowRoute();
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
    bool m_textStyleScheduled = false;
};
