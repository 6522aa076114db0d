#include "capturerecognitionanimation.h"

#include "captureprops.h"
#include "pointerprops.h"
#include "sceneanimation.h"
#include "scenegraphic.h"
#include "shortcutkeycap.h"
#include "skeletons.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>

#include <array>

namespace {

using Frame = CaptureRecognitionAnimation::Frame;

constexpr double kCanvasWidth = 436;
constexpr double kDuration = 4880;
constexpr double kFirstClick = 2720;
constexpr double kSecondClick = 2940;
// Centre of the double-click, where both ripples sit.
constexpr double kClickX = 315.5;
constexpr double kClickY = 227.5;

Frame key(const QRectF &selection, const QPointF &cursor, double mask, double shown, double promptOpacity,
          double promptTop, double cursorOpacity)
{
    return Frame{selection, cursor, mask, shown, promptOpacity, promptTop, cursorOpacity};
}

const std::array<Frame, 8> &keys()
{
    static const std::array<Frame, 8> table = [] {
        const QRectF dot(404, 350, 2, 2);
        const QPointF dotCursor(404.5, 350.5);
        const QRectF icon(342, 78, 32, 32);
        const QRectF card(164, 176, 202, 102);
        const QPointF onCard(kClickX, kClickY);
        return std::array<Frame, 8>{
            key(dot, dotCursor, 0, 0, 1, 334, 0),
            key(dot, dotCursor, 1, 0, 0, 330, 1),
            key(icon, QPointF(358.5, 94.5), 1, 1, 0, 330, 1),
            key(icon, onCard, 1, 1, 0, 330, 1),
            key(card, onCard, 1, 1, 0, 334, 1),
            key(card, onCard, 1, 1, 0, 334, 1),
            key(card, onCard, 1, 1, 0, 334, 1),
            key(card, onCard, 0, 0, 0, 334, 0),
        };
    }();
    return table;
}

struct Transition
{
    double start;
    double end;
    QEasingCurve easing;
};

const std::array<Transition, 8> &transitions()
{
    static const std::array<Transition, 8> table = [] {
        // The snap onto the second element has a curve of its own.
        QEasingCurve snap(QEasingCurve::BezierSpline);
        snap.addCubicBezierSegment(QPointF(0.25, 0.46), QPointF(0.45, 0.94), QPointF(1, 1));
        return std::array<Transition, 8>{
            Transition{900, 1060, QEasingCurve(QEasingCurve::OutCubic)},
            Transition{1220, 1230, QEasingCurve(QEasingCurve::Linear)},
            Transition{1780, 2140, sceneEaseInOut()},
            Transition{2220, 2340, snap},
            Transition{2720, 2800, sceneEaseOut()},
            Transition{2940, 3100, sceneEaseOut()},
            Transition{3340, 3500, sceneEaseOut()},
            Transition{4700, 4880, sceneEaseInOut()},
        };
    }();
    return table;
}

double mix(double a, double b, double p)
{
    return a + (b - a) * p;
}

QRectF mix(const QRectF &a, const QRectF &b, double p)
{
    return QRectF(mix(a.x(), b.x(), p), mix(a.y(), b.y(), p), mix(a.width(), b.width(), p),
                  mix(a.height(), b.height(), p));
}

} // namespace

CaptureRecognitionAnimation::CaptureRecognitionAnimation(QWidget *parent)
    : AnimationWidget(parent)
    , skeleton(new WindowSkeleton(this))
    , prompt(new ShortcutPrompt(this))
    , overlay(new CaptureSelectionOverlay(this))
    , cursor(new DemoCursor(this))
    , firstRipple(new ClickRipple(this))
    , secondRipple(new ClickRipple(this))
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    // The program's own capture hot key on Linux until the lesson hands over
    // the one the user set.
    prompt->setKeySequence(QKeySequence(Qt::META + Qt::Key_1));
    connect(prompt, &ShortcutPrompt::sigSizeHintChanged, this, &CaptureRecognitionAnimation::updateMetrics);
    retranslate();
    updateMetrics();
}

QKeySequence CaptureRecognitionAnimation::captureShortcut() const
{
    return prompt->keySequence();
}

void CaptureRecognitionAnimation::setCaptureShortcut(const QKeySequence &shortcut)
{
    if (shortcut == prompt->keySequence())
        return;
    prompt->setKeySequence(shortcut);
    Q_EMIT sigCaptureShortcutChanged(shortcut);
}

