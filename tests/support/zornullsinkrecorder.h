#pragma once

// Records what the test session's sound server plays: raw 16-bit mono from
// the null sink's monitor through parec, with the loudest sample so far.

#include "zortesttime.h"

#include <QByteArray>
#include <QProcess>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

// Skips outside the test session when no sound server answers; fails inside.
#define ZOR_REQUIRE_SOUND_SERVER()                                                                                    \
    do {                                                                                                               \
        QProcess zorInfo;                                                                                              \
        zorInfo.start(QStringLiteral("pactl"), {QStringLiteral("info")});                                             \
        if (!zorInfo.waitForFinished(zorTestCeiling(5000)) || zorInfo.exitCode() != 0) {                                               \
            if (qEnvironmentVariableIsSet("ZORBEL_IN_TEST_SESSION"))                                                   \
                QFAIL("the test session has no sound server");                                                         \
            QSKIP("no sound server outside the test session");                                                         \
        }                                                                                                              \
    } while (false)

class ZorNullSinkRecorder
{
public:
    ZorNullSinkRecorder() = default;
    ~ZorNullSinkRecorder()
    {
        m_recorder.kill();
        m_recorder.waitForFinished(zorTestCeiling(3000));
    }
    ZorNullSinkRecorder(const ZorNullSinkRecorder &) = delete;
    ZorNullSinkRecorder &operator=(const ZorNullSinkRecorder &) = delete;

    bool start()
    {
        m_recorder.start(QStringLiteral("parec"),
                         {QStringLiteral("--device=test_null.monitor"), QStringLiteral("--raw"),
                          QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"), QStringLiteral("--channels=1"),
                          QStringLiteral("--latency-msec=20")});
        return m_recorder.waitForStarted(zorTestCeiling(5000));
    }
    // The loudest sample recorded so far.
    int peak()
    {
        m_pcm += m_recorder.readAllStandardOutput();
        for (; m_scanned + 1 < m_pcm.size(); m_scanned += 2)
            m_peak = std::max(m_peak, std::abs(int(qFromLittleEndian<qint16>(m_pcm.constData() + m_scanned))));
        return m_peak;
    }
    qint64 bytes() const { return m_pcm.size(); }
    // Everything recorded so far: raw 16-bit mono at 44100 Hz.
    QByteArray pcm()
    {
        peak();
        return m_pcm;
    }

private:
    QProcess m_recorder;
    QByteArray m_pcm;
    int m_scanned = 0;
    int m_peak = 0;
};
