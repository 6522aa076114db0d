#include "zorsecondstartreport.h"

#include "zorexitcodes.h"
#include "zorterminaltext.h"

#include <cstdio>

namespace {

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = ZorTerminalText::printable(text).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

namespace ZorSecondStartReport {

int finish(const ZorSingleInstance::HandOver &handed, const QString &socketPath, int waitedMs)
{
    using HandOver = ZorSingleInstance::HandOver;
    switch (handed.status) {
    case HandOver::Delivered:
        break;
    case HandOver::OtherUser:
        print(stderr, QStringLiteral("Zorbel: the instance socket %1 belongs to another user (uid %2); nothing was "
                                     "handed over and this start ends\n")
                          .arg(socketPath)
                          .arg(handed.listenerUid));
        return ZorExitCode::kFailure;
    case HandOver::NoPermission:
        print(stderr, QStringLiteral("Zorbel: no permission to open the instance socket %1 (%2); this start ends\n")
                          .arg(socketPath, handed.reason));
        return ZorExitCode::kFailure;
    case HandOver::TooLarge:
        print(stderr, QStringLiteral("Zorbel: the arguments are too large to hand to the running Zorbel\n"));
        return ZorExitCode::kFailure;
    case HandOver::NoAnswer:
        print(stderr, QStringLiteral("Zorbel: another instance holds the instance socket and does not answer\n"));
        return ZorExitCode::kFailure;
    case HandOver::NoneListening:
        // This start could not listen either.
        print(stderr, QStringLiteral("Zorbel: cannot listen on the instance socket %1; this start ends\n").arg(socketPath));
        return ZorExitCode::kFailure;
    }
    switch (handed.answer) {
    case HandOver::StillWorking:
        print(stderr, QStringLiteral("Zorbel: the running Zorbel was still at the script when this start stopped "
                                     "waiting after %1 s\n")
                          .arg((waitedMs + 999) / 1000));
        return ZorExitCode::kStillRunning;
    case HandOver::EndedWithoutAnswer:
        print(stderr, QStringLiteral("Zorbel: the running Zorbel ended without answering; it may have quit or "
                                     "crashed\n"));
        return ZorExitCode::kFailure;
    case HandOver::Unreadable:
        print(stderr, QStringLiteral("Zorbel: the running Zorbel's answer cannot be read\n"));
        return ZorExitCode::kFailure;
    case HandOver::NotAwaited:
    case HandOver::Answered:
        break;
    }
    if (!handed.verdict.output.isEmpty())
        print(stdout, handed.verdict.output);
    const int code = handed.verdict.error.isEmpty() ? ZorExitCode::kSuccess : ZorExitCode::kFailure;
    if (code != ZorExitCode::kSuccess)
        print(stderr, QStringLiteral("Zorbel: script error, %1\n").arg(handed.verdict.error));
    if (handed.verdict.cut)
        print(stderr, QStringLiteral("Zorbel: %1\n").arg(ZorSecondStartVerdict::cutNotice("answer")));
    return code;
}

} // namespace ZorSecondStartReport
