// Text and QR code reading from a capture, end to end: a running Zorbel, a
// second start that runs the capture script, a drag over a known picture,
// and the clipboard, the text recognition window and its speech as a user
// sees and hears them. The same eight terminal lines read at ratios 1, 1.5
// and 2, each on a display set for its resolution (96, 144 and 192 dpi,
// where the terminal's 10 pt text is as many device pixels larger), give
// the same text.
#include "zorprocesspause.h"
#include "zorcapturedesktop_x11.h"
#include "zormenuwindow_x11.h"
#include "zornullsinkrecorder.h"
#include "zorsignedinstores.h"
#include "zortesthttpserver.h"
#include "zortesttone.h"
#include "zortesttime.h"
#include "zorwmstacking_x11.h"

#include <QFont>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <qrcodegen.hpp>

#include <optional>

using namespace ZorCaptureDesktop;
using namespace ZorMenuWindow;

namespace {

const QString kLine = QStringLiteral("Hello Zorbel 2026");
const QString kWindowTitle = QStringLiteral("Zorbel Text Recognition");
const QRect kTextArea(100, 100, 640, 140);

QString squeezed(QString text)
{
    return text.remove(QLatin1Char(' ')).trimmed();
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

// The result pane's action row, by the window's top-left corner: "Copy"
// there is drawn in the accent colour, which the loading pane never shows.
const QRect kCopyButtonArea(40, 80, 70, 30);
const QPoint kSpeakButton(148, 94);
const QPoint kLayoutButton(256, 94);

bool isAccent(QRgb pixel)
{
    return qBlue(pixel) > 180 && qBlue(pixel) > qRed(pixel) + 80;
}

// Waits until the window shows its result pane (recognition has ended);
// returns the window's rectangle then, or a null one. The picture, which
// covers managed windows, goes first.
QRect waitForResultPane(const QByteArray &display, PatternWindow &pattern, const QString &window)
{
    pattern.hide();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < zorTestCeiling(30000)) {
        const QRect rect = windowGeometry(display, window);
        const QImage screen = pattern.rootImage();
        const QRect area = kCopyButtonArea.translated(rect.topLeft()).intersected(screen.rect());
        for (int y = area.top(); y <= area.bottom() && !rect.isNull(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (isAccent(screen.pixel(x, y)))
                    return rect;
            }
        }
        waitWithEvents(100);
    }
    // What the screen showed instead, for the one who reads the failure.
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        pattern.rootImage().save(QDir(folder).filePath(QStringLiteral("ocr_e2e_no_result_pane.png")));
    qWarning() << "window" << window << "at" << windowGeometry(display, window);
    return QRect();
}

void clickAt(const QByteArray &display, const QPoint &point)
{
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()), QStringLiteral("click"),
         QStringLiteral("1")});
}

// The capture takes input once it has painted: the picture shows dimmed.
bool waitForCapturePaint(const PatternWindow &pattern, const QImage &picture)
{
    const QPoint probe(20, 20);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < zorTestCeiling(10000)) {
        if (pattern.rootPixel(probe) != picture.pixel(probe))
            return true;
        waitWithEvents(50);
    }
    return false;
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
    return QTest::qWaitFor([&pattern] { return !pattern.overlayWindows().isEmpty(); }, zorTestCeiling(15000));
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

// The terminal's lines, one a line.
QStringList terminalLines()
{
    QStringList lines;
    for (int n = 1; n <= 8; ++n)
        lines << QStringLiteral("The quick brown fox jumps over the lazy dog %1").arg(n);
    return lines;
}

} // namespace

class TestOcrCaptureX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copiesTheRecognisedLine_data();
    void copiesTheRecognisedLine();
    void copiesTheUpperQrCode();
    void denseCodeAtEveryRatio_data();
    void denseCodeAtEveryRatio();
    void speaksTheRecognisedLine_data();
    void speaksTheRecognisedLine();
    void sameTextAtEveryRatio_data();
    void sameTextAtEveryRatio();
    void sameTextOnEveryMonitor_data();
    void sameTextOnEveryMonitor();
};

