#include "markmosaicconfig.h"

#include "confstorage.h"

MarkMosaicConfig MarkMosaicConfigApp;

QString MarkMosaicConfig::key(const char *field) { return MarkConfigBase::key(name(), QLatin1String(field)); }

void MarkMosaicConfig::initConf()
{
    auto *store = ConfStorage::instance();
    store->addConf<int>(key("PathMode"), &pathMode);
    store->addConf<double>(key("PenWidth"), &penWidth);
    store->addConf<int>(key("MosaicMode"), &mosaicMode);
    store->addConf<double>(key("MosaicStrength"), &mosaicStrength);
    store->addConf<double>(key("BlurStrength"), &blurStrength);
    store->addConf<double>(key("RectRoundRadius"), &rectRoundRadius);
}

void MarkMosaicConfig::setRectRoundRadius(double value)
{
    markConfigWriteIfChanged(key("RectRoundRadius"), &rectRoundRadius, value);
}
void MarkMosaicConfig::setPenWidth(double value) { markConfigWriteIfChanged(key("PenWidth"), &penWidth, value); }
void MarkMosaicConfig::setPathMode(int value) { markConfigWriteIfChanged(key("PathMode"), &pathMode, value); }
void MarkMosaicConfig::setMosaicMode(int value) { markConfigWriteIfChanged(key("MosaicMode"), &mosaicMode, value); }
void MarkMosaicConfig::setMosaicStrength(double value)
{
    markConfigWriteIfChanged(key("MosaicStrength"), &mosaicStrength, value);
}
void MarkMosaicConfig::setBlurStrength(double value)
{
    markConfigWriteIfChanged(key("BlurStrength"), &blurStrength, value);
}
