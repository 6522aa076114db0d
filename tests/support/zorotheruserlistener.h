#pragma once

// A listener of another user (nobody, uid 65534) on a local socket path,
// in a child process: it takes every connection and notes whether any
// byte came over one. Needs root; the folder must let nobody in.

#include <QByteArray>
#include <QString>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

class ZorOtherUserListener
{
public:
    static constexpr unsigned kUid = 65534;

    explicit ZorOtherUserListener(const QByteArray &path)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_report) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            // Plain system calls only after the fork.
            ::close(ready[0]);
            if (::setgid(kUid) != 0 || ::setuid(kUid) != 0)
                ::_exit(3);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
                || ::listen(fd, 4) != 0 || ::write(ready[1], "r", 1) != 1)
                ::_exit(2);
            for (;;) {
                const int peer = ::accept(fd, nullptr, nullptr);
                char byte = 0;
                if (peer >= 0 && ::read(peer, &byte, 1) == 1 && ::write(m_report[1], "!", 1) != 1)
                    ::_exit(2);
                if (peer >= 0)
                    ::close(peer);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        m_listening = m_child > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ::fcntl(m_report[0], F_SETFL, O_NONBLOCK);
    }
    ~ZorOtherUserListener()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
        ::close(m_report[0]);
        ::close(m_report[1]);
    }
    ZorOtherUserListener(const ZorOtherUserListener &) = delete;
    ZorOtherUserListener &operator=(const ZorOtherUserListener &) = delete;

    bool isListening() const { return m_listening; }
    // Whether a byte came over a connection so far.
    bool receivedBytes() const
    {
        char byte = 0;
        return ::read(m_report[0], &byte, 1) == 1;
    }

private:
    pid_t m_child = -1;
    int m_report[2] = {-1, -1};
    bool m_listening = false;
};
