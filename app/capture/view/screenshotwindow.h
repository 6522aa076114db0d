#pragma once

// The windows of a capture: one main window holding the capture view over
// the screen at the desktop's top-left (and the area up to it), and one
// auxiliary window per other screen whose view shows that screen's part of
// the same scene and hands all input to the capture view.
//
// A kept window serves one session after another. Invariant: every session
// starts on a capture view no earlier session used, so nothing of an earlier
// capture reaches it (selection, proposals, annotations, tool, undo history,
// magnifier, status, quick-shot and history positions): a capture opens as
// the first one of the program does. What a session carries over is only
// what no capture changes: the native main window with its backing store,
// and the auxiliary windows of the same screens, each shown again on the new
// view. The next view, with its info bar and key tips, is built ahead while
// no capture runs (prepareNextSession: once after start-up and after each
// session); it serves the next capture only if the screens (geometries and
// ratios) and the settings (their change count) are still those it was
// built on, else that capture builds its own as a window without one does.
// Callers: ScreenShotCapturePort (createShotWindow starts a session, the
// preparation runs from its idle timer; a quiet minute after a session it
// deletes the hidden window and prepares a new one).

#include <QGraphicsView>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QVector>

class AuxiliaryShotWindow;
class ScreenShotBgLayer;
class ScreenShotView;
class ZorScreen;

class ScreenShotWindow : public QMainWindow
{
    Q_OBJECT
public:
    static ScreenShotBgLayer *prepareScreenShotBgLayer();

    // Without a layer the window's view waits for startSession().
    explicit ScreenShotWindow(ScreenShotBgLayer *layer, QWidget *parent = nullptr);
    ~ScreenShotWindow() override;
    // When its session ends the window hides and stays for the next one
    // (its native window and backing store with it) instead of deleting
    // itself: the next capture is shown without building them anew.
    void keepForNextSession();
    // While hidden: lets the last session's view go and builds the next
    // one, with its chrome and the auxiliary windows of the screens now.
    void prepareNextSession();
    // While hidden, as a capture starts: the backing stores of the window
    // and its spare auxiliary windows sized, their pages mapped meanwhile
    // on a thread of their own (backingstorepages.h).
    void mapPagesAhead();
    // Whether a view built ahead waits for the next session.
    bool hasPreparedView() const;
    // The next session of a kept window: the prepared view on the new frozen
    // desktop when it is still good, else a new one; the last session's
    // view gone.
    void startSession(ScreenShotBgLayer *layer);

    void refreshScreenShot();
    void refreshScreenShotMacos();
    QVector<WId> getWindowIds() const;
    // The view that takes input at a global point: an auxiliary view whose
    // window (margin included) holds it, else the capture view.
    QGraphicsView *getScreenShotView(const QPoint &globalPos) const;
    ScreenShotView *shotView() const { return mShotView; }
    QList<QWidget *> auxiliaryWindows() const { return mAuxiliaryWindows; }
    bool isCloseBlocked() const { return mCloseBlocked; }

    void exitShot();
    void pinToScreen();
    // A window above the capture has the keyboard while lent; given back,
    // the capture grabs it again.
    void lendKeyboard(bool lent);
    void setGeometry(const QRect &rect);

    // The screen that gets the main window: the one whose rectangle from the
    // desktop's top-left to its bottom-right corner wastes least; of equal
    // wastes the later one. -1 for an empty list.
    static int chooseMainScreen(const QList<QRect> &screens, const QRect &desktop);

Q_SIGNALS:
    // The selection in device pixels.
    void sigLongScreenShot(QRect deviceRect, QMap<QString, QString> varMap);
    void sigGifScreenShot(QRect deviceRect, QMap<QString, QString> varMap);
    // The session ended: the window is closed (deleted later, or kept).
    void sigSessionEnded();

protected:
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void setVisible(bool visible) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The window manager gives a bypassing window no focus, so the capture
    // holds the keyboard while it runs; the grab waits until the window is
    // mapped and is let go on every way out.
    void grabKeyboardWhenMapped(int attemptsLeft);
    void releaseKeyboardGrab();
    // Sizes the window and its view to the main screen (margins masked off);
    // the main screen's index, -1 without a screen.
    int fitToScreens();
    void installView(ScreenShotBgLayer *layer);
    // The screens' geometries and ratios and the settings' change count, the
    // ground a prepared view was built on.
    static QString preparationGround();
    // The auxiliary windows of the screens other than the main one, on the
    // present view: the spare ones where a spare shows the same screen, the
    // others new; spares left over are deleted.
    QList<AuxiliaryShotWindow *> auxiliaryWindowsOfScreens(int mainIndex);

    bool mCloseBlocked = true;
    bool mKeyboardGrabbed = false;
    bool mKeyboardLent = false;
    QRect mFixedGeometry;
    QList<QWidget *> mAuxiliaryWindows;
    // A kept window's auxiliary windows between sessions, hidden.
    QList<QPointer<QWidget>> mSpareAuxiliaryWindows;
    bool mKept = false;
    ScreenShotView *mShotView = nullptr;
    // Set while mShotView is built ahead and no session has used it.
    bool mViewPrepared = false;
    QString mPreparedGround;
};

// Shows the part of the capture scene on its screen and forwards all input
// to the capture view.
class AuxiliaryGraphicsView : public QGraphicsView
{
    Q_OBJECT
public:
    AuxiliaryGraphicsView(QGraphicsView *mainView, QWidget *parent);
    QGraphicsView *getMainView() const;
    // Shows the scene of another capture view and hands input to it.
    void setMainView(QGraphicsView *mainView);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // The event moved into the main view's coordinates, handed to it.
    bool forwardMouse(QMouseEvent *event);

    QPointer<QGraphicsView> mMainView;
};

class AuxiliaryShotWindow : public QMainWindow
{
    Q_OBJECT
public:
    AuxiliaryShotWindow(const ZorScreen &screen, ScreenShotWindow *mainWindow, QWidget *parent = nullptr);
    AuxiliaryGraphicsView *view() const { return mView; }
    // Whether it was built for that screen of that desktop (global logical).
    bool showsScreen(const QRect &screen, const QRect &desktop) const
    {
        return screen == mScreenGeometry && desktop == mDesktop;
    }
    // Onto the main window's present view: it closes with that view.
    void followShotView();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    AuxiliaryGraphicsView *mView = nullptr;
    QPointer<ScreenShotWindow> mMainWindow;
    QRect mScreenGeometry;
    QRect mDesktop;
    QMetaObject::Connection mViewGone;
};
