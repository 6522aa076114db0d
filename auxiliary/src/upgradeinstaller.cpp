#include "upgradeinstaller.h"

#include "upgradearchive.h"
#include "upgradelog.h"
#include "upgrademanifest.h"
#include "upgradeprocess.h"
#include "zortreeremoval_p.h"

#include <QFile>
#include <QVersionNumber>

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char *const kExecutableName = "Zorbel";

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

QString qPath(const std::string &path)
{
    return QFile::decodeName(path.c_str());
}

std::string parentOf(const std::string &path)
{
    return fs::path(path).parent_path().string();
}

std::string lastComponentOf(const std::string &path)
{
    return fs::path(path).filename().string();
}

// An install folder given as typed: absolute, without "." or "..", no
// trailing slash.
std::string normalisedFolder(const char *path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(path, error).lexically_normal();
    std::string text = absolute.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// A new random UUID in upper-case text, as the working folder's name wants.
std::string newUuidText()
{
    std::array<unsigned char, 16> bytes{};
    if (getrandom(bytes.data(), bytes.size(), 0) != ssize_t(bytes.size())) {
        std::random_device device;
        for (unsigned char &byte : bytes)
            byte = static_cast<unsigned char>(device());
    }
    bytes[6] = (bytes[6] & 0x0f) | 0x40;
    bytes[8] = (bytes[8] & 0x3f) | 0x80;
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7],
                  bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// Strict decimal process id: digits only, above 1 (0 and 1 are never the
// program, and negative values would signal whole groups), not ourselves.
bool parsePid(const char *text, pid_t *pid)
{
    if (!text || !*text || std::strlen(text) > 10)
        return false;
    long long value = 0;
    for (const char *c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + (*c - '0');
    }
    if (value <= 1 || value > INT_MAX || value == getpid())
        return false;
    *pid = static_cast<pid_t>(value);
    return true;
}

// True when the live process runs an executable inside the install folder,
// so the installer only ever ends the program it is replacing.
bool runsFromFolder(pid_t pid, const std::string &folder)
{
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    std::array<char, PATH_MAX> buffer{};
    const ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return false;
    std::string executable(buffer.data(), size_t(length));
    const std::string deleted = " (deleted)";
    if (executable.size() > deleted.size()
        && executable.compare(executable.size() - deleted.size(), deleted.size(), deleted) == 0)
        executable.resize(executable.size() - deleted.size());

    std::error_code error;
    const std::string real = fs::canonical(folder, error).string();
    for (const std::string &root : {folder, error ? std::string() : real}) {
        if (!root.empty() && executable.compare(0, root.size() + 1, root + "/") == 0)
            return true;
    }
    return false;
}

bool isSwapDisabled()
{
    // Tests use this to take the path that file systems without an
    // exchanging rename take.
    const char *value = std::getenv("ZORBEL_AUXILIARY_NO_SWAP");
    return value && *value && std::strcmp(value, "0") != 0;
}

bool exchangeEntries(const std::string &a, const std::string &b)
{
    if (isSwapDisabled()) {
        errno = ENOSYS;
        return false;
    }
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

bool moveEntry(const std::string &from, const std::string &to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// Removed without following a link and with folders the archive shut
// (mode 000) opened up first: nothing of the working folder stays behind.
void removeTree(const std::string &path)
{
    const int parent = open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool removed = parent >= 0 && zorRemoveTreeAt(parent, lastComponentOf(path).c_str());
    const int failure = errno;
    if (parent >= 0)
        close(parent);
    if (!removed)
        ZOR_UPGRADE_LOG(LOG_WARNING, "[ZorbelAuxiliary::InstallUpgrade] Failed to remove %s: %s",
                        path.c_str(), std::strerror(failure));
}

// True when the update is a later release than the installed folder; an
// installed folder without a version sets no bar. Only the numbers count:
// "2.0" and "2.0.0" are the same release, and so are "2.0.0" and "2.0.0-beta".
bool isNewerVersion(const QString &update, const QString &installed)
{
    if (installed.isEmpty())
        return true;
    int suffix = 0;
    const QVersionNumber updateNumber = QVersionNumber::fromString(update, &suffix).normalized();
    const QVersionNumber installedNumber = QVersionNumber::fromString(installed, &suffix).normalized();
    return !updateNumber.isNull() && !installedNumber.isNull()
        && QVersionNumber::compare(updateNumber, installedNumber) > 0;
}

bool isRealDirectory(const std::string &path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

namespace ZorUpgradeInstaller {

bool ForceTerminateApp(const ZorUpgradeProcess &process)
{
    const pid_t pid = process.pid();
    const auto gone = [&process, pid] {
        if (process.isRunning())
            return false;
        ZOR_UPGRADE_LOG(LOG_INFO, "Process %d not found or already terminated", int(pid));
        return true;
    };
    const auto send = [&process, pid](int signal, const char *name) {
        process.signal(signal);
        ZOR_UPGRADE_LOG(LOG_INFO, "Sent %s to process %d", name, int(pid));
    };

    sleepMs(300);
    if (gone())
        return true;
    for (int i = 0; i < 6; ++i) {
        sleepMs(200);
        if (gone())
            return true;
    }
    const std::array<std::pair<int, const char *>, 3> asks{
        {{SIGTERM, "SIGTERM"}, {SIGTERM, "SIGTERM"}, {SIGQUIT, "SIGQUIT"}}};
    for (const auto &[signal, name] : asks) {
        send(signal, name);
        sleepMs(200);
        if (gone())
            return true;
    }
    send(SIGTERM, "SIGTERM");
    sleepMs(200);
    send(SIGKILL, "SIGKILL");
    sleepMs(500);
    if (!process.isRunning()) {
        ZOR_UPGRADE_LOG(LOG_INFO, "Process %d successfully terminated with SIGKILL", int(pid));
        return true;
    }
    ZOR_UPGRADE_LOG(LOG_ERR, "Process %d could not be terminated even with SIGKILL", int(pid));
    return false;
}

std::string SigningTeamIdentifier(const std::string &bundlePath)
{
    ZorUpgradeManifest::Manifest manifest;
    if (!ZorUpgradeManifest::read(qPath(bundlePath), &manifest))
        return {};
    return manifest.signer.toStdString();
}

bool ValidateAppBundle(const std::string &newPath, const std::string &installedPath)
{
    if (!isRealDirectory(newPath)) {
        ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::ValidateAppBundle] Invalid app bundle path: %s", newPath.c_str());
        return false;
    }
    ZorUpgradeManifest::Manifest update;
    ZorUpgradeManifest::read(qPath(newPath), &update);
    if (update.identifier.isEmpty() || update.executable != QLatin1String(kExecutableName)) {
        ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::ValidateAppBundle] Invalid app metadata: identifier=%s executable=%s",
                        qPrintable(update.identifier), qPrintable(update.executable));
        return false;
    }
    ZorUpgradeManifest::Manifest installed;
    ZorUpgradeManifest::read(qPath(installedPath), &installed);
    if (!installed.identifier.isEmpty() && installed.identifier != update.identifier) {
        ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::ValidateAppBundle] Bundle identifier mismatch: installed=%s update=%s",
                        qPrintable(installed.identifier), qPrintable(update.identifier));
        return false;
    }
    const std::string installedSigner = SigningTeamIdentifier(installedPath);
    if (!installedSigner.empty() && installedSigner != update.signer.toStdString()) {
        ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::ValidateAppBundle] Signing team mismatch: installed=%s update=%s",
                        installedSigner.c_str(), qPrintable(update.signer));
        return false;
    }
    const std::string executable = newPath + "/bin/" + kExecutableName;
    struct stat info;
    if (lstat(executable.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(executable.c_str(), X_OK) != 0) {
        ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::ValidateAppBundle] Main executable is missing: %s", executable.c_str());
        return false;
    }
    // Nothing of the archive runs unless the manifest is signed by the key in
    // force and the folder holds exactly what it lists.
    QString error;
    if (!ZorUpgradeManifest::verifySignature(qPath(newPath), update, ZorUpgradeManifest::configuredPublicKey(), &error)
        || !ZorUpgradeManifest::verifyContents(qPath(newPath), update, &error)) {
        ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::ValidateAppBundle] Verification failed: %s", qPrintable(error));
        return false;
    }
    // A signed older release is still older: installing it would bring back
    // whatever was mended since.
    if (!isNewerVersion(update.version, installed.version)) {
        ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::ValidateAppBundle] Version not newer: installed=%s update=%s",
                        qPrintable(installed.version), qPrintable(update.version));
        return false;
    }
    return true;
}

