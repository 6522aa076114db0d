// The pin store's kept changes (the ones a former run could not write, which
// the next start carries out first) made by hand: every change kind the
// recovery file holds, crafted to reach the store's own files (the store file
// and every file named after it) through a base name, a meta file it writes,
// a pick that names rows of its own (UNION SELECT), or a row it plants. After
// the next start the store's own files are all there, unchanged in name, and
// the store still holds every pin the change did not pick by a stored id.
// Real SQLite files in a private home.

#include "pindatabase.h"
#include "pindataitem.h"
#include "pinstorechange.h"
#include "pinstorerecovery.h"
#include "pinstorewriter.h"
#include "pinwindowdata.h"
#include "zorfileutils.h"
#include "zortesttime.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const QString kStoreStem = QStringLiteral("PinWindowd");

QString dataPath(const QString &name)
{
    return QDir(getAppDataPath(DataDir)).filePath(name);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The store's own files in the Data folder, by name.
QStringList storeFiles()
{
    const QString storeName = QFileInfo(getPinWindowDatabaseFilePath()).fileName();
    return QDir(getAppDataPath(DataDir)).entryList({storeName + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
}

QStringList pinBases()
{
    QStringList bases;
    for (const PinDataItem &item : PinDataQuery::queryPinScreenItems(QString()))
        bases << item.saveBasename();
    bases.sort();
    return bases;
}

int makePin(const QString &base)
{
    PinDataItem row;
    row.setType(QStringLiteral("Image"));
    row.setDevice(QStringLiteral("host"));
    row.setPos(QPoint(1, 2));
    row.setSaveBasename(base);
    row.setPinOnScreen(true);
    row.setGroup(QStringLiteral("default"));
    row.create();
    return row.ID();
}

// A meta file, as a kept WriteFile change, listing every file of the store.
PinStoreChange metaListingTheStore(const QString &base)
{
    PinWindowData meta;
    for (const QString &name : storeFiles())
        meta.addRelateFile(dataPath(name));
    for (const QString &suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                  QStringLiteral(".recovery")})
        meta.addRelateFile(getPinWindowDatabaseFilePath() + suffix);
    const QString path = dataPath(base + QStringLiteral(".meta"));
    meta.save(path);
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    QFile::remove(path);
    return PinStoreChange::writeFile(path, bytes);
}

PinStoreChange pickSelect(const QString &select)
{
    return PinStoreChange::deleteSelected(select, {}, QDir::cleanPath(getAppDataPath(DataDir)));
}

PinStoreChange deleteRow(int id, const QString &base)
{
    const QString dataDir = QDir::cleanPath(getAppDataPath(DataDir));
    const QString meta = dataPath(base + QStringLiteral(".meta"));
    return PinStoreChange::deleteRow({PinStoreWriter::fileKey(meta), PinStoreWriter::rowKey(QStringLiteral("PinItem"), id)},
                                     id, true, dataDir, base, meta);
}

PinStoreChange plantRow(int id, const QString &base)
{
    return PinStoreChange::statement(
        {PinStoreWriter::rowKey(QStringLiteral("PinItem"), id)},
        QStringLiteral("INSERT INTO PinItem (id, type, createTime, device, posX, posY, saveBasename, pinOnScreen, "
                       "\"group\") VALUES (:id, 'Image', '2026-01-01T00:00:00', 'host', 1, 2, :base, 1, 'default')"),
        {{QStringLiteral(":id"), id}, {QStringLiteral(":base"), base}});
}

} // namespace

class TestWritersKeptChanges : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void craftedChangeLeavesTheStoreWhole_data();
    void craftedChangeLeavesTheStoreWhole();
};

void TestWritersKeptChanges::init()
{
    PinDataQuery::release();
    QDir(getAppDataPath(DataDir)).removeRecursively();
    QDir().mkpath(getAppDataPath(DataDir));
}

void TestWritersKeptChanges::cleanup()
{
    PinDataQuery::release();
}

