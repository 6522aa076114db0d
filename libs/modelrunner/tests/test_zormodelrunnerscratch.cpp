// The runtime's scratch folder is set once, before any thread starts: a
// thread making temporary files while recognitions start and stop never
// sees the temporary folder move, and none of its files goes while open.
#include "zorfileutils.h"
#include "zormodelrunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtTest>

#include <atomic>
#include <deque>
#include <memory>
#include <thread>

#include <sys/stat.h>

namespace {

ZorModelRunner::Params doublerCall()
{
    ZorModelRunner::Params params;
    params.modelPath = QStringLiteral(ZORBEL_TEST_DATA_DIR "/doubler.onnx");
    ZorModelTensor set;
    set.addData({qint64(3)}, QVector<float>{1.f, 2.f, 3.f});
    params.inputTensors = {set};
    return params;
}

} // namespace

class TestZorModelRunnerScratch : public QObject
{
    Q_OBJECT
private slots:
    void otherThreadsTemporaryFilesAreUntouched();
};

void TestZorModelRunnerScratch::otherThreadsTemporaryFilesAreUntouched()
{
    const QByteArray folder = qgetenv("TMPDIR");
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> moved{0};
    std::atomic<int> made{0};
    std::atomic<int> deletedWhileOpen{0};
    std::thread other([&] {
        std::deque<std::unique_ptr<QTemporaryFile>> open;
        while (!stop.load()) {
            ++reads;
            if (qgetenv("TMPDIR") != folder)
                ++moved;
            auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/other-XXXXXX"));
            // Named at once: an unnamed file (O_TMPFILE) is in no folder.
            if (file->open() && !file->fileName().isEmpty() && file->write("x") == 1 && file->flush()) {
                ++made;
                open.push_back(std::move(file));
            }
            for (auto it = open.begin(); it != open.end();) {
                struct stat info;
                if (::fstat((*it)->handle(), &info) == 0 && info.st_nlink == 0) {
                    ++deletedWhileOpen;
                    it = open.erase(it);
                } else {
                    ++it;
                }
            }
            while (open.size() > 20)
                open.pop_front();
        }
    });
    ZorModelRunner *runner = ZorModelRunner::getInstance();
    for (int i = 0; i < 200; ++i) {
        const ZorModelRunner::Result result = runner->inference(doublerCall());
        QCOMPARE(result.outputTensors.size(), 1);
        runner->releaseSessions();
    }
    stop = true;
    other.join();
    QVERIFY(made.load() > 0);
    QVERIFY2(moved.load() == 0, qPrintable(QStringLiteral("the temporary folder moved in %1 of %2 reads")
                                               .arg(moved.load()).arg(reads.load())));
    QVERIFY2(deletedWhileOpen.load() == 0, qPrintable(QStringLiteral("%1 of %2 files deleted while open")
                                                          .arg(deletedWhileOpen.load()).arg(made.load())));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    // As the program's main() does, while this is the only thread.
    useOwnScratchFolder();
    TestZorModelRunnerScratch test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zormodelrunnerscratch.moc"
