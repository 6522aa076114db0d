// Account creation, password reset, the verification pages, the binding
// dialogs, account deletion and the phone-or-e-mail code form, against the
// local HTTP server as the account service.

#include "binddialogs_p.h"
#include "createaccountwidget_p.h"
#include "deleteaccountdialog_p.h"
#include "loginbindphonewidget_p.h"
#include "loginwidget_p.h"
#include "phoneemailwidget_p.h"
#include "resetpasswordwidget_p.h"
#include "signinwidget_p.h"
#include "userpagewidgetglobal_p.h"
#include "verifywidgets_p.h"
#include "zorauthapplication.h"
#include "zorauthwindowsenv.h"
#include "zordialoganswer.h"
#include "zoriconbutton.h"
#include "zorlogcapture.h"
#include "zorpixelratio.h"
#include "zortesttime.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using ZorAuth::Application;

namespace {
const char kVerifySession[] = "verify-sess-55";

QString digestOf(const char *password)
{
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray(password), QCryptographicHash::Sha1).toHex());
}

class UnknownOperationDialog : public ZorAuth::BindFlowDialog
{
public:
    UnknownOperationDialog()
        : BindFlowDialog(QStringLiteral("BindEmailDialog"), Fit::Fixed, nullptr)
    {
        addPage(new QWidget(this));
        finishSetup();
    }
    void run() { perform({QStringLiteral("NoSuchEndpoint"), "Working...", "Done", "Failed", nullptr}, {}); }
};

QString generalError(QWidget *page)
{
    QLabel *label = child<QLabel>(page, "lblErrorLabel");
    return label->isVisibleTo(page) ? label->text() : QString();
}
} // namespace

class TestZorAuthAccountFlows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // account creation
    void createAccountChecks_data();
    void createAccountChecks();
    void createAccountSendsDigest();
    void createAccountReplies_data();
    void createAccountReplies();
    void createCodeReplies_data();
    void createCodeReplies();
    void lateCodeReplyAfterEditIgnored_data();
    void lateCodeReplyAfterEditIgnored();
    void getCodeInactiveWhileSending();
    void signInLinksOpenPages();

    // password reset
    void resetNeedsCodeFirst();
    void resetReplies_data();
    void resetReplies();
    void resetSessionEndsWithAccountEdit();
    void resetDialog();

    // verification pages
    void oldPhoneCountdown();
    void newPhoneCountdownAndBinding();
    void emailChecksTheAddressTheCodeWentTo();
    void verifyReplies_data();
    void verifyReplies();
    void wechatPolling_data();
    void wechatPolling();

    // binding dialogs and the account page
    void bindButtonChoice_data();
    void bindButtonChoice();
    void phoneFirstRefusesDialog();
    void bindResults_data();
    void bindResults();
    void bindPhoneDialogFlow();
    void escapeWhileInProgressRejects();
    void unregisteredOperationEndsWait();

    // deletion
    void deletionReplies_data();
    void deletionReplies();
    void deletionFromAccountPage();
    void deletionVerifiesBy_data();
    void deletionVerifiesBy();

    // the phone-or-e-mail code form
    void phoneEmailAccounts_data();
    void phoneEmailAccounts();
    void phoneEmailCountdown();

    void logsHoldNoSecrets();

private:
    CreateAccountWidget *createPage();
    void getCreateCode(CreateAccountWidget *page);
    void signIn(const QJsonObject &user = QJsonObject());

    QTemporaryDir m_dir;
    ZorAccountService m_service;
    std::unique_ptr<ZorLogCapture> m_log;
    QList<QPointer<QWidget>> m_widgets;
};

void TestZorAuthAccountFlows::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("ZorbelTests"));
    QCoreApplication::setApplicationName(QStringLiteral("test_zorauthaccountflows"));
    QVERIFY(m_service.start(m_dir));
    m_log = std::make_unique<ZorLogCapture>();
}

void TestZorAuthAccountFlows::init()
{
    m_service.reset();
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
    Application::instance()->clearLoginInfo();
}

void TestZorAuthAccountFlows::cleanup()
{
    for (const QPointer<QWidget> &widget : qAsConst(m_widgets))
        delete widget.data();
    m_widgets.clear();
}

void TestZorAuthAccountFlows::cleanupTestCase()
{
    Application::instance()->clearLoginInfo();
}

void TestZorAuthAccountFlows::signIn(const QJsonObject &user)
{
    QJsonObject info = zorLoginInfo();
    if (!user.isEmpty()) {
        QJsonObject merged = info.value("userInfo").toObject();
        for (auto it = user.begin(); it != user.end(); ++it)
            merged.insert(it.key(), it.value());
        info.insert("userInfo", merged);
    }
    QVERIFY(Application::instance()->onReceiveLoginInfo(info));
}

CreateAccountWidget *TestZorAuthAccountFlows::createPage()
{
    auto *page = new CreateAccountWidget;
    m_widgets.append(page);
    page->show();
    return page;
}

void TestZorAuthAccountFlows::getCreateCode(CreateAccountWidget *page)
{
    m_service.answer("/login/code/send", {{"session_id", kSessionId}, {"expireTimeS", 300}});
    child<QLineEdit>(page, "edtAccount")->setText(kEmail);
    page->onSendCodeClicked();
    ZOR_TRY_COMPARE(page->sessionId(), QString(kSessionId));
}

void TestZorAuthAccountFlows::createAccountChecks_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");

    QTest::newRow("phone refused abroad") << "intl" << "13912345678" << "" << "" << "" << "lblAccountError"
                                          << "Must be a valid email address";
    QTest::newRow("phone accepted in cn") << "cn" << "13912345678" << "" << "" << "" << "lblAccountError" << "";
    QTest::newRow("one-letter domain end") << "intl" << "a@b.c" << "" << "" << "" << "lblAccountError"
                                           << "Must be a valid email address";
    QTest::newRow("two-letter domain end") << "intl" << "a@b.co" << "" << "" << "" << "lblAccountError" << "";
    QTest::newRow("leading space") << "intl" << " a@b.co" << "" << "" << "" << "lblAccountError"
                                   << "Must be a valid email address";
    QTest::newRow("short password") << "intl" << kEmail << "1234567" << "" << "" << "lblPasswordError"
                                    << "Must be at least 8 characters";
    QTest::newRow("passwords differ") << "intl" << kEmail << "abcdefgh" << "abcdefgx" << "" << "lblConfirmPasswordError"
                                      << "Passwords do not match";
    QTest::newRow("six zeros") << "intl" << kEmail << "" << "" << "000000" << "lblCodeError" << "Must be 6 digits";
    QTest::newRow("000123") << "intl" << kEmail << "" << "" << "000123" << "lblCodeError" << "";
}

