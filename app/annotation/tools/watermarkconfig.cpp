#include "watermarkconfig.h"

#include "confstorage.h"
#include "zorsettings.h"

#include <cmath>

WatermarkConfig WatermarkConfigApp;

namespace {

// A value outside the range, or not a number, takes the nearest bound.
double clampTo(double value, double low, double high)
{
    if (std::isnan(value))
        return low;
    return qBound(low, value, high);
}

} // namespace

QString WatermarkConfig::key(const char *field) { return MarkConfigBase::key(name(), QLatin1String(field)); }

void WatermarkConfig::initConf()
{
    auto *store = ConfStorage::instance();
    store->addConf<QString>(key("Text"), &text);
    store->addConf<QColor>(key("Color"), &color);
    store->addConf<double>(key("Opacity"), &opacity);
    store->addConf<double>(key("FontSize"), &fontSize);
    store->addConf<double>(key("Angle"), &angle);
    store->addConf<double>(key("Gap"), &gap);
    store->addConf<QString>(key("FontFamily"), &fontFamily);
    store->addConf<int>(key("Position"), &position);
    store->addConf<bool>(key("Outline"), &outline);
    store->markFontFamilyDefault(key("FontFamily"));
}

QColor WatermarkConfig::colorInEffect() const
{
    return gSet.markUseTheSameColorForAllTools ? markCommonConfig().color : color;
}

double WatermarkConfig::clampFontSize(double value) { return clampTo(value, kMinFontSize, kMaxFontSize); }
double WatermarkConfig::clampGap(double value) { return clampTo(value, kMinGap, kMaxGap); }
double WatermarkConfig::clampOpacity(double value) { return clampTo(value, kMinOpacity, kMaxOpacity); }

void WatermarkConfig::setText(const QString &value) { markConfigWriteIfChanged(key("Text"), &text, value); }
void WatermarkConfig::setFontSize(double value) { markConfigWriteIfChanged(key("FontSize"), &fontSize, value); }
void WatermarkConfig::setFontFamily(const QString &value)
{
    markConfigWriteIfChanged(key("FontFamily"), &fontFamily, value);
}
void WatermarkConfig::setAngle(double value) { markConfigWriteIfChanged(key("Angle"), &angle, value); }
void WatermarkConfig::setGap(double value) { markConfigWriteIfChanged(key("Gap"), &gap, value); }
void WatermarkConfig::setOpacity(double value) { markConfigWriteIfChanged(key("Opacity"), &opacity, value); }
void WatermarkConfig::setPosition(int value) { markConfigWriteIfChanged(key("Position"), &position, value); }
void WatermarkConfig::setOutline(bool value) { markConfigWriteIfChanged(key("Outline"), &outline, value); }

void WatermarkConfig::setColor(const QColor &value)
{
    if (gSet.markUseTheSameColorForAllTools)
        markCommonConfig().setColor(value);
    else
        markConfigWriteIfChanged(key("Color"), &color, value);
}
