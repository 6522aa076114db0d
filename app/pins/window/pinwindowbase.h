#pragma once

// The root of every pin: a frameless window above other windows that shows
// one pinned object. It owns the pin's database row, its meta values, the
// view that draws the content and the frame effect; it knows how a pin is
// made new or restored from its row, where its files live, and how it is
// closed (kept for restore) or destroyed (row and files deleted).

#include "pindataitem.h"
#include "pinshakedetector.h"
#include "pinwindowdata.h"

#include <QMainWindow>
#include <QSet>
#include <QTimer>

#include <functional>

class PinGraphicView;
class PinMutilSelect;
class PinWindowAnimation;

class PinWindowBase : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kFrameMargin = 15;
    // The border line drawn around the content without a compositor.
    static constexpr int kBorderLine = 2;
    static constexpr int kSaveIntervalMs = 10000;
    static constexpr const char *kMousePenetration = "MousePenetration";
    static constexpr const char *kWindowShadow = "WindowShadow";
    static constexpr const char *kWinIsLocked = "WinIsLocked";
    static constexpr const char *kWinScaleVal = "WinScaleVal";
    static constexpr const char *kWinStaysOnTop = "WinStaysOnTop";
    static constexpr const char *kWinBorderRadius = "WinBorderRadius";
    static constexpr const char *kDisplayMode = "DisplayMode";
    static constexpr const char *kSrcGeometry = "SrcGeometry";

    explicit PinWindowBase(QWidget *parent = nullptr);
    ~PinWindowBase() override;

    Q_INVOKABLE virtual QString pinType() const = 0;

    PinDataItem &dataItem() { return m_row; }
    const PinDataItem &dataItem() const { return m_row; }
    PinWindowData &windowData() { return m_data; }
    const PinWindowData &windowData() const { return m_data; }
    PinGraphicView *view() const { return m_view; }
    PinWindowAnimation *animation() const { return m_animation; }
    QString loadError() const { return m_loadError; }
    // The restore failed on a file that exists but could not be read: the
    // row and files are kept (closed) instead of deleted.
    bool loadErrorKeepsFiles() const { return m_loadKeepsFiles; }
    // The restore failed because a file could not be read (its open or a
    // read failed, EIO): the system's words, else empty. Such a row is left
    // as it is; a file read whole that does not decode keeps it closed.
    QString loadReadFailure() const { return m_loadReadFailure; }

    // A kind's restore from its row: the pin when it loaded; otherwise it is
    // deleted (null), and a failure on a file that exists but cannot be read
    // marks the row to be kept, closed, with its files.
    static PinWindowBase *restoredOrNull(PinWindowBase *pin, PinDataItem &row);

    // The pin's file for an extension in the Data folder; recorded among the
    // pin's files so that it goes with the pin.
    QString getSaveFilePath(const QString &ext);
    // The same path for a row's base name, without recording it.
    static QString savedFilePath(const QString &basename, const QString &ext);
    virtual void saveData();
    void setNoStore(bool noStore);
    bool isNoStore() const { return m_noStore; }

    bool getMousePenetration() const;
    Q_INVOKABLE virtual void setMousePenetration(bool on);
    Q_INVOKABLE void setStaysOnTop(bool on);
    Q_INVOKABLE bool isStaysOnTop() const;
    // Shows a window the pin opens (a result or translation window) above
    // the pin and active; above a pin that stays on top too.
    void showAbovePin(QWidget *window);
    // While set, pins made show without taking the keyboard (a start brings
    // them back while the user works elsewhere); endQuietShowing() lets a
    // pin's later showings activate as usual.
    static void setNewPinsShowQuietly(bool quietly);
    void endQuietShowing();
    virtual void setBorderRadius(double radius);
    void refreshBorderShadow();
    void setBackgroudColor(const QColor &color);
    void shakeAnimation();
    // The colour the frame shows now (penetration, lock, activity).
    QColor borderColor() const;
    bool isCallByMouse() const { return m_callByMouse; }
    void setCallByMouse(bool on) { m_callByMouse = on; }
    bool isCallByBuildInKeyboard() const { return m_callByKeyboard; }
    void setCallByBuildInKeyboard(bool on) { m_callByKeyboard = on; }
    // The shake rule over window moves; the clock is injectable for tests.
    void checkShakeGesture(const QPoint &pos);
    static void setClockForTests(std::function<qint64()> clock);

Q_SIGNALS:
    void sigClosed();

public Q_SLOTS:
    void closePin();
    void closePinNoMarkClose();
    void closePinNoConfirm();
    void destoryPin();
    void destoryPinNoConfirm();

protected:
    virtual void showTips(const QString &) {}
    virtual bool closeConfirm() { return true; }
    virtual bool destoryConfirm() { return true; }
    virtual void initWithRect(const QRect &rect);
    virtual void initWithPinDataItem(PinDataItem &row);
    virtual void afterInitWithPinDataItem() {}
    virtual void onWindowActivationChange() {}
    virtual void onShakeDetected();
    // A destroyed pin's background work stops before its files go.
    virtual void beforeDeleteFiles() {}
    virtual void afterDataInit();
    void initPinDataItem();
    void setLoadError(const QString &text, bool keepsFiles = false)
    {
        m_loadError = text;
        m_loadKeepsFiles = keepsFiles;
    }
    // A file of the pin that did not load: kept, and told apart as a read
    // error when it does not read whole.
    void setFileLoadError(const QString &text, const QString &path);
    // Without a compositor the window is cut to its content and border line.
    void refreshMask();

    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

    QSet<QString> m_cursorModes;
    QSet<QString> m_menuBlockingModes;
    // The multi-selection this pin belongs to with others, or null.
    PinMutilSelect *jointSelection() const;

private:
    static bool s_newPinsShowQuietly;
    void closeWith(bool markClosed, bool destroy);
    QRect borderLineRect() const;

    QTimer m_saveTimer;
    bool m_callByMouse = false;
    bool m_callByKeyboard = false;
    PinShakeDetector m_shake;
    bool m_noStore = false;
    // Set once the pin is destroyed: nothing may write its files again.
    bool m_destroyed = false;
    PinWindowData m_data;
    PinDataItem m_row;
    QString m_loadError;
    bool m_loadKeepsFiles = false;
    QString m_loadReadFailure;
    PinWindowAnimation *m_animation = nullptr;
    bool m_composited = true;
    PinGraphicView *m_view = nullptr;
};
