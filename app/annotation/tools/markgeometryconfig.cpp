#include "markgeometryconfig.h"

#include "confstorage.h"
#include "zorsettings.h"

MarkGeometryConfig MarkGeometryConfigApp;

QString MarkGeometryConfig::key(const char *field) { return MarkConfigBase::key(name(), QLatin1String(field)); }

void MarkGeometryConfig::initConf()
{
    auto *store = ConfStorage::instance();
    store->addConf<int>(key("PathMode"), &pathMode);
    store->addConf<double>(key("PenWidth"), &penWidth);
    store->addConf<double>(key("RectRoundRadius"), &rectRoundRadius);
    store->addConf<int>(key("PenStyle"), &penStyle);
    store->addConf<QColor>(key("Color"), &ownColor);
    store->addConf<bool>(key("Filling"), &filling);
}

QColor MarkGeometryConfig::color() const
{
    return gSet.markUseTheSameColorForAllTools ? markCommonConfig().color : ownColor;
}

void MarkGeometryConfig::setPathMode(int value) { markConfigWriteIfChanged(key("PathMode"), &pathMode, value); }
void MarkGeometryConfig::setPenWidth(double value) { markConfigWriteIfChanged(key("PenWidth"), &penWidth, value); }
void MarkGeometryConfig::setRectRoundRadius(double value)
{
    markConfigWriteIfChanged(key("RectRoundRadius"), &rectRoundRadius, value);
}
void MarkGeometryConfig::setPenStyle(int value) { markConfigWriteIfChanged(key("PenStyle"), &penStyle, value); }
void MarkGeometryConfig::setFilling(bool value) { markConfigWriteIfChanged(key("Filling"), &filling, value); }

void MarkGeometryConfig::setColor(const QColor &value)
{
    if (gSet.markUseTheSameColorForAllTools)
        markCommonConfig().setColor(value);
    else
        markConfigWriteIfChanged(key("Color"), &ownColor, value);
}

MarkGeometryConfig &markGeometryConfig() { return MarkGeometryConfigApp; }
