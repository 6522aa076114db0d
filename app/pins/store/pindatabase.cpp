#include "pindatabase.h"

#include "pindataitem.h"
#include "pinstorefailure.h"
#include "pinstorenotice.h"
#include "pinstorevfs.h"
#include "pinwindowdata.h"
#include "zorfileutils.h"
#include "zorlogsanitizer.h"
#include "zorsavefile.h"
#include "zornofollow.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPinConnection = QStringLiteral("PinDatabase");

std::unique_ptr<PinDataQuery> &pinQuery()
{
    static std::unique_ptr<PinDataQuery> instance;
    return instance;
}

std::function<void()> &checkedHook()
{
    static std::function<void()> hook;
    return hook;
}

// The store file as checked, by its name with no link on the way (the data
// folder's own, as its open descriptor names it): SQLite names the file it
// opened so once it resolved every link.
QString &checkedStoreName()
{
    static QString name;
    return name;
}

const QString kInMemoryStore = QStringLiteral("file:zorbel-pins?mode=memory&cache=shared");

// The store SQLite is to open for the file at filePath. The Data folder and
// the file must not be links: then the store lives in memory for this run
// (the user hears so), and nothing is read or written through the link nor
// set aside. A link at a journal's name is removed, as a link, so SQLite's
// refusal of it does not take the intact store for broken.
QString pinStoreLocation(const QString &filePath)
{
    const QString inMemory = kInMemoryStore;
    const QFileInfo file(filePath);
    const ZorFolderHandle data(file.absolutePath(), true);
    if (!data.isOpen()) {
        if (!data.isLink())
            return filePath;
        ZorReportLinkedFolder(data.path());
        PinStoreNotice::fileUnusable();
        return inMemory;
    }
    const QByteArray name = QFile::encodeName(file.fileName());
    for (const char *companion : {"-journal", "-wal", "-shm"}) {
        const QByteArray other = name + companion;
        struct stat info;
        if (::fstatat(data.fd(), other.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
            qWarning().noquote() << "[PinDataQuery] a link at the pin store's journal is removed:"
                                 << ZorLogSanitizer::SafePathForLog(filePath + QLatin1String(companion));
            ::unlinkat(data.fd(), other.constData(), 0);
        }
    }
    const int fd = ::openat(data.fd(), name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        char folder[4096];
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(data.fd());
        const ssize_t got = ::readlink(self.constData(), folder, sizeof folder - 1);
        // Without /proc, the name as the links resolve now.
        checkedStoreName() = got > 0 ? QFile::decodeName(QByteArray(folder, int(got))) + QLatin1Char('/') + file.fileName()
                                     : file.canonicalFilePath();
        if (checkedHook())
            checkedHook()();
        return filePath;
    }
    if (errno != ELOOP)
        return filePath;
    qWarning().noquote() << "[PinDataQuery] the pin store is a link and is left alone:"
                         << ZorLogSanitizer::SafePathForLog(filePath);
    PinStoreNotice::fileUnusable();
    return inMemory;
}

// A null text would bind as NULL; the statements compare with texts.
QVariant bindable(const QVariant &value)
{
    if (value.type() == QVariant::String && value.toString().isNull())
        return QVariant(QStringLiteral(""));
    return value;
}


// Every statement of the store runs here: failures are logged and the user
// hears once of a file held by another program. A prepared statement whose
// preparation failed (a lock also refuses that) is not run.
bool execute(QSqlQuery &query, const QString &sql = QString())
{
    const bool ok = sql.isEmpty() ? query.lastError().type() == QSqlError::NoError && query.exec() : query.exec(sql);
    if (ok)
        return true;
    qWarning() << "fail to exec" << query.lastQuery() << query.lastError().text();
    PinStoreNotice::statementFailed(query.lastError());
    return false;
}

QMap<QString, QVariant> bindableValues(const QMap<QString, QVariant> &bindings)
{
    QMap<QString, QVariant> values;
    for (auto it = bindings.cbegin(); it != bindings.cend(); ++it)
        values.insert(it.key(), bindable(it.value()));
    return values;
}

// Queues a statement with named values.
bool run(const QStringList &keys, const QString &sql, const QMap<QString, QVariant> &bindings)
{
    PinDataQuery::entry()->writer()->enqueue(PinStoreChange::statement(keys, sql, bindableValues(bindings)));
    return true;
}

// The row ids a change names ("db:<table>:<id>"), by table.
void noteRowIds(const PinStoreChange &change, QHash<QString, int> *highest)
{
    for (const QString &key : change.keys) {
        const QStringList parts = key.split(QLatin1Char(':'));
        bool ok = false;
        const int id = parts.size() == 3 && parts.first() == QLatin1String("db") ? parts.at(2).toInt(&ok) : -1;
        if (ok)
            (*highest)[parts.at(1)] = std::max(highest->value(parts.at(1)), id);
    }
}

const QString kPinItem = QStringLiteral("PinItem");

QList<PinDataItem> select(const QString &sql, const QMap<QString, QVariant> &bindings)
{
    QSqlQuery query = PinDataQuery::query();
    query.prepare(sql);
    for (auto it = bindings.cbegin(); it != bindings.cend(); ++it)
        query.bindValue(it.key(), bindable(it.value()));
    return PinDataQuery::queryItem(query);
}

} // namespace

