// Translation end to end on a running Zorbel signed in through its own login
// store, the translation service on a local stub: a hot key whose action
// translates the clipboard, the translated text copied back with the
// window's Copy button; a capture over a line of text whose Translate key
// sends the really recognised block and shows the translated image; and the
// image section's switch to the original and its display mode, which the
// next window keeps; and a long translation spoken, its first chunks heard
// on the session's sound server while the service still synthesises the
// last.

#include "translatetestartifacts.h"
#include "zorcapturedesktop_x11.h"
#include "zormenuwindow_x11.h"
#include "zornullsinkrecorder.h"
#include "zortesthttpserver.h"
#include "zortesttone.h"
#include "zortesttime.h"
#include "zorwmstacking_x11.h"

#include <zorauthtoken.h>
#include <zorlocalstorage.h>
#include <zorstorage.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QPainter>
#include <QDateTime>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace ZorCaptureDesktop;

namespace {

const char kHotKey[] = "Meta+F12";
const QByteArray kActionTitle = "Translate clipboard";
const QByteArray kScript = "zorbel.translateClipboard()";

QString clipboardText(const QByteArray &display)
{
    return QString::fromUtf8(run(display, QStringLiteral("xclip"),
                                 {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")}));
}

QString translationWindow(const QByteArray &display)
{
    return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    QStringLiteral("Zorbel Translation")}))
        .trimmed();
}

// The settings file with the hot-key action and its approval in the local
// store, as a user who allowed it would leave them; and an hour-long login in
// both regions' login stores, written by the login library itself.
// The stand-in service answers in Chinese: the user translates into it.
QMap<QString, QByteArray> dataFiles(QTemporaryDir &folder)
{
    const QByteArray settings = "{\"Action." + kActionTitle + "\": {\"t\": 1700000000, \"v\": {\"title\": \""
        + kActionTitle + "\", \"shortCut\": \"" + kHotKey + "\", \"script\": \"" + kScript
        + "\", \"type\": 256, \"enable\": true, \"showOnTray\": false, \"isSystemAction\": false}}, "
          "\"System.Translate.Language\": {\"t\": 1700000000, \"v\": \"zh-cn\"}}";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(kActionTitle);
    hash.addData(QByteArray(1, '\0'));
    hash.addData("256");
    hash.addData(QByteArray(1, '\0'));
    hash.addData(kScript);
    LocalStorage.init(folder.filePath(QStringLiteral("LocalStorage.data")));
    LocalStorage.set(QStringLiteral("ActionApproval/") + QString::fromLatin1(hash.result().toHex()), true);
    LocalStorage.save();

    const qint64 inAnHour = QDateTime::currentMSecsSinceEpoch() + 3600 * 1000;
    for (const QString &name : {QStringLiteral("LoginData"), QStringLiteral("LoginDataG")}) {
        ZorStorage store(folder.filePath(name));
        store.saveLoginInfo(ZorAuth::Token(QStringLiteral("access-token"), inAnHour),
                            ZorAuth::Token(QStringLiteral("refresh-token"), inAnHour + 3600 * 1000),
                            QJsonObject{{"id", "1"}, {"name", "Tester"}});
    }
    QMap<QString, QByteArray> files{{QStringLiteral("Config/ZorbelConfig.json"), settings}};
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(it.fileName(), file.readAll());
    }
    return files;
}

// The text service's answer: "你好，世界" from English.
QByteArray chineseTextAnswer()
{
    return QJsonDocument(
               QJsonObject{{"translatedText", QStringLiteral("你好，世界")}, {"srcLang", "en-us"}, {"dstLang", "zh-cn"}})
        .toJson();
}

// The service answers every text translation with `answer`, anything else
// with an empty object.
void answerTextTranslations(ZorTestHttpServer &server, const QByteArray &answer)
{
    server.setHandler([answer](const ZorTestHttpRequest &request) {
        return ZorTestHttpResponse::json(request.path() == "/api2/ai/translate/text" ? answer : QByteArray("{}"));
    });
}

