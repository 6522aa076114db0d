#pragma once

// The onboarding window as the program sees it: a themed top-level window
// with the lesson queries and the signals a tutorial run is recorded from.
// The tutorial library registers the factory that makes its window; until
// then there is no window to show.

#include "zorbeltutorial_export.h"
#include "zortutorialfeature.h"

#include "zw2basewidget.h"
#include "zw2basewindow.h"

#include <QList>

#include <functional>

namespace ZorTutorial {

class ZORBELTUTORIAL_EXPORT OnboardingWindow : public ZorWidget2::BaseWindow
{
    Q_OBJECT
public:
    using Factory = std::function<OnboardingWindow *(QWidget *parent)>;

    // Replaces the factory registered before; an empty one unregisters it.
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

    bool m_activationScheduled = false;
};

// A lesson page's shortcut display and editor, as the run records see it.
class ZORBELTUTORIAL_EXPORT ShortcutHint : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    enum class State { Idle = 0, Listening = 1, Pending = 2, Saved = 3, Conflict = 4, Error = 5 };
    Q_ENUM(State)

    ~ShortcutHint() override;

Q_SIGNALS:
    void sigStateChanged(ZorTutorial::ShortcutHint::State state);

protected:
    explicit ShortcutHint(QWidget *parent = nullptr);
};

} // namespace ZorTutorial
