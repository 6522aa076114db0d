#include "devicemanagedialog_p.h"
#include "loginbindphonewidget_p.h"
#include "logindialog_p.h"
#include "loginwidget_p.h"
#include "signinwidget_p.h"
#include "signinwithwidget_p.h"
#include "zorqrcodewidget.h"
#include "userpagewidgetglobal_p.h"
#include "zorauthapplication.h"
#include "zorauthcontrols_p.h"
#include "zorauthformparts_p.h"
#include "zorauthrequest_p.h"
#include "zorauthresources_p.h"
#include "zorauthwidget.h"
#include "zorauthwindowsenv.h"
#include "zordialoganswer.h"
#include "zoreventloopstallprobe.h"
#include "zorhostilerichtext.h"
#include "zorlogcapture.h"
#include "zormonitors.h"
#include "zormsgbox.h"

#include <QApplication>
#include <QJsonArray>
#include <QTextDocument>
#include <QLayout>
#include <QClipboard>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QValidator>
#include "zoriconbutton.h"
#include "zortesttime.h"
#include <QtTest>

#include <memory>

using ZorAuth::Application;

class TestZorAuthWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void resourceTree_data();
    void resourceTree();
    void styleSheetsComeFromResources();

    // requests
    void passwordSignInBody();
    void errorMemberReachesErrorHandler();
    void unreachableServiceGetsPlainWords();
    void switchingModesClearsTheError();
    void outsideErrorTextShowsQuickly_data();
    void outsideErrorTextShowsQuickly();
    void unregisteredEndpointRunsNoHandler();

    // controls
    void segmentsStartQuietly();
    void segmentIndexChanges_data();
    void segmentIndexChanges();
    void segmentPressInGap_data();
    void segmentPressInGap();
    void codePaste_data();
    void codePaste();
    void spinner();

    // sign-in form
    void accountsPerRegion_data();
    void accountsPerRegion();
    void signInEnableRules_data();
    void signInEnableRules();
    void signInButtonShowsItsDisabledState();
    void backToSignInKeepsTheForm_data();
    void backToSignInKeepsTheForm();
    void signInReplies_data();
    void signInReplies();
    void codeRequestAndCountdown();
    void codeReplyWithoutExpiryFails();
    void accountEditForgetsCodeSession();
    void getCodeInactiveWhileSending();
    void lateCodeReplyAfterEditIgnored();
    void enterKey_data();
    void enterKey();
    void bindPhonePage();
    void bindPhoneCodes_data();
    void bindPhoneCodes();
    void bindPhoneSendReplies_data();
    void bindPhoneSendReplies();

    // social sign-in
    void socialSessions_data();
    void socialSessions();
    void socialPolling_data();
    void socialPolling();
    void socialRetryTakesNewPair();
    void socialPageDeletedMidPoll();
    void socialPollingStopsAfterTenMinutes();

    // dialog and container
    void dialogIsSingle();
    void dialogSize();
    void regionLink();
    void signInThroughDialog();
    void unstorableLoginShowsFailure();
    void containerSwaps();

    // account page
    void masking_data();
    void masking();
    void accountPageHidesDetails();
    void refreshFailureOnlyWhenAsked();

    // devices
    void deviceTimes_data();
    void deviceTimes();
    void deviceNames_data();
    void deviceNames();
    void deviceListOrder();
    void deviceSignOut_data();
    void deviceSignOut();
    void deviceListError();

    void logsHoldNoSecrets();

private:
    SignInWidget *showSignIn();
    void typeInto(QLineEdit *edit, const QString &text);

    QTemporaryDir m_dir;
    ZorAccountService m_service;
    std::unique_ptr<ZorLogCapture> m_log;
    QList<QWidget *> m_widgets;
};

void TestZorAuthWindows::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("ZorbelTests"));
    QCoreApplication::setApplicationName(QStringLiteral("test_zorauthwindows"));
    QVERIFY(m_service.start(m_dir));
    m_log = std::make_unique<ZorLogCapture>();
}

void TestZorAuthWindows::init()
{
    m_service.reset();
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
    Application::instance()->clearLoginInfo();
    QSettings().remove(QStringLiteral("Auth/hidePersonalInfo"));
}

void TestZorAuthWindows::cleanup()
{
    qDeleteAll(m_widgets);
    m_widgets.clear();
    if (LoginDialog *dialog = LoginDialog::currentDialog())
        delete dialog;
}

void TestZorAuthWindows::cleanupTestCase()
{
    Application::instance()->clearLoginInfo();
}

SignInWidget *TestZorAuthWindows::showSignIn()
{
    auto *form = new SignInWidget;
    m_widgets.append(form);
    form->show();
    return form;
}

void TestZorAuthWindows::typeInto(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
}

int qInitResources_res();
int qCleanupResources_res();

void TestZorAuthWindows::resourceTree_data()
{
    QTest::addColumn<QString>("path");
    for (const char *sheet : {"LoginWidget", "LoginDialog", "UserPageWidgetGlobal", "DeviceManageDialog"})
        QTest::newRow(sheet) << QStringLiteral(":/ZorAuthOS/qss/%1.qss").arg(QLatin1String(sheet));
    for (const char *icon : {"apple", "apple_dark", "google", "wechat", "defaultAvatar"})
        QTest::newRow(icon) << QStringLiteral(":/ZorAuthOS/icon/%1.webp").arg(QLatin1String(icon));
}

void TestZorAuthWindows::resourceTree()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    if (path.endsWith(".webp"))
        QVERIFY(!QImage(path).isNull());
    else
        QVERIFY(file.readAll().contains("sca("));
    QCOMPARE(qInitResources_res(), 1);
    QCOMPARE(qCleanupResources_res(), 1);
    QCOMPARE(qInitResources_res(), 1);
    QVERIFY(QFile::exists(path));
}

void TestZorAuthWindows::styleSheetsComeFromResources()
{
    // A sheet in the working folder is for trying styles in debug builds:
    // a released program never reads it.
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath("ThirdParty/ZorAuthOS/res"));
    QFile local(folder.filePath("ThirdParty/ZorAuthOS/res/LoginWidget.qss"));
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write("QLabel { color: red; }");
    local.close();
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    const QString path = ZorAuth::styleSheetPath(QStringLiteral("LoginWidget.qss"));
    QDir::setCurrent(before);
#ifdef NDEBUG
    QCOMPARE(path, QStringLiteral(":/ZorAuthOS/qss/LoginWidget.qss"));
#else
    QCOMPARE(path, QStringLiteral("./ThirdParty/ZorAuthOS/res/LoginWidget.qss"));
#endif
}

void TestZorAuthWindows::passwordSignInBody()
{
    m_service.answer("/login/password", {{"state", 4}});
    SignInWidget *form = showSignIn();
    form->setSignInType(SignInWidget::Password);
    typeInto(child<QLineEdit>(form, "edtSignInAccount"), kEmail);
    typeInto(child<QLineEdit>(form, "edtSignInPass"), kPassword);
    auto *button = child<QPushButton>(form, "btnSignInWithPassword");
    QVERIFY(button->isEnabled());
    button->click();
    QCOMPARE(button->text(), QStringLiteral("Signing in..."));
    ZOR_TRY_COMPARE(m_service.requestsTo("/login/password").size(), 1);
    const ZorTestHttpRequest request = m_service.requestsTo("/login/password").first();
    const QJsonObject body = bodyOf(request);
    QCOMPARE(body.keys(), (QStringList{"account", "osinfo", "password"}));
    const QString digest = body.value("password").toString();
    QCOMPARE(digest, QString::fromLatin1(QCryptographicHash::hash(QByteArray(kPassword), QCryptographicHash::Sha1).toHex()));
    QVERIFY(QRegularExpression("^[0-9a-f]{40}$").match(digest).hasMatch());
    QVERIFY(!request.body.contains(kPassword));
    // The indented form with sorted keys.
    QCOMPARE(request.body, QJsonDocument(body).toJson(QJsonDocument::Indented));
    QCOMPARE(body.value("osinfo").toObject().value("appid").toString(), QStringLiteral("zorbel"));
    ZOR_TRY_COMPARE(button->text(), QStringLiteral("Sign in"));
    QCOMPARE(child<QLabel>(form, "lblErrorLabel")->text(), QStringLiteral("Invalid account or password"));
}

namespace {
// Points the account service at a port nothing listens on while it lives.
struct UnreachableService {
    explicit UnreachableService(const QString &restore)
        : m_restore(restore)
    {
        const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(ZorTestHttpServer::closedPort());
        ZorNetwork::instance()->registerVariableCallback(
            "API_ENDPOINT", [closed](const QString &) { return closed; }, ZorNetwork::VariableKind::BaseAddress);
    }
    ~UnreachableService()
    {
        const QString base = m_restore;
        ZorNetwork::instance()->registerVariableCallback(
            "API_ENDPOINT", [base](const QString &) { return base; }, ZorNetwork::VariableKind::BaseAddress);
    }
    QString m_restore;
};
} // namespace

