// The mosaic tool end to end, as a user drives the running Zorbel: the hot
// key, a drag for the selection, Shift+7 for the Mosaic tool, a stroke, and
// Return. On the copied picture a stroke over a one-pixel checkerboard turns
// into blocks of one colour; with smart erase chosen in the settings file a
// stroke over black text on white leaves white. With a watermark text and the
// automatic watermark on, the tiled watermark tints the rest of the copy.
// A watermark typed in its dialog (Shift+-, a click on the text field) tints
// it the same way.
#include "zoratspifind.h"
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QPainter>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

const QRect kSelection(QPoint(100, 120), QPoint(499, 399));
const QRect kPicture(140, 160, 320, 80);
const int kStrokeY = 200;
const int kStrokeFrom = 160;
const int kStrokeTo = 440;

// The desktop's pattern with a picture in the selection: a one-pixel
// checkerboard, or a line of black text on white.
QImage desktopPicture(bool text)
{
    QImage image(kPicture.right() + 1, kPicture.bottom() + 1, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, PatternWindow::colourAt(x, y));
    }
    QPainter painter(&image);
    if (!text) {
        for (int y = kPicture.top(); y <= kPicture.bottom(); ++y) {
            for (int x = kPicture.left(); x <= kPicture.right(); ++x)
                image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
        return image;
    }
    painter.fillRect(kPicture, Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(kStrokeFrom, kStrokeY - 12, kStrokeTo - kStrokeFrom, 24), Qt::AlignCenter,
                     QStringLiteral("Secret 4111 1111"));
    return image;
}

QByteArray settings(int mosaicMode, bool watermark)
{
    QString json = QStringLiteral(R"({"MarkBar.Mosaic.MosaicMode": {"v": %1, "t": 1700000000},)"
                                  R"( "MarkBar.Mosaic.PenWidth": {"v": 30.0, "t": 1700000000})")
                       .arg(mosaicMode);
    if (watermark)
        json += QStringLiteral(R"(, "MarkBar.Watermark.Text": {"v": "Zorbel $yyyy$", "t": 1700000000},)"
                               R"( "Mark.Watermark.autoAddWatermarkInScreenShot": {"v": true, "t": 1700000000})");
    return (json + QStringLiteral("}")).toUtf8();
}

// Share of the copy's pixels outside the picture that differ from the desktop.
double tintedShare(const QImage &copied)
{
    int tinted = 0;
    int total = 0;
    for (int y = 0; y < copied.height(); ++y) {
        for (int x = 0; x < copied.width(); ++x) {
            const QPoint screen = QPoint(x, y) + kSelection.topLeft();
            if (kPicture.adjusted(-20, -20, 20, 20).contains(screen))
                continue;
            tinted += copied.pixel(x, y) != PatternWindow::colourAt(screen.x(), screen.y()) ? 1 : 0;
            ++total;
        }
    }
    return double(tinted) / total;
}

// Where the bar under the selection shows.
QImage barArea(const QImage &screen) { return screen.copy(kSelection.left(), kSelection.bottom() + 10, 400, 50); }

// Share of horizontally neighbouring pixels along the stroke that agree: 0
// on the checkerboard, most of them inside mosaic blocks.
double equalNeighbours(const QImage &image, const QPoint &offset)
{
    int equal = 0;
    int total = 0;
    for (int x = kStrokeFrom + 20; x < kStrokeTo - 20; ++x) {
        const QPoint at = QPoint(x, kStrokeY) - offset;
        equal += image.pixel(at) == image.pixel(at + QPoint(1, 0)) ? 1 : 0;
        ++total;
    }
    return double(equal) / total;
}

int darkPixelsUnderStroke(const QImage &image, const QPoint &offset)
{
    int dark = 0;
    for (int y = kStrokeY - 8; y <= kStrokeY + 8; ++y) {
        for (int x = kStrokeFrom + 20; x < kStrokeTo - 20; ++x)
            dark += qGray(image.pixel(QPoint(x, y) - offset)) < 128 ? 1 : 0;
    }
    return dark;
}

void stroke(const QByteArray &display, int y = kStrokeY, int from = kStrokeFrom, int to = kStrokeTo)
{
    QStringList arguments{QStringLiteral("mousemove"), QString::number(from), QString::number(y),
                          QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int x = from + 20; x <= to; x += 20)
        arguments << QStringLiteral("mousemove") << QString::number(x) << QString::number(y);
    arguments << QStringLiteral("mouseup") << QStringLiteral("1");
    run(display, QStringLiteral("xdotool"), arguments);
}

} // namespace

class TestAnnotationToolsX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { mAccessible = ZorAtspi::startRegistry(qgetenv("DISPLAY")); }
    void cleanupTestCase() { ZorAtspi::stopRegistry(qgetenv("DISPLAY")); }
    void mosaicStrokeOnTheCopy_data();
    void mosaicStrokeOnTheCopy();
    void watermarkTypedInItsDialog();

