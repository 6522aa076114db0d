// Translation of picture pins end to end, on a running Zorbel signed in
// through its own login store, with "Image to Image" chosen in its settings
// file and the translation service on a local stub that paints the
// translation into the sent picture: a picture of a text window pinned from
// the clipboard, its Translate key (Alt+Q), then Ctrl+A and Ctrl+C copy the
// stub's text from the translated layer, again after a restart; and a
// capture's Translate key pins the area and translates that pin.
#include "pinclipboardx11.h"
#include "pine2ex11.h"
#include "zorsignedinstores.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QtTest>

#include <csignal>

using namespace ZorCaptureDesktop;
using namespace PinE2e;

namespace {

const QString kLine = QStringLiteral("Hello Zorbel 2026");
const QString kTranslated = QStringLiteral("Hallo Zorbel 2026");
const QRect kTextArea(100, 100, 560, 140);

QFont lineFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    return font;
}

QImage textWindow()
{
    QImage image(640, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 640, 36), QColor(0xe4, 0xe6, 0xeb));
    painter.setFont(lineFont());
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 36, 640, 164), Qt::AlignCenter, kLine);
    return image;
}

QImage desktopWithLine()
{
    QImage picture(900, 600, QImage::Format_RGB32);
    picture.fill(QColor(200, 210, 220));
    QPainter painter(&picture);
    painter.fillRect(kTextArea, Qt::white);
    painter.setFont(lineFont());
    painter.setPen(Qt::black);
    painter.drawText(kTextArea, Qt::AlignCenter, kLine);
    return picture;
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The service: the widest run of dark pixels' rows is the line; it is
// painted over in white and the translation written there.
QByteArray translatedAnswer(const QByteArray &requestBody)
{
    const QJsonObject request = QJsonDocument::fromJson(requestBody).object();
    QImage image = QImage::fromData(QByteArray::fromBase64(request.value("content").toString().toLatin1()))
                       .convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 96)
                box |= QRect(x, y, 1, 1);
        }
    }
    // The block a service reports is the region it painted over: the line
    // and the translation's ink, which, centred by its advance and line
    // height, sits a little off the line's ink.
    const QRect area = box.adjusted(-40, -10, 40, 10);
    const QFontMetrics metrics(lineFont());
    const QPoint origin(area.left() + (area.width() - metrics.horizontalAdvance(kTranslated)) / 2,
                        area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent());
    box = (box | metrics.boundingRect(kTranslated).translated(origin)).adjusted(-3, -3, 3, 3);
    QPainter painter(&image);
    painter.fillRect(box, Qt::white);
    painter.setFont(lineFont());
    painter.setPen(QColor(0xc0, 0x20, 0x20));
    painter.drawText(area, Qt::AlignCenter, kTranslated);
    painter.end();
    const QString pos = QStringLiteral("%1,%2;%3,%2;%3,%4;%1,%4")
                            .arg(box.left())
                            .arg(box.top())
                            .arg(box.right())
                            .arg(box.bottom());
    const QJsonArray texts{QJsonObject{{"pos", pos}, {"source", kLine}, {"target", kTranslated}}};
    return QJsonDocument(QJsonObject{{"renderImage", QString::fromLatin1(png(image).toBase64())},
                                     {"translateTexts", texts}})
        .toJson();
}

// "Image to Image" into German, copies without the result window, and a
// signed-in user.
QMap<QString, QByteArray> dataFiles()
{
    const QByteArray settings = R"({"System.Translate.TranslationMode": {"v": 2, "t": 1700000000},
        "System.Translate.Language": {"v": "de-de", "t": 1700000000},
        "System.Text Recognition.CopyTextConfirmation": {"v": 1, "t": 1700000000}})";
    QMap<QString, QByteArray> files = ZorSignedIn::loginStoreFiles();
    files.insert(QStringLiteral("Config/ZorbelConfig.json"), settings);
    return files;
}

void keys(const QByteArray &display, const QString &combo)
{
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), combo});
}

int imageRequests(const ZorTestHttpServer &server)
{
    int count = 0;
    for (const ZorTestHttpRequest &request : server.requests())
        count += request.path() == "/api2/tr/translate/image";
    return count;
}

// Ctrl+A then Ctrl+C on the focused pin until its translated text is on the
// clipboard.
bool copiesTranslation(const QByteArray &display)
{
    return waitFor(
        [&] {
            // Tried again until the translation has come.
            keys(display, QStringLiteral("ctrl+a"));
            keys(display, QStringLiteral("ctrl+c"));
            return waitFor([&] { return clipboardText(display) == kTranslated; }, 700);
        },
        30000);
}

