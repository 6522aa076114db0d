#include "lessonview.h"
#include "lessonmetrics.h"

#include "animationwidget.h"
#include "demonstrationwiring.h"
#include "lessonfooter.h"
#include "lessonpreferences.h"
#include "stepprogress.h"
#include "zoronboardingwindow.h"
#include "zortutorialhost.h"
#include "zw2taskcompletion.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace ZorTutorial {

namespace {

QLabel *textLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

} // namespace

LessonView::LessonView(QWidget *parent)
    : ZorWidget2::BaseWidget(parent)
    , content(new ZorWidget2::BaseWidget(this))
    , animationArea(new ZorWidget2::BaseWidget(this))
    , titleLabel(textLabel(content, "lessonTitle"))
    , descriptionLabel(textLabel(content, "lessonDescription"))
    , shortcutHint(new ShortcutHint(content))
    , taskCompletion(new ZorWidget2::TaskCompletion(content))
    , floatingBallPreference(new FloatingBallPreference(content))
    , startupPreference(new StartupPreference(this))
    , footer(new LessonFooter(content))
    , stepProgress(new StepProgress(animationArea))
    , gridLayout(new QGridLayout(this))
    , textLayout(new QVBoxLayout)
    , contentLayout(new QVBoxLayout(content))
    , animationLayout(new QVBoxLayout(animationArea))
{
    setObjectName(QStringLiteral("lessonView"));
    content->setObjectName(QStringLiteral("lessonContent"));
    taskCompletion->setObjectName(QStringLiteral("lessonTask"));
    stepProgress->setObjectName(QStringLiteral("animationProgress"));
    floatingBallPreference->hide();
    setAutoFillBackground(true);

    gridLayout->addWidget(content, 0, 0, 2, 1);
    gridLayout->addWidget(animationArea, 0, 1, Qt::AlignVCenter);
    gridLayout->addWidget(startupPreference, 1, 1, Qt::AlignBottom | Qt::AlignRight);
    gridLayout->setColumnStretch(0, 1);
    gridLayout->setRowStretch(0, 1);
    for (QWidget *widget : {static_cast<QWidget *>(titleLabel), static_cast<QWidget *>(descriptionLabel),
                            static_cast<QWidget *>(shortcutHint), static_cast<QWidget *>(taskCompletion),
                            static_cast<QWidget *>(floatingBallPreference)})
        textLayout->addWidget(widget);
    contentLayout->addLayout(textLayout);
    contentLayout->addStretch(1);
    contentLayout->addWidget(footer);
    animationLayout->addWidget(stepProgress);

    shortcutHint->setEditingEnabled(false);
    connect(footer, &LessonFooter::sigContinueRequested, this, &LessonView::sigContinueRequested);
    connect(footer, &LessonFooter::sigBackRequested, this, &LessonView::sigBackRequested);
    connect(shortcutHint, &ShortcutHint::sigShortcutRequested, this, &LessonView::onShortcutRequested);
    connect(floatingBallPreference, &FloatingBallPreference::sigChanged, this,
            &LessonView::sigFloatingBallSettingChanged);
    connect(floatingBallPreference, &FloatingBallPreference::sigSizeHintChanged, this,
            &LessonView::updateContentSize);
    updateMetrics();
    onThemeChanged();
}

LessonView::~LessonView()
{
    delete animation;
}

void LessonView::setLesson(const FeatureInfo &info, int index, int count, const FeatureInfo *next, bool canGoBack)
{
    const Feature previous = feature;
    feature = info.feature;
    floatingBallPreference->setVisible(feature == FloatingBall);
    startupPreference->refresh();
    if (feature == FloatingBall)
        floatingBallPreference->refresh();
    titleLabel->setText(info.title);
    descriptionLabel->setText(info.description);
    taskCompletion->setTaskName(info.task);
    shortcutType = info.shortcutType;
    shortcuts = info.shortcuts;
    shortcutHint->setLabel(GetFeatureShortcutPrompt(shortcutType));
    footer->setLesson(index, count, next, canGoBack);
    if (feature != previous) {
        shortcutHint->cancelListening();
        replaceAnimation(info);
        taskCompletion->setState(ZorWidget2::TaskCompletion::State::Incomplete, false);
    }
    refreshShortcut();
    updateContentSize();
}

void LessonView::replaceAnimation(const FeatureInfo &info)
{
    delete animation;
    animation = info.createAnimation ? info.createAnimation() : nullptr;
    stepProgress->setVisible(animation != nullptr);
    if (!animation)
        return;
    animation->setObjectName(QStringLiteral("lessonAnimation"));
    animation->setParent(animationArea);
    animationLayout->insertWidget(0, animation);
    connect(animation, &AnimationWidget::sigStepChanged, stepProgress, &StepProgress::setStep);
    connect(stepProgress, &StepProgress::sigStepRequested, animation, &AnimationWidget::jumpToStep);
    connect(animation, &AnimationWidget::sigStepsChanged, this, [this] {
        stepProgress->setStepLabels(animation->stepNames());
        updateContentSize();
    });
    // Demonstrations announce every re-layout of their scene; the page
    // follows only a new size.
    connect(animation, &AnimationWidget::sigSizeHintChanged, this, [this] {
        if (animation->minimumSizeHint() != laidOutAnimationHint)
            updateContentSize();
    });
    stepProgress->setStepLabels(animation->stepNames());
    stepProgress->setStep(animation->currentStep());
    animation->play();
}