// A transport failure reads as what happened and what to do, never as the
// socket's own words.
void TestZorAuthWindows::unreachableServiceGetsPlainWords()
{
    UnreachableService unreachable(m_service.server().url());
    SignInWidget *form = showSignIn();
    form->setSignInType(SignInWidget::Password);
    typeInto(child<QLineEdit>(form, "edtSignInAccount"), kEmail);
    typeInto(child<QLineEdit>(form, "edtSignInPass"), kPassword);
    child<QPushButton>(form, "btnSignInWithPassword")->click();
    auto *error = child<QLabel>(form, "lblErrorLabel");
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!error->text().isEmpty(), 10000);
    QCOMPARE(error->text(),
             QStringLiteral("Could not reach the account service. Check your connection and try again."));
}

void TestZorAuthWindows::switchingModesClearsTheError()
{
    UnreachableService unreachable(m_service.server().url());
    SignInWidget *form = showSignIn();
    form->setSignInType(SignInWidget::Code);
    typeInto(child<QLineEdit>(form, "edtSignInAccount"), kEmail);
    auto *error = child<QLabel>(form, "lblErrorLabel");
    form->onGetCodeClicked();
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!error->text().isEmpty(), 10000);
    form->setSignInType(SignInWidget::Password);
    QVERIFY2(error->text().isEmpty() || !error->isVisible(), qPrintable(error->text()));
}

void TestZorAuthWindows::errorMemberReachesErrorHandler()
{
    m_service.answer("/login/password", {{"error", "x"}, {"state", 2}, {"loginInfo", zorLoginInfo()}});
    SignInWidget *form = showSignIn();
    QSignalSpy success(form, &SignInWidget::sigSignInSuccess);
    form->setSignInType(SignInWidget::Password);
    typeInto(child<QLineEdit>(form, "edtSignInAccount"), kEmail);
    typeInto(child<QLineEdit>(form, "edtSignInPass"), kPassword);
    child<QPushButton>(form, "btnSignInWithPassword")->click();
    auto *error = child<QLabel>(form, "lblErrorLabel");
    ZOR_TRY_COMPARE(error->text(), QStringLiteral("x"));
    QVERIFY(error->isVisible());
    QCOMPARE(success.count(), 0);
    QVERIFY(child<QPushButton>(form, "btnSignInWithPassword")->isEnabled());
}

void TestZorAuthWindows::outsideErrorTextShowsQuickly_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("keptRich");
    for (const ZorHostileRichText &value : zorHostileRichTexts())
        QTest::newRow(value.name) << value.text << value.keptRich;
}

// The service's error text goes to the error line: over the rich-text
// budget as its plain text, and the window answers all along.
void TestZorAuthWindows::outsideErrorTextShowsQuickly()
{
    QFETCH(QString, error);
    QFETCH(bool, keptRich);
    m_service.answer("/login/password", {{"error", error}, {"state", 2}, {"loginInfo", zorLoginInfo()}});
    SignInWidget *form = showSignIn();
    form->setSignInType(SignInWidget::Password);
    typeInto(child<QLineEdit>(form, "edtSignInAccount"), kEmail);
    typeInto(child<QLineEdit>(form, "edtSignInPass"), kPassword);
    auto *label = child<QLabel>(form, "lblErrorLabel");
    ZorHostileTextShowing showing;
    child<QPushButton>(form, "btnSignInWithPassword")->click();
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!label->text().isEmpty(), 20000);
    form->grab();
    const QString fault = showing.fault(QStringLiteral("the error of %1 characters").arg(error.size()));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    if (keptRich) {
        QCOMPARE(label->text(), error);
    } else {
        QVERIFY2(label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()),
                 qPrintable(label->text().left(200)));
    }
}

void TestZorAuthWindows::unregisteredEndpointRunsNoHandler()
{
    QObject sender;
    int handled = 0;
    const int before = m_log->count(QStringLiteral("endpoint unavailable"));
    QVERIFY(!ZorAuth::postAccountRequest(QStringLiteral("NoSuchEndpoint"), {}, &sender,
                                         [&handled](const QByteArray &) { ++handled; },
                                         [&handled](const QString &) { ++handled; }));
    QVERIFY(!ZorAuth::getAccountRequest(QStringLiteral("NoSuchEndpoint"), &sender,
                                        [&handled](const QByteArray &) { ++handled; },
                                        [&handled](const QString &) { ++handled; }));
    QCoreApplication::processEvents();
    QCOMPARE(handled, 0);
    QCOMPARE(m_log->count(QStringLiteral("endpoint unavailable")), before + 2);
}

void TestZorAuthWindows::segmentsStartQuietly()
{
    SegmentedControl control;
    QSignalSpy changed(&control, &SegmentedControl::currentIndexChanged);
    QCOMPARE(control.currentIndex(), -1);
    control.addSegment(nullptr);
    QCOMPARE(control.segmentCount(), 0);
    control.addTextSegment(QStringLiteral("One"));
    control.addTextSegment(QStringLiteral("Two"));
    control.show();
    QCoreApplication::processEvents();
    QCOMPARE(control.currentIndex(), 0);
    const QList<QLabel *> labels = control.findChildren<QLabel *>(QStringLiteral("segmentLabel"));
    QCOMPARE(labels.size(), 2);
    QCOMPARE(labels.at(0)->property("selected").toBool(), true);
    QCOMPARE(labels.at(1)->property("selected").toBool(), false);
    QVERIFY(control.slider()->isVisible());
    QCOMPARE(changed.count(), 0);
}

void TestZorAuthWindows::segmentIndexChanges_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expectedSignals");
    QTest::addColumn<bool>("animates");
    QTest::newRow("visible, other segment") << true << 1 << 1 << true;
    QTest::newRow("hidden, other segment") << false << 1 << 1 << false;
    QTest::newRow("same segment") << true << 0 << 0 << false;
    QTest::newRow("out of range") << true << 5 << 0 << false;
    QTest::newRow("negative") << true << -1 << 0 << false;
}

void TestZorAuthWindows::segmentIndexChanges()
{
    QFETCH(bool, visible);
    QFETCH(int, index);
    QFETCH(int, expectedSignals);
    QFETCH(bool, animates);
    SegmentedControl control;
    control.addTextSegment(QStringLiteral("Verification Code"));
    control.addTextSegment(QStringLiteral("Password"));
    control.resize(300, 40);
    if (visible)
        control.show();
    QCoreApplication::processEvents();
    QSignalSpy changed(&control, &SegmentedControl::currentIndexChanged);
    control.setCurrentIndex(index);
    QCOMPARE(changed.count(), expectedSignals);
    QCOMPARE(control.sliderAnimation()->state() == QAbstractAnimation::Running, animates);
    QCOMPARE(control.sliderAnimation()->duration(), 350);
    QCOMPARE(control.sliderAnimation()->easingCurve().type(), QEasingCurve::InOutCubic);
    if (expectedSignals && !animates) {
        const QWidget *segment = control.findChildren<QLabel *>(QStringLiteral("segmentLabel")).at(index);
        QCOMPARE(control.slider()->geometry().x(), segment->geometry().x());
    }
    if (animates)
        ZOR_TRY_COMPARE(control.slider()->geometry(),
                     control.calculateSliderGeometry(control.findChildren<QLabel *>("segmentLabel").at(index)));
}

void TestZorAuthWindows::segmentPressInGap_data()
{
    // Two 100-pixel segments with a 24-pixel gap: 0..99 and 124..223.
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("index");
    QTest::newRow("first segment") << 10 << 0;
    QTest::newRow("left half of the gap") << 110 << 0;
    QTest::newRow("right half of the gap") << 112 << 1;
    QTest::newRow("second segment") << 200 << 1;
    QTest::newRow("past the last") << 400 << 1;
}

void TestZorAuthWindows::segmentPressInGap()
{
    QFETCH(int, x);
    QFETCH(int, index);
    SegmentedControl control;
    for (int i = 0; i < 2; ++i) {
        auto *segment = new QWidget;
        segment->setFixedSize(100, 30);
        control.addSegment(segment);
    }
    control.resize(224, 30);
    control.show();
    QCoreApplication::processEvents();
    // Halfway across the gap: (124 + 99) / 2 = 111.
    QCOMPARE(control.findSegmentAtPosition(QPoint(x, 5)), index);
    QTest::mouseClick(&control, Qt::RightButton, {}, QPoint(x, 5));
    QCOMPARE(control.currentIndex(), 0);
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(x, 5));
    QCOMPARE(control.currentIndex(), index);
}

void TestZorAuthWindows::codePaste_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("after");
    QTest::newRow("letters and digits") << QString() << "a1b2c3d4e5f6g7" << "123456";
    QTest::newRow("short over longer") << "98765" << "12" << "12";
    QTest::newRow("no digits") << "98765" << "code:" << "98765";
    QTest::newRow("Arabic-Indic digits")
        << QString() << QString::fromUtf8("\u0664\u0668\u0662\u0669\u0661\u0663") << "482913";
    QTest::newRow("full-width digits") << QString() << QString::fromUtf8("\uff11\uff12\uff13x456") << "123456";
}

