#pragma once

// Turns one onboarding window's signals into usage-statistics events: a run
// begins with the first page entered and ends when the tutorial finishes, is
// dismissed or its window goes away; every event carries the run's id and a
// running index. The recorder sends nothing itself: complete events go to the
// sink. It lives as a child of the window.
//
// The window type is a template argument of create(): the recorder needs its
// signals (sigPageEntered, sigLessonContinued, sigLearnMoreRequested,
// sigFloatingBallSettingChanged, sigFinished, sigDismissed), its queries
// (lessons, currentFeature, currentLessonIndex, isClosingPageVisible) and the
// type of its shortcut fields (signal sigStateChanged, states 0 idle,
// 1 listening, 2 pending, 3 saved, 4 conflict, 5 error).

#include "zortutorialfeature.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class TutorialAnalytics : public QObject
{
    Q_OBJECT
public:
    using Sink = std::function<void(const QString &name, const QJsonObject &properties)>;
    using Clock = std::function<qint64()>;

    // What the recorder asks its window.
    struct WindowQueries {
        std::function<QList<ZorTutorial::Feature>()> lessons;
        std::function<ZorTutorial::Feature()> currentFeature;
        std::function<int()> currentLessonIndex;
        std::function<bool()> isClosingPageVisible;
    };

    static constexpr const char *kEventPrefix = "onboarding_v2_";

    template <class Hint, class Window>
    static TutorialAnalytics *create(Window *window, const QJsonObject &baseProperties, Sink sink)
    {
        WindowQueries queries;
        queries.lessons = [window] { return QList<ZorTutorial::Feature>(window->lessons()); };
        queries.currentFeature = [window] { return ZorTutorial::Feature(window->currentFeature()); };
        queries.currentLessonIndex = [window] { return int(window->currentLessonIndex()); };
        queries.isClosingPageVisible = [window] { return bool(window->isClosingPageVisible()); };
        auto *recorder = new TutorialAnalytics(window, std::move(queries), baseProperties, std::move(sink));
        connect(window, &Window::sigPageEntered, recorder, &TutorialAnalytics::onPageEntered);
        connect(window, &Window::sigLessonContinued, recorder,
                [recorder](ZorTutorial::Feature feature, bool completed) { recorder->onLessonContinued(feature, completed); });
        connect(window, &Window::sigLearnMoreRequested, recorder,
                [recorder](bool opened) { recorder->onLearnMoreRequested(opened); });
        connect(window, &Window::sigFloatingBallSettingChanged, recorder,
                [recorder](bool enabled, bool saved) { recorder->onFloatingBallSettingChanged(enabled, saved); });
        connect(window, &Window::sigFinished, recorder, [recorder](int) { recorder->endRun(QStringLiteral("finished")); });
        connect(window, &Window::sigDismissed, recorder, [recorder] { recorder->endRun(QStringLiteral("dismissed")); });
        // Every shortcut field of the window, not only the first.
        const QList<Hint *> hints = window->template findChildren<Hint *>();
        for (Hint *hint : hints) {
            connect(hint, &Hint::sigStateChanged, recorder,
                    [recorder](auto state) { recorder->onShortcutStateChanged(int(state)); });
        }
        return recorder;
    }

    ~TutorialAnalytics() override;

    // Milliseconds of a monotonic clock, for the elapsed-time properties.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // The text form of a feature in events; empty for features without one.
    static QString featureKey(ZorTutorial::Feature feature);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TutorialAnalytics(QWidget *window, WindowQueries queries, const QJsonObject &baseProperties, Sink sink);

    void onPageEntered();
    void onLessonContinued(ZorTutorial::Feature feature, bool completed);
    void onLearnMoreRequested(bool opened);
    void onFloatingBallSettingChanged(bool enabled, bool saved);
    void onFeatureUsed(ZorTutorial::Feature feature);
    void onShortcutStateChanged(int state);

    void beginRun();
    void endRun(const QString &reason);
    void track(const QString &name, const QJsonObject &properties = QJsonObject());
    void leaveStep(const QString &reason);
    void finishShortcutEdit(const QString &result);
    QJsonObject pageProperties() const;
    QJsonObject summaryProperties() const;
    QString completionState() const;
    qint64 now() const;

    QWidget *m_window = nullptr;
    WindowQueries m_queries;
    Sink m_sink;
    Clock m_clock;
    QJsonObject m_baseProperties;
    QJsonObject m_pageProperties;
    // The lesson list as the run began: the summaries never ask a window
    // that is being destroyed.
    QList<ZorTutorial::Feature> m_lessons;
    qint64 m_runStart = -1;
    qint64 m_stepStart = -1;
    QString m_runId;
    QString m_pendingLeaveReason;
    QString m_closingPath;
    QSet<QString> m_viewedFeatures;
    QSet<QString> m_practicedFeatures;
    QSet<QString> m_firstUsedFeatures;
    QSet<QString> m_skippedFeatures;
    int m_eventIndex = 0;
    bool m_running = false;
    bool m_shortcutEditing = false;
};
