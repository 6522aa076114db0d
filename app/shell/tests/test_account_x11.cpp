// A user who forgot the password sets a new one from the sign-in form of
// the settings window's account page, then signs in, sees the account page,
// and is still signed in after a restart: the running Zorbel against a local
// account service.

#include "loginwidget_p.h"
#include "resetpasswordwidget_p.h"
#include "signinwidget_p.h"
#include "zorauth.h"
#include "zorcapturedesktop_x11.h"
#include "zorlocalstorage.h"
#include "zorstyletheme.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

const QString kEmail = QStringLiteral("e2e.tester@example.org");
const QString kPassword = QStringLiteral("Typed-Passw0rd!");
const QString kNewPassword = QStringLiteral("Fresh-Passw0rd#");
const QString kResetCode = QStringLiteral("604512");

QJsonObject userObject()
{
    return {{"userId", "e2e-user-7"}, {"nickName", "E2E Tester"}, {"email", kEmail}};
}

QJsonObject loginInfo()
{
    const auto isoIn = [](qint64 seconds) {
        return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODateWithMs);
    };
    return {{"token",
             QJsonObject{{"access", "e2e-access"},
                         {"accessExpiresAt", isoIn(3600)},
                         {"refresh", "e2e-refresh"},
                         {"refreshExpiresAt", isoIn(86400)}}},
            {"userInfo", userObject()}};
}

// The settings page opens at "Account" right after start-up.
QMap<QString, QByteArray> accountPageFirst()
{
    QTemporaryDir folder;
    LocalStorage.init(folder.filePath(QStringLiteral("LocalStorage.data")));
    LocalStorage.set(QStringLiteral("OpenConfigurationAfterStart"), QStringLiteral("Account"));
    LocalStorage.save();
    QFile file(folder.filePath(QStringLiteral("LocalStorage.data")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return {{QStringLiteral("LocalStorage.data"), file.readAll()}};
}

// Where the sign-in form's parts sit relative to its sign-in button, from the
// same form built here on the same display.
struct FormOffsets {
    QSize button;
    QPoint passwordSegment;
    QPoint account;
    QPoint password;
    QPoint forgotPassword;
};

// The reset page's fields relative to its "Reset password" button.
struct ResetOffsets {
    QPoint account;
    QPoint code;
    QPoint sendCode;
    QPoint password;
    QPoint confirm;
};

QPoint findButton(const QImage &screen, QRgb colour);

// The middle of a right-aligned link's text: a click elsewhere on the label
// misses the link.
QPoint linkCentre(QWidget *label, const QString &text, QWidget *root)
{
    const int advance = label->fontMetrics().horizontalAdvance(text);
    return label->mapTo(root, QPoint(label->width() - advance / 2 - 4, label->height() / 2));
}

FormOffsets offsetsIn(LoginWidget &form, QRgb colour, bool passwordMode)
{
    auto *page = qobject_cast<SignInWidget *>(form.mainWidget());
    if (passwordMode)
        page->setSignInType(SignInWidget::Password);
    form.adjustSize();
    QCoreApplication::processEvents();
    QWidget *button = page->findChild<QPushButton *>(QStringLiteral("btnSignInWithPassword"));
    // The painted button as the screen shows it: the style sheet's margins
    // are part of the widget but not of the picture.
    const QPoint origin = findButton(form.grab().toImage(), colour);
    const auto centre = [&](const char *name) {
        QWidget *w = page->findChild<QWidget *>(QLatin1String(name));
        return w->mapTo(&form, w->rect().center()) - origin;
    };
    FormOffsets offsets;
    offsets.button = button->size();
    QWidget *segments = page->findChild<QWidget *>(QStringLiteral("segmentedControl"));
    offsets.passwordSegment = segments->mapTo(&form, QPoint(segments->width() * 3 / 4, segments->height() / 2)) - origin;
    offsets.account = centre("edtSignInAccount");
    if (passwordMode) {
        offsets.password = centre("edtSignInPass");
        offsets.forgotPassword =
            linkCentre(page->findChild<QWidget *>(QStringLiteral("lblForgotPass")), QStringLiteral("Forgot Password?"),
                       &form)
            - origin;
    }
    return offsets;
}

ResetOffsets resetOffsetsIn(LoginWidget &form, QRgb colour)
{
    form.setLoginState(LoginWidget::ResetPassword);
    QWidget *page = form.mainWidget();
    page->show();
    form.adjustSize();
    QCoreApplication::processEvents();
    const QPoint origin = findButton(form.grab().toImage(), colour);
    const auto centre = [&](const char *name) {
        QWidget *w = page->findChild<QWidget *>(QLatin1String(name));
        return w->mapTo(&form, w->rect().center()) - origin;
    };
    ResetOffsets offsets;
    offsets.account = centre("edtAccount");
    offsets.code = centre("edtVerificationCode");
    offsets.password = centre("edtPassword");
    offsets.confirm = centre("edtConfirmPassword");
    offsets.sendCode =
        linkCentre(page->findChild<QWidget *>(QStringLiteral("lblSendCode")), QStringLiteral("Get code"), &form) - origin;
    return offsets;
}

bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 12 && qAbs(qGreen(a) - qGreen(b)) < 12 && qAbs(qBlue(a) - qBlue(b)) < 12;
}

// Where the first run of the button's colour at least 300 pixels long
// starts: the sign-in button, the only such wide blue bar on the page.
QPoint findButton(const QImage &screen, QRgb colour)
{
    for (int y = 0; y < screen.height(); ++y) {
        int run = 0;
        for (int x = 0; x < screen.width(); ++x) {
            run = near(screen.pixel(x, y), colour) ? run + 1 : 0;
            if (run >= 300)
                return QPoint(x - run + 1, y);
        }
    }
    return QPoint(-1, -1);
}

void click(const QByteArray &display, const QPoint &at)
{
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
         QStringLiteral("1")});
}