bool InstallAppBundle(const std::string &newPath, const std::string &installedPath,
                      const std::string &workingFolder, std::string *previousLocation)
{
    previousLocation->clear();
    struct stat info;
    if (lstat(installedPath.c_str(), &info) != 0 && errno == ENOENT) {
        if (!moveEntry(newPath, installedPath)) {
            ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::InstallAppBundle] Failed to install app bundle: %s",
                            std::strerror(errno));
            return false;
        }
        return true;
    }
    if (!isRealDirectory(installedPath)) {
        ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::InstallAppBundle] Invalid destination app bundle: %s",
                        installedPath.c_str());
        return false;
    }
    if (exchangeEntries(newPath, installedPath)) {
        *previousLocation = newPath;
        return true;
    }
    ZOR_UPGRADE_LOG(LOG_WARNING, "[ZorbelAuxiliary::InstallAppBundle] Atomic swap unavailable, errno=%d (%s)",
                    errno, std::strerror(errno));
    const std::string backup = workingFolder + "/Previous.app";
    if (!moveEntry(installedPath, backup)) {
        ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::InstallAppBundle] Failed to back up current app: %s",
                        std::strerror(errno));
        return false;
    }
    if (!moveEntry(newPath, installedPath)) {
        ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::InstallAppBundle] Failed to install new app, restoring backup: %s",
                        std::strerror(errno));
        if (!moveEntry(backup, installedPath))
            ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::InstallAppBundle] Failed to restore previous app: %s",
                            std::strerror(errno));
        return false;
    }
    *previousLocation = backup;
    return true;
}

