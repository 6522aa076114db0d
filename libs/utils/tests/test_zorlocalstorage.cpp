#include "zorlocalstorage.h"
#include "zorsavefile.h"

#include <QColor>
#include <QLine>
#include <QUuid>
#include <QDateTime>
#include <QCryptographicHash>
#include <QtTest>

#include "zoreventloopstallprobe.h"
#include "zorprivatemounts.h"
#include "zorbindfsmount.h"
#include "zortesttime.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <cstdio>
#include <thread>
#include <vector>
#include <dlfcn.h>
#include <malloc.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Qt's queued calls as this program makes them, their kinds recorded while
// a test counts them, then handed on to Qt Core.
namespace {
std::atomic<bool> gCountingQueuedCalls{false};
std::atomic<int> gBlockingQueuedCalls{0};
} // namespace

bool QMetaObject::invokeMethodImpl(QObject *object, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type, void *ret)
{
    using Impl = bool (*)(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *);
    static const auto qtCore = reinterpret_cast<Impl>(
        dlsym(RTLD_NEXT, "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv"));
    if (gCountingQueuedCalls && type == Qt::BlockingQueuedConnection)
        ++gBlockingQueuedCalls;
    return qtCore(object, slot, type, ret);
}

// Before main(), while the process has one thread.
[[maybe_unused]] const bool kOwnMounts = ZorPrivateMounts::enter();

namespace {

// Bytes as QDataStream writes the given values in order, at a given version.
template <typename... Values>
QByteArray streamedAt(int version, const Values &...values)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(version);
    (stream << ... << values);
    return bytes;
}

template <typename... Values>
QByteArray streamed(const Values &...values)
{
    return streamedAt(QDataStream::Qt_DefaultCompiledVersion, values...);
}

// The head of a streamed QVariant of the given type.
QByteArray variantHead(QMetaType::Type type) { return streamed(quint32(type), qint8(0)); }

// A value line of the store's INI file: the variant form QSettings reads
// with Qt's variant reader, every payload byte escaped.
QByteArray iniVariantLine(const QByteArray &key, const QByteArray &payload)
{
    QByteArray line = key + "=@Variant(";
    for (const char byte : payload)
        line += "\\x" + QByteArray::number(uchar(byte), 16);
    return line + ')';
}

// Counts the times a file is put in place by a rename (every checked write
// of the store ends so) in one folder.
class ZorRenameCounter
{
public:
    ZorRenameCounter(const QString &folder, const QString &name) : m_name(QFile::encodeName(name))
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~ZorRenameCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isValid() const { return m_fd >= 0; }
    int count()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                return m_count;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0 && m_name == event->name)
                    ++m_count;
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    int m_count = 0;
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// As another program writes the store file.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Runs the event loop for ms, as the program does between a user's clicks.
void idle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < zorTestCeiling(ms))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the event loop until done() holds, for ms at most: the program going
// on with no further call until the state it waits for is there.
void idleUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < zorTestCeiling(ms))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // What the store told on its way there is said before the kill.
    QCoreApplication::processEvents();
}

} // namespace

class TestZorLocalStorage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void changeBeforeExitIsWritten_data();
    void changeBeforeExitIsWritten();
    void changeRefusedByAFullDiskIsWrittenLater();
    void cleanup();
    void uninitializedStoreIsNeutral();
    void getSetRemove();
    void valuesSurviveAReload();
    void byteForms_data();
    void byteForms();
    void brokenBytesReadEmpty_data();
    void brokenBytesReadEmpty();
    void unreadableIniValuesAreDropped_data();
    void unreadableIniValuesAreDropped();
    void variantIniValuesSurvive_data();
    void variantIniValuesSurvive();
    void saveReportsWriteFailure();
    void saveWaitsWithoutQtsBlockingCall();
    void everyLaterReadIsChecked_data();
    void everyLaterReadIsChecked();
    void killedProgramsLeaveOneScratchCopy();
    void writesPerBurst_data();
    void writesPerBurst();
    void unwrittenKeysHoldAChangeUntilItIsWritten();
    void savedChangeSurvivesAKillAfterItsWrite();
    void changeAndSaveBeforeQuitIsWritten();
    void noStallWhileSettingsChange();
    void valuesReadBackWhileTheWriterSyncs();
    void othersChangesReadBackAfterTheNextWrite();
    void changeWaitingForTheDiskOutlivesOthersChanges();
    void removalRefusedByAFullDiskStaysRemoved();
    void contract_data();
    void contract();
    void tempSwappedForALinkIsNeverWrittenThrough();
    void writesLeaveTheHeapFlat_data();
    void writesLeaveTheHeapFlat();

private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath("LocalStorage.data"); }
};

void TestZorLocalStorage::init()
{
    QVERIFY(m_dir.isValid());
    for (const QString &name : QDir(m_dir.path()).entryList({"*LocalStorage.data*"}, QDir::Files | QDir::Hidden))
        QFile::remove(m_dir.filePath(name));
}

void TestZorLocalStorage::cleanup() {}

void TestZorLocalStorage::uninitializedStoreIsNeutral()
{
    ZorLocalStorage store;
    QTest::ignoreMessage(QtWarningMsg, "[ZorLocalStorage::get] LocalStorage not initialized, please call init() first.");
    QCOMPARE(store.get("k", 7), QVariant(7));
    QTest::ignoreMessage(QtWarningMsg, "[ZorLocalStorage::contains] LocalStorage not initialized, please call init() first.");
    QVERIFY(!store.contains("k"));
    QTest::ignoreMessage(QtWarningMsg, "ZorLocalStorage not initialized, please call init() first.");
    store.set("k", 1);
    QTest::ignoreMessage(QtWarningMsg, "ZorLocalStorage not initialized, please call init() first.");
    QVERIFY(!store["k"].isValid());
}

void TestZorLocalStorage::getSetRemove()
{
    ZorLocalStorage store;
    store.init(path());
    QCOMPARE(store.get("absent", "fallback"), QVariant("fallback"));
    QVERIFY(!store["absent"].isValid());

    store.set("AutoSave.FailureDialog.DontAskAgain", true);
    QCOMPARE(store.get("AutoSave.FailureDialog.DontAskAgain").toBool(), true);   // before any save

    store.set("Tutorial/UsedFeatures", QStringList{"pin", "ocr"});
    store.set("Tutorial/Step", 3);
    store.set("TutorialOther", 1);
    store.remove("Tutorial");
    QVERIFY(!store.contains("Tutorial/UsedFeatures"));
    QVERIFY(!store.contains("Tutorial/Step"));
    QVERIFY(store.contains("TutorialOther"));
}

