#pragma once

// The statistics service of the tests: local HTTP servers that the usage
// statistics (ZorTrack, of this process or of a program it starts) go to,
// and what each case of a test sent them.
//
// Contract:
// - Every record is a POST of its own, and POSTs overtake each other on
//   their way (several connections, the network thread, a busy machine): a
//   marker sent after a case's records may arrive before them. So each case
//   has a server of its own: beginCase() starts one and points
//   ZORBEL_STAT_CN_URL and ZORBEL_STAT_INTL_URL at it (read as each record is
//   sent, inherited by a program started afterwards). requests() and
//   events() give only what reached the current case's server, which is
//   what was sent after beginCase(), however late it arrives. Earlier cases'
//   servers keep answering "{}" and are never read, so a late record is
//   neither refused (which pauses the client's statistics) nor counted.
// - listen() begins the first case; both return false when no server could
//   listen.
// - requests(): the current case's requests in the order they arrived;
//   events(name): the properties of each "track" record named so among them.
//
// Callers: test_pinwindows, test_zorabstractshot, test_zorstartup,
// test_tutorialshow, test_tutorial_x11; tests/harness/test_zorteststatistics.cpp
// tests it.

#include "zortesthttpserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <memory>
#include <vector>

class ZorTestStatistics
{
public:
    bool listen() { return beginCase(); }

    bool beginCase()
    {
        auto server = std::make_unique<ZorTestHttpServer>();
        server->setHandler([](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json("{}"); });
        if (!server->listen())
            return false;
        for (const char *name : {"ZORBEL_STAT_CN_URL", "ZORBEL_STAT_INTL_URL"})
            qputenv(name, server->url().toUtf8());
        m_servers.push_back(std::move(server));
        return true;
    }

    const QList<ZorTestHttpRequest> &requests() const
    {
        static const QList<ZorTestHttpRequest> none;
        return m_servers.empty() ? none : m_servers.back()->requests();
    }

    QList<QJsonObject> events(const QString &name) const
    {
        QList<QJsonObject> found;
        for (const ZorTestHttpRequest &request : requests()) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            const QJsonObject payload = body.value(QStringLiteral("payload")).toObject();
            if (body.value(QStringLiteral("type")).toString() == QLatin1String("track")
                && payload.value(QStringLiteral("name")).toString() == name)
                found << payload.value(QStringLiteral("properties")).toObject();
        }
        return found;
    }

private:
    std::vector<std::unique_ptr<ZorTestHttpServer>> m_servers;
};