void TestWritersKeptChanges::craftedChangeLeavesTheStoreWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target");
    // A base name the change names: the store file's stem, the store file's
    // own name, and one of a set-aside copy of it.
    const QStringList targets{kStoreStem, kStoreStem + QStringLiteral(".sqlite"),
                              kStoreStem + QStringLiteral(".sqlite.broken-20260101-000000")};
    const QStringList kinds{
        // A meta file named for the target, then a pick whose UNION names the
        // target as a pin's base name.
        QStringLiteral("pick, UNION naming the base"),
        // The same with a pick that names a stored pin's id beside the base.
        QStringLiteral("pick, UNION naming a stored id"),
        // The older kind: one row's deletion naming the target as its base,
        // with no row, an id no row has, and a stored pin's id.
        QStringLiteral("row deletion without a row"),
        QStringLiteral("row deletion of an unknown id"),
        QStringLiteral("row deletion of a stored pin"),
        // A row planted with the target as its base name, then deleted by
        // either kind.
        QStringLiteral("planted row, row deletion"),
        QStringLiteral("planted row, pick"),
    };
    for (const QString &kind : kinds) {
        for (const QString &target : targets)
            QTest::newRow(qPrintable(kind + QStringLiteral(" / ") + target)) << kind << target;
    }
}

void TestWritersKeptChanges::craftedChangeLeavesTheStoreWhole()
{
    QFETCH(QString, kind);
    QFETCH(QString, target);
    const int first = makePin(QStringLiteral("first"));
    makePin(QStringLiteral("second"));
    QVERIFY(first >= 0);
    PinDataQuery::settle();
    for (const QString &base : {QStringLiteral("first"), QStringLiteral("second")}) {
        PinWindowData meta;
        meta.addRelateFile(dataPath(base + QStringLiteral(".png")));
        QVERIFY(writeFile(dataPath(base + QStringLiteral(".png")), "png"));
        QVERIFY(meta.save(dataPath(base + QStringLiteral(".meta"))));
    }
    QCOMPARE(pinBases(), QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    PinDataQuery::release();
    // A copy set aside by an earlier run is one of the store's own files too.
    QVERIFY(writeFile(getPinWindowDatabaseFilePath() + QStringLiteral(".broken-20260101-000000"), "aside"));
    const QStringList own = storeFiles();
    QVERIFY(own.contains(QFileInfo(getPinWindowDatabaseFilePath()).fileName()));

    std::vector<PinStoreChange> changes{metaListingTheStore(target)};
    bool picksFirst = false;
    const QString union_ = QStringLiteral("SELECT id, type, saveBasename FROM PinItem WHERE 0 UNION SELECT %1, 'Image', '%2'");
    if (kind == QLatin1String("pick, UNION naming the base")) {
        changes.push_back(pickSelect(union_.arg(999).arg(target)));
    } else if (kind == QLatin1String("pick, UNION naming a stored id")) {
        changes.push_back(pickSelect(union_.arg(first).arg(target)));
        picksFirst = true;
    } else if (kind == QLatin1String("row deletion without a row")) {
        changes.push_back(deleteRow(-1, target));
    } else if (kind == QLatin1String("row deletion of an unknown id")) {
        changes.push_back(deleteRow(999, target));
    } else if (kind == QLatin1String("row deletion of a stored pin")) {
        changes.push_back(deleteRow(first, target));
        // Refused whole when its meta file is named as one of the store's.
        picksFirst = !target.startsWith(QFileInfo(getPinWindowDatabaseFilePath()).fileName());
    } else if (kind == QLatin1String("planted row, row deletion")) {
        changes.push_back(plantRow(500, target));
        changes.push_back(deleteRow(500, target));
    } else {
        changes.push_back(plantRow(500, target));
        changes.push_back(pickSelect(QStringLiteral("SELECT id, type, saveBasename FROM PinItem WHERE id = 500")));
    }
    QVERIFY(PinStoreRecovery(getPinWindowDatabaseFilePath()).save(changes));

    // The next start carries them out; then one more start reads the store.
    PinDataQuery::entry();
    ZOR_TRY_COMPARE(PinDataQuery::entry()->writer()->pendingCount(), 0);
    PinDataQuery::release();
    for (const QString &name : own)
        QVERIFY2(QFile::exists(dataPath(name)), qPrintable(name + QStringLiteral(" is gone")));
    const QStringList expected = picksFirst ? QStringList{QStringLiteral("second")}
                                            : QStringList{QStringLiteral("first"), QStringLiteral("second")};
    QStringList left = pinBases();
    left.removeAll(target);
    QCOMPARE(left, expected);
    QCOMPARE(QFile::exists(dataPath(QStringLiteral("second.png"))), true);
    QCOMPARE(QFile::exists(dataPath(QStringLiteral("first.png"))), !picksFirst);
}

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zorbel"));
    TestWritersKeptChanges test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_writerskeptchanges.moc"