void TestZorLocalStorage::valuesSurviveAReload()
{
    {
        ZorLocalStorage store;
        store.init(path());
        store.set("devID", "{00000000-0000-0000-0000-000000000001}");
        store.set("Tutorial/UsedFeatures", QStringList{"pin"});
        store.save();
    }
    QFile file(path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("[Tutorial]"));

    ZorLocalStorage again;
    again.init(path());
    QCOMPARE(again.get("devID").toString(), QString("{00000000-0000-0000-0000-000000000001}"));
    QCOMPARE(again.get("Tutorial/UsedFeatures").toStringList(), QStringList{"pin"});
}

void TestZorLocalStorage::byteForms_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::newRow("empty") << QVariantMap();
    QTest::newRow("flat") << QVariantMap{{"Pos", QPointF(1.5, 2)}, {"ItemID", 42}, {"Text", "héllo"}};
    QTest::newRow("nested") << QVariantMap{{"inner", QVariantMap{{"a", QVariantList{1, "two", 3.0}}}},
                                           {"list", QVariantList{QVariantMap{{"x", 1}}}}};
    QTest::newRow("numbers") << QVariantMap{{"bool", true}, {"uint", 7u}, {"long", -(Q_INT64_C(1) << 40)},
                                            {"ulong", Q_UINT64_C(1) << 63}, {"float", 1.5f}, {"char", QChar(0x263a)}};
    QTest::newRow("text and bytes") << QVariantMap{{"null text", QString()}, {"bytes", QByteArray("\0\xff", 2)},
                                                   {"texts", QStringList{"a", "", "c"}}, {"invalid", QVariant()}};
    QTest::newRow("geometry") << QVariantMap{{"rect", QRect(-1, 2, 30, 40)}, {"rectF", QRectF(0.5, 1, 2, 3)},
                                             {"size", QSize(3, 4)}, {"sizeF", QSizeF(1.5, 2)},
                                             {"line", QLine(1, 2, 3, 4)}, {"lineF", QLineF(0, 0.5, 1, 1)},
                                             {"point", QPoint(-5, 6)}};
    QTest::newRow("colour, id, hash") << QVariantMap{
        {"colour", QColor(10, 20, 30, 40)}, {"id", QUuid("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}")},
        {"hash", QVariantHash{{"k", QVariantList{QColor(Qt::red)}}}}};
}

void TestZorLocalStorage::byteForms()
{
    QFETCH(QVariantMap, map);
    QCOMPARE(toQVariantMap(toQByteArray(map)), map);
    const QVariantList list{map, 1, "x"};
    QCOMPARE(toQVariantList(toQByteArray(list)), list);
}

void TestZorLocalStorage::brokenBytesReadEmpty_data()
{
    QTest::addColumn<QByteArray>("mapBytes");
    QTest::addColumn<QByteArray>("listBytes");
    const QByteArray map = toQByteArray(QVariantMap{{"a", 1}, {"b", "text"}});
    const QByteArray list = toQByteArray(QVariantList{1, "text"});
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("count only") << map.left(4) << list.left(4);
    QTest::newRow("cut in a value") << map.left(map.size() - 3) << list.left(list.size() - 3);
    // A corrupt count must not make the reader reserve gigabytes.
    QTest::newRow("huge count") << QByteArray("\x7f\xff\xff\xff", 4) << QByteArray("\x7f\xff\xff\xff", 4);

    // The same inside a value: every count is checked against the bytes left,
    // at any depth, and types no record holds are refused.
    const auto row = [](const char *name, const QByteArray &value) {
        QTest::newRow(name) << streamed(quint32(1), QString("a")) + value << streamed(quint32(1)) + value;
    };
    row("nested list claims 0x7fffffff", variantHead(QMetaType::QVariantList) + streamed(quint32(0x7fffffff)));
    row("nested map claims 0x7fffffff", variantHead(QMetaType::QVariantMap) + streamed(quint32(0x7fffffff)));
    row("nested hash claims 0x7fffffff", variantHead(QMetaType::QVariantHash) + streamed(quint32(0x7fffffff)));
    row("nested text list claims 0x7fffffff", variantHead(QMetaType::QStringList) + streamed(quint32(0x7fffffff)));
    row("polygon claims 10000000 points",
        variantHead(QMetaType::QPolygon) + streamed(quint32(10000000), qint32(1), qint32(2)));
    row("polygon three levels down claims 0xffffffff points",
        variantHead(QMetaType::QVariantList) + streamed(quint32(1)) + variantHead(QMetaType::QVariantMap)
            + streamed(quint32(1), QString("p")) + variantHead(QMetaType::QPolygonF) + streamed(quint32(0xffffffff)));
    row("text claims more bytes than follow", variantHead(QMetaType::QString) + streamed(quint32(1000000), quint16('a')));
    row("text of an odd byte count", variantHead(QMetaType::QString) + streamed(quint32(3), quint16('a'), quint8(0)));
    row("bytes claim more than follow", variantHead(QMetaType::QByteArray) + streamed(quint32(0x7ffffff0), quint8(1)));
    row("user type", variantHead(QMetaType::User) + streamed(QByteArray("QPainterPath"), qint32(0)));
    QByteArray deep;
    for (int i = 0; i < 100000; ++i)
        deep += variantHead(QMetaType::QVariantList) + streamed(quint32(1));
    row("lists nested 100000 deep", deep + variantHead(QMetaType::Int) + streamed(qint32(1)));
}

void TestZorLocalStorage::brokenBytesReadEmpty()
{
    QFETCH(QByteArray, mapBytes);
    QFETCH(QByteArray, listBytes);
    QVERIFY(toQVariantMap(mapBytes).isEmpty());
    QVERIFY(toQVariantList(listBytes).isEmpty());
}