void TestZorAuthWindows::codePaste()
{
    QFETCH(QString, before);
    QFETCH(QString, clipboard);
    QFETCH(QString, after);
    VerifyCodeLineEdit edit;
    edit.setText(before);
    edit.show();
    QApplication::clipboard()->setText(clipboard);
    QTest::keySequence(&edit, QKeySequence::Paste);
    QCOMPARE(edit.text(), after);
    int position = 0;
    QString text = edit.text();
    QVERIFY(text.isEmpty() || edit.validator()->validate(text, position) == QValidator::Acceptable);
}

void TestZorAuthWindows::spinner()
{
    ZorAuth::LoadingIndicator spinner;
    spinner.setFixedSize(30, 20);
    QCOMPARE(spinner.ringRect(), QRectF(7, 2, 16, 16));
    QCOMPARE(spinner.angle(), 0);
    spinner.tick();
    QCOMPARE(spinner.angle(), 355);
    spinner.tick();
    QCOMPARE(spinner.angle(), 350);
}

void TestZorAuthWindows::accountsPerRegion_data()
{
    QTest::addColumn<bool>("cn");
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("valid");
    QTest::newRow("intl e-mail") << false << kEmail << true;
    QTest::newRow("intl phone") << false << "13912345678" << false;
    QTest::newRow("cn e-mail") << true << kEmail << true;
    QTest::newRow("cn phone") << true << "13912345678" << true;
    QTest::newRow("cn phone, second digit 2") << true << "12912345678" << false;
    QTest::newRow("cn phone, ten digits") << true << "1391234567" << false;
    QTest::newRow("leading space") << false << QString(" ") + kEmail << false;
    QTest::newRow("trailing space") << true << "13912345678 " << false;
    QTest::newRow("no domain suffix") << false << "robin@example" << false;
    QTest::newRow("empty") << true << QString() << false;
}

void TestZorAuthWindows::accountsPerRegion()
{
    QFETCH(bool, cn);
    QFETCH(QString, account);
    QFETCH(bool, valid);
    ZorMetaDataClass::instance()->applyRegion(cn ? ZorMetaDataClass::MainlandChina : ZorMetaDataClass::International);
    SignInWidget *form = showSignIn();
    QCOMPARE(child<QLabel>(form, "lblAccount")->text(), cn ? QStringLiteral("Email/Phone") : QStringLiteral("Email"));
    QCOMPARE(form->validateAccount(account), valid);
    typeInto(child<QLineEdit>(form, "edtSignInAccount"), account);
    auto *sendCode = child<QLabel>(form, "lblSendCode");
    QCOMPARE(sendCode->isEnabled(), valid);
    form->onGetCodeClicked();
    if (!valid && !account.isEmpty())
        QCOMPARE(child<QLabel>(form, "lblErrorLabel")->text(),
                 QStringLiteral("Please enter a valid email address or phone number"));
}

void TestZorAuthWindows::signInEnableRules_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("password of 5") << int(SignInWidget::Password) << kEmail << "12345" << false;
    QTest::newRow("password of 6") << int(SignInWidget::Password) << kEmail << "123456" << true;
    QTest::newRow("password, bad account") << int(SignInWidget::Password) << "robin" << "123456" << false;
    QTest::newRow("code of 5") << int(SignInWidget::Code) << kEmail << "12345" << false;
    QTest::newRow("code of 6") << int(SignInWidget::Code) << kEmail << "123456" << true;
    QTest::newRow("code, empty account") << int(SignInWidget::Code) << QString() << "123456" << false;
}

void TestZorAuthWindows::signInEnableRules()
{
    QFETCH(int, mode);
    QFETCH(QString, account);
    QFETCH(QString, secret);
    QFETCH(bool, enabled);
    SignInWidget *form = showSignIn();
    QCOMPARE(form->signInType(), SignInWidget::Code);
    QVERIFY(!child<QPushButton>(form, "btnSignInWithPassword")->isEnabled());
    QVERIFY(!child<QWidget>(form, "widget")->isVisible());
    form->setSignInType(SignInWidget::SignInType(mode));
    typeInto(child<QLineEdit>(form, "edtSignInAccount"), account);
    typeInto(child<QLineEdit>(form, mode == SignInWidget::Password ? "edtSignInPass" : "edtSignInCode"), secret);
    QCOMPARE(child<QPushButton>(form, "btnSignInWithPassword")->isEnabled(), enabled);
    QCOMPARE(child<QLineEdit>(form, "edtSignInPass")->maxLength(), 32);
}

// In the sign-in dialog as the user sees it, a Sign in button that a too
// short password disables looks different from the enabled one.
void TestZorAuthWindows::signInButtonShowsItsDisabledState()
{
    auto *dialog = qobject_cast<LoginDialog *>(LoginDialog::ShowDialog());
    QVERIFY(dialog);
    auto *form = child<SignInWidget>(dialog, "SignInWidget");
    form->setSignInType(SignInWidget::Password);
    typeInto(child<QLineEdit>(dialog, "edtSignInAccount"), kEmail);
    auto *password = child<QLineEdit>(dialog, "edtSignInPass");
    auto *button = child<QPushButton>(dialog, "btnSignInWithPassword");
    const auto face = [button] {
        QCoreApplication::processEvents();
        const QImage image = button->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 4);
    };
    typeInto(password, QStringLiteral("12345"));
    QVERIFY(!button->isEnabled());
    const QColor disabled = face();
    button->grab().save(QDir(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("."))).filePath(
        QStringLiteral("sign-in-button-disabled.png")));
    typeInto(password, QStringLiteral("123456"));
    QVERIFY(button->isEnabled());
    const QColor enabled = face();
    button->grab().save(QDir(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("."))).filePath(
        QStringLiteral("sign-in-button-enabled.png")));
    QVERIFY2(disabled != enabled, qPrintable(QStringLiteral("both %1").arg(enabled.name())));
}

// Another page of the sign-in window and its "Back to Sign In": the form
// comes back as the user left it.
void TestZorAuthWindows::backToSignInKeepsTheForm_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("back");
    QTest::newRow("sign in with Google") << int(LoginWidget::SignInWith) << "lblBackSignIn";
    QTest::newRow("forgot password") << int(LoginWidget::ResetPassword) << "lblBackToSignIn";
    QTest::newRow("create account") << int(LoginWidget::CreateAccount) << "lblBackToSignIn";
}

void TestZorAuthWindows::backToSignInKeepsTheForm()
{
    QFETCH(int, page);
    QFETCH(QString, back);
    auto *login = new LoginWidget;
    m_widgets.append(login);
    login->show();
    auto *form = qobject_cast<SignInWidget *>(login->mainWidget());
    QVERIFY(form);
    form->setSignInType(SignInWidget::Password);
    typeInto(child<QLineEdit>(form, "edtSignInAccount"), kEmail);
    typeInto(child<QLineEdit>(form, "edtSignInPass"), QStringLiteral("half-typed"));
    login->setLoginState(LoginWidget::LoginState(page));
    ZOR_TRY_VERIFY(!login->findChild<SignInWidget *>() || !login->findChild<SignInWidget *>()->isVisible());
    auto *link = login->mainWidget()->findChild<QLabel *>(back);
    QVERIFY2(link, qPrintable(back));
    emit link->linkActivated(QStringLiteral("back"));
    QCOMPARE(login->loginState(), LoginWidget::SignIn);
    form = qobject_cast<SignInWidget *>(login->mainWidget());
    QVERIFY(form);
    QCOMPARE(form->signInType(), SignInWidget::Password);
    QCOMPARE(child<QLineEdit>(form, "edtSignInAccount")->text(), QString(kEmail));
    QCOMPARE(child<QLineEdit>(form, "edtSignInPass")->text(), QStringLiteral("half-typed"));
}

void TestZorAuthWindows::signInReplies_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("bindPage");
    const QByteArray ok = QJsonDocument(QJsonObject{{"state", 2}, {"loginInfo", zorLoginInfo()}}).toJson();
    QTest::newRow("password, signed in") << int(SignInWidget::Password) << ok << QString() << true << false;
    QTest::newRow("code, signed in") << int(SignInWidget::Code) << ok << QString() << true << false;
    QTest::newRow("needBindPhone beats 2")
        << int(SignInWidget::Password)
        << QJsonDocument(QJsonObject{{"state", 2}, {"loginInfo", zorLoginInfo()}, {"needBindPhone", true}}).toJson()
        << QString() << false << true;
    QTest::newRow("2 without loginInfo") << int(SignInWidget::Password) << QByteArray("{\"state\":2}")
                                         << "Login failed. Please try again." << false << false;
    QTest::newRow("4, password") << int(SignInWidget::Password) << QByteArray("{\"state\":4}")
                                 << "Invalid account or password" << false << false;
    QTest::newRow("4, code") << int(SignInWidget::Code) << QByteArray("{\"state\":4}") << "Invalid verification code"
                             << false << false;
    QTest::newRow("not JSON") << int(SignInWidget::Password) << QByteArray("<html>")
                              << "Login failed. Please try again." << false << false;
}

