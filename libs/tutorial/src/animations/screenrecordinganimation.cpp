#include "screenrecordinganimation.h"

#include "captureprops.h"
#include "pointerprops.h"
#include "recordingprops.h"
#include "skeletons.h"

#include <QEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kLinear = 0;
constexpr int kEaseOut = 1;
constexpr int kEaseInOut = 2;
constexpr double kCursorBox = 23;
constexpr double kRippleBox = 64;
// When the recording and the playback run.
constexpr double kRecordStart = 2210;
constexpr double kRecordEnd = 5910;
constexpr double kPlayStart = 6420;
constexpr double kPlayEnd = 9420;

QVector<MotionSequence::Phase> recordingPhases()
{
    // Mask, capture bar, recording bar, playback bar, cursor x, y, opacity,
    // card, line, alert. Cursor points on buttons are written per frame.
    return {
        {750, 320, kEaseInOut, {1, 1, 0, 0, 370, 348, 1, 92, 0, 0}},
        {160, 180, kEaseOut, {1, 1, 0, 0, 0, 0, 1, 92, 0, 0}},
        {280, 180, kEaseOut, {0, 0, 1, 0, 0, 0, 1, 92, 0, 0}},
        {160, 180, kEaseOut, {0, 0, 1, 0, 0, 0, 1, 92, 0, 0}},
        {150, 850, kEaseInOut, {0, 0, 1, 0, 147, 177, 1, 92, 0, 1}},
        {150, 850, kEaseInOut, {0, 0, 1, 0, 147, 177, 1, 92, 0, 1}},
        {150, 250, kEaseOut, {0, 0, 1, 0, 201, 177, 1, 146, 54, 1}},
        {150, 450, kEaseInOut, {0, 0, 1, 0, 0, 0, 1, 146, 0, 1}},
        {180, 160, kEaseOut, {0, 0, 1, 0, 0, 0, 1, 146, 0, 1}},
        {160, 200, kEaseOut, {0, 0, 1, 0, 0, 0, 1, 146, 0, 1}},
        {350, 160, kEaseOut, {0, 0, 0, 1, 0, 0, 1, 92, 0, 0}},
        {0, 1000, kLinear, {0, 0, 0, 1, 0, 0, 1, 92, 0, 0}},
        {0, 1000, kLinear, {0, 0, 0, 1, 165, 177, 1, 110, 18, 0}},
        {0, 1000, kLinear, {0, 0, 0, 1, 0, 0, 1, 146, 0, 0}},
        {160, 200, kEaseOut, {0, 0, 0, 1, 0, 0, 1, 146, 0, 0}},
        {1200, 180, kEaseInOut, {0, 0, 0, 1, 370, 348, 0, 146, 0, 0}},
    };
}

// The phases in which each ripple's target is clicked.
const std::array<QVector<int>, 5> &clickPhases()
{
    static const std::array<QVector<int>, 5> table{{{1}, {3, 9}, {11}, {14}, {7, 13}}};
    return table;
}

// The timer's whole seconds since the start, 0 to 3.
double elapsedSeconds(double t, double start)
{
    const double seconds = std::min((t - start) / 1000, 3.0);
    return seconds > 0 ? seconds : 0;
}

} // namespace

ScreenRecordingAnimation::ScreenRecordingAnimation(QWidget *parent)
    : SceneAnimation(parent)
    , sequence(recordingPhases())
    , software(new SoftwareSkeleton(this))
    , overlay(new CaptureSelectionOverlay(this))
    , captureBar(new SelectionToolbar(QChar(0xE7A6), this))
    , recording(new RecordingToolbar(false, this))
    , playback(new RecordingToolbar(true, this))
    , cursor(new DemoCursor(this))
{
    captureBar->setCompact(true);
    for (SceneGraphic *bar : {static_cast<SceneGraphic *>(captureBar), static_cast<SceneGraphic *>(recording),
                              static_cast<SceneGraphic *>(playback)})
        connect(bar, &SceneGraphic::sigSizeHintChanged, this, &SceneAnimation::refreshScene);
    for (int i = 0; i < 5; ++i)
        ripples.append(new ClickRipple(this));
    // Record and stop are red clicks.
    ripples[1]->setTone(ClickRipple::Danger);
    retranslate();
    setTimeline(sequence.duration(), {0, sequence.phaseStart(2), sequence.phaseStart(10), sequence.phaseStart(15)},
                {tr("Record mode"), tr("Record"), tr("Playback"), tr("Done")});
    refreshScene();
}

