#include "tutorialanalytics.h"

#include "zortutorialhost.h"

#include <QEvent>
#include <QUuid>

namespace {

const QString kStage = QStringLiteral("stage");
const QString kStepId = QStringLiteral("step_id");
const QString kFeature = QStringLiteral("feature");
const QString kStepNumber = QStringLiteral("step_number");
const QString kStepCount = QStringLiteral("step_count");
const QString kAlreadyUsed = QStringLiteral("already_used");

enum ShortcutState { Idle = 0, Listening = 1, Pending = 2, Saved = 3, Conflict = 4, Error = 5 };

} // namespace

TutorialAnalytics::TutorialAnalytics(QWidget *window, WindowQueries queries, const QJsonObject &baseProperties,
                                     Sink sink)
    : QObject(window)
    , m_window(window)
    , m_queries(std::move(queries))
    , m_sink(std::move(sink))
    , m_baseProperties(baseProperties)
{
    connect(ZorTutorial::FeatureUsageTracker::instance(), &ZorTutorial::FeatureUsageTracker::sigFeatureUsed, this,
            &TutorialAnalytics::onFeatureUsed);
    // A window that closes without finishing or being dismissed ends the run
    // before it is deleted, while it can still be asked.
    if (m_window)
        m_window->installEventFilter(this);
}

TutorialAnalytics::~TutorialAnalytics()
{
    // Reads only what the run cached: the window may be half destroyed.
    endRun(QStringLiteral("application_exit"));
}

bool TutorialAnalytics::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::DeferredDelete)
        endRun(QStringLiteral("application_exit"));
    return QObject::eventFilter(watched, event);
}

QString TutorialAnalytics::featureKey(ZorTutorial::Feature feature)
{
    switch (feature) {
    case ZorTutorial::Screenshot:
        return QStringLiteral("screen_capture");
    case ZorTutorial::LongScreenshot:
        return QStringLiteral("long_capture");
    case ZorTutorial::TextRecognition:
        return QStringLiteral("ocr");
    case ZorTutorial::TableRecognition:
        return QStringLiteral("table_recognition");
    case ZorTutorial::ImageTranslation:
        return QStringLiteral("translate");
    case ZorTutorial::GlobalMouse:
        return QStringLiteral("global_mouse");
    case ZorTutorial::PinToScreen:
        return QStringLiteral("pin");
    case ZorTutorial::Shapes:
        return QStringLiteral("mark_shape");
    case ZorTutorial::RecordKeysAndMouse:
        return QStringLiteral("record_key_mouse");
    case ZorTutorial::TrimRecordings:
        return QStringLiteral("recording_trim");
    case ZorTutorial::FloatingBall:
        return QStringLiteral("floating_ball");
    default:
        return QString();
    }
}

qint64 TutorialAnalytics::now() const
{
    if (m_clock)
        return m_clock();
    QElapsedTimer timer;
    timer.start();
    return timer.msecsSinceReference();
}

void TutorialAnalytics::track(const QString &name, const QJsonObject &properties)
{
    if (!m_running || !m_sink)
        return;
    QJsonObject event = m_baseProperties;
    for (auto it = m_pageProperties.constBegin(); it != m_pageProperties.constEnd(); ++it)
        event.insert(it.key(), it.value());
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        event.insert(it.key(), it.value());
    const qint64 time = now();
    event.insert(QStringLiteral("flow_version"), 2);
    event.insert(QStringLiteral("schema_version"), 1);
    event.insert(QStringLiteral("run_id"), m_runId);
    event.insert(QStringLiteral("event_index"), ++m_eventIndex);
    event.insert(QStringLiteral("elapsed_ms"), double(time - m_runStart));
    if (m_stepStart >= 0)
        event.insert(QStringLiteral("step_elapsed_ms"), double(time - m_stepStart));
    m_sink(QLatin1String(kEventPrefix) + name, event);
}

void TutorialAnalytics::beginRun()
{
    m_running = true;
    m_runId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_runStart = now();
    m_eventIndex = 0;
    m_shortcutEditing = false;
    m_viewedFeatures.clear();
    m_practicedFeatures.clear();
    m_firstUsedFeatures.clear();
    m_skippedFeatures.clear();
    m_pageProperties = QJsonObject();
    m_pendingLeaveReason.clear();
    m_closingPath.clear();
    m_lessons = m_queries.lessons ? m_queries.lessons() : QList<ZorTutorial::Feature>();
    track(QStringLiteral("started"), summaryProperties());
}

void TutorialAnalytics::endRun(const QString &reason)
{
    if (!m_running)
        return;
    leaveStep(reason);
    QJsonObject properties = summaryProperties();
    properties.insert(QStringLiteral("reason"), reason);
    properties.insert(QStringLiteral("closing_path"), m_closingPath);
    track(reason == QLatin1String("finished") ? QStringLiteral("finished") : QStringLiteral("exited"), properties);
    m_running = false;
}

void TutorialAnalytics::onPageEntered()
{
    if (!m_running)
        beginRun();
    const QJsonObject page = pageProperties();
    if (m_pageProperties.contains(kStepId) && page.value(kStepId) == m_pageProperties.value(kStepId))
        return;
    leaveStep(m_pendingLeaveReason.isEmpty() ? QStringLiteral("continue") : m_pendingLeaveReason);
    if (page.value(kStage).toString() == QLatin1String("closing"))
        m_closingPath = m_pageProperties.isEmpty() ? QStringLiteral("resumed_closing") : QString();
    m_pageProperties = page;
    const QString feature = page.value(kFeature).toString();
    if (!feature.isEmpty())
        m_viewedFeatures.insert(feature);
    m_stepStart = now();
    m_pendingLeaveReason.clear();
    track(QStringLiteral("step_viewed"));
}