// The window's place once it has grown to its size and stands still; null
// when it never does.
QRect grownWindowGeometry(const QByteArray &display, const QString &window)
{
    if (!waitFor([&] { return windowGeometry(display, window).height() > 300; }, 15000))
        return QRect();
    return settledWindowGeometry(display, window);
}

// A signed-in Zorbel on the server with "Hello world" on the clipboard and
// its hot key pressed until the translation window is up; the window's id,
// empty when it did not come.
QString openOnTheClipboard(const QByteArray &display, ZorTestHttpServer &server, QTemporaryDir &folder,
                           RunningZorbel &zorbel)
{
    qputenv("ZORBEL_API_CN_URL", server.url().toUtf8());
    qputenv("ZORBEL_API_INTL_URL", server.url().toUtf8());
    if (!folder.isValid() || !zorbel.start(display, dataFiles(folder)) || !zorbel.waitUntilReady())
        return QString();
    putTextOnClipboard(display, QStringLiteral("Hello world"));
    // The key again if no window came within a moment of it: the first
    // press may come before the program holds its shortcut.
    QString window;
    QElapsedTimer waited;
    waited.start();
    while (window.isEmpty() && waited.elapsed() < zorTestCeiling(20000)) {
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+F12")});
        if (QTest::qWaitFor([&] { return !(window = translationWindow(display)).isEmpty(); }, zorTestCeiling(1000)))
            break;
    }
    return window;
}

// The v3 answer for every block of an image request: each translated as
// "你好，世界", an image patch read as "Hello world".
QByteArray imageAnswer(const QByteArray &requestBody)
{
    QJsonArray blocks;
    for (const QJsonValue &value : QJsonDocument::fromJson(requestBody).object().value("blocks").toArray()) {
        const QJsonObject item = value.toObject();
        const QString source = item.value("type").toString() == QLatin1String("text")
            ? item.value("text").toString()
            : QStringLiteral("Hello world");
        blocks.append(QJsonObject{{"id", item.value("id")},
                                  {"type", item.value("type")},
                                  {"status", "ok"},
                                  {"sourceText", source},
                                  {"translatedText", QStringLiteral("你好，世界")}});
    }
    return QJsonDocument(QJsonObject{{"version", "v3"}, {"srcLang", "en-us"}, {"dstLang", "zh-cn"}, {"blocks", blocks}})
        .toJson();
}

const QRect kTextArea(100, 100, 520, 120);