void ScreenRecordingAnimation::retranslate()
{
    setAccessibleName(tr("Screen recording"));
    setStepNames({tr("Record mode"), tr("Record"), tr("Playback"), tr("Done")});
}

void ScreenRecordingAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    SceneAnimation::changeEvent(event);
}

QSizeF ScreenRecordingAnimation::sceneSize() const
{
    const QSizeF play = playback->logicalSize();
    const QSizeF record = recording->logicalSize();
    return QSizeF(std::max({play.width() + 100, record.width() + 134, kCanvasWidth}), std::max(play.height() + 310, 396.0));
}

void ScreenRecordingAnimation::applySceneFrame(double t)
{
    sequence.sample(t);
    const auto V = [this](int i) { return sequence.value(i); };

    placeWidget(software, QRectF(24, 62, 292, 220));
    software->setFrame(V(7), V(8), V(9));
    placeWidget(overlay, QRectF(0, 0, kCanvasWidth, 396));
    overlay->setFrame(QRectF(24, 62, 292, 220), V(0), 0);

    const QSizeF capture = captureBar->logicalSize();
    placeWidget(captureBar, QRectF(170 - capture.width() / 2, 294, capture.width(), capture.height()));
    captureBar->setOpacity(V(1));

    recording->setFrame(int(elapsedSeconds(t, kRecordStart)), t >= kRecordStart && t < kRecordEnd, 0);
    const double played = elapsedSeconds(t, kPlayStart);
    playback->setFrame(int(played), t >= kPlayStart && t < kPlayEnd, played / 3);
    const QSizeF record = recording->logicalSize();
    const QSizeF play = playback->logicalSize();
    placeWidget(recording, QRectF(175 - record.width() / 2, 294, record.width(), record.height()));
    placeWidget(playback, QRectF(192 - play.width() / 2, 284, play.width(), play.height()));
    recording->setOpacity(V(2));
    playback->setOpacity(V(3));

    // The buttons' centres follow the bars' sizes.
    const std::array<QPointF, 5> targets{{
        QPointF(170, 294 + captureBar->actionCenter().y()),
        QPointF(147 + record.width() / 2, 294 + record.height() / 2),
        QPointF(220 - play.width() / 2, 289 + play.height() / 2),
        QPointF(164 + play.width() / 2, 289 + play.height() / 2),
        QPointF(245, 173),
    }};
    const QPointF hot = cursor->hotSpot();
    const auto aim = [&](int phase, int target) { sequence.setPoint(phase, 4, 5, targets[target] - hot); };
    aim(1, 0);
    for (int phase : {2, 3, 8, 9})
        aim(phase, 1);
    aim(10, 2);
    aim(11, 2);
    aim(14, 3);
    aim(7, 4);
    aim(13, 4);

    for (int k = 0; k < 5; ++k) {
        double start = sequence.phaseStart(clickPhases()[k].first());
        for (int phase : clickPhases()[k]) {
            if (t >= sequence.phaseStart(phase))
                start = sequence.phaseStart(phase);
        }
        placeWidget(ripples[k], QRectF(targets[k] - QPointF(32, 32), QSizeF(kRippleBox, kRippleBox)));
        ripples[k]->setElapsed(t - start);
    }

    placeWidget(cursor, QRectF(V(4), V(5), kCursorBox, kCursorBox));
    cursor->setOpacity(V(6));
}
