// Formula recognition end to end: a running Zorbel signed in through its own
// login store, the recognition service on a local stub, formulas on the
// screen captured with the hot key, a drag and Shift+F, the formula window's
// result copied with Ctrl+C (an answer it cannot typeset named in a notice);
// a second capture the service finds no formula in; an answer and a paste
// of many marks on a letter in the LaTeX editor.

#include "zoranswersallalong_x11.h"
#include "zorcapturedesktop_x11.h"
#include "zorsignedinstores.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <zorformularender.h>

#include <QBuffer>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

const QByteArray kServicePath = "/api2/ai/ocr/latexformula";
// Where the formulas are drawn and dragged over.
const QRect kFormulaArea(QPoint(100, 100), QPoint(459, 379));

QString clipboardText(const QByteArray &display)
{
    return QString::fromUtf8(run(display, QStringLiteral("xclip"),
                                 {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")}));
}

// Presses `keys` in `window` until the clipboard holds `expected` (a busy
// program may miss the first presses), 15 s at most; what it holds then.
QString copiedByKeys(const QByteArray &display, const QString &window, const QStringList &keys, const QString &expected)
{
    QElapsedTimer waited;
    waited.start();
    while (clipboardText(display) != expected && waited.elapsed() < zorTestCeiling(15000)) {
        QStringList arguments{QStringLiteral("windowactivate"), QStringLiteral("--sync"), window};
        for (const QString &key : keys)
            arguments << QStringLiteral("key") << key;
        run(display, QStringLiteral("xdotool"), arguments);
        waitWithEvents(300);
    }
    return clipboardText(display);
}

QStringList formulaWindows(const QByteArray &display)
{
    return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    QStringLiteral("^Formula Recognition$")}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The window's picture: the full-screen picture window is taken away for
// the grab, until the window's own pixels replace the picture there, and is
// shown again on top for the next capture.
QImage windowShot(const QByteArray &display, PatternWindow &pattern, const QImage &picture, const QString &window)
{
    const QString pictureWindow = QString::number(pattern.window());
    const QRect geometry = windowGeometry(display, window);
    const QImage under = picture.copy(geometry).convertToFormat(QImage::Format_RGB32);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("windowunmap"), QStringLiteral("--sync"), pictureWindow});
    QImage shot;
    QElapsedTimer waited;
    waited.start();
    do {
        waitWithEvents(50);
        shot = pattern.rootImage().copy(geometry).convertToFormat(QImage::Format_RGB32);
    } while (shot == under && waited.elapsed() < zorTestCeiling(5000));
    // A pause: the rest of the window's paint, which the loading page's
    // spinner keeps from ever holding still.
    waitWithEvents(200);
    shot = pattern.rootImage().copy(geometry);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("windowmap"), QStringLiteral("--sync"), pictureWindow});
    return shot;
}

void saveArtifact(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        image.save(QDir(folder).filePath(name));
}

// The screen picture: two formulas drawn by the program's own renderer,
// black on white, inside `area`.
QImage formulaPicture(const QSize &screen, const QRect &area)
{
    QImage image(screen, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    int y = area.top() + 20;
    for (const QString &latex : {QStringLiteral("x^2"), QStringLiteral("\\frac{a}{b}")}) {
        ZorFormulaRender render(nullptr);
        render.renderScale = 2;
        render.setLatexFormula(latex);
        painter.save();
        painter.translate(area.left() + 40, y);
        render.render(&painter);
        painter.restore();
        y += render.renderSize().height() + 30;
    }
    return image;
}

QSize jpegSize(const QByteArray &body)
{
    const QString url = QJsonDocument::fromJson(body).object().value(QStringLiteral("imageUrl")).toString();
    QByteArray jpeg = QByteArray::fromBase64(url.mid(int(qstrlen("data:image/jpeg;base64,"))).toLatin1());
    QBuffer buffer(&jpeg);
    return QImageReader(&buffer, "JPEG").size();
}

} // namespace

class TestFormulaRecE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recognizesAndCopies();
    void marksAnsweredAndPasted();

private:
    void captureWithShiftF(const QByteArray &display, PatternWindow &pattern, const QRect &drag);
};

void TestFormulaRecE2eX11::captureWithShiftF(const QByteArray &display, PatternWindow &pattern, const QRect &drag)
{
    QCOMPARE(openCaptureByHotKey(display, pattern, 1).size(), 1);
    // The capture takes input once it has painted: the desktop shows dimmed.
    const QPoint outside(drag.right() + 60, drag.bottom() + 60);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(qGray(pattern.rootImage().pixel(outside)) < 250, 10000);
    dragWithMouse(display, drag.topLeft(), drag.bottomRight());
    const QPoint inside(drag.left() + 5, drag.top() + 5);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(qGray(pattern.rootImage().pixel(inside)) == 255, 10000);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift+f")});
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.overlayWindows().isEmpty(), 10000);
}