bool PinStoreDetail::opensCheckedFile(const QSqlDatabase &db, const QString &filePath)
{
    if (filePath.startsWith(QLatin1String("file:")))
        return true;
    // Read before any statement touches the file: nothing is written yet.
    QSqlQuery list(db);
    if (!list.exec(QStringLiteral("PRAGMA database_list")))
        return false;
    while (list.next()) {
        if (list.value(1).toString() == QLatin1String("main"))
            return !checkedStoreName().isEmpty() && list.value(2).toString() == checkedStoreName();
    }
    return false;
}

QString PinStoreDetail::openChecked(QSqlDatabase &db, const QString &filePath, const char *who)
{
    if (!db.open()) {
        qWarning() << who << "cannot open the pin store:" << db.lastError().text();
        return filePath;
    }
    if (opensCheckedFile(db, filePath))
        return filePath;
    // A link put at the name after it was checked: closed before any
    // statement ran, and the store lives in memory for this run.
    qWarning().noquote() << who << "the pin store's name led elsewhere after its check; kept in memory:"
                         << ZorLogSanitizer::SafePathForLog(filePath);
    db.close();
    db.setDatabaseName(kInMemoryStore);
    if (!db.open())
        qWarning() << who << "cannot open the pin store in memory:" << db.lastError().text();
    return kInMemoryStore;
}

void PinStoreDetail::setCheckedHook(std::function<void()> hook)
{
    checkedHook() = std::move(hook);
}

QVariant DataItem::value(const QString &column) const
{
    auto pending = m_changes.constFind(column);
    if (pending != m_changes.cend())
        return pending.value();
    return m_values.value(column);
}

void DataItem::setValue(const QString &column, const QVariant &v)
{
    // An empty text is a value of its own: a column set to "" is written,
    // not left NULL.
    const QVariant current = value(column);
    if (current.isValid() != v.isValid() || current != v) {
        m_changes.insert(column, v);
        m_onChange();
    }
}

void DataItem::commitChanges()
{
    for (auto it = m_changes.cbegin(); it != m_changes.cend(); ++it)
        m_values.insert(it.key(), it.value());
    m_changes.clear();
}

DataQuery::DataQuery(const QString &filePath, const QString &connectionName)
    : m_connectionName(connectionName)
{
    PinStoreVfs::install();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(filePath);
    // The GUI thread runs the reads, so a statement waits only a moment for
    // another program's lock; a refused write stays queued for the next try.
    db.setConnectOptions(QString::fromLatin1(PinStoreWriter::kBusyTimeout));
    m_openedPath = PinStoreDetail::openChecked(db, filePath, "[DataQuery]");
    if (m_openedPath != filePath)
        PinStoreNotice::fileUnusable();
}

DataQuery::~DataQuery()
{
    m_writer.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void DataQuery::reopen(const QString &filePath)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    db.close();
    db.setDatabaseName(filePath);
    m_openedPath = PinStoreDetail::openChecked(db, filePath, "[DataQuery]");
}

