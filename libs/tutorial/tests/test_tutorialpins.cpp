// The pin demonstrations and their props: the quick pin's key highlights and
// growing frame, the clipboard pin's content cross-fade, the image pin's
// ripples and toolbar, the shortcut they show, and a picture of every step.

#include "captureprops.h"
#include "pinanimations.h"
#include "pinprops.h"
#include "pointerprops.h"
#include "shortcutkeycap.h"
#include "tutorialtestsupport.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestTutorialPins : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { setTutorialTheme(false); }
    void contentTypesClamp_data();
    void contentTypesClamp();
    void typeBarSizes();
    void typeBarSelection();
    void surfaceGlowRepaintsOnChange();
    void quickPinHighlights_data();
    void quickPinHighlights();
    void quickPinFrameFollowsTheCrosshair();
    void clipboardCrossFade_data();
    void clipboardCrossFade();
    void clipboardShortcut();
    void imagePinRipples();
    void imagePinToolbar();
    void timelines_data();
    void timelines();
    void renders_data();
    void renders();
};

void TestTutorialPins::contentTypesClamp_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("stored");
    QTest::newRow("7 is text") << 7 << 3;
    QTest::newRow("-1 is image") << -1 << 0;
    QTest::newRow("2 is file") << 2 << 2;
}

void TestTutorialPins::contentTypesClamp()
{
    QFETCH(int, type);
    QFETCH(int, stored);
    ClipboardPinContent content;
    content.setType(type);
    QCOMPARE(content.type(), stored);
    QSignalSpy paints(&content, &SceneGraphic::sigArtworkChanged);
    content.setType(stored);
    QCOMPARE(paints.count(), 0);
}

void TestTutorialPins::typeBarSizes()
{
    ClipboardTypes compact(false);
    const QFontMetricsF labels(compact.sceneFont(10, QFont::Normal));
    bool shortLabels = true;
    for (const QString &label : compact.labels())
        shortLabels = shortLabels && labels.horizontalAdvance(label) < 40;
    QVERIFY(shortLabels);
    QCOMPARE(compact.itemWidth(), 60.0);
    QCOMPARE(compact.logicalSize().width(), 264.0);
    ClipboardTypes panel(true);
    QVERIFY(panel.itemWidth() >= 60);
    QCOMPARE(panel.logicalSize().width(), 4 * panel.itemWidth() + 40);
}

void TestTutorialPins::typeBarSelection()
{
    ClipboardTypes compact(false);
    compact.resize(compact.sizeHint());
    const QImage none = [&] {
        compact.setSelected(5);
        return grabImage(&compact);
    }();
    compact.setSelected(2);
    const QImage file = grabImage(&compact);
    QVERIFY(none != file);
    // With index 5 no chip carries the accent tint.
    const double k = ratio();
    const double iw = compact.itemWidth();
    const QPoint chipCorner(qRound((4 + 2 * (iw + 4) + 3) * k), qRound(8 * k));
    QCOMPARE(none.pixelColor(chipCorner), grabImage(&compact).pixelColor(QPoint(qRound(8 * k), qRound(8 * k))));
    QVERIFY(file.pixelColor(chipCorner) != none.pixelColor(chipCorner));
}

void TestTutorialPins::surfaceGlowRepaintsOnChange()
{
    PinnedSurface surface;
    QSignalSpy paints(&surface, &SceneGraphic::sigArtworkChanged);
    surface.setGlow(0);
    QCOMPARE(paints.count(), 0);
    surface.resize(surface.sizeHint());
    const QImage plain = grabImage(&surface);
    paints.clear();
    surface.setGlow(1);
    QCOMPARE(paints.count(), 1);
    const QImage glowing = grabImage(&surface);
    // The halo shows outside the image, the outline on its edge.
    const double k = ratio();
    const QPoint outside(qRound(12 * k), qRound(80 * k));
    QCOMPARE(plain.pixelColor(outside).alpha(), 0);
    QVERIFY(glowing.pixelColor(outside).alpha() > 0);
    const QPoint edge(qRound(21 * k), qRound(80 * k));
    QCOMPARE(glowing.pixelColor(edge).rgb(), surface.ColorTheme().accent.rgb());
}

