// The screenshot and area histories over real files and a real local store,
// and the dialog that clears them.

#include "clearrecorddialog.h"
#include "historyshot.h"
#include "historyshotareas.h"
#include "pinwindowroute.h"
#include "threadworker.h"
#include "zordialoganswer.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"
#include "zortesttime.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

QVariantMap record(int n)
{
    return {{QStringLiteral("BgLayer"), QByteArray::number(n)},
            {QStringLiteral("mark"), QByteArray()},
            {QStringLiteral("sect"), QByteArray("s") + QByteArray::number(n)}};
}

QStringList recordFiles()
{
    return QDir(HistoryShot::folder()).entryList(QDir::Files, QDir::Name);
}

// Holds the next write task of the history as it starts, until opened; lets
// it go when it goes, so no thread is left waiting after a failed test.
class TaskGate
{
public:
    TaskGate()
    {
        HistoryShot::setTaskStartHook([this] {
            if (!m_armed.testAndSetOrdered(1, 0))
                return;
            m_held.release();
            m_gate.acquire();
        });
    }
    ~TaskGate()
    {
        open();
        HistoryShot::setTaskStartHook(nullptr);
    }
    bool holds() const { return m_held.available() > 0; }
    void open()
    {
        if (m_opened.testAndSetOrdered(0, 1))
            m_gate.release();
    }

private:
    QAtomicInt m_armed{1};
    QAtomicInt m_opened{0};
    QSemaphore m_held;
    QSemaphore m_gate;
};

class CountingRoute : public PinWindowRoute
{
public:
    void removeAllHistoryPinWindowRecord() override { ++historyCalls; }
    void removeAllPinWindowOnScreen() override { ++onScreenCalls; }
    int historyCalls = 0;
    int onScreenCalls = 0;
};

} // namespace

class TestHistoryStores : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keepsTheNewestRecords_data();
    void keepsTheNewestRecords();
    void offKeepsNothing();
    void pushesInOneMillisecondKeepTwoFiles();
    void foreignFilesAreNotListedButCleared();
    void recordsArePrivate();
    void linkedHistoryFolderIsLeftAlone();
    void damagedFilesReadEmpty_data();
    void damagedFilesReadEmpty();
    void failedWriteIsNotListed();
    void pendingRecordAnswersFromMemory();
    void recordBytesMatchTheFixture();
    void taskHeldWhileTheHistoryGoes_data();
    void taskHeldWhileTheHistoryGoes();

    void areaEntries_data();
    void areaEntries();
    void loweredAreaLimitPrunesAtNextPush();
    void areaClearRemovesTheKey();
    void corruptAreaListReadsEmpty();
    void newestAreaRect();

    void clearWithNothingCheckedClearsNothing();
    void clearChecked_data();
    void clearChecked();

private:
    void restart();
    QTemporaryDir m_home;
    qint64 m_now = 1700000000000;
};

void TestHistoryStores::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
    QCoreApplication::setApplicationName(QStringLiteral("Zorbel"));
    LocalStorage.init(m_home.filePath(QStringLiteral("local.ini")));
    HistoryShot::setClock([this] { return m_now; });
}

void TestHistoryStores::init()
{
    gSet.screenshotMaxHistoryScreenshotCount = 100;
    gSet.screenshotMaxHistoryScreenshotAreasCount = 100;
    HistoryShot::instance()->clear();
    HistoryShotAreas::instance()->clear();
    restart();
}

void TestHistoryStores::cleanup()
{
    PinWindowRoute::release();
}

// A new process: both histories built again from the folder and the store.
void TestHistoryStores::restart()
{
    HistoryShot::release();
    HistoryShotAreas::release();
}

void TestHistoryStores::keepsTheNewestRecords_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("pushed"); // 0: empty
    QTest::newRow("0 is the oldest kept") << 0 << 3;
    QTest::newRow("2 is the newest") << 2 << 5;
    QTest::newRow("-1 is the newest") << -1 << 5;
    QTest::newRow("-3 is the oldest") << -3 << 3;
    QTest::newRow("-4 is before the oldest") << -4 << 0;
    QTest::newRow("3 is past the newest") << 3 << 0;
}

void TestHistoryStores::keepsTheNewestRecords()
{
    QFETCH(int, index);
    QFETCH(int, pushed);
    gSet.screenshotMaxHistoryScreenshotCount = 3;
    for (int i = 1; i <= 5; ++i) {
        m_now += 10;
        HistoryShot::instance()->push(record(i));
    }
    HistoryShot::instance()->waitForWrites();
    QCOMPARE(recordFiles().size(), 3);
    QCOMPARE(HistoryShot::instance()->getData(index), pushed ? record(pushed) : QVariantMap());
    // The same from the files alone, written within one clock tick.
    const QDateTime tick = QDateTime::currentDateTime();
    for (const QString &name : recordFiles()) {
        QFile file(QDir(HistoryShot::folder()).filePath(name));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(tick, QFileDevice::FileModificationTime));
    }
    restart();
    QCOMPARE(HistoryShot::instance()->size(), 3);
    QCOMPARE(HistoryShot::instance()->getData(index), pushed ? record(pushed) : QVariantMap());
}

