// The automatic mosaic end to end, as a user drives the running Zorbel: a
// chat-like picture on the desktop (two identical avatars, a name beside
// each, a phone number), the capture hot key and a selection over it, and
// Shift+[ picks the tool. The scan animation runs, then the avatars and the
// phone number show mosaicked; a click on one avatar takes the mosaic off
// both, Ctrl+Z puts it back, and Return copies the capture with the mosaic
// and without the overlay's tint.
#include "automosaictestpicture.h"
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QFont>
#include <QPainter>
#include <QtTest>

#include <functional>

using namespace ZorCaptureDesktop;

namespace {

const QRect kSelection(QPoint(20, 20), QPoint(619, 419));
const QRect kAvatarA(60, 80, 48, 48);
const QRect kAvatarB(60, 220, 48, 48);
const QRect kPhone(60, 330, 520, 60);
// Where the digits of the phone number lie.
const QRect kDigits(135, 335, 260, 45);
const QPoint kBlank(560, 60);

QImage chatPicture()
{
    QImage image(640, 440, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawAvatarPhoto(painter, kAvatarA);
    drawAvatarPhoto(painter, kAvatarB);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(122, 100), QStringLiteral("Alice"));
    painter.drawText(QPoint(122, 240), QStringLiteral("Alice"));
    font.setPixelSize(40);
    painter.setFont(font);
    painter.drawText(kPhone, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tel 13812345678"));
    return image;
}

void xdotool(const QByteArray &display, const QStringList &arguments)
{
    run(display, QStringLiteral("xdotool"), arguments);
}

// Pixels of area (in the picture's coordinates) that differ from the picture.
int changedPixels(const QImage &image, const QRect &area, const QImage &picture, const QPoint &offset = QPoint())
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QPoint at = QPoint(x, y) - offset;
            if (image.rect().contains(at) && image.pixel(at) != picture.pixel(x, y))
                ++count;
        }
    }
    return count;
}

// Blocks over a photo change most pixels; over dark text on white, fewer.
bool mosaicked(const QImage &image, const QRect &area, const QImage &picture, const QPoint &offset = QPoint())
{
    return changedPixels(image, area, picture, offset) > area.width() * area.height() / 6;
}

// The scan's status indicator: its blue ring and "Detecting..." at the
// bottom centre of the selection.
bool scanShows(const QImage &screen)
{
    const QRect indicator(kSelection.center().x() - 80, kSelection.bottom() - 48, 160, 30);
    int blue = 0;
    for (int y = indicator.top(); y <= indicator.bottom(); ++y) {
        for (int x = indicator.left(); x <= indicator.right(); ++x) {
            const QRgb p = screen.pixel(x, y);
            blue += qBlue(p) > qRed(p) + 60 ? 1 : 0;
        }
    }
    return blue > 30;
}

} // namespace

class TestAutoMosaicX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mosaicOnAvatarsAndPhoneNumber();
};

void TestAutoMosaicX11::mosaicOnAvatarsAndPhoneNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    const QImage picture = chatPicture();
    PatternWindow pattern(display);
    QVERIFY(pattern.show(picture));
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    putOldTextOnClipboard(display);
    QVERIFY2(!openCaptureByHotKey(display, pattern, 1).isEmpty(), qPrintable(zorbel.log()));
    QVERIFY2(selectAreaInCapture(display, pattern, kSelection), qPrintable(zorbel.log()));
    xdotool(display, {QStringLiteral("mousemove"), QString::number(kBlank.x()), QString::number(kBlank.y())});

    xdotool(display, {QStringLiteral("key"), QStringLiteral("shift+bracketleft")});
    // The scan shows while the OCR and the detector run, which on an idle
    // machine is a fraction of a second: looked for without pauses.
    bool scanSeen = false;
    QElapsedTimer scanTimer;
    scanTimer.start();
    while (!scanSeen && scanTimer.elapsed() < zorTestCeiling(3000)) {
        scanSeen = scanShows(pattern.rootImage());
        QCoreApplication::processEvents();
    }
    const bool done = waitFor(
        [&] {
            const QImage screen = pattern.rootImage();
            return !scanShows(screen) && mosaicked(screen, kAvatarA, picture) && mosaicked(screen, kAvatarB, picture)
                && mosaicked(screen, kDigits, picture);
        },
        60000);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    pattern.rootImage().save(QDir(artifacts).filePath(QStringLiteral("automosaic_x11_detected.png")));
    QVERIFY2(done, qPrintable(zorbel.log()));
    if (!scanSeen)
        qWarning("The scan animation ended before a screen grab saw it");

    // Past the tips, a click on one avatar takes the mosaic off both.
    waitWithEvents(1300);
    xdotool(display, {QStringLiteral("mousemove"), QString::number(kAvatarA.center().x()),
                      QString::number(kAvatarA.center().y()), QStringLiteral("click"), QStringLiteral("1")});
    // Away from the avatars their highlight (red: not mosaicked) goes.
    xdotool(display, {QStringLiteral("mousemove"), QString::number(kBlank.x()), QString::number(kBlank.y())});
    const bool bothOff = waitFor(
        [&] {
            const QImage screen = pattern.rootImage();
            return changedPixels(screen, kAvatarA, picture) == 0 && changedPixels(screen, kAvatarB, picture) == 0;
        },
        10000);
    pattern.rootImage().save(QDir(artifacts).filePath(QStringLiteral("automosaic_x11_clicked.png")));
    QVERIFY2(bothOff, qPrintable(zorbel.log()));
    xdotool(display, {QStringLiteral("key"), QStringLiteral("ctrl+z")});
    QVERIFY2(waitFor([&] {
                 const QImage screen = pattern.rootImage();
                 return mosaicked(screen, kAvatarA, picture) && mosaicked(screen, kAvatarB, picture);
             }, 10000),
             qPrintable(zorbel.log()));

    xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    QImage copied = waitForClipboardPng(display);
    QVERIFY2(!copied.isNull(), qPrintable(zorbel.log()));
    copied = copied.convertToFormat(QImage::Format_RGB32);
    copied.save(QDir(artifacts).filePath(QStringLiteral("automosaic_x11_clipboard.png")));
    QCOMPARE(copied.size(), kSelection.size());
    const QPoint origin = kSelection.topLeft();
    QVERIFY(mosaicked(copied, kAvatarA, picture, origin));
    QVERIFY(mosaicked(copied, kAvatarB, picture, origin));
    QVERIFY(mosaicked(copied, kDigits, picture, origin));
    // No tint of the overlay on the rest of the picture.
    QCOMPARE(copied.pixel(kBlank - origin), qRgb(255, 255, 255));
    QCOMPARE(copied.pixel(QPoint(400, 160) - origin), qRgb(255, 255, 255));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.overlayWindows().isEmpty(), 15000);
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestAutoMosaicX11)
#include "test_automosaic_x11.moc"
