// Table recognition from a capture, end to end: a running Zorbel signed in
// through its own login store, the service on a local stub, the capture
// script with the table action, a drag, and the grid as the user works in it
// (copy, clear, undo, copy again, type a number, undo the typing, type a
// number a total reads, Escape).

#include "tablerectestsupport.h"
#include "zorcapturedesktop_x11.h"
#include "zorsignedinstores.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

const QString kWindowTitle = QStringLiteral("Zorbel Table Recognition");
const QRect kTableArea(150, 120, 420, 300);
const QColor kBackground(200, 210, 220);
const QList<QStringList> kStubTable{{QStringLiteral("Name"), QStringLiteral("Count")},
                                    {QStringLiteral("apples"), QStringLiteral("3")},
                                    {QStringLiteral("pears, green"), QStringLiteral("12")},
                                    {QStringLiteral("Total"), QStringLiteral("=SUM(B2:B3)")}};

QImage desktopPicture()
{
    QImage picture(1000, 700, QImage::Format_RGB32);
    picture.fill(kBackground);
    QPainter painter(&picture);
    painter.fillRect(kTableArea, Qt::white);
    painter.setPen(Qt::black);
    for (int i = 0; i <= 3; ++i)
        painter.drawLine(kTableArea.left(), kTableArea.top() + i * 100, kTableArea.right(), kTableArea.top() + i * 100);
    return picture;
}

QString tableWindow(const QByteArray &display)
{
    return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    kWindowTitle}))
        .trimmed()
        .section(QLatin1Char('\n'), 0, 0);
}

QString clipboard(const QByteArray &display, const QString &target)
{
    return QString::fromUtf8(run(display, QStringLiteral("xclip"),
                                 {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), target,
                                  QStringLiteral("-o")}));
}

void key(const QByteArray &display, const QString &chord)
{
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), chord});
}

} // namespace

class TestTableRecCaptureX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recognisesEditsAndCopiesTheTable();
};

