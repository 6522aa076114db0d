#pragma once
// ZorbelAuxiliary, the upgrade installer: ends the running program, unpacks
// a signed upgrade archive beside the install folder, validates it, swaps it
// in, launches the new version and puts the previous one back when the new
// one does not stay up. One module of plain functions; paths are byte strings.

#include <string>

class ZorUpgradeProcess;

namespace ZorUpgradeInstaller {

// The whole program: argument check, termination, installation, result line.
int run(int argc, char **argv);

// Waits for the process to end, then asks, then forces it; at most 2.8 s.
bool ForceTerminateApp(const ZorUpgradeProcess &process);

bool InstallUpgrade(const std::string &archivePath, const std::string &installedPath);
bool ValidateAppBundle(const std::string &newPath, const std::string &installedPath);
// The fingerprint of the key that signed a folder's manifest, or empty.
std::string SigningTeamIdentifier(const std::string &bundlePath);
// Puts the new folder in place; *previousLocation is where the replaced one
// now sits (empty when there was none).
bool InstallAppBundle(const std::string &newPath, const std::string &installedPath,
                      const std::string &workingFolder, std::string *previousLocation);
// Starts bin/Zorbel of the folder detached and watches it for 3 s.
bool LaunchApplicationAtURL(const std::string &bundlePath);
void RestorePreviousApp(const std::string &previousLocation, const std::string &installedPath,
                        const std::string &workingFolder);

} // namespace ZorUpgradeInstaller