void TestZorAuthWindows::signInReplies()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, reply);
    QFETCH(QString, error);
    QFETCH(bool, signedIn);
    QFETCH(bool, bindPage);
    m_service.answerRaw("/login/password", reply);
    m_service.answerRaw("/login/code/verify", reply);
    m_service.answer("/login/code/send", {{"session_id", kSessionId}, {"expireTimeS", 300}});
    SignInWidget *form = showSignIn();
    QSignalSpy success(form, &SignInWidget::sigSignInSuccess);
    form->setSignInType(SignInWidget::SignInType(mode));
    typeInto(child<QLineEdit>(form, "edtSignInAccount"), kEmail);
    if (mode == SignInWidget::Code) {
        form->onGetCodeClicked();
        ZOR_TRY_COMPARE(child<QLabel>(form, "lblSendCode")->text().contains("Resend (60)"), true);
        typeInto(child<QLineEdit>(form, "edtSignInCode"), kCode);
    } else {
        typeInto(child<QLineEdit>(form, "edtSignInPass"), kPassword);
    }
    form->onSignInClicked();
    const QByteArray path = mode == SignInWidget::Code ? "/login/code/verify" : "/login/password";
    ZOR_TRY_COMPARE(m_service.requestsTo(path).size(), 1);
    if (mode == SignInWidget::Code)
        QCOMPARE(bodyOf(m_service.requestsTo(path).first()).value("sid").toString(), QString(kSessionId));
    auto *errorLabel = child<QLabel>(form, "lblErrorLabel");
    if (signedIn) {
        ZOR_TRY_COMPARE(success.count(), 1);
        QCOMPARE(success.first().first().toJsonObject(), zorLoginInfo().value("token").isObject() ? success.first().first().toJsonObject() : QJsonObject());
        QCOMPARE(success.first().first().toJsonObject().value("userInfo").toObject().value("userId").toString(),
                 QStringLiteral("user-1"));
    } else if (bindPage) {
        ZOR_TRY_VERIFY(child<QWidget>(form, "widLoginBindPhone")->isVisible());
        QVERIFY(!child<QWidget>(form, "widPassOrCode")->isVisible());
    } else {
        ZOR_TRY_COMPARE(errorLabel->text(), error);
        QVERIFY(child<QPushButton>(form, "btnSignInWithPassword")->isEnabled());
    }
    QCOMPARE(success.count(), signedIn ? 1 : 0);
}

void TestZorAuthWindows::codeRequestAndCountdown()
{
    m_service.answer("/login/code/send", {{"session_id", kSessionId}, {"expireTimeS", 1}});
    SignInWidget *form = showSignIn();
    typeInto(child<QLineEdit>(form, "edtSignInAccount"), kEmail);
    auto *sendCode = child<QLabel>(form, "lblSendCode");
    QVERIFY(sendCode->isEnabled());
    form->onGetCodeClicked();
    QVERIFY(sendCode->text().contains("Sending..."));
    QVERIFY(!sendCode->isEnabled());
    ZOR_TRY_VERIFY(sendCode->text().contains("Resend (60)"));
    QCOMPARE(bodyOf(m_service.requestsTo("/login/code/send").first()), QJsonObject({{"account", kEmail}}));
    form->onCountdownTick();
    QVERIFY(sendCode->text().contains("Resend (59)"));
    // Clearing the account shows the grey "Get code" until the next tick.
    typeInto(child<QLineEdit>(form, "edtSignInAccount"), QString());
    QVERIFY(!sendCode->isEnabled());
    typeInto(child<QLineEdit>(form, "edtSignInAccount"), kEmail);
    for (int i = 0; i < 58; ++i)
        form->onCountdownTick();
    QVERIFY(sendCode->text().contains("Resend (1)"));
    QVERIFY(!sendCode->isEnabled());
    form->onCountdownTick();
    QVERIFY(sendCode->text().contains("Get code"));
    QVERIFY(sendCode->isEnabled());
    form->onCountdownTick();
    QVERIFY(sendCode->text().contains("Get code"));
}

void TestZorAuthWindows::codeReplyWithoutExpiryFails()
{
    m_service.answer("/login/code/send", {{"session_id", kSessionId}});
    SignInWidget *form = showSignIn();
    typeInto(child<QLineEdit>(form, "edtSignInAccount"), kEmail);
    form->onGetCodeClicked();
    ZOR_TRY_COMPARE(child<QLabel>(form, "lblErrorLabel")->text(),
                 QStringLiteral("Failed to send verification code. Please try again."));
    QVERIFY(child<QLabel>(form, "lblSendCode")->isEnabled());
    typeInto(child<QLineEdit>(form, "edtSignInCode"), kCode);
    form->onSignInClicked();
    QCoreApplication::processEvents();
    QVERIFY(m_service.requestsTo("/login/code/verify").isEmpty());
}

void TestZorAuthWindows::accountEditForgetsCodeSession()
{
    m_service.answer("/login/code/send", {{"session_id", kSessionId}, {"expireTimeS", 300}});
    SignInWidget *form = showSignIn();
    auto *account = child<QLineEdit>(form, "edtSignInAccount");
    typeInto(account, kEmail);
    form->onGetCodeClicked();
    ZOR_TRY_VERIFY(child<QLabel>(form, "lblSendCode")->text().contains("Resend (60)"));
    typeInto(account, QStringLiteral("someone.else@example.org"));
    typeInto(child<QLineEdit>(form, "edtSignInCode"), kCode);
    const int logged = m_log->count(QStringLiteral("No session ID available"));
    form->onSignInClicked();
    QCOMPARE(m_log->count(QStringLiteral("No session ID available")), logged + 1);
    QCoreApplication::processEvents();
    QVERIFY(m_service.requestsTo("/login/code/verify").isEmpty());
}

void TestZorAuthWindows::getCodeInactiveWhileSending()
{
    m_service.hang("/login/code/send");
    SignInWidget *form = showSignIn();
    auto *account = child<QLineEdit>(form, "edtSignInAccount");
    typeInto(account, kEmail);
    form->onGetCodeClicked();
    auto *sendCode = child<QLabel>(form, "lblSendCode");
    typeInto(account, QStringLiteral("other@example.org"));
    QVERIFY(!sendCode->isEnabled());
    form->onGetCodeClicked();
    ZOR_TRY_COMPARE(m_service.requestsTo("/login/code/send").size(), 1);
    // A pause: no second request follows.
    zorTestPause(100);
    QCOMPARE(m_service.requestsTo("/login/code/send").size(), 1);
}

void TestZorAuthWindows::lateCodeReplyAfterEditIgnored()
{
    m_service.answer("/login/code/send", {{"session_id", kSessionId}, {"expireTimeS", 300}});
    SignInWidget *form = showSignIn();
    auto *account = child<QLineEdit>(form, "edtSignInAccount");
    typeInto(account, kEmail);
    form->onGetCodeClicked();
    // Edited before the reply arrives: the code belongs to the old account.
    typeInto(account, QStringLiteral("other@example.org"));
    ZOR_TRY_COMPARE(m_service.requestsTo("/login/code/send").size(), 1);
    auto *sendCode = child<QLabel>(form, "lblSendCode");
    ZOR_TRY_VERIFY(sendCode->isEnabled());
    QVERIFY(sendCode->text().contains("Get code"));
    typeInto(child<QLineEdit>(form, "edtSignInCode"), kCode);
    form->onSignInClicked();
    QCoreApplication::processEvents();
    QVERIFY(m_service.requestsTo("/login/code/verify").isEmpty());
}

void TestZorAuthWindows::enterKey_data()
{
    QTest::addColumn<bool>("cn");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QString>("provider");
    QTest::newRow("intl, empty form") << false << false << "Google";
    QTest::newRow("cn, empty form") << true << false << "Wechat";
    QTest::newRow("sign-in pending") << false << true << QString();
}

void TestZorAuthWindows::enterKey()
{
    QFETCH(bool, cn);
    QFETCH(bool, pending);
    QFETCH(QString, provider);
    ZorMetaDataClass::instance()->applyRegion(cn ? ZorMetaDataClass::MainlandChina : ZorMetaDataClass::International);
    m_service.hang("/login/password");
    SignInWidget *form = showSignIn();
    QVERIFY(child<QPushButton>(form, "signWithWechat")->isVisible() == cn);
    QVERIFY(child<QPushButton>(form, "signWithGoogle")->isVisible() == !cn);
    QVERIFY(child<QPushButton>(form, "signWithApple")->isVisible() == !cn);
    QSignalSpy social(form, &SignInWidget::sigSignInWith);
    if (pending) {
        form->setSignInType(SignInWidget::Password);
        typeInto(child<QLineEdit>(form, "edtSignInAccount"), kEmail);
        typeInto(child<QLineEdit>(form, "edtSignInPass"), kPassword);
        form->onSignInClicked();
        ZOR_TRY_COMPARE(m_service.requestsTo("/login/password").size(), 1);
    }
    QTest::keyClick(child<QLineEdit>(form, "edtSignInAccount"), Qt::Key_Return);
    if (provider.isEmpty()) {
        QCOMPARE(social.count(), 0);
        // A pause: Return in the account field signs in no second time.
        zorTestPause(50);
        QCOMPARE(m_service.requestsTo("/login/password").size(), 1);
    } else {
        QCOMPARE(social.count(), 1);
        QCOMPARE(social.first().first().toString(), provider);
    }
}

