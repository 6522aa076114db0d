// Touchpad pinches from XI 2.4 gesture events. An X server without a
// touchpad makes none, so the events are built as the server sends them
// and XCB hands them over, then translated and delivered to real widgets.

#include "zorgesturewarp.h"
#include "zorimageview.h"
#include "zortouchpadpinch_x11_p.h"

#include <xcb/xinput.h>

#include <QApplication>
#include <QImage>
#include <QPinchGesture>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr uint8_t kXiOpcode = 131;

xcb_input_fp1616_t fixed(double value)
{
    return xcb_input_fp1616_t(qRound(value * 65536.0));
}

// One event as it reaches the client: a generic event of the input
// extension with XCB's full sequence after the first 32 bytes.
xcb_input_gesture_pinch_begin_event_t recorded(uint16_t type, xcb_window_t window, QPointF at, double scale,
                                               uint32_t flags = 0, uint8_t opcode = kXiOpcode)
{
    xcb_input_gesture_pinch_begin_event_t event{};
    event.response_type = XCB_GE_GENERIC;
    event.extension = opcode;
    event.length = (sizeof(event) - 36) / 4;
    event.event_type = type;
    event.deviceid = 2;
    event.sourceid = 10;
    event.detail = 2;
    event.event = window;
    event.event_x = fixed(at.x());
    event.event_y = fixed(at.y());
    event.root_x = fixed(at.x() + 100);
    event.root_y = fixed(at.y() + 100);
    event.scale = fixed(scale);
    event.flags = flags;
    return event;
}

const xcb_generic_event_t *generic(const xcb_input_gesture_pinch_begin_event_t &event)
{
    return reinterpret_cast<const xcb_generic_event_t *>(&event);
}

struct Step
{
    Qt::GestureState state;
    double total;
    QPointF centre;
};

class PinchHost : public QWidget, public ZorGestureWarp
{
public:
    explicit PinchHost(QWidget *parent)
        : QWidget(parent)
    {
        ZorGestureWarpInit(this);
    }
    bool ZorGestureWarpPinchTriggered(QPinchGesture *gesture) override
    {
        steps.append({gesture->state(), gesture->totalScaleFactor(), gesture->centerPoint()});
        return true;
    }
    QVector<Step> steps;

protected:
    bool event(QEvent *event) override { return ZorGestureWarpObjectEvent(event) || QWidget::event(event); }
};

} // namespace

Q_DECLARE_METATYPE(ZorTouchpadPinch::Phase)

class TestZorTouchpadPinch : public QObject
{
    Q_OBJECT

private slots:
    void translation_data();
    void translation();
    void deliveredAsPinchGesture_data();
    void deliveredAsPinchGesture();
    void imageViewZooms();
};

void TestZorTouchpadPinch::translation_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<int>("opcode");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<ZorTouchpadPinch::Phase>("phase");
    QTest::addColumn<double>("scale");
    QTest::newRow("begin") << int(XCB_INPUT_GESTURE_PINCH_BEGIN) << 0u << int(kXiOpcode) << true
                           << ZorTouchpadPinch::Phase::Begin << 1.0;
    QTest::newRow("update wider") << int(XCB_INPUT_GESTURE_PINCH_UPDATE) << 0u << int(kXiOpcode) << true
                                  << ZorTouchpadPinch::Phase::Update << 1.75;
    QTest::newRow("update narrower") << int(XCB_INPUT_GESTURE_PINCH_UPDATE) << 0u << int(kXiOpcode) << true
                                     << ZorTouchpadPinch::Phase::Update << 0.5;
    QTest::newRow("end") << int(XCB_INPUT_GESTURE_PINCH_END) << 0u << int(kXiOpcode) << true
                         << ZorTouchpadPinch::Phase::End << 1.25;
    QTest::newRow("cancelled end")
        << int(XCB_INPUT_GESTURE_PINCH_END) << uint(XCB_INPUT_GESTURE_PINCH_EVENT_FLAGS_GESTURE_PINCH_CANCELLED)
        << int(kXiOpcode) << true << ZorTouchpadPinch::Phase::Cancel << 1.0;
    QTest::newRow("swipe") << int(XCB_INPUT_GESTURE_SWIPE_BEGIN) << 0u << int(kXiOpcode) << false
                           << ZorTouchpadPinch::Phase::Begin << 1.0;
    QTest::newRow("other extension") << int(XCB_INPUT_GESTURE_PINCH_BEGIN) << 0u << int(kXiOpcode + 1) << false
                                     << ZorTouchpadPinch::Phase::Begin << 1.0;
}