void TestZorAuthAccountFlows::createAccountChecks()
{
    QFETCH(QString, region);
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, code);
    QFETCH(QString, field);
    QFETCH(QString, message);
    ZorMetaDataClass::instance()->applyRegion(region == "cn" ? ZorMetaDataClass::MainlandChina
                                                             : ZorMetaDataClass::International);
    CreateAccountWidget *page = createPage();
    QCOMPARE(child<QLabel>(page, "lblAccount")->text(), region == "cn" ? QString("Email/Phone") : QString("Email"));
    child<QLineEdit>(page, "edtAccount")->setText(account);
    QMetaObject::invokeMethod(page, "onAccountFocusLost");
    child<QLineEdit>(page, "edtPassword")->setText(password);
    QMetaObject::invokeMethod(page, "onPasswordFocusLost");
    child<QLineEdit>(page, "edtConfirmPassword")->setText(confirm);
    QMetaObject::invokeMethod(page, "onConfirmPasswordFocusLost");
    child<QLineEdit>(page, "edtVerificationCode")->setText(code);
    QMetaObject::invokeMethod(page, "onCodeFocusLost");
    auto *label = child<QLabel>(page, qPrintable(field));
    QCOMPARE(label->isVisibleTo(page) ? label->text() : QString(), message);
    // Without a code for this account nothing can be created.
    QVERIFY(!child<QPushButton>(page, "btnCreateAccount")->isEnabled());
}

void TestZorAuthAccountFlows::createAccountSendsDigest()
{
    CreateAccountWidget *page = createPage();
    getCreateCode(page);
    QCOMPARE(bodyOf(m_service.requestsTo("/login/code/send").first()),
             QJsonObject({{"account", kEmail}, {"isregister", true}}));
    QVERIFY(child<QLabel>(page, "lblSendCode")->text().contains("Resend (60)"));
    child<QLineEdit>(page, "edtVerificationCode")->setText(kCode);
    child<QLineEdit>(page, "edtPassword")->setText(kPassword);
    child<QLineEdit>(page, "edtConfirmPassword")->setText(kPassword);
    auto *create = child<QPushButton>(page, "btnCreateAccount");
    QVERIFY(create->isEnabled());
    m_service.answer("/login/code/verify", {{"state", 2}, {"loginInfo", zorLoginInfo()}});
    QSignalSpy success(page, &CreateAccountWidget::sigCreateAccountSuccess);
    create->click();
    QCOMPARE(create->text(), QString("Creating account..."));
    QVERIFY(!child<QLineEdit>(page, "edtPassword")->isEnabled());
    ZOR_TRY_COMPARE(success.count(), 1);
    const QJsonObject body = bodyOf(m_service.requestsTo("/login/code/verify").first());
    QCOMPARE(body.value("registerPassword").toString(), digestOf(kPassword));
    QCOMPARE(body.value("registerPassword").toString().size(), 40);
    QCOMPARE(body.value("sid").toString(), QString(kSessionId));
    QCOMPARE(body.value("verifyCode").toString(), QString(kCode));
    QVERIFY(body.value("osinfo").isObject());
    QVERIFY(!m_service.requestsTo("/login/code/verify").first().body.contains(kPassword));
}

void TestZorAuthAccountFlows::createAccountReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("bindPage");
    QTest::addColumn<bool>("success");
    const QByteArray loginInfo = QJsonDocument(zorLoginInfo()).toJson(QJsonDocument::Compact);
    QTest::newRow("needBindPhone beats 2") << QByteArray("{\"state\":2,\"needBindPhone\":true,\"loginInfo\":" + loginInfo + "}")
                                           << "" << true << false;
    QTest::newRow("2 without loginInfo") << QByteArray("{\"state\":2}") << "Account creation failed. Please try again."
                                         << false << false;
    QTest::newRow("4") << QByteArray("{\"state\":4}") << "Invalid verification code" << false << false;
    QTest::newRow("7") << QByteArray("{\"state\":7}") << "Account already exists. Please try signing in instead."
                       << false << false;
    QTest::newRow("8") << QByteArray("{\"state\":8}") << "Password is too simple. Please use a stronger password."
                       << false << false;
    QTest::newRow("not JSON") << QByteArray("<html>") << "Account creation failed. Please try again." << false << false;
}

void TestZorAuthAccountFlows::createAccountReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    QFETCH(bool, bindPage);
    QFETCH(bool, success);
    CreateAccountWidget *page = createPage();
    getCreateCode(page);
    child<QLineEdit>(page, "edtVerificationCode")->setText(kCode);
    child<QLineEdit>(page, "edtPassword")->setText(kPassword);
    child<QLineEdit>(page, "edtConfirmPassword")->setText(kPassword);
    m_service.answerRaw("/login/code/verify", reply);
    QSignalSpy created(page, &CreateAccountWidget::sigCreateAccountSuccess);
    page->onCreateAccountClicked();
    ZOR_TRY_COMPARE(m_service.requestsTo("/login/code/verify").size(), 1);
    auto *create = child<QPushButton>(page, "btnCreateAccount");
    ZOR_TRY_COMPARE(create->text(), QString("Create account"));
    QCOMPARE(generalError(page), message);
    QCOMPARE(child<QWidget>(page, "widLoginBindPhone")->isVisibleTo(page), bindPage);
    QCOMPARE(child<QWidget>(page, "widAccountInputs")->isVisibleTo(page), !bindPage);
    QCOMPARE(created.count(), success ? 1 : 0);
    if (!bindPage) {
        // The session and its countdown stay for another try.
        QCOMPARE(page->sessionId(), QString(kSessionId));
        QVERIFY(create->isEnabled());
    }
}