void TestOcrCaptureX11::copiesTheRecognisedLine_data()
{
    QTest::addColumn<int>("confirmation");
    QTest::addColumn<bool>("removeSpaces");
    QTest::newRow("direct copy") << 6 << false;
    QTest::newRow("through the window") << 7 << false;
    QTest::newRow("through the window, spaces removed from its menu") << 7 << true;
}

void TestOcrCaptureX11::copiesTheRecognisedLine()
{
    QFETCH(int, confirmation);
    QFETCH(bool, removeSpaces);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show(desktopPicture()));
    RunningZorbel zorbel;
    // A recognition leaves nothing in the system's temporary folder.
    QTemporaryDir systemTemp;
    QVERIFY(systemTemp.isValid());
    const bool tmpWasSet = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(systemTemp.path()));
    const bool started =
        zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"), confirmationConfig(confirmation)}});
    if (tmpWasSet)
        qputenv("TMPDIR", tmpBefore);
    else
        qunsetenv("TMPDIR");
    QVERIFY(started);
    putOldTextOnClipboard(display);
    QVERIFY2(openCaptureByScript(pattern, zorbel, "CopyOcrText"), qPrintable(zorbel.log()));
    QVERIFY(waitForCapturePaint(pattern, desktopPicture()));
    drag(display, kTextArea.adjusted(-20, -20, 20, 20));

    if (confirmation == 6) {
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(clipboardText(display) != QLatin1String("old"), qPrintable(zorbel.log()), 30000);
        QCOMPARE(squeezed(clipboardText(display)), squeezed(kLine));
        QVERIFY(recognitionWindow(display).isEmpty());
    } else {
        QString window;
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(!(window = recognitionWindow(display)).isEmpty(), qPrintable(zorbel.log()), 30000);
        const QRect rect = waitForResultPane(display, pattern, window);
        QVERIFY2(!rect.isNull(), qPrintable(zorbel.log()));
        QCOMPARE(clipboardText(display), QStringLiteral("old"));
        if (removeSpaces) {
            // "Remove Spaces" is the fourth entry of the layout menu.
            const QPoint layout = rect.topLeft() + kLayoutButton;
            const QStringList beforeMenu = programWindows(display, zorbel);
            clickAt(display, layout);
            ZOR_TRY_VERIFY2_WITH_TIMEOUT(!menuOpenedAt(display, zorbel, beforeMenu, layout).isNull(),
                                         qPrintable(zorbel.log()), 10000);
            run(display, QStringLiteral("xdotool"),
                {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                 QStringLiteral("Down"), QStringLiteral("Return")});
        }
        run(display, QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+c")});
        ZOR_TRY_VERIFY_WITH_TIMEOUT(clipboardText(display) != QLatin1String("old"), 10000);
        if (removeSpaces)
            QCOMPARE(clipboardText(display), squeezed(kLine));
        else
            QCOMPARE(squeezed(clipboardText(display)), squeezed(kLine));
        ZOR_TRY_VERIFY_WITH_TIMEOUT(recognitionWindow(display).isEmpty(), 10000);
    }
    QVERIFY(zorbel.isRunning());
    zorbel.quit();
    const QStringList left =
        QDir(systemTemp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
}

void TestOcrCaptureX11::copiesTheUpperQrCode()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show(desktopPicture()));
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    putOldTextOnClipboard(display);
    QVERIFY2(openCaptureByScript(pattern, zorbel, "CopyQRCodeText"), qPrintable(zorbel.log()));
    QVERIFY(waitForCapturePaint(pattern, desktopPicture()));
    drag(display, QRect(QPoint(100, 310), QPoint(900, 640)));
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(clipboardText(display) != QLatin1String("old"), qPrintable(zorbel.log()), 20000);
    QCOMPARE(clipboardText(display), QStringLiteral("upper code"));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.overlayWindows().isEmpty(), 15000);
}

