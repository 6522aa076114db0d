#pragma once

// While a window opened over a capture is shown, the capture's full-screen
// windows let the mouse through to it; hidden or closed, it gives the mouse
// back to those that still exist.

#include <QList>
#include <QObject>
#include <QPointer>

class CaptureWindowsMouseLease : public QObject
{
    Q_OBJECT
public:
    // Follows window's show and hide from now on; a window already shown
    // takes the mouse at once.
    explicit CaptureWindowsMouseLease(QWidget *window);
    ~CaptureWindowsMouseLease() override;

    QList<QWidget *> leasedWindows() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void take();
    void giveBack();

    QList<QPointer<QWidget>> mWindows;
};