QImage desktopWithLine()
{
    QImage picture(900, 600, QImage::Format_RGB32);
    picture.fill(QColor(200, 210, 220));
    QPainter painter(&picture);
    painter.fillRect(kTextArea, Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(48);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(kTextArea, Qt::AlignCenter, QStringLiteral("Hello world"));
    return picture;
}

// The image service on the server, the line of text on the desktop and a
// signed-in Zorbel running.
bool startOnTheLine(const QByteArray &display, ZorTestHttpServer &server, PatternWindow &pattern,
                    QTemporaryDir &folder, RunningZorbel &zorbel)
{
    if (!server.listen() || !folder.isValid() || !pattern.show(desktopWithLine()))
        return false;
    server.setHandler([](const ZorTestHttpRequest &request) {
        if (request.path() == "/api2/ai/translate/image")
            return ZorTestHttpResponse::json(imageAnswer(request.body));
        return ZorTestHttpResponse::json("{}");
    });
    qputenv("ZORBEL_API_CN_URL", server.url().toUtf8());
    qputenv("ZORBEL_API_INTL_URL", server.url().toUtf8());
    if (zorbel.start(display, dataFiles(folder)) && zorbel.waitUntilReady())
        return true;
    qWarning().noquote() << zorbel.log();
    return false;
}

// Super+1 until the capture is up, the drag over the line, then Alt+Q.
bool translateTheLine(const QByteArray &display, PatternWindow &pattern)
{
    const bool captureUp = waitFor(
        [&] {
            run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
            return waitFor([&] { return !pattern.overlayWindows().isEmpty(); }, 1500);
        },
        30000);
    if (!captureUp || !selectAreaInCapture(display, pattern, kTextArea.adjusted(-20, -20, 20, 20)))
        return false;
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+q")});
    return true;
}

// The window's popup (a list opened by a click) shows: an override-redirect
// window beside those shown before.
bool popupOpens(const QByteArray &display, const std::function<void()> &open)
{
    PatternWindow screen(display);
    const QList<QRect> before = screen.overlayWindows();
    open();
    return waitFor(
        [&] {
            const QList<QRect> now = screen.overlayWindows();
            return std::any_of(now.cbegin(), now.cend(), [&before](const QRect &w) { return !before.contains(w); });
        },
        10000);
}

// The translation window once it shows a result at the image mode's size.
QRect resultWindowGeometry(const QByteArray &display, QString *window)
{
    QRect geometry;
    if (!waitFor([&] { return !(*window = translationWindow(display)).isEmpty(); }, 60000)
        || !waitFor([&] { return (geometry = windowGeometry(display, *window)).width() >= 700; }, 60000))
        return QRect();
    return settledWindowGeometry(display, *window);
}

// Dark pixels (text) in a rectangle of the screen.
int darkPixels(const QImage &screen, const QRect &area)
{
    int dark = 0;
    const QRect inside = area.intersected(screen.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            dark += qGray(screen.pixel(x, y)) < 80 ? 1 : 0;
    }
    return dark;
}

int differingPixels(const QImage &a, const QImage &b)
{
    int differing = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); y += 2) {
        for (int x = 0; x < std::min(a.width(), b.width()); x += 2)
            differing += (a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff) ? 1 : 0;
    }
    return differing;
}

void clickAt(const QByteArray &display, const QPoint &point)
{
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()), QStringLiteral("sleep"),
         QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("1")});
}

// The rightmost dark (text) pixel of a screen row between two columns, or -1.
int rightmostDarkPixel(const QImage &screen, int y, int fromX, int toX)
{
    for (int x = toX; x >= fromX; --x) {
        if (qGray(screen.pixel(x, y)) < 110)
            return x;
    }
    return -1;
}

} // namespace

class TestTranslateE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void translatesTheClipboard();
    void secondWindowOpensApartAndOnTop();
    void failedLanguageSwitchKeepsResult();
    void translatesACapturedImage();
    void imageSectionControls();
    void speechHeardWhileSynthesised();
    void speechSaveBoxStandsInFront();
};

