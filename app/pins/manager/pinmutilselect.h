#pragma once

// The pins the user selected together (in selection order), with their
// selection marks. With two or more selected, a drag, zoom, opacity or reset
// on one passes on to the others, and the selection's menu saves, locks,
// groups, arranges, closes or destroys them as one. Held in memory only.

#include "pinarrange.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class PinWindow;
class PinWindowBase;
class QMenu;
class QMouseEvent;
class QScreen;
class QWidget;
class SelectedGraphicsItem;

class PinMutilSelect : public QObject
{
    Q_OBJECT
public:
    static constexpr double kRatioTolerance = 0.01;
    static constexpr const char *kCloseConfirmKey = "MultiSelectCloseConfirm";
    static constexpr const char *kDestoryConfirmKey = "MultiSelectDestoryConfirm";
    static constexpr const char *kNegativeSpacingKey = "MultiSelectNegativeSpacingConfirm";

    PinMutilSelect();
    ~PinMutilSelect() override;

    void addPinWindow(PinWindowBase *pin);
    void removePinWindow(PinWindowBase *pin);
    void togglePinWindow(PinWindowBase *pin);
    bool isContains(const PinWindowBase *pin) const;
    int count() const;
    QList<PinWindow *> selectedWindows() const;
    void clear();
    void updateWindowSelectedIndicator(PinWindow *pin, bool selected);
    SelectedGraphicsItem *indicatorOf(PinWindow *pin) const { return m_indicators.value(pin); }
    void removeInvalidWindows();

    QScreen *currentOperationScreen(PinWindow *pin) const;
    QList<PinWindow *> selectedWindowsOnScreen(const QScreen *screen);

    // The joint drag: the others follow the dragged pin by whole pixels.
    void onMousePressEvent(PinWindowBase *pin, QMouseEvent *event);
    void onMouseMoveEvent(PinWindowBase *pin, QMouseEvent *event);
    void onMouseReleaseEvent(PinWindowBase *pin, QMouseEvent *event);
    bool isDragging() const { return m_dragging; }
    PinWindow *dragSrcWindow() const { return m_dragSrcWindow; }

    void syncScale(PinWindowBase *pin, double step, int anchorMode);
    void syncOpacity(PinWindowBase *pin, double step);
    void syncResetScaleAndOpacity(PinWindowBase *pin);
    void lockAllSelected(bool locked);
    // The number of images saved.
    int saveAllSelectedImages();
    void moveAllSelectedToGroup(const QString &groupId);
    void moveAllSelectedToNewGroup();
    bool closeAllSelected(PinWindowBase *pin);
    bool destoryAllSelected(PinWindowBase *pin);

    QMenu *createMutilSelectMenu(QWidget *widget);
    void popupMutilSelectMenu(const QPoint &globalPos, QWidget *widget);
    void initAlignMenu(QMenu *menu, PinWindow *reference);
    void initMoveToGroupMenu(QMenu *menu);

    void applySelectedWindowsArrangement(PinWindow *reference, ArrangeMode mode);
    void alignSelectedWindows(PinWindow *reference, ArrangeMode mode);
    void distributeSelectedWindows(PinWindow *reference, ArrangeMode mode);
    void compactLayoutSelectedWindows(PinWindow *reference);

    // Test seam: the folder the save asks for.
    using FolderAsker = std::function<QString()>;
    static void setFolderAskerForTests(FolderAsker asker);

public Q_SLOTS:
    void onMoveToGroupByAction();
    void setPinGroupMenu();

private:
    // The confirmation of close all or destroy all; true to go on.
    bool confirmAll(bool destroy);

    QList<QPointer<PinWindow>> m_selectedWindows;
    QMap<PinWindow *, SelectedGraphicsItem *> m_indicators;
    bool m_dragging = false;
    QPoint m_dragStartPos;
    QMap<PinWindow *, QPoint> m_dragStartWindowPos;
    PinWindow *m_dragSrcWindow = nullptr;
};

// Asks whether to lay pins out with a negative gap; true to go on.
bool confirmNegativeDistributionGap(PinWindow *pin);
void showCompactLayoutFailedDialog(PinWindow *parent);
