#include "presetshotrects.h"

#include "customscreenshotsettings.h"
#include "confstorage.h"
#include "zormetadataclass.h"

#include <QCommandLineParser>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QSettings>

#include <cmath>
#include <mutex>

namespace {

QJsonArray &boundArray()
{
    static QJsonArray array;
    return array;
}

const QString confKey()
{
    return QString::fromLatin1(PresetShotRects::kConfKey);
}

bool parseIntPair(const QString &text, int *a, int *b)
{
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return false;
    bool okA = false, okB = false;
    *a = parts[0].trimmed().toInt(&okA, 10);
    *b = parts[1].trimmed().toInt(&okB, 10);
    return okA && okB;
}

// The presets the older window offered by itself.
bool isOldDefault(const PresetShotRect &preset)
{
    if (!preset.sizeEnabled || preset.positionEnabled || preset.isFixedRatio || preset.delayMs != 0)
        return false;
    static const struct
    {
        const char *name;
        int width;
        int height;
    } defaults[] = {{"500x500", 500, 500}, {"480p", 640, 480}, {"720p", 1280, 720}, {"1080p", 1920, 1080}};
    for (const auto &entry : defaults) {
        if (preset.name == QLatin1String(entry.name) && preset.size == QSize(entry.width, entry.height))
            return true;
    }
    return false;
}

bool sameLegacyPreset(const PresetShotRect &a, const PresetShotRect &b)
{
    return a.name == b.name && a.isBuiltIn == b.isBuiltIn && a.sizeEnabled == b.sizeEnabled
        && (!a.sizeEnabled || a.size == b.size) && a.positionEnabled == b.positionEnabled
        && (!a.positionEnabled || a.position == b.position) && a.isFixedRatio == b.isFixedRatio
        && a.delayMs == b.delayMs;
}

} // namespace

PresetShotRects::PresetShotRects()
{
    initialize();
}

void PresetShotRects::initialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QJsonArray defaults;
        for (const PresetShotRect &preset : BuiltInPresetShotRects(ZorMetaDataClass::instance()->region))
            defaults.append(PresetShotRectToJson(preset));
        boundArray() = defaults;
        ConfStorage::instance()->addConf<QJsonArray>(confKey(), &boundArray());
    });
}

QList<PresetShotRect> PresetShotRects::getRects() const
{
    QList<PresetShotRect> rects;
    const QJsonArray &array = boundArray();
    for (int i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject()) {
            qWarning() << "[PresetShotRects::getRects] Ignored a non-object preset at index" << i;
            continue;
        }
        PresetShotRect preset = PresetShotRectFromJson(array.at(i).toObject());
        if (!NormalizePresetShotRect(&preset)) {
            qWarning() << "[PresetShotRects::getRects] Ignored an invalid preset at index" << i;
            continue;
        }
        rects.append(preset);
    }
    return rects;
}

void PresetShotRects::setRects(const QList<PresetShotRect> &rects)
{
    QJsonArray array;
    for (int i = 0; i < rects.size(); ++i) {
        PresetShotRect preset = rects.at(i);
        if (!NormalizePresetShotRect(&preset)) {
            qWarning() << "[PresetShotRects::setRects] Ignored an invalid preset at index" << i;
            continue;
        }
        array.append(PresetShotRectToJson(preset));
    }
    ConfStorage::instance()->set<QJsonArray>(confKey(), array);
}

void PresetShotRects::restoreDefaults()
{
    ConfStorage::instance()->setToDefault(confKey(), true);
}

bool ParseLegacyPresetLine(const QString &line, PresetShotRect *preset, QString *error)
{
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("name"), QString(), QStringLiteral("name")},
                       {QStringLiteral("pos"), QString(), QStringLiteral("position")},
                       {QStringLiteral("size"), QString(), QStringLiteral("size")},
                       {QStringLiteral("delay"), QString(), QStringLiteral("delay")},
                       {QStringLiteral("ratio"), QString(), QStringLiteral("ratio")}});
    QStringList arguments{QStringLiteral("preset")};
    arguments += line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    *preset = PresetShotRect();
    preset->name = parser.value(QStringLiteral("name"));
    int a = 0, b = 0;
    if (parser.isSet(QStringLiteral("size")) && parseIntPair(parser.value(QStringLiteral("size")), &a, &b) && a > 0
        && b > 0) {
        preset->sizeEnabled = true;
        preset->size = QSize(a, b);
    }
    if (parser.isSet(QStringLiteral("pos")) && parseIntPair(parser.value(QStringLiteral("pos")), &a, &b)) {
        preset->positionEnabled = true;
        preset->position = QPoint(a, b);
    }
    bool ok = false;
    const double seconds = parser.value(QStringLiteral("delay")).toDouble(&ok);
    if (parser.isSet(QStringLiteral("delay")) && ok)
        preset->delayMs = PresetDelayMsFromNumber(seconds * 1000.0);
    const double ratio = parser.value(QStringLiteral("ratio")).toDouble(&ok);
    preset->isFixedRatio = parser.isSet(QStringLiteral("ratio")) && ok && std::isfinite(ratio) && ratio > 0;
    return true;
}

void PresetShotRects::migrateLegacyConfig()
{
    initialize();
    const QString path = CustomScreenshotSettings::filePath();
    if (!QFile::exists(path))
        return;
    QSettings settings(path, QSettings::IniFormat);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qWarning() << "[PresetShotRects::migrateLegacyConfig] Failed to read legacy settings";
        return;
    }
    if (settings.value(QStringLiteral("PresetAreaMigrationVersion"), 0).toInt() >= 1)
        return;
    if (!settings.contains(QStringLiteral("PresetArea")))
        return;

    PresetShotRects store;
    QList<PresetShotRect> rects = store.getRects();
    int imported = 0;
    // A hand-edited file may hold the value unquoted, which the INI reader
    // splits at its commas.
    const QVariant area = settings.value(QStringLiteral("PresetArea"));
    const QString text = area.type() == QVariant::StringList ? area.toStringList().join(QLatin1Char(','))
                                                             : area.toString();
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        PresetShotRect preset;
        QString error;
        if (!ParseLegacyPresetLine(line, &preset, &error)) {
            qWarning().noquote() << "[PresetShotRects::migrateLegacyConfig] Failed to parse a legacy preset:" << error;
            continue;
        }
        if (!NormalizePresetShotRect(&preset) || isOldDefault(preset))
            continue;
        if (std::any_of(rects.cbegin(), rects.cend(),
                        [&](const PresetShotRect &known) { return sameLegacyPreset(known, preset); }))
            continue;
        rects.append(preset);
        ++imported;
    }
    if (imported > 0) {
        store.setRects(rects);
        ConfStorage::instance()->saveInBackground();
    }
    settings.setValue(QStringLiteral("PresetAreaMigrationVersion"), 1);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qWarning() << "[PresetShotRects::migrateLegacyConfig] Failed to save the migration marker";
        return;
    }
    qInfo() << "[PresetShotRects::migrateLegacyConfig] Legacy preset migration completed, imported" << imported
            << "custom presets";
}