void TestFormulaRecE2eX11::recognizesAndCopies()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    const QRect drag = kFormulaArea;
    const QImage picture = formulaPicture(pattern.rootImage().size(), drag);
    QVERIFY(pattern.show(picture));

    ZorTestHttpServer server;
    QVERIFY(server.listen());
    // An arrow over its label and plain TeX's \rm typeset; an unfinished fraction cannot and is named.
    QByteArray reply = R"json({"result":["x^2","\\frac{a}{b}","A\\xrightarrow{f}B","{\\rm sin}(x)","\\frac{a"]})json";
    QList<QByteArray> bodies;
    QImage loadingScreen;
    server.setHandler([&](const ZorTestHttpRequest &request) {
        if (request.path() != kServicePath)
            return ZorTestHttpResponse::json("{}");
        bodies.append(request.body);
        // The answer waits (half a second at least) until the loading page
        // has shown and been taken: a program slow to show its window beside
        // other work still shows it before the answer. The client waits 60 s.
        QElapsedTimer answer;
        answer.start();
        QStringList shown;
        while ((shown = formulaWindows(display)).isEmpty() && answer.elapsed() < zorTestCeiling(kZorTestWaitMs))
            waitWithEvents(50);
        if (!shown.isEmpty())
            loadingScreen = windowShot(display, pattern, picture, shown.first());
        waitWithEvents(int(qMax<qint64>(0, 500 - answer.elapsed())));
        return ZorTestHttpResponse::json(reply);
    });
    qputenv("ZORBEL_API_CN_URL", server.url().toUtf8());
    qputenv("ZORBEL_API_INTL_URL", server.url().toUtf8());

    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display, ZorSignedIn::loginStoreFiles()));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));

    // Whatever step fails, the program's whole log is kept beside the renders.
    const auto keepLogOnFailure = qScopeGuard([&zorbel] {
        if (!QTest::currentTestFailed())
            return;
        QFile log(QDir(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath())).filePath("formularec_e2e.log"));
        if (log.open(QIODevice::WriteOnly))
            log.write(zorbel.log(-1).toUtf8());
    });

    putOldTextOnClipboard(display);
    captureWithShiftF(display, pattern, drag);
    if (QTest::currentTestFailed())
        return;
    QStringList windows;
    ZOR_TRY_VERIFY2_WITH_TIMEOUT((windows = formulaWindows(display)).size() == 1, qPrintable(zorbel.log()), 15000);
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(bodies.size() == 1 && !loadingScreen.isNull(), qPrintable(zorbel.log()), 15000);
    QCOMPARE(jpegSize(bodies.first()), drag.size());
    saveArtifact(loadingScreen, QStringLiteral("formularec_e2e_loading.png"));
    // The notice naming the answer that cannot be typeset (its light orange
    // box), before anything covers it.
    QImage refused;
    const auto noticeShown = [&] {
        refused = windowShot(display, pattern, picture, windows.first()).convertToFormat(QImage::Format_RGB32);
        int notice = 0;
        for (int y = 0; y < refused.height(); ++y)
            for (int x = 0; x < refused.width(); ++x)
                notice += (refused.pixel(x, y) & 0xffffff) == 0xfdf6ec ? 1 : 0;
        return notice > 2000;
    };
    const bool noticed = waitFor(noticeShown, 15000);
    saveArtifact(refused, QStringLiteral("formularec_e2e_refused.png"));
    QVERIFY2(noticed, "no notice of the formula that could not be typeset");

    // Ctrl+C in the window copies every formula in the default format.
    const QString expected = QStringLiteral("$$\nx^2\n$$\n$$\n\\frac{a}{b}\n$$\n$$\nA\\xrightarrow{f}B\n$$\n$$\n{\\rm sin}(x)\n$$");
    QCOMPARE(copiedByKeys(display, windows.first(), {QStringLiteral("ctrl+c")}, expected), expected);
    saveArtifact(windowShot(display, pattern, picture, windows.first()), QStringLiteral("formularec_e2e_result.png"));

    // Ctrl+W closes the window; a second capture in which the service finds
    // nothing shows the no-formula page with the red sign.
    run(display, QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                             windows.first(), QStringLiteral("key"), QStringLiteral("ctrl+w")});
    ZOR_TRY_VERIFY_WITH_TIMEOUT(formulaWindows(display).isEmpty(), 10000);
    reply = R"({"result":[]})";
    captureWithShiftF(display, pattern, drag.translated(10, 10));
    if (QTest::currentTestFailed())
        return;
    ZOR_TRY_VERIFY_WITH_TIMEOUT(bodies.size() == 2, 15000);
    ZOR_TRY_VERIFY2_WITH_TIMEOUT((windows = formulaWindows(display)).size() == 1,
                              qPrintable(windows.join(QLatin1Char(' '))), 15000);
    // The sign is a glyph: its edges are blended, so a pixel near its red counts.
    QImage noFormula;
    auto showsRedSign = [&] {
        for (const QString &window : formulaWindows(display)) {
            noFormula = windowShot(display, pattern, picture, window);
            for (int y = 0; y < noFormula.height(); ++y) {
                for (int x = 0; x < noFormula.width(); ++x) {
                    const QColor c = noFormula.pixelColor(x, y);
                    if (qAbs(c.red() - 0xFF) <= 8 && qAbs(c.green() - 0x55) <= 8 && qAbs(c.blue() - 0x55) <= 8)
                        return true;
                }
            }
        }
        return false;
    };
    const auto keepLastShot = qScopeGuard([&] { saveArtifact(noFormula, QStringLiteral("formularec_e2e_noformula.png")); });
    ZOR_TRY_VERIFY_WITH_TIMEOUT(showsRedSign(), 15000);
    QVERIFY(zorbel.isRunning());
}

