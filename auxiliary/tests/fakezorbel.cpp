// Stand-in for bin/Zorbel in installer tests. The mode comes from the first
// argument or from share/zorbel/fake-mode of its own install folder:
//   stay      runs until signalled (at most 30 s)
//   stubborn  ignores SIGTERM and SIGQUIT
//   quit      exits at once
// Each start appends "<pid> <executable> <mode>" to $ZORBEL_FAKE_APP_LOG so
// the test can tell who ran and stop them by pid.
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

int main(int argc, char **argv)
{
    char buffer[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    const std::string executable = length > 0 ? std::string(buffer, size_t(length)) : std::string();

    std::string mode = argc > 1 ? argv[1] : "";
    if (mode.empty()) {
        const std::string folder = executable.substr(0, executable.rfind('/'));
        std::ifstream file(folder + "/../share/zorbel/fake-mode");
        std::getline(file, mode);
    }
    if (const char *log = std::getenv("ZORBEL_FAKE_APP_LOG")) {
        std::ofstream out(log, std::ios::app);
        out << getpid() << ' ' << executable << ' ' << mode << '\n';
    }
    if (mode == "quit")
        return 0;
    if (mode == "stubborn") {
        std::signal(SIGTERM, SIG_IGN);
        std::signal(SIGQUIT, SIG_IGN);
    }
    for (int i = 0; i < 300; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
