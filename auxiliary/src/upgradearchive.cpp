#include "upgradearchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool hasDotDot(const std::string &path)
{
    const std::vector<std::string> parts = splitPath(path);
    return std::find(parts.begin(), parts.end(), "..") != parts.end();
}

// A relative entry name with no ".." that names something below the folder.
bool isContainedName(const std::string &name)
{
    return !name.empty() && name.front() != '/' && !splitPath(name).empty() && !hasDotDot(name);
}

// A link may only point down from its own folder. Resolving ".." on the text
// alone is not enough: a link reached through other links climbs on disk
// from wherever those led. A release needs neither ".." nor absolute targets.
bool isContainedLink(const std::string &target)
{
    return isContainedName(target);
}

// Any string libarchive hands out may be null.
std::string textOf(const char *text, const char *absent)
{
    return text ? std::string(text) : std::string(absent);
}

std::string errorOf(archive *a)
{
    return textOf(archive_error_string(a), "unknown error");
}

std::string entryError(const std::string &name, const char *what)
{
    return std::string(what) + ": " + name;
}

// The archive file, opened once and read twice; a FIFO or device given as
// the archive is refused instead of blocking or reading forever.
class ArchiveFile
{
public:
    explicit ArchiveFile(const std::string &path)
        : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
        struct stat info;
        if (m_fd >= 0 && fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode))
            m_size = info.st_size;
    }
    ~ArchiveFile()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    ArchiveFile(const ArchiveFile &) = delete;
    ArchiveFile &operator=(const ArchiveFile &) = delete;

    bool isReadable() const { return m_size >= 0; }
    long long size() const { return m_size; }

    // A reader from the start of the file.
    ReaderPtr reader(std::string *error) const
    {
        ReaderPtr reader(archive_read_new(), &archive_read_free);
        if (!reader || lseek(m_fd, 0, SEEK_SET) != 0) {
            *error = "cannot read the archive";
            return ReaderPtr(nullptr, &archive_read_free);
        }
        // Only the central directory is read: a release is a whole file, and a
        // truncated one, read entry by entry, would be half written first.
        archive_read_support_format_zip_seekable(reader.get());
        if (archive_read_open_fd(reader.get(), m_fd, 64 * 1024) != ARCHIVE_OK) {
            *error = "cannot open the archive: " + errorOf(reader.get());
            return ReaderPtr(nullptr, &archive_read_free);
        }
        return reader;
    }

private:
    int m_fd = -1;
    long long m_size = -1;
};

// Checks one entry header; the same rules hold in both passes.
bool checkEntry(archive_entry *entry, std::string *name, std::string *error)
{
    *name = textOf(archive_entry_pathname(entry), "");
    if (!isContainedName(*name)) {
        *error = entryError(*name, "entry outside the folder");
        return false;
    }
    if (archive_entry_hardlink(entry)) {
        *error = entryError(*name, "hard link");
        return false;
    }
    const mode_t type = archive_entry_filetype(entry);
    if (type == AE_IFLNK) {
        const char *target = archive_entry_symlink(entry);
        if (!target || !isContainedLink(target)) {
            *error = entryError(*name, "link leaving the folder");
            return false;
        }
    } else if (type != AE_IFREG && type != AE_IFDIR) {
        *error = entryError(*name, "not a file, folder or link");
        return false;
    }
    return true;
}

class Unpacker
{
public:
    Unpacker(const ArchiveFile &file, const std::string &folder)
        : m_file(file)
        , m_folder(folder)
        , m_byteBudget(std::min(ZorUpgradeArchive::MaxTotalBytes,
                                file.size() * ZorUpgradeArchive::MaxCompressionRatio))
    {
    }

    // Reads every header and writes nothing: the count, the names, the links
    // and the sizes the archive admits to.
    bool check(std::string *error) { return pass(nullptr, error); }

