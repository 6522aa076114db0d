#pragma once

// One capture preset: a fixed size, a fixed top-left position, a locked
// aspect ratio and a delay; its normalised form, its JSON object and the
// comparisons the preset editors use.

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QSize>
#include <QString>

struct PresetShotRect
{
    QString name;
    QString description;
    bool isBuiltIn = false;
    bool sizeEnabled = false;
    QSize size{-1, -1};
    bool positionEnabled = false;
    QPoint position{0, 0};
    bool isFixedRatio = false;
    int delayMs = 0;

    // Built-in presets are stored in English and translated for display only.
    QString displayName() const;
    QString displayDescription() const;
};
Q_DECLARE_METATYPE(PresetShotRect)

constexpr int kPresetMaxDelayMs = 60000;

// Brings the preset into its stored form; false when it fixes neither a size
// nor a position (such a preset is dropped). A valid preset without a name
// gets its automatic one.
bool NormalizePresetShotRect(PresetShotRect *preset);
QString AutoScreenshotPresetName(const PresetShotRect &preset);

QJsonObject PresetShotRectToJson(const PresetShotRect &preset);
// The fields as stored; not yet normalised.
PresetShotRect PresetShotRectFromJson(const QJsonObject &object);
// Milliseconds capped to 0..60000 and rounded half up; 0 for what is not a finite number.
int PresetDelayMsFromNumber(double ms);

// The five built-in presets of the operating region ("cn" or any other).
QList<PresetShotRect> BuiltInPresetShotRects(const QString &region);

QString DescribeScreenshotParameters(const PresetShotRect &preset);
bool HasValidScreenshotParameters(const PresetShotRect &preset);
bool ScreenshotPresetContentsEqual(const PresetShotRect &a, const PresetShotRect &b);
bool ScreenshotPresetsEqual(const PresetShotRect &a, const PresetShotRect &b);

// A tool tip that shows the text as typed: tool tips guess rich text, and
// preset texts come from synced or imported settings.
QString PlainTextToolTip(const QString &text);