bool LaunchApplicationAtURL(const std::string &bundlePath)
{
    const std::string executable = bundlePath + "/bin/" + kExecutableName;
    // The child reports a failed exec through this pipe; a successful exec
    // closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::LaunchApplicationAtURL] Failed to launch application at %s: %s",
                        bundlePath.c_str(), std::strerror(errno));
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::LaunchApplicationAtURL] Failed to launch application at %s: %s",
                        bundlePath.c_str(), std::strerror(errno));
        return false;
    }
    if (child == 0) {
        setsid();
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execl(executable.c_str(), executable.c_str(), static_cast<char *>(nullptr));
        const int failure = errno;
        (void)!write(report[1], &failure, sizeof failure);
        _exit(127);
    }
    close(report[1]);
    int failure = 0;
    const ssize_t got = read(report[0], &failure, sizeof failure);
    close(report[0]);
    if (got == ssize_t(sizeof failure)) {
        waitpid(child, nullptr, 0);
        ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::LaunchApplicationAtURL] Failed to launch application at %s: %s",
                        bundlePath.c_str(), std::strerror(failure));
        return false;
    }
    for (int i = 0; i < 15; ++i) {
        sleepMs(200);
        if (waitpid(child, nullptr, WNOHANG) == child) {
            ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::LaunchApplicationAtURL] Application terminated during startup: %s",
                            bundlePath.c_str());
            return false;
        }
    }
    ZOR_UPGRADE_LOG(LOG_INFO, "[ZorbelAuxiliary::LaunchApplicationAtURL] Successfully launched application at %s",
                    bundlePath.c_str());
    return true;
}

void RestorePreviousApp(const std::string &previousLocation, const std::string &installedPath,
                        const std::string &workingFolder)
{
    if (previousLocation.empty()) {
        std::error_code error;
        fs::remove_all(installedPath, error);
        if (error)
            ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::RestorePreviousApp] Failed to remove failed app: %s",
                            error.message().c_str());
        return;
    }
    if (!exchangeEntries(previousLocation, installedPath)) {
        const std::string parked = workingFolder + "/Failed.app";
        if (!moveEntry(installedPath, parked)) {
            ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::RestorePreviousApp] Failed to move failed app: %s",
                            std::strerror(errno));
            return;
        }
        if (!moveEntry(previousLocation, installedPath)) {
            ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::RestorePreviousApp] Failed to restore previous app: %s",
                            std::strerror(errno));
            moveEntry(parked, installedPath);
            return;
        }
    }
    LaunchApplicationAtURL(installedPath);
}

