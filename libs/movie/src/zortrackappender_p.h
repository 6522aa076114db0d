#pragma once

// A track file the recorder grows while it records: opened with a head,
// then whole chunks, each handed to the system in one write, so a
// recording cut off (the program killed) keeps every chunk written before.
// The first failure stays: later writes are skipped and error() tells it.

#include "zormovie_export.h"

#include <QByteArray>
#include <QFile>
#include <QString>

class ZORMOVIE_TESTS_EXPORT ZorTrackAppender
{
public:
    bool open(const QString &path, const QByteArray &head);
    bool append(const QByteArray &chunk);
    // Adds tail, writes head over the start (a header's final counts) when
    // given, and closes.
    bool finish(const QByteArray &tail, const QByteArray &head = QByteArray());
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    bool fail();

    QFile m_file;
    QString m_error;
};
