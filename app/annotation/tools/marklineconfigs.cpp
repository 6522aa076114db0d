#include "marklineconfigs.h"

#include "confstorage.h"
#include "zorsettings.h"

MarkBrokenLineConfig MarkBrokenLineConfigApp;
MarkArrowConfig MarkArrowConfigApp;
MarkPencilConfig MarkPencilConfigApp;

QColor markToolColor(const QColor &ownColor)
{
    return gSet.markUseTheSameColorForAllTools ? markCommonConfig().color : ownColor;
}

void markToolSetColor(const QString &key, QColor *ownColor, const QColor &value)
{
    if (gSet.markUseTheSameColorForAllTools)
        markCommonConfig().setColor(value);
    else
        markConfigWriteIfChanged(key, ownColor, value);
}

QString MarkBrokenLineConfig::key(const char *field) { return MarkConfigBase::key(name(), QLatin1String(field)); }

void MarkBrokenLineConfig::initConf()
{
    auto *store = ConfStorage::instance();
    store->addConf<QColor>(key("Color"), &ownColor);
    store->addConf<double>(key("PenWidth"), &penWidth);
    store->addConf<int>(key("PenStyle"), &penStyle);
    store->addConf<int>(key("StraightCurveMode"), &straightCurveMode);
    store->addConf<bool>(key("Fill"), &fill);
    store->addConf<int>(key("StartArrowType"), &startArrowType);
    store->addConf<int>(key("EndArrowType"), &endArrowType);
}

QColor MarkBrokenLineConfig::color() const { return markToolColor(ownColor); }
void MarkBrokenLineConfig::setFill(bool value) { markConfigWriteIfChanged(key("Fill"), &fill, value); }
void MarkBrokenLineConfig::setPenWidth(double value) { markConfigWriteIfChanged(key("PenWidth"), &penWidth, value); }
void MarkBrokenLineConfig::setPenStyle(int value) { markConfigWriteIfChanged(key("PenStyle"), &penStyle, value); }
void MarkBrokenLineConfig::setColor(const QColor &value) { markToolSetColor(key("Color"), &ownColor, value); }
void MarkBrokenLineConfig::setStraightCurveMode(int value)
{
    markConfigWriteIfChanged(key("StraightCurveMode"), &straightCurveMode, value);
}
void MarkBrokenLineConfig::setStartArrowType(int value)
{
    markConfigWriteIfChanged(key("StartArrowType"), &startArrowType, value);
}
void MarkBrokenLineConfig::setEndArrowType(int value)
{
    markConfigWriteIfChanged(key("EndArrowType"), &endArrowType, value);
}

QString MarkArrowConfig::key(const char *field) { return MarkConfigBase::key(name(), QLatin1String(field)); }

void MarkArrowConfig::initConf()
{
    auto *store = ConfStorage::instance();
    store->addConf<int>(key("LineShape"), &lineShape);
    store->addConf<QColor>(key("Color"), &ownColor);
    store->addConf<double>(key("PenWidth"), &penWidth);
    store->addConf<int>(key("PenStyle"), &penStyle);
}

QColor MarkArrowConfig::color() const { return markToolColor(ownColor); }
void MarkArrowConfig::setPenWidth(double value) { markConfigWriteIfChanged(key("PenWidth"), &penWidth, value); }
void MarkArrowConfig::setColor(const QColor &value) { markToolSetColor(key("Color"), &ownColor, value); }
void MarkArrowConfig::setPenStyle(int value) { markConfigWriteIfChanged(key("PenStyle"), &penStyle, value); }
void MarkArrowConfig::setLineShape(int value) { markConfigWriteIfChanged(key("LineShape"), &lineShape, value); }

QString MarkPencilConfig::key(const char *field) { return MarkConfigBase::key(name(), QLatin1String(field)); }

void MarkPencilConfig::initConf()
{
    auto *store = ConfStorage::instance();
    store->addConf<QColor>(key("Color"), &ownColor);
    store->addConf<double>(key("PenWidth"), &penWidth);
    store->addConf<int>(key("PenStyle"), &penStyle);
}

QColor MarkPencilConfig::color() const { return markToolColor(ownColor); }
void MarkPencilConfig::setPenWidth(double value) { markConfigWriteIfChanged(key("PenWidth"), &penWidth, value); }
void MarkPencilConfig::setColor(const QColor &value) { markToolSetColor(key("Color"), &ownColor, value); }
void MarkPencilConfig::setPenStyle(int value) { markConfigWriteIfChanged(key("PenStyle"), &penStyle, value); }
