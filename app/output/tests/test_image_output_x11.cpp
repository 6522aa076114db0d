// Image output end to end, as a user drives it: a running Zorbel, its hot
// key, a drag over a known picture, then Ctrl+S through our save window, or
// Ctrl+C copying a PNG file when the copy format asks for files.
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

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
    QVERIFY2(!openCaptureByHotKey(display, pattern, 1).isEmpty(), qPrintable(zorbel.log()));
    const QRect area(QPoint(120, 140), QSize(299, 199));
    QVERIFY2(selectAreaInCapture(display, pattern, area), qPrintable(zorbel.log()));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+s")});
    // Our window comes up with the file name selected and the keyboard:
    // the name takes the keys once the window is the active one.
    QByteArray windowId;
    const auto active = [&] {
        windowId = run(display, QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                        QStringLiteral("^Save Image$")})
                       .trimmed();
        return !windowId.isEmpty()
               && run(display, QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed() == windowId;
    };
    ZOR_TRY_VERIFY2(active(), zorbel.log());
    run(display, QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("e2e.jpg")});
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    const QString saved = zorbel.home() + QStringLiteral("/Desktop/e2e.jpg");
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(QFile::exists(saved), qPrintable(zorbel.log()), 15000);
    QCOMPARE(fileHead(saved, 3), QByteArray("\xFF\xD8\xFF"));
    QCOMPARE(QImage(saved).size(), area.size());
    // A pause: the window stays on its success page until the user leaves it.
    zorTestPause(1000);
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
    QVERIFY2(!openCaptureByHotKey(display, pattern, 1).isEmpty(), qPrintable(zorbel.log()));
    QVERIFY2(selectAreaInCapture(display, pattern, QRect(QPoint(200, 150), QSize(159, 119))), qPrintable(zorbel.log()));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+c")});
    QByteArray targets;
    ZOR_TRY_VERIFY2((targets = run(display, QStringLiteral("xclip"),
                                   {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                    QStringLiteral("TARGETS"), QStringLiteral("-o")}))
                        .contains("text/uri-list"),
                    QString::fromUtf8(targets));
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
