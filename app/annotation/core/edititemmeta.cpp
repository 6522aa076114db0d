#include "edititemmeta.h"

#include "btnactioninfo.h"
#include "editactionsregistry.h"
#include "edititemarrow.h"
#include "edititemautomosaic.h"
#include "edititembrokenline.h"
#include "edititemeraser.h"
#include "edititemgeometry.h"
#include "edititemhighlight.h"
#include "edititemmagnifier.h"
#include "edititemmarker.h"
#include "edititemmosaic.h"
#include "edititemserial.h"
#include "edititempencil.h"
#include "edititemtext.h"
#include "edititemorder.h"
#include "watermarkitem.h"

#include <QDebug>
#include <QStringList>

namespace {

struct Registry
{
    QMap<QString, EditItemMeta *> byName;
    QList<EditItemMeta *> ordered;
    QList<BtnActionInfo *> buttons;
    QList<BtnActionInfo *> reducedButtons;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

// name, text, icon, create mode, shortcut, area flag, order, recording flag.
struct ToolRow
{
    const char *name;
    const char *text;
    ushort icon;
    int createMode;
    int shortcutId;
    int areaFlag;
    int order;
    int flags;
};

constexpr ToolRow kTools[] = {
    {"Geometry", "Geometry", 0xE60C, EditItemMeta::CreateOnDrag, 49, 256, 10, 0},
    {"BrokenLine", "Broken line", 0xE600, EditItemMeta::CreateOnPress, 50, 256, 20, 0},
    {"Arrow", "Arrow", 0xE62A, EditItemMeta::CreateOnPress, 51, 256, 30, 0},
    {"Serial", "Serial", 0xE620, EditItemMeta::CreateOnPress, 56, 256, 40, 0},
    {"Pencil", "Pencil", 0xE603, EditItemMeta::CreateOnPress, 48, 256, 50, 0},
    {"Marker", "Highlighter", 0xE612, EditItemMeta::CreateOnDrag, 52, 256, 60, EditItemMeta::UnavailableWhenRecording},
    {"Mosaic", "Mosaic", 0xE60F, EditItemMeta::CreateOnDrag, 53, 256, 70, EditItemMeta::UnavailableWhenRecording},
    {"AutoMosaic", "Auto Mosaic", 0xE6A3, EditItemMeta::CreateByTool, 83, 256, 71,
     EditItemMeta::UnavailableWhenRecording},
    {"Text", "Text", 0xF307, EditItemMeta::CreateOnPress, 54, 256, 80, 0},
    {"Eraser", "Eraser", 0xE608, EditItemMeta::CreateOnDrag, 55, 256, 90, 0},
    {"HighLight", "Spotlight", 0xE6AE, EditItemMeta::CreateOnDrag, 71, 512, 10, 0},
    {"Watermark", "Watermark", 0xE831, EditItemMeta::CreateByTool, 74, 512, 20, 0},
    {"Magnifier", "Magnifier", 0xE848, EditItemMeta::CreateOnDrag, 77, 512, 30, EditItemMeta::UnavailableWhenRecording},
};

} // namespace

void initEditItemMeta()
{
    Registry &reg = registry();
    if (!reg.ordered.isEmpty())
        return;
    for (const ToolRow &row : kTools) {
        // Records live for the whole run, as the toolbar and sessions keep pointers to them.
        auto *meta = new EditItemMeta;
        meta->name = QString::fromLatin1(row.name);
        meta->text = row.text;
        meta->icon = QChar(row.icon);
        meta->createMode = row.createMode;
        meta->shortcutId = row.shortcutId;
        meta->areaFlag = row.areaFlag;
        meta->order = row.order;
        meta->flags = row.flags;
        reg.byName.insert(meta->name, meta);
        reg.ordered.append(meta);
        auto *button = new BtnActionInfoWithConf(QStringLiteral("Mark.ActBarFlag.") + meta->name, meta->icon,
                                                 meta->text, meta->name, BtnActionInfo::AreaFlag(row.areaFlag),
                                                 static_cast<unsigned char>(row.order), row.shortcutId);
        reg.buttons.append(button);
        if (!(meta->flags & EditItemMeta::UnavailableWhenRecording))
            reg.reducedButtons.append(button);
    }
    EditItemGeometry::fillEditItemMeta(reg.byName.value(QStringLiteral("Geometry")));
    fillEditItemMosaicMeta(reg.byName.value(QStringLiteral("Mosaic")));
    EditItemAutoMosaic::fillEditItemMeta(reg.byName.value(QStringLiteral("AutoMosaic")));
    fillEditItemEraserMeta(reg.byName.value(QStringLiteral("Eraser")));
    WatermarkItem::fillEditItemMeta(reg.byName.value(QStringLiteral("Watermark")));
    EditItemBrokenLine::fillEditItemMeta(reg.byName.value(QStringLiteral("BrokenLine")));
    EditItemArrow::fillEditItemMeta(reg.byName.value(QStringLiteral("Arrow")));
    EditItemPencil::fillEditItemMeta(reg.byName.value(QStringLiteral("Pencil")));
    EditItemMarker::fillEditItemMeta(reg.byName.value(QStringLiteral("Marker")));
    EditItemHighLight::fillEditItemMeta(reg.byName.value(QStringLiteral("HighLight")));
    EditItemText::fillEditItemMeta(reg.byName.value(QStringLiteral("Text")));
    EditItemMagnifier::fillEditItemMeta(reg.byName.value(QStringLiteral("Magnifier")));
    EditItemSerial::fillEditItemMeta(reg.byName.value(QStringLiteral("Serial")));
    fillEditActionsCreators();
}

EditItemMeta *getEditItemMeta(const QString &name)
{
    initEditItemMeta();
    return registry().byName.value(name, nullptr);
}

QStringList editItemMetaNames(bool reduced)
{
    initEditItemMeta();
    QStringList names;
    for (const EditItemMeta *meta : registry().ordered) {
        if (!reduced || !(meta->flags & EditItemMeta::UnavailableWhenRecording))
            names.append(meta->name);
    }
    return names;
}

QList<BtnActionInfo *> &getEditItemBtnActionInfoList(bool reduced)
{
    initEditItemMeta();
    return reduced ? registry().reducedButtons : registry().buttons;
}

void initEditItemBtnActionInfoConf()
{
    for (BtnActionInfo *button : getEditItemBtnActionInfoList(false)) {
        if (auto *stored = dynamic_cast<BtnActionInfoWithConf *>(button))
            stored->initConf();
    }
    editItemOrder().initConf();
}

void setEditItemBtnActionListValue(int index, const QVariant &value)
{
    if (index < 0) {
        qWarning() << "[EditItemMeta::setEditItemBtnActionListValue] Invalid index:" << index;
        return;
    }
    QJsonArray valid = editItemOrder().validOrderList();
    if (index >= valid.size()) {
        qWarning() << "[EditItemMeta::setEditItemBtnActionListValue] Index out of range:" << index
                   << ", size:" << valid.size();
        return;
    }
    const QString name = value.toString();
    QJsonObject column = valid.at(index).toObject();
    if (column.value(QStringLiteral("value")).toString() == name)
        return;
    if (!column.value(QStringLiteral("list")).toArray().contains(name)) {
        qWarning() << "[EditItemMeta::setEditItemBtnActionListValue] Value not found in group list:" << name;
        return;
    }
    column.insert(QStringLiteral("value"), name);
    valid.replace(index, column);
    editItemOrder().set(valid, editItemOrder().recycleList());
}
