#pragma once

// The lesson page: headline, description, the feature's shortcut, the task
// and its state, the footer on the left; the demonstration over its step
// progress and the start-at-login switch on the right. One view shows every
// lesson in turn; it keeps the running demonstration while the feature stays.

#include "zorbeltutorial_export.h"
#include "zortutorialfeatureinfo.h"
#include "zw2basewidget.h"

#include <QKeySequence>
#include <QList>

class AnimationWidget;
class QGridLayout;
class QLabel;
class QVBoxLayout;
class StepProgress;

namespace ZorWidget2 {
class TaskCompletion;
}

namespace ZorTutorial {

class FloatingBallPreference;
class LessonFooter;
class ShortcutHint;
class StartupPreference;

class ZORBELTUTORIAL_TESTS_EXPORT LessonView : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    explicit LessonView(QWidget *parent = nullptr);
    ~LessonView() override;

    // next: the lesson the footer announces, or null after the last one.
    void setLesson(const FeatureInfo &info, int index, int count, const FeatureInfo *next, bool canGoBack);
    void setCompleted(bool completed, bool animated);
    void setCompletionAnimationPaused(bool paused);
    void refreshShortcut();
    void refreshPreferences();
    void finishLesson();
    void saveStartupPreference();
    void resetStartupPreference();
    void onShortcutRequested(const QKeySequence &sequence, unsigned long long requestId);
    void updateMetrics();
    void updateContentSize();

    Feature currentFeature() const { return feature; }
    AnimationWidget *currentAnimation() const { return animation; }
    ShortcutHint *hint() const { return shortcutHint; }
    ZorWidget2::TaskCompletion *task() const { return taskCompletion; }
    LessonFooter *lessonFooter() const { return footer; }
    StepProgress *progress() const { return stepProgress; }
    FloatingBallPreference *floatingBall() const { return floatingBallPreference; }
    StartupPreference *startup() const { return startupPreference; }
    QWidget *textColumn() const { return content; }

Q_SIGNALS:
    void sigContinueRequested();
    void sigBackRequested();
    void sigSizeHintChanged();
    void sigFloatingBallSettingChanged(bool enabled, bool saved);

protected:
    void changeEvent(QEvent *event) override;
    void onPixelRatioChanged() override;
    void onThemeChanged() override;

private:
    void replaceAnimation(const FeatureInfo &info);

    ZorWidget2::BaseWidget *content;
    ZorWidget2::BaseWidget *animationArea;
    QLabel *titleLabel;
    QLabel *descriptionLabel;
    ShortcutHint *shortcutHint;
    ZorWidget2::TaskCompletion *taskCompletion;
    FloatingBallPreference *floatingBallPreference;
    StartupPreference *startupPreference;
    LessonFooter *footer;
    StepProgress *stepProgress;
    QGridLayout *gridLayout;
    QVBoxLayout *textLayout;
    QVBoxLayout *contentLayout;
    QVBoxLayout *animationLayout;
    AnimationWidget *animation = nullptr;
    // The demonstration's size the page was last laid out for.
    QSize laidOutAnimationHint;
    Feature feature = NoFeature;
    ShortcutType shortcutType = NoPrompt;
    QList<QKeySequence> shortcuts;
};

} // namespace ZorTutorial
