#include "pinstorechange.h"

#include "pinstorewriter.h"

namespace {

const QString kKind = QStringLiteral("kind");
const QString kKeys = QStringLiteral("keys");
const QString kSql = QStringLiteral("sql");
const QString kBindings = QStringLiteral("bindings");
const QString kId = QStringLiteral("id");
const QString kImage = QStringLiteral("image");
const QString kDataDir = QStringLiteral("dataDir");
const QString kBase = QStringLiteral("base");
const QString kPath = QStringLiteral("path");
const QString kBytes = QStringLiteral("bytes");

} // namespace

PinStoreChange PinStoreChange::statement(const QStringList &keys, const QString &sql, const QVariantMap &bindings)
{
    PinStoreChange change;
    change.kind = Kind::Statement;
    change.keys = keys;
    change.sql = sql;
    change.bindings = bindings;
    return change;
}

PinStoreChange PinStoreChange::writeFile(const QString &path, const QByteArray &bytes)
{
    PinStoreChange change;
    change.kind = Kind::WriteFile;
    change.keys = QStringList{QStringLiteral("file:") + path};
    change.path = path;
    change.bytes = bytes;
    return change;
}

PinStoreChange PinStoreChange::deleteRow(const QStringList &keys, int id, bool image, const QString &dataDir,
                                         const QString &base, const QString &metaPath)
{
    PinStoreChange change;
    change.kind = Kind::DeleteRow;
    change.keys = keys;
    change.id = id;
    change.image = image;
    change.dataDir = dataDir;
    change.base = base;
    change.path = metaPath;
    return change;
}

PinStoreChange PinStoreChange::deleteSelected(const QString &select, const QVariantMap &bindings,
                                              const QString &dataDir)
{
    PinStoreChange change;
    change.kind = Kind::DeleteSelected;
    change.keys = QStringList{QLatin1String(PinStoreWriter::kAllRows), QLatin1String(PinStoreWriter::kAllFiles)};
    change.sql = select;
    change.bindings = bindings;
    change.dataDir = dataDir;
    return change;
}

QVariant PinStoreChange::toVariant() const
{
    QVariantMap map{{kKind, int(kind)}, {kKeys, keys}};
    switch (kind) {
    case Kind::Statement:
        map.insert(kSql, sql);
        map.insert(kBindings, bindings);
        break;
    case Kind::DeleteRow:
        map.insert(kId, id);
        map.insert(kImage, image);
        map.insert(kDataDir, dataDir);
        map.insert(kBase, base);
        map.insert(kPath, path);
        break;
    case Kind::WriteFile:
        map.insert(kPath, path);
        map.insert(kBytes, bytes);
        break;
    case Kind::DeleteSelected:
        map.insert(kSql, sql);
        map.insert(kBindings, bindings);
        map.insert(kDataDir, dataDir);
        break;
    }
    return map;
}

bool PinStoreChange::fromVariant(const QVariant &value, PinStoreChange *change)
{
    if (value.userType() != QMetaType::QVariantMap)
        return false;
    const QVariantMap map = value.toMap();
    const int kind = map.value(kKind).toInt();
    if (map.value(kKeys).userType() != QMetaType::QStringList)
        return false;
    PinStoreChange read;
    read.keys = map.value(kKeys).toStringList();
    switch (kind) {
    case int(Kind::Statement):
        if (map.value(kSql).toString().isEmpty() || map.value(kBindings).userType() != QMetaType::QVariantMap)
            return false;
        read.kind = Kind::Statement;
        read.sql = map.value(kSql).toString();
        read.bindings = map.value(kBindings).toMap();
        break;
    case int(Kind::DeleteRow):
        if (map.value(kBase).toString().isEmpty() || map.value(kPath).toString().isEmpty())
            return false;
        read.kind = Kind::DeleteRow;
        read.id = map.value(kId).toInt();
        read.image = map.value(kImage).toBool();
        read.dataDir = map.value(kDataDir).toString();
        read.base = map.value(kBase).toString();
        read.path = map.value(kPath).toString();
        break;
    case int(Kind::WriteFile):
        if (map.value(kPath).toString().isEmpty() || map.value(kBytes).userType() != QMetaType::QByteArray)
            return false;
        read.kind = Kind::WriteFile;
        read.path = map.value(kPath).toString();
        read.bytes = map.value(kBytes).toByteArray();
        break;
    case int(Kind::DeleteSelected):
        if (map.value(kSql).toString().isEmpty() || map.value(kBindings).userType() != QMetaType::QVariantMap
            || map.value(kDataDir).toString().isEmpty())
            return false;
        read.kind = Kind::DeleteSelected;
        read.sql = map.value(kSql).toString();
        read.bindings = map.value(kBindings).toMap();
        read.dataDir = map.value(kDataDir).toString();
        break;
    default:
        return false;
    }
    *change = read;
    return true;
}