void TestZorAuthAccountFlows::createCodeReplies_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("create: 6") << QByteArray("/login/code/send") << QByteArray("{\"state\":6}")
                               << "Sending too frequently. Please wait a moment and try again.";
    QTest::newRow("create: 7") << QByteArray("/login/code/send") << QByteArray("{\"state\":7}")
                               << "Account already exists. Please try signing in instead.";
    QTest::newRow("create: no expireTimeS") << QByteArray("/login/code/send") << QByteArray("{\"session_id\":\"s\"}")
                                            << "Failed to send verification code. Please try again.";
    QTest::newRow("reset: 6") << QByteArray("/login/password/reset/send") << QByteArray("{\"state\":6}")
                              << "Sending too frequently. Please wait a moment and try again.";
    QTest::newRow("reset: 9") << QByteArray("/login/password/reset/send") << QByteArray("{\"state\":9}")
                              << "Account not found. Please check your email or phone number.";
    QTest::newRow("reset: no expireTimeS") << QByteArray("/login/password/reset/send")
                                           << QByteArray("{\"session_id\":\"s\"}")
                                           << "Failed to send verification code. Please try again.";
    QTest::newRow("reset: error member") << QByteArray("/login/password/reset/send")
                                         << QByteArray("{\"error\":\"Service busy\"}") << "Service busy";
}

void TestZorAuthAccountFlows::createCodeReplies()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    ZorAuth::AccountCodePage *page = nullptr;
    if (path == "/login/code/send")
        page = new CreateAccountWidget;
    else
        page = new ResetPasswordWidget;
    m_widgets.append(page);
    page->show();
    m_service.answerRaw(path, reply);
    child<QLineEdit>(page, "edtAccount")->setText(kEmail);
    page->onSendCodeClicked();
    ZOR_TRY_COMPARE(generalError(page), message);
    QVERIFY(page->sessionId().isEmpty());
    QCOMPARE(page->countdown(), 0);
    // The link is offered again at once.
    auto *sendCode = child<QLabel>(page, "lblSendCode");
    QVERIFY(sendCode->isEnabled());
    QVERIFY(sendCode->text().contains("Get code"));
}

void TestZorAuthAccountFlows::lateCodeReplyAfterEditIgnored_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("create") << "create";
    QTest::newRow("reset") << "reset";
    QTest::newRow("new phone") << "newphone";
}

void TestZorAuthAccountFlows::lateCodeReplyAfterEditIgnored()
{
    QFETCH(QString, page);
    const QJsonObject sent{{"session_id", kSessionId}, {"expireTimeS", 300}};
    QWidget *widget = nullptr;
    QLineEdit *account = nullptr;
    std::function<QString()> session;
    std::function<void()> send;
    QByteArray path;
    if (page == "newphone") {
        signIn();
        auto *phone = new VerifyNewPhoneWidget;
        widget = phone;
        account = child<QLineEdit>(phone, "edtNewPhone");
        account->setText("13800001111");
        session = [phone] { return phone->sessionId(); };
        send = [phone] { phone->onSendCodeClicked(); };
        path = "/verify/send";
        m_service.answer(path, {{"session_id", kSessionId}});
    } else {
        ZorAuth::AccountCodePage *codePage = nullptr;
        if (page == "create")
            codePage = new CreateAccountWidget;
        else
            codePage = new ResetPasswordWidget;
        widget = codePage;
        account = child<QLineEdit>(codePage, "edtAccount");
        account->setText(kEmail);
        session = [codePage] { return codePage->sessionId(); };
        send = [codePage] { codePage->onSendCodeClicked(); };
        path = page == "create" ? "/login/code/send" : "/login/password/reset/send";
        m_service.answer(path, sent);
    }
    m_widgets.append(widget);
    widget->show();
    send();
    // The edit lands before the reply does.
    account->setText(page == "newphone" ? QStringLiteral("13800002222") : account->text() + "x");
    ZOR_TRY_COMPARE(m_service.requestsTo(path).size(), 1);
    // A pause: the reply that lands after the edit starts no session.
    zorTestPause(300);
    QVERIFY(session().isEmpty());
}

void TestZorAuthAccountFlows::getCodeInactiveWhileSending()
{
    m_service.hang("/login/password/reset/send");
    auto *page = new ResetPasswordWidget;
    m_widgets.append(page);
    page->show();
    auto *account = child<QLineEdit>(page, "edtAccount");
    account->setText(kEmail);
    page->onSendCodeClicked();
    auto *sendCode = child<QLabel>(page, "lblSendCode");
    QVERIFY(sendCode->text().contains("Sending..."));
    // Field changes while the request runs do not offer a second code.
    child<QLineEdit>(page, "edtPassword")->setText("abc");
    QVERIFY(!sendCode->isEnabled());
    page->onSendCodeClicked();
    ZOR_TRY_COMPARE(m_service.requestsTo("/login/password/reset/send").size(), 1);
    // A pause: no second request follows.
    zorTestPause(100);
    QCOMPARE(m_service.requestsTo("/login/password/reset/send").size(), 1);
}

void TestZorAuthAccountFlows::signInLinksOpenPages()
{
    auto *host = new LoginWidget;
    m_widgets.append(host);
    host->show();
    auto *signInPage = qobject_cast<SignInWidget *>(host->mainWidget());
    QVERIFY(signInPage);
    signInPage->setSignInType(SignInWidget::Password);
    QVERIFY(child<QLabel>(signInPage, "lblForgotPass")->isVisibleTo(signInPage));
    QVERIFY(child<QLabel>(signInPage, "lblCreteAccount")->isVisibleTo(signInPage));
    emit signInPage->sigForgotPassword();
    QVERIFY(qobject_cast<ResetPasswordWidget *>(host->mainWidget()));
    QVERIFY(!child<QLabel>(host, "lblRegion")->isVisibleTo(host));
    emit qobject_cast<ResetPasswordWidget *>(host->mainWidget())->sigBackToSignIn();
    QVERIFY(qobject_cast<SignInWidget *>(host->mainWidget()));
    emit qobject_cast<SignInWidget *>(host->mainWidget())->sigCreateAccount();
    auto *create = qobject_cast<CreateAccountWidget *>(host->mainWidget());
    QVERIFY(create);
    QVERIFY(child<QLabel>(host, "lblRegion")->isVisibleTo(host));
    // A created account is signed in through the host.
    emit create->sigCreateAccountSuccess(zorLoginInfo());
    QVERIFY(Application::instance()->isLogined());
    QVERIFY(qobject_cast<SignInWidget *>(host->mainWidget()));
}

