#include "zortouchpadpinch.h"

#include <QApplication>
#include <QEvent>
#include <QGestureRecognizer>
#include <QPinchGesture>
#include <QWidget>

#include "zorbackendslot_p.h"

namespace {

ZorBackendSlot<ZorTouchpadPinchBackend> &slot()
{
    static ZorBackendSlot<ZorTouchpadPinchBackend> registered;
    return registered;
}

QEvent::Type pinchEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// Carries one step through the application to the gesture machinery.
class TouchpadPinchEvent : public QEvent
{
public:
    explicit TouchpadPinchEvent(const ZorTouchpadPinch &pinch)
        : QEvent(pinchEventType())
        , pinch(pinch)
    {
    }
    const ZorTouchpadPinch pinch;
};

// Registered beside Qt's own pinch recognizer, which reads touch events
// only: this one reads the touchpad's steps.
class TouchpadPinchRecognizer : public QGestureRecognizer
{
public:
    QGesture *create(QObject *) override { return new QPinchGesture; }

    Result recognize(QGesture *state, QObject *, QEvent *event) override
    {
        if (event->type() != pinchEventType())
            return Ignore;
        auto *gesture = static_cast<QPinchGesture *>(state);
        const ZorTouchpadPinch &pinch = static_cast<TouchpadPinchEvent *>(event)->pinch;
        switch (pinch.phase) {
        case ZorTouchpadPinch::Phase::Begin:
            gesture->setStartCenterPoint(pinch.globalPosition);
            gesture->setLastCenterPoint(pinch.globalPosition);
            gesture->setCenterPoint(pinch.globalPosition);
            gesture->setLastScaleFactor(1.0);
            gesture->setScaleFactor(1.0);
            gesture->setTotalScaleFactor(1.0);
            gesture->setChangeFlags(QPinchGesture::ScaleFactorChanged | QPinchGesture::CenterPointChanged);
            gesture->setTotalChangeFlags(gesture->changeFlags());
            return TriggerGesture | ConsumeEventHint;
        case ZorTouchpadPinch::Phase::Update:
        case ZorTouchpadPinch::Phase::End:
            step(gesture, pinch);
            return (pinch.phase == ZorTouchpadPinch::Phase::End ? FinishGesture : TriggerGesture) | ConsumeEventHint;
        case ZorTouchpadPinch::Phase::Cancel:
            return CancelGesture | ConsumeEventHint;
        }
        return Ignore;
    }

    void reset(QGesture *state) override
    {
        auto *gesture = static_cast<QPinchGesture *>(state);
        gesture->setChangeFlags({});
        gesture->setTotalChangeFlags({});
        gesture->setStartCenterPoint(QPointF());
        gesture->setLastCenterPoint(QPointF());
        gesture->setCenterPoint(QPointF());
        gesture->setTotalScaleFactor(1.0);
        gesture->setLastScaleFactor(1.0);
        gesture->setScaleFactor(1.0);
        QGestureRecognizer::reset(state);
    }

private:
    static void step(QPinchGesture *gesture, const ZorTouchpadPinch &pinch)
    {
        QPinchGesture::ChangeFlags flags;
        const double previous = gesture->totalScaleFactor();
        if (pinch.scale > 0 && !qFuzzyCompare(pinch.scale, previous)) {
            gesture->setLastScaleFactor(gesture->scaleFactor());
            gesture->setScaleFactor(pinch.scale / previous);
            gesture->setTotalScaleFactor(pinch.scale);
            flags |= QPinchGesture::ScaleFactorChanged;
        }
        if (pinch.globalPosition != gesture->centerPoint()) {
            gesture->setLastCenterPoint(gesture->centerPoint());
            gesture->setCenterPoint(pinch.globalPosition);
            flags |= QPinchGesture::CenterPointChanged;
        }
        gesture->setChangeFlags(flags);
        gesture->setTotalChangeFlags(gesture->totalChangeFlags() | flags);
    }
};

void ensureRecognizer()
{
    static bool registered = false;
    if (registered || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    registered = true;
    QGestureRecognizer::registerRecognizer(new TouchpadPinchRecognizer);
}

} // namespace

ZorTouchpadPinchBackend::~ZorTouchpadPinchBackend() = default;

void ZorTouchpadPinchSource::setBackend(std::shared_ptr<ZorTouchpadPinchBackend> backend)
{
    slot().set(std::move(backend));
}

void ZorTouchpadPinchSource::watchWindowOf(QWidget *widget)
{
    if (!widget)
        return;
    ensureRecognizer();
    if (const std::shared_ptr<ZorTouchpadPinchBackend> b = slot().get())
        b->watchWindowOf(widget);
}

void ZorTouchpadPinchSource::deliver(QWidget *widget, const ZorTouchpadPinch &pinch)
{
    if (!widget)
        return;
    ensureRecognizer();
    TouchpadPinchEvent event(pinch);
    QCoreApplication::sendEvent(widget, &event);
}
