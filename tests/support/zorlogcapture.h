#pragma once

// Collects the log lines written while it lives, for tests that check what
// was logged. One at a time; lines from any thread are kept. When it goes,
// the lines reach the handler it found again, unless the QtTest run that
// handler belongs to has ended (a capture held by the test object goes
// after QTest::qExec returns): that handler's loggers are gone with the run
// and it stops the program on the next line, so Qt's own takes the lines
// then. Tested by tests/harness/test_zorlogcapture.cpp.

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>
#include <QtTest>

class ZorLogCapture
{
public:
    ZorLogCapture()
    {
        current() = this;
        m_previous = qInstallMessageHandler(&ZorLogCapture::handler);
    }
    ~ZorLogCapture()
    {
        // No test function runs before QTest::qExec or after it.
        qInstallMessageHandler(QTest::currentTestFunction() ? m_previous : nullptr);
        current() = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker locker(&m_mutex);
        return m_lines;
    }
    int count(const QString &part) const
    {
        int n = 0;
        for (const QString &line : lines())
            n += line.contains(part) ? 1 : 0;
        return n;
    }
    QString first(const QString &part) const
    {
        for (const QString &line : lines()) {
            if (line.contains(part))
                return line;
        }
        return QString();
    }
    void clear()
    {
        QMutexLocker locker(&m_mutex);
        m_lines.clear();
    }

private:
    static ZorLogCapture *&current()
    {
        static ZorLogCapture *capture = nullptr;
        return capture;
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (ZorLogCapture *capture = current()) {
            QMutexLocker locker(&capture->m_mutex);
            capture->m_lines.append(message);
        }
    }

    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};
