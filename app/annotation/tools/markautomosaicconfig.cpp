#include "markautomosaicconfig.h"

#include "confstorage.h"

MarkAutoMosaicConfig MarkAutoMosaicConfigApp;

QString MarkAutoMosaicConfig::key(const char *field) { return MarkConfigBase::key(name(), QLatin1String(field)); }

void MarkAutoMosaicConfig::initConf()
{
    auto *store = ConfStorage::instance();
    store->addConf<int>(key("MosaicMode"), &mosaicMode);
    store->addConf<double>(key("MosaicStrength"), &mosaicStrength);
    store->addConf<double>(key("BlurStrength"), &blurStrength);
    store->addConf<bool>(key("SyncEnabled"), &syncEnabled);
}

void MarkAutoMosaicConfig::setMosaicMode(int value) { markConfigWriteIfChanged(key("MosaicMode"), &mosaicMode, value); }
void MarkAutoMosaicConfig::setMosaicStrength(double value)
{
    markConfigWriteIfChanged(key("MosaicStrength"), &mosaicStrength, value);
}
void MarkAutoMosaicConfig::setBlurStrength(double value)
{
    markConfigWriteIfChanged(key("BlurStrength"), &blurStrength, value);
}
void MarkAutoMosaicConfig::setSyncEnabled(bool value)
{
    markConfigWriteIfChanged(key("SyncEnabled"), &syncEnabled, value);
}
