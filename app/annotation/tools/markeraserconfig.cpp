#include "markeraserconfig.h"

#include "confstorage.h"

MarkEraserConfig MarkEraserConfigApp;

QString MarkEraserConfig::key(const char *field) { return MarkConfigBase::key(name(), QLatin1String(field)); }

void MarkEraserConfig::initConf()
{
    auto *store = ConfStorage::instance();
    store->addConf<int>(key("PathMode"), &pathMode);
    store->addConf<double>(key("PenWidth"), &penWidth);
    store->addConf<double>(key("RectRoundRadius"), &rectRoundRadius);
}

void MarkEraserConfig::setRectRoundRadius(double value)
{
    markConfigWriteIfChanged(key("RectRoundRadius"), &rectRoundRadius, value);
}
void MarkEraserConfig::setPenWidth(double value) { markConfigWriteIfChanged(key("PenWidth"), &penWidth, value); }
void MarkEraserConfig::setPathMode(int value) { markConfigWriteIfChanged(key("PathMode"), &pathMode, value); }