void TestZorLocalStorage::unreadableIniValuesAreDropped_data()
{
    QTest::addColumn<QByteArray>("line");
    // QSettings reads the variant form at stream version 4.0 (no null flag) as
    // soon as it parses the file, whatever quoting or escaping spells it.
    const auto v4 = [](auto... values) { return streamedAt(QDataStream::Qt_4_0, values...); };
    const QByteArray polygon = v4(quint32(QMetaType::QPolygon), quint32(10000000), qint32(1), qint32(2));
    const QByteArray hugePolygon = v4(quint32(QMetaType::QPolygon), quint32(0xffffffff));
    const QByteArray nestedList = v4(quint32(QMetaType::QVariantList), quint32(1), quint32(QMetaType::QVariantList),
                                     quint32(0x7fffffff));
    const QByteArray polygonInMap = v4(quint32(QMetaType::QVariantMap), quint32(1), QString("p")) + hugePolygon;
    QTest::newRow("polygon claims 10000000 points") << iniVariantLine("bad", polygon);
    QTest::newRow("polygon claims 0xffffffff points") << iniVariantLine("bad", hugePolygon);
    QTest::newRow("nested list claims 0x7fffffff") << iniVariantLine("bad", nestedList);
    QTest::newRow("polygon in a map") << iniVariantLine("bad", polygonInMap);
    QTest::newRow("in quotes") << "bad=\"" + iniVariantLine("", nestedList).mid(1) + "\"";
    QTest::newRow("escaped at sign") << "bad=\\x40" + iniVariantLine("", nestedList).mid(2);
    QTest::newRow("octal at sign") << "bad=\\100" + iniVariantLine("", nestedList).mid(2);
    QTest::newRow("trailing spaces") << iniVariantLine("bad", nestedList) + "   ";
    QTest::newRow("in a text list") << "bad=x, " + iniVariantLine("", nestedList).mid(1);
    QTest::newRow("split by a line continuation") << "bad=@Var\\\niant(" + iniVariantLine("", nestedList).mid(10);
    // A date-time cut short, with a kind of time no stream writes, or in a
    // named zone whose name the bytes do not bound.
    QTest::newRow("date-time cut short") << iniVariantLine("bad", v4(quint32(QMetaType::QDateTime), quint32(2460000)));
    QTest::newRow("date-time of kind 7") << iniVariantLine(
        "bad", v4(quint32(QMetaType::QDateTime), quint32(2460000), quint32(1000), qint8(7)));
    QTest::newRow("date-time in a named zone")
        << "bad=@DateTime(" + iniVariantLine("", streamedAt(QDataStream::Qt_5_6, quint32(QMetaType::QDateTime), qint8(0),
                                                             qint64(2460000), quint32(1000), qint8(Qt::TimeZone),
                                                             QByteArray(64, 'z')))
                                  .mid(10);
    QTest::newRow("date-time form")
        << "bad=@DateTime(" + iniVariantLine("", streamedAt(QDataStream::Qt_5_6, quint32(QMetaType::QVariantList),
                                                             qint8(0), quint32(0x7fffffff)))
                                  .mid(10);
}

void TestZorLocalStorage::unreadableIniValuesAreDropped()
{
    QFETCH(QByteArray, line);
    for (const QByteArray &head : {QByteArray(), QByteArray("\xef\xbb\xbf")}) {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(head + "[General]\nbefore=1\n" + line + "\nafter=2\n\n[Other]\n" + line + "\nkept=3\n");
        file.close();

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[ZorLocalStorage::init\\] dropped 2 unreadable values path=nameHash="));
        ZorLocalStorage store;
        store.init(path());
        QVERIFY(!store.contains("bad"));
        QVERIFY(!store.contains("Other/bad"));
        QCOMPARE(store.get("before").toString(), QString("1"));
        QCOMPARE(store.get("after").toString(), QString("2"));
        QCOMPARE(store.get("Other/kept").toString(), QString("3"));
        QVERIFY(store.save());
    }
}

void TestZorLocalStorage::variantIniValuesSurvive_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("colour") << QVariant(QColor(1, 2, 3, 4));
    QTest::newRow("map") << QVariant(QVariantMap{{"p", QPointF(1.5, 2)}, {"l", QVariantList{1, "x", QSizeF(1, 2)}}});
    QTest::newRow("float") << QVariant(2.5f);
    QTest::newRow("line") << QVariant(QLineF(0, 1, 2, 3));
    QTest::newRow("text with a zero") << QVariant(QString::fromLatin1("a\0b", 3));
    QTest::newRow("empty list") << QVariant(QVariantList());
    // The last sync time and other moments the program keeps.
    QTest::newRow("date-time, local") << QVariant(QDateTime(QDate(2026, 12, 28), QTime(17, 5, 9, 250)));
    QTest::newRow("date-time, UTC") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC));
    QTest::newRow("date-time, offset") << QVariant(QDateTime(QDate(2025, 6, 1), QTime(8, 30), Qt::OffsetFromUTC, 7200));
    QTest::newRow("date-time in a map") << QVariant(QVariantMap{{"at", QDateTime(QDate(2026, 1, 2), QTime(3, 4))}});
    QTest::newRow("date") << QVariant(QDate(2026, 3, 4));
    QTest::newRow("time") << QVariant(QTime(23, 59, 58));
}

namespace {
// INI has no empty list: QSettings writes one as no value.
QVariant asRead(const QVariant &value)
{
    return value.type() == QVariant::List && value.toList().isEmpty() ? QVariant() : value;
}
} // namespace

void TestZorLocalStorage::variantIniValuesSurvive()
{
    // What QSettings writes itself must pass the check unchanged.
    QFETCH(QVariant, value);
    {
        ZorLocalStorage store;
        store.init(path());
        store.set("value", value);
        store.set("Group/value", value);
        QVERIFY(store.save());
    }
    QFile file(path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    ZorLocalStorage again;
    again.init(path());
    QCOMPARE(again.get("value"), asRead(value));
    QCOMPARE(again.get("Group/value"), asRead(value));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), written);
}

