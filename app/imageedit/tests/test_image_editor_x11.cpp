// The image editor end to end, as a user drives it: a second start asks the
// running Zorbel for a capture that ends in the editor, a drag selects part
// of a known picture, and the editor's buttons, found by their accessible
// names over the accessibility bus and clicked with the pointer, cut a band
// of rows and copy the result.
#include "zoratspifind.h"
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QtTest>

using namespace ZorCaptureDesktop;
using ZorAtspi::click;
using ZorAtspi::findElement;

namespace {

// Zorbel's managed windows of a type, bottom to top.
QList<QString> stackedWindowsOfType(const QByteArray &display, qint64 pid, const QByteArray &type)
{
    const QString stacking = QString::fromLatin1(
        run(display, QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
    QList<QString> found;
    const QString list = stacking.section(QLatin1Char('#'), 1);
    for (QString id : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        id = id.trimmed();
        const QString props = QString::fromLatin1(run(display, QStringLiteral("xprop"),
                                                      {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_PID"),
                                                       QStringLiteral("_NET_WM_WINDOW_TYPE")}));
        if (props.contains(QStringLiteral("_NET_WM_PID(CARDINAL) = %1").arg(pid))
            && props.contains(QString::fromLatin1(type)))
            found << id;
    }
    return found;
}

// Opens the editor on a 300 x 200 selection of the pattern; the editor's
// size label, or an empty rectangle.
QRect openEditor(const QByteArray &display, PatternWindow &pattern, RunningZorbel &zorbel)
{
    if (!zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.screenShot(ShotAction.ImageEdit)")}))
        return QRect();
    if (!waitFor([&] { return !pattern.overlayWindows().isEmpty(); }, 15000))
        return QRect();
    const QRect selection(QPoint(100, 120), QPoint(399, 319));
    const QPoint outside(selection.right() + 60, selection.bottom() + 60);
    const QRgb original = PatternWindow::colourAt(outside.x(), outside.y());
    waitFor([&] { return pattern.rootPixel(outside) != original; }, 10000);
    dragWithMouse(display, selection.topLeft(), selection.bottomRight());
    waitFor([&] { return pattern.overlayWindows().isEmpty(); }, 10000);
    pattern.hide();
    return findElement(zorbel.processId(), QStringLiteral("Size: 300 x 200"), 60000);
}

} // namespace

class TestImageEditorX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!ZorAtspi::startRegistry(qgetenv("DISPLAY")))
            QSKIP("no accessibility bus");
    }
    void cleanupTestCase() { ZorAtspi::stopRegistry(qgetenv("DISPLAY")); }
    void cutRowsAndCopy();
    void barStaysAboveAfterCanvasDrag();
};