private:
    bool mAccessible = false;
};

namespace {

// Return, then the copy the clipboard receives, kept as a test artifact.
QImage finishAndTakeCopy(const QByteArray &display, const QString &name)
{
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    QImage copied = waitForClipboardPng(display);
    if (copied.isNull())
        return copied;
    copied = copied.convertToFormat(QImage::Format_RGB32);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    copied.save(QDir(artifacts).filePath(QStringLiteral("annotation_tools_x11_%1_clipboard.png").arg(name)));
    return copied;
}

// The bar's light grey and white stand out from the desktop's saturated pattern.
bool isBarPixel(const QColor &c)
{
    const int low = qMin(c.red(), qMin(c.green(), c.blue()));
    const int high = qMax(c.red(), qMax(c.green(), c.blue()));
    return low > 150 && high - low < 40;
}

bool isBarRow(const QImage &screen, int y)
{
    int light = 0;
    for (int x = kSelection.left(); x < kSelection.left() + 100; ++x)
        light += isBarPixel(screen.pixelColor(x, y)) ? 1 : 0;
    return light > 60;
}

// Where the watermark's text field shows, read from the picture: the bar's
// second row below the selection (the tool options), near its left end. Used
// when the accessibility bus does not answer in time.
QPoint watermarkFieldOnScreen(const QImage &screen)
{
    QList<QPair<int, int>> runs; // first and last row of each run of bar rows
    for (int y = kSelection.bottom() + 2; y < screen.height() && runs.size() < 3; ++y) {
        if (!isBarRow(screen, y))
            continue;
        if (!runs.isEmpty() && runs.last().second == y - 1)
            runs.last().second = y;
        else
            runs.append({y, y});
    }
    if (runs.size() < 2)
        return QPoint();
    const int y = (runs.at(1).first + runs.at(1).second) / 2;
    int left = 0;
    while (left < kSelection.left() && !isBarPixel(screen.pixelColor(left, y)))
        ++left;
    return QPoint(left + 60, y);
}

// Picks a tool by its key and waits for its button to light up in the bar.
void pickTool(const QByteArray &display, PatternWindow &pattern, const QString &key)
{
    const QImage barBefore = barArea(pattern.rootImage());
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), key});
    ZOR_TRY_VERIFY_WITH_TIMEOUT(barArea(pattern.rootImage()) != barBefore, 30000);
}

} // namespace

void TestAnnotationToolsX11::mosaicStrokeOnTheCopy_data()
{
    QTest::addColumn<int>("mosaicMode");
    QTest::addColumn<bool>("watermark");
    QTest::newRow("mosaic over a checkerboard") << 0 << false;
    QTest::newRow("smart erase over text") << 2 << false;
    QTest::newRow("mosaic with the automatic watermark") << 0 << true;
}

void TestAnnotationToolsX11::mosaicStrokeOnTheCopy()
{
    QFETCH(int, mosaicMode);
    QFETCH(bool, watermark);
    const bool text = mosaicMode == 2;
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show(desktopPicture(text)));
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"), settings(mosaicMode, watermark)}}));
    putOldTextOnClipboard(display);
    QVERIFY2(!openCaptureByHotKey(display, pattern, 1).isEmpty(), qPrintable(zorbel.log()));
    QVERIFY2(selectAreaInCapture(display, pattern, kSelection), qPrintable(zorbel.log()));

    pickTool(display, pattern, QStringLiteral("shift+7"));

    stroke(display);
    // The stroke is shown once the screen under it changed.
    if (text)
        ZOR_TRY_COMPARE_WITH_TIMEOUT(darkPixelsUnderStroke(pattern.rootImage(), QPoint()), 0, 30000);
    else
        ZOR_TRY_VERIFY_WITH_TIMEOUT(equalNeighbours(pattern.rootImage(), QPoint()) > 0.6, 30000);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    const QImage copied = finishAndTakeCopy(display, tag);
    QVERIFY2(!copied.isNull(), qPrintable(zorbel.log()));

    QCOMPARE(copied.size(), kSelection.size());
    const QPoint offset = kSelection.topLeft();
    if (text) {
        QCOMPARE(darkPixelsUnderStroke(copied, offset), 0);
        // The white around the stroke stays white.
        QCOMPARE(copied.pixel(QPoint(kPicture.left() + 5, kPicture.top() + 5) - offset), qRgb(255, 255, 255));
    } else {
        const double equal = equalNeighbours(copied, offset);
        QVERIFY2(equal > 0.6, qPrintable(QString::number(equal)));
        // Away from the stroke the checkerboard is untouched.
        const QPoint away = QPoint(kPicture.left() + 10, kPicture.bottom() - 5) - offset;
        if (!watermark)
            QVERIFY(copied.pixel(away) != copied.pixel(away + QPoint(1, 0)));
    }
    // The watermark's text covers part of the rest, and only part.
    const double tinted = tintedShare(copied);
    if (watermark)
        QVERIFY2(tinted > 0.02 && tinted < 0.6, qPrintable(QString::number(tinted)));
    else
        QCOMPARE(tinted, 0.0);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.overlayWindows().isEmpty(), 15000);
    QVERIFY(zorbel.isRunning());
}

