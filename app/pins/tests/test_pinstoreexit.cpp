// The pin store when the process ends by exit() with the application still
// there, as it does when the X connection breaks at the session's end: the
// change made last is written and the process ends cleanly.

#include "pindatabase.h"
#include "pintesthome.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zortesttime.h"

#include <QApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <cstdlib>

class TestPinStoreExit : public QObject
{
    Q_OBJECT

private slots:
    void exitWhileTheApplicationLives();
};

void TestPinStoreExit::exitWhileTheApplicationLives()
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZORBEL_PIN_EXIT_HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--change-and-exit-call")});
    QVERIFY(child.waitForFinished(zorTestCeiling(30000)));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(QStringLiteral("exit status %1, code %2: %3")
                            .arg(child.exitStatus())
                            .arg(child.exitCode())
                            .arg(QString::fromUtf8(output.right(2000)))));
    QFile written(home.filePath(QStringLiteral("written")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString store = QString::fromUtf8(written.readAll()).trimmed();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(store);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM PinItem")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--change-and-exit-call") == 0) {
        const QString home = qEnvironmentVariable("ZORBEL_PIN_EXIT_HOME");
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toUtf8());
        QApplication app(argc, argv);
        LocalStorage.init(home + QStringLiteral("/local.ini"));
        PinDataQuery::entry();
        PinDataQuery::deleteClosedAfter(1, QStringLiteral("default"));
        QFile written(home + QStringLiteral("/written"));
        if (!written.open(QIODevice::WriteOnly))
            return 2;
        written.write(getPinWindowDatabaseFilePath().toUtf8());
        written.close();
        std::exit(0);
    }
    const auto home = makePinTestHome();
    QApplication app(argc, argv);
    TestPinStoreExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_pinstoreexit.moc"
