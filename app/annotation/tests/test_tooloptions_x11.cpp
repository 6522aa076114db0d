// The pencil's width by the wheel over the bar, end to end in the running
// Zorbel: the hot key, a drag for the selection, Shift+5 for the pencil,
// three wheel notches over the bar, a stroke over white, and Ctrl+C. The
// copied stroke is 19 pixels wide (16 and three steps), and the settings file
// keeps the width.
#include "zorcapturedesktop_x11.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

const QRect kSelection(QPoint(100, 120), QPoint(499, 399));
const QRect kWhite(140, 160, 320, 200);
const int kStrokeY = 250;

QImage desktopPicture()
{
    QImage image(kWhite.right() + 1, kWhite.bottom() + 1, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, kWhite.contains(x, y) ? qRgb(255, 255, 255) : PatternWindow::colourAt(x, y));
    }
    return image;
}

// A point on the bar's own background below the selection: the end of the
// first run of equal pixels where the desktop's pattern changes every pixel.
QPoint pointOnBar(const QImage &screen)
{
    const int y = kSelection.bottom() + 36;
    int run = 1;
    for (int x = kSelection.left() + 1; x < kSelection.left() + 200; ++x) {
        run = screen.pixel(x, y) == screen.pixel(x - 1, y) ? run + 1 : 1;
        if (run >= 12)
            return QPoint(x - 6, y);
    }
    return QPoint();
}

QImage barArea(const QImage &screen) { return screen.copy(kSelection.left(), kSelection.bottom() + 5, 400, 90); }

// The stroke's width across its middle: how much of each pixel of one
// column the pen covers, added up.
double strokeWidth(const QImage &image, int x, const QColor &pen)
{
    double covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QColor pixel(image.pixel(x, y));
        covered += double(255 - pixel.green()) / (255 - pen.green());
    }
    return covered;
}

double storedPencilWidth(const QString &home)
{
    QFile file(home + QStringLiteral("/data/Zorbel/Config/ZorbelConfig.json"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QJsonObject entry = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("MarkBar.Pencil.PenWidth")).toObject();
    return entry.value(QStringLiteral("v")).toDouble();
}

} // namespace

class TestToolOptionsX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pencilWidthByWheel();
};

void TestToolOptionsX11::pencilWidthByWheel()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show(desktopPicture()));
    RunningZorbel zorbel;
    // One solid pen colour, the same for every tool.
    const QColor pen(20, 40, 200);
    const QByteArray settings = QStringLiteral(R"({"MarkBar.Common.Color": {"v": "%1", "t": 1700000000}})")
                                    .arg(QString::number(pen.rgba(), 16))
                                    .toUtf8();
    QVERIFY(zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"), settings}}));
    putOldTextOnClipboard(display);
    QVERIFY2(!openCaptureByHotKey(display, pattern, 1).isEmpty(), qPrintable(zorbel.log()));
    QVERIFY2(selectAreaInCapture(display, pattern, kSelection), qPrintable(zorbel.log()));

    // The pencil's options open on a layer of the bar.
    const QImage barBefore = barArea(pattern.rootImage());
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift+5")});
    QTRY_VERIFY_WITH_TIMEOUT(barArea(pattern.rootImage()) != barBefore, 30000);
    waitWithEvents(500);
    const QPoint onBar = pointOnBar(pattern.rootImage());
    QVERIFY(!onBar.isNull());
    const QImage optionsShown = barArea(pattern.rootImage());
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(onBar.x()), QString::number(onBar.y()), QStringLiteral("sleep"),
         QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("4"), QStringLiteral("sleep"),
         QStringLiteral("0.1"), QStringLiteral("click"), QStringLiteral("4"), QStringLiteral("sleep"),
         QStringLiteral("0.1"), QStringLiteral("click"), QStringLiteral("4")});
    // The width's label changed on the bar.
    QTRY_VERIFY_WITH_TIMEOUT(barArea(pattern.rootImage()) != optionsShown, 10000);

    QStringList stroke{QStringLiteral("mousemove"), QString::number(kWhite.left() + 20), QString::number(kStrokeY),
                       QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int x = kWhite.left() + 40; x <= kWhite.right() - 20; x += 20)
        stroke << QStringLiteral("mousemove") << QString::number(x) << QString::number(kStrokeY);
    stroke << QStringLiteral("mouseup") << QStringLiteral("1");
    run(display, QStringLiteral("xdotool"), stroke);
    const QPoint middle(kWhite.center().x(), kStrokeY);
    QTRY_VERIFY_WITH_TIMEOUT(pattern.rootImage().pixel(middle) != qRgb(255, 255, 255), 10000);

    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+c")});
    QImage copied = waitForClipboardPng(display);
    QVERIFY2(!copied.isNull(), qPrintable(zorbel.log()));
    copied = copied.convertToFormat(QImage::Format_RGB32);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    copied.save(QDir(artifacts).filePath(QStringLiteral("tool-options-x11-pencil-19-clipboard.png")));
    QCOMPARE(copied.size(), kSelection.size());
    const QImage column = copied.copy(QRect(QPoint(0, kWhite.top() - kSelection.top()), QSize(copied.width(), kWhite.height())));
    const double width = strokeWidth(column, middle.x() - kSelection.left(), pen);
    QVERIFY2(qAbs(width - 19) < 0.5, qPrintable(QString::number(width)));

    QTRY_COMPARE_WITH_TIMEOUT(storedPencilWidth(zorbel.home()), 19.0, 15000);
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestToolOptionsX11)
#include "test_tooloptions_x11.moc"
