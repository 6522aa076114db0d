#include "edititemparams.h"

#include <QDebug>
#include <QGraphicsItem>
#include <QPen>

#include <cmath>

const QString EditItemParams::kPos = QStringLiteral("Pos");
const QString EditItemParams::kZValue = QStringLiteral("ZValue");
const QString EditItemParams::kTransform = QStringLiteral("Transform");

void EditItemParams::setParams(const QString &key, const QVariant &value, bool direct)
{
    if (getParams(key) == value)
        return;
    if (direct) {
        mParamsMap.insert(key, value);
        mChangesMap.remove(key);
    } else {
        mChangesMap.insert(key, value);
    }
}

QMap<QString, QVariant> EditItemParams::commitParams()
{
    if (auto *item = dynamic_cast<QGraphicsItem *>(this)) {
        if (!hasParams(kZValue))
            setParams(kZValue, item->zValue());
        if (!hasParams(kPos))
            setParams(kPos, item->pos());
    }
    QMap<QString, QVariant> previous;
    for (auto it = mChangesMap.cbegin(); it != mChangesMap.cend(); ++it) {
        previous.insert(it.key(), mParamsMap.value(it.key()));
        mParamsMap.insert(it.key(), it.value());
    }
    mChangesMap.clear();
    return previous;
}

QMap<QString, QVariant> &EditItemParams::dumpSaveParams()
{
    if (!mChangesMap.isEmpty()) {
        qWarning() << "dumpSaveParams:: mChangesMap is not empty";
        qWarning() << "mChangesMap: " << mChangesMap.keys();
    }
    for (auto it = mChangesMap.cbegin(); it != mChangesMap.cend(); ++it)
        mParamsMap.insert(it.key(), it.value());
    return mParamsMap;
}

void EditItemParams::loadSaveParams(QMap<QString, QVariant> &values)
{
    mChangesMap.clear();
    mParamsMap = values;
    if (auto *item = dynamic_cast<QGraphicsItem *>(this)) {
        item->setZValue(getParamsZValue());
        item->setPos(getParamsPos());
        if (hasParams(kTransform)) {
            const QTransform transform = getParamsTransform();
            if (!transform.isAffine())
                qWarning() << "loadSaveParams:: transform is not affine";
            else
                item->setTransform(transform);
        }
    } else {
        qWarning() << "loadSaveParams:: dynamic_cast<QGraphicsItem*>(this) failed";
    }
    afterParamsChanged(ParamsLoaded, values);
}

QMap<QString, QVariant> EditItemParams::restoreParams(const QMap<QString, QVariant> &values)
{
    if (!mChangesMap.isEmpty()) {
        qWarning() << "restoreParams:: mChangesMap is not empty";
        for (auto it = mChangesMap.cbegin(); it != mChangesMap.cend(); ++it)
            qWarning() << "restoreParams:: Key: " << it.key();
    }
    QMap<QString, QVariant> previous;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        previous.insert(it.key(), mParamsMap.value(it.key()));
        mParamsMap.insert(it.key(), it.value());
    }
    afterParamsChanged(ParamsRestored, values);
    return previous;
}

QVariant EditItemParams::getParams(const QString &key, const QVariant &defaultValue) const
{
    const QVariant pending = mChangesMap.value(key);
    if (pending.isValid())
        return pending;
    const QVariant committed = mParamsMap.value(key);
    return committed.isValid() ? committed : defaultValue;
}

bool EditItemParams::hasParams(const QString &key) const
{
    const auto pending = mChangesMap.constFind(key);
    if (pending != mChangesMap.cend())
        return pending->isValid();
    return mParamsMap.value(key).isValid();
}

void EditItemParams::setByVarMap(QMap<QString, QVariant> &values)
{
    for (auto it = mChangesMap.cbegin(); it != mChangesMap.cend(); ++it)
        mParamsMap.insert(it.key(), it.value());
    mChangesMap.clear();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.value().isValid())
            mParamsMap.insert(it.key(), it.value());
        else
            mParamsMap.remove(it.key());
    }
}

QPointF EditItemParams::getParamsPos() const
{
    const QVariant value = getParams(kPos);
    return value.canConvert<QPointF>() ? value.toPointF() : QPointF();
}

void EditItemParams::setParamsPos(const QPointF &pos)
{
    setParams(kPos, pos);
}

QTransform EditItemParams::getParamsTransform() const
{
    const QVariant value = getParams(kTransform);
    return value.canConvert<QTransform>() ? value.value<QTransform>() : QTransform();
}

void EditItemParams::setParamsTransform(const QTransform &transform)
{
    setParams(kTransform, transform);
}

double EditItemParams::getParamsZValue() const
{
    bool ok = false;
    const double z = getParams(kZValue).toDouble(&ok);
    return ok ? z : 0.0;
}

bool EditItemParams::hasNonFiniteNumbers(const QMap<QString, QVariant> &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant &value = it.value();
        if (value.userType() == QMetaType::QPen) {
            if (!std::isfinite(value.value<QPen>().widthF()))
                return true;
            continue;
        }
        if (it.key() != kZValue && !it.key().endsWith(QLatin1String("Width")))
            continue;
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok && !std::isfinite(number))
            return true;
    }
    return false;
}
