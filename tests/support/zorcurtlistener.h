#pragma once

// A first instance of few words on a local socket: to the first line a
// later start sends, it answers `reply` and closes (a program that crashed
// or quit after acknowledging, or one that answers nonsense).

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QString>

class ZorCurtListener
{
public:
    ZorCurtListener(const QString &path, const QByteArray &reply)
    {
        QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this, reply] {
            QLocalSocket *peer = m_server.nextPendingConnection();
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, reply] {
                if (!peer->canReadLine())
                    return;
                peer->readAll();
                peer->write(reply);
                peer->flush();
                peer->disconnectFromServer();
            });
        });
        m_server.listen(path);
    }
    bool isListening() const { return m_server.isListening(); }

private:
    QLocalServer m_server;
};
