#include "markmagnifierconfig.h"

#include "confstorage.h"
#include "zorsettings.h"

MarkMagnifierConfig MarkMagnifierConfigApp;

QString MarkMagnifierConfig::key(const char *field) { return MarkConfigBase::key(name(), QLatin1String(field)); }

void MarkMagnifierConfig::initConf()
{
    auto *store = ConfStorage::instance();
    store->addConf<double>(key("PenWidth"), &penWidth);
    store->addConf<int>(key("PathMode"), &pathMode);
    store->addConf<double>(key("RectRoundRadius"), &rectRoundRadius);
    store->addConf<bool>(key("EraserMark"), &eraserMark);
    store->addConf<bool>(key("ShowShadow"), &showShadow);
    store->addConf<QColor>(key("StrokeColor"), &ownStrokeColor);
    store->addConf<double>(key("MagnificationValue"), &magnificationValue);
    store->addConf<int>(key("ZoomType"), &zoomType);
    store->addConf<int>(key("LinkType"), &linkType);
}

QColor MarkMagnifierConfig::strokeColor() const
{
    return gSet.markUseTheSameColorForAllTools ? markCommonConfig().color : ownStrokeColor;
}

void MarkMagnifierConfig::setPenWidth(double value) { markConfigWriteIfChanged(key("PenWidth"), &penWidth, value); }
void MarkMagnifierConfig::setPathMode(int value) { markConfigWriteIfChanged(key("PathMode"), &pathMode, value); }
void MarkMagnifierConfig::setRectRoundRadius(double value)
{
    markConfigWriteIfChanged(key("RectRoundRadius"), &rectRoundRadius, value);
}
void MarkMagnifierConfig::setEraserMark(bool value) { markConfigWriteIfChanged(key("EraserMark"), &eraserMark, value); }
void MarkMagnifierConfig::setShowShadow(bool value) { markConfigWriteIfChanged(key("ShowShadow"), &showShadow, value); }
void MarkMagnifierConfig::setMagnificationValue(double value)
{
    markConfigWriteIfChanged(key("MagnificationValue"), &magnificationValue, value);
}
void MarkMagnifierConfig::setZoomType(int value) { markConfigWriteIfChanged(key("ZoomType"), &zoomType, value); }
void MarkMagnifierConfig::setLinkType(int value) { markConfigWriteIfChanged(key("LinkType"), &linkType, value); }

void MarkMagnifierConfig::setStrokeColor(const QColor &value)
{
    if (gSet.markUseTheSameColorForAllTools)
        markCommonConfig().setColor(value);
    else
        markConfigWriteIfChanged(key("StrokeColor"), &ownStrokeColor, value);
}

MarkMagnifierConfig &markMagnifierConfig() { return MarkMagnifierConfigApp; }