void LessonView::setCompleted(bool completed, bool animated)
{
    taskCompletion->setState(completed ? ZorWidget2::TaskCompletion::State::Completed
                                       : ZorWidget2::TaskCompletion::State::Incomplete,
                             animated);
    footer->setCompleted(completed);
    updateContentSize();
}

void LessonView::setCompletionAnimationPaused(bool paused)
{
    taskCompletion->setTransitionPaused(paused);
}

void LessonView::refreshShortcut()
{
    shortcuts = GetFeatureShortcuts(feature);
    const QKeySequence first = shortcuts.isEmpty() ? QKeySequence() : shortcuts.first();
    shortcutHint->setVisible(shortcutType != NoPrompt && !shortcuts.isEmpty());
    shortcutHint->setEnabled(!first.isEmpty() || CanSetFeatureShortcut());
    if (shortcutHint->keySequences() != shortcuts)
        shortcutHint->setKeySequences(shortcuts);
    if (animation)
        handShortcutToDemonstration(animation, first);
    updateContentSize();
}

void LessonView::refreshPreferences()
{
    startupPreference->refresh();
    if (feature == FloatingBall)
        floatingBallPreference->refresh();
}

void LessonView::finishLesson()
{
    startupPreference->finishPage();
}

void LessonView::saveStartupPreference()
{
    startupPreference->apply();
}

void LessonView::resetStartupPreference()
{
    startupPreference->reset();
}

void LessonView::onShortcutRequested(const QKeySequence &sequence, unsigned long long requestId)
{
    const bool saved = SetFeatureShortcut(feature, sequence);
    shortcutHint->setSettingResult(requestId, saved ? ShortcutHint::SettingResult::Saved
                                                    : ShortcutHint::SettingResult::Error,
                                   QString());
    if (saved)
        refreshShortcut();
}

void LessonView::updateMetrics()
{
    const double r = PixelRatio();
    gridLayout->setContentsMargins(scaled(48, r), scaled(32, r), scaled(48, r), scaled(32, r));
    gridLayout->setHorizontalSpacing(scaled(32, r));
    gridLayout->setVerticalSpacing(scaled(12, r));
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(scaled(24, r));
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(scaled(12, r));
    animationLayout->setContentsMargins(0, 0, 0, 0);
    animationLayout->setSpacing(scaled(18, r));
    QFont title = font();
    title.setPixelSize(std::max(1, scaled(30, r)));
    title.setWeight(QFont::Bold);
    titleLabel->setFont(title);
    QFont description = font();
    description.setPixelSize(std::max(1, scaled(14, r)));
    descriptionLabel->setFont(description);
    updateContentSize();
}

void LessonView::updateContentSize()
{
    const double r = PixelRatio();
    textLayout->invalidate();
    contentLayout->invalidate();
    int width = scaled(360, r);
    for (QWidget *widget : {static_cast<QWidget *>(taskCompletion), static_cast<QWidget *>(titleLabel),
                            static_cast<QWidget *>(descriptionLabel), static_cast<QWidget *>(footer)})
        width = std::max(width, widget->minimumSizeHint().width());
    for (QWidget *widget : {static_cast<QWidget *>(floatingBallPreference), static_cast<QWidget *>(shortcutHint)}) {
        if (!widget->isHidden())
            width = std::max(width, widget->minimumSizeHint().width());
    }
    content->setMinimumWidth(width);
    for (QLabel *label : {titleLabel, descriptionLabel}) {
        label->setMinimumHeight(0);
        label->setMinimumHeight(std::max(0, label->heightForWidth(width)));
    }
    textLayout->invalidate();
    contentLayout->invalidate();
    content->setMinimumHeight(std::max(contentLayout->minimumSize().height(), contentLayout->totalHeightForWidth(width)));
    if (animation) {
        laidOutAnimationHint = animation->minimumSizeHint();
        animation->setMinimumSize(laidOutAnimationHint);
        animationArea->setFixedWidth(std::max({animation->minimumSizeHint().width(),
                                               stepProgress->minimumSizeHint().width(),
                                               startupPreference->minimumSizeHint().width()}));
        animationArea->setMinimumHeight(animation->minimumSizeHint().height()
                                        + stepProgress->minimumSizeHint().height() + animationLayout->spacing());
    }
    animationLayout->invalidate();
    gridLayout->invalidate();
    setMinimumSize(gridLayout->minimumSize());
    updateGeometry();
    emit sigSizeHintChanged();
}

void LessonView::changeEvent(QEvent *event)
{
    ZorWidget2::BaseWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateMetrics();
}

void LessonView::onPixelRatioChanged()
{
    updateMetrics();
}

void LessonView::onThemeChanged()
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    QPalette palette = this->palette();
    palette.setColor(QPalette::All, QPalette::Window, theme.surface);
    palette.setColor(QPalette::All, QPalette::WindowText, theme.foreground);
    setPalette(palette);
    titleLabel->setPalette(palette);
    palette.setColor(QPalette::All, QPalette::WindowText, theme.muted);
    descriptionLabel->setPalette(palette);
}

} // namespace ZorTutorial