void type(const QByteArray &display, const QString &text)
{
    run(display, QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

} // namespace

class TestAccountX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signInOnTheAccountPage();
};

void TestAccountX11::signInOnTheAccountPage()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    ZorTestHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([](const ZorTestHttpRequest &request) {
        if (request.path() == "/auth3/login/password/reset/send")
            return ZorTestHttpResponse::json(R"({"session_id":"e2e-reset-sess","expireTimeS":300})");
        if (request.path() == "/auth3/login/password/reset/verify")
            return ZorTestHttpResponse::json(R"({"state":2})");
        if (request.path() == "/auth3/login/password")
            return ZorTestHttpResponse::json(QJsonDocument(QJsonObject{{"state", 2}, {"loginInfo", loginInfo()}}).toJson());
        if (request.path() == "/auth3/info/userinfo")
            return ZorTestHttpResponse::json(QJsonDocument(userObject()).toJson());
        return ZorTestHttpResponse::json("{}");
    });
    qputenv("ZORBEL_API_CN_URL", server.url().toUtf8());
    qputenv("ZORBEL_API_INTL_URL", server.url().toUtf8());
    // No Secret Service: the login key goes to the owner-only key file.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zorbel-account-test");

    // The form as the program lays it out, built here on the same display
    // with the program's sign-in methods and in its theme (a fresh program
    // starts light; each theme has its own shade of the button).
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::Light);
    ZorAuth::AuthConfig mainland;
    mainland.loginMethods = 0x26;
    ZorAuth::AuthConfig international;
    international.loginMethods = 0x1A;
    QTemporaryDir replicaData;
    international.loginDataDir = mainland.loginDataDir = replicaData.path();
    ZorAuth::init(ZorAuth::AuthCallback(), mainland, international);
    LoginWidget replica;
    replica.show();
    QVERIFY(QTest::qWaitForWindowExposed(&replica));
    const QImage replicaShot = replica.grab().toImage();
    QWidget *replicaButton = replica.findChild<QPushButton *>(QStringLiteral("btnSignInWithPassword"));
    const QRgb buttonColour =
        replicaShot.pixel(replicaButton->mapTo(&replica, QPoint(8, replicaButton->height() / 2)));
    const FormOffsets codeMode = offsetsIn(replica, buttonColour, false);
    const FormOffsets passwordMode = offsetsIn(replica, buttonColour, true);
    const ResetOffsets resetPage = resetOffsetsIn(replica, buttonColour);
    replica.hide();

    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display, accountPageFirst()));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    PatternWindow screen(display);
    QPoint button(-1, -1);
    QElapsedTimer wait;
    wait.start();
    while (button.x() < 0 && wait.elapsed() < zorTestCeiling(20000)) {
        waitWithEvents(200);
        button = findButton(screen.rootImage(), buttonColour);
    }
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(artifacts);
    if (button.x() < 0)
        screen.rootImage().save(QDir(artifacts).filePath(QStringLiteral("account-e2e-no-form.png")));
    QVERIFY2(button.x() >= 0, qPrintable(zorbel.log()));

    // Forgot the password: a code to the address, then a new password.
    click(display, button + codeMode.passwordSegment);
    waitWithEvents(600);
    button = findButton(screen.rootImage(), buttonColour);
    QVERIFY(button.x() >= 0);
    click(display, button + passwordMode.forgotPassword);
    waitWithEvents(800);
    QPoint resetButton = findButton(screen.rootImage(), buttonColour);
    QVERIFY(resetButton.x() >= 0);
    click(display, resetButton + resetPage.account);
    type(display, kEmail);
    waitWithEvents(300);
    click(display, resetButton + resetPage.sendCode);
    const auto requestsTo = [&server](const QByteArray &path) {
        QList<ZorTestHttpRequest> found;
        for (const ZorTestHttpRequest &request : server.requests()) {
            if (request.path() == "/auth3" + path)
                found.append(request);
        }
        return found;
    };
    wait.restart();
    while (requestsTo("/login/password/reset/send").isEmpty() && wait.elapsed() < zorTestCeiling(10000))
        waitWithEvents(200);
    screen.rootImage().save(QDir(artifacts).filePath(QStringLiteral("account-e2e-reset-code.png")));
    QCOMPARE(requestsTo("/login/password/reset/send").size(), 1);
    QCOMPARE(QJsonDocument::fromJson(requestsTo("/login/password/reset/send").first().body).object(),
             QJsonObject({{"account", kEmail}}));
    waitWithEvents(300);
    click(display, resetButton + resetPage.code);
    type(display, kResetCode);
    click(display, resetButton + resetPage.password);
    type(display, kNewPassword);
    click(display, resetButton + resetPage.confirm);
    type(display, kNewPassword);
    waitWithEvents(300);
    click(display, resetButton + QPoint(40, 8));
    wait.restart();
    while (requestsTo("/login/password/reset/verify").isEmpty() && wait.elapsed() < zorTestCeiling(10000))
        waitWithEvents(200);
    QCOMPARE(requestsTo("/login/password/reset/verify").size(), 1);
    const QString newDigest =
        QString::fromLatin1(QCryptographicHash::hash(kNewPassword.toUtf8(), QCryptographicHash::Sha1).toHex());
    QCOMPARE(QJsonDocument::fromJson(requestsTo("/login/password/reset/verify").first().body).object(),
             QJsonObject({{"sid", "e2e-reset-sess"}, {"account", kEmail}, {"verifyCode", kResetCode},
                          {"password", newDigest}}));
    QVERIFY(!requestsTo("/login/password/reset/verify").first().body.contains(kNewPassword.toUtf8()));

    // The sign-in form is back, in its code mode.
    waitWithEvents(800);
    button = findButton(screen.rootImage(), buttonColour);
    QVERIFY(button.x() >= 0);
    click(display, button + codeMode.passwordSegment);
    waitWithEvents(600);
    button = findButton(screen.rootImage(), buttonColour);
    QVERIFY(button.x() >= 0);
    click(display, button + passwordMode.account);
    type(display, kEmail);
    click(display, button + passwordMode.password);
    type(display, kPassword);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});

    // The account page replaces the form.
    wait.restart();
    while (findButton(screen.rootImage(), buttonColour).x() >= 0 && wait.elapsed() < zorTestCeiling(15000))
        waitWithEvents(200);
    waitWithEvents(500);
    screen.rootImage().save(QDir(artifacts).filePath(QStringLiteral("account-e2e-signed-in.png")));
    QVERIFY2(findButton(screen.rootImage(), buttonColour).x() < 0, qPrintable(zorbel.log()));

    QList<ZorTestHttpRequest> signIns;
    for (const ZorTestHttpRequest &request : server.requests()) {
        if (request.path() == "/auth3/login/password")
            signIns.append(request);
    }
    QCOMPARE(signIns.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(signIns.first().body).object();
    QCOMPARE(body.value("account").toString(), kEmail);
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(kPassword.toUtf8(), QCryptographicHash::Sha1).toHex());
    QCOMPARE(body.value("password").toString(), digest);
    QVERIFY(!signIns.first().body.contains(kPassword.toUtf8()));

    const QString sealed = zorbel.home() + QStringLiteral("/data/Zorbel/LoginDataG.bin2");
    ZOR_TRY_VERIFY(QFileInfo::exists(sealed));
    QCOMPARE(QFileInfo(sealed).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                                 | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    const QString log = zorbel.log(-1);
    QVERIFY(!log.isEmpty());
    for (const QString &secret : {kEmail, kPassword, digest, kNewPassword, newDigest, kResetCode,
                                  QStringLiteral("e2e-reset-sess"), QStringLiteral("e2e-access"),
                                  QStringLiteral("e2e-refresh")})
        QVERIFY2(!log.contains(secret), qPrintable(secret));

    // A new start finds the login and opens on the account page again.
    zorbel.killNow();
    server.clearRequests();
    QVERIFY(zorbel.start(display, accountPageFirst()));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    bool profileFetched = false;
    wait.restart();
    while (!profileFetched && wait.elapsed() < zorTestCeiling(15000)) {
        waitWithEvents(200);
        for (const ZorTestHttpRequest &request : server.requests())
            profileFetched = profileFetched
                || (request.path() == "/auth3/info/userinfo" && request.header("authorization") == "Bearer e2e-access");
    }
    QVERIFY(profileFetched);
    waitWithEvents(1500);
    const QImage restarted = screen.rootImage();
    restarted.save(QDir(artifacts).filePath(QStringLiteral("account-e2e-restarted.png")));
    QVERIFY(findButton(restarted, buttonColour).x() < 0);
}

QTEST_MAIN(TestAccountX11)
#include "test_account_x11.moc"