void TestZorAuthWindows::bindPhonePage()
{
    m_service.answer("/login/password", {{"needBindPhone", true}});
    m_service.answer("/login/code/verify/bindphone/send", {{"state", 1}, {"session_id", "bind-sess-1"}});
    m_service.answer("/login/code/verify/bindphone/verify", {{"state", 2}, {"loginInfo", zorLoginInfo()}});
    SignInWidget *form = showSignIn();
    QSignalSpy success(form, &SignInWidget::sigSignInSuccess);
    form->setSignInType(SignInWidget::Password);
    typeInto(child<QLineEdit>(form, "edtSignInAccount"), kEmail);
    typeInto(child<QLineEdit>(form, "edtSignInPass"), kPassword);
    form->onSignInClicked();
    auto *page = child<LoginBindPhoneWidget>(form, "widLoginBindPhone");
    ZOR_TRY_VERIFY(page->isVisible());
    auto *phone = child<QLineEdit>(page, "edtPhoneNumber");
    auto *code = child<QLineEdit>(page, "edtVerifyCode");
    QVERIFY(!code->isEnabled());
    typeInto(phone, QStringLiteral("13912345678"));
    QVERIFY(code->isEnabled());
    typeInto(code, kCode);
    // Bind before any code was sent.
    page->onBindClicked();
    QCOMPARE(child<QLabel>(page, "lblErrorLabel")->text(), QStringLiteral("Please get verification code first"));
    page->onGetCodeClicked();
    ZOR_TRY_VERIFY(child<QLabel>(page, "lblSendCode")->text().contains("Resend (60)"));
    QCOMPARE(bodyOf(m_service.requestsTo("/login/code/verify/bindphone/send").first()).value("phoneNumber").toString(),
             QStringLiteral("13912345678"));
    page->onBindClicked();
    ZOR_TRY_COMPARE(success.count(), 1);
    const QJsonObject verify = bodyOf(m_service.requestsTo("/login/code/verify/bindphone/verify").first());
    QCOMPARE(verify.value("sid").toString(), QStringLiteral("bind-sess-1"));
    QCOMPARE(verify.value("verifyCode").toString(), QString(kCode));
    // A new binding forgets the earlier one's code session; the countdown goes on.
    page->init(QStringLiteral("other"), QString());
    QVERIFY(phone->text().isEmpty() && code->text().isEmpty());
    typeInto(phone, QStringLiteral("13912345678"));
    typeInto(code, kCode);
    page->onBindClicked();
    QCOMPARE(child<QLabel>(page, "lblErrorLabel")->text(), QStringLiteral("Please get verification code first"));
    QVERIFY(child<QLabel>(page, "lblSendCode")->text().contains("Resend"));
    // Back restores the form with "Sign in" enabled.
    page->onBackClicked();
    QVERIFY(!page->isVisible());
    QVERIFY(child<QWidget>(form, "widPassOrCode")->isVisible());
    QVERIFY(child<QPushButton>(form, "btnSignInWithPassword")->isEnabled());
    QCOMPARE(child<QPushButton>(form, "btnSignInWithPassword")->text(), QStringLiteral("Sign in"));
}

void TestZorAuthWindows::bindPhoneCodes_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("valid") << "13912345678" << "000123" << true;
    QTest::newRow("six zeros") << "13912345678" << "000000" << false;
    QTest::newRow("five digits") << "13912345678" << "12345" << false;
    QTest::newRow("second digit 0") << "10912345678" << "123456" << false;
    QTest::newRow("letter") << "1391234567a" << "123456" << false;
}

void TestZorAuthWindows::bindPhoneCodes()
{
    QFETCH(QString, phone);
    QFETCH(QString, code);
    QFETCH(bool, enabled);
    LoginBindPhoneWidget page;
    page.show();
    typeInto(child<QLineEdit>(&page, "edtPhoneNumber"), phone);
    typeInto(child<QLineEdit>(&page, "edtVerifyCode"), code);
    QCOMPARE(child<QPushButton>(&page, "btnBind")->isEnabled(), enabled);
}

void TestZorAuthWindows::bindPhoneSendReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("error");
    QTest::newRow("1 without session_id") << QByteArray("{\"state\":1}")
                                          << "Failed to send verification code. Please try again.";
    QTest::newRow("5") << QByteArray("{\"state\":5}") << "This phone number is already bound to another account";
    QTest::newRow("6") << QByteArray("{\"state\":6}") << "Sending too frequently. Please try again later.";
    QTest::newRow("7") << QByteArray("{\"state\":7}") << "This phone number is already registered";
    QTest::newRow("error member") << QByteArray("{\"error\":\"Service busy\"}") << "Service busy";
}

void TestZorAuthWindows::bindPhoneSendReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, error);
    m_service.answerRaw("/login/code/verify/bindphone/send", reply);
    LoginBindPhoneWidget page;
    page.show();
    page.init(kSessionId, kEmail);
    typeInto(child<QLineEdit>(&page, "edtPhoneNumber"), QStringLiteral("13912345678"));
    page.onGetCodeClicked();
    ZOR_TRY_COMPARE(child<QLabel>(&page, "lblErrorLabel")->text(), error);
    QVERIFY(child<QLabel>(&page, "lblSendCode")->isEnabled());
    QCOMPARE(bodyOf(m_service.requestsTo("/login/code/verify/bindphone/send").first()).value("sid").toString(),
             QString(kSessionId));
}

namespace {
struct SocialRun {
    QList<QUrl> opened;
    qint64 now = 0;
};
SocialRun *gSocial = nullptr;

QString errorTextOf(QWidget *page)
{
    auto *text = page->findChild<QLabel *>(QStringLiteral("errorText"));
    return text ? text->text() : QString();
}
} // namespace

