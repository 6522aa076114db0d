#pragma once

// Crash-report start-up and handled-failure reports. Reporting stays off
// unless the crash handler program ships with the installation; events reach
// the crash-report endpoint only when the caller enables uploading (the
// user's usage-statistics setting).

#include "zorutils_export.h"

#include <QString>

#include <exception>
#include <functional>

// Configures and starts crash reporting once at start-up.
ZORUTILS_EXPORT void InitBugReport(bool upload);
// Sends a handled failure when reporting started with uploading on.
ZORUTILS_EXPORT void sendExceptionToBugReport(const std::exception &exception);
ZORUTILS_EXPORT void sendErrorLogToBugReport(const char *text);
// Nothing to do on this platform; called while quitting.
ZORUTILS_EXPORT void DisableCrashRestart();

namespace ZorBugReportDetail {
// Replaces the look-up of the handler program; an empty function restores it.
ZORUTILS_TESTS_EXPORT void setHandlerLookupForTests(std::function<QString()> lookup);
ZORUTILS_TESTS_EXPORT bool isStarted();
ZORUTILS_TESTS_EXPORT bool isUploading();
// What the exit handler does: clears the flags and closes the kit.
ZORUTILS_TESTS_EXPORT void shutdown();
// The logger bridge the kit reports its own diagnostics through.
ZORUTILS_TESTS_EXPORT void logFromKit(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));
} // namespace ZorBugReportDetail
