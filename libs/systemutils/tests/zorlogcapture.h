#pragma once

// Collects the log lines written while it lives, for tests that check them.
#include <QStringList>
#include <QtGlobal>

class ZorLogCapture
{
public:
    ZorLogCapture() : m_previous(qInstallMessageHandler(&ZorLogCapture::handle)) { current() = this; }
    ~ZorLogCapture()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    QStringList lines;
    void clear() { lines.clear(); }
    int count(const QString &part) const { return lines.filter(part).size(); }

private:
    static ZorLogCapture *&current()
    {
        static ZorLogCapture *capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (current())
            current()->lines << message;
    }
    QtMessageHandler m_previous;
};