void TestOcrCaptureX11::denseCodeAtEveryRatio_data()
{
    QTest::addColumn<QByteArray>("size");
    QTest::addColumn<QByteArray>("dpi");
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<QString>("action");
    struct Screen
    {
        const char *size;
        const char *dpi;
        const char *ratio;
    };
    const Screen screens[] = {{"1280x800x24", "96", "1"}, {"1920x1200x24", "144", "1.5"}, {"2560x1600x24", "192", "2"}};
    for (const char *action : {"CopyQRCodeText", "Edit"}) {
        for (const Screen &screen : screens)
            QTest::addRow("%s, ratio %s", qstrcmp(action, "Edit") == 0 ? "marked in the capture" : "copied", screen.ratio)
                << QByteArray(screen.size) << QByteArray(screen.dpi) << QString::fromLatin1(screen.ratio)
                << QString::fromLatin1(action);
    }
}

// A code of version 11 drawn with one device pixel a module at an odd
// device position is read from the pixels the screen shows at every ratio:
// copied by the capture that copies a code, marked (a blue dot on its
// centre) in a plain capture.
void TestOcrCaptureX11::denseCodeAtEveryRatio()
{
    QFETCH(QByteArray, size);
    QFETCH(QByteArray, dpi);
    QFETCH(QString, ratio);
    QFETCH(QString, action);
    PrivateXvfb xvfb;
    QVERIFY(xvfb.start(size.constData(), dpi.constData()));
    const QByteArray display = xvfb.display;
    const QString text = QStringLiteral("https://example.org/dense?") + QString(210, QLatin1Char('x'));
    const QRect code(301, 121, 69, 69);
    QImage picture(1000, 700, QImage::Format_RGB32);
    picture.fill(QColor(200, 210, 220));
    {
        QPainter painter(&picture);
        drawCode(painter, text, code.topLeft(), 1);
    }
    PatternWindow pattern(display);
    QVERIFY(pattern.show(picture));
    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), ratio);
    QVERIFY(zorbel.start(display));
    putOldTextOnClipboard(display);
    QVERIFY2(openCaptureByScript(pattern, zorbel, action.toLatin1().constData()), qPrintable(zorbel.log()));
    QVERIFY(waitForCapturePaint(pattern, picture));
    drag(display, QRect(QPoint(241, 81), QPoint(480, 330)));
    if (action == QLatin1String("CopyQRCodeText")) {
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(clipboardText(display) != QLatin1String("old"), qPrintable(zorbel.log()), 20000);
        QCOMPARE(clipboardText(display), text);
        return;
    }
    const auto marked = [&pattern, &code] {
        const QImage screen = pattern.rootImage();
        const QRect around = QRect(code.center() - QPoint(15, 15), QSize(31, 31));
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                const QRgb pixel = screen.pixel(x, y);
                if (qBlue(pixel) > 200 && qRed(pixel) < 100 && qAbs(qGreen(pixel) - 0x88) < 40)
                    return true;
            }
        }
        return false;
    };
    const bool found = QTest::qWaitFor(marked, zorTestCeiling(10000));
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        pattern.rootImage().copy(QRect(200, 60, 320, 300)).save(
            QDir(folder).filePath(QStringLiteral("qr_dense_marker_ratio_%1.png").arg(ratio)));
    QVERIFY2(found, "no marker on the code");
}

void TestOcrCaptureX11::speaksTheRecognisedLine_data()
{
    QTest::addColumn<bool>("stalled");
    QTest::newRow("program answering") << false;
    QTest::newRow("program stalled as the pointer comes to the menu") << true;
}