void TestImageEditorX11::cutRowsAndCopy()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    putOldTextOnClipboard(display);

    QVERIFY(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.screenShot(ShotAction.ImageEdit)")}));
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(!pattern.overlayWindows().isEmpty(), qPrintable(zorbel.log()), 15000);
    const QRect selection(QPoint(100, 120), QPoint(399, 319));
    const QPoint outside(selection.right() + 60, selection.bottom() + 60);
    const QRgb original = PatternWindow::colourAt(outside.x(), outside.y());
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.rootPixel(outside) != original, 10000);
    dragWithMouse(display, selection.topLeft(), selection.bottomRight());
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.overlayWindows().isEmpty(), 10000);
    pattern.hide(); // the editor is a managed window, stacked below the picture

    // The editor opens on the selection. Any size it shows is taken, so a
    // wrong selection fails with its size rather than after the timeout.
    const ZorAtspi::Found sizeLabel = ZorAtspi::findMatching(
        zorbel.processId(), [](const QString &name) { return name.startsWith(QLatin1String("Size: ")); }, 60000);
    const QRect size = sizeLabel.rect;
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (sizeLabel.name != QLatin1String("Size: 300 x 200")) {
        if (!artifacts.isEmpty() && QDir().mkpath(artifacts)) {
            // A failure message is cut short: the whole log and the screen go beside the renders.
            pattern.rootImage().save(QDir(artifacts).filePath(QStringLiteral("image_editor_x11_no_editor.png")));
            QFile log(QDir(artifacts).filePath(QStringLiteral("image_editor_x11_no_editor.log")));
            if (log.open(QIODevice::WriteOnly))
                log.write(zorbel.log(-1).toUtf8());
        }
        for (const QString &line : zorbel.log(3000).split(QLatin1Char('\n')))
            qInfo("%s", qPrintable(line));
        QFAIL(qPrintable(QStringLiteral("the editor shows '%1'; ").arg(sizeLabel.name)
                         + ZorAtspi::describeApplications(zorbel.processId())));
    }
    const QRect rows = findElement(zorbel.processId(), QStringLiteral("Delete rows"));
    QVERIFY2(rows.isValid(), qPrintable(zorbel.log()));
    click(display, rows.center());

    // A band across the middle of the canvas, above the status line.
    const QRect canvas = findElement(zorbel.processId(), QStringLiteral("Image canvas"), 2000);
    QPoint middle = canvas.isValid() ? canvas.center() : QPoint(size.center().x() + 200, size.top() - 300);
    dragWithMouse(display, middle - QPoint(0, 40), middle + QPoint(0, 40));
    const QRect crop = findElement(zorbel.processId(), QStringLiteral("Crop"));
    QImage screen = pattern.rootImage();
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        screen.save(QDir(artifacts).filePath(QStringLiteral("image_editor_x11_band.png")));
    QVERIFY2(crop.isValid(), qPrintable(QStringLiteral("canvas %1,%2 %3x%4; ").arg(canvas.x()).arg(canvas.y()).arg(canvas.width()).arg(canvas.height()) + zorbel.log()));
    click(display, crop.center());
    // The confirmation's own "Crop" (the band's button is hidden by now).
    const QRect confirm = findElement(zorbel.processId(), QStringLiteral("Crop"));
    QVERIFY2(confirm.isValid() && confirm != crop, qPrintable(zorbel.log()));
    click(display, confirm.center());
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(findElement(zorbel.processId(), QStringLiteral("Size: 300 x 200"), 500).isNull(),
                              qPrintable(zorbel.log()), 10000);

    const QRect copyClose = findElement(zorbel.processId(), QStringLiteral("Copy and close"));
    QVERIFY2(copyClose.isValid(), qPrintable(zorbel.log()));
    if (!artifacts.isEmpty())
        pattern.rootImage().save(QDir(artifacts).filePath(QStringLiteral("image_editor_x11_cut.png")));
    click(display, copyClose.center());
    const QImage copied = waitForClipboardPng(display);
    QVERIFY2(!copied.isNull(), qPrintable(zorbel.log()));
    QCOMPARE(copied.width(), selection.width());
    QVERIFY(copied.height() < selection.height());
    QVERIFY(copied.height() > selection.height() / 2);
    if (!artifacts.isEmpty())
        copied.save(QDir(artifacts).filePath(QStringLiteral("image_editor_x11_copied.png")));
    // The selection's rows above the band, then those below it, nothing else.
    auto rowMatches = [&](int copiedRow, int selectionRow) {
        for (int x = 0; x < copied.width(); x += 7) {
            if ((copied.pixel(x, copiedRow) & 0xffffff)
                != (PatternWindow::colourAt(selection.left() + x, selection.top() + selectionRow) & 0xffffff))
                return false;
        }
        return true;
    };
    int top = 0;
    while (top < copied.height() && rowMatches(top, top))
        ++top;
    const int cut = selection.height() - copied.height();
    QVERIFY2(top > 0 && top < copied.height(), qPrintable(QString::number(top)));
    for (int y = top; y < copied.height(); ++y)
        QVERIFY2(rowMatches(y, y + cut), qPrintable(QStringLiteral("row %1 of %2, cut %3 from %4")
                                                        .arg(y).arg(copied.height()).arg(cut).arg(top)));
    QVERIFY(zorbel.isRunning());
}

// A drag on the canvas activates and raises the editor; its tool bar stays
// above it, and Ctrl+C copies the picture.
void TestImageEditorX11::barStaysAboveAfterCanvasDrag()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    putOldTextOnClipboard(display);
    QVERIFY2(openEditor(display, pattern, zorbel).isValid(), qPrintable(zorbel.log()));
    const QRect canvas = findElement(zorbel.processId(), QStringLiteral("Image canvas"), 5000);
    QVERIFY2(canvas.isValid(), qPrintable(zorbel.log()));
    // The first click makes the editor the active window; the drag then
    // comes to an active editor, as it does after any use of the bar.
    click(display, canvas.center());
    waitWithEvents(500);
    dragWithMouse(display, canvas.center() - QPoint(30, 20), canvas.center() + QPoint(30, 20));
    waitWithEvents(800);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        pattern.rootImage().save(QDir(artifacts).filePath(QStringLiteral("image_editor_x11_after_drag.png")));
    const QList<QString> bars = stackedWindowsOfType(display, zorbel.processId(), "_NET_WM_WINDOW_TYPE_SPLASH");
    const QString stacking = QString::fromLatin1(
        run(display, QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
    const QString active = QString::fromLatin1(
        run(display, QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}));
    const QString editor = active.section(QLatin1Char('#'), 1).trimmed().section(QLatin1Char(','), 0, 0);
    QVERIFY2(bars.size() == 1 && !editor.isEmpty(), qPrintable(stacking + active));
    const QStringList order = stacking.section(QLatin1Char('#'), 1).split(QLatin1Char(','));
    auto position = [&](const QString &id) {
        for (int i = 0; i < order.size(); ++i)
            if (order.at(i).trimmed().toULongLong(nullptr, 16) == id.toULongLong(nullptr, 16))
                return i;
        return -1;
    };
    QVERIFY2(position(editor) >= 0, qPrintable(editor + QLatin1Char(' ') + stacking));
    QVERIFY2(position(bars.first()) > position(editor),
             qPrintable(QStringLiteral("bar %1 at %2, editor %3 at %4: ")
                            .arg(bars.first()).arg(position(bars.first())).arg(editor).arg(position(editor))
                        + stacking));

    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+c")});
    const QImage copied = waitForClipboardPng(display);
    QVERIFY2(!copied.isNull(), qPrintable(zorbel.log()));
    QCOMPARE(copied.size(), QSize(300, 200));
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestImageEditorX11)
#include "test_image_editor_x11.moc"
