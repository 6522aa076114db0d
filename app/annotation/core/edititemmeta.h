#pragma once

// The registry of annotation tools: one record per tool with how the mouse
// creates its items and the functions that make them. A tool's functions are
// filled in where the tool is built; until then the record makes no item.

#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <functional>

class BtnActionInfo;
class EditItem;
class EditItemTypeParams;
class QObject;
class TrigerGraphicEditManage;

struct EditItemMeta
{
    enum CreateMode {
        CreateOnPress = 0,
        CreateOnDrag = 1,
        CreateByTool = 2,
    };
    enum Flag {
        UnavailableWhenRecording = 0x1,
    };

    QString name;
    const char *text = "";
    std::function<EditItem *(TrigerGraphicEditManage *session, const QPointF &pos)> create;
    std::function<EditItem *(TrigerGraphicEditManage *session)> createDefault;
    std::function<QObject *(QObject *parent)> createActions;
    std::function<EditItem *(TrigerGraphicEditManage *session, const QRectF &rect)> createInRect;
    std::function<EditItem *(QMap<QString, QVariant> &params, TrigerGraphicEditManage *session)> createByData;
    std::function<EditItemTypeParams *()> createTypeParams;
    // What the Tab key does while the tool is current; true when it acted.
    std::function<bool(TrigerGraphicEditManage *session)> tabKey;
    int createMode = CreateOnPress;
    QChar icon;
    int shortcutId = 0;
    int flags = 0;
    int areaFlag = 0;
    int order = 0;
};

// Fills the registry with every tool, in their button order; idempotent.
void initEditItemMeta();
// The record of the tool of that name (not its display text), or null.
EditItemMeta *getEditItemMeta(const QString &name);
// Tool names in registration order; reduced leaves out the tools a
// recording canvas cannot use.
QStringList editItemMetaNames(bool reduced);
// The tools' toolbar buttons ("Mark.ActBarFlag.<tool>"), in the same order.
QList<BtnActionInfo *> &getEditItemBtnActionInfoList(bool reduced);
// Declares the buttons' flags words and the tool arrangement before the
// settings file loads.
void initEditItemBtnActionInfoConf();
// Makes `value` the tool shown by the column at `index` of the arrangement.
void setEditItemBtnActionListValue(int index, const QVariant &value);
