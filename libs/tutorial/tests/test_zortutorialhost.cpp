#include "zortutorialhost.h"

#include "zorlocalstorage.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ZorTutorial;

class TestZorTutorialHost : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    void clearCallbacks()
    {
        registerFloatingBallCallbacks({}, {});
        registerStartupCallbacks({}, {});
        registerShortcutCheckfunc({});
        registerShortcutSetfunc({});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        LocalStorage.init(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    }

    void init()
    {
        clearCallbacks();
        LocalStorage.remove(QStringLiteral("Tutorial"));
        FeatureUsageTracker::instance()->reload();
    }

    void withoutCallbacks()
    {
        QVERIFY(IsFloatingBallEnabled());
        QVERIFY(!CanSetFloatingBallEnabled());
        QVERIFY(!CanSetStartupEnabled());
        QVERIFY(!CanSetFeatureShortcut());
        QVERIFY(!SetFloatingBallEnabled(true));
        QVERIFY(!SetStartupEnabled(true));
        QVERIFY(GetFeatureShortcut(Screenshot).isEmpty());
        QVERIFY(!SetFeatureShortcut(Screenshot, QKeySequence(QStringLiteral("Ctrl+1"))));
    }

    // A pair answers true only when the setter accepts and the getter then
    // agrees; a missing half calls nothing.
    void setterAndGetterPair_data()
    {
        QTest::addColumn<bool>("withSetter");
        QTest::addColumn<bool>("setterAccepts");
        QTest::addColumn<bool>("getterFollows");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<int>("getterCalls");
        QTest::newRow("getter only") << false << true << true << false << 0;
        QTest::newRow("refused") << true << false << true << false << 0;
        QTest::newRow("accepted, getter stale") << true << true << false << false << 1;
        QTest::newRow("accepted") << true << true << true << true << 1;
    }
    void setterAndGetterPair()
    {
        QFETCH(bool, withSetter);
        QFETCH(bool, setterAccepts);
        QFETCH(bool, getterFollows);
        QFETCH(bool, expected);
        QFETCH(int, getterCalls);
        for (int group = 0; group < 2; ++group) {
            bool state = false;
            int calls = 0;
            BoolGetter getter = [&] { ++calls; return state; };
            BoolSetter setter;
            if (withSetter) {
                setter = [&](bool on) {
                    if (setterAccepts && getterFollows)
                        state = on;
                    return setterAccepts;
                };
            }
            if (group == 0) {
                registerFloatingBallCallbacks(getter, setter);
                QCOMPARE(SetFloatingBallEnabled(true), expected);
            } else {
                registerStartupCallbacks(getter, setter);
                QCOMPARE(SetStartupEnabled(true), expected);
            }
            QCOMPARE(calls, getterCalls);
            clearCallbacks();
        }
    }

    void floatingBallGetterAlone()
    {
        registerFloatingBallCallbacks([] { return false; }, {});
        QVERIFY(!IsFloatingBallEnabled());
        QVERIFY(!CanSetFloatingBallEnabled());
    }

    void shortcutWriterSkipsEmptySequence()
    {
        int writes = 0;
        registerShortcutCheckfunc([](Feature f) { return f == Shapes ? QKeySequence(QStringLiteral("R")) : QKeySequence(); });
        registerShortcutSetfunc([&](Feature, QKeySequence) { ++writes; return true; });
        QCOMPARE(GetFeatureShortcut(Shapes), QKeySequence(QStringLiteral("R")));
        QVERIFY(GetFeatureShortcut(Screenshot).isEmpty());
        QVERIFY(!SetFeatureShortcut(Shapes, QKeySequence()));
        QCOMPARE(writes, 0);
        QVERIFY(SetFeatureShortcut(Shapes, QKeySequence(QStringLiteral("Ctrl+R"))));
        QCOMPARE(writes, 1);
    }

    void usageIsStoredOnceAndAnnouncedEveryTime()
    {
        FeatureUsageTracker *tracker = FeatureUsageTracker::instance();
        QSignalSpy spy(tracker, &FeatureUsageTracker::sigFeatureUsed);
        QVERIFY(!HasFeatureBeenUsed(FloatingBall));
        TrackFeatureUsage(FloatingBall);
        QVERIFY(HasFeatureBeenUsed(FloatingBall));
        QCOMPARE(LocalStorage.get(QStringLiteral("Tutorial/UsedFeatures")).toByteArray(),
                 QByteArray::fromHex("00000008"));
        // A repeat is announced but not written again.
        LocalStorage.set(QStringLiteral("Tutorial/UsedFeatures"), QByteArray("marker"));
        TrackFeatureUsage(FloatingBall);
        QCOMPARE(LocalStorage.get(QStringLiteral("Tutorial/UsedFeatures")).toByteArray(), QByteArray("marker"));
        QCOMPARE(spy.count(), 2);

        TrackFeatureUsage(NoFeature);
        TrackFeatureUsage(Feature(-1));
        QCOMPARE(spy.count(), 2);
        QVERIFY(!HasFeatureBeenUsed(NoFeature));
    }

    void shortStoredValueIsPadded()
    {
        LocalStorage.set(QStringLiteral("Tutorial/UsedFeatures"), QByteArray::fromHex("0101"));
        FeatureUsageTracker::instance()->reload();
        QCOMPARE(FeatureUsageTracker::instance()->usedFeatureBits(), QByteArray::fromHex("01010000"));
        QVERIFY(HasFeatureBeenUsed(Screenshot));
        QVERIFY(HasFeatureBeenUsed(PinToScreen));
        QVERIFY(!HasFeatureBeenUsed(LongScreenshot));
    }
};

QTEST_GUILESS_MAIN(TestZorTutorialHost)
#include "test_zortutorialhost.moc"