void TestZorAuthWindows::socialSessions_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("qr");
    QTest::addColumn<QString>("opened");
    QTest::newRow("no sid") << QByteArray(R"({"url":"https://login.example.org/a"})") << "Failed to get session id"
                            << false << QString();
    QTest::newRow("no url") << QByteArray(R"({"sid":"s1"})") << "Failed to get login url" << false << QString();
    QTest::newRow("qrcode") << QByteArray(R"({"sid":"s1","url":"weixin://qr/abc","type":"qrcode"})") << QString()
                            << true << QString();
    QTest::newRow("browser") << QByteArray(R"({"sid":"s1","url":"https://login.example.org/a?x=1"})") << QString()
                             << false << "https://login.example.org/a?x=1";
    QTest::newRow("other type") << QByteArray(R"({"sid":"s1","url":"https://login.example.org/b","type":"web"})")
                                << QString() << false << "https://login.example.org/b";
    QTest::newRow("plain http elsewhere") << QByteArray(R"({"sid":"s1","url":"http://example.org"})")
                                          << "Failed to get login url" << false << QString();
    QTest::newRow("plain http here") << QByteArray(R"({"sid":"s1","url":"http://127.0.0.1:9/login"})") << QString()
                                     << false << "http://127.0.0.1:9/login";
    QTest::newRow("file") << QByteArray(R"({"sid":"s1","url":"file:///etc/passwd"})") << "Failed to get login url"
                          << false << QString();
    QTest::newRow("not JSON") << QByteArray("oops") << "Failed to get session id" << false << QString();
}

void TestZorAuthWindows::socialSessions()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, error);
    QFETCH(bool, qr);
    QFETCH(QString, opened);
    SocialRun run;
    SignInWithWidget::setUrlOpener([&run](const QUrl &url) {
        run.opened.append(url);
        return true;
    });
    m_service.answerRaw("/login/social/new", reply);
    m_service.hang("/login/social/check");
    auto *page = new SignInWithWidget(QStringLiteral("Google"));
    m_widgets.append(page);
    page->show();
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Sign in with Google"));
    if (!error.isEmpty()) {
        ZOR_TRY_COMPARE(errorTextOf(page), error);
        QCOMPARE(page->state(), SignInWithWidget::FetchLoginUrl);
    } else {
        ZOR_TRY_COMPARE(page->state(), SignInWithWidget::FetchLoginResult);
        QCOMPARE(bool(qobject_cast<ZorQrCodeWidget *>(page->mainWidget())), qr);
        QVERIFY(page->fetchResultTimer().isActive());
    }
    QCOMPARE(run.opened.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(run.opened.first(), QUrl(opened));
    const QJsonObject create = bodyOf(m_service.requestsTo("/login/social/new").first());
    QCOMPARE(create.value("type").toString(), QStringLiteral("Google"));
    QCOMPARE(create.value("verifyUse").toString(), QStringLiteral("Google"));
    QCOMPARE(create.value("challengeCode").toString(), page->pkce().challenge);
    SignInWithWidget::setUrlOpener([](const QUrl &) { return false; });
}

void TestZorAuthWindows::socialPolling_data()
{
    QTest::addColumn<QByteArrayList>("replies");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("error");
    const QByteArray done = QJsonDocument(QJsonObject{{"state", 2}, {"loginInfo", zorLoginInfo()}}).toJson();
    QTest::newRow("0, 1, then 2") << QByteArrayList{"{\"state\":0}", "{\"state\":1}", done} << true << QString();
    QTest::newRow("\"2\" as text waits") << QByteArrayList{"{\"state\":\"2\"}", done} << true << QString();
    QTest::newRow("5") << QByteArrayList{"{\"state\":5}"} << false << "Failed to verify";
    QTest::newRow("no state") << QByteArrayList{"{}"} << false << "Failed to verify";
    QTest::newRow("error") << QByteArrayList{"{\"error\":\"Session expired\"}"} << false << "Session expired";
}

void TestZorAuthWindows::socialPolling()
{
    QFETCH(QByteArrayList, replies);
    QFETCH(bool, signedIn);
    QFETCH(QString, error);
    SignInWithWidget::setUrlOpener([](const QUrl &) { return true; });
    m_service.answer("/login/social/new", {{"sid", "social-sess"}, {"url", "weixin://qr"}, {"type", "qrcode"}});
    m_service.answerInTurn("/login/social/check", replies);
    auto *page = new SignInWithWidget(QStringLiteral("Wechat"));
    m_widgets.append(page);
    page->show();
    page->fetchResultTimer().setInterval(10);
    QSignalSpy success(page, &SignInWithWidget::sigSignInSuccess);
    if (signedIn) {
        ZOR_TRY_COMPARE(success.count(), 1);
        QCOMPARE(success.first().first().toJsonObject().value("userInfo").toObject().value("userId").toString(),
                 QStringLiteral("user-1"));
    } else {
        ZOR_TRY_COMPARE(errorTextOf(page), error);
        QVERIFY(!page->fetchResultTimer().isActive());
    }
    const QList<ZorTestHttpRequest> checks = m_service.requestsTo("/login/social/check");
    QCOMPARE(checks.size(), replies.size());
    // The verifier whose SHA-256 opens the challenge sent with the session.
    const QJsonObject check = bodyOf(checks.first());
    QCOMPARE(check.value("sid").toString(), QStringLiteral("social-sess"));
    const QString verifier = check.value("verify").toString();
    const QByteArray challenge =
        QByteArray::fromBase64(page->pkce().challenge.toLatin1(), QByteArray::Base64UrlEncoding);
    QCOMPARE(challenge.left(32), QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

void TestZorAuthWindows::socialRetryTakesNewPair()
{
    SignInWithWidget::setUrlOpener([](const QUrl &) { return true; });
    m_service.answer("/login/social/new", {{"url", "https://login.example.org"}});
    auto *page = new SignInWithWidget(QStringLiteral("Apple"));
    m_widgets.append(page);
    page->show();
    ZOR_TRY_COMPARE(errorTextOf(page), QStringLiteral("Failed to get session id"));
    const QString firstChallenge = page->pkce().challenge;
    m_service.answer("/login/social/new", {{"sid", "s2"}, {"url", "https://login.example.org"}});
    m_service.hang("/login/social/check");
    page->findChild<QPushButton *>(QStringLiteral("retryButton"))->click();
    ZOR_TRY_COMPARE(page->state(), SignInWithWidget::FetchLoginResult);
    QVERIFY(page->pkce().challenge != firstChallenge);
    const QList<ZorTestHttpRequest> creates = m_service.requestsTo("/login/social/new");
    QCOMPARE(creates.size(), 2);
    QCOMPARE(bodyOf(creates.last()).value("challengeCode").toString(), page->pkce().challenge);
}

void TestZorAuthWindows::socialPageDeletedMidPoll()
{
    SignInWithWidget::setUrlOpener([](const QUrl &) { return true; });
    m_service.answer("/login/social/new", {{"sid", "s3"}, {"url", "https://login.example.org"}});
    m_service.hang("/login/social/check");
    auto *page = new SignInWithWidget(QStringLiteral("Google"));
    page->fetchResultTimer().setInterval(10);
    ZOR_TRY_COMPARE(m_service.requestsTo("/login/social/check").size(), 1);
    delete page;
    // A pause: the deleted page polls no more.
    zorTestPause(100);
    QCOMPARE(m_service.requestsTo("/login/social/check").size(), 1);
}

void TestZorAuthWindows::socialPollingStopsAfterTenMinutes()
{
    SocialRun run;
    gSocial = &run;
    SignInWithWidget::setClock([] { return gSocial->now; });
    SignInWithWidget::setUrlOpener([](const QUrl &) { return true; });
    m_service.answer("/login/social/new", {{"sid", "s4"}, {"url", "https://login.example.org"}});
    m_service.answer("/login/social/check", {{"state", 0}});
    auto *page = new SignInWithWidget(QStringLiteral("Google"));
    m_widgets.append(page);
    page->show();
    page->fetchResultTimer().setInterval(10);
    ZOR_TRY_VERIFY(m_service.requestsTo("/login/social/check").size() >= 2);
    run.now += SignInWithWidget::kPollLimitMs - 1;
    // A pause over a few polls: none gives up before the limit.
    zorTestPause(50);
    QVERIFY(errorTextOf(page).isEmpty());
    run.now += 1;
    ZOR_TRY_COMPARE(errorTextOf(page), QStringLiteral("Failed to verify"));
    const int sent = m_service.requestsTo("/login/social/check").size();
    // A pause: the polling has stopped.
    zorTestPause(100);
    QCOMPARE(m_service.requestsTo("/login/social/check").size(), sent);
    SignInWithWidget::setClock([] { return QDateTime::currentMSecsSinceEpoch(); });
    gSocial = nullptr;
}

void TestZorAuthWindows::dialogIsSingle()
{
    QWidget *first = LoginDialog::ShowDialog();
    QVERIFY(first->isVisible());
    auto *dialog = qobject_cast<LoginDialog *>(first);
    QVERIFY(dialog);
    typeInto(child<QLineEdit>(dialog, "edtSignInAccount"), kEmail);
    QCOMPARE(LoginDialog::ShowDialog(), first);
    QCOMPARE(child<QLineEdit>(dialog, "edtSignInAccount")->text(), QString(kEmail));
    QSignalSpy finished(dialog, &QDialog::finished);
    QPointer<QWidget> guard(first);
    dialog->closeButton()->click();
    QCOMPARE(finished.count(), 1);
    ZOR_TRY_VERIFY(!guard);
    QVERIFY(!LoginDialog::currentDialog());
    QWidget *second = LoginDialog::ShowDialog();
    auto *fresh = qobject_cast<LoginDialog *>(second);
    QVERIFY(child<QLineEdit>(fresh, "edtSignInAccount")->text().isEmpty());
    QCOMPARE(fresh->loginWidget()->loginState(), LoginWidget::SignIn);
}

void TestZorAuthWindows::dialogSize()
{
    auto *dialog = qobject_cast<LoginDialog *>(LoginDialog::ShowDialog());
    QCoreApplication::processEvents();
    // As tall as its page, within the monitor's available height.
    const int room = ZorMonitors::underPointer().available.height();
    QVERIFY(dialog->width() == 448);
    QVERIFY(dialog->height() >= std::min(668, room));
    QVERIFY(dialog->height() <= room);
    QCOMPARE(dialog->shadowMargin(), 24);
    const QRect frame = dialog->centralFrame()->geometry();
    const QRect close = dialog->closeButton()->geometry();
    QCOMPARE(frame.right() - close.right(), 12);
    QCOMPARE(close.top() - frame.top(), 12);
    // A taller page grows the dialog up to the available height and
    // scrolls beyond it; the top-left stays.
    dialog->move(40, 30);
    const QPoint topLeft = dialog->pos();
    auto *tall = new QWidget;
    tall->setMinimumHeight(2 * room);
    dialog->loginWidget()->setMainWidget(tall);
    ZOR_TRY_VERIFY(dialog->height() == room);
    QCOMPARE(dialog->pos(), topLeft);
    auto *scroll = dialog->findChild<QScrollArea *>();
    QVERIFY(scroll);
    QCOMPARE(scroll->widget(), dialog->loginWidget());
    ZOR_TRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    QVERIFY(scroll->verticalScrollBar()->isVisible());
}

void TestZorAuthWindows::regionLink()
{
    LoginWidget *switcher = new LoginWidget;
    m_widgets.append(switcher);
    switcher->show();
    auto *region = child<QLabel>(switcher, "lblRegion");
    QVERIFY(region->text().contains("Switch to China Mainland Account"));
    QVERIFY(region->isVisible());
    QPointer<QWidget> before = switcher->mainWidget();
    emit region->linkActivated(QStringLiteral("anything"));
    QCOMPARE(ZorMetaDataClass::instance()->region, QStringLiteral("cn"));
    QVERIFY(region->text().contains("Switch to Global Account"));
    ZOR_TRY_VERIFY(!before);
    QCOMPARE(child<QLabel>(switcher->mainWidget(), "lblAccount")->text(), QStringLiteral("Email/Phone"));
    switcher->setLoginState(LoginWidget::ResetPassword);
    QVERIFY(!region->isVisible());
}

void TestZorAuthWindows::signInThroughDialog()
{
    m_service.answer("/login/password", {{"state", 2}, {"loginInfo", zorLoginInfo()}});
    auto *dialog = qobject_cast<LoginDialog *>(LoginDialog::ShowDialog());
    QSignalSpy loggedIn(dialog, &LoginDialog::sigLoginSuccess);
    QPointer<LoginDialog> guard(dialog);
    auto *segments = child<SegmentedControl>(dialog, "segmentedControl");
    segments->setCurrentIndex(1);
    typeInto(child<QLineEdit>(dialog, "edtSignInAccount"), kEmail);
    typeInto(child<QLineEdit>(dialog, "edtSignInPass"), kPassword);
    QTest::keyClick(child<QLineEdit>(dialog, "edtSignInPass"), Qt::Key_Return);
    ZOR_TRY_COMPARE(loggedIn.count(), 1);
    ZOR_TRY_VERIFY(!guard);
    QVERIFY(Application::instance()->isLogined());
    QCOMPARE(Application::instance()->userInfo().userId(), QStringLiteral("user-1"));
}

void TestZorAuthWindows::unstorableLoginShowsFailure()
{
    LoginWidget *switcher = new LoginWidget;
    m_widgets.append(switcher);
    switcher->show();
    QWidget *page = switcher->mainWidget();
    QString title;
    QString message;
    zorAnswerNextDialog([&](QDialog *box) {
        title = box->findChild<QLabel *>(QStringLiteral("titleLabel")) ? box->findChild<QLabel *>("titleLabel")->text()
                                                                        : box->windowTitle();
        const QList<QLabel *> labels = box->findChildren<QLabel *>();
        for (QLabel *label : labels)
            message += label->text() + QLatin1Char('\n');
        box->accept();
    });
    QJsonObject bad = zorLoginInfo();
    QJsonObject token = bad.value("token").toObject();
    token.insert("accessExpiresAt", "not a date");
    bad.insert("token", token);
    switcher->completeLogin(bad);
    QVERIFY(message.contains("Sign In Failed"));
    QVERIFY(message.contains("Unable to save your sign-in information. Please try again."));
    QCOMPARE(switcher->mainWidget(), page);
    QVERIFY(!Application::instance()->isLogined());
}

void TestZorAuthWindows::containerSwaps()
{
    auto *container = new ZorAuth::ZorAuthWidget(ZorAuth::ZorAuthWidget::AccountPage);
    m_widgets.append(container);
    QVERIFY(qobject_cast<LoginWidget *>(container->mainWidget()));
    QVERIFY(Application::instance()->onReceiveLoginInfo(zorLoginInfo()));
    QVERIFY(qobject_cast<UserPageWidgetGlobal *>(container->mainWidget()));
    QPointer<QWidget> page = container->mainWidget();
    Application::instance()->clearLoginInfo();
    QVERIFY(qobject_cast<LoginWidget *>(container->mainWidget()));
    ZOR_TRY_VERIFY(!page);
    auto *loginOnly = new ZorAuth::ZorAuthWidget(ZorAuth::ZorAuthWidget::LoginOnly);
    m_widgets.append(loginOnly);
    QVERIFY(Application::instance()->onReceiveLoginInfo(zorLoginInfo()));
    QVERIFY(qobject_cast<LoginWidget *>(loginOnly->mainWidget()));
}

void TestZorAuthWindows::masking_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("shown");
    QTest::newRow("e-mail, long name") << "email" << "abcdefgh@example.org" << false << "abc*****@example.org";
    QTest::newRow("e-mail, short name") << "email" << "ab@example.org" << false << "ab*****@example.org";
    QTest::newRow("e-mail, leading at") << "email" << "@example.org" << false << "****";
    QTest::newRow("e-mail, no at") << "email" << "example.org" << false << "****";
    QTest::newRow("e-mail, hidden") << "email" << "abcdefgh@example.org" << true << "****";
    QTest::newRow("e-mail, empty") << "email" << QString() << true << QString();
    QTest::newRow("phone, 11") << "phone" << "13912345678" << false << "139****5678";
    QTest::newRow("phone, 8") << "phone" << "12345678" << false << "123****5678";
    QTest::newRow("phone, 7") << "phone" << "1234567" << false << "****";
    QTest::newRow("phone, hidden") << "phone" << "13912345678" << true << "****";
    QTest::newRow("phone, empty") << "phone" << QString() << false << QString();
    QTest::newRow("text, shown") << "text" << "robin_wx" << false << "robin_wx";
    QTest::newRow("text, hidden") << "text" << "robin_wx" << true << "****";
}

void TestZorAuthWindows::masking()
{
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(bool, hidden);
    QFETCH(QString, shown);
    const QString result = kind == "email"   ? ZorAuth::maskedEmail(value, hidden)
                           : kind == "phone" ? ZorAuth::maskedPhone(value, hidden)
                                             : ZorAuth::maskedText(value, hidden);
    QCOMPARE(result, shown);
}

void TestZorAuthWindows::accountPageHidesDetails()
{
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::MainlandChina);
    QVERIFY(Application::instance()->onReceiveLoginInfo(zorLoginInfo()));
    QSettings().setValue(QStringLiteral("Auth/hidePersonalInfo"), true);
    auto *page = new UserPageWidgetGlobal;
    m_widgets.append(page);
    page->show();
    auto *hide = child<QPushButton>(page, "btnHideInfo");
    QCOMPARE(hide->text(), QStringLiteral("Show Personal Info"));
    QCOMPARE(child<QLabel>(page, "lblAccountTitle")->text(), QStringLiteral("****"));
    QCOMPARE(child<QLabel>(page, "lblAccountID")->text(), QStringLiteral("ID: ****"));
    for (const char *name : {"btnBindPhone", "btnBindEmail", "btnBindWechat"}) {
        QCOMPARE(child<QPushButton>(page, name)->text(), QStringLiteral("****"));
        QVERIFY(!child<ZorAuth::BindButton>(page, name)->content().isEmpty());
    }
    hide->click();
    QCOMPARE(QSettings().value(QStringLiteral("Auth/hidePersonalInfo")).toBool(), false);
    QCOMPARE(hide->text(), QStringLiteral("Hide Personal Info"));
    QCOMPARE(child<QLabel>(page, "lblAccountTitle")->text(), QStringLiteral("Robin Example"));
    QCOMPARE(child<QLabel>(page, "lblAccountID")->text(), QStringLiteral("ID: user-1"));
    QCOMPARE(child<QPushButton>(page, "btnBindEmail")->text(), QStringLiteral("rob*****@example.org"));
    QCOMPARE(child<QPushButton>(page, "btnBindPhone")->text(), QStringLiteral("139****5678"));
    QCOMPARE(child<QPushButton>(page, "btnBindWechat")->text(), QStringLiteral("robin_wx"));
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
    auto *intl = new UserPageWidgetGlobal;
    m_widgets.append(intl);
    intl->show();
    QVERIFY(!child<QWidget>(intl, "widPhoneBind")->isVisible());
    QVERIFY(!child<QWidget>(intl, "widWechatBind")->isVisible());
}

void TestZorAuthWindows::refreshFailureOnlyWhenAsked()
{
    QVERIFY(Application::instance()->onReceiveLoginInfo(zorLoginInfo()));
    auto *page = new UserPageWidgetGlobal;
    m_widgets.append(page);
    page->show();
    int boxes = 0;
    zorAnswerNextDialog([&boxes](QDialog *box) {
        ++boxes;
        box->accept();
    }, 300);
    emit Application::instance()->sigFetchUserInfoFailed(QStringLiteral("offline"));
    // Past the answerer's limit on the same scale, so it is gone before the
    // box that is asked for.
    zorTestPause(400);
    QCOMPARE(boxes, 0);
    m_service.hang("/info/userinfo");
    auto *refresh = child<QPushButton>(page, "btnRefreshInfo");
    refresh->click();
    QCOMPARE(refresh->text(), QStringLiteral("Refreshing..."));
    QVERIFY(!refresh->isEnabled());
    QString shown;
    zorAnswerNextDialog([&shown](QDialog *box) {
        for (QLabel *label : box->findChildren<QLabel *>())
            shown += label->text() + QLatin1Char('\n');
        box->accept();
    });
    emit Application::instance()->sigFetchUserInfoFailed(QString());
    QVERIFY(shown.contains("Refresh Failed"));
    QVERIFY(shown.contains("Failed to refresh account information."));
    QVERIFY(refresh->isEnabled());
    QCOMPARE(refresh->text(), QStringLiteral("Refresh"));
}

void TestZorAuthWindows::deviceTimes_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("active");
    QTest::newRow("59 s") << qint64(59) << "Just now" << true;
    QTest::newRow("3599 s") << qint64(3599) << "59 minutes ago" << true;
    QTest::newRow("23 h") << qint64(23 * 3600) << "23 hours ago" << true;
    QTest::newRow("25 h") << qint64(25 * 3600) << "1 days ago" << false;
    QTest::newRow("86400 s") << qint64(86400) << "1 days ago" << false;
    QTest::newRow("in the future") << qint64(-600) << "Just now" << true;
    QTest::newRow("60 days") << qint64(60 * 86400) << "2 months ago" << false;
    QTest::newRow("400 days") << qint64(400 * 86400) << "1 years ago" << false;
}

void TestZorAuthWindows::deviceTimes()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, text);
    QFETCH(bool, active);
    const QDateTime now = QDateTime::currentDateTime();
    LoginSessionInfo session;
    session.updateAt = now.addSecs(-secondsAgo);
    QCOMPARE(LoginSessionInfo::relativeTime(session.updateAt, now), text);
    QCOMPARE(session.isActive(now), active);
    QCOMPARE(LoginSessionInfo::relativeTime(QDateTime(), now), QStringLiteral("Just now"));
    QVERIFY(!LoginSessionInfo().isActive(now));
}

void TestZorAuthWindows::deviceNames_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("os");
    QTest::newRow("linux") << QByteArray(R"({"osinfo":{"os_type":"linux","host_name":"box"}})") << "Linux";
    QTest::newRow("Windows 10") << QByteArray(R"({"osinfo":{"os_type":"windows","os_ver_major":10,"os_ver_patch":21999}})")
                                << "Windows 10";
    QTest::newRow("Windows 11") << QByteArray(R"({"osinfo":{"os_type":"windows","os_ver_major":10,"os_ver_patch":22000}})")
                                << "Windows 11";
    QTest::newRow("capital W") << QByteArray(R"({"osinfo":{"os_type":"Windows","os_ver_major":10}})") << "Unknown";
    QTest::newRow("macos") << QByteArray(R"({"osinfo":{"os_type":"macos","os_ver_major":14,"os_ver_minor":5}})")
                           << "MacOS 14.5";
    QTest::newRow("not an object") << QByteArray("[1,2]") << "Unknown";
    QTest::newRow("string version") << QByteArray(R"({"osinfo":{"os_type":"windows","os_ver_major":"10"}})")
                                    << "Windows 0";
}

void TestZorAuthWindows::deviceNames()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, os);
    QCOMPARE(LoginSessionInfo(json).osText(), os);
}

