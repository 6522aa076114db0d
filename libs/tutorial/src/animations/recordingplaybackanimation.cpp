#include "recordingplaybackanimation.h"

#include "annotationscenes.h"
#include "lessontext.h"
#include "scenefile.h"

#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const LessonText kTrimText{"RecordingTrimAnimation", QT_TRANSLATE_NOOP("RecordingTrimAnimation", "Trim recordings"),
                           {QT_TRANSLATE_NOOP("RecordingTrimAnimation", "Set start"),
                            QT_TRANSLATE_NOOP("RecordingTrimAnimation", "Set end"),
                            QT_TRANSLATE_NOOP("RecordingTrimAnimation", "Preview"),
                            QT_TRANSLATE_NOOP("RecordingTrimAnimation", "Done")}};

const LessonText kKeyMouseText{"KeyMouseRecordingAnimation",
                               QT_TRANSLATE_NOOP("KeyMouseRecordingAnimation", "Record keys and mouse"),
                               {QT_TRANSLATE_NOOP("KeyMouseRecordingAnimation", "Click"),
                                QT_TRANSLATE_NOOP("KeyMouseRecordingAnimation", "Shortcut"),
                                QT_TRANSLATE_NOOP("KeyMouseRecordingAnimation", "On screen"),
                                QT_TRANSLATE_NOOP("KeyMouseRecordingAnimation", "Done")}};

} // namespace

RecordingPlaybackAnimation::RecordingPlaybackAnimation(const QString &sceneFile, const QVector<int> &stepFrames,
                                                       const QStringList &stepNames, QWidget *parent)
    : SceneAnimation(parent)
    , sequence({})
{
    const SceneFileContent file = readSceneFile(sceneFile);
    if (file.status == SceneFileContent::Unreadable) {
        qWarning().noquote() << "[RecordingPlaybackAnimation::RecordingPlaybackAnimation] Cannot read scene" << sceneFile;
        return;
    }
    const QJsonObject json = file.document.object();
    const QJsonArray frameList = json.value(QStringLiteral("frames")).toArray();
    QJsonArray nodes = json.value(QStringLiteral("nodes")).toArray();
    if (file.status == SceneFileContent::Invalid || frameList.isEmpty() || nodes.isEmpty()) {
        qWarning().noquote() << "[RecordingPlaybackAnimation::RecordingPlaybackAnimation] Invalid scene" << sceneFile;
        return;
    }

    QVector<MotionSequence::Phase> phases;
    QVector<int> frameRoots;
    for (const QJsonValue &value : frameList) {
        const QJsonObject frame = value.toObject();
        MotionSequence::Phase phase;
        phase.hold = frame.value(QStringLiteral("hold")).toInt();
        phase.transition = frame.value(QStringLiteral("transition")).toInt();
        // Scene files ask only for linear or eased-out moves.
        phase.easing = frame.value(QStringLiteral("easing")).toString() == QLatin1String("LINEAR") ? 0 : 1;
        for (const QJsonValue &time : frame.value(QStringLiteral("times")).toArray())
            phase.values.append(time.toDouble());
        phases.append(phase);

        // The stage paints its own desktop behind the scene.
        QJsonArray kept;
        for (const QJsonValue &layer : frame.value(QStringLiteral("layers")).toArray()) {
            const QString name = nodes.at(layer.toInt(-1)).toObject().value(QStringLiteral("name")).toString();
            if (name != QLatin1String("Desktop Skeleton"))
                kept.append(layer);
        }
        frameRoots.append(nodes.size());
        nodes.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Recording scene")},
                                 {QStringLiteral("type"), QStringLiteral("FRAME")},
                                 {QStringLiteral("rect"), QJsonArray{0, 0, 436, 396}},
                                 {QStringLiteral("matrix"), QJsonArray{1, 0, 0, 1}},
                                 {QStringLiteral("children"), kept}});
    }
    frames = phases.size();
    closingDuration = phases.last().transition;
    sequence = MotionSequence(phases);

    scene = new RecordingPlaybackScene(nodes, frameRoots, json.value(QStringLiteral("sourceDuration")).toInt(), this);
    scene->setObjectName(QStringLiteral("recordingPlaybackScene"));
    connect(scene, &SceneGraphic::sigSizeHintChanged, this, &SceneAnimation::refreshScene);

    QVector<int> starts;
    for (int frame : stepFrames)
        starts.append(sequence.phaseStart(frame));
    setTimeline(sequence.duration(), starts, stepNames);
    refreshScene();
}

void RecordingPlaybackAnimation::applySceneFrame(double t)
{
    if (!scene)
        return;
    sequence.sample(t);
    placeWidget(scene, QRectF(QPointF(0, 0), scene->logicalSize()));
    scene->setTimes(sequence.value(0), sequence.value(1), sequence.value(2));
    scene->setFrame(sequence.phase(), (sequence.phase() + 1) % frames, sequence.progress());
}

RecordingTrimAnimation::RecordingTrimAnimation(QWidget *parent)
    : RecordingPlaybackAnimation(QStringLiteral(":/ZorbelTutorial/Animation/recording-trim.json"), {0, 4, 8, 11},
                                 kTrimText.stepNames(), parent)
{
    retranslate();
}

void RecordingTrimAnimation::retranslate()
{
    kTrimText.apply(this);
}

void RecordingTrimAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    SceneAnimation::changeEvent(event);
}

KeyMouseRecordingAnimation::KeyMouseRecordingAnimation(QWidget *parent)
    : RecordingPlaybackAnimation(QStringLiteral(":/ZorbelTutorial/Animation/key-mouse-recording.json"), {0, 5, 8, 11},
                                 kKeyMouseText.stepNames(), parent)
{
    retranslate();
}

void KeyMouseRecordingAnimation::retranslate()
{
    kKeyMouseText.apply(this);
}

void KeyMouseRecordingAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    SceneAnimation::changeEvent(event);
}