void TestZorAuthAccountFlows::resetNeedsCodeFirst()
{
    auto *page = new ResetPasswordWidget;
    m_widgets.append(page);
    page->show();
    child<QLineEdit>(page, "edtAccount")->setText(kEmail);
    child<QLineEdit>(page, "edtVerificationCode")->setText(kCode);
    child<QLineEdit>(page, "edtPassword")->setText(kPassword);
    child<QLineEdit>(page, "edtConfirmPassword")->setText(kPassword);
    auto *reset = child<QPushButton>(page, "btnResetPassword");
    QVERIFY(reset->isEnabled());
    reset->click();
    QCOMPARE(generalError(page), QString("Please send verification code first"));
    QVERIFY(m_service.requestsTo("/login/password/reset/verify").isEmpty());
}

void TestZorAuthAccountFlows::resetReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("success");
    QTest::newRow("2") << QByteArray("{\"state\":2}") << "" << true;
    QTest::newRow("4") << QByteArray("{\"state\":4}") << "Invalid verification code" << false;
    QTest::newRow("8") << QByteArray("{\"state\":8}") << "Password is too simple. Please use a stronger password." << false;
    QTest::newRow("no state") << QByteArray("{}") << "Password reset failed. Please try again." << false;
    QTest::newRow("error member") << QByteArray("{\"error\":\"Code expired\"}") << "Code expired" << false;
}

void TestZorAuthAccountFlows::resetReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    QFETCH(bool, success);
    auto *page = new ResetPasswordWidget;
    m_widgets.append(page);
    page->show();
    m_service.answer("/login/password/reset/send", {{"session_id", kSessionId}, {"expireTimeS", 1}});
    m_service.answerRaw("/login/password/reset/verify", reply);
    child<QLineEdit>(page, "edtAccount")->setText(kEmail);
    page->onSendCodeClicked();
    ZOR_TRY_COMPARE(page->sessionId(), QString(kSessionId));
    QCOMPARE(bodyOf(m_service.requestsTo("/login/password/reset/send").first()), QJsonObject({{"account", kEmail}}));
    child<QLineEdit>(page, "edtVerificationCode")->setText(kCode);
    child<QLineEdit>(page, "edtPassword")->setText(kPassword);
    child<QLineEdit>(page, "edtConfirmPassword")->setText(kPassword);
    QSignalSpy done(page, &ResetPasswordWidget::sigResetPasswordSuccess);
    page->onResetPasswordClicked();
    auto *reset = child<QPushButton>(page, "btnResetPassword");
    QCOMPARE(reset->text(), QString("Resetting password..."));
    ZOR_TRY_COMPARE(m_service.requestsTo("/login/password/reset/verify").size(), 1);
    ZOR_TRY_VERIFY(done.count() == 1 || reset->isEnabled());
    QCOMPARE(done.count(), success ? 1 : 0);
    QCOMPARE(generalError(page), message);
    QCOMPARE(reset->isEnabled(), !success);
    const QJsonObject body = bodyOf(m_service.requestsTo("/login/password/reset/verify").first());
    QCOMPARE(body, QJsonObject({{"sid", kSessionId}, {"account", kEmail}, {"verifyCode", kCode},
                                {"password", digestOf(kPassword)}}));
}

void TestZorAuthAccountFlows::resetSessionEndsWithAccountEdit()
{
    auto *page = new ResetPasswordWidget;
    m_widgets.append(page);
    page->show();
    m_service.answer("/login/password/reset/send", {{"session_id", kSessionId}, {"expireTimeS", 1}});
    auto *account = child<QLineEdit>(page, "edtAccount");
    account->setText(kEmail);
    page->onSendCodeClicked();
    ZOR_TRY_COMPARE(page->sessionId(), QString(kSessionId));
    QCOMPARE(page->countdown(), 60);
    // The code went to the old address: a new one needs its own code.
    account->setText(QStringLiteral("other@example.org"));
    QVERIFY(page->sessionId().isEmpty());
    QCOMPARE(page->countdown(), 0);
    QVERIFY(child<QLabel>(page, "lblSendCode")->isEnabled());
}

