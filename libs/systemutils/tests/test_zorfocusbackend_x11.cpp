// ZorFocusUtils through the X11 back end: the application's own widgets,
// XTest paste and another application over AT-SPI.
#include "zoratspiaccess.h"
#include "zorfocusutils.h"
#include "zorplatformhooks.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include "zorprivatesessionbus.h"
#include "zortesttime.h"


class TestZorFocusBackend : public QObject
{
    Q_OBJECT
private slots:
    void ownFocus_data();
    void ownFocus();
    void pasteReachesFocusedField();
    void otherApplicationOverAtSpi_data();
    void otherApplicationOverAtSpi();
};

void TestZorFocusBackend::ownFocus_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("takesText");
    QTest::newRow("text field") << "edit" << true;
    QTest::newRow("button") << "button" << false;
    QTest::newRow("editable combo box") << "combo" << true;
}

void TestZorFocusBackend::ownFocus()
{
    QFETCH(QString, focus);
    QFETCH(bool, takesText);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QHash<QString, QWidget *> widgets{{"edit", new QLineEdit}, {"button", new QPushButton("Go")}, {"combo", new QComboBox}};
    static_cast<QComboBox *>(widgets["combo"])->setEditable(true);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    widgets[focus]->setFocus();
    ZOR_TRY_COMPARE(QApplication::focusWidget(), widgets[focus]);
    ZOR_TRY_COMPARE(ZorFocusUtils::hasSystemInputFocus(), takesText);
}

void TestZorFocusBackend::pasteReachesFocusedField()
{
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    edit.setFocus();
    QApplication::clipboard()->setText("pasted by XTest");
    QVERIFY(ZorFocusUtils::pasteToFocusedInput());
    ZOR_TRY_COMPARE(edit.text(), QString("pasted by XTest"));
}

void TestZorFocusBackend::otherApplicationOverAtSpi_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("takesText");
    QTest::newRow("text field") << "entry" << true;
    QTest::newRow("button") << "button" << false;
}

void TestZorFocusBackend::otherApplicationOverAtSpi()
{
    QFETCH(QString, focus);
    QFETCH(bool, takesText);
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    app.setProcessEnvironment(env);
    app.start(QCoreApplication::applicationDirPath() + "/focus_testapp", {focus});
    QVERIFY(app.waitForStarted(zorTestCeiling(5000)));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(app.canReadLine(), 10000);
    if (takesText) {
        ZOR_TRY_VERIFY_WITH_TIMEOUT(ZorFocusUtils::hasSystemInputFocus(), 15000);
        // The walk takes the lock node by node, never for the whole tree.
        const quint64 before = ZorAtspiLock::takenOnThisThreadForTesting();
        QVERIFY(ZorFocusUtils::hasSystemInputFocus());
        QVERIFY2(ZorAtspiLock::takenOnThisThreadForTesting() - before > 2, "one lock for the whole walk");
    } else {
        // The field case shows the application is reachable; here the answer
        // must stay false once its window is the active one.
        ZOR_TRY_VERIFY_WITH_TIMEOUT(!ZorFocusUtils::hasSystemInputFocus(), 15000);
    }
    app.terminate();
    app.waitForFinished(zorTestCeiling(5000));
}

// In a D-Bus session of its own (see zorprivatesessionbus.h).
int main(int argc, char **argv)
{
    if (!zorEnterPrivateSessionBus(argc, argv))
        return 1;
    QApplication app(argc, argv);
    zorRegisterPlatformHooks();
    TestZorFocusBackend test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zorfocusbackend_x11.moc"
