// Text and QR code reading from a capture, end to end: a running Zorbel, a
// second start that runs the capture script, a drag over a known picture,
// and the clipboard (and the text recognition window) as a user sees them.
#include "zorcapturedesktop_x11.h"

#include <QFont>
#include <QPainter>
#include <QtTest>

#include <qrcodegen.hpp>

using namespace ZorCaptureDesktop;

namespace {

const QString kLine = QStringLiteral("Hello Zorbel 2026");
const QString kWindowTitle = QStringLiteral("Zorbel Text Recognition");
const QRect kTextArea(100, 100, 640, 140);

QString squeezed(QString text)
{
    return text.remove(QLatin1Char(' ')).trimmed();
}

void putTextOnClipboard(const QByteArray &display)
{
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"),
                                             QStringLiteral("printf old | DISPLAY=%1 xclip -selection clipboard -i")
                                                 .arg(QString::fromLatin1(display))});
}

QString clipboardText(const QByteArray &display)
{
    return QString::fromUtf8(run(display, QStringLiteral("xclip"),
                                 {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")}));
}

// The text recognition window's id, empty while none is mapped.
QString recognitionWindow(const QByteArray &display)
{
    return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    kWindowTitle}))
        .trimmed();
}

void drawCode(QPainter &painter, const QString &text, const QPoint &topLeft, int scale)
{
    const qrcodegen::QrCode code = qrcodegen::QrCode::encodeText(text.toUtf8().constData(), qrcodegen::QrCode::Ecc::MEDIUM);
    const int side = (code.getSize() + 8) * scale;
    painter.fillRect(QRect(topLeft, QSize(side, side)), Qt::white);
    for (int y = 0; y < code.getSize(); ++y) {
        for (int x = 0; x < code.getSize(); ++x) {
            if (code.getModule(x, y))
                painter.fillRect(topLeft.x() + (x + 4) * scale, topLeft.y() + (y + 4) * scale, scale, scale, Qt::black);
        }
    }
}

// The desktop picture: a white band with one line of large black text, and
// two codes below it, the right one higher.
QImage desktopPicture()
{
    QImage picture(1000, 700, QImage::Format_RGB32);
    picture.fill(QColor(200, 210, 220));
    QPainter painter(&picture);
    painter.fillRect(kTextArea, Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(48);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(kTextArea, Qt::AlignCenter, kLine);
    drawCode(painter, QStringLiteral("https://example.org/lower"), QPoint(120, 380), 5);
    drawCode(painter, QStringLiteral("upper code"), QPoint(480, 330), 5);
    return picture;
}

QByteArray confirmationConfig(int flags)
{
    return QStringLiteral(R"({"System.Text Recognition.CopyTextConfirmation": {"v": %1, "t": 1700000000}})")
        .arg(flags)
        .toUtf8();
}

// A second start, once the program is up, runs the capture script; true when
// the capture's windows appear.
bool openCaptureByScript(PatternWindow &pattern, RunningZorbel &zorbel, const char *action)
{
    const QString script = QStringLiteral("zorbel.screenShot(ShotAction.%1)").arg(QLatin1String(action));
    if (!zorbel.waitUntilReady()) {
        qWarning("the program did not finish starting");
        return false;
    }
    if (!zorbel.secondStart({QStringLiteral("-r"), script})) {
        qWarning("the second start did not hand its arguments over");
        return false;
    }
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 15000) {
        if (!pattern.overlayWindows().isEmpty())
            return true;
        QTest::qWait(50);
    }
    return false;
}

void drag(const QByteArray &display, const QRect &rect)
{
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(rect.left()), QString::number(rect.top()),
         QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
         QString::number(rect.center().x()), QString::number(rect.center().y()), QStringLiteral("mousemove"),
         QString::number(rect.right()), QString::number(rect.bottom()), QStringLiteral("mouseup"),
         QStringLiteral("1")});
}

} // namespace

class TestOcrCaptureX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copiesTheRecognisedLine_data();
    void copiesTheRecognisedLine();
    void copiesTheUpperQrCode();
};

void TestOcrCaptureX11::copiesTheRecognisedLine_data()
{
    QTest::addColumn<int>("confirmation");
    QTest::newRow("direct copy") << 6;
    QTest::newRow("through the window") << 7;
}

void TestOcrCaptureX11::copiesTheRecognisedLine()
{
    QFETCH(int, confirmation);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show(desktopPicture()));
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"), confirmationConfig(confirmation)}}));
    putTextOnClipboard(display);
    QVERIFY2(openCaptureByScript(pattern, zorbel, "CopyOcrText"), qPrintable(zorbel.log()));
    QTest::qWait(300);
    drag(display, kTextArea.adjusted(-20, -20, 20, 20));

    if (confirmation == 6) {
        QTRY_VERIFY2_WITH_TIMEOUT(clipboardText(display) != QLatin1String("old"), qPrintable(zorbel.log()), 30000);
        QCOMPARE(squeezed(clipboardText(display)), squeezed(kLine));
        QVERIFY(recognitionWindow(display).isEmpty());
    } else {
        QString window;
        QTRY_VERIFY2_WITH_TIMEOUT(!(window = recognitionWindow(display)).isEmpty(), qPrintable(zorbel.log()), 30000);
        // Recognition runs in the window; its text pane fills when done.
        QTest::qWait(3000);
        QCOMPARE(clipboardText(display), QStringLiteral("old"));
        run(display, QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+c")});
        QTRY_VERIFY_WITH_TIMEOUT(clipboardText(display) != QLatin1String("old"), 10000);
        QCOMPARE(squeezed(clipboardText(display)), squeezed(kLine));
        QTRY_VERIFY_WITH_TIMEOUT(recognitionWindow(display).isEmpty(), 10000);
    }
    QVERIFY(zorbel.isRunning());
}

void TestOcrCaptureX11::copiesTheUpperQrCode()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show(desktopPicture()));
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    putTextOnClipboard(display);
    QVERIFY2(openCaptureByScript(pattern, zorbel, "CopyQRCodeText"), qPrintable(zorbel.log()));
    QTest::qWait(300);
    drag(display, QRect(QPoint(100, 310), QPoint(900, 640)));
    QTRY_VERIFY2_WITH_TIMEOUT(clipboardText(display) != QLatin1String("old"), qPrintable(zorbel.log()), 20000);
    QCOMPARE(clipboardText(display), QStringLiteral("upper code"));
    QTRY_VERIFY_WITH_TIMEOUT(pattern.overlayWindows().isEmpty(), 5000);
}

QTEST_MAIN(TestOcrCaptureX11)
#include "test_ocrcapture_x11.moc"
