#pragma once

// The program's life cycle: restarting it, keeping the start-at-login entry
// in line with the setting, and the last step before the process exits,
// which starts the new instance when a restart was asked for. One manager,
// created by init() and released by runBeforeExit(); GUI thread only.

#include "zorprogrammanage_export.h"

#include <QString>

#include <functional>

class ZORPROGRAMMANAGE_EXPORT ZorProgramManage
{
public:
    struct InitParams {
        bool runAsAdmin = false;
        bool autoRun = false;
        // Kept with the parameters; nothing reads it on this platform.
        QString preheatPath;
        // Quits the application in its orderly way; restart() calls it.
        std::function<void()> quitCallback;
        // Asks before a restart with raised rights; kept, never needed here.
        std::function<bool()> confirmRestartAsAdmin;
    };

    // Creates the manager and schedules the login-item update; a second call
    // only warns.
    static void init(InitParams params);
    static ZorProgramManage *instance();

    // Records the restart and asks the application to quit; the new instance
    // starts in runBeforeExit(). Raised rights do not exist here, so asAdmin
    // is only recorded.
    void restart(bool asAdmin);
    bool setRunAsAdmin(bool runAsAdmin);
    void setAutoRun(bool autoRun);

    // The last step of the quit path: starts the recorded instance when a
    // restart was asked for, then releases the manager.
    static void runBeforeExit();

    static bool isAdministrator();
    static bool isInstallVersion();

    bool restartRequested() const { return m_restartRequested; }
    const InitParams &params() const { return m_params; }

private:
    explicit ZorProgramManage(InitParams params);
    ~ZorProgramManage();

    bool m_restartRequested = false;
    bool m_restartAsAdmin = false;
    InitParams m_params;
};

// Registers (or removes) the program as a login item: the desktop session's
// autostart entry.
ZORPROGRAMMANAGE_EXPORT bool enableLoginItem(bool enable);

// Tests replace the login-item writer to see how often it runs; an empty
// function puts the real one back.
ZORPROGRAMMANAGE_TESTS_EXPORT void setLoginItemWriterForTests(std::function<bool(bool)> writer);
