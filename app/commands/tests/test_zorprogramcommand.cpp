// A start's arguments reaching the running program.

#include "zorbel.h"
#include "zorbelactionmanage.h"
#include "zorbelscript.h"
#include "zorlocalstorage.h"
#include "zorprogramcommand.h"
#include "zorsingleinstance.h"
#include "zortesttime.h"

#include <QCoreApplication>
#include <QMenu>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

QByteArray message(const QStringList &args)
{
    return QJsonDocument(QJsonArray::fromStringList(args)).toJson();
}

} // namespace

class TestZorProgramCommand : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void writerKeepsEveryArgument();
    void dispatch_data();
    void dispatch();
    void scriptsWaitForStartUp();
    void urlArgumentRunsNothing();
    void secondStartThroughTheChannel();

private:
    bool m_ready = true;
    int m_repeated = 0;
    int m_captures = 0;
};

void TestZorProgramCommand::init()
{
    m_ready = true;
    m_repeated = 0;
    m_captures = 0;
    qApp->setProperty("CommandLine", QVariant());
    SetProgramHost({[this] { return m_ready; }, [this] { ++m_repeated; }, [this] { ++m_captures; }});
    ZorbelScript::instance()->runScript("ran = ''");
}

void TestZorProgramCommand::writerKeepsEveryArgument()
{
    QByteArray program("/usr/bin/Zorbel"), word("-r"), script("zorbel.screenShot(2)"), umlaut("Grüße");
    char *argv[] = {program.data(), word.data(), script.data(), umlaut.data()};
    const QByteArray written = SendProgramCmd(4, argv);
    QVERIFY(written.contains("\n    \""));
    QCOMPARE(QJsonDocument::fromJson(written).array(),
             QJsonArray({"/usr/bin/Zorbel", "-r", "zorbel.screenShot(2)", QStringLiteral("Grüße")}));
}

void TestZorProgramCommand::dispatch_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("ran");
    QTest::addColumn<QVariant>("commandLine");
    QTest::addColumn<int>("repeated");
    QTest::addColumn<int>("captures");
    QTest::newRow("script words") << message({"Zorbel", "-r", "ran", "+=", "'x'"}) << "x" << QVariant() << 0 << 0;
    QTest::newRow("-r alone") << message({"Zorbel", "-r"}) << "" << QVariant("-r") << 0 << 0;
    QTest::newRow("program alone") << message({"Zorbel"}) << "" << QVariant() << 1 << 0;
    QTest::newRow("capture word any case") << message({"Zorbel", "SCREEN:now"}) << "" << QVariant() << 0 << 1;
    QTest::newRow("scheme is exact case") << message({"Zorbel", "ZORBEL://login"}) << "" << QVariant("ZORBEL://login")
                                          << 0 << 0;
    QTest::newRow("not json") << QByteArray("{oops") << "" << QVariant("") << 0 << 0;
}

void TestZorProgramCommand::dispatch()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, ran);
    QFETCH(QVariant, commandLine);
    QFETCH(int, repeated);
    QFETCH(int, captures);
    HandleProgram(message);
    QCOMPARE(ZorbelScript::instance()->runScript("ran").toString(), ran);
    QCOMPARE(qApp->property("CommandLine"), commandLine);
    QCOMPARE(m_repeated, repeated);
    QCOMPARE(m_captures, captures);
}

void TestZorProgramCommand::scriptsWaitForStartUp()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("a.js"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("ran += 'file'");
    file.close();
    m_ready = false;
    HandleProgram(message({"Zorbel", "-r", "ran += 'first'"}));
    HandleProgram(message({"Zorbel", "-r", "ran += 'second'"}));
    HandleProgram(message({"Zorbel", "-f", file.fileName()}));
    QCOMPARE(ZorbelScript::instance()->runScript("ran").toString(), QString());
    m_ready = true;
    ExecutePendingScript();
    QCOMPARE(ZorbelScript::instance()->runScript("ran").toString(), QStringLiteral("secondfile"));
    ExecutePendingScript();
    QCOMPARE(ZorbelScript::instance()->runScript("ran").toString(), QStringLiteral("secondfile"));
}

void TestZorProgramCommand::urlArgumentRunsNothing()
{
    HandleProgram(message({"Zorbel", "zorbel://x", "-r", "ran = 'url'"}));
    QCOMPARE(ZorbelScript::instance()->runScript("ran").toString(), QString());
    QVERIFY(!qApp->property("CommandLine").isValid());
}

// A second start's script words reach the running program through the
// single-instance socket and switch the hot keys off; a URL beside them
// runs nothing.
void TestZorProgramCommand::secondStartThroughTheChannel()
{
    QTemporaryDir dir;
    LocalStorage.init(dir.filePath("LocalStorage.data"));
    QMenu menu;
    ZorbelActionManage::init(&menu);
    Zorbel::instance()->disableShortcuts(false);
    QVERIFY(!Zorbel::instance()->isDisableShortcuts());
    ZorSingleInstance instance(dir.filePath("instance"));
    QVERIFY(instance.listen());
    connect(&instance, &ZorSingleInstance::sigMessageReceived, this, &HandleSecondStartArguments);

    const QString marker = dir.filePath("p");
    // The sender waits for the answer, so it runs beside the event loop.
    auto send = [&](const QStringList &arguments) {
        std::atomic<bool> done{false};
        bool sent = false;
        std::thread sender([&] {
            sent = ZorSingleInstance::sendToRunning(instance.socketPath(), arguments);
            done = true;
        });
        QElapsedTimer clock;
        clock.start();
        while (!done && clock.elapsed() < zorTestCeiling(5000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        sender.join();
        return sent;
    };
    QVERIFY(send({"zorbel://x", "-r", "zorbel.runSystem(\"touch " + marker + "\")"}));
    QVERIFY(send({"-r", "zorbel.disableShortcuts(true)"}));
    ZOR_TRY_VERIFY(Zorbel::instance()->isDisableShortcuts());
    QVERIFY(!QFile::exists(marker));
    Zorbel::instance()->disableShortcuts(false);
    ZorbelActionManage::deinit();
}

QTEST_MAIN(TestZorProgramCommand)
#include "test_zorprogramcommand.moc"
