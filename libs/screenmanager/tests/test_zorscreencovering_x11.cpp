// A screen's exact and covering geometries at a pixel ratio that does not
// divide its monitors' sizes (QT_SCALE_FACTOR 1.75), on a private Xvfb split
// into RandR monitors of several sizes: the device edges with their
// fractions, and the whole logical points that cover every device pixel of
// each monitor and not a whole point more, round its geometry; the screen
// manager's covering rectangle reaches from the desktop's top-left corner
// over all of them, its exact one is their union.
#include "zormonitortestdisplay.h"
#include "zorscreenmanager.h"

#include <QApplication>
#include <QtTest>

#include <cmath>

namespace {

constexpr qreal kRatio = 1.75;

// Device pixels of the monitors (sizes of their own): none, one or both
// sides divided by 1.75.
const QList<QRect> kMonitors{QRect(0, 0, 3000, 1920), QRect(3000, 0, 1400, 700), QRect(3000, 700, 701, 350),
                             QRect(4400, 0, 7, 1051)};

} // namespace

class TestZorScreenCoveringX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ZorScreenManager::init(ZorScreenManager::ScreenshotConfig(nullptr, nullptr)); }
    void cleanupTestCase() { ZorScreenManager::release(); }
    void coversEveryDevicePixel_data();
    void coversEveryDevicePixel();
    void coveringRectReachesEveryScreen();
};

void TestZorScreenCoveringX11::coversEveryDevicePixel_data()
{
    QTest::addColumn<QRect>("device");
    for (const QRect &m : kMonitors)
        QTest::addRow("%dx%d at %d,%d", m.width(), m.height(), m.x(), m.y()) << m;
}

void TestZorScreenCoveringX11::coversEveryDevicePixel()
{
    QFETCH(QRect, device);
    const QList<ZorScreen> screens = ZorScreenManager::instance()->screenList();
    const auto screen = std::find_if(screens.cbegin(), screens.cend(), [&](const ZorScreen &s) {
        return s.deviceGeometry().size() == device.size();
    });
    QVERIFY2(screen != screens.cend(), "no screen of the monitor");
    // Its exact geometry: the device edges divided by the ratio.
    const QRectF exact = screen->exactGeometry();
    const QRectF deviceEdges(QPointF(device.topLeft()) / kRatio, QSizeF(device.size()) / kRatio);
    QVERIFY2(std::abs(exact.left() - deviceEdges.left()) < 1e-9 && std::abs(exact.top() - deviceEdges.top()) < 1e-9
                 && std::abs(exact.right() - deviceEdges.right()) < 1e-9
                 && std::abs(exact.bottom() - deviceEdges.bottom()) < 1e-9,
             qPrintable(QStringLiteral("exact %1,%2 %3x%4").arg(exact.x()).arg(exact.y()).arg(exact.width()).arg(exact.height())));
    const QRect covering = screen->coveringGeometry();
    QVERIFY(covering.contains(screen->geometry()));
    // Qt's one screen lies at the root's origin: a device pixel's edge is at
    // its position divided by the ratio. The covering points reach over the
    // monitor's first and last device pixels, and one point less on any side
    // would leave some of them out.
    const QList<QPair<int, qreal>> edges{{covering.left(), device.left() / kRatio},
                                         {covering.top(), device.top() / kRatio}};
    for (const auto &[point, edge] : edges)
        QVERIFY2(point <= edge + 1e-9 && point + 1 > edge,
                 qPrintable(QStringLiteral("the covering starts at %1 for an edge at %2").arg(point).arg(edge)));
    const QList<QPair<int, qreal>> farEdges{{covering.left() + covering.width(), (device.left() + device.width()) / kRatio},
                                            {covering.top() + covering.height(), (device.top() + device.height()) / kRatio}};
    for (const auto &[point, edge] : farEdges)
        QVERIFY2(point >= edge - 1e-9 && point - 1 < edge,
                 qPrintable(QStringLiteral("the covering ends at %1 for an edge at %2").arg(point).arg(edge)));
}

void TestZorScreenCoveringX11::coveringRectReachesEveryScreen()
{
    QRect united;
    for (const ZorScreen &screen : ZorScreenManager::instance()->screenList())
        united |= screen.coveringGeometry();
    const QRect whole = ZorScreenManager::instance()->wholeRect();
    QCOMPARE(ZorScreenManager::instance()->coveringRect(), QRect(whole.topLeft(), united.bottomRight()));
    QVERIFY(united.contains(whole));
    QRectF exact;
    for (const ZorScreen &screen : ZorScreenManager::instance()->screenList())
        exact |= screen.exactGeometry();
    QCOMPARE(ZorScreenManager::instance()->exactRect(), exact);
}

int main(int argc, char **argv)
{
    if (!xvfb().start("4407x1920x24")) {
        qWarning("could not start a private Xvfb");
        return 1;
    }
    qputenv("DISPLAY", xvfb().display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(kRatio));
    for (int i = 0; i < kMonitors.size(); ++i) {
        const QRect &m = kMonitors.at(i);
        if (!xrandr({"--setmonitor", QStringLiteral("M%1").arg(i),
                     QStringLiteral("%1/%2x%3/%4+%5+%6").arg(m.width()).arg(m.width() / 4 + 1).arg(m.height())
                         .arg(m.height() / 4 + 1).arg(m.x()).arg(m.y()),
                     "none"})) {
            qWarning("xrandr failed");
            return 1;
        }
    }
    QProcess::execute("xrandr", {"--output", "screen", "--off"});
    QApplication app(argc, argv);
    TestZorScreenCoveringX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zorscreencovering_x11.moc"
