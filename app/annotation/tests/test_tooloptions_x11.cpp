// The pencil's width by the wheel over the bar, end to end in the running
// Zorbel: the hot key, a drag for the selection, Shift+5 for the pencil,
// three wheel notches over the bar, a stroke over white, and Ctrl+C. The
// copied stroke is 19 pixels wide (16 and three steps), and the settings file
// keeps the width.
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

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

// A point on the bar's own background: the left margin of the layer the
// options opened, that is the lowest band of rows under the selection that
// changed when the tool was picked, a few pixels in from where it starts.
// Buttons would take the wheel themselves. The tips lie further down and the
// pointer's magnifier right of the selection, both out of the search.
QPoint pointOnOptions(const QImage &before, const QImage &after)
{
    const int top = kSelection.bottom() + 5;
    const int bottom = qMin(after.height() - 1, kSelection.bottom() + 125);
    const int right = kSelection.right();
    auto rowChanged = [&](int y) {
        for (int x = 0; x < right; ++x) {
            if (before.pixel(x, y) != after.pixel(x, y))
                return true;
        }
        return false;
    };
    int last = bottom;
    while (last >= top && !rowChanged(last))
        --last;
    int first = last;
    while (first > top && rowChanged(first - 1))
        --first;
    if (last < top)
        return QPoint();
    const int y = (first + last) / 2;
    for (int x = 0; x < right; ++x) {
        if (after.pixel(x, y) != before.pixel(x, y))
            return QPoint(x + 3, y);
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
    const QImage screenBefore = pattern.rootImage();
    const QImage barBefore = barArea(screenBefore);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift+5")});
    ZOR_TRY_VERIFY_WITH_TIMEOUT(barArea(pattern.rootImage()) != barBefore, 30000);
    // The bar settles: two looks 300 ms apart agree.
    QImage settled = barArea(pattern.rootImage());
    for (int i = 0; i < 20; ++i) {
        waitWithEvents(300);
        const QImage now = barArea(pattern.rootImage());
        if (now == settled)
            break;
        settled = now;
    }
    const QPoint onBar = pointOnOptions(screenBefore, pattern.rootImage());
    QVERIFY(!onBar.isNull());
    const QImage optionsShown = barArea(pattern.rootImage());
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(onBar.x()), QString::number(onBar.y()), QStringLiteral("sleep"),
         QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("4"), QStringLiteral("sleep"),
         QStringLiteral("0.1"), QStringLiteral("click"), QStringLiteral("4"), QStringLiteral("sleep"),
         QStringLiteral("0.1"), QStringLiteral("click"), QStringLiteral("4")});
    // The width's label changed on the bar.
    ZOR_TRY_VERIFY_WITH_TIMEOUT(barArea(pattern.rootImage()) != optionsShown, 10000);

    QStringList strokeMoves{QStringLiteral("mousemove"), QString::number(kWhite.left() + 20), QString::number(kStrokeY),
                       QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int x = kWhite.left() + 40; x <= kWhite.right() - 20; x += 20)
        strokeMoves << QStringLiteral("mousemove") << QString::number(x) << QString::number(kStrokeY);
    strokeMoves << QStringLiteral("mouseup") << QStringLiteral("1");
    run(display, QStringLiteral("xdotool"), strokeMoves);
    const QPoint middle(kWhite.center().x(), kStrokeY);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.rootImage().pixel(middle) != qRgb(255, 255, 255), 10000);
    // The finished stroke is drawn once more after the release: copy what
    // stays.
    QImage stroke = pattern.rootImage().copy(kWhite);
    for (int i = 0; i < 20; ++i) {
        waitWithEvents(300);
        const QImage now = pattern.rootImage().copy(kWhite);
        if (now == stroke)
            break;
        stroke = now;
    }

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

    ZOR_TRY_COMPARE_WITH_TIMEOUT(storedPencilWidth(zorbel.home()), 19.0, 15000);
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestToolOptionsX11)
#include "test_tooloptions_x11.moc"