void TestZorAuthAccountFlows::resetDialog()
{
    auto *dialog = new ResetPasswordDialog;
    m_widgets.append(dialog);
    dialog->setAccount(QStringLiteral("13912345678"));
    dialog->setSignInWidgetVisible(false);
    dialog->show();
    auto *account = child<QLineEdit>(dialog, "edtAccount");
    QVERIFY(account->isReadOnly());
    QCOMPARE(account->text(), QString("13912345678"));
    QVERIFY(!child<QLabel>(dialog, "lblBackToSignIn")->isVisibleTo(dialog));
    // An account the region does not take leaves "Get code" inactive.
    QVERIFY(!child<QLabel>(dialog, "lblSendCode")->isEnabled());
    const double ratio = dialog->pixelRatio();
    QCOMPARE(dialog->width(), int(400 * ratio) + 2 * int(24 * ratio));
    ZorIconButton *close = dialog->closeButton();
    QCOMPARE(close->geometry(), QRect(int(int(400 * ratio) + int(24 * ratio) - int(32 * ratio) - 12 * ratio),
                                      int(int(24 * ratio) + 12 * ratio), int(32 * ratio), int(32 * ratio)));
    emit dialog->resetPage()->sigResetPasswordSuccess();
    QCOMPARE(dialog->stack()->currentIndex(), 1);
    QCOMPARE(dialog->width(), int(400 * ratio) + 2 * int(24 * ratio));
    QSignalSpy finished(dialog, &QDialog::finished);
    child<QPushButton>(dialog, "btnReturn")->click();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

void TestZorAuthAccountFlows::oldPhoneCountdown()
{
    signIn();
    m_service.answer("/verify/send", {{"session_id", kVerifySession}});
    auto *page = new VerifyOldPhoneWidget;
    m_widgets.append(page);
    page->setVerifyFor(QStringLiteral("DeleteAccount"));
    page->show();
    QCOMPARE(child<QLineEdit>(page, "edtOldPhone")->text(), QString("13912345678"));
    auto *send = child<QPushButton>(page, "btnSendCode");
    send->click();
    QCOMPARE(send->text(), QString("Sending..."));
    ZOR_TRY_COMPARE(send->text(), QString("Resend (59)"));
    QCOMPARE(bodyOf(m_service.requestsTo("/verify/send").first()),
             QJsonObject({{"verifyFor", "DeleteAccount"}, {"verifyType", "Phone"}, {"account", "13912345678"}}));
    page->onSendCodeClicked();
    for (int i = 0; i < 59; ++i)
        page->updateCountdown();
    QCOMPARE(send->text(), QString("Resend (0)"));
    QVERIFY(!send->isEnabled());
    page->updateCountdown();
    QCOMPARE(send->text(), QString("Get Code"));
    QVERIFY(send->isEnabled());
    QCOMPARE(m_service.requestsTo("/verify/send").size(), 1);
}

void TestZorAuthAccountFlows::newPhoneCountdownAndBinding()
{
    signIn();
    m_service.answer("/verify/send", {{"session_id", "new-sess"}});
    m_service.answer("/verify/verifyCode", {{"state", 2}});
    m_service.answer("/bind/phone", {{"state", 2}});
    auto *page = new VerifyNewPhoneWidget;
    m_widgets.append(page);
    page->setOldVerifySession(QStringLiteral("old-sess"));
    page->show();
    auto *send = child<QPushButton>(page, "btnSendCode");
    QVERIFY(!send->isEnabled());
    auto *phone = child<QLineEdit>(page, "edtNewPhone");
    phone->setText("13912345678");
    page->onSendCodeClicked();
    QCOMPARE(child<QLabel>(page, "lblError")->text(), QString("New phone number cannot be the same as current phone number"));
    phone->setText("13800001111");
    QVERIFY(send->isEnabled());
    send->click();
    ZOR_TRY_COMPARE(send->text(), QString("Resend (60s)"));
    for (int i = 0; i < 59; ++i)
        page->updateCountdown();
    QCOMPARE(send->text(), QString("Resend (1s)"));
    page->updateCountdown();
    QCOMPARE(send->text(), QString("Get Code"));
    child<QLineEdit>(page, "edtVerifyCode")->setText(kCode);
    QSignalSpy completed(page, &VerifyNewPhoneWidget::verificationCompleted);
    child<QPushButton>(page, "btnBind")->click();
    ZOR_TRY_COMPARE(completed.count(), 1);
    QCOMPARE(completed.first().first().toString(), QString("new-sess"));
    QCOMPARE(bodyOf(m_service.requestsTo("/bind/phone").first()),
             QJsonObject({{"verifySessionOld", "old-sess"}, {"verifySessionNew", "new-sess"}}));
    QCOMPARE(page->getPhoneNumber(), QString("13800001111"));
}

void TestZorAuthAccountFlows::emailChecksTheAddressTheCodeWentTo()
{
    signIn();
    m_service.answer("/verify/send", {{"session_id", kVerifySession}});
    m_service.answer("/verify/verifyCode", {{"state", 2}});
    auto *page = new VerifyNewEmailWidget;
    m_widgets.append(page);
    page->show();
    auto *email = child<QLineEdit>(page, "edtEmail");
    email->setText(kEmail);
    page->onSendCodeClicked();
    ZOR_TRY_COMPARE(page->sessionId(), QString(kVerifySession));
    // Another address has no code: its check is refused before any request.
    email->setText(QStringLiteral("other@example.org"));
    child<QLineEdit>(page, "edtVerifyCode")->setText(kCode);
    page->onVerifyClicked();
    QCOMPARE(child<QLabel>(page, "lblError")->text(), QString("Please get verification code first"));
    email->setText(kEmail);
    page->onSendCodeClicked(); // the countdown still runs: nothing is sent
    QCOMPARE(m_service.requestsTo("/verify/send").size(), 1);
}

void TestZorAuthAccountFlows::verifyReplies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("old phone: 3") << "old" << QByteArray("{\"state\":3}") << "Session timeout";
    QTest::newRow("old phone: 4") << "old" << QByteArray("{\"state\":4}") << "Verification failed";
    QTest::newRow("old phone: no state") << "old" << QByteArray("{}") << "Network error";
    QTest::newRow("e-mail: 7") << "email" << QByteArray("{\"state\":7}") << "Account already registered";
    QTest::newRow("e-mail: no state") << "email" << QByteArray("{}") << "Network error";
    QTest::newRow("new phone: no state") << "new" << QByteArray("{}") << "Verification failed";
    QTest::newRow("error member") << "old" << QByteArray("{\"error\":\"Too many tries\"}") << "Too many tries";
}

void TestZorAuthAccountFlows::verifyReplies()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    signIn();
    m_service.answer("/verify/send", {{"session_id", kVerifySession}});
    m_service.answerRaw("/verify/verifyCode", reply);
    ZorAuth::CodeVerifyWidget *page = nullptr;
    if (kind == "old") {
        page = new VerifyOldPhoneWidget;
    } else if (kind == "email") {
        page = new VerifyEmailWidget;
        child<QLineEdit>(page, "edtEmail")->setText(kEmail);
    } else {
        page = new VerifyNewPhoneWidget;
        child<QLineEdit>(page, "edtNewPhone")->setText("13800001111");
    }
    m_widgets.append(page);
    page->show();
    page->onSendCodeClicked();
    ZOR_TRY_COMPARE(page->sessionId(), QString(kVerifySession));
    child<QLineEdit>(page, "edtVerifyCode")->setText(kCode);
    QSignalSpy completed(page, &ZorAuth::CodeVerifyWidget::verificationCompleted);
    page->onVerifyClicked();
    auto *error = child<QLabel>(page, "lblError");
    ZOR_TRY_VERIFY(error->isVisibleTo(page));
    QCOMPARE(error->text(), message);
    QCOMPARE(completed.count(), 0);
    const QJsonObject body = bodyOf(m_service.requestsTo("/verify/verifyCode").first());
    QCOMPARE(body.value("sessionID").toString(), QString(kVerifySession));
    QCOMPARE(body.value("verifyCode").toString(), QString(kCode));
}

