#pragma once

// Windows opened from a capture (editors, dialogs, message boxes) are
// managed by the window manager, while the capture's own windows bypass it
// and hold the keyboard. This keeps such windows stacked above the capture
// and lends them the keyboard until the last of them is hidden or closed;
// then the capture's windows go back on top and take the keyboard again.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QWidget;

class WindowsAboveCapture : public QObject
{
    Q_OBJECT
public:
    using CaptureWindows = std::function<QList<quint64>()>;

    WindowsAboveCapture(CaptureWindows captureWindows, QObject *parent);

    void show(QWidget *window);
    bool isKeyboardLent() const { return !mWindows.isEmpty(); }
    QList<QWidget *> windows() const;

Q_SIGNALS:
    void sigKeyboardLent(bool lent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restack();
    void forget(QObject *window);

    CaptureWindows mCaptureWindows;
    QList<QPointer<QWidget>> mWindows;
    // The window manager may stack a window again when it maps or focuses
    // it, so the order is renewed while a window is open.
    QTimer mRestackTimer;
};
