#include "pindataitem.h"

#include "pinwindowdata.h"
#include "zorfileutils.h"
#include "zorlogsanitizer.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <vector>

namespace {

const QString kSubItem = QStringLiteral("subItem");
const QString kPosX = QStringLiteral("posX");
const QString kPosY = QStringLiteral("posY");
const QString kType = QStringLiteral("type");
const QString kDevice = QStringLiteral("device");
const QString kSaveBasename = QStringLiteral("saveBasename");
const QString kPinOnScreen = QStringLiteral("pinOnScreen");
const QString kMarkText = QStringLiteral("markText");
const QString kGroup = QStringLiteral("group");
const QString kTitle = QStringLiteral("title");
const QString kMimeText = QStringLiteral("mimeText");
const QString kCreateTime = QStringLiteral("createTime");
const QString kCloseTime = QStringLiteral("closeTime");

// The store's own files: the store file and every file named after it (its
// journal, its write-ahead log and index, its kept changes, copies set
// aside). No deletion reaches them, whatever a meta file lists or a row
// names as its base.
QString storeFileName(const QString &connection)
{
    return QFileInfo(QSqlDatabase::database(connection, false).databaseName()).fileName();
}

// A listed file goes only when it is one of this pin's own files: directly in
// the Data folder and named "<base>.<ext>", and none of the store's own. A
// damaged or planted meta file must not reach anything else.
bool isOwnDataFile(const QString &path, const QString &dataDir, const QString &base, const QString &storeName)
{
    const QFileInfo info(QDir::cleanPath(path));
    if (!info.isAbsolute() || QDir::cleanPath(info.absolutePath()) != dataDir)
        return false;
    const QString name = info.fileName();
    if (!storeName.isEmpty() && name.startsWith(storeName))
        return false;
    const QString prefix = base + QLatin1Char('.');
    return name.startsWith(prefix) && name.size() > prefix.size() && !name.mid(prefix.size()).contains(QLatin1Char('/'));
}

const QString kItemTable = QStringLiteral("PinItem");
const QString kImageTable = QStringLiteral("PinImageItem");

// The pin's files, found through its meta file "<base>.meta".
void removeOwnFiles(const QString &connection, const QString &dataDir, const QString &base)
{
    const QString storeName = storeFileName(connection);
    const QString metaPath = QStringLiteral("%1/%2.%3").arg(dataDir, base, QStringLiteral("meta"));
    if (!isOwnDataFile(metaPath, dataDir, base, storeName)) {
        qWarning().noquote() << "deleteItself: a base name that names the store's own files, kept:"
                             << ZorLogSanitizer::SafePathForLog(metaPath);
        return;
    }
    PinWindowData meta;
    meta.load(metaPath);
    for (const QString &path : meta.getRelateFiles()) {
        if (!isOwnDataFile(path, dataDir, base, storeName)) {
            qWarning().noquote() << "deleteItself: skipped a file outside the pin's own files"
                                 << ZorLogSanitizer::SafePathForLog(path);
            continue;
        }
        const QFileInfo info(path);
        if ((info.exists() || info.isSymLink()) && !QFile::remove(path))
            qWarning().noquote() << "deleteItself:" << ZorLogSanitizer::SafePathForLog(path) << "failed";
    }
}

// The row's type and base name as the store holds them (`found` false when
// there is no such row). Base names come from here, never from a change.
PinStoreWriter::Result readRow(const QString &connection, int id, bool *found, bool *image, QString *base)
{
    QSqlQuery read(QSqlDatabase::database(connection));
    const PinStoreWriter::Result done = PinDataQuery::runQuery(
        connection, read, QStringLiteral("SELECT type, saveBasename FROM PinItem WHERE id = :id"),
        {{QStringLiteral(":id"), id}});
    *found = done.outcome == PinStoreWriter::Outcome::Written && read.next();
    if (*found) {
        *image = read.value(0).toString() == QLatin1String("Image");
        *base = read.value(1).toString();
    }
    return done;
}

// The pin's row, and its image row when it has one.
PinStoreWriter::Result deleteRows(const QString &connection, int id, bool image)
{
    const QMap<QString, QVariant> byId{{QStringLiteral(":id"), id}};
    const PinStoreWriter::Result row =
        PinDataQuery::runStatement(connection, QStringLiteral("DELETE FROM PinItem WHERE id = :id"), byId);
    if (row.outcome == PinStoreWriter::Outcome::Written && image)
        PinDataQuery::runStatement(connection, QStringLiteral("DELETE FROM PinImageItem WHERE id = :id"), byId);
    return row;
}

} // namespace

