// The program's windows on a desk of two real monitors of different pixel
// ratios (an Xorg with the dummy driver, the ratio-1 monitor the primary):
// a window moved onto the other monitor takes that monitor's size for its
// content, as one opened there has it.

#include "zorcapturedesktop_x11.h"

#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString visibleWindow(const QByteArray &display, const QString &name)
{
    return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    name}))
        .section(QLatin1Char('\n'), 0, 0)
        .trimmed();
}

} // namespace

class TestWindowRatiosX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void movedWindowTakesTheMonitorsSize_data();
    void movedWindowTakesTheMonitorsSize();
};

void TestWindowRatiosX11::movedWindowTakesTheMonitorsSize_data()
{
    QTest::addColumn<QByteArray>("desk");
    QTest::addColumn<bool>("there"); // onto the scaled monitor, or back from it
    for (const char *desk : {"1|2", "1|1.5"}) {
        QTest::addRow("%s onto the scaled monitor", desk) << QByteArray(desk) << true;
        QTest::addRow("%s back onto the ratio-1 monitor", desk) << QByteArray(desk) << false;
    }
}

void TestWindowRatiosX11::movedWindowTakesTheMonitorsSize()
{
    QFETCH(QByteArray, desk);
    QFETCH(bool, there);
    ZorPrivateXorgDummy xorg;
    QVERIFY2(xorg.start(), "could not start Xorg with the dummy driver (scripts/xorg-dummy.sh)");
    const ZorPrivateXorgDummy::Layout layout = ZorPrivateXorgDummy::layout(desk);
    QVERIFY(xorg.arrange(layout));
    const QByteArray display = xorg.display;
    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), layout.factors());
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.openConfigurationWindow()")}),
             qPrintable(zorbel.log()));
    const QString name = QStringLiteral("^Zorbel Configuration$");
    QString window;
    QVERIFY2(waitFor([&] { return !(window = visibleWindow(display, name)).isEmpty(); }, 20000),
             qPrintable(zorbel.log()));
    QRect opened;
    QVERIFY(settledWindowGeometry(display, window, &opened));
    const auto moveTo = [&](const QRect &monitor) {
        const QPoint to = monitor.topLeft() + QPoint(40, 40);
        run(display, QStringLiteral("xdotool"),
            {QStringLiteral("windowmove"), window, QString::number(to.x()), QString::number(to.y())});
        return waitFor([&] { return monitor.contains(windowGeometry(display, window).topLeft()); }, 10000);
    };
    const double ratio = layout.portraitRatio;
    QRect start = opened;
    if (!there) {
        QVERIFY(moveTo(layout.portrait));
        QVERIFY(settledWindowGeometry(display, window, &start));
    }
    QVERIFY(moveTo(there ? layout.portrait : layout.landscape));
    QTest::qWait(300);
    QRect moved;
    QVERIFY(settledWindowGeometry(display, window, &moved));
    // The same logical size on the monitor it is on now: device pixels
    // scaled by the ratio of the move.
    const double scale = there ? ratio : 1.0 / ratio;
    // No larger than the monitor it went onto.
    const QRect onto = there ? layout.portrait : layout.landscape;
    const QSize expected = (QSizeF(start.size()) * scale).toSize().boundedTo(onto.size());
    const QString what = QStringLiteral("opened %1, before the move %2, after it %3")
                             .arg(text(opened), text(start), text(moved));
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))
                            .replace(QLatin1Char('|'), QLatin1Char('-'));
    PatternWindow(display).rootImage().copy(moved).save(
        QDir(artifacts).filePath(QStringLiteral("settings-moved-%1.png").arg(tag)));
    QVERIFY2(std::abs(moved.width() - expected.width()) <= 3 * ratio, qPrintable(what));
    QVERIFY2(std::abs(moved.height() - expected.height()) <= 3 * ratio, qPrintable(what));
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestWindowRatiosX11)
#include "test_windowratios_x11.moc"
