#pragma once

// The onboarding window as the program sees it: a themed top-level window
// with the lesson queries and the signals a tutorial run is recorded from.
// The window's module (loaded with the first question for the window)
// registers the factory that makes it; until then there is no window to
// show.

#include "zorbeltutorial_export.h"
#include "zortutorialfeature.h"

#include "zw2basewidget.h"
#include "zw2basewindow.h"

#include <QKeySequence>
#include <QList>

#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class ShortcutKeycap;

namespace ZorWidget2 {
class PushButton;
class ShortcutInput;
} // namespace ZorWidget2

namespace ZorTutorial {

class ZORBELTUTORIAL_EXPORT OnboardingWindow : public ZorWidget2::BaseWindow
{
    Q_OBJECT
public:
    using Factory = std::function<OnboardingWindow *(QWidget *parent)>;

    // Replaces the factory registered before; an empty one unregisters it.
    // Either way the window's module is not loaded after.
    static void registerFactory(Factory factory);
    static bool isAvailable();
    // A new window, or null while no factory is registered.
    static OnboardingWindow *create(QWidget *parent = nullptr);

    ~OnboardingWindow() override;

    // The lessons in their order.
    virtual QList<Feature> lessons() const = 0;
    // The feature of the lesson on screen; NoFeature on other pages.
    virtual Feature currentFeature() const = 0;
    // The index in lessons() of the lesson on screen; -1 on other pages.
    virtual int currentLessonIndex() const = 0;
    virtual bool isClosingPageVisible() const = 0;

    static constexpr int kActivateDelayMs = 100;

Q_SIGNALS:
    void sigPageEntered();
    void sigLessonContinued(ZorTutorial::Feature feature, bool completed);
    void sigLearnMoreRequested(bool opened);
    void sigFloatingBallSettingChanged(bool enabled, bool saved);
    void sigLessonChanged(ZorTutorial::Feature feature, int index);
    void sigLessonSkipped(ZorTutorial::Feature feature);
    void sigFinished(int completedLessons);
    void sigDismissed();

public Q_SLOTS:
    // Shows the window (normal again when minimised) and asks for
    // activation once it had a moment to be mapped.
    void showAndActivate();
    // Reread the current lesson's shortcut and the preference switches.
    virtual void refreshShortcuts() = 0;
    virtual void refreshPreferences() = 0;

protected:
    explicit OnboardingWindow(QWidget *parent = nullptr);

    // One attempt at a time: a window that never becomes active gets no
    // further one.
    void scheduleActivation();
    void changeEvent(QEvent *event) override;

private:
    void attemptActivation();
    static void loadWindowModule();

    bool m_activationScheduled = false;
};

// A lesson page's shortcut: a caption, the current shortcut in the kit's
// field, further shortcuts as key caps, a link to record a new one and a
// status line. The widget stores nothing: a recorded sequence goes out as a
// request with a fresh id, and only the answer quoting that id counts.
class ZORBELTUTORIAL_EXPORT ShortcutHint : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    enum class State { Idle = 0, Listening = 1, Pending = 2, Saved = 3, Conflict = 4, Error = 5 };
    Q_ENUM(State)
    enum class SettingResult { Saved = 0, Conflict = 1, Error = 2 };
    Q_ENUM(SettingResult)

    explicit ShortcutHint(QWidget *parent = nullptr);
    ~ShortcutHint() override;

    QString label() const;
    void setLabel(const QString &text);
    QKeySequence keySequence() const { return current; }
    QList<QKeySequence> keySequences() const { return sequences; }
    // Empty entries are dropped; an outstanding request is abandoned.
    void setKeySequences(const QList<QKeySequence> &list);
    void setKeySequence(const QKeySequence &sequence);
    State state() const { return currentState; }
    void setState(State state);
    bool isEditingEnabled() const { return editingEnabled; }
    void setEditingEnabled(bool enabled);
    void beginListening();
    void cancelListening();
    // The host's answer to sigShortcutRequested; other ids are ignored.
    void setSettingResult(unsigned long long requestId, SettingResult result, const QString &message);
    void updateMetrics();
    void updatePresentation();

Q_SIGNALS:
    void sigShortcutRequested(const QKeySequence &keySequence, unsigned long long requestId);
    void sigStateChanged(ZorTutorial::ShortcutHint::State state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void onPixelRatioChanged() override;
    void onThemeChanged() override;

private:
    void cancelStep();
    void onKeySequenceEdited(const QKeySequence &sequence);
    void onListeningChanged(bool listening);
    void onActionClicked();
    QString defaultLabel() const;

    QLabel *titleLabel;
    QLabel *statusLabel;
    ZorWidget2::ShortcutInput *input;
    ZorWidget2::PushButton *actionButton;
    QVBoxLayout *mainLayout;
    QHBoxLayout *inputRow;
    QHBoxLayout *statusRow;
    QKeySequence current;
    QKeySequence requested;
    QString message;
    State currentState = State::Idle;
    unsigned long long requestCounter = 0;
    unsigned long long pendingRequestId = 0;
    bool defaultLabelShown = true;
    bool pressedWhileListening = false;
    bool editingEnabled = true;
    QList<QKeySequence> sequences;
    QList<ShortcutKeycap *> extraKeycaps;
};

} // namespace ZorTutorial
