// The private two-output Xorg's desks (tests/support/zorprivatexvfb.h): one
// server moved through every layout, each reported by RandR as asked (both
// outputs where the layout puts them, the root just their union) before
// arrange() returns, and start() making the first of them.
#include "zorprivatexvfb.h"

#include <QProcess>
#include <QtTest>

namespace {

QSize rootSize(const QByteArray &display)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("xdpyinfo"), QStringList());
    if (!process.waitForFinished(zorTestCeiling(10000)))
        return QSize();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("dimensions:\\s+(\\d+)x(\\d+) pixels"))
            .match(QString::fromLatin1(process.readAllStandardOutput()));
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

} // namespace

class TestXorgDummyLayouts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_xorg.start(), "could not start Xorg with the dummy driver (scripts/xorg-dummy.sh)");
        // start() makes the first desk.
        const ZorPrivateXorgDummy::Layout first = ZorPrivateXorgDummy::layouts().first();
        QCOMPARE(m_xorg.monitors(), (QList<QRect>{first.landscape, first.portrait}));
    }
    void everyLayoutAsAsked_data()
    {
        QTest::addColumn<QByteArray>("name");
        // Every layout after every other, the first one last again.
        const QList<ZorPrivateXorgDummy::Layout> layouts = ZorPrivateXorgDummy::layouts();
        for (const ZorPrivateXorgDummy::Layout &l : layouts)
            QTest::newRow(l.name) << QByteArray(l.name);
        QTest::newRow("1|2 again") << QByteArray(layouts.first().name);
    }
    void everyLayoutAsAsked()
    {
        QFETCH(QByteArray, name);
        const ZorPrivateXorgDummy::Layout layout = ZorPrivateXorgDummy::layout(name);
        QVERIFY(m_xorg.arrange(layout));
        QCOMPARE(m_xorg.monitors(), (QList<QRect>{layout.landscape, layout.portrait}));
        QCOMPARE(rootSize(m_xorg.display), layout.root().size());
        QCOMPARE(layout.root().topLeft(), QPoint(0, 0));
        QVERIFY(!layout.landscape.intersects(layout.portrait));
        QCOMPARE(layout.factors(), QStringLiteral("DUMMY0=1;DUMMY1=%1").arg(layout.portraitRatio));
    }

private:
    ZorPrivateXorgDummy m_xorg;
};

QTEST_GUILESS_MAIN(TestXorgDummyLayouts)
#include "test_xorgdummylayouts_x11.moc"