void DataQuery::useInMemoryStore()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    db.close();
    db.setDatabaseName(kInMemoryStore);
    if (!db.open())
        qWarning() << "[DataQuery] cannot open the pin store in memory:" << db.lastError().text();
    m_openedPath = kInMemoryStore;
}

void DataQuery::startWriter(const QString &filePath)
{
    m_writer = std::make_unique<PinStoreWriter>(filePath, &DataQuery::runChange);
    // What a former run kept goes first; the ids of rows it makes are taken.
    QHash<QString, int> highest;
    for (const PinStoreChange &change : m_writer->replayKept())
        noteRowIds(change, &highest);
    for (auto it = highest.cbegin(); it != highest.cend(); ++it)
        m_idFloors.insert(it.key(), it.value() + 1);
}

void DataQuery::reserveFirstId(const QString &table)
{
    if (m_nextIds.contains(table))
        return;
    if (reserveId(table) >= 0)
        --m_nextIds[table];
}

int DataQuery::reserveId(const QString &table)
{
    auto next = m_nextIds.find(table);
    if (next == m_nextIds.end()) {
        // The highest id ever given: the table's own, and the one its
        // sequence remembers of rows deleted since.
        QSqlQuery query(QSqlDatabase::database(m_connectionName));
        query.prepare(QStringLiteral("SELECT MAX(n) FROM (SELECT MAX(id) AS n FROM \"%1\" UNION ALL "
                                     "SELECT seq FROM sqlite_sequence WHERE name = :table)")
                          .arg(table));
        query.bindValue(QStringLiteral(":table"), table);
        if (!execute(query) || !query.next())
            return -1;
        next = m_nextIds.insert(table, std::max(query.value(0).toInt() + 1, m_idFloors.value(table)));
    }
    return next.value()++;
}

int DataQuery::addNewItemToTable(const QString &table, const QMap<QString, QVariant> &columns)
{
    QMap<QString, QVariant> row = columns;
    const QString idColumn = QStringLiteral("id");
    const int id = row.contains(idColumn) ? row.value(idColumn).toInt() : reserveId(table);
    if (id < 0)
        return -1;
    row.insert(idColumn, id);
    QStringList names;
    QStringList values;
    QMap<QString, QVariant> bindings;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        names << QStringLiteral("\"%1\"").arg(it.key());
        values << QStringLiteral(":") + it.key();
        bindings.insert(QStringLiteral(":") + it.key(), it.value());
    }
    // A change kept for the next start may run twice (killed after it was
    // written): the row it makes replaces its first copy.
    const QString sql = QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                            .arg(table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    m_writer->enqueue(PinStoreChange::statement({PinStoreWriter::rowKey(table, id)}, sql, bindings));
    return id;
}

bool DataQuery::updateItemInTable(const QString &table, int id, const QMap<QString, QVariant> &columns)
{
    QStringList assignments;
    QMap<QString, QVariant> bindings;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        assignments << QStringLiteral("\"%1\"=:%1").arg(it.key());
        bindings.insert(QStringLiteral(":") + it.key(), it.value());
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE id='%3'")
                            .arg(table, assignments.join(QStringLiteral(", ")), QString::number(id));
    m_writer->enqueue(PinStoreChange::statement({PinStoreWriter::rowKey(table, id)}, sql, bindings));
    return true;
}

PinStoreWriter::Result DataQuery::runStatement(const QString &connection, const QString &sql,
                                               const QMap<QString, QVariant> &bindings)
{
    QSqlQuery query(QSqlDatabase::database(connection));
    return runQuery(connection, query, sql, bindings);
}

PinStoreWriter::Result DataQuery::runQuery(const QString &connection, QSqlQuery &query, const QString &sql,
                                           const QMap<QString, QVariant> &bindings)
{
    query.prepare(sql);
    for (auto it = bindings.cbegin(); it != bindings.cend(); ++it)
        query.bindValue(it.key(), it.value());
    if (query.lastError().type() == QSqlError::NoError && query.exec())
        return {};
    // The writer logs failures, once a minute.
    const QSqlError error = query.lastError();
    const QString folder = QFileInfo(QSqlDatabase::database(connection, false).databaseName()).absolutePath();
    return {PinStoreFailure::ofSqlError(error, folder), error.text()};
}

