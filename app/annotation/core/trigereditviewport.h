#pragma once

// What an edit session needs of the view it annotates, implemented by the
// hosts' views so that this library does not link them.

#include <QJsonDocument>
#include <QWidget>

#include <functional>

class QObject;

class TrigerEditViewPort
{
public:
    virtual ~TrigerEditViewPort() = default;

    // Whether an annotation item held the focus when the current press began.
    virtual bool editItemFocusedAtPress() const = 0;
    // Calls undo and redo on the view's undo and redo keys while context lives.
    virtual void connectUndoRedo(QObject *context, std::function<void()> undo, std::function<void()> redo) = 0;
    // Shows a window opened from the annotated view (a comment, number or
    // watermark dialog, an editor, a message box) where the user can reach
    // it. A capture's windows bypass the window manager and hold the keyboard,
    // so the capture's view overrides this to raise the window above them and
    // lend it the keyboard until it closes.
    virtual void showAboveView(QWidget *window);
    // Runs the view's own action for a left double click (a capture finishes
    // as its settings say); false when the view has none.
    virtual bool runLeftDoubleClickAction() { return false; }
    // A capture's state (its status codes, 16 once a region is chosen); -1
    // on views that are no capture.
    virtual int captureStatus() const { return -1; }
    // Calls onStatus with each new capture state while context lives.
    virtual void connectCaptureStatus(QObject *context, std::function<void(int)> onStatus)
    {
        Q_UNUSED(context)
        Q_UNUSED(onStatus)
    }
    // The codes the capture decoded ("textList", "posList"); empty elsewhere.
    virtual QJsonDocument qrCodeResultJson() const { return QJsonDocument(); }
    // Copies the capture and closes it; false on views that are no capture.
    virtual bool runCopyAndClose() { return false; }
};