void TestTranslateE2eX11::translatesTheClipboard()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    ZorTestHttpServer server;
    QVERIFY(server.listen());
    answerTextTranslations(server, chineseTextAnswer());
    QTemporaryDir folder;
    RunningZorbel zorbel;
    const QString window = openOnTheClipboard(display, server, folder, zorbel);
    QVERIFY2(!window.isEmpty(), qPrintable(zorbel.log()));

    QByteArray sent;
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(
        [&] {
            for (const ZorTestHttpRequest &request : server.requests()) {
                if (request.path() == "/api2/ai/translate/text")
                    sent = request.body;
            }
            return !sent.isEmpty();
        }(),
        qPrintable(zorbel.log()), 15000);
    QCOMPARE(QJsonDocument::fromJson(sent).object().value("text").toString(), QStringLiteral("Hello world"));

    // The result page: the translated pane's Copy button sits at its
    // bottom left, a fixed distance from the window's bottom-left corner.
    // The window may have its size before the page is laid out in it, so
    // the button is clicked until the translation is on the clipboard.
    bool copied = false;
    QElapsedTimer trying;
    trying.start();
    while (!copied && trying.elapsed() < zorTestCeiling(20000)) {
        const QRect geometry = windowGeometry(display, window);
        if (geometry.height() > 300) {
            const QPoint copy(geometry.left() + 70, geometry.bottom() - 61);
            run(display, QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(copy.x()), QString::number(copy.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
        }
        copied = waitFor([&] { return clipboardText(display) == QStringLiteral("你好，世界"); }, 1000);
    }
    QVERIFY2(copied, qPrintable(QStringLiteral("clipboard: \"%1\"\n%2").arg(clipboardText(display), zorbel.log())));
    QVERIFY(zorbel.isRunning());
}

// The clipboard translated twice: the second window opens a step away from
// the first and above it, not hidden under it at the same place.
void TestTranslateE2eX11::secondWindowOpensApartAndOnTop()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    ZorTestHttpServer server;
    QVERIFY(server.listen());
    answerTextTranslations(server, chineseTextAnswer());
    QTemporaryDir folder;
    RunningZorbel zorbel;
    const QString first = openOnTheClipboard(display, server, folder, zorbel);
    QVERIFY2(!first.isEmpty(), qPrintable(zorbel.log()));
    const auto stacking = [&] {
        const QString text = QString::fromLatin1(
            run(display, QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
        QList<quint32> ids;
        for (const QString &part : text.mid(text.indexOf(QLatin1Char('#')) + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            ids << part.trimmed().toUInt(nullptr, 16);
        return ids;
    };
    // The first window managed before the second is asked for.
    ZOR_TRY_VERIFY(stacking().contains(first.toUInt()));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+F12")});
    QString second;
    ZOR_TRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QString &id : translationWindow(display).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                if (id.trimmed() != first)
                    second = id.trimmed();
            }
            return !second.isEmpty();
        }(),
        15000);
    const auto apartAndAbove = [&] {
        return (windowGeometry(display, second).topLeft() - windowGeometry(display, first).topLeft()).manhattanLength() >= 20
            && stacking().indexOf(second.toUInt()) > stacking().indexOf(first.toUInt());
    };
    const auto seen = [&] {
        const QRect firstFrame = windowGeometry(display, first);
        const QRect secondFrame = windowGeometry(display, second);
        return QStringLiteral("first %1 at %2,%3 (stacked %4), second %5 at %6,%7 (stacked %8)")
            .arg(first).arg(firstFrame.x()).arg(firstFrame.y())
            .arg(stacking().indexOf(first.toUInt()))
            .arg(second).arg(secondFrame.x()).arg(secondFrame.y())
            .arg(stacking().indexOf(second.toUInt()));
    };
    // The second window managed and placed: the picture shows it as the
    // check found it.
    const bool placed = QTest::qWaitFor(apartAndAbove, zorTestCeiling(kZorTestWaitMs));
    const QString shot = translateTestArtifact(QStringLiteral("translate-second-window-e2e.png"));
    if (!shot.isEmpty()) {
        PatternWindow screen(display);
        screen.rootImage().save(shot);
    }
    QVERIFY2(placed, qPrintable(QStringLiteral("waited a ceiling of %1 for the second window apart and above: %2")
                                    .arg(zorTestCeilingText(kZorTestWaitMs), seen())));
    QVERIFY(zorbel.isRunning());
}

// Another target language that the service fails on: the window keeps the
// translation it shows, its toolbar and its Copy button, and names the
// failure above the panes.
void TestTranslateE2eX11::failedLanguageSwitchKeepsResult()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    ZorTestHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([](const ZorTestHttpRequest &request) {
        if (request.path() != "/api2/ai/translate/text")
            return ZorTestHttpResponse::json("{}");
        if (QJsonDocument::fromJson(request.body).object().value("targetLang").toString() != QLatin1String("zh-cn")) {
            ZorTestHttpResponse failure;
            failure.status = 500;
            failure.body = "Internal Server Error";
            return failure;
        }
        return ZorTestHttpResponse::json(chineseTextAnswer());
    });
    QTemporaryDir folder;
    RunningZorbel zorbel;
    const QString window = openOnTheClipboard(display, server, folder, zorbel);
    QVERIFY2(!window.isEmpty(), qPrintable(zorbel.log()));
    QRect geometry = grownWindowGeometry(display, window);
    QVERIFY2(!geometry.isNull(), qPrintable(zorbel.log()));

    // The target selector is the toolbar's second list; the next language
    // in it is one the service fails on.
    auto textRequests = [&] {
        int count = 0;
        for (const ZorTestHttpRequest &request : server.requests())
            count += request.path() == "/api2/ai/translate/text" ? 1 : 0;
        return count;
    };
    QCOMPARE(textRequests(), 1);
    QVERIFY(popupOpens(display, [&] { clickAt(display, QPoint(geometry.left() + 367, geometry.top() + 100)); }));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Down")});
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(waitFor([&] { return textRequests() == 2; }, 15000), qPrintable(zorbel.log()));
    // The failure told and laid out above the panes.
    const QRect after = settledWindowGeometry(display, window);
    PatternWindow screen(display);
    const QString shot = translateTestArtifact(QStringLiteral("translate-dialog-failed-switch-e2e.png"));
    if (!shot.isEmpty())
        screen.rootImage().copy(after).save(shot);
    QCOMPARE(textRequests(), 2);
    QVERIFY2(after.height() > 300, qPrintable(QStringLiteral("%1x%2").arg(after.width()).arg(after.height())));

    // The translation is still there to copy.
    putTextOnClipboard(display, QStringLiteral("old"));
    clickAt(display, QPoint(after.left() + 70, after.bottom() - 61));
    QVERIFY2(waitFor([&] { return clipboardText(display) == QStringLiteral("你好，世界"); }, 5000),
             qPrintable(clipboardText(display)));
    QVERIFY(zorbel.isRunning());
    qunsetenv("ZORBEL_API_CN_URL");
    qunsetenv("ZORBEL_API_INTL_URL");
}

