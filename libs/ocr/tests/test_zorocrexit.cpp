// A program that ends without the application's quit (as a test program or
// a tool ends) while a runner's thread reads or rests with its models: by
// the time the exit tears the runtime's own objects down, the runner's
// thread has ended, and the runtime is not unloaded from under that
// teardown by a thread that lets the models go. Each row ends a program of
// its own (this one, started again) at a moment of a reading, and looks from
// the exit's first step.
#include "zorocrimage_p.h"
#include "zorocrrunner_p.h"
#include "zorocrtesttext.h"
#include "zortesttime.h"

#include "zormodelrunner.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSemaphore>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <dlfcn.h>
#include <unistd.h>

using namespace ZorOcr;

namespace {

constexpr const char *kChildFlag = "--end-at";
// Where the runner's thread is when the program ends.
const QStringList kMoments = { QStringLiteral("reading"), QStringLiteral("resting") };
const QStringList kRunners = { QStringLiteral("foreground"), QStringLiteral("background") };

// The line the model runner writes once a session is made: its runs follow.
constexpr const char *kSessionReady = "ONNX Runtime session ready";

QSemaphore sessionReady;
QSemaphore answered; // the runner may still answer as the program ends
QtMessageHandler previousHandler = nullptr;
ZorOcrRunner *endingRunner = nullptr;

bool runtimeLoaded()
{
    void *handle = dlopen("libonnxruntime.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// The exit's first step (registered last): the runner's thread is gone, and
// a thread letting the models go, as a runner's idle wait does, leaves the
// runtime for the exit's own teardown.
void lookAtTheExit()
{
    bool clean = true;
    if (endingRunner->isRunning()) {
        std::fprintf(stderr, "the runner's thread still ran as the program's exit began\n");
        clean = false;
    }
    std::thread([] { ZorModelRunner::getInstance()->releaseSessions(); }).join();
    if (!runtimeLoaded()) {
        std::fprintf(stderr, "the runtime was unloaded while the program's exit ran\n");
        clean = false;
    }
    std::fflush(stderr);
    if (!clean)
        ::_exit(3);
    std::fprintf(stderr, "the exit found the runner ended and the runtime loaded\n");
}

void noteSessionReady(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String(kSessionReady)))
        sessionReady.release();
    // The reading's own lines stay out of what the child tells the test.
    if (type != QtDebugMsg && type != QtInfoMsg && previousHandler)
        previousHandler(type, context, message);
}

// The program of a row: a reading of a large picture, the program ending
// once the runner's thread has reached `moment`. 0 once main returns; 2 when
// the moment never came.
int endDuringReading(int argc, char **argv, const QString &runnerName, const QString &moment)
{
    QCoreApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(&noteSessionReady);
    const ModelParams files = getModelParams(QStringLiteral("en-us"));
    ZorOcrRunner::Params task;
    // Detection reads a screen's picture in many tiles: the runtime still
    // runs as the program ends. A resting runner has read its picture
    // whole, which a small one makes quick on a busy machine (the
    // background runner yields to everything else).
    task.pixels = moment == QLatin1String("reading") ? QImage(3840, 2160, QImage::Format_RGB888)
                                                     : QImage(960, 540, QImage::Format_RGB888);
    task.pixels.fill(Qt::white);
    task.image = toCVMat(task.pixels);
    task.params.lang = QStringLiteral("en-us");
    task.params.background = runnerName == QLatin1String("background");
    task.params.detParams.modelPath = ZorOcrTestText::modelPath(files.detModelFileName);
    task.params.recParams.modelPath = ZorOcrTestText::modelPath(files.recModelFileName);
    task.mode = DetLayoutRec;
    ZorOcrRunner *runner = ZorOcrRunner::instanceFor(task.params);
    QObject::connect(runner, &ZorOcrRunner::sigDetLayoutRecFinished, runner, [] { answered.release(); },
                     Qt::DirectConnection);
    if (runner->submitTask(task).isEmpty())
        return 2;
    QSemaphore &reached = moment == QLatin1String("reading") ? sessionReady : answered;
    if (!reached.tryAcquire(1, zorTestCeiling(120000))) {
        std::fprintf(stderr, "the reading never reached the moment \"%s\"\n", qPrintable(moment));
        return 2;
    }
    if (!runtimeLoaded()) {
        std::fprintf(stderr, "the runtime is not loaded while the reading uses it\n");
        return 2;
    }
    endingRunner = runner;
    std::atexit(&lookAtTheExit);
    std::fprintf(stderr, "ending while %s\n", qPrintable(moment));
    return 0;
}

} // namespace

class TestZorOcrExit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void programEndsCleanly_data();
    void programEndsCleanly();
};

void TestZorOcrExit::programEndsCleanly_data()
{
    QTest::addColumn<QString>("runner");
    QTest::addColumn<QString>("moment");
    for (const QString &runner : kRunners) {
        for (const QString &moment : kMoments)
            QTest::newRow(qPrintable(runner + QLatin1Char(' ') + moment)) << runner << moment;
    }
}

void TestZorOcrExit::programEndsCleanly()
{
    QFETCH(QString, runner);
    QFETCH(QString, moment);
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QCoreApplication::applicationFilePath(), { QLatin1String(kChildFlag), runner, moment });
    QVERIFY2(program.waitForStarted(zorTestCeiling(10000)), qPrintable(program.errorString()));
    const bool ended = program.waitForFinished(zorTestCeiling(180000));
    const QString output = QString::fromLocal8Bit(program.readAll());
    if (!ended) {
        program.kill();
        program.waitForFinished(-1);
    }
    QVERIFY2(ended, qPrintable(QStringLiteral("the program did not end:\n%1").arg(output)));
    QVERIFY2(program.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("the program was ended by signal %1 (%2) as it ended while %3:\n%4")
                            .arg(program.exitCode())
                            .arg(QString::fromLocal8Bit(strsignal(program.exitCode())), moment, output)));
    QVERIFY2(program.exitCode() == 0, qPrintable(QStringLiteral("exit code %1:\n%2").arg(program.exitCode()).arg(output)));
    QVERIFY2(output.contains(QStringLiteral("ending while ") + moment), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("the exit found the runner ended and the runtime loaded")), qPrintable(output));
}

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0)
        return endDuringReading(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    TestZorOcrExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zorocrexit.moc"
