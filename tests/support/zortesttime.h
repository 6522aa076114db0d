#pragma once

// The test time scale: one factor that the ceiling of every wait in the
// tests goes through, so a busy machine stretches them all alike instead of
// failing the shortest first.
//
// Contract:
// - zorTestTimeScale() is ZORBEL_TEST_TIME_SCALE when it is set: a number of
//   at least 1 (anything else stops the test program with a message naming
//   the value). Unset, it is measured once, from the machine's load when it
//   is first asked: 1 plus the larger of the 1-minute load average and the
//   threads running now, per core this process may run on, plus the share of
//   the suite's own tests beyond what the cores carry, clamped to 1..4.
//   The suite fills the cores on its own, so every thread already running
//   beside it takes a further share: one busy thread a core halves the pace.
//   A test keeps about half a core busy (it mostly waits for a program or a
//   server), so CTest runs more tests than cores (scripts/test-jobs.sh, named
//   in ZORBEL_TEST_JOBS); those past two a core add their half each.
//   scripts/test-time-scale.sh measures it the same way; scripts/test-session.sh
//   and CTest (cmake/ZorTestTimeScale.cmake) export it to every test they
//   run, so one run of the suite shares one value, CTest's per-test TIMEOUT
//   included.
// - A ceiling bounds a wait that returns as soon as its state holds: only a
//   fault reaches it, so a scaled ceiling costs no time on a passing run.
// - zorTestCeiling(ms) is ms times the scale, rounded up: never below ms.
// - zorWaitFor(ready, ceilingMs, what) handles events until ready() holds or
//   the scaled ceiling has passed. It returns true as soon as ready() holds;
//   at the ceiling it records a test failure naming what it waited for and
//   the ceiling (given and scaled), and returns false.
// - ZOR_TRY_VERIFY / ZOR_TRY_COMPARE (and their _WITH_TIMEOUT forms) are
//   QtTest's QTRY_* with the ceiling scaled (kZorTestWaitMs when none is
//   given): a failed verify names the ceiling, a failed compare names it
//   beside the values.
// - zorTestPause(ms) lets scaled time pass, for a test that shows something
//   does NOT happen within that time; never a wait for something to happen.
//
// Callers: every test program's waits (QSignalSpy::wait, QProcess::waitFor*,
// the ZOR_TRY_* macros), the shared waits of this folder
// (zorcapturedesktop_x11.h, zorxtestdesktop_x11.h, zortestcompositor.cpp,
// zoratspifind.h, zordialoganswer.h, zorsettledscreen.h ...); tests/harness/test_zortesttime.cpp
// tests it.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QtTest>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ZorTestTime {

constexpr double kMeasuredMax = 4.0;
// Keeps a scaled ceiling of an hour well inside an int of milliseconds.
constexpr double kGivenMax = 100.0;

// The scale as measured from the load, 1..kMeasuredMax.
inline double measured()
{
    int cores = 0;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        cores = CPU_COUNT(&set);
    if (cores <= 0)
        cores = int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return 1.0;
    // "1.20 0.80 0.50 3/420 1234": the fourth field counts the threads
    // running now, this reader among them.
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    const double average = fields.value(0).toDouble();
    const double running = fields.value(3).split('/').value(0).toDouble() - 1;
    const double suiteBeyondCores = std::max(0.0, qEnvironmentVariableIntValue("ZORBEL_TEST_JOBS") / 2.0 - cores);
    return std::clamp(1.0 + (std::max(average, running) + suiteBeyondCores) / cores, 1.0, kMeasuredMax);
}

// The value of ZORBEL_TEST_TIME_SCALE, or the measured one when it is unset.
inline double fromEnvironment()
{
    const QByteArray given = qgetenv("ZORBEL_TEST_TIME_SCALE").trimmed();
    if (given.isEmpty())
        return measured();
    // Digits with an optional fraction, as scripts/test-time-scale.sh takes them.
    const bool plain = std::all_of(given.begin(), given.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; })
                       && given.count('.') <= 1 && given.front() != '.' && given.back() != '.';
    bool number = false;
    const double scale = given.toDouble(&number);
    if (!plain || !number || !(scale >= 1.0) || scale > kGivenMax) {
        std::fprintf(stderr, "ZORBEL_TEST_TIME_SCALE=%s: the test time scale must be a number from 1 to %g\n",
                     given.constData(), kGivenMax);
        std::exit(2);
    }
    return scale;
}

} // namespace ZorTestTime

