#include "presetshotrect.h"

#include <QCoreApplication>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

const char kTranslationContext[] = "PresetShotRects";

QString translated(const QString &text)
{
    return QCoreApplication::translate(kTranslationContext, text.toUtf8().constData());
}

// A JSON number that is finite and integral, within the range of int.
bool integralNumber(const QJsonValue &value, int *out)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max() || number != std::trunc(number))
        return false;
    *out = int(number);
    return true;
}

// {"a": n, "b": m} or the text "NxM".
bool readPair(const QJsonValue &value, const QString &first, const QString &second, int *a, int *b)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        return integralNumber(object.value(first), a) && integralNumber(object.value(second), b);
    }
    if (!value.isString())
        return false;
    const QStringList parts = value.toString().split(QLatin1Char('x'), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return false;
    bool okA = false, okB = false;
    *a = parts[0].trimmed().toInt(&okA, 10);
    *b = parts[1].trimmed().toInt(&okB, 10);
    return okA && okB;
}

} // namespace

QString PresetShotRect::displayName() const
{
    return isBuiltIn ? translated(name) : name;
}

QString PresetShotRect::displayDescription() const
{
    return isBuiltIn ? translated(description) : description;
}

int PresetDelayMsFromNumber(double ms)
{
    if (!std::isfinite(ms) || ms <= 0)
        return 0;
    if (ms >= kPresetMaxDelayMs)
        return kPresetMaxDelayMs;
    return int(std::floor(ms + 0.5));
}

QString AutoScreenshotPresetName(const PresetShotRect &preset)
{
    if (preset.positionEnabled && preset.sizeEnabled)
        return QStringLiteral("%1,%2 %3x%4")
            .arg(preset.position.x())
            .arg(preset.position.y())
            .arg(preset.size.width())
            .arg(preset.size.height());
    if (preset.positionEnabled)
        return QStringLiteral("%1,%2").arg(preset.position.x()).arg(preset.position.y());
    if (preset.sizeEnabled)
        return QStringLiteral("%1x%2").arg(preset.size.width()).arg(preset.size.height());
    return QString();
}

bool NormalizePresetShotRect(PresetShotRect *preset)
{
    preset->delayMs = qBound(0, preset->delayMs, kPresetMaxDelayMs);
    if (!(preset->sizeEnabled && preset->size.width() > 0 && preset->size.height() > 0)) {
        preset->sizeEnabled = false;
        preset->size = QSize(-1, -1);
        preset->isFixedRatio = false;
    }
    if (!preset->positionEnabled)
        preset->position = QPoint(0, 0);
    if (!preset->sizeEnabled && !preset->positionEnabled)
        return false;
    if (preset->name.isEmpty())
        preset->name = AutoScreenshotPresetName(*preset);
    return true;
}

QJsonObject PresetShotRectToJson(const PresetShotRect &preset)
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), preset.name);
    object.insert(QStringLiteral("description"), preset.description);
    object.insert(QStringLiteral("isBuiltIn"), preset.isBuiltIn);
    object.insert(QStringLiteral("isFixedRatio"), preset.isFixedRatio);
    object.insert(QStringLiteral("delayMs"), preset.delayMs);
    if (preset.sizeEnabled)
        object.insert(QStringLiteral("size"), QJsonObject{{QStringLiteral("width"), preset.size.width()},
                                                          {QStringLiteral("height"), preset.size.height()}});
    if (preset.positionEnabled)
        object.insert(QStringLiteral("position"), QJsonObject{{QStringLiteral("x"), preset.position.x()},
                                                              {QStringLiteral("y"), preset.position.y()}});
    return object;
}

PresetShotRect PresetShotRectFromJson(const QJsonObject &object)
{
    PresetShotRect preset;
    preset.name = object.value(QStringLiteral("name")).toString();
    preset.description = object.value(QStringLiteral("description")).toString();
    preset.isBuiltIn = object.value(QStringLiteral("isBuiltIn")).toBool();
    preset.isFixedRatio = object.value(QStringLiteral("isFixedRatio")).toBool();
    const QJsonValue delay = object.value(QStringLiteral("delayMs"));
    preset.delayMs = delay.isDouble() ? PresetDelayMsFromNumber(delay.toDouble()) : 0;

    int a = 0, b = 0;
    if (readPair(object.value(QStringLiteral("size")), QStringLiteral("width"), QStringLiteral("height"), &a, &b)
        && a > 0 && b > 0) {
        preset.sizeEnabled = true;
        preset.size = QSize(a, b);
    }
    const QJsonValue position = object.contains(QStringLiteral("position")) ? object.value(QStringLiteral("position"))
                                                                            : object.value(QStringLiteral("pos"));
    if (readPair(position, QStringLiteral("x"), QStringLiteral("y"), &a, &b)) {
        preset.positionEnabled = true;
        preset.position = QPoint(a, b);
    }
    return preset;
}

