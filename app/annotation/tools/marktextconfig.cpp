#include "marktextconfig.h"

#include "confstorage.h"
#include "marklineconfigs.h"

MarkTextConfig MarkTextConfigApp;

QString MarkTextConfig::key(const char *field) { return MarkConfigBase::key(name(), QLatin1String(field)); }

void MarkTextConfig::initConf()
{
    auto *store = ConfStorage::instance();
    store->addConf<bool>(key("Blod"), &blod);
    store->addConf<bool>(key("Italics"), &italics);
    store->addConf<bool>(key("Outline"), &outline);
    store->addConf<QColor>(key("OutlineColor"), &outlineColor);
    store->addConf<QString>(key("Family"), &family);
    store->addConf<double>(key("Size"), &size);
    store->addConf<QColor>(key("Color"), &ownColor);
    store->addConf<double>(key("OutlineSize"), &outlineSize);
    store->addConf<QColor>(key("BackgroundCustomColor"), &backgroundCustomColor);
    store->addConf<bool>(key("Background"), &background);
    store->addConf<QColor>(key("BackgroundColor"), &backgroundColor);
    store->addConf<double>(key("BackgroundRounded"), &backgroundRounded);
    store->addConf<double>(key("BackgroundOpacity"), &backgroundOpacity);
    store->addConf<double>(key("BackgroundPadding"), &backgroundPadding);
    // The family names fonts of this machine; other devices have their own.
    store->mConfMetas[key("Family")].flags |= ConfStorage::LocalOnlyFlag;
    store->markFontFamilyDefault(key("Family"));
}

QColor MarkTextConfig::color() const { return markToolColor(ownColor); }

QFont MarkTextConfig::font() const
{
    QFont font(family);
    font.setPointSize(qRound(size));
    font.setWeight(blod ? QFont::Bold : QFont::Normal);
    font.setStyle(italics ? QFont::StyleItalic : QFont::StyleNormal);
    return font;
}

void MarkTextConfig::setFont(const QFont &font)
{
    setFamily(font.family());
    setSize(font.pointSizeF());
    setItalics(font.style() != QFont::StyleNormal);
    setBlod(font.weight() > 57);
}

void MarkTextConfig::repairSize(double minimumSize)
{
    if (size > kLargestSize)
        setSize(72);
    else if (size < minimumSize)
        setSize(30);
}

void MarkTextConfig::setBlod(bool value) { markConfigWriteIfChanged(key("Blod"), &blod, value); }
void MarkTextConfig::setItalics(bool value) { markConfigWriteIfChanged(key("Italics"), &italics, value); }
void MarkTextConfig::setFamily(const QString &value) { markConfigWriteIfChanged(key("Family"), &family, value); }
void MarkTextConfig::setSize(double value) { markConfigWriteIfChanged(key("Size"), &size, value); }
void MarkTextConfig::setOutline(bool value) { markConfigWriteIfChanged(key("Outline"), &outline, value); }
void MarkTextConfig::setOutlineColor(const QColor &value)
{
    markConfigWriteIfChanged(key("OutlineColor"), &outlineColor, value);
}
void MarkTextConfig::setOutlineSize(double value) { markConfigWriteIfChanged(key("OutlineSize"), &outlineSize, value); }
void MarkTextConfig::setBackground(bool value) { markConfigWriteIfChanged(key("Background"), &background, value); }
void MarkTextConfig::setBackgroundColor(const QColor &value)
{
    markConfigWriteIfChanged(key("BackgroundColor"), &backgroundColor, value);
}
void MarkTextConfig::setBackgroundRounded(double value)
{
    markConfigWriteIfChanged(key("BackgroundRounded"), &backgroundRounded, value);
}
void MarkTextConfig::setBackgroundOpacity(double value)
{
    markConfigWriteIfChanged(key("BackgroundOpacity"), &backgroundOpacity, value);
}
void MarkTextConfig::setBackgroundPadding(double value)
{
    markConfigWriteIfChanged(key("BackgroundPadding"), &backgroundPadding, value);
}
void MarkTextConfig::setColor(const QColor &value) { markToolSetColor(key("Color"), &ownColor, value); }
