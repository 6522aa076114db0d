#pragma once

// Sign-in through WeChat, Google or Apple: a session with a PKCE challenge,
// its address as a QR code or in the browser, then a check every second
// until the service reports the sign-in.

#include "zorauth.h"
#include "zorauth_export.h"

#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

class ZORAUTH_TESTS_EXPORT SignInWithWidget : public QWidget
{
    Q_OBJECT
public:
    enum State { Idle = 0, FetchLoginUrl = 1, FetchLoginResult = 2 };

    // How long a session is checked before the page gives up.
    static constexpr qint64 kPollLimitMs = 10 * 60 * 1000;

    using UrlOpener = std::function<bool(const QUrl &)>;
    using Clock = std::function<qint64()>;
    // The system handler (xdg-open) unless a test gives its own.
    static void setUrlOpener(UrlOpener opener);
    // Milliseconds of a steady clock; the system's unless a test gives its own.
    static void setClock(Clock clock);

    explicit SignInWithWidget(const QString &providerType, QWidget *parent = nullptr);
    ~SignInWithWidget() override;

    void setState(State state);
    State state() const { return m_state; }
    QWidget *mainWidget() const { return m_mainWidget; }
    const ZorAuth::PkcePair &pkce() const { return m_pkce; }
    QTimer &fetchResultTimer() { return m_fetchResultTimer; }

    // A login address the system handler may open: https, or http to this
    // machine only.
    static bool isOpenableLoginUrl(const QUrl &url);

Q_SIGNALS:
    void sigBackSignIn();
    void sigSignInSuccess(const QJsonObject &loginInfo);

private:
    void setMainWidget(QWidget *widget);
    void fetchLoginUrl();
    void fetchLoginResult();
    void onFetchLoginResultTimeout();
    void onCreateSessionApiResult(const QByteArray &reply);
    void onCheckSessionApiResult(const QByteArray &reply);
    void onApiRequestError(const QString &message);
    void setLoading();
    void showBrowserTips(const QString &headline);
    void showConfirmation();
    void onTipsLink(const QString &link);
    void openLoginUrl();

    QString m_type;
    ZorAuth::PkcePair m_pkce;
    QTimer m_fetchResultTimer;
    State m_state = Idle;
    QWidget *m_mainWidget = nullptr;
    QString m_loginUrl;
    bool m_qrCode = false;
    QString m_sessionId;
    bool m_confirmationShown = false;
    qint64 m_sessionStartMs = 0;
    double m_ratio = 1.0;

    QLabel *m_title = nullptr;
    QVBoxLayout *m_centerLayout = nullptr;
    QLabel *m_tips = nullptr;
};
