#include "upgradearchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

using ReaderPtr = std::unique_ptr<archive, decltype(&archive_read_free)>;
using WriterPtr = std::unique_ptr<archive, decltype(&archive_write_free)>;

std::vector<std::string> splitPath(const std::string &path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// A relative entry name with no ".." that names something below the folder.
bool isContainedName(const std::string &name)
{
    if (name.empty() || name.front() == '/')
        return false;
    const std::vector<std::string> parts = splitPath(name);
    if (parts.empty())
        return false;
    for (const std::string &part : parts) {
        if (part == "..")
            return false;
    }
    return true;
}

// A link target that, read from the link's own folder, stays inside the
// unpacked tree.
bool isContainedLink(const std::string &entryName, const std::string &target)
{
    if (target.empty() || target.front() == '/')
        return false;
    std::vector<std::string> resolved = splitPath(entryName);
    resolved.pop_back(); // the link itself
    for (const std::string &part : splitPath(target)) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (resolved.empty())
                return false;
            resolved.pop_back();
        } else {
            resolved.push_back(part);
        }
    }
    return true;
}

std::string entryError(const std::string &name, const char *what)
{
    return std::string(what) + ": " + name;
}

} // namespace

namespace ZorUpgradeArchive {

bool unpack(const std::string &archivePath, const std::string &folder, std::string *error)
{
    ReaderPtr reader(archive_read_new(), &archive_read_free);
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK) {
        *error = std::string("cannot open the archive: ") + archive_error_string(reader.get());
        return false;
    }
    WriterPtr writer(archive_write_disk_new(), &archive_write_free);
    // Entry names are checked below and then placed under the folder; these
    // flags make libarchive refuse ".." again and never write through a link.
    archive_write_disk_set_options(writer.get(),
                                   ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                       | ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_NO_OVERWRITE);

    long long entries = 0;
    long long totalBytes = 0;
    archive_entry *entry = nullptr;
    for (;;) {
        const int header = archive_read_next_header(reader.get(), &entry);
        if (header == ARCHIVE_EOF)
            break;
        if (header != ARCHIVE_OK) {
            *error = std::string("damaged archive: ") + archive_error_string(reader.get());
            return false;
        }
        const char *rawName = archive_entry_pathname(entry);
        const std::string name = rawName ? rawName : "";
        if (++entries > MaxEntries) {
            *error = "too many entries";
            return false;
        }
        if (!isContainedName(name)) {
            *error = entryError(name, "entry outside the folder");
            return false;
        }
        if (archive_entry_hardlink(entry)) {
            *error = entryError(name, "hard link");
            return false;
        }
        const mode_t type = archive_entry_filetype(entry);
        if (type == AE_IFLNK) {
            const char *target = archive_entry_symlink(entry);
            if (!target || !isContainedLink(name, target)) {
                *error = entryError(name, "link leaving the folder");
                return false;
            }
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            *error = entryError(name, "not a file, folder or link");
            return false;
        }
        // Nothing in an update runs with raised rights.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777 & ~mode_t(S_ISUID | S_ISGID | S_ISVTX));
        archive_entry_set_pathname(entry, (folder + "/" + name).c_str());

        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            *error = entryError(name, "cannot write") + " (" + archive_error_string(writer.get()) + ")";
            return false;
        }
        if (type == AE_IFREG) {
            const void *block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            for (;;) {
                const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
                if (read == ARCHIVE_EOF)
                    break;
                if (read != ARCHIVE_OK) {
                    *error = entryError(name, "damaged data") + " (" + archive_error_string(reader.get()) + ")";
                    return false;
                }
                totalBytes += static_cast<long long>(size);
                if (totalBytes > MaxTotalBytes) {
                    *error = "archive too large";
                    return false;
                }
                if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK) {
                    *error = entryError(name, "cannot write") + " (" + archive_error_string(writer.get()) + ")";
                    return false;
                }
            }
        }
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
            *error = entryError(name, "cannot finish") + " (" + archive_error_string(writer.get()) + ")";
            return false;
        }
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        *error = std::string("cannot finish the folder: ") + archive_error_string(writer.get());
        return false;
    }
    return true;
}

} // namespace ZorUpgradeArchive