// The ceiling of a wait that names none (ZOR_TRY_VERIFY, ZOR_TRY_COMPARE):
// three times QtTest's 5 s, since a window manager or a program starting
// beside a build takes longer than 5 s to answer and only a fault should
// reach a ceiling.
constexpr int kZorTestWaitMs = 15000;

inline double zorTestTimeScale()
{
    static const double scale = ZorTestTime::fromEnvironment();
    return scale;
}

inline int zorTestCeiling(int ms)
{
    return int(std::ceil(ms * zorTestTimeScale()));
}

// "5000 ms (10000 ms at time scale 2)"
inline QString zorTestCeilingText(int ms)
{
    return QStringLiteral("%1 ms (%2 ms at time scale %3)").arg(ms).arg(zorTestCeiling(ms)).arg(zorTestTimeScale());
}

inline void zorTestPause(int ms)
{
    QTest::qWait(zorTestCeiling(ms));
}

template <typename Ready>
[[nodiscard]] bool zorWaitFor(Ready ready, int ceilingMs, const QString &what, const char *file = __builtin_FILE(),
                              int line = __builtin_LINE())
{
    if (QTest::qWaitFor(ready, zorTestCeiling(ceilingMs)))
        return true;
    QTest::qFail(qPrintable(QStringLiteral("waited a ceiling of %1 for: %2").arg(zorTestCeilingText(ceilingMs), what)),
                 file, line);
    return false;
}

#define ZOR_TRY_VERIFY_WITH_TIMEOUT(expr, ms)                                                                          \
    do {                                                                                                               \
        if (!zorWaitFor([&]() -> bool { return static_cast<bool>(expr); }, (ms), QStringLiteral(#expr), __FILE__, __LINE__))            \
            return;                                                                                                    \
    } while (false)

// The message is made once the ceiling has passed, so it tells the state
// the wait gave up on, not the one it began with.
#define ZOR_TRY_VERIFY2_WITH_TIMEOUT(expr, message, ms)                                                                \
    do {                                                                                                               \
        if (!QTest::qWaitFor([&]() -> bool { return static_cast<bool>(expr); }, zorTestCeiling(ms))) {                \
            QTest::qFail(qPrintable(QStringLiteral("waited a ceiling of %1 for: " #expr " (%2)")                       \
                                        .arg(zorTestCeilingText(ms), QString(message))),                              \
                         __FILE__, __LINE__);                                                                          \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)

// The values as QCOMPARE prints them, after the ceiling is named.
#define ZOR_TRY_COMPARE_WITH_TIMEOUT(actual, expected, ms)                                                             \
    do {                                                                                                               \
        if (!QTest::qWaitFor([&]() -> bool { return (actual) == (expected); }, zorTestCeiling(ms)))                    \
            QTest::qWarn(qPrintable(QStringLiteral("waited a ceiling of %1 for: " #actual " == " #expected)            \
                                        .arg(zorTestCeilingText(ms))),                                                 \
                         __FILE__, __LINE__);                                                                          \
        QCOMPARE(actual, expected);                                                                                    \
    } while (false)

#define ZOR_TRY_VERIFY(expr) ZOR_TRY_VERIFY_WITH_TIMEOUT(expr, kZorTestWaitMs)
#define ZOR_TRY_VERIFY2(expr, message) ZOR_TRY_VERIFY2_WITH_TIMEOUT(expr, message, kZorTestWaitMs)
#define ZOR_TRY_COMPARE(actual, expected) ZOR_TRY_COMPARE_WITH_TIMEOUT(actual, expected, kZorTestWaitMs)