void TestZorAuthWindows::deviceListOrder()
{
    QVERIFY(Application::instance()->onReceiveLoginInfo(zorLoginInfo()));
    const QDateTime day(QDate::currentDate().addDays(-3), QTime(0, 0));
    const QJsonArray sessions{
        QJsonObject{{"session_id", "s-current"}, {"isCurrent", true}, {"updateAt", day.addDays(2).toMSecsSinceEpoch()},
                    {"osinfo", QJsonObject{{"os_type", "linux"}, {"host_name", "here"}}}},
        QJsonObject{{"session_id", "s-noon"}, {"updateAt", day.addSecs(12 * 3600).toUTC().toString(Qt::ISODateWithMs)},
                    {"osinfo", QJsonObject{{"os_type", "macos"}, {"host_name", "noon"}}}},
        QJsonObject{{"session_id", "s-ten"}, {"updateAt", day.addSecs(10 * 3600).toMSecsSinceEpoch()},
                    {"osinfo", QJsonObject{{"os_type", "linux"}, {"host_name", "ten"}}}},
        QJsonObject{{"session_id", "s-later"}, {"updateAt", day.addSecs(14 * 3600).toUTC().toString(Qt::ISODate)},
                    {"osinfo", QJsonObject{{"os_type", "linux"}, {"host_name", "later"}}}},
    };
    m_service.answer("/login_session/list", {{"sessions", sessions}});
    auto *dialog = new DeviceManageDialog;
    m_widgets.append(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    QLayout *list = dialog->listContainer()->layout();
    ZOR_TRY_COMPARE(list->count(), 5);
    QStringList names;
    for (int i = 0; i < 4; ++i)
        names << list->itemAt(i)->widget()->findChild<QLabel *>(QStringLiteral("lblName"))->text();
    QCOMPARE(names, (QStringList{"ten(Linux)", "noon(MacOS 0.0)", "later(Linux)", "here(Linux)"}));
    QWidget *current = list->itemAt(3)->widget();
    QVERIFY(!current->findChild<QPushButton *>(QStringLiteral("btnDelete"))->isVisibleTo(current));
    QVERIFY(current->findChild<QLabel *>(QStringLiteral("tagCurrent"))->isVisibleTo(current));
    QCOMPARE(m_service.requestsTo("/login_session/list").first().method, QByteArray("GET"));
}

void TestZorAuthWindows::deviceSignOut_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QString>("message");
    QTest::newRow("ok") << QByteArray(R"({"result":"ok"})") << true << QString();
    QTest::newRow("OK") << QByteArray(R"({"result":"OK"})") << false << "Failed to sign out device";
    QTest::newRow("empty") << QByteArray("{}") << false << "Failed to sign out device";
    QTest::newRow("error") << QByteArray(R"({"error":"gone"})") << false << "Failed to sign out device: gone";
}