// The window's Speak button reads the recognised line aloud: the speech
// service (a local stub) gets the line, its WAV is fetched and heard.
void TestOcrCaptureX11::speaksTheRecognisedLine()
{
    QFETCH(bool, stalled);
    ZOR_REQUIRE_SOUND_SERVER();
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    ZorTestHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([&](const ZorTestHttpRequest &request) {
        if (request.path() == "/api2/ai/tts/synthesize")
            return ZorTestHttpResponse::json(
                QJsonDocument(QJsonObject{{"data", QJsonObject{{"audioUrl", server.url("/line.wav")}}}}).toJson());
        ZorTestHttpResponse response;
        // Two seconds of a 440 Hz tone.
        response.body = ZorTestTone::toneWav(440, 2.0, 44100, 1, 0.37);
        return response;
    });
    const QByteArray soundServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", sessionSoundServer());
    qputenv("ZORBEL_API_CN_URL", server.url().toUtf8());
    qputenv("ZORBEL_API_INTL_URL", server.url().toUtf8());
    const auto restore = qScopeGuard([soundServer] {
        if (soundServer.isEmpty())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", soundServer);
        qunsetenv("ZORBEL_API_CN_URL");
        qunsetenv("ZORBEL_API_INTL_URL");
    });

    PatternWindow pattern(display);
    QVERIFY(pattern.show(desktopPicture()));
    QMap<QString, QByteArray> files = ZorSignedIn::loginStoreFiles();
    QVERIFY(!files.isEmpty());
    files.insert(QStringLiteral("Config/ZorbelConfig.json"), confirmationConfig(7));
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display, files));
    QVERIFY2(openCaptureByScript(pattern, zorbel, "CopyOcrText"), qPrintable(zorbel.log()));
    QVERIFY(waitForCapturePaint(pattern, desktopPicture()));
    drag(display, kTextArea.adjusted(-20, -20, 20, 20));
    QString window;
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(!(window = recognitionWindow(display)).isEmpty(), qPrintable(zorbel.log()), 30000);
    const QRect rect = waitForResultPane(display, pattern, window);
    QVERIFY2(!rect.isNull(), qPrintable(zorbel.log()));

    ZorNullSinkRecorder recorder;
    QVERIFY(recorder.start());
    const QPoint speak = rect.topLeft() + kSpeakButton;
    clickAt(display, speak);
    QByteArray sent;
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(
        [&] {
            for (const ZorTestHttpRequest &request : server.requests()) {
                if (request.path() == "/api2/ai/tts/synthesize")
                    sent = request.body;
            }
            return !sent.isEmpty();
        }(),
        qPrintable(zorbel.log()), 15000);
    const QJsonObject body = QJsonDocument::fromJson(sent).object();
    QCOMPARE(squeezed(body.value("text").toString()), squeezed(kLine));
    QCOMPARE(body.value("voice").toString(), QStringLiteral("Cherry"));
    // Recognised with "Follow Software": spoken in the program's language.
    const QString language = body.value("language").toString();
    QVERIFY2(!language.isEmpty() && language != QLatin1String("follow_software"), qPrintable(language));
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(recorder.peak() >= 3000,
                              qPrintable(QStringLiteral("peak %1 in %2 bytes\n").arg(recorder.peak()).arg(recorder.bytes())
                                         + zorbel.log()),
                              15000);
    // What sounds is the service's tone, not some other sound of the
    // program: one second from the moment it was first heard.
    const int heardAt = int(recorder.bytes());
    ZOR_TRY_VERIFY_WITH_TIMEOUT(recorder.pcm().size() >= heardAt + 2 * 44100, 15000);
    const QVector<float> samples = ZorTestTone::firstChannel(recorder.pcm().mid(heardAt, 2 * 44100), 1);
    const double at440 = ZorTestTone::goertzel(samples, 440, 44100);
    const double at1000 = ZorTestTone::goertzel(samples, 1000, 44100);
    QVERIFY2(at440 > 100 * at1000, qPrintable(QStringLiteral("%1 %2").arg(at440).arg(at1000)));

    // Saved as audio from the menu over the Speak button: a ".wav" name
    // typed under the default MP3 filter gives an MP3 file, made from the
    // cached chunk without asking the service again.
    // The menu opens below the button when the pointer comes over it (a
    // tool tip may show above it). The pointer leaves the window and comes
    // back: a program too busy to read its moves at once takes a move away
    // and back within the window as none, but a leave and an enter stay
    // two. Such a program shows the menu late, so the wait is for the menu,
    // not for whatever window is there first. The stalled row stops the
    // program for a second as the pointer goes.
    const QPoint away(rect.left() > 40 ? rect.left() - 40 : rect.right() + 40, speak.y());
    const QStringList beforeMenu = programWindows(display, zorbel);
    std::optional<ProcessPause> stall;
    QTimer stallEnds;
    stallEnds.setSingleShot(true);
    connect(&stallEnds, &QTimer::timeout, [&stall] { stall.reset(); });
    if (stalled) {
        stall.emplace(pid_t(zorbel.processId()));
        QVERIFY(stall->stopped());
        stallEnds.start(1000);
    }
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(away.x()), QString::number(away.y())});
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(speak.x()), QString::number(speak.y())});
    QRect menuRect;
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(!(menuRect = menuOpenedAt(display, zorbel, beforeMenu, speak)).isNull(),
                                 qPrintable(zorbel.log()), 10000);
    clickAt(display, menuRect.center());
    QString fileDialog;
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(!(fileDialog = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                                                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                      QStringLiteral("--name"), QStringLiteral("Save Speech Audio")}))
                                                 .trimmed())
                                   .isEmpty(),
                              qPrintable(zorbel.log()), 10000);
    // In front of the recognition window, which floats above the others:
    // the user sees the box they type into.
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(ZorWmStacking::stackIndex(pattern.connection(), fileDialog)
                                     > ZorWmStacking::stackIndex(pattern.connection(), window),
                                 "the save box stands behind the recognition window", 10000);
    QTemporaryDir target;
    run(display, QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), fileDialog});
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a")});
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), target.filePath(QStringLiteral("line.wav"))});
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    QFile saved(target.filePath(QStringLiteral("line.mp3")));
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(saved.size() > 0, qPrintable(zorbel.log()), 15000);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray head = saved.read(3);
    QVERIFY2(head == "ID3" || (quint8(head[0]) == 0xff && (quint8(head[1]) & 0xe0) == 0xe0), head.toHex().constData());
    QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{QStringLiteral("line.mp3")});
    int posts = 0;
    for (const ZorTestHttpRequest &request : server.requests())
        posts += request.path() == "/api2/ai/tts/synthesize" ? 1 : 0;
    QCOMPARE(posts, 1);
    QVERIFY(zorbel.isRunning());
}