void TestZorLocalStorage::saveReportsWriteFailure()
{
    // A path under a regular file cannot be written, even by root.
    QFile blocker(m_dir.filePath("not-a-folder"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ZorLocalStorage store;
    store.init(blocker.fileName() + "/LocalStorage.data");
    store.set("k", 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[ZorLocalStorage::save\\] writing the store failed path=nameHash="));
    QVERIFY(!store.save());
    QCOMPARE(store.get("k").toInt(), 1);   // still pending
    QVERIFY(!store.save());   // still refused

    // Once the folder can be made, the next save writes and says so.
    QVERIFY(blocker.remove());
    QVERIFY(QDir().mkpath(blocker.fileName()));
    store.set("k", 2);
    QVERIFY(store.save());
    QSettings written(blocker.fileName() + "/LocalStorage.data", QSettings::IniFormat);
    QCOMPARE(written.value("k").toInt(), 2);
}

void TestZorLocalStorage::saveWaitsWithoutQtsBlockingCall()
{
    // A blocking queued call keeps its semaphore on this thread's stack, and
    // Qt Core's release writes it once more after the writer's answer is out
    // (zorsemaphorerelease.h): save() waits for the writer otherwise.
    ZorLocalStorage store;
    store.init(path());
    gBlockingQueuedCalls = 0;
    gCountingQueuedCalls = true;
    bool saved = true;
    for (int i = 0; i < 20; ++i) {
        store.set("k", i);
        saved = store.save() && saved;
    }
    gCountingQueuedCalls = false;
    QVERIFY(saved);
    QCOMPARE(gBlockingQueuedCalls.load(), 0);
    QSettings written(path(), QSettings::IniFormat);
    QCOMPARE(written.value("k").toInt(), 19);
}

void TestZorLocalStorage::everyLaterReadIsChecked_data()
{
    QTest::addColumn<QString>("reader");
    QTest::newRow("update after a change") << "update";
    QTest::newRow("closing the store") << "close";
    QTest::newRow("moving to another file") << "init";
    QTest::newRow("save") << "save";
}

void TestZorLocalStorage::everyLaterReadIsChecked()
{
    // The file changes on disk while the store is open (another process, a
    // sync tool); QSettings reads it again before it writes.
    QFETCH(QString, reader);
    auto store = std::make_unique<ZorLocalStorage>();
    store->init(path());
    store->set("kept", 1);
    QVERIFY(store->save());
    const QByteArray polygon = streamedAt(QDataStream::Qt_4_0, quint32(QMetaType::QPolygon), quint32(10000000),
                                          qint32(1), qint32(2));
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\nkept=1\nother=2\n" + iniVariantLine("bad", polygon) + "\n");
    file.close();

    store->set("mine", 3);
    const QString caller = reader == "save" ? "save" : "sync";
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[ZorLocalStorage::" + caller
                                                          + "\\] dropped 1 unreadable values path=nameHash="));
    if (reader == "update")
        ZOR_TRY_VERIFY(readFile(path()).contains("mine=3"));
    else if (reader == "close")
        store.reset();
    else if (reader == "init")
        store->init(m_dir.filePath("Other.data"));
    else
        QVERIFY(store->save());

    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    QVERIFY2(!written.contains("bad="), written.constData());
    QVERIFY(written.contains("other=2"));
    QVERIFY(written.contains("mine=3"));
}

namespace {

// This test program run again on the store in one of the roles main() knows.
struct ChildRun
{
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QByteArray output;
    bool cleanExit() const { return status == QProcess::NormalExit && code == 0; }
};

ChildRun runChild(const QString &role, const QString &path, const QStringList &more = {},
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList{role, path} + more);
    ChildRun run;
    if (!child.waitForFinished(zorTestCeiling(30000))) {
        child.kill();
        child.waitForFinished(zorTestCeiling(5000));
        run.output = "the child did not finish in 30 s";
        return run;
    }
    run.status = child.exitStatus();
    run.code = child.exitCode();
    run.output = child.readAll();
    return run;
}

} // namespace

void TestZorLocalStorage::changeBeforeExitIsWritten_data()
{
    QTest::addColumn<QString>("role");
    QTest::newRow("main returns") << QStringLiteral("--change-and-exit");
    QTest::newRow("exit() while the application lives") << QStringLiteral("--change-and-exit-call");
}

void TestZorLocalStorage::changeBeforeExitIsWritten()
{
    // The program's one store outlives the application object: a change
    // made last is written when the application goes, or when the process
    // exits with the application still there, and the process ends cleanly.
    QFETCH(QString, role);
    const ChildRun run = runChild(role, path());
    QVERIFY2(run.cleanExit(), run.output.constData());
    QSettings written(path(), QSettings::IniFormat);
    QCOMPARE(written.value("last").toInt(), 7);
}

void TestZorLocalStorage::changeRefusedByAFullDiskIsWrittenLater()
{
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nkept=1\n");
    }
    const ChildRun run = runChild(QStringLiteral("--save-under-limit"), path());
    QVERIFY2(run.cleanExit(), run.output.constData());
    QSettings written(path(), QSettings::IniFormat);
    QCOMPARE(written.value("kept").toInt(), 1);
    QCOMPARE(written.value("big").toString().size(), 4096);
}

namespace {

// In the child: a value too large for the file-size limit set (and, with
// `removing`, "gone" removed): refused with the file left as it was, then
// written once the limit is lifted. Exit 0 when all happened so.
int changeUnderLimit(const QString &path, bool removing)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1024, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 3;
    const QByteArray before = readFile(path);
    ZorLocalStorage store;
    store.init(path);
    if (removing)
        store.remove(QStringLiteral("gone"));
    store.set(QStringLiteral("big"), QString(4096, QLatin1Char('x')));
    if (store.save())
        return 1;
    if (readFile(path) != before)
        return 2;
    limit.rlim_cur = RLIM_INFINITY;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 3;
    if (!store.save())
        return 4;
    return store.contains(QStringLiteral("gone")) ? 5 : 0;
}

} // namespace

