#include "zortreeremoval_p.h"

#include <string>
#include <vector>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Each level of a tree being removed holds its folder open.
constexpr int kMaxDepth = 512;

// Opens a folder its owner has shut (mode 000, or no write) wide enough to empty it.
int openShutFolder(int parent, const char *name)
{
    const int pathFd = ::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (pathFd < 0)
        return -1;
    // The descriptor's own entry names this very folder, whatever happens to name meanwhile.
    const std::string self = "/proc/self/fd/" + std::to_string(pathFd);
    ::chmod(self.c_str(), S_IRWXU);
    ::close(pathFd);
    return ::openat(parent, name, kFlags);
}

bool removeTreeAt(int parent, const char *name, int depth)
{
    struct stat info;
    if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT;
    if (depth > kMaxDepth)
        return false;
    int fd = ::openat(parent, name, kFlags);
    if (fd < 0 && errno == EACCES)
        fd = openShutFolder(parent, name);
    if (fd < 0)
        return false;
    if ((info.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(fd, info.st_mode | S_IRWXU);
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(dir)) {
        if (::strcmp(entry->d_name, ".") != 0 && ::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    bool ok = true;
    for (const std::string &child : names)
        ok = removeTreeAt(::dirfd(dir), child.c_str(), depth + 1) && ok;
    ::closedir(dir);
    return (::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT) && ok;
}

} // namespace

bool zorRemoveTreeAt(int folderFd, const char *name)
{
    return removeTreeAt(folderFd, name, 0);
}
