#include "confwidgetmouseaction.h"

#include "confstorage.h"
#include "multiselectvalue_p.h"

#include <zorcombobox.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace KvConf {

namespace {

struct Entry {
    const char *text;
    int code;
};

const QList<Entry> kModifiers{
    {"Shift", int(Qt::ShiftModifier)},
    {"Ctrl", int(Qt::ControlModifier)},
    {"Alt", int(Qt::AltModifier)},
    {"Super", int(Qt::MetaModifier)},
};

QList<Entry> gesturesOf(int kind)
{
    switch (kind) {
    case 0:
        return {{QT_TRANSLATE_NOOP("KvConf::ConfWidgetMouseAction", "Wheel"), 64}};
    case 1:
        return {{QT_TRANSLATE_NOOP("KvConf::ConfWidgetMouseAction", "Left Click"), 1},
                {QT_TRANSLATE_NOOP("KvConf::ConfWidgetMouseAction", "Left Double Click"), 2},
                {QT_TRANSLATE_NOOP("KvConf::ConfWidgetMouseAction", "Right Click"), 4},
                {QT_TRANSLATE_NOOP("KvConf::ConfWidgetMouseAction", "Right Double Click"), 8},
                {QT_TRANSLATE_NOOP("KvConf::ConfWidgetMouseAction", "Middle Click"), 16},
                {QT_TRANSLATE_NOOP("KvConf::ConfWidgetMouseAction", "Middle Double Click"), 32},
                {QT_TRANSLATE_NOOP("KvConf::ConfWidgetMouseAction", "X1(Back) Click"), 1024},
                {QT_TRANSLATE_NOOP("KvConf::ConfWidgetMouseAction", "X1(Back) Double Click"), 2048},
                {QT_TRANSLATE_NOOP("KvConf::ConfWidgetMouseAction", "X2(Forward) Click"), 8192},
                {QT_TRANSLATE_NOOP("KvConf::ConfWidgetMouseAction", "X2(Forward) Double Click"), 16384}};
    case 2:
        return {{QT_TRANSLATE_NOOP("KvConf::ConfWidgetMouseAction", "Left Drag"), 128},
                {QT_TRANSLATE_NOOP("KvConf::ConfWidgetMouseAction", "Right Drag"), 256},
                {QT_TRANSLATE_NOOP("KvConf::ConfWidgetMouseAction", "Middle Drag"), 512},
                {QT_TRANSLATE_NOOP("KvConf::ConfWidgetMouseAction", "X1(Back) Drag"), 4096},
                {QT_TRANSLATE_NOOP("KvConf::ConfWidgetMouseAction", "X2(Forward) Drag"), 32768}};
    default:
        return {};
    }
}

constexpr int kGestureMask = 0xFFFF;
constexpr int kLeftClickAlone = 1;

struct Status {
    const char *cssClass;
    ushort glyph;
    QString toolTip;
};

} // namespace

QList<ConfWidgetMouseAction *> ConfWidgetMouseAction::sConflictList;

ConfWidgetMouseAction::ConfWidgetMouseAction(ConfItem *item, QWidget *parent, int kind)
    : ConfigItemWidget(item, parent)
{
    mModifierRequired = item->params.contains(QStringLiteral("ModifierRequired"));
    mModifierList = new MultiSelectComboBox(this);
    for (const Entry &modifier : kModifiers)
        mModifierList->addItem(QLatin1String(modifier.text), modifier.code);
    mGestureList = new ZorComboBox(this, 1, false);
    mGestureList->addItem(QCoreApplication::translate("KvConf::ConfWidgetMouseAction", "None"), 0);
    for (const Entry &gesture : gesturesOf(kind))
        mGestureList->addItem(QCoreApplication::translate("KvConf::ConfWidgetMouseAction", gesture.text),
                              gesture.code);
    auto *plus = new QLabel(QStringLiteral("+"), this);
    mStatusLabel = new QLabel(QString(QChar(0xE725)), this);
    mStatusLabel->setProperty("class", QStringLiteral("CorrectIcon"));
    for (QWidget *widget : {static_cast<QWidget *>(mModifierList), static_cast<QWidget *>(plus),
                            static_cast<QWidget *>(mGestureList)})
        widget->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(mModifierList);
    layout->addWidget(plus);
    layout->addWidget(mGestureList);
    layout->addWidget(mStatusLabel);
    layout->setContentsMargins(0, 0, 0, 0);
    loadConf();
    connect(mGestureList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConfWidgetMouseAction::onCurrentIndexChanged);
    connect(mModifierList, &MultiSelectComboBox::selectionChanged, this,
            &ConfWidgetMouseAction::onCurrentIndexChanged);
    sConflictList << this;
    refreshConflictState();
}

