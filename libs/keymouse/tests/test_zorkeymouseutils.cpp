#include "zorkeymouseutils.h"
#include "zorkeymouseutils_p.h"
#include "zorkeysym_x11_p.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtTest>

#include <X11/keysym.h>

class TestZorKeyMouseUtils : public QObject
{
    Q_OBJECT
private slots:
    void keySequence_data();
    void keySequence();
    void widthConversion_data();
    void widthConversion();
    void accentedCodePoints_data();
    void accentedCodePoints();
    void keyEquiv();
    void actionText_data();
    void actionText();
    void actionButton_data();
    void actionButton();
    void mouseEventCodes_data();
    void mouseEventCodes();
    void sceneEventCodes();
    void arrowDelta_data();
    void arrowDelta();
    void adjustRect_data();
    void adjustRect();
    void arrowKeys_data();
    void arrowKeys();
    void wheelLimit();
    void keysyms_data();
    void keysyms();
};

void TestZorKeyMouseUtils::keySequence_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QKeySequence>("expected");
    QTest::newRow("shift full-width exclamation") << 0xFF01 << int(Qt::ShiftModifier) << QKeySequence(Qt::SHIFT | Qt::Key_1);
    QTest::newRow("accented e") << int(Qt::Key_Eacute) << 0 << QKeySequence(Qt::Key_E);
    QTest::newRow("shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << QKeySequence();
    QTest::newRow("keypad 5 unchanged") << int(Qt::Key_5) << int(Qt::KeypadModifier)
                                        << QKeySequence(Qt::KeypadModifier | Qt::Key_5);
    QTest::newRow("keypad shift is empty") << int(Qt::Key_Shift) << int(Qt::KeypadModifier) << QKeySequence();
    QTest::newRow("control plus brace") << int(Qt::Key_BraceLeft) << int(Qt::ControlModifier)
                                        << QKeySequence(Qt::CTRL | Qt::Key_BracketLeft);
    QTest::newRow("unknown key") << int(Qt::Key_unknown) << 0 << QKeySequence();
    QTest::newRow("full-width letter") << 0xFF21 << int(Qt::AltModifier) << QKeySequence(Qt::ALT | Qt::Key_A);
}

void TestZorKeyMouseUtils::keySequence()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QKeySequence, expected);
    QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(GetKeySequence(&event), expected);
}

void TestZorKeyMouseUtils::widthConversion_data()
{
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("half");
    QTest::addColumn<bool>("toHalf"); // else to full
    QTest::newRow("curly quote to straight") << QString(QChar(0x201C)) << "\"" << true;
    QTest::newRow("straight quote to full-width") << QString(QChar(0xFF02)) << "\"" << false;
    QTest::newRow("letters and digits") << QString::fromUtf8("ａ１") << "a1" << false;
    QTest::newRow("tab unchanged") << "\t" << "\t" << false;
    QTest::newRow("ideographic space") << QString(QChar(0x3000)) << " " << true;
    QTest::newRow("comma to full") << QString(QChar(0xFF0C)) << "," << false;
    QTest::newRow("ideographic comma to half") << QString(QChar(0x3001)) << "," << true;
    QTest::newRow("apostrophe to full") << QString(QChar(0xFF07)) << "'" << false;
    QTest::newRow("period to full") << QString(QChar(0xFF0E)) << "." << false;
    QTest::newRow("bracket to full") << QString(QChar(0xFF3B)) << "[" << false;
    QTest::newRow("lenticular bracket to half") << QString(QChar(0x3010)) << "[" << true;
}

void TestZorKeyMouseUtils::widthConversion()
{
    QFETCH(QString, full);
    QFETCH(QString, half);
    QFETCH(bool, toHalf);
    if (toHalf)
        QCOMPARE(FullConvToHalf(full), half);
    else
        QCOMPARE(HalfConvToFull(half), full);
}

void TestZorKeyMouseUtils::accentedCodePoints_data()
{
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::newRow("n tilde") << 0xF1 << int('n');
    QTest::newRow("o stroke stays") << 0xF8 << 0xF8;
    QTest::newRow("e acute") << 0xE9 << int('e');
    QTest::newRow("A diaeresis") << 0xC4 << int('A');
    QTest::newRow("sharp s stays") << 0xDF << 0xDF;
    QTest::newRow("above 255 stays") << 0x0101 << 0x0101;
}

