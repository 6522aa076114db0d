#pragma once

// Runs a test program again inside a D-Bus session of its own, so that the
// accessibility bus starts fresh for it. A Qt 5.15 application started while
// an earlier accessibility bus is already up does not register with the
// registry of that bus, which makes AT-SPI tests depend on their order.

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>
#include <vector>

// Returns true inside the private session; does not return when it starts
// one; false when dbus-run-session cannot be started.
inline bool zorEnterPrivateSessionBus(int argc, char **argv)
{
    static const char *const marker = "ZORBEL_TEST_PRIVATE_SESSION_BUS";
    if (!qEnvironmentVariableIsEmpty(marker))
        return true;
    qputenv(marker, QByteArray("1"));
    std::vector<char *> args{const_cast<char *>("dbus-run-session"), const_cast<char *>("--")};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("dbus-run-session", args.data());
    qWarning("dbus-run-session is not available");
    return false;
}