void TestZorAuthAccountFlows::wechatPolling_data()
{
    QTest::addColumn<QList<QByteArray>>("polls");
    QTest::addColumn<int>("completed");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("messageBox");
    QTest::newRow("0, 1, 2") << QList<QByteArray>{"{\"state\":0}", "{\"state\":1}", "{\"state\":2}"} << 1 << ""
                             << false;
    QTest::newRow("17") << QList<QByteArray>{"{\"state\":17}"} << 0 << "WeChat account does not match" << true;
    QTest::newRow("unknown state") << QList<QByteArray>{"{\"state\":5}"} << 0 << "Failed to verify" << false;
    QTest::newRow("no state") << QList<QByteArray>{"{}"} << 0 << "Failed to verify" << false;
}

void TestZorAuthAccountFlows::wechatPolling()
{
    QFETCH(QList<QByteArray>, polls);
    QFETCH(int, completed);
    QFETCH(QString, failure);
    QFETCH(bool, messageBox);
    signIn();
    m_service.answer("/verify/wx/new", {{"qrcode", "https://example.org/qr/abc"}, {"session_id", "wx-sess"}});
    m_service.answerInTurn("/verify/wx/check", polls);
    auto *page = new VerifyWechatWidget;
    m_widgets.append(page);
    page->setVerifyFor(QStringLiteral("BindWxVey"));
    page->show();
    QSignalSpy done(page, &VerifyWechatWidget::verificationCompleted);
    QSignalSpy failed(page, &VerifyWechatWidget::verificationFailed);
    bool boxShown = false;
    if (messageBox)
        zorAnswerNextDialog([&boxShown](QDialog *box) {
            boxShown = true;
            box->accept();
        });
    ZOR_TRY_VERIFY_WITH_TIMEOUT(done.count() + failed.count() > 0, 10000);
    QCOMPARE(done.count(), completed);
    QCOMPARE(failed.isEmpty() ? QString() : failed.first().first().toString(), failure);
    QCOMPARE(boxShown, messageBox);
    QCOMPARE(bodyOf(m_service.requestsTo("/verify/wx/new").first()), QJsonObject({{"verifyFor", "BindWxVey"}}));
    QCOMPARE(bodyOf(m_service.requestsTo("/verify/wx/check").first()),
             QJsonObject({{"sessionID", "wx-sess"}, {"verifyFor", "BindWxVey"}}));
    if (polls.size() == 3) {
        QCOMPARE(done.first().first().toString(), QString("wx-sess"));
        QCOMPARE(child<QLabel>(page, "lblInstruction")->text(), QString("Please confirm in WeChat"));
    }
    QVERIFY(!page->pollTimer()->isActive());
}

void TestZorAuthAccountFlows::bindButtonChoice_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("phone, none") << "cn" << int(ZorAuth::BindButton::Phone) << "" << "BindPhoneDialog";
    QTest::newRow("phone, bound") << "cn" << int(ZorAuth::BindButton::Phone) << "139****5678" << "BindPhoneDialog";
    QTest::newRow("cn e-mail, none") << "cn" << int(ZorAuth::BindButton::Email) << "" << "BindEmailDialog";
    QTest::newRow("cn e-mail, bound") << "cn" << int(ZorAuth::BindButton::Email) << "rob*****@example.org"
                                      << "UnBindEmailDialog";
    QTest::newRow("intl e-mail, none") << "intl" << int(ZorAuth::BindButton::Email) << "" << "ChangeEmailDialog";
    QTest::newRow("intl e-mail, bound") << "intl" << int(ZorAuth::BindButton::Email) << "rob*****@example.org"
                                        << "ChangeEmailDialog";
    QTest::newRow("wechat, none") << "cn" << int(ZorAuth::BindButton::Wechat) << "" << "BingWechatDialog";
    QTest::newRow("wechat, bound") << "cn" << int(ZorAuth::BindButton::Wechat) << "robin_wx" << "UnBingWechatDialog";
}

void TestZorAuthAccountFlows::bindButtonChoice()
{
    QFETCH(QString, region);
    QFETCH(int, type);
    QFETCH(QString, content);
    QFETCH(QString, dialog);
    ZorMetaDataClass::instance()->applyRegion(region == "cn" ? ZorMetaDataClass::MainlandChina
                                                             : ZorMetaDataClass::International);
    signIn();
    auto *button = new ZorAuth::BindButton;
    m_widgets.append(button);
    button->setContent(ZorAuth::BindButton::BindType(type), content);
    QCOMPARE(button->createBindDialog()->objectName(), dialog);
    QString opened;
    zorAnswerNextDialog([&opened](QDialog *shown) {
        opened = shown->objectName();
        shown->reject();
    });
    button->openBindDialog();
    QCOMPARE(opened, dialog);
}

void TestZorAuthAccountFlows::phoneFirstRefusesDialog()
{
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::MainlandChina);
    signIn({{"phone", ""}});
    auto *button = new ZorAuth::BindButton;
    m_widgets.append(button);
    button->setContent(ZorAuth::BindButton::Wechat, QString());
    QString title;
    zorAnswerNextDialog([&title](QDialog *box) {
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text() == QLatin1String("Please bind mobile number first"))
                title = label->text();
        }
        box->reject();
    });
    QVERIFY(!button->checkPhoneBind());
    QCOMPARE(title, QString("Please bind mobile number first"));
    button->setContent(ZorAuth::BindButton::Phone, QString());
    QVERIFY(button->checkPhoneBind());
}

