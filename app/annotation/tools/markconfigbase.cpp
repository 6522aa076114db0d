#include "markconfigbase.h"

#include "confstorage.h"
#include "zorsettings.h"

#include <QDebug>
#include <QFont>

MarkConfigBase *MarkConfigBase::mInstances[MarkConfigBase::kMaxInstances] = {};

MarkConfigBase::MarkConfigBase()
{
    for (MarkConfigBase *&slot : mInstances) {
        if (!slot) {
            slot = this;
            return;
        }
    }
    qFatal("MarkConfigBase::MarkConfigBase: Too many instances");
}

MarkConfigBase::MarkConfigBase(const MarkConfigBase &)
    : MarkConfigBase()
{
}

MarkConfigBase::~MarkConfigBase()
{
    // Keeps the filled slots a prefix of the table.
    int i = 0;
    while (i < kMaxInstances && mInstances[i] != this)
        ++i;
    for (; i < kMaxInstances; ++i)
        mInstances[i] = i + 1 < kMaxInstances ? mInstances[i + 1] : nullptr;
}

void MarkConfigBase::initAllInstances()
{
    for (MarkConfigBase *record : mInstances) {
        if (!record)
            break;
        record->initConf();
    }
}

MarkConfigBase *MarkConfigBase::findInstance(const QString &name)
{
    for (MarkConfigBase *record : mInstances) {
        if (!record)
            break;
        if (record->configName() == name)
            return record;
    }
    qCritical("MarkConfigBase::findInstance: Can't find instance: %s", name.toUtf8().constData());
    return nullptr;
}

QString MarkConfigBase::key(const QString &tool, const QString &field)
{
    return QStringLiteral("MarkBar.%1.%2").arg(tool, field);
}

const QString MarkCommonConfig::kColorKey = QStringLiteral("MarkBar.Common.Color");

void MarkCommonConfig::initConf()
{
    ConfStorage::instance()->addConf<QColor>(kColorKey, &color);
    declared = true;
}

void MarkCommonConfig::setColor(const QColor &value) { markConfigWriteIfChanged(kColorKey, &color, value); }

MarkCommonConfig &markCommonConfig()
{
    static MarkCommonConfig config;
    return config;
}

void MarkConfigInit()
{
    if (!markCommonConfig().declared)
        markCommonConfig().initConf();
    MarkConfigBase::initAllInstances();
}

MarkConfigBase *GetMarkConfigByEditType(const QString &name) { return MarkConfigBase::findInstance(name); }

namespace {

template <typename T>
T readField(const QString &name, const char *field, const T &defaultValue)
{
    const MarkConfigBase *record = MarkConfigBase::findInstance(name);
    if (!record)
        return defaultValue;
    const QString key = MarkConfigBase::key(record->configName(), QLatin1String(field));
    const ConfStorage *store = ConfStorage::instance();
    if (!store->mConfValues.contains(key))
        return defaultValue;
    return store->get<T>(key);
}

} // namespace

int getMarkConfigPathMode(const QString &name, int defaultValue)
{
    return readField<int>(name, "PathMode", defaultValue);
}

double getMarkConfigPenWidth(const QString &name, double defaultValue)
{
    return readField<double>(name, "PenWidth", defaultValue);
}

QColor getMarkConfigColor(const QString &name, const QColor &defaultValue)
{
    if (gSet.markUseTheSameColorForAllTools && name != QLatin1String("Marker"))
        return markCommonConfig().color;
    return readField<QColor>(name, "Color", defaultValue);
}

template <typename T>
void markConfigWriteIfChanged(const QString &key, T *field, const T &value)
{
    if (*field == value)
        return;
    auto *store = ConfStorage::instance();
    if (!store->mConfValues.contains(key)) {
        *field = value;
        return;
    }
    store->set<T>(key, value);
}

template void markConfigWriteIfChanged<int>(const QString &, int *, const int &);
template void markConfigWriteIfChanged<double>(const QString &, double *, const double &);
template void markConfigWriteIfChanged<bool>(const QString &, bool *, const bool &);
template void markConfigWriteIfChanged<QColor>(const QString &, QColor *, const QColor &);
template void markConfigWriteIfChanged<QString>(const QString &, QString *, const QString &);
template void markConfigWriteIfChanged<QFont>(const QString &, QFont *, const QFont &);