void TestTutorialPins::quickPinHighlights_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<double>("key");
    QTest::addColumn<double>("gesture");
    QTest::newRow("0") << 0 << 0.0 << 0.0;
    QTest::newRow("799") << 799 << 0.0 << 0.0;
    QTest::newRow("1000") << 1000 << 1.0 << 0.0;
    QTest::newRow("2000") << 2000 << 1.0 << 1.0;
    QTest::newRow("3030") << 3030 << 1.0 << 1.0;
    QTest::newRow("3290") << 3290 << 0.0 << 0.0;
    QTest::newRow("5000") << 5000 << 0.0 << 0.0;
}

void TestTutorialPins::quickPinHighlights()
{
    QFETCH(int, time);
    QFETCH(double, key);
    QFETCH(double, gesture);
    QuickPinAnimation demo;
    demo.resize(demo.sizeHint());
    demo.seek(time);
    QCOMPARE(demo.promptWidget()->keycap()->highlight(), key);
    QCOMPARE(demo.promptWidget()->gestureKeycap()->highlight(), gesture);
    // Both fall together while the pin appears.
    demo.seek(3160);
    const double falling = demo.promptWidget()->keycap()->highlight();
    QVERIFY(falling > 0 && falling < 1);
    QCOMPARE(demo.promptWidget()->gestureKeycap()->highlight(), falling);
}

void TestTutorialPins::quickPinFrameFollowsTheCrosshair()
{
    QuickPinAnimation demo;
    demo.resize(demo.sizeHint());
    QCOMPARE(demo.shortcut(), QKeySequence(Qt::Key_Meta));
    QCOMPARE(demo.promptWidget()->keycap()->displayText(), QStringLiteral("Super"));
    QCOMPARE(demo.promptWidget()->gestureKeycap()->displayText(), QStringLiteral("Left drag"));
    demo.seek(2030);
    const double offset = (demo.width() / ratio() - SceneAnimation::kCanvasWidth) / 2;
    QCOMPARE(demo.overlayWidget()->selection(), QRectF(offset + 100, 146, 108, 66));
    const QPointF centre = logicalPos(demo, demo.cursorWidget()) + DemoCursor::hotSpot(DemoCursor::Capture);
    QVERIFY(near(centre, QPointF(208, 212), 1 / ratio()));
    QCOMPARE(demo.overlayWidget()->maskOpacity(), 0.0);
    QSignalSpy changes(&demo, &QuickPinAnimation::sigShortcutChanged);
    demo.setShortcut(QKeySequence(Qt::Key_Meta));
    QCOMPARE(changes.count(), 0);
}

void TestTutorialPins::clipboardCrossFade_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<double>("firstOpacity");
    QTest::addColumn<double>("secondOpacity");
    QTest::newRow("2260, halfway to colour") << 2260 << 1 << 0 << 1 << 0.5 << 0.5;
    QTest::newRow("5000, text") << 5000 << 3 << 3 << 3 << 1.0 << 0.0;
    QTest::newRow("0, hidden") << 0 << 0 << 0 << 1 << 0.0 << 0.0;
}

void TestTutorialPins::clipboardCrossFade()
{
    QFETCH(int, time);
    QFETCH(int, selected);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(double, firstOpacity);
    QFETCH(double, secondOpacity);
    ClipboardPinAnimation demo;
    demo.resize(demo.sizeHint());
    demo.seek(time);
    QCOMPARE(demo.typeBarWidget()->selected(), selected);
    QCOMPARE(demo.contentWidget()->type(), first);
    QCOMPARE(demo.nextContentWidget()->type(), second);
    QVERIFY(qAbs(demo.contentWidget()->opacity() - firstOpacity) < 1e-9);
    QVERIFY(qAbs(demo.nextContentWidget()->opacity() - secondOpacity) < 1e-9);
}

