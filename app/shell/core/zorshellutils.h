#pragma once

// Small helpers the program's windows share: the screenshot sound, opening
// links, zip archives, file sizes, the transparency brush, the two program
// fonts, the annotation settings file and the write-back of dialog choices
// into the settings. GUI thread.

#include <QBrush>
#include <QFont>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

// Moments at which the screenshot sound may play; the user's choice is the
// bit set "Screenshot.ScreenShotSoundTiming".
enum SoundTiming {
    SoundOnScreenshotStart = 1,
    SoundOnPin = 2,
    SoundOnSave = 4,
    SoundOnQuickSave = 8,
    SoundOnCopy = 16,
};

// Plays the screenshot sound on the next event-loop turn when the timing is
// one the user chose.
void PlayScreenshotSound(SoundTiming timing);
// Tests hear the sound through this instead of the audio device.
void setScreenshotSoundPlayerForTests(std::function<void()> player);

void OpenExternalUrl(const QString &url);

// Asks the widget to repaint itself soon; X11 keeps no native view cache of
// its own, so a scheduled update is all a stale widget needs.
void ForceWidgetRedisplay(QWidget *widget);

// Writes the readable files under their bare names; false when the archive
// could not be written.
bool createZip(const QString &zipPath, const QStringList &files);
// Unpacks below targetDir. An archive with an entry that would land outside
// it (absolute, or climbing with "..") is refused whole. Errors go to error.
void unzip(const QString &zipPath, const QString &targetDir, QString &error);

// "1.50 KB": two decimals and the unit, Byte up to TB.
QString getFileSizeString(long long bytes);

// The checkerboard painted under semi-transparent colours.
const QBrush &getTranstiledBrush();

void FontUtilsInit();
QFont FontRobotoMonoRegular();
QFont FontKeyCaps();
void SetWidgetFontSize(QWidget *widget, double pointSize);

// Key/value settings of the annotation tools, in their INI file.
class MarkSetting
{
public:
    MarkSetting();
    ~MarkSetting();
    void set(const QString &key, const QVariant &value);
    QVariant get(const QString &key);
    bool contains(const QString &key);

private:
    QSettings *settings();
    std::unique_ptr<QSettings> m_settings;
};

// Write-back of dialog choices: the OCR dialog's remove-spaces switch and
// the translation dialog's target language (saved at once).
void SaveOcrRemoveSpacesSetting(bool removeSpaces);
void SaveTranslateLanguageSetting(const QString &language);