void TestTranslateE2eX11::translatesACapturedImage()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    ZorTestHttpServer server;
    PatternWindow pattern(display);
    QTemporaryDir folder;
    RunningZorbel zorbel;
    QVERIFY(startOnTheLine(display, server, pattern, folder, zorbel));

    QVERIFY2(translateTheLine(display, pattern), qPrintable(zorbel.log()));

    // The block the real recogniser read reaches the service.
    QByteArray sent;
    QVERIFY2(waitFor(
                 [&] {
                     for (const ZorTestHttpRequest &request : server.requests()) {
                         if (request.path() == "/api2/ai/translate/image")
                             sent = request.body;
                     }
                     return !sent.isEmpty();
                 },
                 60000),
             qPrintable(zorbel.log()));
    const QJsonObject body = QJsonDocument::fromJson(sent).object();
    QCOMPARE(body.value("version").toString(), QStringLiteral("v3"));
    const QJsonArray items = body.value("blocks").toArray();
    QVERIFY(!items.isEmpty());
    const QJsonObject first = items.first().toObject();
    QCOMPARE(first.value("id").toString(), QStringLiteral("part-0-block-0"));
    QCOMPARE(first.value("type").toString(), QStringLiteral("text"));
    QCOMPARE(first.value("text").toString().remove(QLatin1Char(' ')), QStringLiteral("Helloworld"));

    // The result page: a window of the image mode's size with the
    // translated image beside the panes.
    pattern.lowerToBottom();
    QString window;
    const QRect geometry = resultWindowGeometry(display, &window);
    QVERIFY2(geometry.isValid(), qPrintable(zorbel.log()));
    const QString artifact = translateTestArtifact(QStringLiteral("translate-dialog-image-e2e.png"));
    if (!artifact.isEmpty())
        pattern.rootImage().copy(geometry).save(artifact);

    // The translated pane's Copy button sits at its bottom left; its height
    // above the window's bottom depends on the rows below, so the column is
    // tried upwards until the translation is on the clipboard.
    putTextOnClipboard(display, QStringLiteral("old"));
    bool copied = false;
    for (int up = 40; up <= 140 && !copied; up += 6) {
        run(display, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(geometry.left() + 70),
             QString::number(geometry.bottom() - up), QStringLiteral("click"), QStringLiteral("1")});
        copied = waitFor([&] { return clipboardText(display) == QStringLiteral("你好，世界"); }, 400);
    }
    QVERIFY2(copied, qPrintable(clipboardText(display)));
    QVERIFY(zorbel.isRunning());
    qunsetenv("ZORBEL_API_CN_URL");
    qunsetenv("ZORBEL_API_INTL_URL");
}

