// Pictures of the account windows in both themes at the screen's ratio
// (run once at 96 DPI and once at 192 DPI).

#include "binddialogs_p.h"
#include "deleteaccountdialog_p.h"
#include "devicemanagedialog_p.h"
#include "resetpasswordwidget_p.h"
#include "verifywidgets_p.h"
#include "logindialog_p.h"
#include "loginwidget_p.h"
#include "signinwidget_p.h"
#include "userpagewidgetglobal_p.h"
#include "zorauthapplication.h"
#include "zorauthwindowsenv.h"
#include "zorcompositor.h"
#include "zorpixelratio.h"
#include "zorqrcodewidget.h"
#include "zorstyletheme.h"
#include "zortesttime.h"

#include <QBitmap>
#include <QDir>
#include <QJsonArray>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>

using ZorAuth::Application;

class TestZorAuthRenders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void renders_data();
    void renders();

private:
    void save(QWidget *window, const QString &name, bool cutToMask = false);

    QTemporaryDir m_dir;
    ZorAccountService m_service;
    QString m_folder;
    QString m_suffix;
};

void TestZorAuthRenders::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("ZorbelTests"));
    QCoreApplication::setApplicationName(QStringLiteral("test_zorauthrenders"));
    QVERIFY(m_service.start(m_dir));
    m_folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QVERIFY(QDir().mkpath(m_folder));
}

namespace {

// A widget under a shown window that is still to show: hidden, yet never
// hidden on purpose.
bool showPending(QWidget *window)
{
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    return std::any_of(widgets.begin(), widgets.end(), [](QWidget *w) {
        return w->isHidden() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide) && !w->isWindow()
               && w->parentWidget()->isVisible();
    });
}

} // namespace

