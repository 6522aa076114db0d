// The input guard's timing rules on an injected clock, and the X11 filter on
// hand-made XCB events: a doubled left press, and a C key from another
// client (send_event set) right after a release.

#include "zorsyntheticinputfilter.h"

#include "confstorage.h"

#include <QtTest>

#include <xcb/xcb.h>

class TestZorSyntheticInput : public QObject
{
    Q_OBJECT
private slots:
    void pressRules_data();
    void pressRules();
    void copyMacroRules_data();
    void copyMacroRules();
    void nativeEvents();
    void controlTabGoesToCapture_data();
    void controlTabGoesToCapture();
};

// Steps: "p@t" press at t, "r@t" release at t; expected: which presses drop.
void TestZorSyntheticInput::pressRules_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<bool>>("dropped");
    QTest::newRow("second press at 99 ms while down") << QStringList{"p@100", "p@199"} << QList<bool>{false, true};
    QTest::newRow("second press at 100 ms") << QStringList{"p@100", "p@200"} << QList<bool>{false, false};
    QTest::newRow("released in between") << QStringList{"p@100", "r@120", "p@150"} << QList<bool>{false, false};
    QTest::newRow("a dropped press keeps the first time")
        << QStringList{"p@100", "p@150", "p@199", "p@201"} << QList<bool>{false, true, true, false};
}

void TestZorSyntheticInput::pressRules()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<bool>, dropped);
    quint64 now = 0;
    ZorSyntheticInputRules rules([&now] { return now; });
    QList<bool> seen;
    for (const QString &step : steps) {
        now = step.mid(2).toULongLong();
        if (step.startsWith(QLatin1Char('p')))
            seen << rules.leftPress();
        else
            rules.leftRelease();
    }
    QCOMPARE(seen, dropped);
}

void TestZorSyntheticInput::copyMacroRules_data()
{
    QTest::addColumn<bool>("setting");
    QTest::addColumn<bool>("released");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("otherClient");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("macro 299 ms after release") << true << true << 299 << true << true;
    QTest::newRow("300 ms after release") << true << true << 300 << true << false;
    QTest::newRow("own or XTEST key") << true << true << 10 << false << false;
    QTest::newRow("setting off") << false << true << 10 << true << false;
    QTest::newRow("no release seen") << true << false << 10 << true << false;
}

void TestZorSyntheticInput::copyMacroRules()
{
    QFETCH(bool, setting);
    QFETCH(bool, released);
    QFETCH(int, after);
    QFETCH(bool, otherClient);
    QFETCH(bool, dropped);
    quint64 now = 1000;
    ZorSyntheticInputRules rules([&now] { return now; });
    if (released) {
        rules.leftPress();
        rules.leftRelease();
    }
    now += quint64(after);
    QCOMPARE(rules.copyKeyPress(otherClient, setting), dropped);
}

void TestZorSyntheticInput::nativeEvents()
{
    quint64 now = 1000;
    bool ignoreMacros = true;
    ConfStorage::instance()->addConf(QStringLiteral("System.IgnoreCopyMacros"), &ignoreMacros);
    ZorSyntheticEventFilter filter([&now] { return now; });
    filter.setCopyKeycode(54);
    long result = 0;

    xcb_button_press_event_t press{};
    press.response_type = XCB_BUTTON_PRESS;
    press.detail = XCB_BUTTON_INDEX_1;
    QVERIFY(!filter.nativeEventFilter("xcb_generic_event_t", &press, &result));
    now += 50;
    QVERIFY(filter.nativeEventFilter("xcb_generic_event_t", &press, &result));
    press.detail = XCB_BUTTON_INDEX_3;
    QVERIFY(!filter.nativeEventFilter("xcb_generic_event_t", &press, &result));

    xcb_button_release_event_t release{};
    release.response_type = XCB_BUTTON_RELEASE;
    release.detail = XCB_BUTTON_INDEX_1;
    QVERIFY(!filter.nativeEventFilter("xcb_generic_event_t", &release, &result));

    xcb_key_press_event_t key{};
    key.response_type = XCB_KEY_PRESS;
    key.detail = 54;
    now += 100;
    QVERIFY2(!filter.nativeEventFilter("xcb_generic_event_t", &key, &result), "a local or XTEST key passes");
    key.response_type = XCB_KEY_PRESS | 0x80;
    QVERIFY2(filter.nativeEventFilter("xcb_generic_event_t", &key, &result), "a sent key right after a release");
    key.detail = 55;
    QVERIFY(!filter.nativeEventFilter("xcb_generic_event_t", &key, &result));
    ConfStorage::instance()->mConfValues.remove(QStringLiteral("System.IgnoreCopyMacros"));
}

void TestZorSyntheticInput::controlTabGoesToCapture_data()
{
    QTest::addColumn<bool>("captureOpen");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("viewTakesIt");
    QTest::addColumn<int>("expectedModifiers"); // -1: the capture is not asked
    QTest::addColumn<bool>("dropped");
    const int ctrl = XCB_MOD_MASK_CONTROL;
    const int shift = XCB_MOD_MASK_SHIFT;
    QTest::newRow("Control+Tab taken by the view") << true << ctrl << true << int(Qt::ControlModifier) << true;
    QTest::newRow("Control+Shift+Tab") << true << (ctrl | shift) << true
                                       << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
    QTest::newRow("Super+Tab") << true << int(XCB_MOD_MASK_4) << true << int(Qt::MetaModifier) << true;
    QTest::newRow("the view declines") << true << ctrl << false << int(Qt::ControlModifier) << false;
    QTest::newRow("Tab alone passes") << true << 0 << true << -1 << false;
    QTest::newRow("no capture") << false << ctrl << true << -1 << false;
}

void TestZorSyntheticInput::controlTabGoesToCapture()
{
    QFETCH(bool, captureOpen);
    QFETCH(int, state);
    QFETCH(bool, viewTakesIt);
    QFETCH(int, expectedModifiers);
    QFETCH(bool, dropped);
    int asked = -1;
    if (captureOpen) {
        SetCaptureTabRedirect([&](Qt::KeyboardModifiers modifiers) {
            asked = int(modifiers);
            return viewTakesIt;
        });
    }
    ZorSyntheticEventFilter filter;
    filter.setTabKeycode(23);
    xcb_key_press_event_t key{};
    key.response_type = XCB_KEY_PRESS;
    key.detail = 23;
    key.state = quint16(state);
    long result = 0;
    QCOMPARE(filter.nativeEventFilter("xcb_generic_event_t", &key, &result), dropped);
    QCOMPARE(asked, expectedModifiers);
    SetCaptureTabRedirect({});
}

QTEST_GUILESS_MAIN(TestZorSyntheticInput)
#include "test_zorsyntheticinput.moc"
