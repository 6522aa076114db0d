#include "customscreenshotsettings.h"

#include "zorfileutils.h"

#include <QSettings>

#include <cmath>

namespace {

// The editor's range of sizes and coordinates.
constexpr int kMaxCoordinate = 99999;

// The file may have been edited by hand: a value that is not a number gives
// the default; a number beyond the editor's range is brought into it.
int readInt(const QSettings &settings, const QString &key, int fallback)
{
    bool ok = false;
    const qlonglong value = settings.value(key, fallback).toLongLong(&ok);
    return ok ? int(qBound<qlonglong>(-kMaxCoordinate, value, kMaxCoordinate)) : fallback;
}

} // namespace

QString CustomScreenshotSettings::filePath()
{
    return pathAppend(getAppDataPath(ConfigDir), QStringLiteral("CustomScreenshot.int"));
}

PresetShotRect CustomScreenshotSettings::load()
{
    QSettings settings(filePath(), QSettings::IniFormat);
    return load(settings);
}

PresetShotRect CustomScreenshotSettings::load(QSettings &settings)
{
    PresetShotRect parameters;
    parameters.positionEnabled = settings.value(QStringLiteral("cboxPos"), false).toBool();
    parameters.sizeEnabled = settings.value(QStringLiteral("cboxSize"), true).toBool();
    parameters.position = QPoint(readInt(settings, QStringLiteral("sboxPosX"), 0),
                                 readInt(settings, QStringLiteral("sboxPoxY"), 0));
    parameters.size = QSize(readInt(settings, QStringLiteral("sboxSizeW"), 500),
                            readInt(settings, QStringLiteral("sboxSizeH"), 500));
    if (settings.value(QStringLiteral("cboxDelay"), false).toBool()) {
        bool ok = false;
        const double seconds = settings.value(QStringLiteral("sboxDelay"), 0.0).toDouble(&ok);
        // Half away from zero; what is not a finite, positive number is no delay.
        parameters.delayMs = ok ? PresetDelayMsFromNumber(std::round(seconds * 1000.0)) : 0;
    }
    // A size that is not positive turns the size off, as in a stored preset.
    if (parameters.size.width() <= 0 || parameters.size.height() <= 0) {
        parameters.sizeEnabled = false;
        parameters.size = QSize(-1, -1);
    }
    parameters.isFixedRatio = settings.value(QStringLiteral("cboxFixedRatio"), false).toBool() && parameters.sizeEnabled;
    return parameters;
}

void CustomScreenshotSettings::save(const PresetShotRect &parameters)
{
    QSettings settings(filePath(), QSettings::IniFormat);
    save(settings, parameters);
}

void CustomScreenshotSettings::save(QSettings &settings, const PresetShotRect &parameters)
{
    settings.setValue(QStringLiteral("cboxPos"), parameters.positionEnabled);
    settings.setValue(QStringLiteral("cboxSize"), parameters.sizeEnabled);
    settings.setValue(QStringLiteral("cboxFixedRatio"), parameters.isFixedRatio && parameters.sizeEnabled);
    settings.setValue(QStringLiteral("cboxDelay"), parameters.delayMs > 0);
    settings.setValue(QStringLiteral("sboxPosX"), parameters.position.x());
    settings.setValue(QStringLiteral("sboxPoxY"), parameters.position.y());
    settings.setValue(QStringLiteral("sboxSizeW"), parameters.size.width());
    settings.setValue(QStringLiteral("sboxSizeH"), parameters.size.height());
    settings.setValue(QStringLiteral("sboxDelay"), parameters.delayMs / 1000.0);
}
