#pragma once

// The rules of the update code as plain functions, for the manager and its tests.

#include <QJsonObject>
#include <QString>

#include <functional>

namespace ZorUpgradeInternal {

enum UpgradePlanAuthorization { NotAuthorized = 0, Authorized = 1 };
enum class VersionFoundAction { Ignore, Download, Notify };

// Keys of the local store.
inline const char *const kUpgradeFilePath = "UpgradeFilePath";
inline const char *const kUpgradePlanAuthorization = "UpgradePlanAuthorization";
inline const char *const kUpgradeTargetVersion = "UpgradeTargetVersion";
inline const char *const kUpgradeDescUrl = "UpgradeDescUrl";
inline const char *const kUpgradeFromVersion = "UpgradeFromVersion";
inline const char *const kUpgradeFailedVersion = "UpgradeFailedVersion";
inline const char *const kSkipUpgradeVersion = "SkipUpgradeVersion";
inline const char *const kDownloadTask = "ZorUpgrade";

// The device's roll-out value 0..99: MD5 of the id, first four bytes big
// endian, modulo 100; 0 without an id.
int GrayscaleValue(const QString &deviceId);
// An entry without "grayscale" is for everyone; otherwise its gate, clamped
// to 1..100, must not exceed the device's value.
bool PassesGrayscaleGate(const QJsonObject &entry, int grayscaleValue);
VersionFoundAction DecideVersionFoundAction(int upgradeMode, bool manual);
bool ShouldRunPendingUpgrade(int authorization);
bool ShouldScheduleDownloadedUpgrade(int upgradeMode);
// True when `candidate` is a later release than `installed`, by numbers only
// ("2.0" and "2.0.0" are one release); an unreadable version is never later.
// An empty `installed` sets no bar.
bool IsNewerVersion(const QString &candidate, const QString &installed);
// Same major and minor number (both versions with at least two parts).
bool IsSameMinorVersion(const QString &from, const QString &to);

// The address of the update check for a channel.
QString CheckAddress(int channel);

// Copies the installer to "<folder>/<base>-<uuid>[.<suffix>]"; false when
// the source is missing or the copy fails.
bool StageUpgradeHelper(const QString &source, const QString &folder, const QString &name, QString *output);

// Removes the archive and the plan's file keys; with completely, also the
// keys that describe the upgrade.
void ClearPendingUpgradePlan(bool completely);
// The quit callback handed to ZorUpgrade::init, for the static hand-over.
void SetQuitCallback(std::function<void()> callback);

// Where the installer and the install folder are; tests point them elsewhere.
struct HandOverPaths {
    QString installer;
    QString installFolder;
};
using HandOverLocator = std::function<HandOverPaths()>;
// Null restores the program's own: bin/ZorbelAuxiliary and the folder above bin/.
void SetHandOverLocator(HandOverLocator locator);
HandOverPaths CurrentHandOverPaths();
// True when the program runs from a folder its installer set up (it holds the
// manifest); a copy run from its build tree cannot update itself, nor one of
// the Debian package, which carries no manifest: apt updates it, and the
// program only says that a newer version exists.
bool IsInstalledCopy();
// The version in the install folder's manifest, else the running version.
QString InstalledVersion();

} // namespace ZorUpgradeInternal