void TestOcrCaptureX11::sameTextAtEveryRatio_data()
{
    QTest::addColumn<QByteArray>("size");
    QTest::addColumn<QByteArray>("dpi");
    QTest::addColumn<QString>("ratio");
    QTest::newRow("ratio 1") << QByteArray("1280x800x24") << QByteArray("96") << QStringLiteral("1");
    QTest::newRow("ratio 1.5") << QByteArray("1920x1200x24") << QByteArray("144") << QStringLiteral("1.5");
    QTest::newRow("ratio 2") << QByteArray("2560x1600x24") << QByteArray("192") << QStringLiteral("2");
}

void TestOcrCaptureX11::sameTextAtEveryRatio()
{
    QFETCH(QByteArray, size);
    QFETCH(QByteArray, dpi);
    QFETCH(QString, ratio);
    PrivateXvfb xvfb;
    QVERIFY(xvfb.start(size.constData(), dpi.constData()));
    const QByteArray display = xvfb.display;
    QProcess resources;
    resources.setProcessEnvironment([&display] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        return env;
    }());
    resources.start(QStringLiteral("xrdb"), {QStringLiteral("-merge")});
    QVERIFY(resources.waitForStarted(zorTestCeiling(5000)));
    resources.write("Xft.dpi: " + dpi + "\n");
    resources.closeWriteChannel();
    QVERIFY(resources.waitForFinished(zorTestCeiling(5000)));
    PatternWindow pattern(display);
    QVERIFY(pattern.show());

    // A terminal of the desktop: 10 pt at the display's resolution, the
    // cursor hidden.
    QString script;
    for (const QString &line : terminalLines())
        script += QStringLiteral("echo '%1'; ").arg(line);
    script += QStringLiteral("printf '\\033[?25l'; sleep 600");
    QProcess terminal;
    terminal.setProcessEnvironment(resources.processEnvironment());
    terminal.start(QStringLiteral("xterm"),
                   {QStringLiteral("-fa"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("-fs"), QStringLiteral("10"),
                    QStringLiteral("-bg"), QStringLiteral("white"), QStringLiteral("-fg"), QStringLiteral("black"),
                    QStringLiteral("-geometry"), QStringLiteral("52x9+100+100"), QStringLiteral("-e"),
                    QStringLiteral("sh"), QStringLiteral("-c"), script});
    QVERIFY2(terminal.waitForStarted(zorTestCeiling(5000)), "xterm is missing");
    const auto stopTerminal = qScopeGuard([&terminal] {
        terminal.kill();
        terminal.waitForFinished(zorTestCeiling(5000));
    });
    QString window;
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!(window = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                                                {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                 QStringLiteral("--class"), QStringLiteral("xterm")}))
                                            .trimmed())
                                  .isEmpty(),
                             10000);
    // The terminal managed and at its size.
    QRect frame;
    ZOR_TRY_VERIFY((frame = windowGeometry(display, window.split(QLatin1Char('\n')).first())).width() > 100);

    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), ratio);
    QVERIFY(zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"), confirmationConfig(6)}}));
    putOldTextOnClipboard(display);
    const QImage desktop = pattern.rootImage();
    QVERIFY2(openCaptureByScript(pattern, zorbel, "CopyOcrText"), qPrintable(zorbel.log()));
    QVERIFY(waitForCapturePaint(pattern, desktop));
    // Just inside the terminal: its text and margin only.
    drag(display, frame.adjusted(2, 2, -4, -4));
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(clipboardText(display) != QLatin1String("old"), qPrintable(zorbel.log()), 60000);
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        desktop.copy(frame).save(QDir(folder).filePath(QStringLiteral("ocr_terminal_ratio_%1.png").arg(ratio)));
    // The layout may join the lines into one paragraph: the characters in
    // their order are the text.
    const QRegularExpression space(QStringLiteral("\\s+"));
    QCOMPARE(clipboardText(display).remove(space), terminalLines().join(QString()).remove(space));
    zorbel.quit();
}

