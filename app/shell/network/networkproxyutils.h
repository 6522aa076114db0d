#pragma once

// The program's network proxy: the record behind the setting
// "System.Network Proxy.NetworkProxy" (JSON; the password lives in the
// Secret Service, never in the text), applying it to all of Qt's networking,
// and a test connection through a proxy before the user keeps it.

#include <QObject>
#include <QString>

struct NetworkProxyParams
{
    // QNetworkProxy types offered: 0 system configuration, 1 SOCKS5, 2 no
    // proxy, 3 HTTP. Anything else reads as 0.
    int type = 0;
    QString host;
    int port = 0;
    QString username;
    QString password;

    QString toJson() const;
    static NetworkProxyParams fromJson(const QString &text);
    // Writes the password to its secret store; false when it is kept for
    // this run only.
    bool storePassword() const;
};

void ApplyConfigProxyToAppliction();
// Applies one setting text; the setting hook and tests use it.
void applyProxySettingText(const QString &text);

class NetworkProxyVerifier : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 10000;

    NetworkProxyVerifier(const NetworkProxyParams &params, QObject *parent = nullptr);

    // The host the test connection goes to through the proxy.
    void setTarget(const QString &host, quint16 port);
    void setTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }
    void verify();

Q_SIGNALS:
    void sigVerified(bool success, const QString &error);

private:
    NetworkProxyParams m_params;
    QString m_targetHost = QStringLiteral("www.debian.org");
    quint16 m_targetPort = 443;
    int m_timeoutMs = kTimeoutMs;
};
