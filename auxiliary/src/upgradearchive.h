#pragma once
// Unpacks an upgrade archive into an empty folder, refusing the whole archive
// when any entry could land outside that folder, is not a plain file, folder
// or link inside it, or when it would unpack to far more than it weighs.

#include <string>

namespace ZorUpgradeArchive {

// Limits that keep a hostile archive from filling the disk. Entries are
// counted before anything is written; bytes while they are written.
inline constexpr long long MaxEntries = 100000;
inline constexpr long long MaxTotalBytes = 4LL * 1024 * 1024 * 1024;
// Unpacked bytes per archive byte: a release compresses a few times, a
// bomb a thousand times or more.
inline constexpr long long MaxCompressionRatio = 100;

// False with a reason when the archive cannot be read or is refused; the
// folder may then hold part of the archive and is the caller's to remove.
bool unpack(const std::string &archivePath, const std::string &folder, std::string *error);

// The bytes of the plain file entry name (at most maxBytes), read without
// unpacking anything; false with a reason when there is no such entry.
bool readFile(const std::string &archivePath, const std::string &name, long long maxBytes, std::string *bytes,
              std::string *error);

} // namespace ZorUpgradeArchive