void TestTableRecCaptureX11::recognisesEditsAndCopiesTheTable()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    ZorTestHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([](const ZorTestHttpRequest &request) {
        if (request.path() != "/api2/tr/table-recognition/image")
            return ZorTestHttpResponse::json("{}");
        return ZorTestHttpResponse::json(QJsonDocument(QJsonObject{
            {QStringLiteral("tableData"), QString::fromLatin1(TableRecTest::workbook(kStubTable).toBase64())}}).toJson());
    });
    qputenv("ZORBEL_API_INTL_URL", server.url().toUtf8());
    qputenv("ZORBEL_API_CN_URL", server.url().toUtf8());

    PatternWindow pattern(display);
    QVERIFY(pattern.show(desktopPicture()));
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display, ZorSignedIn::loginStoreFiles()));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    // Whatever step fails, the screen and the program's log are kept.
    const auto keepStateOnFailure = qScopeGuard([&] {
        if (!QTest::currentTestFailed())
            return;
        const QDir artifacts(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath()));
        pattern.rootImage().save(artifacts.filePath(QStringLiteral("tablerec_capture_failed.png")));
        QFile log(artifacts.filePath(QStringLiteral("tablerec_capture.log")));
        if (log.open(QIODevice::WriteOnly))
            log.write(zorbel.log(-1).toUtf8());
    });
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.screenShot(ShotAction.OcrTable)")}),
             qPrintable(zorbel.log()));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!pattern.overlayWindows().isEmpty(), 15000);
    // The capture takes input once it has painted: the desktop shows dimmed.
    const QPoint outside = kTableArea.topLeft() - QPoint(40, 40);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.rootImage().pixel(outside) != kBackground.rgb(), 10000);
    dragWithMouse(display, kTableArea.topLeft(), kTableArea.bottomRight());

    QString window;
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(!(window = tableWindow(display)).isEmpty(), qPrintable(zorbel.log()), 30000);
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(server.requests().size() == 1, qPrintable(zorbel.log()), 20000);
    const ZorTestHttpRequest request = server.requests().first();
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QImage sent =
        QImage::fromData(QByteArray::fromBase64(body.value(QStringLiteral("content")).toString().toLatin1()));
    QCOMPARE(sent.size(), kTableArea.size());
    QCOMPARE(request.header("authorization"), QByteArray("Bearer access-token"));

    // The desktop picture stays above ordinary windows; the capture is over,
    // so it goes and the table window takes the clicks.
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("windowunmap"), QStringLiteral("--sync"), QString::number(pattern.window())});

    // Ctrl+A, Ctrl+C in the grid until the copy holds the stub's table: the
    // grid fills once the reply is read.
    const QString tsv = QStringLiteral("Name\tCount\r\napples\t3\r\npears, green\t12\r\nTotal\t=SUM(B2:B3)");
    const QRect geometry = windowGeometry(display, window);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QString copied;
    QElapsedTimer waited;
    waited.start();
    while (copied != tsv && waited.elapsed() < zorTestCeiling(20000)) {
        run(display, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(geometry.x() + geometry.width() / 5),
             QString::number(geometry.y() + geometry.height() / 2), QStringLiteral("click"), QStringLiteral("1")});
        key(display, QStringLiteral("ctrl+a"));
        key(display, QStringLiteral("ctrl+c"));
        waitWithEvents(200);
        copied = clipboard(display, QStringLiteral("text/plain"));
    }
    QCOMPARE(copied, tsv);
    pattern.rootImage().copy(windowGeometry(display, window)).save(
        QDir(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath())).filePath("tablerec_capture_grid.png"));
    const QString html = clipboard(display, QStringLiteral("text/html"));
    QVERIFY2(html.contains(QStringLiteral(">pears, green</td>")), qPrintable(html));
    QVERIFY(html.startsWith(QStringLiteral("<html><head><meta charset=\"utf-8\">")));

    key(display, QStringLiteral("Delete"));
    key(display, QStringLiteral("ctrl+c"));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(clipboard(display, QStringLiteral("text/plain")), QStringLiteral("\t\r\n\t\r\n\t\r\n\t"), 15000);
    key(display, QStringLiteral("ctrl+z"));
    key(display, QStringLiteral("ctrl+c"));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(clipboard(display, QStringLiteral("text/plain")), tsv, 15000);

    // A number typed into the first cell is a number in the copy (no text
    // marker), and Ctrl+Z takes the typing back.
    key(display, QStringLiteral("ctrl+Home"));
    key(display, QStringLiteral("F2"));
    key(display, QStringLiteral("ctrl+a"));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"),
                                             QStringLiteral("15")});
    key(display, QStringLiteral("Return"));
    key(display, QStringLiteral("ctrl+a"));
    key(display, QStringLiteral("ctrl+c"));
    const QString typed = QStringLiteral("15\tCount\r\napples\t3\r\npears, green\t12\r\nTotal\t=SUM(B2:B3)");
    ZOR_TRY_COMPARE_WITH_TIMEOUT(clipboard(display, QStringLiteral("text/plain")), typed, 15000);
    // A typed number goes out as a number, its value beside its text.
    QVERIFY2(clipboard(display, QStringLiteral("text/html")).contains(QStringLiteral("<td sdval=\"15\" sdnum=\"1033;1033;General\" x:num=\"15\">15</td>")),
             qPrintable(clipboard(display, QStringLiteral("text/html"))));
    key(display, QStringLiteral("ctrl+z"));
    key(display, QStringLiteral("ctrl+a"));
    key(display, QStringLiteral("ctrl+c"));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(clipboard(display, QStringLiteral("text/plain")), tsv, 15000);

    // A number the total reads: the total is computed, in the copy and the
    // file; undone, it is computed back.
    key(display, QStringLiteral("ctrl+Home"));
    key(display, QStringLiteral("Down"));
    key(display, QStringLiteral("Right"));
    key(display, QStringLiteral("F2"));
    key(display, QStringLiteral("ctrl+a"));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"),
                                             QStringLiteral("20")});
    key(display, QStringLiteral("Return"));
    key(display, QStringLiteral("ctrl+a"));
    key(display, QStringLiteral("ctrl+c"));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(clipboard(display, QStringLiteral("text/plain")),
                              QStringLiteral("Name\tCount\r\napples\t20\r\npears, green\t12\r\nTotal\t32"), 15000);
    pattern.rootImage().copy(windowGeometry(display, window)).save(
        QDir(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath())).filePath("tablerec_capture_total.png"));
    key(display, QStringLiteral("ctrl+z"));
    key(display, QStringLiteral("ctrl+a"));
    key(display, QStringLiteral("ctrl+c"));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(clipboard(display, QStringLiteral("text/plain")),
                              QStringLiteral("Name\tCount\r\napples\t3\r\npears, green\t12\r\nTotal\t15"), 15000);

    key(display, QStringLiteral("Escape"));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(tableWindow(display).isEmpty(), 10000);
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestTableRecCaptureX11)
#include "test_tablerec_capture_x11.moc"
