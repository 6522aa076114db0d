// A pin by the keyboard alone, with the real program: after a click on a
// pin of each kind (a picture, a colour, a text, a picture whose text was
// read and that carries a mark, the click on the mark) Escape asks at once
// whether to close it; Shift+F10 and the Menu key open the pin's menu at
// the pin's corner, wherever the pointer rests, with its first entry
// highlighted and its submenu closed, so Return opens that submenu.
#include "pinclipboardx11.h"
#include "pine2ex11.h"

#include <QBuffer>
#include <QPainter>
#include <QtTest>

using namespace ZorCaptureDesktop;
using namespace PinE2e;

namespace {

constexpr int kMargin = 15;

void key(const QByteArray &display, const QString &keys)
{
    xdotool(display, {QStringLiteral("key"), keys});
}

void clickAt(const QByteArray &display, const QPoint &at)
{
    xdotool(display, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                      QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("1")});
}

QStringList windowsOf(const QByteArray &display, const RunningZorbel &zorbel)
{
    return ZorWmStacking::visibleWindowsOf(display, zorbel.processId());
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture with a line of text to read, under a grey bar.
QByteArray textPicture()
{
    QImage image(640, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 640, 36), QColor(0xe4, 0xe6, 0xeb));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 36, 640, 164), Qt::AlignCenter, QStringLiteral("Hello Zorbel 2026"));
    painter.end();
    return png(image);
}

QByteArray plainPicture()
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(60, 140, 90));
    return png(image);
}

// The clipboard's content pinned; the pin window once its frame is there.
QString pinFromClipboard(const QByteArray &display, RunningZorbel &zorbel, const QByteArray &type,
                         const QByteArray &content)
{
    ClipboardOwner owner;
    if (!owner.offer(display, type, content)
        || !zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromClipBoard()")}))
        return QString();
    const QString pin = waitForNewPin(display, {});
    owner.stop();
    return !pin.isEmpty() && waitForPinShown(display, pin) ? pin : QString();
}

} // namespace

class TestPinKeyboardE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void escapeAsksToClose_data();
    void escapeAsksToClose();
    void menuByKeyboardAtPinCorner_data();
    void menuByKeyboardAtPinCorner();
};

void TestPinKeyboardE2eX11::escapeAsksToClose_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("readAndMarked");
    QTest::newRow("picture") << QByteArray("image/png") << plainPicture() << false;
    QTest::newRow("colour") << QByteArray("UTF8_STRING") << QByteArray("#3388ff") << false;
    QTest::newRow("text") << QByteArray("UTF8_STRING") << QByteArray("Some words to keep in sight") << false;
    QTest::newRow("read picture, its mark clicked") << QByteArray("image/png") << textPicture() << true;
}

void TestPinKeyboardE2eX11::escapeAsksToClose()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, content);
    QFETCH(bool, readAndMarked);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    const QString pin = pinFromClipboard(display, zorbel, type, content);
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    const QRect window = windowGeometry(display, pin);
    const QRect inside = window.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    QPoint click = inside.center();
    if (readAndMarked) {
        QVERIFY2(waitFor([&] { return zorbel.log(-1).contains(QLatin1String("OCR task finished")); }, 60000),
                 qPrintable(zorbel.log()));
        // A stroke across the read line; the click lands on it, over the text.
        const QPoint from = inside.topLeft() + QPoint(150, 118);
        const QPoint to = inside.topLeft() + QPoint(490, 118);
        QVERIFY2(drawStrokeOnPin(display, inside, from, to), qPrintable(zorbel.log()));
        click = (from + to) / 2;
    }
    clickAt(display, click);
    QVERIFY2(waitForActive(display, pin), qPrintable(zorbel.log()));
    const int before = int(windowsOf(display, zorbel).size());
    key(display, QStringLiteral("Escape"));
    const bool asked = waitFor([&] { return windowsOf(display, zorbel).size() > before; }, 5000);
    saveArtifact(pattern.rootImage(), window.adjusted(-200, -200, 200, 200),
                 QStringLiteral("pin-keyboard-escape-%1.png")
                     .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(',')));
    QVERIFY2(asked, qPrintable(QStringLiteral("Escape on the clicked pin asked nothing\n") + zorbel.log()));
    QVERIFY(pinWindows(display).contains(pin));
}

void TestPinKeyboardE2eX11::menuByKeyboardAtPinCorner_data()
{
    QTest::addColumn<QString>("keys");
    QTest::newRow("Shift+F10") << QStringLiteral("shift+F10");
    QTest::newRow("Menu") << QStringLiteral("Menu");
}

void TestPinKeyboardE2eX11::menuByKeyboardAtPinCorner()
{
    QFETCH(QString, keys);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    const QString pin = pinFromClipboard(display, zorbel, "image/png", plainPicture());
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    const QRect window = windowGeometry(display, pin);
    const QRect inside = window.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // The pointer rests at the pin's lower right, far from its corner.
    clickAt(display, inside.bottomRight() - QPoint(20, 20));
    QVERIFY2(waitForActive(display, pin), qPrintable(zorbel.log()));
    const QStringList before = windowsOf(display, zorbel);
    key(display, keys);
    // The menu: the largest of the new windows (a submenu is smaller).
    const auto newWindows = [&] {
        QStringList found;
        for (const QString &id : windowsOf(display, zorbel))
            if (!before.contains(id))
                found << id;
        return found;
    };
    QString menu;
    const bool opened = waitFor([&] { return !newWindows().isEmpty(); }, 5000);
    saveArtifact(settledRootImage(pattern), window.adjusted(-50, -50, 400, 600),
                 QStringLiteral("pin-keyboard-menu-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY2(opened, "no menu opened");
    const QStringList opening = newWindows();
    QCOMPARE(opening.size(), 1); // no submenu opened with it
    menu = opening.first();
    const QRect menuFrame = windowGeometry(display, menu);
    // At the corner, or moved up as far as the screen's bottom asks.
    QVERIFY2(std::abs(menuFrame.x() - inside.x()) <= 24 && menuFrame.y() <= inside.y() + 24
                 && menuFrame.bottom() >= inside.y(),
             qPrintable(QStringLiteral("menu at %1,%2; the pin's corner at %3,%4")
                            .arg(menuFrame.x())
                            .arg(menuFrame.y())
                            .arg(inside.x())
                            .arg(inside.y())));
    // The highlighted first entry acts on Return: it opens its submenu.
    key(display, QStringLiteral("Return"));
    QVERIFY2(waitFor([&] { return newWindows().size() > 1; }, 5000),
             "no first entry highlighted: Return opened nothing");
}

QTEST_MAIN(TestPinKeyboardE2eX11)
#include "test_pinkeyboard_e2e_x11.moc"