// The service's LaTeX with 20,000 marks on a letter shows with few and is
// copied by Ctrl+C as it came; 200,000 marks pasted into the LaTeX editor
// by Ctrl+V leave the program answering.
void TestFormulaRecE2eX11::marksAnsweredAndPasted()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    const QRect drag = kFormulaArea;
    const QImage picture = formulaPicture(pattern.rootImage().size(), drag);
    QVERIFY(pattern.show(picture));

    const QString latex = QStringLiteral("x") + QString(20000, QChar(0x0301));
    ZorTestHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([&](const ZorTestHttpRequest &request) {
        if (request.path() != kServicePath)
            return ZorTestHttpResponse::json("{}");
        return ZorTestHttpResponse::json(
            QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonArray{latex}}}).toJson());
    });
    qputenv("ZORBEL_API_CN_URL", server.url().toUtf8());
    qputenv("ZORBEL_API_INTL_URL", server.url().toUtf8());

    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display, ZorSignedIn::loginStoreFiles()));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    putOldTextOnClipboard(display);
    captureWithShiftF(display, pattern, drag);
    if (QTest::currentTestFailed())
        return;
    QStringList windows;
    ZOR_TRY_VERIFY2_WITH_TIMEOUT((windows = formulaWindows(display)).size() == 1, qPrintable(zorbel.log()), 15000);

    const QString expected = QStringLiteral("$$\n") + latex + QStringLiteral("\n$$");
    QCOMPARE(copiedByKeys(display, windows.first(), {QStringLiteral("ctrl+c")}, expected).size(), expected.size());

    // Into the editor (the window's upper part), all of it replaced by the
    // paste.
    QVERIFY(putTextOnClipboard(display, QStringLiteral("a") + QString(200000, QChar(0x0301))));
    const QRect geometry = windowGeometry(display, windows.first());
    const QPoint editor(geometry.left() + geometry.width() * 6 / 10, geometry.top() + geometry.height() * 3 / 10);
    // The screen's picture lies over the window: it is taken away for the click.
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("windowunmap"), QStringLiteral("--sync"), QString::number(pattern.window())});
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), windows.first(), QStringLiteral("mousemove"),
         QString::number(editor.x()), QString::number(editor.y()), QStringLiteral("click"), QStringLiteral("1"),
         QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("key"), QStringLiteral("ctrl+v")});
    const AnswersAllAlong answers = answersAllAlong(zorbel, [] { return QStringLiteral("pasted"); }, QStringLiteral("Ctrl+V"));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("windowmap"), QStringLiteral("--sync"), QString::number(pattern.window())});
    QVERIFY2(answers.fault.isEmpty(), qPrintable(answers.fault));
    // What the editor took is what it shows: the letter and its first marks.
    const QString shown = QStringLiteral("a") + QString(30, QChar(0x0301));
    QCOMPARE(copiedByKeys(display, windows.first(), {QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}, shown).size(),
             shown.size());
    // The window's picture last: the screen's picture comes back on top.
    saveArtifact(windowShot(display, pattern, picture, windows.first()), QStringLiteral("formularec_e2e_marks_pasted.png"));
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestFormulaRecE2eX11)
#include "test_formularec_e2e_x11.moc"