    bool write(std::string *error)
    {
        WriterPtr writer(archive_write_disk_new(), &archive_write_free);
        // Entry names are checked and then placed under the folder; these
        // flags make libarchive refuse ".." again and never write through a link.
        archive_write_disk_set_options(writer.get(),
                                       ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM
                                           | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT
                                           | ARCHIVE_EXTRACT_NO_OVERWRITE);
        if (!pass(writer.get(), error))
            return false;
        if (archive_write_close(writer.get()) != ARCHIVE_OK) {
            *error = "cannot finish the folder: " + errorOf(writer.get());
            return false;
        }
        return true;
    }

private:
    bool pass(archive *writer, std::string *error)
    {
        std::string readError;
        const ReaderPtr reader = m_file.reader(&readError);
        if (!reader) {
            *error = readError;
            return false;
        }
        long long entries = 0;
        long long bytes = 0;
        archive_entry *entry = nullptr;
        for (;;) {
            const int header = archive_read_next_header(reader.get(), &entry);
            if (header == ARCHIVE_EOF)
                return true;
            if (header != ARCHIVE_OK || !entry) {
                *error = "damaged archive: " + errorOf(reader.get());
                return false;
            }
            if (++entries > ZorUpgradeArchive::MaxEntries) {
                *error = "too many entries";
                return false;
            }
            std::string name;
            if (!checkEntry(entry, &name, error))
                return false;
            if (archive_entry_size_is_set(entry) && archive_entry_filetype(entry) == AE_IFREG) {
                bytes += std::max<la_int64_t>(archive_entry_size(entry), 0);
                if (bytes > m_byteBudget) {
                    *error = entryError(name, "archive unpacks too large");
                    return false;
                }
            }
            if (writer && !writeEntry(reader.get(), writer, entry, name, error))
                return false;
        }
    }

    bool writeEntry(archive *reader, archive *writer, archive_entry *entry, const std::string &name,
                    std::string *error)
    {
        // Nothing in an update runs with raised rights, and every folder stays
        // open to its owner: a shut one could be neither checked nor removed.
        mode_t perm = archive_entry_perm(entry) & 0777;
        if (archive_entry_filetype(entry) == AE_IFDIR)
            perm |= S_IRWXU;
        archive_entry_set_perm(entry, perm);
        archive_entry_set_pathname(entry, (m_folder + "/" + name).c_str());
        if (archive_write_header(writer, entry) != ARCHIVE_OK) {
            *error = entryError(name, "cannot write") + " (" + errorOf(writer) + ")";
            return false;
        }
        if (archive_entry_filetype(entry) == AE_IFREG) {
            const void *block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            for (;;) {
                const int read = archive_read_data_block(reader, &block, &size, &offset);
                if (read == ARCHIVE_EOF)
                    break;
                if (read != ARCHIVE_OK) {
                    *error = entryError(name, "damaged data") + " (" + errorOf(reader) + ")";
                    return false;
                }
                // The sizes in the headers may lie; what comes out is counted.
                m_writtenBytes += static_cast<long long>(size);
                if (m_writtenBytes > m_byteBudget) {
                    *error = entryError(name, "archive unpacks too large");
                    return false;
                }
                if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) {
                    *error = entryError(name, "cannot write") + " (" + errorOf(writer) + ")";
                    return false;
                }
            }
        }
        if (archive_write_finish_entry(writer) != ARCHIVE_OK) {
            *error = entryError(name, "cannot finish") + " (" + errorOf(writer) + ")";
            return false;
        }
        return true;
    }

    const ArchiveFile &m_file;
    const std::string m_folder;
    const long long m_byteBudget;
    long long m_writtenBytes = 0;
};

} // namespace

namespace ZorUpgradeArchive {

bool unpack(const std::string &archivePath, const std::string &folder, std::string *error)
{
    const ArchiveFile file(archivePath);
    if (!file.isReadable()) {
        *error = "cannot open the archive: not a readable file";
        return false;
    }
    Unpacker unpacker(file, folder);
    return unpacker.check(error) && unpacker.write(error);
}

bool readFile(const std::string &archivePath, const std::string &name, long long maxBytes, std::string *bytes,
              std::string *error)
{
    const ArchiveFile file(archivePath);
    if (!file.isReadable()) {
        *error = "cannot open the archive: not a readable file";
        return false;
    }
    const ReaderPtr reader = file.reader(error);
    if (!reader)
        return false;
    archive_entry *entry = nullptr;
    for (long long entries = 0; entries <= MaxEntries; ++entries) {
        const int header = archive_read_next_header(reader.get(), &entry);
        if (header == ARCHIVE_EOF)
            break;
        if (header != ARCHIVE_OK || !entry) {
            *error = "damaged archive: " + errorOf(reader.get());
            return false;
        }
        if (textOf(archive_entry_pathname(entry), "") != name || archive_entry_filetype(entry) != AE_IFREG)
            continue;
        bytes->clear();
        char block[64 * 1024];
        for (;;) {
            const la_ssize_t got = archive_read_data(reader.get(), block, sizeof block);
            if (got == 0)
                return true;
            if (got < 0) {
                *error = entryError(name, "damaged data") + " (" + errorOf(reader.get()) + ")";
                return false;
            }
            if (static_cast<long long>(bytes->size()) + got > maxBytes) {
                *error = entryError(name, "too large");
                return false;
            }
            bytes->append(block, size_t(got));
        }
    }
    *error = entryError(name, "no such entry");
    return false;
}

} // namespace ZorUpgradeArchive