PinStoreWriter::Result DataQuery::runChange(const QString &connection, const PinStoreChange &change)
{
    switch (change.kind) {
    case PinStoreChange::Kind::Statement:
        return runStatement(connection, change.sql, change.bindings);
    case PinStoreChange::Kind::DeleteRow:
        return PinDataItem::runDelete(connection, change);
    case PinStoreChange::Kind::DeleteSelected:
        return PinDataItem::runDeleteSelected(connection, change);
    case PinStoreChange::Kind::WriteFile: {
        QString reason;
        if (ZorWriteFileAtomically(change.path, change.bytes, &reason))
            return {};
        return {PinStoreFailure::ofFileWrite(QFileInfo(change.path).absolutePath(), change.bytes.size()), reason};
    }
    }
    return {PinStoreWriter::Outcome::Failed, QStringLiteral("unknown change")};
}

PinDataQuery::PinDataQuery(const QString &filePath)
    : DataQuery(filePath, kPinConnection)
{
    QSqlError refused = prepareTables();
    // A store that could not be opened or read is tried again for a while
    // (a FUSE or network home's hiccup), then left as it is.
    const auto notRead = [&refused] { return PinStoreNotice::refusalOf(refused) == PinStoreNotice::Refusal::NotRead; };
    for (int waitMs = kFirstOpenRetryMs; filePath != kInMemoryStore && notRead() && waitMs <= kLastOpenRetryMs;
         waitMs *= 2) {
        qWarning() << "[PinDataQuery] the pin store could not be read; tried again in" << waitMs
                   << "ms:" << refused.text();
        QThread::msleep(static_cast<unsigned long>(waitMs));
        // Checked again: the first check's own open may have failed too.
        reopen(pinStoreLocation(filePath));
        refused = prepareTables();
    }
    switch (PinStoreNotice::refusalOf(refused)) {
    case PinStoreNotice::Refusal::None:
    case PinStoreNotice::Refusal::WritesRefused:
        break;   // the writer tries the changes again
    case PinStoreNotice::Refusal::Damaged:
        qWarning() << "[PinDataQuery] the pin store is damaged:" << refused.text();
        setFileAside(openedPath());
        break;
    case PinStoreNotice::Refusal::NotRead:
        qWarning() << "[PinDataQuery] the pin store could not be read; this run keeps pins in memory:"
                   << refused.text();
        useInMemoryStore();
        initTables();
        PinStoreNotice::fileNotRead();
        break;
    }
    startWriter(openedPath());
    // Read now, while the file is likely free: a pin made while another
    // program holds it gets its id all the same.
    reserveFirstId(QStringLiteral("PinItem"));
}

void PinDataQuery::initTables()
{
    initPinItemTable();
    if (!tableColumnNames(QStringLiteral("PinItem")).contains(QStringLiteral("group"))) {
        qInfo() << "addColumn group";
        addTableColumn(QStringLiteral("PinItem"), QStringLiteral("group"), QStringLiteral("TEXT"));
    }
    initPinImageItemTable();
}

QSqlError PinDataQuery::prepareTables()
{
    QSqlDatabase db = QSqlDatabase::database(connectionName());
    if (!db.isOpen())
        return db.lastError();
    // The tables, then a row in each as a pin writes it, undone: random
    // bytes, or a newer version's table with a column this one does not
    // fill, refuse it, and such a file is left as it was.
    QSqlQuery q(db);
    if (!execute(q, QStringLiteral("SAVEPOINT tables")))
        return q.lastError();
    initTables();
    QSqlError refused;
    if (!execute(q, QStringLiteral("SAVEPOINT probe"))
        || !execute(q, QStringLiteral("INSERT INTO PinItem (type, createTime, closeTime, device, subItem, posX, posY, "
                                      "markText, pinOnScreen, title, saveBasename, \"group\") VALUES ('', '', '', '', "
                                      "-1, 0, 0, '', 0, '', '', '')"))
        || !execute(q, QStringLiteral("INSERT INTO PinImageItem (id, Width, Height, WinTitle, ProcessName) VALUES "
                                      "(last_insert_rowid(), 0, 0, '', '')")))
        refused = q.lastError();
    if (refused.type() != QSqlError::NoError) {
        execute(q, QStringLiteral("ROLLBACK"));
        return refused;
    }
    execute(q, QStringLiteral("ROLLBACK TO probe"));
    execute(q, QStringLiteral("RELEASE tables"));
    return refused;
}