void TestTranslateE2eX11::imageSectionControls()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    ZorTestHttpServer server;
    PatternWindow pattern(display);
    QTemporaryDir folder;
    RunningZorbel zorbel;
    QVERIFY(startOnTheLine(display, server, pattern, folder, zorbel));
    QVERIFY2(translateTheLine(display, pattern), qPrintable(zorbel.log()));
    pattern.lowerToBottom();
    QString window;
    QRect geometry = resultWindowGeometry(display, &window);
    QVERIFY2(geometry.isValid(), qPrintable(zorbel.log()));

    // The image pane is the window's right part, under the toolbar; the
    // switch floats at its top centre, "Original" its right segment, whose
    // word is the first text met from the pane's right edge along its row.
    const QRect imagePane(geometry.center().x() + 40, geometry.top() + 220, geometry.width() / 2 - 90,
                          geometry.height() - 320);
    const QImage translated = pattern.rootImage().copy(imagePane);
    // The switch's row follows the window's spacing: the rows with text in
    // that band are found, and the middle one taken.
    QList<int> textRows;
    int originalRight = -1;
    for (int y = geometry.top() + 145; y <= geometry.top() + 200; ++y) {
        const int right = rightmostDarkPixel(pattern.rootImage(), y, geometry.center().x(), geometry.right() - 50);
        if (right > 0) {
            textRows << y;
            originalRight = std::max(originalRight, right);
        }
    }
    QVERIFY2(originalRight > 0, qPrintable(zorbel.log()));
    const int switchRow = textRows.at(textRows.size() / 2);
    const QPoint original(originalRight - 25, switchRow);
    const QString before = translateTestArtifact(QStringLiteral("translate-dialog-translation-e2e.png"));
    if (!before.isEmpty())
        pattern.rootImage().copy(geometry).save(before);
    clickAt(display, original);
    QVERIFY2(waitFor([&] { return differingPixels(pattern.rootImage().copy(imagePane), translated) > 100; }, 5000),
             qPrintable(zorbel.log()));
    const QString shot = translateTestArtifact(QStringLiteral("translate-dialog-original-e2e.png"));
    if (!shot.isEmpty())
        pattern.rootImage().copy(geometry).save(shot);
    clickAt(display, original - QPoint(109, 0));
    QVERIFY(waitFor([&] { return differingPixels(pattern.rootImage().copy(imagePane), translated) < 20; }, 5000));

    // "Show Image Only" (the display selector at the toolbar's right end,
    // its list answering the arrow keys) hides the source pane's text.
    const QRect sourceText(geometry.left() + 30, geometry.top() + 160, 160, 40);
    QVERIFY(darkPixels(pattern.rootImage(), sourceText) > 30);
    QVERIFY(popupOpens(display, [&] { clickAt(display, QPoint(geometry.right() - 110, geometry.top() + 102)); }));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Down")});
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(waitFor([&] { return darkPixels(pattern.rootImage(), sourceText) < 10; }, 5000), qPrintable(zorbel.log()));
    const QString imageOnly = translateTestArtifact(QStringLiteral("translate-dialog-image-only-e2e.png"));
    if (!imageOnly.isEmpty())
        pattern.rootImage().copy(geometry).save(imageOnly);

    // Closed and opened again on a new capture: still the image only.
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window, QStringLiteral("key"),
         QStringLiteral("Escape")});
    QVERIFY2(waitFor([&] { return translationWindow(display).isEmpty(); }, 10000), qPrintable(zorbel.log()));
    QVERIFY2(translateTheLine(display, pattern), qPrintable(zorbel.log()));
    pattern.lowerToBottom();
    geometry = resultWindowGeometry(display, &window);
    QVERIFY2(geometry.isValid(), qPrintable(zorbel.log()));
    QCOMPARE(server.requests().size(), 2);
    const QRect reopenedSource(geometry.left() + 30, geometry.top() + 160, 160, 40);
    QVERIFY(darkPixels(pattern.rootImage(), reopenedSource) < 10);
    const QString reopened = translateTestArtifact(QStringLiteral("translate-dialog-reopened-e2e.png"));
    if (!reopened.isEmpty())
        pattern.rootImage().copy(geometry).save(reopened);
    QVERIFY(zorbel.isRunning());
    qunsetenv("ZORBEL_API_CN_URL");
    qunsetenv("ZORBEL_API_INTL_URL");
}