void TestHistoryStores::offKeepsNothing()
{
    HistoryShot::instance()->push(record(1));
    HistoryShot::instance()->waitForWrites();
    gSet.screenshotMaxHistoryScreenshotCount = 0;
    QCOMPARE(HistoryShot::instance()->getData(-1), QVariantMap());
    HistoryShot::instance()->push(record(2));
    HistoryShot::instance()->waitForWrites();
    QCOMPARE(recordFiles(), QStringList());
}

void TestHistoryStores::pushesInOneMillisecondKeepTwoFiles()
{
    HistoryShot::instance()->push(record(1));
    HistoryShot::instance()->push(record(2));
    HistoryShot::instance()->waitForWrites();
    QCOMPARE(recordFiles(), QStringList({QStringLiteral("%1.his").arg(m_now), QStringLiteral("%1.his").arg(m_now + 1)}));
    QCOMPARE(HistoryShot::instance()->getData(0), record(1));
    QCOMPARE(HistoryShot::instance()->getData(1), record(2));
}

void TestHistoryStores::foreignFilesAreNotListedButCleared()
{
    HistoryShot::instance()->push(record(1));
    HistoryShot::instance()->waitForWrites();
    QFile foreign(QDir(HistoryShot::folder()).filePath(QStringLiteral("notes.txt")));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write("x");
    foreign.close();
    restart();
    QCOMPARE(HistoryShot::instance()->size(), 1);
    HistoryShot::instance()->clear();
    QVERIFY(!foreign.exists());
    QCOMPARE(HistoryShot::instance()->size(), 0);
}

void TestHistoryStores::recordsArePrivate()
{
    // An existing folder open to others is closed at first use.
    HistoryShot::release();
    QDir().mkpath(HistoryShot::folder());
    QVERIFY(::chmod(QFile::encodeName(HistoryShot::folder()).constData(), 0755) == 0);
    HistoryShot::instance()->push(record(1));
    HistoryShot::instance()->waitForWrites();
    QCOMPARE(modeOf(HistoryShot::folder()), 0700);
    QCOMPARE(recordFiles().size(), 1);
    QCOMPARE(modeOf(QDir(HistoryShot::folder()).filePath(recordFiles().value(0))), 0600);
}

// A History folder that is a link (put there by another program) is left
// alone: nothing is made, written or removed in its target.
void TestHistoryStores::linkedHistoryFolderIsLeftAlone()
{
    HistoryShot::release();
    const QString history = QFileInfo(HistoryShot::folder()).absolutePath();
    QTemporaryDir outside;
    QVERIFY(QDir(history).removeRecursively());
    QVERIFY(QFile::link(outside.path(), history));
    HistoryShot::instance()->push(record(1));
    HistoryShot::instance()->waitForWrites();
    const QStringList made = QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    HistoryShot::release();
    QVERIFY(QFile::remove(history));
    QCOMPARE(made, QStringList());
}

void TestHistoryStores::damagedFilesReadEmpty_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray whole = HistoryShot::serialize(record(1));
    QTest::newRow("truncated") << whole.left(whole.size() - 3);
    QTest::newRow("claims 2^31 entries") << QByteArray::fromHex("80000000") + whole.mid(4);
    QTest::newRow("empty") << QByteArray();
}