void TestTutorialPins::clipboardShortcut()
{
    ClipboardPinAnimation demo;
    // Linux's own clipboard-pin hot key until the lesson hands over the user's.
    QCOMPARE(demo.shortcut(), QKeySequence(Qt::META + Qt::Key_2));
    QCOMPARE(demo.promptWidget()->keycap()->displayText(), QStringLiteral("Super+2"));
    QSignalSpy changes(&demo, &ClipboardPinAnimation::sigShortcutChanged);
    demo.setShortcut(QKeySequence(Qt::META + Qt::Key_2));
    QCOMPARE(changes.count(), 0);
    demo.setShortcut(QKeySequence());
    QCOMPARE(changes.count(), 1);
    QCOMPARE(demo.promptWidget()->keycap()->displayText(), QStringLiteral("Not set"));
}

void TestTutorialPins::imagePinRipples()
{
    PinAnimation demo;
    demo.resize(demo.sizeHint());
    demo.seek(2219);
    // The pin-button click is 1149 ms old: over, and still on the button.
    QCOMPARE(demo.firstRippleWidget()->opacity(), 0.0);
    const double buttonY = demo.toolbarWidget()->actionCenter().y() + 278;
    QVERIFY(near(logicalPos(demo, demo.firstRippleWidget()) + QPointF(32, 32), QPointF(200, buttonY), 1 / ratio()));
    demo.seek(2220);
    QVERIFY(near(logicalPos(demo, demo.firstRippleWidget()) + QPointF(32, 32), QPointF(200, 206), 1 / ratio()));
    QCOMPARE(demo.firstRippleWidget()->diameter(), 12.0);
    QVERIFY(demo.firstRippleWidget()->opacity() > 0.8);
}

void TestTutorialPins::imagePinToolbar()
{
    PinAnimation demo;
    demo.resize(demo.sizeHint());
    demo.seek(0);
    QCOMPARE(demo.toolbarWidget()->logicalSize().width(), 132.0);
    QVERIFY(near(logicalPos(demo, demo.toolbarWidget()), QPointF(134, 278), 1 / ratio()));
    QCOMPARE(134 + demo.toolbarWidget()->actionCenter().x(), 200.0);
    QCOMPARE(demo.sizeHint(), QSize(qRound(436 * ratio()), qRound(396 * ratio())));
}

void TestTutorialPins::timelines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("duration");
    QTest::addColumn<QVector<int>>("starts");
    QTest::newRow("quick pin") << QStringLiteral("quick") << 5400 << QVector<int>{0, 1490, 2910, 3290};
    QTest::newRow("clipboard pin") << QStringLiteral("clipboard") << 6590 << QVector<int>{0, 910, 1330, 5210};
    QTest::newRow("image pin") << QStringLiteral("image") << 6330 << QVector<int>{0, 1510, 2220, 4100};
}

void TestTutorialPins::timelines()
{
    QFETCH(QString, name);
    QFETCH(int, duration);
    QFETCH(QVector<int>, starts);
    std::unique_ptr<AnimationWidget> demo(name == QLatin1String("quick") ? static_cast<AnimationWidget *>(new QuickPinAnimation)
                                          : name == QLatin1String("clipboard") ? static_cast<AnimationWidget *>(new ClipboardPinAnimation)
                                                                               : static_cast<AnimationWidget *>(new PinAnimation));
    QCOMPARE(demo->duration(), duration);
    QCOMPARE(stepStarts(*demo), starts);
}

void TestTutorialPins::renders_data()
{
    addThemeRows();
}

void TestTutorialPins::renders()
{
    QFETCH(bool, dark);
    setTutorialTheme(dark);
    const QList<QPair<QString, AnimationWidget *>> demos{
        {QStringLiteral("quickpin"), new QuickPinAnimation},
        {QStringLiteral("clipboardpin"), new ClipboardPinAnimation},
        {QStringLiteral("imagepin"), new PinAnimation},
    };
    for (const auto &entry : demos) {
        std::unique_ptr<AnimationWidget> demo(entry.second);
        QVERIFY(saveStepRenders(demo.get(), entry.first));
    }
}

QTEST_MAIN(TestTutorialPins)
#include "test_tutorialpins.moc"