void TestZorAuthAccountFlows::bindResults_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("state 2") << QByteArray("{\"state\":2}") << int(BindStatusWidget::Success) << "Email successfully bound";
    QTest::newRow("state \"2\"") << QByteArray("{\"state\":\"2\"}") << int(BindStatusWidget::Failed)
                                 << "Failed to bind email";
    QTest::newRow("state 3") << QByteArray("{\"state\":3}") << int(BindStatusWidget::Failed) << "Failed to bind email";
    QTest::newRow("empty") << QByteArray("{}") << int(BindStatusWidget::Failed) << "Failed to bind email";
    QTest::newRow("not JSON") << QByteArray("oops") << int(BindStatusWidget::Failed) << "Failed to bind email";
    QTest::newRow("error member") << QByteArray("{\"error\":\"Session expired\"}") << int(BindStatusWidget::Failed)
                                  << "Session expired";
}

void TestZorAuthAccountFlows::bindResults()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QString, message);
    signIn();
    m_service.answerRaw("/bind/email/bind", reply);
    auto *dialog = new BindEmailDialog;
    m_widgets.append(dialog);
    dialog->show();
    QCOMPARE(dialog->size(), QSize(480, 400));
    auto *page = dialog->findChild<VerifyNewEmailWidget *>();
    emit page->verificationCompleted(QString(kVerifySession));
    BindStatusWidget *result = dialog->resultPage();
    QCOMPARE(dialog->stack()->currentWidget(), result);
    QCOMPARE(result->status(), BindStatusWidget::InProgress);
    QVERIFY(!child<QPushButton>(result, "btnClose")->isVisibleTo(result));
    ZOR_TRY_VERIFY(result->status() != BindStatusWidget::InProgress);
    QCOMPARE(int(result->status()), status);
    QCOMPARE(result->message(), message);
    QCOMPARE(child<QLabel>(result, "lblMessage")->property("InputErrorTips").toString(),
             status == BindStatusWidget::Failed ? QString("1") : QString());
    QCOMPARE(bodyOf(m_service.requestsTo("/bind/email/bind").first()), QJsonObject({{"verifySession", kVerifySession}}));
    // Close accepts whatever the outcome.
    child<QPushButton>(result, "btnClose")->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

void TestZorAuthAccountFlows::bindPhoneDialogFlow()
{
    signIn({{"phone", ""}});
    auto *dialog = new BindPhoneDialog;
    m_widgets.append(dialog);
    // Without a bound phone the first proof is the WeChat scan.
    QVERIFY(qobject_cast<VerifyWechatWidget *>(dialog->firstPage()));
    emit qobject_cast<VerifyWechatWidget *>(dialog->firstPage())->verificationCompleted(QStringLiteral("wx-sess"));
    QCOMPARE(dialog->stack()->currentWidget(), dialog->newPhonePage());
    child<QLineEdit>(dialog->newPhonePage(), "edtNewPhone")->setText("13800001111");
    emit dialog->newPhonePage()->verificationCompleted(QStringLiteral("new-sess"));
    QCOMPARE(dialog->stack()->currentWidget(), dialog->resultPage());
    QCOMPARE(dialog->resultPage()->message(), QString("Successfully bound new phone number: 13800001111"));
}

void TestZorAuthAccountFlows::escapeWhileInProgressRejects()
{
    signIn();
    m_service.hang("/bind/wechat/unbind");
    auto *dialog = new UnBingWechatDialog;
    m_widgets.append(dialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto *page = dialog->findChild<VerifyOldPhoneWidget *>();
    emit page->verificationCompleted(QString(kVerifySession));
    QCOMPARE(dialog->resultPage()->status(), BindStatusWidget::InProgress);
    QSignalSpy finished(dialog, &QDialog::finished);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
}

void TestZorAuthAccountFlows::unregisteredOperationEndsWait()
{
    // An operation the core does not know must not leave the spinner up
    // without a way out.
    UnknownOperationDialog dialog;
    dialog.run();
    QCOMPARE(dialog.resultPage()->status(), BindStatusWidget::Failed);
    QCOMPARE(dialog.resultPage()->message(), QString("Failed"));
    QVERIFY(child<QPushButton>(dialog.resultPage(), "btnClose")->isVisibleTo(dialog.resultPage()));
}

void TestZorAuthAccountFlows::deletionReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("message");
    QTest::newRow("state 2") << QByteArray("{\"state\":2}") << true << "";
    QTest::newRow("empty object") << QByteArray("{}") << false << "Failed to delete account";
    QTest::newRow("not JSON") << QByteArray("") << false << "Failed to delete account";
    QTest::newRow("state 5") << QByteArray("{\"state\":5}") << false << "Failed to delete account";
    QTest::newRow("state 5 and message") << QByteArray("{\"state\":5,\"message\":\"Subscription active\"}") << false
                                         << "Subscription active";
    QTest::newRow("error member") << QByteArray("{\"error\":\"Not allowed\"}") << false << "Not allowed";
}

void TestZorAuthAccountFlows::deletionReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, deleted);
    QFETCH(QString, message);
    signIn();
    m_service.answerRaw("/destroy/account", reply);
    auto *page = new DeleteAccountConfirmWidget;
    m_widgets.append(page);
    page->show();
    QSignalSpy completed(page, &DeleteAccountConfirmWidget::deletionCompleted);
    QSignalSpy failed(page, &DeleteAccountConfirmWidget::deletionFailed);
    page->onDeleteButtonClicked();
    QCOMPARE(child<QLabel>(page, "errorLabel")->text(),
             QString("Verification session expired. Please restart the process."));
    QVERIFY(m_service.requestsTo("/destroy/account").isEmpty());
    page->setVerifySessionId(QString(kVerifySession));
    page->onDeleteButtonClicked();
    auto *button = child<QPushButton>(page, "deleteButton");
    QCOMPARE(button->text(), QString("Deleting..."));
    ZOR_TRY_COMPARE(completed.count() + failed.count(), 1);
    QCOMPARE(completed.count(), deleted ? 1 : 0);
    if (!deleted) {
        QCOMPARE(failed.first().first().toString(), message);
        QCOMPARE(child<QLabel>(page, "errorLabel")->text(), message);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), QString("Confirm Account Deletion"));
    }
    QCOMPARE(bodyOf(m_service.requestsTo("/destroy/account").first()), QJsonObject({{"verifySession", kVerifySession}}));
}