bool InstallUpgrade(const std::string &archivePath, const std::string &installedPath)
{
    const std::string workingFolder = parentOf(installedPath) + "/.ZorbelUpgrade-" + newUuidText();
    std::error_code error;
    fs::create_directories(workingFolder, error);
    if (error) {
        ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::UnzipFile] Failed to create temporary directory: %s",
                        error.message().c_str());
        return false;
    }
    fs::permissions(workingFolder, fs::perms::owner_all, error);

    // The signature first: an archive not signed by the key in force is
    // refused before a byte of it is written.
    QString signatureError;
    if (!ZorUpgradeManifest::verifyArchiveSignature(archivePath, lastComponentOf(installedPath),
                                                    ZorUpgradeManifest::configuredPublicKey(), &signatureError)) {
        ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::InstallUpgrade] Verification failed: %s", qPrintable(signatureError));
        removeTree(workingFolder);
        return false;
    }
    std::string unpackError;
    if (!ZorUpgradeArchive::unpack(archivePath, workingFolder, &unpackError)) {
        ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::UnzipFile] Failed to unpack %s: %s", archivePath.c_str(),
                        unpackError.c_str());
        removeTree(workingFolder);
        return false;
    }
    const std::string newPath = workingFolder + "/" + lastComponentOf(installedPath);
    std::string previousLocation;
    if (!ValidateAppBundle(newPath, installedPath)
        || !InstallAppBundle(newPath, installedPath, workingFolder, &previousLocation)) {
        removeTree(workingFolder);
        return false;
    }
    sync();
    if (LaunchApplicationAtURL(installedPath)) {
        removeTree(workingFolder);
        return true;
    }
    ZOR_UPGRADE_LOG(LOG_ERR, "[ZorbelAuxiliary::InstallUpgrade] Failed to launch updated app, restoring previous version");
    RestorePreviousApp(previousLocation, installedPath, workingFolder);
    removeTree(workingFolder);
    return false;
}

int run(int argc, char **argv)
{
    const char *self = argc > 0 && argv[0] ? argv[0] : "ZorbelAuxiliary";
    if (argc != 5) {
        std::fprintf(stderr, "用法: %s Upgrade [SourcePath] [UpgradeFile] [Pid]\n", self);
        return 1;
    }
    if (std::strcmp(argv[1], "Upgrade") != 0) {
        std::fprintf(stderr, "未知命令: %s\n", argv[1]);
        return 1;
    }
    pid_t pid = 0;
    if (!parsePid(argv[4], &pid)) {
        std::fprintf(stderr, "用法: %s Upgrade [SourcePath] [UpgradeFile] [Pid]\n", self);
        return 1;
    }
    openlog("ZorbelAuxiliary", LOG_PID, LOG_USER);
    const std::string installedPath = normalisedFolder(argv[2]);

    // Held from the check on: whatever the pid names later, only this
    // process is ever signalled.
    const ZorUpgradeProcess process(pid);
    if (!process.isHeld()) {
        ZOR_UPGRADE_LOG(LOG_ERR, "Process %d cannot be held: %s", int(pid), std::strerror(process.openError()));
        std::fprintf(stderr, "无法终止应用程序进程 %d，升级终止\n", int(pid));
        return 1;
    }
    if (!runsFromFolder(pid, installedPath) && process.isRunning()) {
        ZOR_UPGRADE_LOG(LOG_ERR, "Process %d does not run from %s; nothing was signalled", int(pid),
                        installedPath.c_str());
        std::fprintf(stderr, "无法终止应用程序进程 %d，升级终止\n", int(pid));
        return 1;
    }
    if (!ForceTerminateApp(process)) {
        std::fprintf(stderr, "无法终止应用程序进程 %d，升级终止\n", int(pid));
        return 1;
    }
    sleepMs(500);
    if (InstallUpgrade(argv[3], installedPath)) {
        std::fprintf(stdout, "升级完成\n");
        return 0;
    }
    std::fprintf(stderr, "升级失败，已保留或恢复原版本\n");
    return 1;
}

} // namespace ZorUpgradeInstaller