void PinDataQuery::setFileAside(const QString &filePath)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
        db.close();
    }
    const QString backup = moveFileAsideAsBroken(filePath, QDateTime::currentDateTime());
    if (backup.isEmpty()) {
        PinStoreNotice::fileUnusable();
        QSqlDatabase::database(connectionName(), false).open();
        return;
    }
    // A journal left beside the file belongs to it, not to the new one.
    for (const QString &companion : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(filePath + companion))
            ZorRenameWithoutReplacing(filePath + companion, backup + companion);
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
    if (!db.open())
        qWarning() << "[PinDataQuery] cannot open the new pin store:" << db.lastError().text();
    initTables();
    qWarning().noquote() << "[PinDataQuery] the pin store was set aside:" << ZorLogSanitizer::SafePathForLog(backup);
    PinStoreNotice::fileSetAside();
}

PinDataQuery *PinDataQuery::entry()
{
    if (!pinQuery()) {
        pinQuery().reset(new PinDataQuery(pinStoreLocation(getPinWindowDatabaseFilePath())));
        // exit() with the application still there (the X connection broke
        // at the session's end) ends the process without it: the store was
        // then released as its static went, after Qt's list of databases
        // had gone, and its writer's last use of it crashed. Registered now,
        // after that list was made, the store is written and closed first.
        static std::once_flag releasesAtExit;
        std::call_once(releasesAtExit, [] { std::atexit([] { PinDataQuery::release(); }); });
    }
    return pinQuery().get();
}

void PinDataQuery::release()
{
    pinQuery().reset();
}

QSqlQuery PinDataQuery::query()
{
    settle();
    entry()->matchReadWait();
    return QSqlQuery(QSqlDatabase::database(entry()->connectionName()));
}

void DataQuery::matchReadWait()
{
    // While another program holds the file a read answers at once (as
    // failed) instead of waiting for the lock on the GUI thread.
    const bool held = m_writer && m_writer->isHeldElsewhere();
    if (held == m_readsDoNotWait)
        return;
    QSqlQuery pragma(QSqlDatabase::database(m_connectionName));
    if (pragma.exec(held ? QStringLiteral("PRAGMA busy_timeout = 0") : QStringLiteral("PRAGMA busy_timeout = 100")))
        m_readsDoNotWait = held;
}

void PinDataQuery::settle()
{
    entry()->writer()->settle();
}

bool PinDataQuery::isRowPending(int id)
{
    settle();
    return entry()->writer()->isPending(PinStoreWriter::rowKey(kPinItem, id));
}

void PinDataQuery::saveMeta(PinWindowData &data, const QString &path)
{
    if (!data.isDirty() || data.isNoStore())
        return;
    const QByteArray bytes = data.toBytes();
    data.markSaved();
    entry()->writer()->enqueue(PinStoreChange::writeFile(path, bytes), true);
}

void PinDataQuery::keepFile(const QString &path, const QByteArray &bytes)
{
    entry()->writer()->enqueue(PinStoreChange::writeFile(path, bytes), true);
}

void PinDataQuery::initPinItemTable()
{
    createTable(QStringLiteral("CREATE TABLE IF NOT EXISTS \"PinItem\" ("
                               "\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "\"type\" TEXT NOT NULL, "
                               "\"createTime\" DATETIME NOT NULL, "
                               "\"closeTime\" DATETIME, "
                               "\"device\" TEXT NOT NULL, "
                               "\"subItem\" INTEGER, "
                               "\"posX\" INTEGER NOT NULL, "
                               "\"posY\" INTEGER NOT NULL, "
                               "\"mimeText\" TEXT, "
                               "\"markText\" TEXT, "
                               "\"pinOnScreen\" BOOLEAN NOT NULL, "
                               "\"title\" TEXT, "
                               "\"collect\" TEXT, "
                               "\"saveBasename\" TEXT NOT NULL, "
                               "\"group\" TEXT)"));
}