// Three sentences of about 450 characters: one speech chunk each.
QString threeChunkText()
{
    QStringList sentences;
    for (int i = 1; i <= 3; ++i) {
        QString sentence = QStringLiteral("Sentence %1 of the spoken translation").arg(i);
        while (sentence.size() < 440)
            sentence += QStringLiteral(", with more words that keep it going");
        sentences << sentence + QLatin1Char('.');
    }
    return sentences.join(QLatin1Char(' '));
}

// Whether a tone sounds in some 50 ms of the recording, and the first such
// stretch (in samples; -1 when none).
qint64 firstHeard(const QByteArray &pcm, double frequency)
{
    const QVector<float> samples = ZorTestTone::firstChannel(pcm, 1);
    constexpr int kStretch = 2205;
    for (int at = 0; at + kStretch <= samples.size(); at += kStretch) {
        if (ZorTestTone::goertzel(samples.mid(at, kStretch), frequency, 44100) > 0.005)
            return at;
    }
    return -1;
}

// The translated pane's Speak button on a text of three chunks: the service
// answers the first two with a 440 Hz and a 660 Hz tone and never answers
// the third; both tones are heard, in order, while the window waits for it.
void TestTranslateE2eX11::speechHeardWhileSynthesised()
{
    ZOR_REQUIRE_SOUND_SERVER();
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    const QString translation = threeChunkText();
    int syntheses = 0;
    ZorTestHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([&](const ZorTestHttpRequest &request) {
        if (request.path() == "/api2/ai/translate/text")
            return ZorTestHttpResponse::json(
                QJsonDocument(QJsonObject{{"translatedText", translation}, {"srcLang", "en-us"}, {"dstLang", "en-us"}})
                    .toJson());
        if (request.path() == "/api2/ai/tts/synthesize") {
            if (++syntheses == 3) {
                ZorTestHttpResponse held;
                held.hang = true;
                return held;
            }
            const QString audio = server.url(QStringLiteral("/audio/%1.wav").arg(syntheses));
            return ZorTestHttpResponse::json(
                QJsonDocument(QJsonObject{{"data", QJsonObject{{"audioUrl", audio}}}}).toJson());
        }
        if (request.path().startsWith("/audio/")) {
            ZorTestHttpResponse tone;
            tone.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("audio/wav")));
            tone.body = ZorTestTone::toneWav(request.path() == "/audio/1.wav" ? 440 : 660, 0.8, 24000, 1, 0.4);
            return tone;
        }
        return ZorTestHttpResponse::json("{}");
    });
    // The program has a runtime folder of its own: it is told where the
    // session's sound server is.
    const bool pulseSet = qEnvironmentVariableIsSet("PULSE_SERVER");
    const QByteArray pulseBefore = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", sessionSoundServer());
    QTemporaryDir folder;
    RunningZorbel zorbel;
    const QString window = openOnTheClipboard(display, server, folder, zorbel);
    if (pulseSet)
        qputenv("PULSE_SERVER", pulseBefore);
    else
        qunsetenv("PULSE_SERVER");
    QVERIFY2(!window.isEmpty(), qPrintable(zorbel.log()));
    QRect geometry = grownWindowGeometry(display, window);
    QVERIFY2(!geometry.isNull(), qPrintable(zorbel.log()));

    ZorNullSinkRecorder recorder;
    QVERIFY(recorder.start());
    // The translated pane's Speak button: right of its Copy button.
    clickAt(display, QPoint(geometry.left() + 103, geometry.bottom() - 61));
    qint64 low = -1, high = -1;
    QVERIFY2(waitFor(
                 [&] {
                     const QByteArray pcm = recorder.pcm();
                     low = firstHeard(pcm, 440);
                     high = firstHeard(pcm, 660);
                     return low >= 0 && high >= 0;
                 },
                 20000),
             qPrintable(QStringLiteral("440 Hz at %1, 660 Hz at %2 (samples); %3 syntheses asked")
                            .arg(low)
                            .arg(high)
                            .arg(syntheses)));
    QVERIFY2(low < high, qPrintable(QStringLiteral("440 Hz at %1, 660 Hz at %2").arg(low).arg(high)));
    QCOMPARE(syntheses, 3);
    PatternWindow screen(display);
    const QString shot = translateTestArtifact(QStringLiteral("translate-dialog-speaking-e2e.png"));
    if (!shot.isEmpty())
        screen.rootImage().copy(windowGeometry(display, window)).save(shot);
    QVERIFY(zorbel.isRunning());
}

