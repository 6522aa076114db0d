// Memory relief before the application object exists works synchronously.

#include "zormemoryutils.h"

#include <QtTest>

using namespace ZorMemoryDetail;

class TestZorMemoryNoApp : public QObject
{
    Q_OBJECT
private slots:
    void reliefRunsAtOnce_data();
    void reliefRunsAtOnce();
};

void TestZorMemoryNoApp::reliefRunsAtOnce_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QStringList>("records");
    QTest::newRow("with context") << "early" << QStringList{"early before_relief", "early after_0ms"};
    QTest::newRow("without context") << QString() << QStringList{};
}

void TestZorMemoryNoApp::reliefRunsAtOnce()
{
    QFETCH(QString, context);
    QFETCH(QStringList, records);
    QVERIFY(!QCoreApplication::instance());
    int reliefs = 0;
    QStringList written;
    setReliefActions({[&reliefs] {
                          ++reliefs;
                          return quint64(0);
                      },
                      [&written](const QString &ctx, const QString &phase, quint64) { written << ctx + ' ' + phase; }});
    ScheduleMemoryPressureRelief(context);
    setReliefActions(defaultReliefActions());
    QCOMPARE(reliefs, 1);
    QCOMPARE(written, records);
}

QTEST_APPLESS_MAIN(TestZorMemoryNoApp)
#include "test_zormemorynoapp.moc"