void PinDataQuery::initPinImageItemTable()
{
    createTable(QStringLiteral("CREATE TABLE IF NOT EXISTS \"PinImageItem\" ("
                               "\"id\" INTEGER PRIMARY KEY, "
                               "\"Width\" INTEGER, "
                               "\"Height\" INTEGER, "
                               "\"OcrResult\" TEXT, "
                               "\"MainColor\" INTEGER, "
                               "\"WinTitle\" TEXT, "
                               "\"ProcessName\" TEXT)"));
}

void PinDataQuery::createTable(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(connectionName()));
    execute(q, sql);
}

QStringList PinDataQuery::tableColumnNames(const QString &table) const
{
    QSqlQuery q(QSqlDatabase::database(connectionName()));
    QStringList names;
    if (!execute(q, QStringLiteral("PRAGMA table_info(") + table + QStringLiteral(")")))
        return names;
    while (q.next())
        names << q.value(QStringLiteral("name")).toString();
    return names;
}

bool PinDataQuery::addTableColumn(const QString &table, const QString &column, const QString &type)
{
    QSqlQuery q(QSqlDatabase::database(connectionName()));
    const QString sql = QStringList{QStringLiteral("ALTER TABLE"), QStringLiteral("\"%1\"").arg(table),
                                    QStringLiteral("ADD COLUMN"), QStringLiteral("\"%1\"").arg(column), type}
                            .join(QLatin1Char(' '));
    return execute(q, sql);
}

int PinDataQuery::addNewItem(const QMap<QString, QVariant> &columns)
{
    return addNewItemToTable(QStringLiteral("PinItem"), columns);
}

bool PinDataQuery::updateItem(int id, const QMap<QString, QVariant> &columns)
{
    return updateItemInTable(QStringLiteral("PinItem"), id, columns);
}

QList<PinDataItem> PinDataQuery::queryItem(QSqlQuery &query)
{
    QList<PinDataItem> items;
    if (!execute(query))
        return items;
    while (query.next())
        items.append(PinDataItem(&query));
    return items;
}

QList<PinDataItem> PinDataQuery::queryItem(const QString &sql)
{
    return select(sql, {});
}

QList<PinDataItem> PinDataQuery::queryItem(unsigned id)
{
    return queryItem(QStringLiteral("SELECT * FROM PinItem WHERE id = %1").arg(id));
}

void PinDataQuery::setCloseAllPinWindow(const QString &group)
{
    if (group.isEmpty()) {
        qWarning() << "setCloseAllPinWindow: pinGroup is empty";
        return;
    }
    run({QLatin1String(PinStoreWriter::kAllRows)},
        QStringLiteral("UPDATE PinItem SET pinOnScreen = false, closeTime = :closeTime "
                       "WHERE pinOnScreen = true AND \"group\" =:srcGroup"),
        {{QStringLiteral(":srcGroup"), group}, {QStringLiteral(":closeTime"), QDateTime::currentDateTime()}});
}

void PinDataQuery::changeGroup(const QString &dstGroup, const QString &srcGroup)
{
    if (srcGroup.isEmpty()) {
        run({QLatin1String(PinStoreWriter::kAllRows)},
            QStringLiteral("UPDATE PinItem SET \"group\" = :dstGroup WHERE \"group\" is NULL"),
            {{QStringLiteral(":dstGroup"), dstGroup}});
        return;
    }
    run({QLatin1String(PinStoreWriter::kAllRows)},
        QStringLiteral("UPDATE PinItem SET \"group\" = :dstGroup WHERE \"group\" = :srcGroup"),
        {{QStringLiteral(":dstGroup"), dstGroup}, {QStringLiteral(":srcGroup"), srcGroup}});
}