void TestOcrCaptureX11::sameTextOnEveryMonitor_data()
{
    QTest::addColumn<QByteArray>("layout");
    for (const char *layout : {"1|2", "2|1", "1|1.5"})
        QTest::newRow(layout) << QByteArray(layout);
}

// Two terminals with the same lines at the same size, one on each monitor
// of a desk of mixed ratios (a terminal draws at its own size, not at Qt's
// factor): their pixels are the same, and so is the text read from each.
void TestOcrCaptureX11::sameTextOnEveryMonitor()
{
    QFETCH(QByteArray, layout);
    const ZorPrivateXorgDummy::Layout desk = ZorPrivateXorgDummy::layout(layout);
    ZorPrivateXorgDummy xorg;
    QVERIFY2(xorg.start(), "could not start Xorg with the dummy driver (scripts/xorg-dummy.sh)");
    QVERIFY(xorg.arrange(desk));
    const QByteArray display = xorg.display;
    PatternWindow pattern(display);
    QVERIFY(pattern.show());

    QString script;
    for (const QString &line : terminalLines())
        script += QStringLiteral("echo '%1'; ").arg(line);
    script += QStringLiteral("printf '\\033[?25l'; sleep 600");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    // No window manager: each terminal stands where it is told, 100 device
    // pixels into its monitor, so that its text starts on device pixels
    // every ratio here maps to whole logical ones.
    QList<QRect> frames;
    std::vector<std::unique_ptr<QProcess>> terminals;
    const auto stopTerminals = qScopeGuard([&terminals] {
        for (const auto &terminal : terminals) {
            terminal->kill();
            terminal->waitForFinished(zorTestCeiling(5000));
        }
    });
    for (const QRect &monitor : {desk.landscape, desk.portrait}) {
        const QPoint at = monitor.topLeft() + QPoint(100, 100);
        const QString title = QStringLiteral("ocr terminal %1").arg(frames.size());
        auto terminal = std::make_unique<QProcess>();
        terminal->setProcessEnvironment(env);
        terminal->start(QStringLiteral("xterm"),
                        {QStringLiteral("-fa"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("-fs"),
                         QStringLiteral("10"), QStringLiteral("-bg"), QStringLiteral("white"), QStringLiteral("-fg"),
                         QStringLiteral("black"), QStringLiteral("-T"), title, QStringLiteral("-geometry"),
                         QStringLiteral("52x9+%1+%2").arg(at.x()).arg(at.y()), QStringLiteral("-e"),
                         QStringLiteral("sh"), QStringLiteral("-c"), script});
        QVERIFY2(terminal->waitForStarted(zorTestCeiling(5000)), "xterm is missing");
        terminals.push_back(std::move(terminal));
        QString window;
        ZOR_TRY_VERIFY_WITH_TIMEOUT(!(window = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                                                    {QStringLiteral("search"),
                                                                     QStringLiteral("--onlyvisible"),
                                                                     QStringLiteral("--name"), title}))
                                                .trimmed())
                                      .isEmpty(),
                                    10000);
        const QRect frame = windowGeometry(display, window.split(QLatin1Char('\n')).first());
        QVERIFY2(monitor.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y())
                                                         .arg(frame.width()).arg(frame.height())));
        frames << frame;
    }
    // Both terminals have drawn their lines: their pixels are alike.
    QImage desktop;
    ZOR_TRY_VERIFY_WITH_TIMEOUT(
        (desktop = pattern.rootImage()).copy(frames.first()) == desktop.copy(frames.last()), 15000);

    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), desk.factors());
    QVERIFY(zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"), confirmationConfig(6)}}));
    const QRegularExpression space(QStringLiteral("\\s+"));
    const QString wanted = terminalLines().join(QString()).remove(space);
    QStringList read;
    for (const QRect &frame : frames) {
        putOldTextOnClipboard(display);
        QVERIFY2(openCaptureByScript(pattern, zorbel, "CopyOcrText"), qPrintable(zorbel.log()));
        QVERIFY(waitForCapturePaint(pattern, desktop));
        // Just inside the terminal, from a device pixel 6 divides (whole
        // logical pixels at ratios 2 and 1.5 from the monitor's corner).
        const QPoint from = frame.topLeft() + QPoint(2, 2);
        drag(display, QRect(from, QSize((frame.width() - 5) / 6 * 6, (frame.height() - 5) / 6 * 6)));
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(clipboardText(display) != QLatin1String("old"), qPrintable(zorbel.log()), 60000);
        read << clipboardText(display);
        waitFor([&] { return pattern.overlayWindows().isEmpty(); }, 10000);
    }
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        desktop.copy(frames.last()).save(QDir(folder).filePath(QStringLiteral("ocr_terminal_desk_%1.png")
                                                                   .arg(QString::fromLatin1(layout).replace('|', '-'))));
    // The layout may join the lines into one paragraph: the characters in
    // their order are the text.
    QCOMPARE(QString(read.first()).remove(space), wanted);
    QCOMPARE(QString(read.last()).remove(space), wanted);
    zorbel.quit();
}

QTEST_MAIN(TestOcrCaptureX11)
#include "test_ocrcapture_x11.moc"
