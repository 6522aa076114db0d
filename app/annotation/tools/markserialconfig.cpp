#include "markserialconfig.h"

#include "confstorage.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"

MarkSerialConfig MarkSerialConfigApp;

QString MarkSerialConfig::key(const char *field) { return MarkConfigBase::key(name(), QLatin1String(field)); }

void MarkSerialConfig::initConf()
{
    // The family follows once the program knows the machine's fonts.
    embeddedTextFont = QFont(QString());
    auto *store = ConfStorage::instance();
    store->addConf<QColor>(key("Color"), &ownColor);
    store->addConf<double>(key("PenWidth"), &size);
    store->addConf<int>(key("SytleType"), &style);
    store->addConf<QColor>(key("TextColor"), &textColor);
    store->addConf<int>(key("SerialType"), &serialType);
    store->addConf<int>(key("ArrowType"), &arrowType);
    store->addConf<int>(key("EmbeddedTextIndicate"), &embeddedTextIndicate);
    store->addConf<QFont>(key("EmbeddedTextFont"), &embeddedTextFont);
    store->addConf<double>(key("EmbeddedTextSizeFactor"), &embeddedTextSizeFactor);
    store->addConf<bool>(key("EmbeddedTextOutline"), &embeddedTextOutline);
    // The font names a family of this machine; other devices have their own.
    store->mConfMetas[key("EmbeddedTextFont")].flags |= ConfStorage::LocalOnlyFlag;
    store->markFontFamilyDefault(key("EmbeddedTextFont"));
}

QColor MarkSerialConfig::color() const
{
    return gSet.markUseTheSameColorForAllTools ? markCommonConfig().color : ownColor;
}

void MarkSerialConfig::setColor(const QColor &value)
{
    if (gSet.markUseTheSameColorForAllTools)
        markCommonConfig().setColor(value);
    else
        markConfigWriteIfChanged(key("Color"), &ownColor, value);
}

void MarkSerialConfig::setSize(double value) { markConfigWriteIfChanged(key("PenWidth"), &size, value); }
void MarkSerialConfig::setStyle(int value) { markConfigWriteIfChanged(key("SytleType"), &style, value); }
void MarkSerialConfig::setTextColor(const QColor &value)
{
    markConfigWriteIfChanged(key("TextColor"), &textColor, value);
}
void MarkSerialConfig::setSerialType(int value) { markConfigWriteIfChanged(key("SerialType"), &serialType, value); }
void MarkSerialConfig::setArrowType(int value) { markConfigWriteIfChanged(key("ArrowType"), &arrowType, value); }
void MarkSerialConfig::setEmbeddedTextIndicate(int value)
{
    markConfigWriteIfChanged(key("EmbeddedTextIndicate"), &embeddedTextIndicate, value);
}
void MarkSerialConfig::setEmbeddedTextFont(const QFont &value)
{
    markConfigWriteIfChanged(key("EmbeddedTextFont"), &embeddedTextFont, value);
}
void MarkSerialConfig::setEmbeddedTextSizeFactor(double value)
{
    markConfigWriteIfChanged(key("EmbeddedTextSizeFactor"), &embeddedTextSizeFactor, value);
}
void MarkSerialConfig::setEmbeddedTextOutline(bool value)
{
    markConfigWriteIfChanged(key("EmbeddedTextOutline"), &embeddedTextOutline, value);
}

MarkSerialConfig &markSerialConfig() { return MarkSerialConfigApp; }

namespace SerialGlobalCounter {

const QString kKey = QStringLiteral("Mark.Serial.GlobalSerialIndex");

int Load(int fallback)
{
    if (!LocalStorage.contains(kKey))
        return fallback;
    return LocalStorage.get(kKey, fallback).toInt();
}

void Save(int value)
{
    LocalStorage.set(kKey, value);
    LocalStorage.saveSoon();
}

void Reset()
{
    LocalStorage.remove(kKey);
    LocalStorage.saveSoon();
}

} // namespace SerialGlobalCounter