void TestZorKeyMouseUtils::accentedCodePoints()
{
    QFETCH(int, in);
    QFETCH(int, out);
    QCOMPARE(NormalizeAccentedChar(in), out);
}

void TestZorKeyMouseUtils::keyEquiv()
{
    QKeyEvent event(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(IsKeyEquiv(&event, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)));
    QVERIFY(!IsKeyEquiv(&event, QKeySequence(Qt::CTRL | Qt::Key_S)));
    QVERIFY(!IsKeyEquiv(&event, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S, Qt::Key_A)));
}

void TestZorKeyMouseUtils::actionText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("ctrl alt left drag") << (0x04000000 | 0x08000000 | 0x80) << "Ctrl+Alt+Left Drag";
    QTest::newRow("shift win right click wheel") << (0x02000000 | 0x10000000 | 0x4 | 0x40) << "Shift+Win+Right Click+Wheel";
    QTest::newRow("back and forward have no text") << (0x400 | 0x8000) << "";
    QTest::newRow("zero") << 0 << "";
}

void TestZorKeyMouseUtils::actionText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(MaToStr(code), text);
}

void TestZorKeyMouseUtils::actionButton_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("button");
    QTest::newRow("left double") << 0x2 << int(Qt::LeftButton);
    QTest::newRow("right drag") << (0x04000000 | 0x100) << int(Qt::RightButton);
    QTest::newRow("middle click") << 0x10 << int(Qt::MiddleButton);
    QTest::newRow("back drag") << 0x1000 << int(Qt::BackButton);
    QTest::newRow("forward click") << 0x2000 << int(Qt::ForwardButton);
    QTest::newRow("wheel") << 0x40 << int(Qt::NoButton);
}

void TestZorKeyMouseUtils::actionButton()
{
    QFETCH(int, code);
    QFETCH(int, button);
    QCOMPARE(int(GetQtMouseButton(code)), button);
}

void TestZorKeyMouseUtils::mouseEventCodes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("code");
    QTest::newRow("right double click with control")
        << int(QEvent::MouseButtonDblClick) << int(Qt::RightButton) << int(Qt::ControlModifier) << (0x04000000 | 0x8);
    QTest::newRow("left press is drag") << int(QEvent::MouseButtonPress) << int(Qt::LeftButton) << 0 << 0x80;
    QTest::newRow("middle release is click") << int(QEvent::MouseButtonRelease) << int(Qt::MiddleButton) << 0 << 0x10;
    QTest::newRow("forward press") << int(QEvent::MouseButtonPress) << int(Qt::ForwardButton) << 0 << 0x8000;
    QTest::newRow("other button adds nothing") << int(QEvent::MouseButtonPress) << int(Qt::ExtraButton4)
                                               << int(Qt::ShiftModifier) << 0x02000000;
}

void TestZorKeyMouseUtils::mouseEventCodes()
{
    QFETCH(int, type);
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(int, code);
    QMouseEvent event(QEvent::Type(type), QPointF(1, 1), Qt::MouseButton(button), Qt::MouseButton(button),
                      Qt::KeyboardModifiers(modifiers));
    QCOMPARE(GetMouseActionButton(&event), code);
}

void TestZorKeyMouseUtils::sceneEventCodes()
{
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseRelease);
    event.setButton(Qt::RightButton);
    event.setModifiers(Qt::AltModifier);
    QCOMPARE(GetMouseActionButton(&event), 0x08000000 | 0x4);
    QWheelEvent wheel(QPointF(), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ShiftModifier,
                      Qt::NoScrollPhase, false);
    QCOMPARE(GetMouseActionButton(&wheel), 0x02000000 | 0x40);
}

void TestZorKeyMouseUtils::arrowDelta_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("end");
    QTest::addColumn<bool>("handled");
    QTest::newRow("up keeps x") << int(Qt::Key_Up) << QPoint(3, 0) << QPoint(3, -1) << true;
    QTest::newRow("left") << int(Qt::Key_Left) << QPoint(0, 0) << QPoint(-1, 0) << true;
    QTest::newRow("letter is no arrow") << int(Qt::Key_A) << QPoint(2, 2) << QPoint(2, 2) << false;
}