// The translated pane's Speak button's menu (a right click) saves the
// speech as audio: the save box stands in front of the translation window,
// which floats above the others.
void TestTranslateE2eX11::speechSaveBoxStandsInFront()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    ZorTestHttpServer server;
    QVERIFY(server.listen());
    answerTextTranslations(
        server, QJsonDocument(QJsonObject{{"translatedText", "Bonjour le monde"}, {"srcLang", "en-us"}, {"dstLang", "fr"}})
                    .toJson());
    QTemporaryDir folder;
    RunningZorbel zorbel;
    const QString window = openOnTheClipboard(display, server, folder, zorbel);
    QVERIFY2(!window.isEmpty(), qPrintable(zorbel.log()));
    QRect geometry = grownWindowGeometry(display, window);
    QVERIFY2(!geometry.isNull(), qPrintable(zorbel.log()));

    // The translated pane's Speak button: right of its Copy button.
    const QPoint speak(geometry.left() + 103, geometry.bottom() - 61);
    const QStringList beforeMenu = ZorMenuWindow::programWindows(display, zorbel);
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(speak.x()), QString::number(speak.y()), QStringLiteral("click"),
         QStringLiteral("3")});
    QRect menu;
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(!(menu = ZorMenuWindow::menuOpenedAt(display, zorbel, beforeMenu, speak)).isNull(),
                                 qPrintable(zorbel.log()), 10000);
    clickAt(display, menu.center());
    QString box;
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(!(box = ZorWmStacking::visibleWindows(display, QStringLiteral("^Save Speech Audio$"))
                                              .value(0))
                                      .isEmpty(),
                                 qPrintable(zorbel.log()), 10000);
    PatternWindow screen(display);
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(ZorWmStacking::stackIndex(screen.connection(), box)
                                     > ZorWmStacking::stackIndex(screen.connection(), window),
                                 "the save box stands behind the translation window", 10000);
    const QString shot = translateTestArtifact(QStringLiteral("translate-speech-save-box-e2e.png"));
    if (!shot.isEmpty())
        screen.rootImage().save(shot);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), box});
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    ZOR_TRY_VERIFY(ZorWmStacking::visibleWindows(display, QStringLiteral("^Save Speech Audio$")).isEmpty());
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestTranslateE2eX11)
#include "test_translate_e2e_x11.moc"