void TestZorAuthRenders::save(QWidget *window, const QString &name, bool cutToMask)
{
    QVERIFY(QTest::qWaitForWindowExposed(window, zorTestCeiling(kZorTestWaitMs)));
    // A widget added to a shown window shows at a later turn of the event
    // loop, and then its layout is posted: the picture waits for both.
    ZOR_TRY_VERIFY(!showPending(window));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QPixmap grab = window->grab();
    // On a plain desktop colour, so the translucent margin and the cut show.
    QImage picture(grab.size(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(grab.devicePixelRatio());
    picture.fill(QColor(120, 140, 160));
    QPainter painter(&picture);
    if (cutToMask && !window->mask().isEmpty())
        painter.setClipRegion(window->mask());
    painter.drawPixmap(0, 0, grab);
    painter.end();
    const QString file = QDir(m_folder).filePath(QStringLiteral("account-%1-%2.png").arg(name, m_suffix));
    QVERIFY2(picture.save(file), qPrintable(file));
}

void TestZorAuthRenders::renders_data()
{
    QTest::addColumn<int>("theme");
    QTest::newRow("light") << int(ZorStyleTheme::Light);
    QTest::newRow("dark") << int(ZorStyleTheme::Dark);
}

void TestZorAuthRenders::renders()
{
    QFETCH(int, theme);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    const int ratio = qRound(getPixelRatio());
    m_suffix = QStringLiteral("%1-r%2").arg(QString::fromLatin1(QTest::currentDataTag())).arg(ratio);
    Application::instance()->clearLoginInfo();

    for (int composited : {1, 0}) {
        ZorSetCompositorOverride(composited);
        auto *dialog = qobject_cast<LoginDialog *>(LoginDialog::ShowDialog());
        QVERIFY(dialog);
        QCOMPARE(dialog->width(), int(400 * ratio) + 2 * int(24 * ratio));
        dialog->findChild<QLineEdit *>(QStringLiteral("edtSignInAccount"))->setText(QStringLiteral("robin@example.org"));
        save(dialog, composited ? QStringLiteral("signin") : QStringLiteral("signin-cut"), !composited);
        if (!composited) {
            // The shadow band is cut away: only the frame is left.
            QVERIFY(!dialog->mask().isEmpty());
            QVERIFY(!dialog->mask().contains(QPoint(2, 2)));
            QVERIFY(dialog->mask().contains(dialog->centralFrame()->geometry().center()));
        }
        delete dialog;
    }
    ZorSetCompositorOverride(-1);

    // The phone binding page that a sign-in may demand.
    m_service.answer("/login/password", {{"needBindPhone", true}});
    ZorSetCompositorOverride(1);
    auto *dialog = qobject_cast<LoginDialog *>(LoginDialog::ShowDialog());
    auto *form = qobject_cast<SignInWidget *>(dialog->loginWidget()->mainWidget());
    form->setSignInType(SignInWidget::Password);
    form->findChild<QLineEdit *>(QStringLiteral("edtSignInAccount"))->setText(QStringLiteral("robin@example.org"));
    form->findChild<QLineEdit *>(QStringLiteral("edtSignInPass"))->setText(QStringLiteral("password"));
    form->onSignInClicked();
    ZOR_TRY_VERIFY(form->findChild<QWidget *>(QStringLiteral("widLoginBindPhone"))->isVisible());
    form->findChild<QLineEdit *>(QStringLiteral("edtPhoneNumber"))->setText(QStringLiteral("13912345678"));
    save(dialog, QStringLiteral("bindphone"));
    delete dialog;
    ZorSetCompositorOverride(-1);

    // WeChat sign-in by QR code, in the mainland region's dialog.
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::MainlandChina);
    m_service.answer("/login/social/new",
                     {{"sid", "s"}, {"url", "https://open.example.org/connect/qrconnect?state=render"}, {"type", "qrcode"}});
    m_service.hang("/login/social/check");
    ZorSetCompositorOverride(1);
    dialog = qobject_cast<LoginDialog *>(LoginDialog::ShowDialog());
    dialog->findChild<QPushButton *>(QStringLiteral("signWithWechat"))->click();
    ZOR_TRY_VERIFY(dialog->findChild<ZorQrCodeWidget *>());
    save(dialog, QStringLiteral("qr"));
    delete dialog;
    ZorSetCompositorOverride(-1);

    // Account creation in the sign-in dialog, with a code on its way.
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
    m_service.answer("/login/code/send", {{"session_id", "s"}, {"expireTimeS", 300}});
    ZorSetCompositorOverride(1);
    dialog = qobject_cast<LoginDialog *>(LoginDialog::ShowDialog());
    dialog->loginWidget()->setLoginState(LoginWidget::CreateAccount);
    auto *create = dialog->loginWidget()->mainWidget();
    create->findChild<QLineEdit *>(QStringLiteral("edtAccount"))->setText(QStringLiteral("robin@example.org"));
    QMetaObject::invokeMethod(create, "onSendCodeClicked");
    ZOR_TRY_VERIFY(create->findChild<QLabel *>(QStringLiteral("lblSendCode"))->text().contains(QLatin1String("Resend")));
    create->findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(QStringLiteral("short"));
    QMetaObject::invokeMethod(create, "onPasswordFocusLost");
    save(dialog, QStringLiteral("create"));
    delete dialog;

    // Password reset for the signed-in user's account, and its success page.
    {
        ResetPasswordDialog reset;
        reset.setAccount(QStringLiteral("robin@example.org"));
        reset.setSignInWidgetVisible(false);
        reset.show();
        QCOMPARE(reset.width(), int(400 * ratio) + 2 * int(24 * ratio));
        save(&reset, QStringLiteral("reset"));
        reset.showSuccessPage();
        save(&reset, QStringLiteral("reset-done"));
    }
    ZorSetCompositorOverride(-1);

    QVERIFY(Application::instance()->onReceiveLoginInfo(zorLoginInfo()));
    const QDateTime now = QDateTime::currentDateTime();
    const QJsonArray sessions{
        QJsonObject{{"session_id", "a"}, {"isCurrent", true}, {"updateAt", now.toMSecsSinceEpoch()},
                    {"osinfo", QJsonObject{{"os_type", "linux"}, {"host_name", "workstation"}}}},
        QJsonObject{{"session_id", "b"}, {"updateAt", now.addSecs(-5 * 3600).toMSecsSinceEpoch()},
                    {"osinfo", QJsonObject{{"os_type", "windows"}, {"os_ver_major", 10}, {"os_ver_patch", 22631},
                                           {"host_name", "office-pc"}}}},
        QJsonObject{{"session_id", "c"}, {"updateAt", now.addDays(-40).toMSecsSinceEpoch()},
                    {"osinfo", QJsonObject{{"os_type", "macos"}, {"os_ver_major", 14}, {"os_ver_minor", 5},
                                           {"host_name", "laptop"}}}}};
    m_service.answer("/login_session/list", {{"sessions", sessions}});
    {
        DeviceManageDialog devices;
        devices.setAttribute(Qt::WA_DeleteOnClose, false);
        devices.show();
        ZOR_TRY_COMPARE(devices.listContainer()->layout()->count(), 4);
        save(&devices, QStringLiteral("devices"));
    }
    for (bool hidden : {false, true}) {
        QSettings().setValue(QStringLiteral("Auth/hidePersonalInfo"), hidden);
        QWidget host;
        host.setAttribute(Qt::WA_StyledBackground);
        auto *layout = new QVBoxLayout(&host);
        layout->addWidget(new UserPageWidgetGlobal(&host));
        host.resize(QSize(528, 420) * ratio);
        host.show();
        save(&host, hidden ? QStringLiteral("page-masked") : QStringLiteral("page-shown"));
    }
    QSettings().setValue(QStringLiteral("Auth/hidePersonalInfo"), false);

    // A binding dialog: its verification page, then the result.
    {
        m_service.answer("/bind/email/bind", {{"state", 2}});
        BindEmailDialog bind;
        bind.show();
        bind.findChild<QLineEdit *>(QStringLiteral("edtEmail"))->setText(QStringLiteral("robin@example.org"));
        save(&bind, QStringLiteral("bind-email"));
        emit bind.findChild<VerifyNewEmailWidget *>()->verificationCompleted(QStringLiteral("s"));
        ZOR_TRY_COMPARE(bind.resultPage()->status(), BindStatusWidget::Success);
        save(&bind, QStringLiteral("bind-result"));
    }
    {
        m_service.answer("/bind/wechat/unbind", {{"state", 3}});
        UnBingWechatDialog unbind;
        unbind.show();
        save(&unbind, QStringLiteral("unbind-wechat"));
        emit unbind.findChild<VerifyOldPhoneWidget *>()->verificationCompleted(QStringLiteral("s"));
        ZOR_TRY_COMPARE(unbind.resultPage()->status(), BindStatusWidget::Failed);
        save(&unbind, QStringLiteral("unbind-failed"));
    }
    {
        DeleteAccountDialog deletion;
        deletion.show();
        save(&deletion, QStringLiteral("delete-verify"));
        deletion.stack()->setCurrentIndex(1);
        save(&deletion, QStringLiteral("delete-confirm"));
    }
    Application::instance()->clearLoginInfo();
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
}

QTEST_MAIN(TestZorAuthRenders)
#include "test_zorauthrenders.moc"
