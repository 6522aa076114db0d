#include "zorsystemcommand.h"

#include "zorstartedprogram.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {

// The program leads a process group of its own, so that one signal ends
// the pipeline or the helpers it started with it.
class GroupLeaderProcess : public QProcess
{
protected:
    void setupChildProcess() override { ::setpgid(0, 0); }
};

} // namespace

QByteArray ZorSystemCommand::wholeCharacters(const QByteArray &bytes)
{
    int end = bytes.size();
    int continuation = 0;
    while (end > 0 && continuation < 3 && (uchar(bytes.at(end - 1)) & 0xC0) == 0x80) {
        --end;
        ++continuation;
    }
    if (end == 0)
        return bytes;
    const uchar lead = uchar(bytes.at(end - 1));
    const int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    // A sequence the cut left short goes; anything else stays as it came.
    if (length > 1 && continuation + 1 < length)
        return bytes.left(end - 1);
    return bytes;
}

ZorSystemCommand::Outcome ZorSystemCommand::run(const QString &program, const QStringList &arguments, int timeoutMs,
                                                int maxBytes)
{
    Outcome outcome;
    GroupLeaderProcess process;
    QEventLoop loop;
    bool over = false;
    bool timedOut = false;
    const auto keep = [&](QByteArray &kept, QProcess::ProcessChannel channel) {
        process.setReadChannel(channel);
        const QByteArray chunk = process.readAll();
        const int room = maxBytes - int(kept.size());
        kept += chunk.left(room);
        if (chunk.size() > room && !over) {
            over = true;
            loop.quit();
        }
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop,
                     [&] { keep(outcome.output, QProcess::StandardOutput); });
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop,
                     [&] { keep(outcome.errors, QProcess::StandardError); });
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    ZorStartedProgram::start(process, program, arguments);
    if (!process.waitForStarted()) {
        outcome.status = Status::FailedToStart;
        return outcome;
    }
    // Read now: a process object that ended has no id.
    const pid_t group = pid_t(process.processId());
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    deadline.start(timeoutMs);
    // Returns at once when the application already quits.
    if (process.state() != QProcess::NotRunning && !over)
        loop.exec();
    deadline.stop();
    const bool running = process.state() != QProcess::NotRunning;
    if (running) {
        if (group > 0)
            ::kill(-group, SIGKILL);
        process.waitForFinished(3000);
    }
    keep(outcome.output, QProcess::StandardOutput);
    keep(outcome.errors, QProcess::StandardError);
    if (over)
        outcome.status = Status::OverCap;
    else if (!running)
        outcome.status = Status::Finished;
    else
        outcome.status = timedOut ? Status::TimedOut : Status::Quitting;
    if (!running)
        outcome.exitCode = process.exitCode();
    return outcome;
}
