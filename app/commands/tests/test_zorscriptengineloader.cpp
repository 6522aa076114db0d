// The script engine module: not mapped until an engine is made from it; a
// missing or broken module gives a reason that names it, and no engine; under
// an address-space limit the engine is sized within what the limit leaves,
// and where it leaves too little there is no engine and a reason, never a
// crash.

#include "zorscriptengineloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool scriptEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libQt5Qml.so");
}

// The address space the process holds, in KiB.
qint64 addressSpaceKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// In a child under an address-space limit of `limitKiB`: what a new engine
// answered to `script`, or the reason there was none ("crashed" when the
// child did not end by itself).
QString answerUnderLimit(qint64 limitKiB, const QString &script)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const rlimit limit{rlim_t(limitKiB) * 1024, rlim_t(limitKiB) * 1024};
        setrlimit(RLIMIT_AS, &limit);
        QString reason;
        const std::unique_ptr<ZorScriptEngine> engine = ZorScriptEngineLoader::createEngine(&reason);
        const QByteArray answer = (engine ? engine->evaluate(script).toString() : QStringLiteral("no engine: ") + reason).toUtf8();
        (void)!::write(pipeEnds[1], answer.constData(), size_t(answer.size()));
        _exit(0);
    }
    ::close(pipeEnds[1]);
    QByteArray answer;
    char buffer[512];
    ssize_t got = 0;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, int(got));
    ::close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return QStringLiteral("crashed (signal %1)").arg(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return QString::fromUtf8(answer);
}

} // namespace

class TestZorScriptEngineLoader : public QObject
{
    Q_OBJECT
private slots:
    void engineLoadsOnFirstUse();
    void unusableModuleGivesItsReason_data();
    void unusableModuleGivesItsReason();
    void underAnAddressSpaceLimit_data();
    void underAnAddressSpaceLimit();
};

void TestZorScriptEngineLoader::engineLoadsOnFirstUse()
{
    QVERIFY2(!scriptEngineMapped(), "the script engine is mapped before any script");
    QString reason;
    const std::unique_ptr<ZorScriptEngine> engine = ZorScriptEngineLoader::createEngine(&reason);
    QVERIFY2(engine, qPrintable(reason));
    QVERIFY(scriptEngineMapped());
    QCOMPARE(engine->evaluate(QStringLiteral("1 + 2")).toInt(), 3);
    const ZorScriptResult error = engine->evaluate(QStringLiteral("\nnoSuchName"));
    QVERIFY(error.isError());
    QCOMPARE(error.errorLine(), 2);
    QCOMPARE(error.errorKind(), QStringLiteral("ReferenceError"));
    QVERIFY(engine->evaluate(QString()).isUndefined());
}

void TestZorScriptEngineLoader::unusableModuleGivesItsReason_data()
{
    QTest::addColumn<QByteArray>("contents"); // empty: no file at all
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("The script engine module is missing: ");
    QTest::newRow("not a library") << QByteArray("not a module")
                                   << QStringLiteral("The script engine module could not be loaded: ");
}

void TestZorScriptEngineLoader::unusableModuleGivesItsReason()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(ZorScriptEngineLoader::moduleFileName());
    if (!contents.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    QString why;
    QVERIFY(!ZorScriptEngineLoader::createEngine(path, &why));
    QVERIFY2(why.startsWith(reason), qPrintable(why));
    QVERIFY2(why.contains(path), qPrintable(why));
}

void TestZorScriptEngineLoader::underAnAddressSpaceLimit_data()
{
    QTest::addColumn<qint64>("limitKiB"); // 0: what the process holds and 40 MiB
    QTest::addColumn<QString>("answer");
    // The engine's module and Qt's libraries are mapped by the first engine.
    QString reason;
    QVERIFY2(ZorScriptEngineLoader::createEngine(&reason), qPrintable(reason));
    QTest::newRow("2,000,000 KiB") << qint64(2000000) << "2";
    QTest::newRow("2,000,000 KiB, deep values marked") << qint64(2000000) << "2";
    QTest::newRow("1,000,000 KiB") << qint64(1000000) << "2";
    QTest::newRow("what the process holds and 40 MiB") << qint64(0) << "no engine: The script engine could not get the memory it needs";
}

void TestZorScriptEngineLoader::underAnAddressSpaceLimit()
{
    QFETCH(qint64, limitKiB);
    QFETCH(QString, answer);
    const bool deep = QByteArray(QTest::currentDataTag()).contains("deep");
    const QString script = deep ? QStringLiteral("var a = []; for (var i = 0; i < 1000000; i++) a = [{}, a]; a.length")
                                : QStringLiteral("1 + 1");
    const qint64 limit = limitKiB > 0 ? limitKiB : addressSpaceKiB() + 40 * 1024;
    QCOMPARE(answerUnderLimit(limit, script), answer);
}

QTEST_GUILESS_MAIN(TestZorScriptEngineLoader)
#include "test_zorscriptengineloader.moc"