void TestHistoryStores::damagedFilesReadEmpty()
{
    QFETCH(QByteArray, bytes);
    QDir().mkpath(HistoryShot::folder());
    QFile file(QDir(HistoryShot::folder()).filePath(QStringLiteral("1000.his")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    restart();
    QCOMPARE(HistoryShot::instance()->size(), 1);
    QCOMPARE(HistoryShot::instance()->getData(-1), QVariantMap());
}

void TestHistoryStores::failedWriteIsNotListed()
{
    // A plain file where the folder should be: nothing can be written.
    HistoryShot::instance()->clear();
    HistoryShot::release();
    QDir().mkpath(QFileInfo(HistoryShot::folder()).path());
    QFile blocker(HistoryShot::folder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    HistoryShot::instance()->push(record(1));
    HistoryShot::instance()->waitForWrites();
    QCOMPARE(HistoryShot::instance()->size(), 0);
    QCOMPARE(HistoryShot::instance()->getData(-1), QVariantMap());
    QVERIFY(blocker.remove());
}

void TestHistoryStores::pendingRecordAnswersFromMemory()
{
    // Not yet written (the write waits for the event loop), already readable.
    HistoryShot::instance()->push(record(7));
    QCOMPARE(HistoryShot::instance()->getData(-1), record(7));
    QCOMPARE(recordFiles(), QStringList());
    ZOR_TRY_COMPARE(recordFiles().size(), 1);
    QCOMPARE(HistoryShot::instance()->getData(-1), record(7));
}

void TestHistoryStores::recordBytesMatchTheFixture()
{
    QFile fixture(QStringLiteral(ZORBEL_TEST_DATA_DIR "/history-record.his"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray expected = fixture.readAll();
    QCOMPARE(HistoryShot::serialize(record(1)).toHex(), expected.toHex());
    QCOMPARE(HistoryShot::deserialize(expected), record(1));
}

void TestHistoryStores::taskHeldWhileTheHistoryGoes_data()
{
    QTest::addColumn<QStringList>("meanwhile"); // what the GUI thread does while the task is held
    QTest::addColumn<QList<int>>("kept");       // the records found afterwards
    QTest::newRow("released") << QStringList{"release"} << QList<int>{1};
    QTest::newRow("waited for") << QStringList{"wait"} << QList<int>{1};
    QTest::newRow("cleared, then released") << QStringList{"clear", "release"} << QList<int>{};
    QTest::newRow("another pushed, then released") << QStringList{"push", "release"} << QList<int>{1, 2};
    QTest::newRow("released, then a new history pushed to")
        << QStringList{"release", "push", "wait"} << QList<int>{1, 2};
}

// A write task that has started when the GUI thread lets the history go (or
// writes, or clears it) finds nothing of it afterwards: what was pushed is
// written once, whole, and the task ends.
void TestHistoryStores::taskHeldWhileTheHistoryGoes()
{
    QFETCH(QStringList, meanwhile);
    QFETCH(QList<int>, kept);
    TaskGate gate;
    HistoryShot::instance()->push(record(1));
    ZOR_TRY_VERIFY(gate.holds());
    int pushed = 1;
    for (const QString &step : meanwhile) {
        if (step == QLatin1String("push")) {
            m_now += 10;
            HistoryShot::instance()->push(record(++pushed));
        } else if (step == QLatin1String("wait")) {
            HistoryShot::instance()->waitForWrites();
        } else if (step == QLatin1String("clear")) {
            HistoryShot::instance()->clear();
        } else {
            HistoryShot::release();
        }
    }
    gate.open();
    ZOR_TRY_COMPARE(ThreadWorker::pendingSaveCount(), 0);
    HistoryShot::instance()->waitForWrites();
    QCOMPARE(recordFiles().size(), kept.size());
    restart();
    QCOMPARE(HistoryShot::instance()->size(), kept.size());
    for (int i = 0; i < kept.size(); ++i)
        QCOMPARE(HistoryShot::instance()->getData(i), record(kept.at(i)));
}

void TestHistoryStores::areaEntries_data()
{
    QTest::addColumn<QList<QByteArray>>("pushes");
    QTest::addColumn<QList<QByteArray>>("kept");
    QTest::newRow("A,A") << QList<QByteArray>{"A", "A"} << QList<QByteArray>{"A"};
    QTest::newRow("A,B,A") << QList<QByteArray>{"A", "B", "A"} << QList<QByteArray>{"A", "B", "A"};
}

void TestHistoryStores::areaEntries()
{
    QFETCH(QList<QByteArray>, pushes);
    QFETCH(QList<QByteArray>, kept);
    for (const QByteArray &entry : pushes)
        HistoryShotAreas::instance()->push(entry);
    restart();
    QCOMPARE(HistoryShotAreas::instance()->size(), kept.size());
    for (int i = 0; i < kept.size(); ++i)
        QCOMPARE(HistoryShotAreas::instance()->getData(i), kept.at(i));
    QCOMPARE(HistoryShotAreas::instance()->getData(-1), kept.last());
    QCOMPARE(HistoryShotAreas::instance()->getData(kept.size()), QByteArray());
}

void TestHistoryStores::loweredAreaLimitPrunesAtNextPush()
{
    for (const char *entry : {"A", "B", "C", "D"})
        HistoryShotAreas::instance()->push(entry);
    gSet.screenshotMaxHistoryScreenshotAreasCount = 2;
    QCOMPARE(HistoryShotAreas::instance()->size(), 4);
    HistoryShotAreas::instance()->push("E");
    QCOMPARE(HistoryShotAreas::instance()->size(), 2);
    QCOMPARE(HistoryShotAreas::instance()->getData(0), QByteArray("D"));
    QCOMPARE(HistoryShotAreas::instance()->getData(1), QByteArray("E"));
}

void TestHistoryStores::areaClearRemovesTheKey()
{
    HistoryShotAreas::instance()->push("A");
    QVERIFY(LocalStorage.contains(QStringLiteral("HistoryShotRectDatas")));
    HistoryShotAreas::instance()->clear();
    QVERIFY(!LocalStorage.contains(QStringLiteral("HistoryShotRectDatas")));
    restart();
    QCOMPARE(HistoryShotAreas::instance()->size(), 0);
}

void TestHistoryStores::corruptAreaListReadsEmpty()
{
    // Claims 2^31 entries, holds one byte.
    LocalStorage.set(QStringLiteral("HistoryShotRectDatas"), QByteArray::fromHex("8000000041"));
    restart();
    QCOMPARE(HistoryShotAreas::instance()->size(), 0);
    HistoryShotAreas::instance()->push("B");
    restart();
    QCOMPARE(HistoryShotAreas::instance()->size(), 1);
    QCOMPARE(HistoryShotAreas::instance()->getData(-1), QByteArray("B"));
}

void TestHistoryStores::newestAreaRect()
{
    QCOMPARE(HistoryShotAreas::instance()->newestRect(), QRect());
    QByteArray entry;
    QDataStream stream(&entry, QIODevice::WriteOnly);
    stream << quint32(1) << QStringLiteral("rect") << QVariant(QRectF(10, 20, 100, 50));
    HistoryShotAreas::instance()->push(entry);
    QCOMPARE(HistoryShotAreas::instance()->newestRect(), QRect(10, 20, 100, 50));
}

void TestHistoryStores::clearWithNothingCheckedClearsNothing()
{
    HistoryShot::instance()->push(record(1));
    HistoryShotAreas::instance()->push("A");
    ClearRecordDialog::showDialog(nullptr);
    ClearRecordDialog *dialog = ClearRecordDialog::current();
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), QStringLiteral("DigClearRecord"));
    QCOMPARE(dialog->size(), QSize(368, 337));
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("btnClear"))->property("DangerButton").toString(),
             QStringLiteral("1"));
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QVERIFY(QDir().mkpath(artifacts));
    QVERIFY(dialog->grab().save(QDir(artifacts).filePath(QStringLiteral("clear-record-dialog.png"))));
    for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
        box->setChecked(false);
    QString message;
    zorAnswerNextDialog([&message](QDialog *box) {
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text().contains(QLatin1String("record")))
                message = label->text();
        }
        box->accept();
    });
    dialog->findChild<QPushButton *>(QStringLiteral("btnClear"))->click();
    QCOMPARE(message, QStringLiteral("Please select the record to be deleted"));
    QCOMPARE(ClearRecordDialog::current(), dialog);
    QCOMPARE(HistoryShot::instance()->size(), 1);
    QCOMPARE(HistoryShotAreas::instance()->size(), 1);
    // One at a time.
    ClearRecordDialog::showDialog(nullptr);
    QCOMPARE(ClearRecordDialog::current(), dialog);
    delete dialog;
    QCOMPARE(ClearRecordDialog::current(), nullptr);
}

