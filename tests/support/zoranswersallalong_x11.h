#pragma once

// Whether a running Zorbel keeps answering other starts while it makes a
// window, and for a while after: the e2e tests of hostile input (rich text
// pinned, release notes shown) ask it again and again as the window comes.

#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <functional>

namespace ZorCaptureDesktop {

struct AnswersAllAlong
{
    QString found; // what `look` found; empty when it never found anything
    int longestMs = 0; // the longest answer
    QString fault; // empty when every answer came, each within a second
};

// Asks the program (RunningZorbel::answerMs) over and over for 4 s and on
// until `look` names what it waits for (a window's id), 20 s at the most,
// both on the test time scale; between two answers the test's own events
// run for a moment (a service on the test's thread answers meanwhile).
// Stops at the first answer that does not come or takes a second or more,
// its fault saying how long after `since` (what started it: "the hot key").
inline AnswersAllAlong answersAllAlong(const RunningZorbel &zorbel, const std::function<QString()> &look,
                                       const QString &since)
{
    AnswersAllAlong seen;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < zorTestCeiling(4000)
           || (seen.found.isEmpty() && timer.elapsed() < zorTestCeiling(20000))) {
        QString told;
        const int ms = zorbel.answerMs(&told);
        const double seconds = timer.elapsed() / 1000.0;
        if (ms < 0) {
            seen.fault = QStringLiteral("%1 s after %2 the program did not answer: %3").arg(seconds).arg(since, told);
            return seen;
        }
        seen.longestMs = std::max(seen.longestMs, ms);
        if (ms >= zorTestCeiling(1000)) {
            seen.fault = QStringLiteral("an answer took %1 ms, %2 s after %3").arg(ms).arg(seconds).arg(since);
            return seen;
        }
        if (seen.found.isEmpty())
            seen.found = look();
        waitWithEvents(20);
    }
    return seen;
}

} // namespace ZorCaptureDesktop
