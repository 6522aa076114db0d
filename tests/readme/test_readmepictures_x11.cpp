// The README's two pictures, made from the real program on the test
// display: a capture over a desktop (the selection, its size, the actions
// bar and the magnifier at the pointer) and the pin it made, moved aside.
// They go into the artifacts folder; with ZORBEL_UPDATE_README_PICTURES=1
// they replace docs/pictures/*.png. The pictures in the tree must be ones
// this test makes: the same size, of the same scene.

#include "zorcapturedesktop_x11.h"

#include <QLinearGradient>
#include <QPainter>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

// A desktop with a document window on it, drawn here so the pictures come
// out the same on every machine.
QImage desktopScene(const QSize &size)
{
    QImage scene(size, QImage::Format_RGB32);
    QPainter painter(&scene);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(0x2b, 0x3a, 0x55));
    sky.setColorAt(1, QColor(0x5c, 0x7a, 0x99));
    painter.fillRect(scene.rect(), sky);
    const QRect window(140, 90, 760, 560);
    painter.fillRect(window, QColor(0xfa, 0xfa, 0xf7));
    painter.fillRect(QRect(window.topLeft(), QSize(window.width(), 34)), QColor(0xe4, 0xe6, 0xea));
    painter.setPen(QColor(0x33, 0x33, 0x33));
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(15);
    painter.setFont(title);
    painter.drawText(QRect(window.left(), window.top(), window.width(), 34), Qt::AlignCenter,
                     QStringLiteral("Quarterly report.odt"));
    QFont heading(QStringLiteral("DejaVu Sans"));
    heading.setPixelSize(26);
    heading.setBold(true);
    painter.setFont(heading);
    painter.drawText(window.left() + 40, window.top() + 90, QStringLiteral("Sales by region"));
    QFont body(QStringLiteral("DejaVu Serif"));
    body.setPixelSize(16);
    painter.setFont(body);
    const QStringList lines{QStringLiteral("The north grew fastest this quarter, ahead of the"),
                            QStringLiteral("coast and the capital. Orders from the south held"),
                            QStringLiteral("steady while returns fell by a third.")};
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(window.left() + 40, window.top() + 130 + 26 * i, lines.at(i));
    const QList<QPair<QString, int>> bars{{QStringLiteral("North"), 260},
                                          {QStringLiteral("Coast"), 190},
                                          {QStringLiteral("Capital"), 170},
                                          {QStringLiteral("South"), 120}};
    const QList<QColor> colours{QColor(0x3d, 0x8b, 0xfd), QColor(0x2f, 0xb5, 0x8a), QColor(0xf5, 0xa6, 0x23),
                                QColor(0xe0, 0x5d, 0x5d)};
    for (int i = 0; i < bars.size(); ++i) {
        const int x = window.left() + 70 + i * 160;
        const int bottom = window.bottom() - 60;
        painter.fillRect(QRect(x, bottom - bars.at(i).second, 90, bars.at(i).second), colours.at(i));
        painter.drawText(QRect(x - 20, bottom + 8, 130, 24), Qt::AlignCenter, bars.at(i).first);
    }
    return scene;
}

bool save(const QImage &picture, const QString &name)
{
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && (!QDir().mkpath(artifacts) || !picture.save(QDir(artifacts).filePath(name))))
        return false;
    if (qEnvironmentVariable("ZORBEL_UPDATE_README_PICTURES") == QLatin1String("1"))
        return picture.save(QStringLiteral(ZORBEL_README_PICTURES "/") + name);
    return true;
}

} // namespace

class TestReadmePicturesX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void captureAndPin();
};

void TestReadmePicturesX11::captureAndPin()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow desktop(display);
    const QSize rootSize = desktop.rootImage().size();
    QVERIFY(rootSize.width() >= 1000 && rootSize.height() >= 700);
    QVERIFY(desktop.show(desktopScene(rootSize)));
    desktop.lowerToBottom();

    RunningZorbel zorbel;
    QVERIFY2(zorbel.start(display) && zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(!openCaptureByHotKey(display, desktop, 1).isEmpty(), qPrintable(zorbel.log()));
    // The chart and its heading.
    const QRect selection(170, 150, 660, 470);
    QVERIFY2(selectAreaInCapture(display, desktop, selection), qPrintable(zorbel.log()));

    // The pointer beside the selection: the magnifier shows there, with the
    // actions bar under the selection.
    run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("900"), QStringLiteral("260")});
    QImage capture;
    QVERIFY(waitFor([&] { return !(capture = settledRootImage(desktop)).isNull() && actionsBarBelow(capture, selection); },
                    10000));
    QVERIFY(save(capture, QStringLiteral("capture.png")));

    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+t")});
    QVERIFY(waitFor([&] { return desktop.overlayWindows().isEmpty(); }, 10000));
    // The pin dragged down and to the right, over the document and the
    // desktop; the button goes up once the pin has come along (the window
    // manager moves it from the press on).
    const QPoint grip = selection.center();
    const QPoint offset(300, 120);
    const QPoint corner = selection.topLeft() + offset;
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y()), QStringLiteral("mousedown"),
         QStringLiteral("1")});
    // A point of the chart's first bar, where the moved pin shows it.
    const QPoint inBar(80, 300);
    const QImage scene = desktopScene(rootSize);
    const auto pinHasMoved = [&](const QImage &screen) {
        return screen.pixel(corner + inBar) == scene.pixel(selection.topLeft() + inBar);
    };
    const bool moved = waitFor(
        [&] {
            run(display, QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(grip.x() + offset.x()),
                 QString::number(grip.y() + offset.y())});
            return pinHasMoved(desktop.rootImage());
        },
        10000);
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mouseup"), QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("60"),
         QStringLiteral("760")});
    if (!moved)
        save(desktop.rootImage(), QStringLiteral("pin-not-moved.png"));
    QVERIFY2(moved, qPrintable(zorbel.log()));
    const QPoint uncovered = selection.topLeft() + QPoint(20, 40);
    QImage pinned;
    QVERIFY(waitFor([&] { return !(pinned = settledRootImage(desktop)).isNull()
                                 && pinned.pixel(uncovered) == scene.pixel(uncovered)
                                 && pinHasMoved(pinned); },
                    10000));
    QVERIFY(save(pinned, QStringLiteral("pin.png")));

    // The pictures in the tree are this scene's, at this size.
    for (const QString &name : {QStringLiteral("capture.png"), QStringLiteral("pin.png")}) {
        const QImage kept(QStringLiteral(ZORBEL_README_PICTURES "/") + name);
        QVERIFY2(!kept.isNull(), qPrintable(QStringLiteral("docs/pictures/%1 is missing: run this test with "
                                                           "ZORBEL_UPDATE_README_PICTURES=1").arg(name)));
        QCOMPARE(kept.size(), rootSize);
    }
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestReadmePicturesX11)
#include "test_readmepictures_x11.moc"