void TestZorKeyMouseUtils::arrowDelta()
{
    QFETCH(int, key);
    QFETCH(QPoint, start);
    QFETCH(QPoint, end);
    QFETCH(bool, handled);
    QPoint p = start;
    QCOMPARE(ArrowKeyToDelta(key, p), handled);
    QCOMPARE(p, end);
}

void TestZorKeyMouseUtils::adjustRect_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("resize");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("resize left") << int(Qt::Key_Left) << true << QRectF(10, 10, 99, 50);
    QTest::newRow("move left") << int(Qt::Key_Left) << false << QRectF(9, 10, 100, 50);
    QTest::newRow("resize D") << int(Qt::Key_D) << true << QRectF(11, 10, 99, 50);
    QTest::newRow("resize W") << int(Qt::Key_W) << true << QRectF(10, 10, 100, 49);
    QTest::newRow("resize S") << int(Qt::Key_S) << true << QRectF(10, 11, 100, 49);
    QTest::newRow("move down") << int(Qt::Key_Down) << false << QRectF(10, 11, 100, 50);
    QTest::newRow("other key") << int(Qt::Key_Q) << true << QRectF(10, 10, 100, 50);
}

void TestZorKeyMouseUtils::adjustRect()
{
    QFETCH(int, key);
    QFETCH(bool, resize);
    QFETCH(QRectF, expected);
    QRectF rect(10, 10, 100, 50);
    AdjustRectByKey(rect, key, resize);
    QCOMPARE(rect, expected);
}

void TestZorKeyMouseUtils::arrowKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("arrow");
    QTest::newRow("W") << int(Qt::Key_W) << 0 << true;
    QTest::newRow("right") << int(Qt::Key_Right) << 0 << true;
    QTest::newRow("shift right") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << false;
    QTest::newRow("Q") << int(Qt::Key_Q) << 0 << false;
}

void TestZorKeyMouseUtils::arrowKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, arrow);
    QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(IsArrowKey(&event), arrow);
}

void TestZorKeyMouseUtils::wheelLimit()
{
    qint64 now = 1000000;
    zorSetWheelLimitClock([&now] { return now; });
    zorResetWheelLimit();
    QVector<bool> limited;
    for (int i = 0; i < 6; ++i) {
        QWheelEvent event(QPointF(), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        limited << WheelEventLimit(&event, 100, false);
        now += 50;
    }
    // A limited event does not move the stored time: every second one passes.
    QCOMPARE(limited, (QVector<bool>{false, true, false, true, false, true}));

    QWheelEvent momentum(QPointF(), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                         Qt::ScrollMomentum, false);
    now += 1000;
    QVERIFY(WheelEventLimit(&momentum, 100, false));
    QVERIFY(!WheelEventLimit(&momentum, 100, true));
    zorSetWheelLimitClock(nullptr);
}

void TestZorKeyMouseUtils::keysyms_data()
{
    QTest::addColumn<uint>("keysym");
    QTest::addColumn<int>("key");
    QTest::newRow("a is upper-case A") << uint(XK_a) << int(Qt::Key_A);
    QTest::newRow("digit") << uint(XK_7) << int(Qt::Key_7);
    QTest::newRow("keypad digit") << uint(XK_KP_5) << int(Qt::Key_5);
    QTest::newRow("keypad plus") << uint(XK_KP_Add) << int(Qt::Key_Plus);
    QTest::newRow("F12") << uint(XK_F12) << int(Qt::Key_F12);
    QTest::newRow("super is meta") << uint(XK_Super_L) << int(Qt::Key_Meta);
    QTest::newRow("right control") << uint(XK_Control_R) << int(Qt::Key_Control);
    QTest::newRow("page down") << uint(XK_Next) << int(Qt::Key_PageDown);
    QTest::newRow("e acute") << uint(XK_eacute) << int(Qt::Key_Eacute);
    QTest::newRow("bracket") << uint(XK_bracketleft) << int(Qt::Key_BracketLeft);
    QTest::newRow("unknown") << 0x1234567u << int(Qt::Key_unknown);
}

void TestZorKeyMouseUtils::keysyms()
{
    QFETCH(uint, keysym);
    QFETCH(int, key);
    QCOMPARE(zorQtKeyFromKeysym(keysym), key);
}

QTEST_MAIN(TestZorKeyMouseUtils)
#include "test_zorkeymouseutils.moc"
