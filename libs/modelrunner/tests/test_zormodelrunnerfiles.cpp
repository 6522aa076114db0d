// A model run writes no file: not in the home (the runtime's telemetry keeps
// a device id and an event store under ~/.cache), not in the temporary folder
// (its session files) and not in the working folder. The home, temporary and
// working folders are the test's own, listed before and after one reading;
// they are set before the runtime is loaded, which happens with the first run.

#include "zormodelrunner.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

class TestZorModelRunnerFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void oneReadingWritesNothing_data();
    void oneReadingWritesNothing();

private:
    QTemporaryDir m_root;
    QString m_startFolder;
    QMap<QString, QStringList> m_before;
};

void TestZorModelRunnerFiles::initTestCase()
{
    QVERIFY(m_root.isValid());
    for (const char *folder : {"home", "temp", "work"})
        QVERIFY(QDir(m_root.path()).mkpath(QString::fromLatin1(folder)));
    qputenv("HOME", QFile::encodeName(m_root.filePath(QStringLiteral("home"))));
    qunsetenv("XDG_CACHE_HOME");
    qputenv("TMPDIR", QFile::encodeName(m_root.filePath(QStringLiteral("temp"))));
    m_startFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_root.filePath(QStringLiteral("work"))));
    for (const char *folder : {"home", "temp", "work"})
        m_before.insert(QString::fromLatin1(folder), filesBelow(m_root.filePath(QString::fromLatin1(folder))));

    ZorModelRunner::Params params;
    params.modelPath = QStringLiteral(ZORBEL_TEST_DATA_DIR "/doubler.onnx");
    ZorModelTensor set;
    set.addData({3}, QVector<float>{1.f, 2.f, 3.f});
    params.inputTensors = {set};
    QCOMPARE(ZorModelRunner::getInstance()->inference(params).outputTensors.size(), 1);
    ZorModelRunner::getInstance()->releaseSessions();
}

void TestZorModelRunnerFiles::cleanupTestCase()
{
    QDir::setCurrent(m_startFolder);
}

void TestZorModelRunnerFiles::oneReadingWritesNothing_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("home") << "home";
    QTest::newRow("temporary folder") << "temp";
    QTest::newRow("working folder") << "work";
}

void TestZorModelRunnerFiles::oneReadingWritesNothing()
{
    QFETCH(QString, folder);
    const QString joined = QStringLiteral("\n");
    QCOMPARE(filesBelow(m_root.filePath(folder)).join(joined), m_before.value(folder).join(joined));
}

QTEST_GUILESS_MAIN(TestZorModelRunnerFiles)
#include "test_zormodelrunnerfiles.moc"
