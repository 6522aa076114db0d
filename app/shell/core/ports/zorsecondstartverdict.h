#pragma once

// What the running program answers a second start about its arguments: why
// their script failed or was stopped (empty when it did not), and what the
// script printed (its console lines, then its value).

#include <QString>

struct ZorSecondStartVerdict
{
    // The most an answer carries, error and output together; what a script
    // is handed of a command's output is bounded alike.
    static constexpr int kMaxBytes = 64 * 1024;
    // What says that `what` ("answer", "output") was cut to kMaxBytes.
    static QString cutNotice(const char *what)
    {
        return QStringLiteral("the %1 was cut to its first %2 KiB").arg(QLatin1String(what)).arg(kMaxBytes / 1024);
    }

    // A bare error text is a verdict of its own.
    ZorSecondStartVerdict(const QString &errorText = QString()) : error(errorText) {}

    QString error;
    QString output;
    // Error or output was cut to fit the answer's size.
    bool cut = false;
};
