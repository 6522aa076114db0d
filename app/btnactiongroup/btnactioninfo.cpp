#include "btnactioninfo.h"

#include "confstorage.h"
#include "zorcommandroute.h"

#include <algorithm>

BtnActionInfo::BtnActionInfo(QChar iconChar, const char *text, const QVariant &value, AreaFlag area,
                             unsigned char order, int shortcutId, const QString &shortcutClsName)
    : iconChar(iconChar)
    , value(value)
    , flags(int(area) | int(order))
    , text(text ? text : "")
    , shortcutId(shortcutId)
    , shortcutClsName(shortcutClsName)
{
}

BtnActionInfo::~BtnActionInfo() = default;

void BtnActionInfo::setAllFlag(int newFlags) { flags = newFlags; }

void BtnActionInfo::setFlag(int bits, bool on) { setAllFlag(on ? (flags | bits) : (flags & ~bits)); }

BtnActionInfo::AreaFlag BtnActionInfo::effectiveArea(int flags)
{
    if ((flags & 0xfd00) == FirstArea)
        return AreaFlag(flags & kAreaMask);
    if ((flags & kAreaMask) == SecondArea)
        return SecondArea;
    return FirstArea;
}

QKeySequence BtnActionInfo::getKeySequence() const
{
    // Class-specific shortcuts belong to the pins' windows, which look them up themselves.
    if (shortcutId < 0 || !shortcutClsName.isEmpty())
        return QKeySequence();
    return ZorCommandRoute::instance()->viewShortcut(shortcutId);
}

BtnActionInfoWithConf::BtnActionInfoWithConf(const QString &confKey, QChar iconChar, const char *text,
                                             const QVariant &value, AreaFlag area, unsigned char order,
                                             int shortcutId, const QString &shortcutClsName)
    : BtnActionInfo(iconChar, text, value, area, order, shortcutId, shortcutClsName)
    , confKey(confKey)
{
}

void BtnActionInfoWithConf::setAllFlag(int newFlags)
{
    if (newFlags == flags)
        return;
    ConfStorage::instance()->set<int>(confKey, newFlags);
}

void BtnActionInfoWithConf::initConf()
{
    mDefaultFlags = flags;
    ConfStorage::instance()->addConf<int>(confKey, &flags);
}

void BtnActionInfoWithConf::initConf(AreaFlag area, unsigned char order)
{
    flags = (flags & kUpperMask) | int(area) | int(order);
    initConf();
}

bool BtnActionInfoWithConf::isEqualToDefault() const { return ConfStorage::instance()->isDefault(confKey); }

void restoreBtnActionInfoList(QList<BtnActionInfo *> *list)
{
    if (!list)
        return;
    for (BtnActionInfo *info : *list) {
        auto *stored = dynamic_cast<BtnActionInfoWithConf *>(info);
        if (stored && !stored->isEqualToDefault())
            ConfStorage::instance()->setToDefault(stored->confKey, true);
    }
}

bool isEqualToDefault(QList<BtnActionInfo *> *list)
{
    if (!list)
        return true;
    return std::all_of(list->cbegin(), list->cend(), [](BtnActionInfo *info) {
        auto *stored = dynamic_cast<BtnActionInfoWithConf *>(info);
        return !stored || stored->isEqualToDefault();
    });
}

QList<BtnActionInfo *> getBtnActionInfoRangeList(QList<BtnActionInfo *> *list, BtnActionInfo::AreaFlag area)
{
    QList<BtnActionInfo *> range;
    if (!list)
        return range;
    for (BtnActionInfo *info : *list) {
        if (info && info->area() == area)
            range.append(info);
    }
    std::stable_sort(range.begin(), range.end(),
                     [](const BtnActionInfo *a, const BtnActionInfo *b) { return a->order() < b->order(); });
    return range;
}