QList<PresetShotRect> BuiltInPresetShotRects(const QString &region)
{
    struct Entry
    {
        const char *name;
        int width;
        int height;
        const char *description;
    };
    static const Entry mainland[] = {
        {QT_TRANSLATE_NOOP("PresetShotRects", "Xiaohongshu Post"), 1080, 1440,
         QT_TRANSLATE_NOOP("PresetShotRects", "1080 x 1440 (3:4) portrait image for Xiaohongshu posts")},
        {QT_TRANSLATE_NOOP("PresetShotRects", "Short Video"), 1080, 1920,
         QT_TRANSLATE_NOOP("PresetShotRects", "1080 x 1920 (9:16) vertical video for Douyin, Kuaishou and WeChat Channels")},
        {QT_TRANSLATE_NOOP("PresetShotRects", "WeChat Article Cover"), 900, 383,
         QT_TRANSLATE_NOOP("PresetShotRects", "900 x 383 (2.35:1) headline cover for WeChat Official Account articles")},
        {QT_TRANSLATE_NOOP("PresetShotRects", "Bilibili Video Cover"), 1146, 717,
         QT_TRANSLATE_NOOP("PresetShotRects", "1146 x 717 landscape thumbnail for Bilibili videos")},
        {QT_TRANSLATE_NOOP("PresetShotRects", "E-commerce Product Image"), 800, 800,
         QT_TRANSLATE_NOOP("PresetShotRects", "800 x 800 (1:1) product image for Taobao, JD.com and Xiaohongshu")},
    };
    static const Entry international[] = {
        {QT_TRANSLATE_NOOP("PresetShotRects", "Social Post - Square"), 1080, 1080,
         QT_TRANSLATE_NOOP("PresetShotRects", "1080 x 1080 (1:1) image for Instagram, Facebook, X and LinkedIn")},
        {QT_TRANSLATE_NOOP("PresetShotRects", "Social Post - Portrait"), 1080, 1350,
         QT_TRANSLATE_NOOP("PresetShotRects", "1080 x 1350 (4:5) portrait image for Instagram and Facebook feeds")},
        {QT_TRANSLATE_NOOP("PresetShotRects", "Story / Short Video"), 1080, 1920,
         QT_TRANSLATE_NOOP("PresetShotRects",
                           "1080 x 1920 (9:16) vertical canvas for Stories, Reels, TikTok and YouTube Shorts")},
        {QT_TRANSLATE_NOOP("PresetShotRects", "Social Post - Landscape"), 1200, 628,
         QT_TRANSLATE_NOOP("PresetShotRects", "1200 x 628 (1.91:1) landscape image for X and LinkedIn posts")},
        {QT_TRANSLATE_NOOP("PresetShotRects", "Full HD Video"), 1920, 1080,
         QT_TRANSLATE_NOOP("PresetShotRects", "1920 x 1080 (16:9) Full HD canvas for YouTube and general video")},
    };
    const Entry *entries = region == QLatin1String("cn") ? mainland : international;
    QList<PresetShotRect> presets;
    for (int i = 0; i < 5; ++i) {
        PresetShotRect preset;
        preset.name = QString::fromUtf8(entries[i].name);
        preset.description = QString::fromUtf8(entries[i].description);
        preset.isBuiltIn = true;
        preset.sizeEnabled = true;
        preset.size = QSize(entries[i].width, entries[i].height);
        preset.isFixedRatio = true;
        presets.append(preset);
    }
    return presets;
}

QString DescribeScreenshotParameters(const PresetShotRect &preset)
{
    if (preset.positionEnabled && preset.sizeEnabled)
        return QStringLiteral("%1, %2 - %3 x %4")
            .arg(preset.position.x())
            .arg(preset.position.y())
            .arg(preset.size.width())
            .arg(preset.size.height());
    if (preset.positionEnabled)
        return QStringLiteral("%1, %2").arg(preset.position.x()).arg(preset.position.y());
    if (preset.sizeEnabled)
        return QStringLiteral("%1 x %2").arg(preset.size.width()).arg(preset.size.height());
    return QString();
}

bool HasValidScreenshotParameters(const PresetShotRect &preset)
{
    if (preset.sizeEnabled)
        return preset.size.width() >= 1 && preset.size.height() >= 1;
    return preset.positionEnabled;
}

bool ScreenshotPresetContentsEqual(const PresetShotRect &a, const PresetShotRect &b)
{
    return a.name == b.name && a.description == b.description && a.sizeEnabled == b.sizeEnabled
        && (!a.sizeEnabled || a.size == b.size) && a.positionEnabled == b.positionEnabled
        && (!a.positionEnabled || a.position == b.position) && a.isFixedRatio == b.isFixedRatio
        && a.delayMs == b.delayMs;
}

bool ScreenshotPresetsEqual(const PresetShotRect &a, const PresetShotRect &b)
{
    return a.isBuiltIn == b.isBuiltIn && ScreenshotPresetContentsEqual(a, b);
}

QString PlainTextToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    return QStringLiteral("<qt>%1</qt>").arg(text.toHtmlEscaped());
}