void focusPin(const QByteArray &display, const QRect &window)
{
    // A click on the title bar of the pictured window, away from the text.
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(window.left() + 40), QString::number(window.top() + 20),
         QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace

class TestPinTransE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void translatesAPinnedTextWindow();
    void captureTranslatesIntoAPin();

private:
    ZorTestHttpServer m_server;
};

void TestPinTransE2eX11::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.setHandler([](const ZorTestHttpRequest &request) {
        if (request.path() == "/api2/tr/translate/image")
            return ZorTestHttpResponse::json(translatedAnswer(request.body));
        return ZorTestHttpResponse::json("{}");
    });
    qputenv("ZORBEL_API_CN_URL", m_server.url().toUtf8());
    qputenv("ZORBEL_API_INTL_URL", m_server.url().toUtf8());
}

void TestPinTransE2eX11::cleanupTestCase()
{
    qunsetenv("ZORBEL_API_CN_URL");
    qunsetenv("ZORBEL_API_INTL_URL");
}

void TestPinTransE2eX11::translatesAPinnedTextWindow()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    m_server.clearRequests();
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display, dataFiles()));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));

    ClipboardOwner owner;
    QVERIFY(owner.offer(display, "image/png", png(textWindow())));
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromClipBoard()")}),
             qPrintable(zorbel.log()));
    const QString pin = waitForNewPin(display, {});
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    owner.stop();
    const QRect window = windowGeometry(display, pin);
    focusPin(display, window);
    keys(display, QStringLiteral("alt+q"));
    QVERIFY2(waitFor([&] { return imageRequests(m_server) == 1; }, 20000), qPrintable(zorbel.log()));
    const QJsonObject sent = QJsonDocument::fromJson(m_server.requests().last().body).object();
    QCOMPARE(sent.value("to").toString(), QStringLiteral("de-de"));
    QCOMPARE(QImage::fromData(QByteArray::fromBase64(sent.value("content").toString().toLatin1())).size(),
             textWindow().size());

    const bool copied = copiesTranslation(display);
    saveArtifact(pattern.rootImage(), window.adjusted(-10, -10, 10, 10), QStringLiteral("pin-kinds-translate-e2e.png"));
    QVERIFY2(copied, qPrintable(clipboardText(display) + QLatin1Char('\n') + zorbel.log()));
    // The translated picture is on screen: red text where the black line was.
    const QImage shown = pattern.rootImage().copy(window);
    int red = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor colour = shown.pixelColor(x, y);
            red += colour.red() > 150 && colour.green() < 100 && colour.blue() < 100;
        }
    }
    QVERIFY2(red > 200, qPrintable(QString::number(red)));

    // An orderly quit by signal, and a new start: the pin is back translated,
    // and nothing is asked of the service again.
    QVERIFY(::kill(pid_t(zorbel.processId()), SIGTERM) == 0);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!zorbel.isRunning(), 20000);
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QString restored;
    QVERIFY2(waitFor([&] { return !(restored = pinWindows(display).value(0)).isEmpty(); }, 20000),
             qPrintable(zorbel.log()));
    putTextOnClipboard(display, QStringLiteral("old"));
    focusPin(display, windowGeometry(display, restored));
    QVERIFY2(copiesTranslation(display), qPrintable(clipboardText(display) + QLatin1Char('\n') + zorbel.log()));
    QCOMPARE(imageRequests(m_server), 1);
}

void TestPinTransE2eX11::captureTranslatesIntoAPin()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    m_server.clearRequests();
    PatternWindow pattern(display);
    QVERIFY(pattern.show(desktopWithLine()));
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display, dataFiles()));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));

    QVERIFY2(waitFor(
                 [&] {
                     keys(display, QStringLiteral("super+1"));
                     return waitFor([&] { return !pattern.overlayWindows().isEmpty(); }, 1500);
                 },
                 30000),
             qPrintable(zorbel.log()));
    const QRect selection = kTextArea.adjusted(-20, -20, 20, 20);
    QVERIFY2(selectAreaInCapture(display, pattern, selection), qPrintable(zorbel.log()));
    keys(display, QStringLiteral("alt+q"));
    const QString pin = waitForNewPin(display, {});
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    QVERIFY2(waitFor([&] { return imageRequests(m_server) == 1; }, 20000), qPrintable(zorbel.log()));
    pattern.lowerToBottom();
    const QRect window = windowGeometry(display, pin);
    focusPin(display, window);
    const bool copied = copiesTranslation(display);
    saveArtifact(pattern.rootImage(), window.adjusted(-10, -10, 10, 10),
                 QStringLiteral("pin-kinds-translate-capture-e2e.png"));
    QVERIFY2(copied, qPrintable(clipboardText(display) + QLatin1Char('\n') + zorbel.log()));
}

QTEST_MAIN(TestPinTransE2eX11)
#include "test_pintrans_e2e_x11.moc"