void TestZorAuthAccountFlows::deletionFromAccountPage()
{
    signIn();
    m_service.answer("/verify/send", {{"session_id", kVerifySession}});
    m_service.answer("/verify/verifyCode", {{"state", 2}});
    m_service.answer("/destroy/account", {{"state", 2}});
    auto *page = new UserPageWidgetGlobal;
    m_widgets.append(page);
    page->show();
    zorAnswerNextDialog([](QDialog *dialog) {
        auto *deletion = qobject_cast<DeleteAccountDialog *>(dialog);
        QVERIFY(deletion);
        auto *verify = deletion->findChild<VerifyOldPhoneWidget *>();
        QVERIFY(verify);
        verify->onSendCodeClicked();
        ZOR_TRY_VERIFY(!verify->sessionId().isEmpty());
        verify->findChild<QLineEdit *>("edtVerifyCode")->setText(kCode);
        verify->onVerifyClicked();
        ZOR_TRY_COMPARE(deletion->stack()->currentIndex(), 1);
        deletion->confirmPage()->onDeleteButtonClicked();
    });
    child<QPushButton>(page, "btnDelete")->click();
    QVERIFY(!Application::instance()->isLogined());
    // The account is gone: no sign-out is sent for it.
    QVERIFY(m_service.requestsTo("/logout").isEmpty());
    QCOMPARE(bodyOf(m_service.requestsTo("/verify/send").first()).value("verifyFor").toString(),
             QString("DeleteAccount"));
}

void TestZorAuthAccountFlows::deletionVerifiesBy_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("wechat");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    QTest::newRow("phone and wechat") << "13912345678" << "robin_wx" << "VerifyOldPhoneWidget"
                                      << "Use phone number to verify";
    QTest::newRow("wechat only") << "" << "robin_wx" << "VerifyWechatWidget" << "Use WeChat to verify";
    QTest::newRow("neither") << "" << "" << "VerifyEmailWidget" << "Use email to verify";
}

void TestZorAuthAccountFlows::deletionVerifiesBy()
{
    QFETCH(QString, phone);
    QFETCH(QString, wechat);
    QFETCH(QString, page);
    QFETCH(QString, title);
    signIn({{"phone", phone}, {"wechat", wechat}});
    auto *dialog = new DeleteAccountDialog;
    m_widgets.append(dialog);
    QWidget *verify = dialog->verifyPage()->verificationPage();
    QCOMPARE(QString(verify->metaObject()->className()), page);
    QCOMPARE(child<QLabel>(verify, "title")->text(), title);
    QCOMPARE(dialog->width(), int(500 * getPixelRatio(dialog)));
    if (page == "VerifyEmailWidget")
        QVERIFY(!child<QLineEdit>(verify, "edtEmail")->isReadOnly());
}

void TestZorAuthAccountFlows::phoneEmailAccounts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("valid");
    QTest::newRow("phone 12") << 1 << "12012345678" << true;
    QTest::newRow("phone 10") << 1 << "11012345678" << false;
    QTest::newRow("phone ten digits") << 1 << "1391234567" << false;
    QTest::newRow("e-mail for phone only") << 1 << "a@b.co" << false;
    QTest::newRow("e-mail one-letter end") << 2 << "a@b.c" << false;
    QTest::newRow("e-mail") << 2 << "a.b@c.org" << true;
    QTest::newRow("both, e-mail") << 3 << "a@b.co" << true;
    QTest::newRow("none") << 0 << "13912345678" << false;
}

void TestZorAuthAccountFlows::phoneEmailAccounts()
{
    QFETCH(int, type);
    QFETCH(QString, account);
    QFETCH(bool, valid);
    PhoneEmailWidget::Params params;
    params.account = account;
    params.loginText = QStringLiteral("Log in");
    params.accountType = type;
    auto *form = new PhoneEmailWidget(params);
    m_widgets.append(form);
    QCOMPARE(form->isVaildAccount(), valid);
}

void TestZorAuthAccountFlows::phoneEmailCountdown()
{
    PhoneEmailWidget::lastCodeRequest() = {QStringLiteral("a@b.co"), QDateTime::currentMSecsSinceEpoch() - 20000};
    PhoneEmailWidget::Params params;
    params.loginText = QStringLiteral("Log in");
    params.accountType = 2;
    auto *form = new PhoneEmailWidget(params);
    m_widgets.append(form);
    QVERIFY(form->countdown() >= 39 && form->countdown() <= 40);
    auto *getCode = child<QPushButton>(form, "GetCodeBtn");
    QVERIFY(!getCode->isEnabled());
    QTest::keyClicks(child<QLineEdit>(form, "VerificationEdit"), "12a");
    QCOMPARE(child<QLineEdit>(form, "VerificationEdit")->text(), QString("12"));
    form->findChildren<QLineEdit *>().first()->setText(QStringLiteral("a@b.co"));
    while (form->countdown() > 0)
        form->onCodeTimerTimeout();
    // The wait ends at zero: the timer stops and a code may be asked for.
    form->onCodeTimerTimeout();
    QCOMPARE(form->countdown(), 0);
    QVERIFY(!form->codeTimer()->isActive());
    QVERIFY(getCode->isEnabled());

    PhoneEmailWidget::lastCodeRequest().sentAtMs = QDateTime::currentMSecsSinceEpoch() - 60000;
    auto *later = new PhoneEmailWidget(params);
    m_widgets.append(later);
    QCOMPARE(later->countdown(), 0);
}

void TestZorAuthAccountFlows::logsHoldNoSecrets()
{
    const QStringList secrets{kEmail, kPassword, digestOf(kPassword), kCode, kSessionId, kVerifySession,
                              "13912345678", "13800001111", "access-token-value", "refresh-token-value", "wx-sess"};
    const QStringList lines = m_log->lines();
    QVERIFY(!lines.isEmpty());
    for (const QString &line : lines) {
        for (const QString &secret : secrets)
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }
}

QTEST_MAIN(TestZorAuthAccountFlows)
#include "test_zorauthaccountflows.moc"
