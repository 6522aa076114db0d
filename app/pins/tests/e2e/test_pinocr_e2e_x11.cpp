// Picture pins' text end to end, as a user drives it: a picture of a text
// window copied and pinned from the clipboard is recognised on its own; on
// the pin, Ctrl+A then Ctrl+C puts the recognised text on the clipboard
// (the settings file lets that copy skip the result window).
#include "pinclipboardx11.h"
#include "pine2ex11.h"

#include <QBuffer>
#include <QPainter>
#include <QtTest>

using namespace ZorCaptureDesktop;
using namespace PinE2e;

namespace {

const QString kLine = QStringLiteral("Hello Zorbel 2026");

// A text editor's window: a title bar over black text on white.
QByteArray textWindowPng()
{
    QImage image(640, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 640, 36), QColor(0xe4, 0xe6, 0xeb));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 36, 640, 164), Qt::AlignCenter, kLine);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString squeezed(QString text)
{
    return text.remove(QLatin1Char(' ')).trimmed();
}

void keys(const QByteArray &display, const QString &combo)
{
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), combo});
}

} // namespace

class TestPinOcrE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void selectAllAndCopyRecognisedText();
};

void TestPinOcrE2eX11::selectAllAndCopyRecognisedText()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    RunningZorbel zorbel;
    // "Show dialog when": screenshot and all text, not the selected text.
    const QByteArray config = R"({"System.Text Recognition.CopyTextConfirmation": {"v": 5, "t": 1700000000}})";
    QVERIFY(zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"), config}}));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));

    ClipboardOwner owner;
    QVERIFY(owner.offer(display, "image/png", textWindowPng()));
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromClipBoard()")}),
             qPrintable(zorbel.log()));
    const QString pin = waitForNewPin(display, {});
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    owner.stop();
    const QRect window = windowGeometry(display, pin);
    // Focus by a click on the title bar of the pictured window, away from the text.
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(window.left() + 40), QString::number(window.top() + 30),
         QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("1")});

    // Recognition runs on its own after pinning; until it ends Ctrl+A selects nothing.
    const bool copied = waitFor(
        [&] {
            keys(display, QStringLiteral("ctrl+a"));
            waitWithEvents(200);
            keys(display, QStringLiteral("ctrl+c"));
            waitWithEvents(500);
            return squeezed(clipboardText(display)) == squeezed(kLine);
        },
        60000);
    saveArtifact(pattern.rootImage(), window.adjusted(-10, -10, 10, 10), QStringLiteral("pin-kinds-ocr-e2e.png"));
    QVERIFY2(copied, qPrintable(clipboardText(display) + QLatin1Char('\n') + zorbel.log()));
}

QTEST_MAIN(TestPinOcrE2eX11)
#include "test_pinocr_e2e_x11.moc"