// A program killed with its store open leaves the store's scratch copy
// behind; it stays in the program's own Temp folder and goes when the store
// opens again, so three kills never leave three copies anywhere.
void TestZorLocalStorage::killedProgramsLeaveOneScratchCopy()
{
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir systemTemp;
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(systemTemp.path()));
    {
        ZorLocalStorage store;
        store.init(path());
        store.set(QStringLiteral("key"), QStringLiteral("value"));
        QVERIFY(store.save());
    }
    for (int kill = 0; kill < 3; ++kill) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            auto *store = new ZorLocalStorage;
            store->init(path());
            ::kill(::getpid(), SIGKILL);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
    }
    ZorLocalStorage store;
    store.init(path());
    QCOMPARE(store.get(QStringLiteral("key")).toString(), QStringLiteral("value"));
    const QDir temp(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Temp"));
    // Only this store's copies: another run of this test may hold its own now.
    const QString storeHash = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(path()), QCryptographicHash::Sha1).toHex().left(12));
    const QStringList copies = temp.entryList({QStringLiteral("LocalStorage-%1-*").arg(storeHash)},
                                              QDir::Dirs | QDir::NoDotAndDotDot);
    const QStringList elsewhere =
        QDir(systemTemp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    qputenv("TMPDIR", tmpBefore);
    QCOMPARE(elsewhere, QStringList());
    QCOMPARE(copies.size(), 1);
}

// Changes come in bursts (a dialog's several values, a slider dragged); each
// burst is written once, and a value set again unchanged is not written.
void TestZorLocalStorage::writesPerBurst_data()
{
    QTest::addColumn<int>("bursts");
    QTest::addColumn<int>("changesPerBurst");
    QTest::addColumn<bool>("passPerChange");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("writesPerBurst");
    QTest::newRow("one change") << 1 << 1 << false << true << 1;
    QTest::newRow("50 changes in one pass") << 1 << 50 << false << true << 1;
    QTest::newRow("50 changes, one per pass of the event loop") << 1 << 50 << true << true << 1;
    QTest::newRow("three bursts apart") << 3 << 10 << true << true << 1;
    QTest::newRow("values set again unchanged") << 1 << 20 << true << false << 0;
}

void TestZorLocalStorage::writesPerBurst()
{
    QFETCH(int, bursts);
    QFETCH(int, changesPerBurst);
    QFETCH(bool, passPerChange);
    QFETCH(bool, changed);
    QFETCH(int, writesPerBurst);
    {
        ZorLocalStorage store;
        store.init(path());
        for (int i = 0; i < 20; ++i)
            store.set(QStringLiteral("key%1").arg(i), i);
        QVERIFY(store.save());
        ZorRenameCounter renames(m_dir.path(), QStringLiteral("LocalStorage.data"));
        QVERIFY(renames.isValid());
        int next = 100;
        for (int burst = 0; burst < bursts; ++burst) {
            for (int i = 0; i < changesPerBurst; ++i) {
                store.set(QStringLiteral("key%1").arg(i % 20), changed ? next++ : i % 20);
                if (passPerChange)
                    QCoreApplication::processEvents();
            }
            const int writes = (burst + 1) * writesPerBurst;
            ZOR_TRY_COMPARE_WITH_TIMEOUT(renames.count(), writes, 10000);
            idle(300);   // a second write of the burst would be seen by now
            QCOMPARE(renames.count(), writes);
        }
    }
    QSettings written(path(), QSettings::IniFormat);
    QCOMPARE(written.allKeys().size(), 20);
}

// The quit's watchdog names what a slow disk kept from the file: a change
// is among the unwritten keys until the file holds it, also while the
// writer takes it for its write.
void TestZorLocalStorage::unwrittenKeysHoldAChangeUntilItIsWritten()
{
    ZorLocalStorage store;
    store.init(path());
    for (int round = 0; round < 20; ++round) {
        store.set(QStringLiteral("round"), round);
        QElapsedTimer clock;
        clock.start();
        while (!store.unwrittenKeys().isEmpty() && clock.elapsed() < zorTestCeiling(10000)) {
        }
        const QByteArray bytes = readFile(path());
        QVERIFY2(bytes.contains("\nround=" + QByteArray::number(round) + "\n"),
                 qPrintable(QStringLiteral("round %1: no key unwritten, the file:\n").arg(round) + bytes));
    }
}

// Once a burst is written, a killed program keeps it.
void TestZorLocalStorage::savedChangeSurvivesAKillAfterItsWrite()
{
    const ChildRun run = runChild(QStringLiteral("--change-wait-kill"), path());
    QVERIFY2(run.status == QProcess::CrashExit, run.output.constData());
    QSettings written(path(), QSettings::IniFormat);
    QCOMPARE(written.value("burst").toInt(), 49);
}

// A change saved and followed at once by a normal quit is on disk.
void TestZorLocalStorage::changeAndSaveBeforeQuitIsWritten()
{
    const ChildRun run = runChild(QStringLiteral("--save-and-quit"), path());
    QVERIFY2(run.cleanExit(), run.output.constData());
    QSettings written(path(), QSettings::IniFormat);
    QCOMPARE(written.value("quit").toString(), QStringLiteral("saved"));
    QCOMPARE(written.value("Group/big").toString().size(), 120000);
}

// The GUI thread goes on while a large store takes 50 changes, each asked
// to be written soon as the burst kind of caller does, one after the other.
void TestZorLocalStorage::noStallWhileSettingsChange()
{
    ZorLocalStorage store;
    store.init(path());
    for (int i = 0; i < 2000; ++i)
        store.set(QStringLiteral("Big/path%1").arg(i), QStringLiteral("/home/user/Pictures/Zorbel/auto-%1.png").arg(i));
    QVERIFY(store.save());
    ZorEventLoopStallProbe probe;
    idle(50);
    for (int i = 0; i < 50; ++i) {
        store.set(QStringLiteral("setting%1").arg(i), i);
        store.saveSoon();
    }
    idle(300);
    const qint64 stall = probe.longestStallMs();
    QVERIFY2(stall <= 100, qPrintable(QStringLiteral("longest stall %1 ms").arg(stall)));
    QVERIFY(store.save());
    QSettings written(path(), QSettings::IniFormat);
    QCOMPARE(written.value("setting49").toInt(), 49);
}

