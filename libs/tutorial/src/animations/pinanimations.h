#pragma once

// The pin lessons' demonstrations: a quick pin dragged out with a held key,
// the clipboard pinned by its shortcut and switching through its content
// kinds, and a capture pinned, dragged away and kept above another window.

#include "sceneanimation.h"

#include <QKeySequence>

class CaptureSelectionOverlay;
class ClickRipple;
class ClipboardPinContent;
class ClipboardTypes;
class DemoCursor;
class PinnedSurface;
class SelectionToolbar;
class ShortcutPrompt;
class SvgArtwork;

class ZORBELTUTORIAL_TESTS_EXPORT QuickPinAnimation : public SceneAnimation
{
    Q_OBJECT
    Q_PROPERTY(QKeySequence shortcut READ shortcut WRITE setShortcut NOTIFY sigShortcutChanged)
public:
    explicit QuickPinAnimation(QWidget *parent = nullptr);

    QKeySequence shortcut() const;
    void setShortcut(const QKeySequence &shortcut);

    PinnedSurface *surfaceWidget() const { return surface; }
    CaptureSelectionOverlay *overlayWidget() const { return overlay; }
    ShortcutPrompt *promptWidget() const { return prompt; }
    DemoCursor *cursorWidget() const { return cursor; }
    DemoCursor *pointerWidget() const { return pointer; }

Q_SIGNALS:
    void sigShortcutChanged(const QKeySequence &shortcut);

protected:
    void applySceneFrame(double milliseconds) override;
    QSizeF sceneSize() const override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    MotionSequence sequence;
    SvgArtwork *appWindow;
    PinnedSurface *surface;
    CaptureSelectionOverlay *overlay;
    ShortcutPrompt *prompt;
    DemoCursor *pointer;
    DemoCursor *cursor;
    ClickRipple *ripple;
};

class ZORBELTUTORIAL_TESTS_EXPORT ClipboardPinAnimation : public SceneAnimation
{
    Q_OBJECT
    Q_PROPERTY(QKeySequence shortcut READ shortcut WRITE setShortcut NOTIFY sigShortcutChanged)
public:
    explicit ClipboardPinAnimation(QWidget *parent = nullptr);

    QKeySequence shortcut() const;
    void setShortcut(const QKeySequence &shortcut);

    ClipboardTypes *typeBarWidget() const { return resultTypes; }
    ClipboardPinContent *contentWidget() const { return content; }
    ClipboardPinContent *nextContentWidget() const { return nextContent; }
    ShortcutPrompt *promptWidget() const { return prompt; }

Q_SIGNALS:
    void sigShortcutChanged(const QKeySequence &shortcut);

protected:
    void applySceneFrame(double milliseconds) override;
    QSizeF sceneSize() const override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    MotionSequence sequence;
    ClipboardTypes *sourceTypes;
    ClipboardTypes *resultTypes;
    ClipboardPinContent *content;
    ClipboardPinContent *nextContent;
    ShortcutPrompt *prompt;
};

class ZORBELTUTORIAL_TESTS_EXPORT PinAnimation : public SceneAnimation
{
    Q_OBJECT
public:
    explicit PinAnimation(QWidget *parent = nullptr);

    SelectionToolbar *toolbarWidget() const { return toolbar; }
    ClickRipple *firstRippleWidget() const { return firstRipple; }
    PinnedSurface *surfaceWidget() const { return surface; }

protected:
    void applySceneFrame(double milliseconds) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    MotionSequence sequence;
    SvgArtwork *appWindow;
    SvgArtwork *wordWindow;
    SvgArtwork *captureWindow;
    PinnedSurface *surface;
    CaptureSelectionOverlay *overlay;
    SelectionToolbar *toolbar;
    DemoCursor *cursor;
    DemoCursor *pointer;
    ClickRipple *firstRipple;
    ClickRipple *secondRipple;
};
