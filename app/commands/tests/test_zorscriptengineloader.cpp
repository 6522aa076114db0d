// The script engine module: not mapped until an engine is made from it; a
// missing or broken module gives a reason that names it, and no engine.

#include "zorscriptengineloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool scriptEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libQt5Qml.so");
}

} // namespace

class TestZorScriptEngineLoader : public QObject
{
    Q_OBJECT
private slots:
    void engineLoadsOnFirstUse();
    void unusableModuleGivesItsReason_data();
    void unusableModuleGivesItsReason();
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

QTEST_GUILESS_MAIN(TestZorScriptEngineLoader)
#include "test_zorscriptengineloader.moc"
