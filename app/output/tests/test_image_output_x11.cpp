// Image output end to end, as a user drives it: a running Zorbel, its hot
// key, a drag over a known picture, then Ctrl+S through our save window, or
// Ctrl+C copying a PNG file when the copy format asks for files.
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

// The program may still be starting: the hot key is repeated until the
// capture window appears.
bool openCaptureByHotKey(const QByteArray &display, PatternWindow &pattern)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < zorTestCeiling(30000)) {
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < zorTestCeiling(1500)) {
            if (!pattern.overlayWindows().isEmpty())
                return true;
            QTest::qWait(50);
        }
    }
    return false;
}

void drag(const QByteArray &display, const QRect &area)
{
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(area.left()), QString::number(area.top()),
         QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
         QString::number(area.center().x()), QString::number(area.center().y()), QStringLiteral("mousemove"),
         QString::number(area.right()), QString::number(area.bottom()), QStringLiteral("mouseup"),
         QStringLiteral("1")});
    QTest::qWait(200);
}

QByteArray fileHead(const QString &path, int length)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(length) : QByteArray();
}

} // namespace

class TestImageOutputX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void saveThroughOurWindow();
    void copyAsPngFile_data();
    void copyAsPngFile();
};

void TestImageOutputX11::saveThroughOurWindow()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(openCaptureByHotKey(display, pattern), qPrintable(zorbel.log()));
    QTest::qWait(300);
    const QRect area(QPoint(120, 140), QPoint(419, 339));
    drag(display, area);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+s")});
    // Our window comes up with the file name selected and the keyboard.
    QElapsedTimer wait;
    wait.start();
    QByteArray windowId;
    while (wait.elapsed() < zorTestCeiling(15000) && windowId.isEmpty()) {
        windowId = run(display, QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                        QStringLiteral("^Save Image$")})
                       .trimmed();
        QTest::qWait(100);
    }
    QVERIFY2(!windowId.isEmpty(), qPrintable(zorbel.log()));
    QTest::qWait(1500); // the first estimate
    run(display, QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("e2e.jpg")});
    QTest::qWait(200);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    const QString saved = zorbel.home() + QStringLiteral("/Desktop/e2e.jpg");
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(QFile::exists(saved), qPrintable(zorbel.log()), 15000);
    QCOMPARE(fileHead(saved, 3), QByteArray("\xFF\xD8\xFF"));
    QCOMPARE(QImage(saved).size(), area.size() - QSize(1, 1));
    // The window stays on its success page until the user leaves it.
    QTest::qWait(1000);
    const auto visible = [&] {
        return !run(display, QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("^Save Image$")})
                    .trimmed()
                    .isEmpty();
    };
    QVERIFY(visible());
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!visible(), 15000);
    QVERIFY(zorbel.isRunning());
}

// "Copy image as file" in each format: the file for file managers, and PNG
// bytes beside it, the picture GTK programs paste.
void TestImageOutputX11::copyAsPngFile_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("head");
    QTest::newRow("png") << 0 << ".png" << QByteArray("\x89PNG");
    QTest::newRow("webp") << 2 << ".webp" << QByteArray("RIFF");
}

void TestImageOutputX11::copyAsPngFile()
{
    QFETCH(int, format);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, head);
    const QByteArray display = qgetenv("DISPLAY");
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"),
                                    QByteArray(R"({"System.Clipboard.CopyImageFileFormat": {"v": )")
                                        + QByteArray::number(format) + QByteArray(R"(, "t": 1700000000}})")}}));
    QVERIFY(putOldTextOnClipboard(display));
    QVERIFY2(openCaptureByHotKey(display, pattern), qPrintable(zorbel.log()));
    QTest::qWait(300);
    drag(display, QRect(QPoint(200, 150), QPoint(359, 269)));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+c")});
    QByteArray targets;
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < zorTestCeiling(15000) && !targets.contains("text/uri-list")) {
        targets = run(display, QStringLiteral("xclip"),
                      {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                       QStringLiteral("TARGETS"), QStringLiteral("-o")});
        QTest::qWait(100);
    }
    QVERIFY2(targets.contains("text/uri-list"), targets.constData());
    QVERIFY(targets.contains("x-special/gnome-copied-files"));
    const QByteArray uri = run(display, QStringLiteral("xclip"),
                               {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                QStringLiteral("text/uri-list"), QStringLiteral("-o")})
                               .trimmed();
    const QString path = QUrl(QString::fromUtf8(uri.split('\n').constFirst().trimmed())).toLocalFile();
    QVERIFY2(QFile::exists(path), uri.constData());
    QVERIFY(path.endsWith(suffix));
    QCOMPARE(fileHead(path, 4), head);
    QCOMPARE(QImage(path).size(), QSize(159, 119));
    QVERIFY2(targets.contains("image/png"), targets.constData());
    const QByteArray png = run(display, QStringLiteral("xclip"),
                               {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                QStringLiteral("image/png"), QStringLiteral("-o")});
    QCOMPARE(QImage::fromData(png, "PNG").size(), QSize(159, 119));
}

QTEST_MAIN(TestImageOutputX11)
#include "test_image_output_x11.moc"
