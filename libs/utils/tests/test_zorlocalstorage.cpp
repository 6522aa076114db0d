#include "zorlocalstorage.h"

#include <QColor>
#include <QLine>
#include <QUuid>
#include <QDateTime>
#include <QCryptographicHash>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

} // namespace

class TestZorLocalStorage : public QObject
{
    Q_OBJECT
private slots:
    void init();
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
    void everyLaterReadIsChecked_data();
    void everyLaterReadIsChecked();
    void killedProgramsLeaveOneScratchCopy();

private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath("LocalStorage.data"); }
};

void TestZorLocalStorage::init()
{
    QVERIFY(m_dir.isValid());
    QFile::remove(path());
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

    // Once the folder can be made, the next save writes and says so.
    QVERIFY(blocker.remove());
    QVERIFY(QDir().mkpath(blocker.fileName()));
    store.set("k", 2);
    QVERIFY(store.save());
    QSettings written(blocker.fileName() + "/LocalStorage.data", QSettings::IniFormat);
    QCOMPARE(written.value("k").toInt(), 2);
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
        QCoreApplication::sendPostedEvents();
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

void TestZorLocalStorage::changeBeforeExitIsWritten()
{
    // The program's one store outlives the application object: a change
    // made last is written when the application goes, and the process ends
    // cleanly.
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--change-and-exit"), path()});
    QVERIFY(child.waitForFinished(30000));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, child.readAll().constData());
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
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--save-under-limit"), path()});
    QVERIFY(child.waitForFinished(30000));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, child.readAll().constData());
    QSettings written(path(), QSettings::IniFormat);
    QCOMPARE(written.value("kept").toInt(), 1);
    QCOMPARE(written.value("big").toString().size(), 4096);
}

namespace {

// In the child: a change too large for the file-size limit is refused and
// the file stays; once the limit is lifted the next save writes it. Exit 0
// when both happened so.
int saveUnderLimit(const QString &path)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1024, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 3;
    ZorLocalStorage store;
    store.init(path);
    store.set(QStringLiteral("big"), QString(4096, QLatin1Char('x')));
    if (store.save())
        return 1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != "[General]\nkept=1\n")
        return 2;
    limit.rlim_cur = RLIM_INFINITY;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 3;
    return store.save() ? 0 : 4;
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

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--save-under-limit") == 0) {
        QCoreApplication app(argc, argv);
        return saveUnderLimit(QString::fromLocal8Bit(argv[2]));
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
#include "test_zorlocalstorage.moc"
