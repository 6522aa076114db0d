// Six picture files pinned at once with the real program (one
// "zorbel.pinFromFiles" of all six): six pins at six distinct places, a
// step apart in file order (starting again near the top-left corner rather
// than leaving the screen), stacked in file order (the last file on top);
// seven larger ones all inside the screen.
#include "pine2ex11.h"
#include "zorwmstacking_x11.h"
#include "zorcapturedesktop_x11.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace ZorCaptureDesktop;
using namespace ZorWmStacking;

class TestPinFilesE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void filesPinnedTogetherCascadeInFileOrder();
    void cascadeStaysOnTheScreen();
};

void TestPinFilesE2eX11::filesPinnedTogetherCascadeInFileOrder()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    QTemporaryDir files;
    // Told apart on the screen by their widths; the larger ones come first,
    // so a later pin on top never hides an earlier one wholly.
    constexpr int kCount = 6;
    QStringList paths;
    for (int i = 0; i < kCount; ++i) {
        QImage image(300 - 20 * i, 200, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 50, 200, 220));
        paths << files.filePath(QStringLiteral("file-%1.png").arg(i));
        QVERIFY(image.save(paths.last()));
    }
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"),
                                 QStringLiteral("zorbel.pinFromFiles([\"%1\"])").arg(paths.join(QStringLiteral("\", \"")))}),
             qPrintable(zorbel.log()));
    QVERIFY2(waitFor([&] { return pinWindows(display).size() == kCount; }, 20000), qPrintable(zorbel.log()));
    QVERIFY2(waitForPinsShown(display, pattern), qPrintable(zorbel.log()));
    saveArtifact(pattern.rootImage(), pattern.rootImage().rect(), QStringLiteral("pin-files-cascade-ratio%1.png").arg(qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"))));

    // Each pin by its file: the frames' widths fall with the file's index.
    QStringList pins = pinWindows(display);
    std::sort(pins.begin(), pins.end(), [&](const QString &a, const QString &b) {
        return windowGeometry(display, a).width() > windowGeometry(display, b).width();
    });
    QStringList seen;
    QList<QPoint> places;
    for (const QString &pin : qAsConst(pins)) {
        const QRect frame = windowGeometry(display, pin);
        places << frame.topLeft();
        seen << QStringLiteral("%1x%2 at %3,%4 (stacked %5)")
                    .arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y())
                    .arg(stackIndex(pattern.connection(), pin));
    }
    const QString described = seen.join(QStringLiteral("; "));
    for (int i = 1; i < kCount; ++i) {
        // A step on, or (at the screen's foot) the cascade's new start, up and left.
        const QPoint step = places.at(i) - places.at(i - 1);
        QVERIFY2((step.x() >= 20 && step.y() >= 20) || (step.x() < 0 && step.y() < 0),
                 qPrintable(QStringLiteral("file %1 is not a step below and right of file %2: ").arg(i).arg(i - 1)
                            + described));
        QVERIFY2(stackIndex(pattern.connection(), pins.at(i)) > stackIndex(pattern.connection(), pins.at(i - 1)),
                 qPrintable(QStringLiteral("file %1 is not above file %2: ").arg(i).arg(i - 1) + described));
    }
}

// Six 320x220 pictures and one 480x640 on the 1280x800 screen: a cascade
// a step apart would leave the screen at its foot; every pin stays inside.
void TestPinFilesE2eX11::cascadeStaysOnTheScreen()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    QTemporaryDir files;
    QStringList paths;
    for (int i = 0; i < 7; ++i) {
        QImage image(i < 6 ? QSize(320, 220) : QSize(480, 640), QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 45, 200, 220));
        paths << files.filePath(QStringLiteral("large-%1.png").arg(i));
        QVERIFY(image.save(paths.last()));
    }
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"),
                                 QStringLiteral("zorbel.pinFromFiles([\"%1\"])").arg(paths.join(QStringLiteral("\", \"")))}),
             qPrintable(zorbel.log()));
    QVERIFY2(waitFor([&] { return pinWindows(display).size() == 7; }, 20000), qPrintable(zorbel.log()));
    QVERIFY2(waitForPinsShown(display, pattern), qPrintable(zorbel.log()));
    saveArtifact(pattern.rootImage(), pattern.rootImage().rect(),
                 QStringLiteral("pin-files-inside-ratio%1.png").arg(qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"))));
    const QRect screen = pattern.rootImage().rect();
    // A pin window has a transparent margin for its shadow (15 logical px);
    // what is seen of it is inside.
    const int margin = 15 * std::max(1, qEnvironmentVariableIntValue("ZORBEL_TEST_DEVICE_PIXEL_RATIO"));
    QStringList outside;
    for (const QString &pin : pinWindows(display)) {
        const QRect frame = windowGeometry(display, pin);
        if (!screen.contains(frame.marginsRemoved(QMargins(margin, margin, margin, margin))))
            outside << QStringLiteral("%1x%2 at %3,%4 (lowest edge y=%5)")
                           .arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y()).arg(frame.bottom());
    }
    QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("pins leave the %1x%2 screen: ")
                                               .arg(screen.width()).arg(screen.height())
                                           + outside.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestPinFilesE2eX11)
#include "test_pinfiles_e2e_x11.moc"