PinDataItem::PinDataItem(QSqlQuery *query)
{
    const QSqlRecord record = query->record();
    m_id = query->value(QStringLiteral("id")).toInt();
    const QVariant subItem = query->value(kSubItem);
    setSubItemID(subItem.isNull() ? -1 : subItem.toInt());
    setPos(QPoint(query->value(kPosX).toInt(), query->value(kPosY).toInt()));
    setType(query->value(kType).toString());
    setDevice(query->value(kDevice).toString());
    setSaveBasename(query->value(kSaveBasename).toString());
    setPinOnScreen(query->value(kPinOnScreen).toBool());
    setMarkText(query->value(kMarkText).toString());
    setTitle(query->value(kTitle).toString());
    if (record.indexOf(kGroup) >= 0)
        setGroup(query->value(kGroup).toString());
    m_data.commitChanges();
}

QString PinDataItem::text(const char *column) const
{
    return m_data.value(QString::fromLatin1(column)).toString();
}

void PinDataItem::setSubItemID(int id) { m_data.setValue(kSubItem, id); }
int PinDataItem::subItemID() const { return m_data.value(kSubItem).toInt(); }

void PinDataItem::setPos(const QPoint &pos)
{
    m_data.setValue(kPosX, pos.x());
    m_data.setValue(kPosY, pos.y());
}
QPoint PinDataItem::pos() const { return QPoint(m_data.value(kPosX).toInt(), m_data.value(kPosY).toInt()); }

void PinDataItem::setType(const QString &type) { m_data.setValue(kType, type); }
QString PinDataItem::type() const { return text("type"); }
void PinDataItem::setDevice(const QString &device) { m_data.setValue(kDevice, device); }
QString PinDataItem::device() const { return text("device"); }
void PinDataItem::setSaveBasename(const QString &name) { m_data.setValue(kSaveBasename, name); }
QString PinDataItem::saveBasename() const { return text("saveBasename"); }

void PinDataItem::setPinOnScreen(bool on)
{
    if (!on)
        m_data.setValue(kCloseTime, QDateTime::currentDateTime());
    m_data.setValue(kPinOnScreen, on);
}
bool PinDataItem::pinOnScreen() const { return m_data.value(kPinOnScreen).toBool(); }

void PinDataItem::setMarkText(const QString &text) { m_data.setValue(kMarkText, text); }
void PinDataItem::setGroup(const QString &group) { m_data.setValue(kGroup, group); }
QString PinDataItem::group() const { return text("group"); }
void PinDataItem::setTitle(const QString &title) { m_data.setValue(kTitle, title); }
QString PinDataItem::title() const { return text("title"); }
void PinDataItem::setMimeText(const QString &text) { m_data.setValue(kMimeText, text); }
QString PinDataItem::mimeText() const { return text("mimeText"); }

void PinDataItem::create()
{
    m_data.setValue(kCreateTime, QDateTime::currentDateTime());
    if (m_noStore) {
        m_data.commitChanges();
        return;
    }
    m_id = PinDataQuery::entry()->addNewItem(m_data.changes());
    if (m_id >= 0)
        m_data.commitChanges();
}

void PinDataItem::update()
{
    if (!m_data.hasChanges())
        return;
    if (m_noStore) {
        m_data.commitChanges();
        return;
    }
    // A row that was never inserted is inserted now with everything set so far.
    if (m_id < 0) {
        m_id = PinDataQuery::entry()->addNewItem(m_data.changes());
        if (m_id >= 0)
            m_data.commitChanges();
        return;
    }
    if (PinDataQuery::entry()->updateItem(m_id, m_data.changes()))
        m_data.commitChanges();
}

bool PinDataItem::hasPendingChanges() const
{
    if (m_data.hasChanges())
        return true;
    return m_id >= 0 && !m_noStore && PinDataQuery::isRowPending(m_id);
}

