#include "markgeometryconfig.h"

#include "confstorage.h"
#include "zorsettings.h"

namespace {

template <typename T>
void writeIfChanged(const QString &key, T *field, const T &value)
{
    if (*field == value)
        return;
    // The store writes through the bound field; unbound (before start-up) the field takes it here.
    auto *store = ConfStorage::instance();
    const T before = *field;
    store->set<T>(key, value);
    if (*field == before)
        *field = value;
}

} // namespace

const QString MarkCommonConfig::kColorKey = QStringLiteral("MarkBar.Common.Color");

void MarkCommonConfig::loadConfig()
{
    ConfStorage::instance()->addConf<QColor>(kColorKey, &color);
}

void MarkCommonConfig::setColor(const QColor &value)
{
    writeIfChanged(kColorKey, &color, value);
}

QString MarkGeometryConfig::key(const char *field)
{
    return QStringLiteral("MarkBar.") + name() + QLatin1Char('.') + QLatin1String(field);
}

void MarkGeometryConfig::loadConfig()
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

void MarkGeometryConfig::setPathMode(int value) { writeIfChanged(key("PathMode"), &pathMode, value); }
void MarkGeometryConfig::setPenWidth(double value) { writeIfChanged(key("PenWidth"), &penWidth, value); }
void MarkGeometryConfig::setRectRoundRadius(double value)
{
    writeIfChanged(key("RectRoundRadius"), &rectRoundRadius, value);
}
void MarkGeometryConfig::setPenStyle(int value) { writeIfChanged(key("PenStyle"), &penStyle, value); }
void MarkGeometryConfig::setFilling(bool value) { writeIfChanged(key("Filling"), &filling, value); }

void MarkGeometryConfig::setColor(const QColor &value)
{
    if (gSet.markUseTheSameColorForAllTools)
        markCommonConfig().setColor(value);
    else
        writeIfChanged(key("Color"), &ownColor, value);
}

MarkCommonConfig &markCommonConfig()
{
    static MarkCommonConfig config;
    return config;
}

MarkGeometryConfig &markGeometryConfig()
{
    static MarkGeometryConfig config;
    return config;
}
