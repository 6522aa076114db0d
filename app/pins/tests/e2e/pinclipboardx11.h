#pragma once

// What the pin end-to-end tests do with the clipboard and the pin windows of
// a running program: offer data as a clipboard owner of their own, read the
// clipboard back, and find the pin that appeared.

#include "pine2ex11.h"
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QProcess>
#include <QStringList>

namespace PinE2e {

using namespace ZorCaptureDesktop;

// A clipboard owner of the test's own: xclip in the foreground, stopped by
// its pid when the test ends or when another program takes the clipboard.
class ClipboardOwner
{
public:
    bool offer(const QByteArray &display, const QByteArray &type, const QByteArray &bytes)
    {
        stop();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                   QStringLiteral("-quiet"), QStringLiteral("-t"),
                                                   QString::fromLatin1(type), QStringLiteral("-i")});
        if (!m_process.waitForStarted(zorTestCeiling(5000)))
            return false;
        m_process.write(bytes);
        m_process.closeWriteChannel();
        // Once it owns the clipboard, it offers the type.
        return waitFor(
                   [&] {
                       return m_process.state() != QProcess::Running
                              || clipboardOffers(display, QString::fromLatin1(type));
                   },
                   10000)
               && m_process.state() == QProcess::Running;
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(zorTestCeiling(3000)))
            m_process.kill();
        m_process.waitForFinished(zorTestCeiling(2000));
    }
    ~ClipboardOwner() { stop(); }

private:
    QProcess m_process;
};

// The pin that appeared besides the known ones.
inline QString waitForNewPin(const QByteArray &display, const QStringList &known)
{
    QString found;
    waitFor(
        [&] {
            for (const QString &id : pinWindows(display)) {
                if (!known.contains(id)) {
                    found = id;
                    return true;
                }
            }
            return false;
        },
        20000);
    return found;
}

inline QString clipboardText(const QByteArray &display)
{
    return QString::fromUtf8(run(display, QStringLiteral("xclip"),
                                 {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")}));
}

} // namespace PinE2e