void TestZorTouchpadPinch::translation()
{
    QFETCH(int, type);
    QFETCH(uint, flags);
    QFETCH(int, opcode);
    QFETCH(bool, taken);
    QFETCH(ZorTouchpadPinch::Phase, phase);
    QFETCH(double, scale);
    const auto event = recorded(uint16_t(type), 0x2a00005, QPointF(12.5, 40.25), scale, flags, uint8_t(opcode));
    const std::optional<ZorXiPinchStep> step = zorXiPinchStep(generic(event), kXiOpcode);
    QCOMPARE(step.has_value(), taken);
    if (!taken)
        return;
    QCOMPARE(step->window, xcb_window_t(0x2a00005));
    QCOMPARE(step->windowPosition, QPointF(12.5, 40.25));
    QCOMPARE(step->pinch.phase, phase);
    QCOMPARE(step->pinch.scale, scale);
    // A core event is no pinch.
    xcb_generic_event_t motion{};
    motion.response_type = XCB_MOTION_NOTIFY;
    QVERIFY(!zorXiPinchStep(&motion, kXiOpcode));
}

void TestZorTouchpadPinch::deliveredAsPinchGesture_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("finished") << false;
    QTest::newRow("cancelled") << true;
}

void TestZorTouchpadPinch::deliveredAsPinchGesture()
{
    QFETCH(bool, cancelled);
    QWidget window;
    window.resize(320, 240);
    auto *host = new PinchHost(&window);
    host->setGeometry(40, 30, 200, 150);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto id = xcb_window_t(window.winId());
    const double ratio = window.devicePixelRatioF();
    // Over the host, in the window's device pixels.
    const QPointF logical(60, 50);
    const QPointF device = logical * ratio;
    const QPointF global = QPointF(window.mapToGlobal(QPoint(0, 0))) + logical;

    QVERIFY(zorDeliverXiPinchStep(*zorXiPinchStep(generic(recorded(XCB_INPUT_GESTURE_PINCH_BEGIN, id, device, 1.0)), kXiOpcode)));
    QVERIFY(zorDeliverXiPinchStep(*zorXiPinchStep(generic(recorded(XCB_INPUT_GESTURE_PINCH_UPDATE, id, device, 1.25)), kXiOpcode)));
    QVERIFY(zorDeliverXiPinchStep(*zorXiPinchStep(generic(recorded(XCB_INPUT_GESTURE_PINCH_UPDATE, id, device, 2.0)), kXiOpcode)));
    const uint32_t flags = cancelled ? XCB_INPUT_GESTURE_PINCH_EVENT_FLAGS_GESTURE_PINCH_CANCELLED : 0;
    QVERIFY(zorDeliverXiPinchStep(*zorXiPinchStep(generic(recorded(XCB_INPUT_GESTURE_PINCH_END, id, device, 2.0, flags)), kXiOpcode)));

    const QVector<Qt::GestureState> states{Qt::GestureStarted, Qt::GestureUpdated, Qt::GestureUpdated,
                                           cancelled ? Qt::GestureCanceled : Qt::GestureFinished};
    QCOMPARE(host->steps.size(), states.size());
    const QVector<double> totals{1.0, 1.25, 2.0, 2.0};
    for (int i = 0; i < states.size(); ++i) {
        QCOMPARE(host->steps.at(i).state, states.at(i));
        QCOMPARE(host->steps.at(i).total, totals.at(i));
        QCOMPARE(host->steps.at(i).centre, global);
    }
    // A window that is not the program's takes nothing.
    QVERIFY(!zorDeliverXiPinchStep(*zorXiPinchStep(generic(recorded(XCB_INPUT_GESTURE_PINCH_BEGIN, id + 1000, device, 1.0)), kXiOpcode)));
    QCOMPARE(host->steps.size(), states.size());
}

void TestZorTouchpadPinch::imageViewZooms()
{
    QWidget window;
    window.resize(480, 360);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new ZorImageView(&window);
    layout->addWidget(view);
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    view->setImage(image);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const double before = view->currentScale();
    const auto id = xcb_window_t(window.winId());
    const QPointF device = QPointF(240, 180) * window.devicePixelRatioF();
    for (const auto &[type, scale] : {std::pair<int, double>{XCB_INPUT_GESTURE_PINCH_BEGIN, 1.0},
                                      {XCB_INPUT_GESTURE_PINCH_UPDATE, 1.5},
                                      {XCB_INPUT_GESTURE_PINCH_END, 1.5}})
        QVERIFY(zorDeliverXiPinchStep(*zorXiPinchStep(generic(recorded(uint16_t(type), id, device, scale)), kXiOpcode)));
    QVERIFY2(qAbs(view->currentScale() - before * 1.5) < 1e-6,
             qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(view->currentScale())));
}

QTEST_MAIN(TestZorTouchpadPinch)
#include "test_zortouchpadpinch_x11.moc"
