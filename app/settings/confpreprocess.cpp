#include "confpreprocess.h"

#include <QJsonObject>
#include <QKeySequence>

namespace {

const QLatin1String kValue("v");
const QLatin1String kTime("t");

// The older per-case confirmation switches and their bits in the combined flags.
void mergePinConfirmationFlags(QJsonObject *object)
{
    static const struct {
        const char *key;
        int bit;
    } kLegacy[] = {
        {"Pin.ConfirmOnCloseByKey", 1},        {"Pin.ConfirmOnDestroyByKey", 2}, {"Pin.ConfirmOnCloseByDoubleClick", 4},
        {"Pin.ConfirmOnDestroyByClick", 8},    {"Pin.ConfirmOnDestroyByMouse", 8},
    };
    const QString flagsKey = QStringLiteral("Pin.ConfirmationFlags");
    bool anyLegacy = false;
    for (const auto &legacy : kLegacy)
        anyLegacy = anyLegacy || object->contains(QLatin1String(legacy.key));

    if (anyLegacy && !object->contains(flagsKey)) {
        int mask = 15;
        int time = 0;
        for (const auto &legacy : kLegacy) {
            const auto it = object->constFind(QLatin1String(legacy.key));
            if (it == object->constEnd())
                continue;
            const QJsonObject entry = it->toObject();
            if (entry.contains(kValue) && !entry.value(kValue).toBool())
                mask &= ~legacy.bit;
            time = qMax(time, entry.value(kTime).toInt());
        }
        QJsonObject flags{{kValue, mask}};
        if (time > 0)
            flags.insert(kTime, time);
        object->insert(flagsKey, flags);
    }
    for (const auto &legacy : kLegacy)
        object->remove(QLatin1String(legacy.key));
}

// The screenshot-mode switch moved from the global actions to the built-in
// shortcuts, and gained a reverse direction one Shift away.
void migrateScreenshotModeShortcut(QJsonObject *object)
{
    const QString action = QStringLiteral("Action.Switch screenshot mode");
    const QString forward = QStringLiteral("BIShortcut.zorbel.%1").arg(96);
    const QString backward = QStringLiteral("BIShortcut.zorbel.%1").arg(97);

    if (object->contains(action)) {
        const QJsonObject entry = object->value(action).toObject();
        // An entry with only a removal marker carries no shortcut; the built-in
        // key is not a dynamic one, so such a marker would mean nothing there.
        if (!object->contains(forward) && entry.contains(kValue)) {
            QJsonObject migrated{{kValue, entry.value(kValue).toObject().value(QLatin1String("shortCut")).toString()}};
            if (entry.contains(kTime))
                migrated.insert(kTime, entry.value(kTime));
            object->insert(forward, migrated);
        }
        object->remove(action);
    }

    if (object->contains(forward) && !object->contains(backward)) {
        QJsonObject entry = object->value(forward).toObject();
        const QKeySequence forwardKeys =
            QKeySequence::fromString(entry.value(kValue).toString(), QKeySequence::NativeText);
        QKeySequence backwardKeys;
        if (!forwardKeys.isEmpty() && !(forwardKeys[0] & Qt::SHIFT))
            backwardKeys = QKeySequence(forwardKeys[0] | Qt::SHIFT);
        entry.insert(kValue, backwardKeys.toString(QKeySequence::PortableText));
        object->insert(backward, entry);
    }
}

void moveKey(QJsonObject *object, const QString &from, const QString &to)
{
    if (!object->contains(from))
        return;
    if (!object->contains(to))
        object->insert(to, object->value(from));
    object->remove(from);
}

// The beta switch became the update channel.
void migrateCheckBeta(QJsonObject *object)
{
    const QString checkBeta = QStringLiteral("System.Update.AutoCheckUpdate.checkBeta");
    if (!object->contains(checkBeta))
        return;
    const QJsonObject entry = object->value(checkBeta).toObject();
    object->remove(checkBeta);
    if (!entry.contains(kValue))
        return;
    QJsonObject channel{{kValue, entry.value(kValue).toBool() ? 1 : 0}};
    // Without a time the store stamps the load; a null time would make it drop the entry.
    if (entry.contains(kTime))
        channel.insert(kTime, entry.value(kTime));
    const QString upgradeType = QStringLiteral("System.Update.UpgradeMode.UpgradeType");
    object->remove(upgradeType + QStringLiteral("#s.linux"));
    object->insert(upgradeType, channel);
}

} // namespace

void preprocessConfig(QJsonObject *object)
{
    object->remove(QStringLiteral("System.AllowSimpleHotkey"));
    mergePinConfirmationFlags(object);
    migrateScreenshotModeShortcut(object);
    moveKey(object, QStringLiteral("System.Translate.FallbackLanguage/enableFallbackLanguage"),
            QStringLiteral("System.Translate.FallbackLanguage.enableFallbackLanguage"));
    moveKey(object, QStringLiteral("System.Translate.FallbackLanguage/fallbackLanguage"),
            QStringLiteral("System.Translate.FallbackLanguage.fallbackLanguage"));
    migrateCheckBeta(object);
}
