// Saving and loading all annotations of a canvas with their undo history.

#include "edititem.h"
#include "edititemtypeparams.h"
#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "zorboundedreader.h"
#include "zorlogsanitizer.h"
#include "zorsavefile.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>
#include <QFile>

#include <algorithm>

namespace {

// An empty map is its count alone.
constexpr qint64 kMinMapBytes = 4;

struct CanvasContent
{
    QList<QVariantMap> entries;
    QVector<EditItemOperate> history;
    int index = -1;
};

bool readCanvas(const QByteArray &bytes, CanvasContent *content)
{
    ZorBoundedReader::ZorBoundedStream stream(bytes);
    quint32 n = 0;
    if (!stream.readCount(&n, kMinMapBytes))
        return false;
    for (quint32 i = 0; i < n; ++i) {
        QVariantMap map;
        if (!stream.readVariantMap(&map) || EditItemParams::hasNonFiniteNumbers(map))
            return false;
        content->entries.append(map);
    }
    if (!TrigerEditItemUnredo::readFromStream(stream, &content->history, &content->index))
        return false;
    return std::none_of(content->history.cbegin(), content->history.cend(), [](const EditItemOperate &step) {
        return EditItemParams::hasNonFiniteNumbers(step.params);
    });
}

} // namespace

bool TrigerGraphicEditManage::saveAllEditItemToFile(QIODevice *device)
{
    QList<QMap<QString, QVariant>> entries;
    for (EditItemTypeParams *params : mTypeParams)
        entries.append(params->dumpSaveParams());
    QList<EditItem *> items = editItems();
    std::stable_sort(items.begin(), items.end(), [](EditItem *a, EditItem *b) {
        return a->graphicsItem()->zValue() < b->graphicsItem()->zValue();
    });
    for (EditItem *item : items) {
        if (!item->isDeleted())
            entries.append(item->dumpSaveParams());
    }
    QDataStream stream(device);
    stream << quint32(entries.size());
    for (const QMap<QString, QVariant> &entry : entries)
        ZorBoundedReader::writeVariantMap(stream, entry);
    mUnredo->dumpToDataStream(stream);
    return stream.status() == QDataStream::Ok;
}

bool TrigerGraphicEditManage::hasChangesWorthSaving() const
{
    if (!mLoadFailed)
        return true;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const_cast<TrigerGraphicEditManage *>(this)->saveAllEditItemToFile(&buffer);
    return bytes != mFailedLoadCanvas;
}

bool TrigerGraphicEditManage::saveAllEditItemToFile(const QString &path)
{
    // After a failed load the file holds the user's annotations still.
    if (!hasChangesWorthSaving())
        return false;
    ZorSaveFile file(path);
    if (!ZorOpenSaveFile(file)) {
        qWarning() << "PinWindowMarkEdit::saveToFile: open file failed" << ZorLogSanitizer::SafePathForLog(path);
        return false;
    }
    if (!saveAllEditItemToFile(&file))
        file.cancelWriting();
    QString reason;
    if (!ZorCommitSaveFile(file, &reason)) {
        qWarning() << "PinWindowMarkEdit::saveToFile: write failed" << ZorLogSanitizer::SafePathForLog(path)
                   << ZorLogSanitizer::SafeTextForLog(reason);
        return false;
    }
    mLoadFailed = false;
    return true;
}

bool TrigerGraphicEditManage::loadAllEditItemFromFile(QIODevice *device)
{
    CanvasContent content;
    if (!device || !readCanvas(device->readAll(), &content)) {
        qWarning() << "[TrigerGraphicEditManage::loadAllEditItemFromFile] damaged annotation data, canvas kept";
        keepFileUntilCanvasChanges();
        return false;
    }
    clearAllEditItemInternal(false);
    mUnredo->clearUnredoData();
    for (QVariantMap &map : content.entries) {
        QString name;
        if (EditItemTypeParams::isEditItemTypeParams(map, name)) {
            if (EditItemTypeParams *params = getEditTypeParams(name, true))
                params->loadSaveParams(map);
            continue;
        }
        addItemByData(map);
    }
    mUnredo->replaceHistory(content.history, content.index);
    mLoadFailed = false;
    return true;
}

bool TrigerGraphicEditManage::loadAllEditItemFromFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "[TrigerGraphicEditManage::loadAllEditItemFromFile] cannot open the annotation file, kept"
                   << ZorLogSanitizer::SafePathForLog(path);
        keepFileUntilCanvasChanges();
        return false;
    }
    return loadAllEditItemFromFile(&file);
}

void TrigerGraphicEditManage::keepFileUntilCanvasChanges()
{
    mLoadFailed = true;
    mFailedLoadCanvas.clear();
    QBuffer buffer(&mFailedLoadCanvas);
    buffer.open(QIODevice::WriteOnly);
    saveAllEditItemToFile(&buffer);
}