QList<PinDataItem> PinDataQuery::queryPinScreenItems(const QString &group)
{
    if (group.isEmpty())
        return queryItem(QStringLiteral("SELECT * FROM PinItem WHERE pinOnScreen = true"));
    return select(QStringLiteral("SELECT * FROM PinItem WHERE pinOnScreen = true AND \"group\" = :group"),
                  {{QStringLiteral(":group"), group}});
}

void PinDataQuery::changePinToGroup(int id, const QString &group)
{
    run({PinStoreWriter::rowKey(kPinItem, id)}, QStringLiteral("UPDATE PinItem SET \"group\" = :group WHERE id = :id"),
        {{QStringLiteral(":group"), group}, {QStringLiteral(":id"), id}});
}

QList<PinDataItem> PinDataQuery::queryItemByGroup(const QString &group)
{
    return select(QStringLiteral("SELECT * FROM PinItem WHERE \"group\" = :group"), {{QStringLiteral(":group"), group}});
}

QList<PinDataItem> PinDataQuery::queryLastCreateItemNoOnScreen(const QString &group)
{
    // The outer condition carries the group too: another group's closed row
    // sharing the newest creation time is not this group's history.
    return select(QStringLiteral("SELECT * FROM PinItem WHERE pinOnScreen = 0 AND \"group\" = :outerGroup AND createTime = ("
                                 "   SELECT MAX(createTime)   FROM PinItem   WHERE pinOnScreen = 0 AND \"group\" = :group)"),
                  {{QStringLiteral(":group"), group}, {QStringLiteral(":outerGroup"), group}});
}

QList<PinDataItem> PinDataQuery::queryLastCloseItem(const QString &group)
{
    // As above: the newest close time of this group, among this group's rows.
    return select(QStringLiteral("SELECT * FROM PinItem WHERE pinOnScreen = 0 AND \"group\" = :outerGroup AND closeTime = ("
                                 "   SELECT MAX(closeTime)   FROM PinItem   WHERE pinOnScreen = 0 AND \"group\" = :group) "
                                 "LIMIT 1"),
                  {{QStringLiteral(":group"), group}, {QStringLiteral(":outerGroup"), group}});
}

QList<PinDataItem> PinDataQuery::queryCloseItemAfter(int offset, const QString &group)
{
    return select(QStringLiteral("SELECT * %1 LIMIT %2 OFFSET %3;").arg(closedRows(group)).arg(kPageSize).arg(offset),
                  groupBinding(group));
}

void PinDataQuery::deleteClosedAfter(int keep, const QString &group)
{
    QVariantMap bindings = groupBinding(group);
    bindings.insert(QStringLiteral(":keep"), std::max(0, keep));
    deleteSelected(closedRows(group) + QStringLiteral(" LIMIT -1 OFFSET :keep"), bindings);
}

void PinDataQuery::deleteGroupRows(const QString &group)
{
    deleteSelected(QStringLiteral("FROM PinItem WHERE \"group\" = :group"), {{QStringLiteral(":group"), group}});
}

void PinDataQuery::deleteOnScreenRows(const QSet<int> &open)
{
    QStringList ids;
    for (int id : open)
        ids << QString::number(id);
    deleteSelected(QStringLiteral("FROM PinItem WHERE pinOnScreen = 1")
                       + (ids.isEmpty() ? QString() : QStringLiteral(" AND id NOT IN (%1)").arg(ids.join(QLatin1Char(',')))),
                   {});
}

void PinDataQuery::deleteSelected(const QString &fromWhere, const QVariantMap &bindings)
{
    entry()->writer()->enqueue(PinStoreChange::deleteSelected(
        QStringLiteral("SELECT id, type, saveBasename ") + fromWhere, bindings, QDir::cleanPath(getAppDataPath(DataDir))));
}

QString PinDataQuery::closedRows(const QString &group)
{
    return QStringLiteral("FROM PinItem WHERE pinOnScreen = 0%1 ORDER BY closeTime DESC, id DESC")
        .arg(group.isEmpty() ? QString() : QStringLiteral(" AND \"group\" = :group"));
}

QVariantMap PinDataQuery::groupBinding(const QString &group)
{
    if (group.isEmpty())
        return {};
    return {{QStringLiteral(":group"), group}};
}
