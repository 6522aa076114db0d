#pragma once

// The recording window as the commands see it. The recorder derives its
// window from this class (which makes it the current instance while it
// lives) and registers how one is made; until then none is open and
// creating one logs a warning and makes nothing.

#include <QMap>
#include <QRect>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

class ScreenRecordWindow
{
public:
    using Factory = std::function<ScreenRecordWindow *(const QRect &deviceRect)>;

    static ScreenRecordWindow *getCurrentInstance();
    static void registerFactory(Factory factory);
    // A new window over the rectangle of device pixels, without a parent;
    // null without a recorder.
    static ScreenRecordWindow *create(const QRect &deviceRect);

    virtual ~ScreenRecordWindow();
    ScreenRecordWindow(const ScreenRecordWindow &) = delete;
    ScreenRecordWindow &operator=(const ScreenRecordWindow &) = delete;

    virtual QWidget *window() = 0;
    // Recording or paused.
    virtual bool isRecording() const = 0;
    virtual bool isPause() const = 0;
    virtual void pauseRecord(bool pause) = 0;
    // Starts (true), or stops and finalises (false).
    virtual void setRecording(bool recording) = 0;
    // Device pixels: the frames cover exactly these (grown to even sides).
    virtual void setShotDeviceRect(const QRect &deviceRect) = 0;
    // The file-name variables of the recording.
    virtual void setPathVars(const QMap<QString, QString> &vars) = 0;
    // Places a dialog asked about this recording, before it shows, clear of
    // the window's toolbars; by default it stays where it shows itself.
    virtual void placeDialog(QDialog *dialog);

protected:
    ScreenRecordWindow();
    // A window that is closing while its successor opens stops being current.
    void forgetCurrent();
};
