#include "debuginfodialog.h"
#include "qtexteditinputtest.h"

#include "zordownload.h"
#include "zordownloaditem.h"
#include "zorpixelratio.h"
#include "zorscreenmanager.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

class TestDebugInfoDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void oneWindowAtATime();
    void formAndSize();
    void downloadRows();
    void copyScreenInfo();
    void inputTestKeepsNewestLines();

private:
    ZorTestHttpServer m_server;
    QTemporaryDir m_dir;
};

void TestDebugInfoDialog::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    ZorScreenManager::init({nullptr, nullptr});
    QVERIFY(m_server.listen());
    m_server.setHandler([](const ZorTestHttpRequest &request) {
        ZorTestHttpResponse response;
        if (request.path() == "/unknown-size") {
            response.hang = true;
        } else {
            response.body = QByteArray(100, 'x');
            response.cutAfterBytes = 25;
            response.stallAfterCut = true;
        }
        return response;
    });
}

void TestDebugInfoDialog::cleanupTestCase()
{
    ZorDownload::getInstance()->cancelAll();
    delete DebugInfoDialog::openDialog();
    ZorScreenManager::release();
}

void TestDebugInfoDialog::oneWindowAtATime()
{
    DebugInfoDialog::showDebugInfoDialog();
    QPointer<DebugInfoDialog> first = DebugInfoDialog::openDialog();
    QVERIFY(first && first->isVisible());
    DebugInfoDialog::showDebugInfoDialog();
    QCOMPARE(DebugInfoDialog::openDialog(), first.data());
    int visible = 0;
    for (QWidget *widget : qApp->topLevelWidgets())
        visible += qobject_cast<DebugInfoDialog *>(widget) && widget->isVisible() ? 1 : 0;
    QCOMPARE(visible, 1);
    first->reject();
    QVERIFY(!DebugInfoDialog::openDialog());
    ZOR_TRY_VERIFY(!first);
    DebugInfoDialog::showDebugInfoDialog();
    QVERIFY(DebugInfoDialog::openDialog());
}

void TestDebugInfoDialog::formAndSize()
{
    DebugInfoDialog *dialog = DebugInfoDialog::openDialog();
    for (const char *name : {"verticalLayout", "tabWidget", "tab", "textScreenInfo", "btnCopyScreenInfo",
                             "tabDownloadTasks", "tableDownloadTasks", "tabOther", "btnTriggerCrash", "buttonBox",
                             "verticalLayout_2", "verticalLayout_3", "verticalLayout_4"})
        QVERIFY2(dialog->findChild<QObject *>(QLatin1String(name)), name);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Debug Information"));
    // 500 x 350 at the pixel ratio under the cursor.
    const double ratio = getPixelRatio(QCursor::pos());
    QCOMPARE(dialog->size(), QSize(int(500 * ratio), int(350 * ratio)));
    QVERIFY(dialog->findChild<QTextBrowser *>(QStringLiteral("textScreenInfo"))->toPlainText().contains(
        QStringLiteral("Screen Count: 1")));
}

void TestDebugInfoDialog::downloadRows()
{
    DebugInfoDialog *dialog = DebugInfoDialog::openDialog();
    auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("tableDownloadTasks"));
    QCOMPARE(table->rowCount(), 0);
    ZorDownloadItem *unknown = ZorDownload::getInstance()->download(
        QStringLiteral("Model A"), m_server.url(QStringLiteral("/unknown-size")), m_dir.filePath("a.bin"), QString());
    ZorDownloadItem *known = ZorDownload::getInstance()->download(
        QStringLiteral("Model B"), m_server.url(QStringLiteral("/known-size")), m_dir.filePath("b.bin"), QString());
    const auto partlyLoaded = [known] {
        int done = 0;
        int total = 0;
        known->getProgress(&done, &total);
        return total == 100 && done == 25;
    };
    ZOR_TRY_VERIFY(partlyLoaded());
    dialog->refreshDownloadTasks();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Model A"));
    auto *busy = qobject_cast<QProgressBar *>(table->cellWidget(0, 1));
    QCOMPARE(busy->maximum(), 0);
    auto *bar = qobject_cast<QProgressBar *>(table->cellWidget(1, 1));
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 25);

    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(folder);
    dialog->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(1);
    QVERIFY(dialog->grab().save(folder + QStringLiteral("/shell-debug-window-downloads.png")));
    dialog->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(0);
    QVERIFY(dialog->grab().save(folder + QStringLiteral("/shell-debug-window.png")));

    ZorDownload::getInstance()->cancel(unknown);
    dialog->refreshDownloadTasks();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Model B"));
    ZorDownload::getInstance()->cancel(known);
    ZOR_TRY_COMPARE(table->rowCount(), 0); // the 500 ms refresh
}

void TestDebugInfoDialog::copyScreenInfo()
{
    DebugInfoDialog *dialog = DebugInfoDialog::openDialog();
    auto *button = dialog->findChild<QPushButton *>(QStringLiteral("btnCopyScreenInfo"));
    button->click();
    QCOMPARE(button->text(), QStringLiteral("Copied"));
    QCOMPARE(QApplication::clipboard()->text(),
             dialog->findChild<QTextBrowser *>(QStringLiteral("textScreenInfo"))->toPlainText());
    ZOR_TRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("Copy Screen Information"), 3000);
}

void TestDebugInfoDialog::inputTestKeepsNewestLines()
{
    QTextEditInputTest edit;
    edit.resize(300, 200);
    edit.show();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
    QCoreApplication::sendEvent(&edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
    QCoreApplication::sendEvent(&edit, &release);
    QStringList lines = edit.toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QString()); // the log starts with an empty line
    QCOMPARE(lines.at(1), QStringLiteral("keyPressEvent | key: %1 | modifiers:%2").arg(int(Qt::Key_A)).arg(int(Qt::ShiftModifier)));
    QVERIFY(!edit.toPlainText().contains(QStringLiteral("\nA")));
    for (int i = 0; i < 20; ++i)
        QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    lines = edit.toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), QTextEditInputTest::kMaxLines);
    QCOMPARE(lines.last(), QStringLiteral("mouseReleaseEvent | button: 1 | modifiers:0"));
}

QTEST_MAIN(TestDebugInfoDialog)
#include "test_debuginfodialog.moc"