ConfWidgetMouseAction::~ConfWidgetMouseAction() { sConflictList.removeAll(this); }

int ConfWidgetMouseAction::norm(int value)
{
    for (int pair : {0x3, 0xC, 0x30}) {
        if (value & pair)
            value |= pair;
    }
    return value;
}

void ConfWidgetMouseAction::loadConf()
{
    const int stored = ConfStorage::instance()->get<qint32>(mItem->key());
    for (int i = 0; i < kModifiers.size(); ++i)
        mModifierList->setItemChecked(i, stored & kModifiers.at(i).code);
    mValue = stored;
    mGestureList->setCurrentIndex(mGestureList->findData(stored & kGestureMask));
    refreshLabelState();
}

void ConfWidgetMouseAction::onCurrentIndexChanged()
{
    const int value = checkedValues(mModifierList) | mGestureList->currentData().toInt();
    mValue = value;
    // A plain left click would take over every click: shown, never stored.
    if (value != kLeftClickAlone)
        ConfStorage::instance()->set<qint32>(mItem->key(), value);
    refreshLabelState();
    refreshAllConflictState();
}

bool ConfWidgetMouseAction::inSameGroup(const ConfWidgetMouseAction *other) const
{
    const ConfItem *mine = mItem;
    const ConfItem *theirs = other->item();
    if (!mine->subName.isEmpty() && !theirs->subName.isEmpty())
        return mine->className == theirs->className && mine->name == theirs->name;
    if (mine->subName.isEmpty() && theirs->subName.isEmpty())
        return mine->className == theirs->className;
    return false;
}

void ConfWidgetMouseAction::refreshConflictState()
{
    const int value = mValue;
    Status status{"CorrectIcon", 0xE725, QString()};
    if (!(value & kGestureMask)) {
        status = {"NoneIcon", 0xE63A, QCoreApplication::translate("QObject", "No set")};
    } else if (value <= kGestureMask && mModifierRequired) {
        status = {"ErrorIcon", 0xE70D, QCoreApplication::translate("QObject", "Auxiliary keys must be set")};
    } else if (value == kLeftClickAlone) {
        status = {"ErrorIcon", 0xE70D, QCoreApplication::translate("QObject", "Cannot set left-click separately")};
    } else {
        for (const ConfWidgetMouseAction *other : qAsConst(sConflictList)) {
            if (other == this || !inSameGroup(other))
                continue;
            const int theirs = norm(ConfStorage::instance()->get<qint32>(other->item()->key()));
            if (!(theirs & kGestureMask))
                continue;
            if (theirs == norm(value)) {
                status = {"WarningIcon", 0xE71B,
                          QCoreApplication::translate("QObject", "Conflict with %1")
                              .arg(QCoreApplication::translate("QObject", other->item()->label))};
                break;
            }
        }
    }
    mStatusLabel->setToolTip(status.toolTip);
    const QString glyph(QChar(status.glyph));
    if (mStatusLabel->text() != glyph || mStatusLabel->property("class").toString() != QLatin1String(status.cssClass)) {
        mStatusLabel->setProperty("class", QLatin1String(status.cssClass));
        mStatusLabel->setText(glyph);
        mStatusLabel->style()->unpolish(mStatusLabel);
        mStatusLabel->style()->polish(mStatusLabel);
    }
}

void ConfWidgetMouseAction::refreshAllConflictState()
{
    const QList<ConfWidgetMouseAction *> rows = sConflictList;
    for (ConfWidgetMouseAction *row : rows)
        row->refreshConflictState();
}

} // namespace KvConf