void TestHistoryStores::clearChecked_data()
{
    QTest::addColumn<QStringList>("checked"); // empty: as the dialog opens
    QTest::addColumn<int>("historyCalls");
    QTest::addColumn<int>("onScreenCalls");
    QTest::addColumn<bool>("historiesKept");
    QTest::newRow("as opened") << QStringList() << 1 << 0 << false;
    QTest::newRow("only the pins on screen") << QStringList{QStringLiteral("cboxClearPinOnScreen")} << 0 << 1 << true;
}

void TestHistoryStores::clearChecked()
{
    QFETCH(QStringList, checked);
    QFETCH(int, historyCalls);
    QFETCH(int, onScreenCalls);
    QFETCH(bool, historiesKept);
    auto *route = new CountingRoute;
    PinWindowRoute::registerInstance(route);
    HistoryShot::instance()->push(record(1));
    HistoryShotAreas::instance()->push("A");
    ClearRecordDialog::showDialog(nullptr);
    QPointer<ClearRecordDialog> dialog = ClearRecordDialog::current();
    if (!checked.isEmpty()) {
        for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
            box->setChecked(checked.contains(box->objectName()));
    }
    zorAnswerNextDialog([](QDialog *box) { box->accept(); });
    dialog->findChild<QPushButton *>(QStringLiteral("btnClear"))->click();
    QCOMPARE(route->historyCalls, historyCalls);
    QCOMPARE(route->onScreenCalls, onScreenCalls);
    HistoryShot::instance()->waitForWrites();
    QCOMPARE(HistoryShot::instance()->size(), historiesKept ? 1 : 0);
    QCOMPARE(recordFiles().size(), historiesKept ? 1 : 0);
    QCOMPARE(HistoryShotAreas::instance()->size(), historiesKept ? 1 : 0);
    ZOR_TRY_VERIFY(!dialog);
}

QTEST_MAIN(TestHistoryStores)
#include "test_historystores.moc"