void TutorialAnalytics::leaveStep(const QString &reason)
{
    if (m_pageProperties.isEmpty())
        return;
    finishShortcutEdit(QStringLiteral("cancelled"));
    track(QStringLiteral("step_exited"),
          {{QStringLiteral("reason"), reason}, {QStringLiteral("completion_state"), completionState()}});
    m_stepStart = -1;
}

QString TutorialAnalytics::completionState() const
{
    const QString feature = m_pageProperties.value(kFeature).toString();
    if (feature.isEmpty())
        return QStringLiteral("not_applicable");
    if (m_practicedFeatures.contains(feature))
        return QStringLiteral("practiced");
    return m_pageProperties.value(kAlreadyUsed).toBool() ? QStringLiteral("already_used")
                                                          : QStringLiteral("not_used");
}

void TutorialAnalytics::onLessonContinued(ZorTutorial::Feature feature, bool completed)
{
    if (!m_running)
        return;
    const QString key = featureKey(feature);
    QString outcome;
    if (completed) {
        outcome = m_practicedFeatures.contains(key) ? QStringLiteral("practiced") : QStringLiteral("already_used");
    } else {
        m_skippedFeatures.insert(key);
        outcome = QStringLiteral("skipped");
    }
    track(QStringLiteral("lesson_advanced"), {{QStringLiteral("outcome"), outcome}});
    if (m_pageProperties.value(kStepNumber).toInt() == m_pageProperties.value(kStepCount).toInt()
        && m_pageProperties.contains(kStepNumber))
        track(QStringLiteral("stage_finished"), summaryProperties());
    m_pendingLeaveReason = QStringLiteral("continue");
}

void TutorialAnalytics::onLearnMoreRequested(bool opened)
{
    track(QStringLiteral("tips_clicked"), {{QStringLiteral("opened"), opened}});
}

void TutorialAnalytics::onFloatingBallSettingChanged(bool enabled, bool saved)
{
    track(QStringLiteral("floating_ball_setting_changed"),
          {{QStringLiteral("enabled"), enabled}, {QStringLiteral("saved"), saved}});
}

void TutorialAnalytics::onFeatureUsed(ZorTutorial::Feature feature)
{
    const QString key = featureKey(feature);
    if (!m_running || key.isEmpty())
        return;
    if (key != m_pageProperties.value(kFeature).toString() || m_practicedFeatures.contains(key))
        return;
    m_practicedFeatures.insert(key);
    const bool alreadyUsed = m_pageProperties.value(kAlreadyUsed).toBool();
    if (!alreadyUsed)
        m_firstUsedFeatures.insert(key);
    track(QStringLiteral("feature_practiced"), {{QStringLiteral("first_use"), !alreadyUsed}});
}

void TutorialAnalytics::onShortcutStateChanged(int state)
{
    if (!m_running)
        return;
    switch (state) {
    case Listening:
        if (!m_shortcutEditing) {
            m_shortcutEditing = true;
            track(QStringLiteral("shortcut_edit_started"));
        }
        break;
    case Saved:
        finishShortcutEdit(QStringLiteral("saved"));
        break;
    case Conflict:
    case Error:
        finishShortcutEdit(QStringLiteral("failed"));
        break;
    case Idle:
        finishShortcutEdit(QStringLiteral("cancelled"));
        break;
    default:
        break;
    }
}

void TutorialAnalytics::finishShortcutEdit(const QString &result)
{
    if (!m_shortcutEditing)
        return;
    m_shortcutEditing = false;
    track(QStringLiteral("shortcut_edit_finished"), {{QStringLiteral("result"), result}});
}

QJsonObject TutorialAnalytics::pageProperties() const
{
    if (m_queries.isClosingPageVisible && m_queries.isClosingPageVisible())
        return {{kStage, QStringLiteral("closing")}, {kStepId, QStringLiteral("closing")}};
    const ZorTutorial::Feature feature = m_queries.currentFeature ? m_queries.currentFeature() : ZorTutorial::NoFeature;
    const QString key = featureKey(feature);
    const int index = m_queries.currentLessonIndex ? m_queries.currentLessonIndex() : -1;
    const int count = m_queries.lessons ? m_queries.lessons().size() : 0;
    return {{kStage, QStringLiteral("basic")},
            {kStepId, key},
            {kFeature, key},
            {kStepNumber, index + 1},
            {kStepCount, count},
            {kAlreadyUsed, ZorTutorial::HasFeatureBeenUsed(feature)},
            {QStringLiteral("shortcut_available_at_entry"), !ZorTutorial::GetFeatureShortcut(feature).isEmpty()}};
}

QJsonObject TutorialAnalytics::summaryProperties() const
{
    int practiced = 0;
    int skipped = 0;
    for (ZorTutorial::Feature lesson : m_lessons) {
        const QString key = featureKey(lesson);
        practiced += m_practicedFeatures.contains(key) ? 1 : 0;
        skipped += m_skippedFeatures.contains(key) ? 1 : 0;
    }
    return {{QStringLiteral("basic_lesson_count"), m_lessons.size()},
            {QStringLiteral("viewed_lesson_count"), m_viewedFeatures.size()},
            {QStringLiteral("practiced_lesson_count"), m_practicedFeatures.size()},
            {QStringLiteral("first_used_lesson_count"), m_firstUsedFeatures.size()},
            {QStringLiteral("skipped_lesson_count"), m_skippedFeatures.size()},
            {QStringLiteral("basic_practiced_count"), practiced},
            {QStringLiteral("basic_skipped_count"), skipped}};
}