void CaptureRecognitionAnimation::retranslate()
{
    setAccessibleName(tr("Capture recognition"));
    prompt->setText(tr("Press"), tr("to capture"));
    const QStringList names{tr("Shortcut"), tr("Recognize"), tr("Double-click"), tr("Copied")};
    // The first call lays down the timeline with its names.
    if (stepCount() == names.size())
        setStepNames(names);
    else
        setTimeline(int(kDuration), {0, 1060, 2340, 3500}, names);
}

QSize CaptureRecognitionAnimation::sizeHint() const
{
    const double k = PixelRatio();
    const QSize content = prompt->contentSizeHint();
    return QSize(std::max(qRound(436 * k), content.width() + qRound(40 * k)),
                 std::max(qRound(396 * k), content.height() + qRound(354 * k)));
}

QSize CaptureRecognitionAnimation::minimumSizeHint() const
{
    return sizeHint();
}

void CaptureRecognitionAnimation::updateMetrics()
{
    setMinimumSize(minimumSizeHint());
    updateGeometry();
    skeleton->resize(skeleton->sizeHint());
    prompt->resize(prompt->sizeHint());
    cursor->resize(cursor->sizeHint());
    firstRipple->resize(firstRipple->sizeHint());
    secondRipple->resize(secondRipple->sizeHint());
    applyFrame(currentTime());
    Q_EMIT sigSizeHintChanged();
}

CaptureRecognitionAnimation::Frame CaptureRecognitionAnimation::frameAt(double t)
{
    const std::array<Frame, 8> &frames = keys();
    const std::array<Transition, 8> &moves = transitions();
    for (int j = 0; j < 8; ++j) {
        const Transition &move = moves[j];
        if (move.start > t)
            return frames[j];
        if (t >= move.end)
            continue;
        const double linear = (t - move.start) / (move.end - move.start);
        const double p = j == 1 ? linear : move.easing.valueForProgress(linear);
        const Frame &a = frames[j];
        const Frame &b = frames[(j + 1) % 8];
        Frame frame;
        // The first recognition snaps: frame and crosshair are on the
        // element at once, only the opacities ease in.
        frame.selection = j == 1 ? b.selection : mix(a.selection, b.selection, p);
        frame.cursor = j == 1 ? b.cursor
                              : QPointF(mix(a.cursor.x(), b.cursor.x(), p), mix(a.cursor.y(), b.cursor.y(), p));
        frame.maskOpacity = mix(a.maskOpacity, b.maskOpacity, p);
        frame.selectionOpacity = mix(a.selectionOpacity, b.selectionOpacity, p);
        frame.promptOpacity = mix(a.promptOpacity, b.promptOpacity, p);
        frame.promptTop = mix(a.promptTop, b.promptTop, p);
        frame.cursorOpacity = mix(a.cursorOpacity, b.cursorOpacity, p);
        return frame;
    }
    return frames[0];
}

void CaptureRecognitionAnimation::applyFrame(double t)
{
    const Frame frame = frameAt(t);
    const double k = PixelRatio();
    const double o = (width() / k - kCanvasWidth) / 2;

    skeleton->move(qRound((10.5 + o) * k), qRound(16.5 * k));

    overlay->setGeometry(rect());
    overlay->setFrame(frame.selection.translated(o, 0), frame.maskOpacity, frame.selectionOpacity);

    prompt->move(qRound((width() - prompt->width()) / 2.0), qRound(frame.promptTop * k - prompt->shadowMargin()));
    prompt->setOpacity(frame.promptOpacity);

    const double half = 11.5;
    cursor->move(qRound((frame.cursor.x() - half + o) * k), qRound((frame.cursor.y() - half) * k));
    cursor->setOpacity(frame.cursorOpacity);

    const QPoint ripple(qRound((o + kClickX - 32) * k), qRound((kClickY - 32) * k));
    firstRipple->move(ripple);
    secondRipple->move(ripple);
    firstRipple->setElapsed(t - kFirstClick);
    secondRipple->setElapsed(t - kSecondClick);
}

void CaptureRecognitionAnimation::paintEvent(QPaintEvent *)
{
    const double radius = 12 * PixelRatio();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColorTheme().backgroundSecondary);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

void CaptureRecognitionAnimation::resizeEvent(QResizeEvent *event)
{
    AnimationWidget::resizeEvent(event);
    applyFrame(currentTime());
}

void CaptureRecognitionAnimation::changeEvent(QEvent *event)
{
    AnimationWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::LanguageChange:
        retranslate();
        break;
    case QEvent::FontChange:
    case QEvent::EnabledChange:
        updateMetrics();
        break;
    default:
        break;
    }
}

void CaptureRecognitionAnimation::onPixelRatioChanged()
{
    updateMetrics();
}