bool PinDataItem::deleteItself()
{
    if (m_noStore)
        return false;
    const QString base = saveBasename();
    if (base.isEmpty()) {
        qWarning() << "PinWindowBase::getSaveFilePath() baseName is empty";
        return false;
    }
    const QString dataDir = QDir::cleanPath(getAppDataPath(DataDir));
    const QString metaPath = QStringLiteral("%1/%2.%3").arg(dataDir, base, QStringLiteral("meta"));
    const int id = m_id;
    const bool image = type() == QLatin1String("Image");
    // The picture's key too: a picture still waiting to be written lands
    // before its pin goes, not after.
    QStringList keys{PinStoreWriter::fileKey(metaPath),
                     PinStoreWriter::fileKey(QStringLiteral("%1/%2.png").arg(dataDir, base))};
    if (id >= 0)
        keys << PinStoreWriter::rowKey(kItemTable, id) << PinStoreWriter::rowKey(kImageTable, id);
    // After every write queued before it, so the meta file read here names
    // every file the pin made.
    PinDataQuery::entry()->writer()->enqueue(PinStoreChange::deleteRow(keys, id, image, dataDir, base, metaPath));
    return id >= 0;
}

PinStoreWriter::Result PinDataItem::runDelete(const QString &connection, const PinStoreChange &change)
{
    const QString dataDir = QDir::cleanPath(change.dataDir);
    // A stored pin's files are the ones its row names; a pin never stored
    // (no row) has only the base name it was made with.
    QString base = change.base;
    if (change.id >= 0) {
        bool found = false;
        bool image = false;
        const PinStoreWriter::Result read = readRow(connection, change.id, &found, &image, &base);
        if (read.outcome != PinStoreWriter::Outcome::Written || !found)
            return read;
        // The row goes first: while the store refuses to delete it the pin's
        // files stay, and the pin is still whole.
        const PinStoreWriter::Result row = deleteRows(connection, change.id, image);
        if (row.outcome != PinStoreWriter::Outcome::Written)
            return row;
    }
    if (!base.isEmpty())
        removeOwnFiles(connection, dataDir, base);
    return PinStoreWriter::Result{};
}

PinStoreWriter::Result PinDataItem::runDeleteSelected(const QString &connection, const PinStoreChange &change)
{
    struct Picked
    {
        int id;
        bool image;
        QString base;
    };
    std::vector<Picked> picked;
    int nameless = 0;
    {
        QSqlQuery pick(QSqlDatabase::database(connection));
        const PinStoreWriter::Result read = PinDataQuery::runQuery(connection, pick, change.sql, change.bindings);
        if (read.outcome != PinStoreWriter::Outcome::Written)
            return read;
        // All of them first: the deletions go on the connection the pick reads.
        // Only the ids are taken from the pick: a row's type and base name
        // are read from the row itself.
        std::vector<int> ids;
        while (pick.next())
            ids.push_back(pick.value(0).toInt());
        pick.finish();
        for (const int id : ids) {
            Picked row{id, false, QString()};
            bool found = false;
            const PinStoreWriter::Result read = readRow(connection, id, &found, &row.image, &row.base);
            if (read.outcome != PinStoreWriter::Outcome::Written)
                return read;
            if (!found)
                continue;
            if (row.base.isEmpty())
                ++nameless;
            else
                picked.push_back(row);
        }
    }
    if (nameless > 0)
        qWarning() << "[PinDataItem] rows without a base name kept:" << nameless;
    if (picked.empty())
        return {};
    // The rows in one transaction, their files once it is written: while
    // the store refuses it every pin stays whole.
    PinStoreWriter::Result rows = PinDataQuery::runStatement(connection, QStringLiteral("BEGIN IMMEDIATE"), {});
    for (auto row = picked.cbegin(); rows.outcome == PinStoreWriter::Outcome::Written && row != picked.cend(); ++row)
        rows = deleteRows(connection, row->id, row->image);
    if (rows.outcome == PinStoreWriter::Outcome::Written)
        rows = PinDataQuery::runStatement(connection, QStringLiteral("COMMIT"), {});
    if (rows.outcome != PinStoreWriter::Outcome::Written) {
        PinDataQuery::runStatement(connection, QStringLiteral("ROLLBACK"), {});
        return rows;
    }
    const QString dataDir = QDir::cleanPath(change.dataDir);
    for (const Picked &row : picked)
        removeOwnFiles(connection, dataDir, row.base);
    return {};
}

QDebug operator<<(QDebug debug, const PinDataItem &item)
{
    debug << "PinDataItem(" << "id:" << item.ID() << "," << "subItem:" << item.subItemID() << "," << "pos:"
          << item.pos() << "," << "type:" << item.type() << "," << "device:" << item.device() << ","
          << "saveBasename:" << item.saveBasename() << ")";
    return debug;
}