void TestZorLocalStorage::valuesReadBackWhileTheWriterSyncs()
{
    // Every value set on the GUI thread reads back at once, whatever the
    // writer's thread is doing with the files meanwhile, on a busy machine.
    ZorLocalStorage store;
    store.init(path());
    std::atomic<bool> busy{true};
    std::vector<std::thread> load;
    for (int i = 0; i < 4; ++i)
        load.emplace_back([&busy] {
            volatile unsigned spin = 0;
            while (busy)
                ++spin;
        });
    QString lost;
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; clock.elapsed() < zorTestCeiling(3000) && lost.isEmpty(); ++round) {
        const QString key = QStringLiteral("Stress/k%1").arg(round % 25);
        store.set(key, round);
        store.set(QStringLiteral("Stress/flag"), true);
        if (round % 7 == 0)
            store.remove(QStringLiteral("Stress/gone"));
        else
            store.set(QStringLiteral("Stress/gone"), round);
        if (store.get(key).toInt() != round)
            lost = QStringLiteral("%1 read %2 after set to %3").arg(key, store.get(key).toString()).arg(round);
        else if (!store.get(QStringLiteral("Stress/flag"), false).toBool())
            lost = QStringLiteral("Stress/flag read unset in round %1").arg(round);
        if (round % 3 == 0)
            QCoreApplication::processEvents();
        if (round % 200 == 0)
            QThread::msleep(1);
    }
    busy = false;
    for (std::thread &thread : load)
        thread.join();
    QVERIFY2(lost.isEmpty(), qPrintable(lost));
    QVERIFY(store.save());
    QSettings written(path(), QSettings::IniFormat);
    QVERIFY(written.value("Stress/flag").toBool());
}

// Another program (or a sync tool) changed the file: the store merges it at
// its next write and reads it back from then on; what the program set
// since, also while that write was under way, wins.
void TestZorLocalStorage::othersChangesReadBackAfterTheNextWrite()
{
    ZorLocalStorage store;
    store.init(path());
    store.set("kept", 1);
    store.set("mine", 1);
    QVERIFY(store.save());
    QVERIFY(writeFile(path(), "[General]\nkept=1\nmine=0\nother=2\n"));
    store.set("mine", 3);
    QVERIFY(store.save());
    QCOMPARE(store.get("other").toInt(), 2);
    QCOMPARE(store.get("mine").toInt(), 3);

    // Merged by a burst's write while the program goes on changing values:
    // the write, its merge done, waits at its rename until they are changed.
    QVERIFY(writeFile(path(), "[General]\nkept=1\nmine=0\nother=5\n"));
    std::promise<void> underWay;
    std::promise<void> changed;
    std::future<void> changedSeen = changed.get_future();
    const QString file = path();
    ZorSaveFileDetail::setStepHook([&, file, done = false](ZorSaveFileDetail::Step step, const QString &at) mutable {
        if (step != ZorSaveFileDetail::Step::Renaming || at != file || done)
            return;
        done = true;
        underWay.set_value();
        changedSeen.wait_for(std::chrono::milliseconds(zorTestCeiling(kZorTestWaitMs)));
    });
    store.set("burst", 1);
    const bool reached = underWay.get_future().wait_for(std::chrono::milliseconds(zorTestCeiling(kZorTestWaitMs)))
                         == std::future_status::ready;
    store.set("mine", 7);
    store.remove("kept");
    changed.set_value();
    const bool burstWritten = store.waitUntilWritten(zorTestCeiling(kZorTestWaitMs));
    ZorSaveFileDetail::setStepHook({});
    QVERIFY2(reached, "the burst's write reached its rename");
    QVERIFY(burstWritten);
    ZOR_TRY_COMPARE(store.get("other").toInt(), 5);
    QCOMPARE(store.get("mine").toInt(), 7);
    QCOMPARE(store.get("burst").toInt(), 1);
    QVERIFY(!store.contains("kept"));
    QVERIFY(store.save());
    QSettings written(path(), QSettings::IniFormat);
    QCOMPARE(written.value("mine").toInt(), 7);
    QCOMPARE(written.value("other").toInt(), 5);
    QVERIFY(!written.contains("kept"));
}

