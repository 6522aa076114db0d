#pragma once

// One outside program run to its end for a caller that waits for it
// (runSystemSync, the one caller). The wait runs the event loop, so the
// program goes on answering other starts meanwhile: a later start's script
// runs then as a run of its own under the script watchdog, and a command
// that starts this program is answered by it.
//
// Contract:
// - What the program writes is kept up to `maxBytes` on each of its
//   streams; a program that writes more is stopped at once, and the outcome
//   says so. Memory stays bounded however much it writes.
// - The wait ends after `timeoutMs`, or when the application quits; the
//   program is then stopped.
// - A stopped program is killed with its process group (the program leads
//   one of its own), so a pipeline it started does not write on.
// - A program that cannot start is told as such; nothing is waited for.

#include <QByteArray>
#include <QString>
#include <QStringList>

class ZorSystemCommand
{
public:
    enum class Status {
        Finished,      // ended by itself; exitCode is its code
        FailedToStart, // not found, or not runnable
        TimedOut,      // outlived the wait and was killed
        OverCap,       // wrote more than maxBytes on a stream and was killed
        Quitting,      // the application quits: killed
    };
    struct Outcome
    {
        Status status = Status::FailedToStart;
        int exitCode = -1;
        QByteArray output; // standard output, at most maxBytes
        QByteArray errors; // standard error, at most maxBytes
    };

    static Outcome run(const QString &program, const QStringList &arguments, int timeoutMs, int maxBytes);

    // The longest start of `bytes` that ends on a whole UTF-8 character.
    static QByteArray wholeCharacters(const QByteArray &bytes);
};
