// The capture tips dialog: its picture, its answer and its look.

#include "wechatcapturetipsdialog.h"
#include "zortesttime.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

class TestWechatCaptureTipsDialog : public QObject
{
    Q_OBJECT
private slots:
    void neverNeededBeforeACapture();
    void pictureKeptWhenANewOneFailsToLoad();
    void returnContinuesAndCancelRejects();
    void render();
};

void TestWechatCaptureTipsDialog::neverNeededBeforeACapture()
{
    QVERIFY(!WechatCaptureTipsDialog::checkNeedShow());
}

void TestWechatCaptureTipsDialog::pictureKeptWhenANewOneFailsToLoad()
{
    WechatCaptureTipsDialog dialog;
    auto *image = dialog.findChild<QLabel *>("imageLabel");
    QVERIFY(image);
    QVERIFY(!image->pixmap(Qt::ReturnByValue).isNull());
    const qint64 before = image->pixmap(Qt::ReturnByValue).cacheKey();
    dialog.setDemonstrationImage(QStringLiteral("/nonexistent/picture.png"));
    QCOMPARE(image->pixmap(Qt::ReturnByValue).cacheKey(), before);
    QPixmap replacement(400, 200);
    replacement.fill(Qt::red);
    image->resize(200, 200);
    dialog.setDemonstrationImage(replacement);
    QCOMPARE(image->pixmap(Qt::ReturnByValue).size(), QSize(200, 100));
}

void TestWechatCaptureTipsDialog::returnContinuesAndCancelRejects()
{
    auto *dialog = new WechatCaptureTipsDialog;
    QPointer<WechatCaptureTipsDialog> guard(dialog);
    QTimer::singleShot(0, dialog, [dialog] { QTest::keyClick(dialog, Qt::Key_Return); });
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    ZOR_TRY_VERIFY(!guard); // deletes itself on close

    dialog = new WechatCaptureTipsDialog;
    dialog->findChild<QCheckBox *>("dontShowAgainCheckBox")->setChecked(true);
    QVERIFY(dialog->isDontShowAgainChecked());
    QTimer::singleShot(0, dialog, [dialog] { dialog->findChild<QPushButton *>("cancelButton")->click(); });
    QCOMPARE(dialog->exec(), int(QDialog::Rejected));
}

void TestWechatCaptureTipsDialog::render()
{
    WechatCaptureTipsDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::currentPath());
    QDir().mkpath(folder);
    QVERIFY(dialog.grab().save(folder + QStringLiteral("/wechat_capture_tips_dialog.png")));
}

QTEST_MAIN(TestWechatCaptureTipsDialog)
#include "test_wechatcapturetipsdialog.moc"