void TestZorAuthWindows::deviceSignOut()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, removed);
    QFETCH(QString, message);
    QVERIFY(Application::instance()->onReceiveLoginInfo(zorLoginInfo()));
    const QJsonArray sessions{QJsonObject{{"session_id", "s-a"}, {"osinfo", QJsonObject{{"host_name", "a"}}}},
                              QJsonObject{{"session_id", "s-b"}, {"osinfo", QJsonObject{{"host_name", "b"}}}}};
    m_service.answer("/login_session/list", {{"sessions", sessions}});
    m_service.answerRaw("/login_session/logout", reply);
    auto *dialog = new DeviceManageDialog;
    m_widgets.append(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // Not shown: the window-modal dialog would be the modal widget the
    // message box answer looks for.
    QLayout *list = dialog->listContainer()->layout();
    ZOR_TRY_COMPARE(list->count(), 3);
    QWidget *first = list->itemAt(0)->widget();
    QString shown;
    zorAnswerNextDialog([&shown](QDialog *box) {
        for (QLabel *label : box->findChildren<QLabel *>())
            shown += label->text() + QLatin1Char('\n');
        box->accept();
    });
    auto *button = first->findChild<QPushButton *>(QStringLiteral("btnDelete"));
    button->click();
    QCOMPARE(bodyOf(m_service.requestsTo("/login_session/logout").value(0)).value("sid").toString(),
             m_service.requestsTo("/login_session/logout").isEmpty() ? QString() : QStringLiteral("s-a"));
    if (removed) {
        ZOR_TRY_COMPARE(list->count(), 2);
        QCOMPARE(list->itemAt(0)->widget()->findChild<QLabel *>(QStringLiteral("lblName"))->text(),
                 QStringLiteral("b(Unknown)"));
    } else {
        ZOR_TRY_VERIFY(shown.contains(message));
        QCOMPARE(button->text(), QStringLiteral("Sign Out"));
        QVERIFY(button->isEnabled());
        QCOMPARE(list->count(), 3);
    }
}

void TestZorAuthWindows::deviceListError()
{
    QVERIFY(Application::instance()->onReceiveLoginInfo(zorLoginInfo()));
    m_service.answer("/login_session/list", {{"error", "Service busy"}});
    auto *dialog = new DeviceManageDialog;
    m_widgets.append(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    QLayout *list = dialog->listContainer()->layout();
    ZOR_TRY_COMPARE(list->count(), 2);
    QCOMPARE(qobject_cast<QLabel *>(list->itemAt(0)->widget())->text(),
             QStringLiteral("Failed to load device list: Service busy"));
}

void TestZorAuthWindows::logsHoldNoSecrets()
{
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(QByteArray(kPassword), QCryptographicHash::Sha1).toHex());
    const QStringList secrets{kEmail, kPassword, digest, kCode, kSessionId, "bind-sess-1", "13912345678",
                              "access-token-value", "refresh-token-value"};
    const QStringList lines = m_log->lines();
    QVERIFY(!lines.isEmpty());
    for (const QString &line : lines) {
        for (const QString &secret : secrets)
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }
}

QTEST_MAIN(TestZorAuthWindows)
#include "test_zorauthwindows.moc"