void TestAnnotationToolsX11::watermarkTypedInItsDialog()
{
    if (!mAccessible)
        QSKIP("no accessibility bus");
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show(desktopPicture(false)));
    RunningZorbel zorbel;
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    const bool started = zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"), settings(0, false)}});
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    QVERIFY(started);
    putOldTextOnClipboard(display);
    QVERIFY2(!openCaptureByHotKey(display, pattern, 1).isEmpty(), qPrintable(zorbel.log()));
    QVERIFY2(selectAreaInCapture(display, pattern, kSelection), qPrintable(zorbel.log()));
    pickTool(display, pattern, QStringLiteral("shift+minus"));

    QRect field = ZorAtspi::findElement(zorbel.processId(), QStringLiteral("Watermark text"));
    if (!field.isValid()) {
        const QPoint seen = watermarkFieldOnScreen(pattern.rootImage());
        field = QRect(seen, QSize(1, 1));
    }
    QVERIFY2(!field.topLeft().isNull(), qPrintable(zorbel.log()));
    // The dialog is a managed window; the desktop's picture must not cover it.
    pattern.lowerToBottom();
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(field.center().x()), QString::number(field.center().y()),
         QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("1")});
    // Typing starts once the dialog holds the keyboard, as a user would wait.
    ZOR_TRY_COMPARE_WITH_TIMEOUT(run(display, QStringLiteral("xdotool"),
                                  {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
                                  .trimmed(),
                              QByteArray("Input Watermark"), 10000);
    QRect apply = ZorAtspi::findElement(zorbel.processId(), QStringLiteral("Apply"), 5000);
    if (!apply.isValid()) {
        // Apply sits at the right of the dialog's bottom row, left of Cancel.
        QMap<QString, int> geometry;
        const QByteArray shell = run(display, QStringLiteral("xdotool"),
                                     {QStringLiteral("getactivewindow"), QStringLiteral("getwindowgeometry"),
                                      QStringLiteral("--shell")});
        for (const QByteArray &line : shell.split('\n')) {
            const QList<QByteArray> pair = line.trimmed().split('=');
            if (pair.size() == 2)
                geometry.insert(QString::fromLatin1(pair.at(0)), pair.at(1).toInt());
        }
        const QRect dialog(geometry.value(QStringLiteral("X")), geometry.value(QStringLiteral("Y")),
                           geometry.value(QStringLiteral("WIDTH")), geometry.value(QStringLiteral("HEIGHT")));
        // Apply is the dialog's one blue (main) button.
        const QImage screen = pattern.rootImage();
        QRect blue;
        for (int y = qMax(0, dialog.top()); y <= qMin(screen.height() - 1, dialog.bottom()); ++y) {
            for (int x = qMax(0, dialog.left()); x <= qMin(screen.width() - 1, dialog.right()); ++x) {
                const QColor c = screen.pixelColor(x, y);
                if (c.blue() > 200 && c.red() < 120 && c.green() > 90 && c.green() < 180)
                    blue |= QRect(x, y, 1, 1);
            }
        }
        apply = blue;
    }
    QVERIFY2(apply.isValid(), qPrintable(zorbel.log()));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                             QStringLiteral("Zorbel watermark")});
    // The watermark follows the typing, before Apply.
    ZOR_TRY_VERIFY_WITH_TIMEOUT(tintedShare(pattern.rootImage().copy(kSelection)) > 0.02, 15000);
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(apply.center().x()), QString::number(apply.center().y()),
         QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("1")});
    ZOR_TRY_VERIFY_WITH_TIMEOUT(run(display, QStringLiteral("xdotool"),
                                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                  QStringLiteral("^Input Watermark$")})
                                 .trimmed()
                                 .isEmpty(),
                             10000);
    const QImage copied = finishAndTakeCopy(display, QStringLiteral("watermark_dialog"));
    QVERIFY2(!copied.isNull(), qPrintable(zorbel.log()));
    QCOMPARE(copied.size(), kSelection.size());
    const double tinted = tintedShare(copied);
    QVERIFY2(tinted > 0.02 && tinted < 0.6, qPrintable(QString::number(tinted)));
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestAnnotationToolsX11)
#include "test_annotationtools_x11.moc"