// A value set while the store file cannot be written waits for it; someone
// else's change of the file meanwhile does not push it out.
void TestZorLocalStorage::changeWaitingForTheDiskOutlivesOthersChanges()
{
    if (!ZorPrivateMounts::available())
        QSKIP("no mount namespace of the test's own");
    const QString folder = m_dir.filePath(QStringLiteral("Held"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/LocalStorage.data");
    QVERIFY(writeFile(file, "[General]\nkept=1\n"));
    ZorLocalStorage store;
    store.init(file);
    QVERIFY(ZorPrivateMounts::makeReadOnly(folder));
    store.set("mine", 3);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[ZorLocalStorage::save\\] writing the store failed"));
    const bool refused = !store.save();
    QVERIFY(ZorPrivateMounts::undo(folder));
    QVERIFY(refused);
    QVERIFY(writeFile(file, "[General]\nkept=1\nother=2\n"));
    QVERIFY(store.save());
    QSettings written(file, QSettings::IniFormat);
    QCOMPARE(written.value("mine").toInt(), 3);
    QCOMPARE(written.value("other").toInt(), 2);
    QCOMPARE(store.get("mine").toInt(), 3);
    QCOMPARE(store.get("other").toInt(), 2);
}

// A key removed while a full disk refuses the write stays removed once the
// disk takes it.
void TestZorLocalStorage::removalRefusedByAFullDiskStaysRemoved()
{
    QVERIFY(writeFile(path(), "[General]\ngone=1\nkept=1\n"));
    const ChildRun run = runChild(QStringLiteral("--remove-under-limit"), path());
    QVERIFY2(run.cleanExit(), run.output.constData());
    QSettings written(path(), QSettings::IniFormat);
    QVERIFY2(!written.contains("gone"), readFile(path()).constData());
    QCOMPARE(written.value("kept").toInt(), 1);
    QCOMPARE(written.value("big").toString().size(), 4096);
}

// The store's contract, for each kind of caller, under each trouble the disk
// or another program can make: what is on disk afterwards. The child acts as
// the caller and is killed with SIGKILL right after its call returns (plain
// changes and refused saves run on first, with no further call, until the
// store has nothing unwritten, 3.5 s at most).
void TestZorLocalStorage::contract_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("trouble");
    for (const char *kind : {"guard", "change", "removal", "hand-over"}) {
        for (const char *trouble :
             {"kill", "full disk", "writer at the rename", "cut file", "cut file, no renameat2", "cut file on bindfs"})
            QTest::addRow("%s, %s", kind, trouble) << QString::fromLatin1(kind) << QString::fromLatin1(trouble);
    }
}

void TestZorLocalStorage::contract()
{
    QFETCH(QString, kind);
    QFETCH(QString, trouble);
    const bool cut = trouble.startsWith("cut file");
    QString folder = m_dir.path();
    std::unique_ptr<ZorBindfsMount> mount;
    if (trouble.endsWith("on bindfs")) {
        QVERIFY(QDir(folder).mkpath("fuse-source"));
        mount = std::make_unique<ZorBindfsMount>(m_dir.filePath("fuse-source"), m_dir.filePath("fuse"));
        if (!mount->isMounted())
            QSKIP(qPrintable(mount->whyNot()));
        folder = m_dir.filePath("fuse");
    }
    const QString path = folder + "/LocalStorage.data";
    QVERIFY(writeFile(path, cut ? QByteArray("[") : QByteArray("[General]\nkept=1\ngone=1\n")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (trouble == "cut file, no renameat2") {
        environment.insert("LD_PRELOAD", ZOR_SYSCALL_SHIM);
        environment.insert("ZOR_SHIM_RENAMEAT2", "einval");
    }
    const ChildRun run = runChild("--contract", path, {kind, trouble}, environment);
    QVERIFY2(run.status == QProcess::CrashExit, run.output.constData());
    const QByteArray bytes = readFile(path);
    QSettings written(path, QSettings::IniFormat);
    QVERIFY2(written.status() == QSettings::NoError, bytes.constData());
    const bool durable = kind != "change";
    if (durable)
        QVERIFY2(run.output.contains(trouble == "full disk" ? "saved=false" : "saved=true"), run.output.constData());
    // The user hears once of a disk that refused.
    QCOMPARE(run.output.count("told=refused"), trouble == "full disk" ? 1 : 0);
    if (kind == "hand-over" && trouble != "full disk")
        QVERIFY2(run.output.contains("read=handed"), run.output.constData());
    if (kind == "guard")
        QVERIFY2(written.value("guard").toBool(), bytes.constData());
    if (kind == "removal")
        QVERIFY2(!written.contains("gone"), bytes.constData());
    if (kind == "change" && trouble != "kill")
        QVERIFY2(written.value("change").toInt() == 1, bytes.constData());
    if (!cut)
        QVERIFY2(written.value("kept").toInt() == 1, bytes.constData());
    if (trouble == "writer at the rename")
        QVERIFY2(written.value("other").toInt() == 2, bytes.constData());
    if (cut) {
        const QStringList aside = QDir(folder).entryList({"LocalStorage.data.broken-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(folder + "/" + aside.first()), QByteArray("["));
        QVERIFY(QFile::remove(folder + "/" + aside.first()));
        QVERIFY2(run.output.contains("told=set aside"), run.output.constData());
    }
    const QStringList stray = QDir(folder).entryList({"*LocalStorage*"}, QDir::Files | QDir::Hidden);
    QCOMPARE(stray, QStringList{"LocalStorage.data"});
    if (mount)
        QVERIFY(QFile::remove(path));
}

// The program's Temp folder exchanged for a link to another folder, over and
// over, while the store opens, writes bursts and closes: nothing the store
// writes lands in the link's target.
void TestZorLocalStorage::tempSwappedForALinkIsNeverWrittenThrough()
{
    QStandardPaths::setTestModeEnabled(true);
    const QString temp = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Temp");
    // What a run stopped mid-swap left.
    if (QFileInfo(temp + ".real").isDir()) {
        if (QFileInfo(temp).isSymLink())
            QFile::remove(temp);
        else
            QDir(temp).removeRecursively();
        QVERIFY(QDir().rename(temp + ".real", temp));
    }
    QVERIFY(QDir().mkpath(temp));
    QTemporaryDir outside;
    QTemporaryDir systemTemp;
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(systemTemp.path()));
    std::atomic<bool> swapping{true};
    std::atomic<int> swaps{0};
    const QByteArray real = QFile::encodeName(temp + ".real");
    const QByteArray link = QFile::encodeName(temp);
    const QByteArray target = QFile::encodeName(outside.path());
    std::thread swapper([&] {
        while (swapping) {
            if (::rename(link.constData(), real.constData()) != 0)
                continue;
            ::symlink(target.constData(), link.constData());
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            ::unlink(link.constData());
            ::rename(real.constData(), link.constData());
            ++swaps;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; clock.elapsed() < zorTestCeiling(4000) || (swaps < 1500 && clock.elapsed() < zorTestCeiling(30000)); ++round) {
        ZorLocalStorage store;
        store.init(path());
        for (int i = 0; i < 5; ++i) {
            store.set(QStringLiteral("round"), round * 10 + i);
            idle(60);
        }
        store.save();
    }
    swapping = false;
    swapper.join();
    qputenv("TMPDIR", tmpBefore);
    QVERIFY(QFileInfo(temp).isDir() && !QFileInfo(temp).isSymLink());
    QVERIFY2(swaps >= 1500, qPrintable(QString::number(swaps)));
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

namespace {

// In the child: the caller of the given kind meets the trouble, then the
// process is killed. Prints "saved=" with what a durable save answered.
int actAsCaller(const QString &path, const QString &kind, const QString &trouble)
{
    if (trouble == "writer at the rename") {
        ZorSaveFileDetail::setStepHook([path, done = false](ZorSaveFileDetail::Step step, const QString &at) mutable {
            if (step != ZorSaveFileDetail::Step::Renaming || at != path || done)
                return;
            done = true;
            writeFile(path, "[General]\nkept=1\ngone=1\nother=2\n");
        });
    }
    LocalStorage.init(path);
    LocalStorage.setTroubleNotice([](ZorLocalStorage::Trouble trouble) {
        const char *told = trouble == ZorLocalStorage::Trouble::Refused    ? "refused"
                           : trouble == ZorLocalStorage::Trouble::SetAside ? "set aside"
                                                                           : "unreadable";
        std::printf("told=%s\n", told);
        std::fflush(stdout);
    });
    if (trouble == "full disk") {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        // The disk frees a second later.
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            rlimit lifted{RLIM_INFINITY, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &lifted);
        }).detach();
    }
    if (kind == "guard")
        LocalStorage.set(QStringLiteral("guard"), true);
    else if (kind == "change")
        LocalStorage.set(QStringLiteral("change"), 1);
    else if (kind == "removal")
        LocalStorage.remove(QStringLiteral("gone"));
    else
        LocalStorage.set(QStringLiteral("handed"), QStringLiteral("handed"));
    bool saved = false;
    if (kind != "change") {
        saved = LocalStorage.save();
        std::printf("saved=%s\n", saved ? "true" : "false");
        std::fflush(stdout);
    }
    if (kind == "hand-over" && saved) {
        // The next program reads the store now.
        QProcess next;
        next.setProcessChannelMode(QProcess::MergedChannels);
        next.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read-handed"), path});
        next.waitForFinished(zorTestCeiling(30000));
        std::printf("read=%s\n", next.readAll().trimmed().constData());
        std::fflush(stdout);
    }
    if (kind == "change" && trouble == "kill")
        ::kill(::getpid(), SIGKILL);
    // The burst's write, or the retry once the disk frees: the program runs
    // on without a further call until the store holds nothing unwritten.
    if (kind == "change" || trouble == "full disk")
        idleUntil([] { return LocalStorage.waitUntilWritten(1); }, 3500);
    ::kill(::getpid(), SIGKILL);
    return 4;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--contract") == 0) {
        QCoreApplication app(argc, argv);
        return actAsCaller(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                           QString::fromLocal8Bit(argv[4]));
    }
    if (argc == 3 && qstrcmp(argv[1], "--read-handed") == 0) {
        QCoreApplication app(argc, argv);
        QSettings read(QString::fromLocal8Bit(argv[2]), QSettings::IniFormat);
        std::printf("%s\n", qPrintable(read.value(QStringLiteral("handed")).toString()));
        return 0;
    }
    if (argc == 3 && qstrcmp(argv[1], "--change-wait-kill") == 0) {
        QCoreApplication app(argc, argv);
        const QString path = QString::fromLocal8Bit(argv[2]);
        LocalStorage.init(path);
        for (int i = 0; i < 50; ++i) {
            LocalStorage.set(QStringLiteral("burst"), i);
            QCoreApplication::processEvents();
        }
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < zorTestCeiling(10000)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // Read as bytes: QSettings would keep what it read of the file before.
            if (readFile(path).contains("\nburst=49\n"))
                ::kill(::getpid(), SIGKILL);
        }
        return 3;   // never written
    }
    if (argc == 3 && qstrcmp(argv[1], "--save-and-quit") == 0) {
        QCoreApplication app(argc, argv);
        LocalStorage.init(QString::fromLocal8Bit(argv[2]));
        LocalStorage.set(QStringLiteral("Group/big"), QString(120000, QLatin1Char('b')));
        LocalStorage.set(QStringLiteral("quit"), QStringLiteral("saved"));
        LocalStorage.save();
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return app.exec();
    }
    if (argc == 3 && qstrcmp(argv[1], "--remove-under-limit") == 0) {
        QCoreApplication app(argc, argv);
        return changeUnderLimit(QString::fromLocal8Bit(argv[2]), true);
    }
    if (argc == 3 && qstrcmp(argv[1], "--save-under-limit") == 0) {
        QCoreApplication app(argc, argv);
        return changeUnderLimit(QString::fromLocal8Bit(argv[2]), false);
    }
    if (argc == 3 && qstrcmp(argv[1], "--change-and-exit-call") == 0) {
        QCoreApplication app(argc, argv);
        LocalStorage.init(QString::fromLocal8Bit(argv[2]));
        LocalStorage.set(QStringLiteral("last"), 7);
        std::exit(0);
    }
    if (argc == 3 && qstrcmp(argv[1], "--change-and-exit") == 0) {
        QCoreApplication app(argc, argv);
        LocalStorage.init(QString::fromLocal8Bit(argv[2]));
        LocalStorage.set(QStringLiteral("last"), 7);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestZorLocalStorage test;
    return QTest::qExec(&test, argc, argv);
}
void TestZorLocalStorage::writesLeaveTheHeapFlat_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("durable save") << "save";
    QTest::newRow("burst") << "burst";
    QTest::newRow("another program's change merged") << "merge";
    QTest::newRow("store read at start") << "start";
}

// Every write reads the store through scratch copies of names never read
// again, and Qt keeps what a QSettings read of a file for a later QSettings
// of that name: a write must leave none of that behind, whatever the store
// holds (a store with the capture's 100 history areas is some 30 KB; its
// limit is the user's to raise).
void TestZorLocalStorage::writesLeaveTheHeapFlat()
{
    QFETCH(QString, road);
    QByteArray large(256 * 1024, Qt::Uninitialized);
    for (int i = 0; i < large.size(); ++i)
        large[i] = char('a' + (i * 7919) % 26);
    const auto inUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
    };
    ZorLocalStorage store;
    store.init(path());
    store.set("large", large);
    QVERIFY(store.save());
    const QString file = path();
    const auto write = [&](int n) {
        if (road == QLatin1String("burst")) {
            const QByteArray before = readFile(file);
            store.set("n", n);
            idleUntil([&] { return readFile(file) != before; }, 10000);
            return readFile(file) != before;
        }
        if (road == QLatin1String("merge")) {
            // The same keys each time: Qt weighs a file it keeps by its keys.
            QByteArray other = readFile(file);
            const int at = other.indexOf("\nother=");
            if (at >= 0)
                other.truncate(at + 1);
            other.append(QStringLiteral("other=%1\n").arg(n).toLatin1());
            if (!writeFile(file, other))
                return false;
        }
        if (road == QLatin1String("start")) {
            ZorLocalStorage again;
            again.init(file);
            return again.get("large").toByteArray() == large;
        }
        store.set("n", n);
        return store.save();
    };
    QVERIFY(write(0));
    QVERIFY(write(1));
    // Measured with the writer at rest: a save waits for it.
    QVERIFY(store.save());
    const qint64 start = inUse();
    for (int n = 2; n < 22; ++n)
        QVERIFY(write(n));
    QVERIFY(store.save());
    const qint64 grown = inUse() - start;
    qInfo("20 writes by the %s road kept %lld bytes", qPrintable(road), grown);
    // Qt kept the parse of each of the last ten or so scratch copies: over
    // 1.5 MB with this store.
    QVERIFY2(grown < large.size() / 2, qPrintable(QStringLiteral("20 writes kept %1 bytes").arg(grown)));
}

#include "test_zorlocalstorage.moc"
