#include "signinwithwidget_p.h"

#include "zorauthcontrols_p.h"
#include "zorauthformparts_p.h"
#include "zorauthrequest_p.h"
#include "zoriconlabel.h"
#include "zorpixelratio.h"
#include "zorqrcodewidget.h"
#include "zorstartedprogram.h"
#include "zortoastsmessage.h"
#include "zortrack.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

SignInWithWidget::UrlOpener &urlOpener()
{
    static SignInWithWidget::UrlOpener opener = [](const QUrl &url) { return ZorStartedProgram::openUrl(url); };
    return opener;
}

SignInWithWidget::Clock &pollClock()
{
    static SignInWithWidget::Clock theClock = [] {
        static QElapsedTimer steady;
        if (!steady.isValid())
            steady.start();
        return steady.elapsed();
    };
    return theClock;
}

const char kWechatIcon[] = ":/ZorAuthOS/icon/wechat.webp";

QSpacerItem *verticalSpacer(int height)
{
    return new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

} // namespace

void SignInWithWidget::setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

void SignInWithWidget::setClock(Clock clock)
{
    pollClock() = std::move(clock);
}

bool SignInWithWidget::isOpenableLoginUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

SignInWithWidget::SignInWithWidget(const QString &providerType, QWidget *parent)
    : QWidget(parent)
    , m_type(providerType)
{
    setObjectName(QStringLiteral("SignInWithWidget"));
    resize(400, 300);
    m_ratio = getPixelRatio(this);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(35, margins.top(), 35, margins.bottom());

    m_title = new QLabel(tr("Waiting for sign in"), this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_title->setAlignment(Qt::AlignCenter);
    if (m_type == QLatin1String("Google"))
        m_title->setText(tr("Sign in with Google"));
    else if (m_type == QLatin1String("Apple"))
        m_title->setText(tr("Sign in with Apple"));
    else if (m_type == QLatin1String("Wechat"))
        m_title->setText(tr("Sign in with WeChat"));
    layout->addWidget(m_title);

    auto *center = new QWidget(this);
    center->setObjectName(QStringLiteral("centerWidget"));
    center->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_centerLayout = new QVBoxLayout(center);
    m_centerLayout->setObjectName(QStringLiteral("centerWidLayout"));
    m_centerLayout->addItem(verticalSpacer(40));
    m_tips = new QLabel(center);
    m_tips->setObjectName(QStringLiteral("lblSignInWithTips"));
    m_tips->setAlignment(Qt::AlignCenter);
    m_tips->setWordWrap(true);
    m_centerLayout->addWidget(m_tips);
    m_centerLayout->addItem(verticalSpacer(40));
    layout->addWidget(center);
    layout->addItem(verticalSpacer(20));

    auto *back = new QLabel(QStringLiteral("<p>%1</p>").arg(ZorAuth::linkHtml(tr("Back to Sign In"))), this);
    back->setObjectName(QStringLiteral("lblBackSignIn"));
    back->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    back->setAlignment(Qt::AlignCenter);
    layout->addWidget(back);
    layout->addItem(verticalSpacer(40));
    auto *agree = new QLabel(ZorAuth::agreementHtml("SignInWithWidget"), this);
    agree->setObjectName(QStringLiteral("lblAgree"));
    agree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    agree->setAlignment(Qt::AlignCenter);
    agree->setWordWrap(true);
    agree->setOpenExternalLinks(true);
    ZorAuth::keepWrappedLabelWhole(agree);
    layout->addWidget(agree);

    connect(back, &QLabel::linkActivated, this, &SignInWithWidget::sigBackSignIn);
    m_fetchResultTimer.setInterval(1000);
    m_fetchResultTimer.setSingleShot(true);
    connect(&m_fetchResultTimer, &QTimer::timeout, this, &SignInWithWidget::onFetchLoginResultTimeout);
    connect(m_tips, &QLabel::linkActivated, this, &SignInWithWidget::onTipsLink);
    setState(FetchLoginUrl);
}

SignInWithWidget::~SignInWithWidget() = default;

void SignInWithWidget::setState(State state)
{
    m_state = state;
    if (state == FetchLoginUrl)
        fetchLoginUrl();
    else if (state == FetchLoginResult)
        fetchLoginResult();
}

void SignInWithWidget::setMainWidget(QWidget *widget)
{
    if (m_mainWidget) {
        m_mainWidget->hide();
        m_centerLayout->removeWidget(m_mainWidget);
        m_mainWidget->deleteLater();
    }
    m_mainWidget = widget;
    if (widget)
        m_centerLayout->insertWidget(1, widget, 0, Qt::AlignCenter);
}

void SignInWithWidget::fetchLoginUrl()
{
    m_fetchResultTimer.stop();
    m_sessionId.clear();
    m_loginUrl.clear();
    m_qrCode = false;
    m_pkce = ZorAuth::generatePKCE();
    m_confirmationShown = false;
    m_tips->show();
    setLoading();
    const QJsonObject body{{QStringLiteral("type"), m_type},
                           {QStringLiteral("challengeCode"), m_pkce.challenge},
                           {QStringLiteral("verifyUse"), m_type}};
    if (!ZorAuth::postAccountRequest(
            QStringLiteral("LoginCreateSocialSession"), body, this,
            [this](const QByteArray &reply) { onCreateSessionApiResult(reply); },
            [this](const QString &error) { onApiRequestError(error); }))
        onApiRequestError(tr("Failed to get session id"));
}

void SignInWithWidget::onCreateSessionApiResult(const QByteArray &reply)
{
    const QJsonObject obj = ZorAuth::replyObject(reply);
    if (!obj.contains(QLatin1String("sid"))) {
        onApiRequestError(tr("Failed to get session id"));
        return;
    }
    m_sessionId = obj.value(QLatin1String("sid")).toString();
    if (!obj.contains(QLatin1String("url"))) {
        onApiRequestError(tr("Failed to get login url"));
        return;
    }
    m_loginUrl = obj.value(QLatin1String("url")).toString();
    if (obj.contains(QLatin1String("type")))
        m_qrCode = obj.value(QLatin1String("type")).toString() == QLatin1String("qrcode");
    // The browser gets only web addresses: anything else would run whatever
    // handler the system has for it.
    if (!m_qrCode && !isOpenableLoginUrl(QUrl(m_loginUrl, QUrl::TolerantMode))) {
        onApiRequestError(tr("Failed to get login url"));
        return;
    }
    m_sessionStartMs = pollClock()();
    setState(FetchLoginResult);
}

void SignInWithWidget::fetchLoginResult()
{
    if (m_qrCode) {
        const int side = qRound(210 * m_ratio);
        auto *code = new ZorQrCodeWidget(QSize(side, side));
        code->setLogo(QPixmap(QLatin1String(kWechatIcon)));
        code->setQrCode(m_loginUrl, ZorQrCodeWidget::High);
        setMainWidget(code);
        m_tips->setText(tr("Scanning QR code with WeChat"));
    } else {
        openLoginUrl();
        showBrowserTips(tr("Sign in from your browser to continue"));
    }
    m_fetchResultTimer.start();
}

void SignInWithWidget::openLoginUrl()
{
    urlOpener()(QUrl(m_loginUrl, QUrl::TolerantMode));
}

void SignInWithWidget::showBrowserTips(const QString &headline)
{
    m_tips->setText(QStringLiteral("<html><head/><body><p align=\"center\"><span style=\" font-size:14pt; "
                                   "font-weight:600;\">%1</span></p><p align=\"center\">%2<a href=\"OpenManally\"><span "
                                   "style=\" text-decoration: underline; color:%6;\">%3</span></a>%4<a "
                                   "href=\"CopyUrl\"><span style=\" text-decoration: underline; "
                                   "color:%6;\">%5</span></a></p></body></html>")
                        .arg(headline.toHtmlEscaped(), tr("If your browser does not open the login page, "),
                             tr("open it manually"), tr(" or "), tr("copy the URL"), ZorAuth::linkColor()));
}

void SignInWithWidget::onFetchLoginResultTimeout()
{
    if (pollClock()() - m_sessionStartMs >= kPollLimitMs) {
        onApiRequestError(tr("Failed to verify"));
        return;
    }
    const QJsonObject body{{QStringLiteral("sid"), m_sessionId},
                           {QStringLiteral("verify"), m_pkce.verifier},
                           {QStringLiteral("osinfo"), ZorAuth::getOsInfo()}};
    if (!ZorAuth::postAccountRequest(
            QStringLiteral("LoginCheckSocialSession"), body, this,
            [this](const QByteArray &reply) { onCheckSessionApiResult(reply); },
            [this](const QString &error) { onApiRequestError(error); }))
        onApiRequestError(tr("Failed to verify"));
}

void SignInWithWidget::onCheckSessionApiResult(const QByteArray &reply)
{
    const QJsonObject obj = ZorAuth::replyObject(reply);
    if (!obj.contains(QLatin1String("state"))) {
        onApiRequestError(tr("Failed to verify"));
        return;
    }
    switch (obj.value(QLatin1String("state")).toInt(0)) {
    case 0:
        m_fetchResultTimer.start();
        return;
    case 1:
        if (m_type != QLatin1String("Wechat"))
            showBrowserTips(tr("Please confirm on %1").arg(m_type));
        else if (!m_confirmationShown && qobject_cast<ZorQrCodeWidget *>(m_mainWidget))
            showConfirmation();
        m_fetchResultTimer.start();
        return;
    case 2:
        emit sigSignInSuccess(obj.value(QLatin1String("loginInfo")).toObject());
        return;
    default:
        onApiRequestError(tr("Failed to verify"));
        return;
    }
}

void SignInWithWidget::showConfirmation()
{
    m_confirmationShown = true;
    const int side = int(210 * m_ratio);
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("confirmContainer"));
    view->setFixedSize(side, side);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    auto *icon = new QLabel(view);
    const int iconSide = int(60 * m_ratio);
    icon->setPixmap(QPixmap(QLatin1String(kWechatIcon))
                        .scaled(iconSide, iconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    layout->addSpacing(int(16 * m_ratio));
    auto *text = new QLabel(tr("Please confirm on WeChat"), view);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addStretch(1);
    m_tips->hide();
    setMainWidget(view);
}

void SignInWithWidget::onTipsLink(const QString &link)
{
    if (link == QLatin1String("OpenManally")) {
        openLoginUrl();
    } else if (link == QLatin1String("CopyUrl")) {
        QApplication::clipboard()->setText(m_loginUrl);
        ZorToastsMessage::Params params;
        params.type = ZorToastsMessage::Success;
        params.message = tr("URL has been copied");
        params.duration = 2000;
        params.showCloseButton = false;
        ZorToastsMessage::showMessage(params, parentWidget());
    }
}

void SignInWithWidget::onApiRequestError(const QString &message)
{
    m_fetchResultTimer.stop();
    ZorTrack::instance()->trackFailure(QStringLiteral("login"), QStringLiteral("social_login_failed"), m_type);
    setMainWidget(nullptr);
    const int side = int(210 * m_ratio);
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("errorContainer"));
    view->setFixedSize(side, side);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    auto *icon = new ZorIconLabel(view);
    icon->setObjectName(QStringLiteral("errorIcon"));
    icon->setIconChar(QChar(0xE70D));
    icon->setIconSize(int(48 * m_ratio));
    layout->addWidget(icon, 0, Qt::AlignCenter);
    auto *text = new QLabel(message, view);
    text->setObjectName(QStringLiteral("errorText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text, 0, Qt::AlignCenter);
    auto *retry = new QPushButton(view);
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setProperty("MainButton", QStringLiteral("1"));
    auto *inside = new QVBoxLayout(retry);
    inside->setContentsMargins(int(16 * m_ratio), int(8 * m_ratio), int(16 * m_ratio), int(8 * m_ratio));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(6 * m_ratio));
    row->addStretch(1);
    auto *retryIcon = new QLabel(QString(QChar(0xE66B)), retry);
    retryIcon->setObjectName(QStringLiteral("retryIcon"));
    auto *retryText = new QLabel(tr("Retry"), retry);
    retryText->setObjectName(QStringLiteral("retryText"));
    row->addWidget(retryIcon);
    row->addWidget(retryText);
    row->addStretch(1);
    inside->addLayout(row);
    layout->addWidget(retry, 0, Qt::AlignCenter);
    layout->addStretch(1);
    connect(retry, &QPushButton::clicked, this, [this] { setState(FetchLoginUrl); });
    setMainWidget(view);
}

void SignInWithWidget::setLoading()
{
    const int side = int(210 * m_ratio);
    auto *view = new QWidget;
    view->setFixedSize(side, side);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    auto *spinner = new ZorAuth::LoadingIndicator(view);
    spinner->setSize(int(32 * m_ratio));
    spinner->setColor(Qt::black);
    spinner->setWidth(int(2 * m_ratio));
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    layout->addSpacing(int(16 * m_ratio));
    auto *text = new QLabel(tr("Connecting to server"), view);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text, 0, Qt::AlignCenter);
    layout->addStretch(1);
    setMainWidget(view);
}
