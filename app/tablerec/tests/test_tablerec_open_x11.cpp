// "Open in ..." on a desktop with a default spreadsheet application: the
// button names it (from the desktop's MIME defaults), and the workbook it
// receives through xdg-open holds the cells as the user typed over them in
// the window.

#include "tablerectestsupport.h"
#include "zortablerecdialog.h"
#include "zortablerecworkbook.h"

#include <zorbelicon.h>
#include <zorflatbutton.h>
#include <zorlocalstorage.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "zortablerecexceltableview.h"
#include "zortesttime.h"

#include <cstdlib>
#include <unistd.h>

namespace {

// The desktop the test makes: its folders and its PATH are the environment
// the program is started with, since programs it starts get that one.
const char kDesktopVariable[] = "ZOR_TEST_DESKTOP";

QString desktopFolder()
{
    return qEnvironmentVariable(kDesktopVariable);
}

} // namespace

class TestTableRecOpenX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void openHandsTheEditedWorkbookToTheDefaultApplication();
    void withoutADefaultTheButtonNamesNoProgram();

    void cleanupTestCase() { QDir(desktopFolder()).removeRecursively(); }

private:
    QString filePath(const QString &name) const { return desktopFolder() + QLatin1Char('/') + name; }
};

void TestTableRecOpenX11::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(!desktopFolder().isEmpty());
    LocalStorage.init(filePath(QStringLiteral("LocalStorage.data")));
    ZorbelIcon::Init();
}

void TestTableRecOpenX11::openHandsTheEditedWorkbookToTheDefaultApplication()
{
    // The desktop's default application for workbooks, and an xdg-open that
    // hands the file to it by copying it where the test looks.
    const QString data = filePath(QStringLiteral("data"));
    const QString config = filePath(QStringLiteral("config"));
    const QString bin = filePath(QStringLiteral("bin"));
    const QString received = filePath(QStringLiteral("received.xlsx"));
    for (const QString &folder : {data + QStringLiteral("/applications"), config, bin})
        QVERIFY(QDir().mkpath(folder));
    QFile desktop(data + QStringLiteral("/applications/fakesheet.desktop"));
    QVERIFY(desktop.open(QIODevice::WriteOnly));
    desktop.write("[Desktop Entry]\nType=Application\nName=Fake Sheet\nExec=true %f\n"
                  "MimeType=application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;\n");
    desktop.close();
    QFile mimeapps(config + QStringLiteral("/mimeapps.list"));
    QVERIFY(mimeapps.open(QIODevice::WriteOnly));
    mimeapps.write("[Default Applications]\n"
                   "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet=fakesheet.desktop\n");
    mimeapps.close();
    QFile opener(bin + QStringLiteral("/xdg-open"));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write(QStringLiteral("#!/bin/sh\nf=\"${1#file://}\"\ncp \"$f\" '%1.part' && mv '%1.part' '%1'\n")
                     .arg(received)
                     .toUtf8());
    opener.close();
    QFile::setPermissions(opener.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ZorTableRecDialogParam param;
    param.tableData = TableRecTest::workbook({{QStringLiteral("Name"), QStringLiteral("Count")},
                                              {QStringLiteral("apples"), QStringLiteral("3")}});
    ZorTableRecDialog dialog(param);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.openButton()->text(), QStringLiteral("Open in Fake Sheet"));
    // The user clicks the cell and types over it, as in a spreadsheet.
    dialog.activateWindow();
    ZOR_TRY_VERIFY_WITH_TIMEOUT(dialog.isActiveWindow(), 15000);
    QTableView *view = dialog.tableView();
    const QRect cell = view->visualRect(view->model()->index(1, 0));
    const QPoint at = view->viewport()->mapToGlobal(cell.center());
    const auto xdotool = [](const QStringList &arguments) {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), arguments);
        return tool.waitForFinished(zorTestCeiling(10000)) && tool.exitCode() == 0;
    };
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                     QStringLiteral("click"), QStringLiteral("1")}));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(view->currentIndex(), view->model()->index(1, 0), 15000);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 15000);
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("plums")}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    auto *model = static_cast<QStandardItemModel *>(view->model());
    ZOR_TRY_COMPARE_WITH_TIMEOUT(model->item(1, 0)->text(), QStringLiteral("plums"), 15000);
    TableRecTest::saveArtifact(&dialog, QStringLiteral("tablerec_typed_over_a_cell.png"));
    dialog.onBtnOpenExcelClick();
    ZOR_TRY_VERIFY_WITH_TIMEOUT(QFile::exists(received), 10000);
    ZorTableRecWorkbook opened;
    QVERIFY(opened.loadFromFile(received));
    QCOMPARE(opened.currentModel()->index(1, 0).data().toString(), QStringLiteral("plums"));
    QCOMPARE(opened.currentModel()->index(1, 1).data().toString(), QStringLiteral("3"));
}

// The same desktop once its spreadsheet program is gone: the button names
// no program that is not there.
void TestTableRecOpenX11::withoutADefaultTheButtonNamesNoProgram()
{
    QVERIFY(QFile::remove(filePath(QStringLiteral("data/applications/fakesheet.desktop"))));
    QFile mimeapps(filePath(QStringLiteral("config/mimeapps.list")));
    QVERIFY(mimeapps.open(QIODevice::WriteOnly | QIODevice::Truncate));
    mimeapps.write("[Default Applications]\n");
    mimeapps.close();
    // GIO notices the change from its file monitors, served by the event loop.
    ZorTableRecDialogParam param;
    param.tableData = TableRecTest::workbook({{QStringLiteral("a")}});
    ZOR_TRY_COMPARE_WITH_TIMEOUT(ZorTableRecDialog(param).openButton()->text(), QStringLiteral("Open in spreadsheet"), 10000);
}

// Starts again with the test's desktop in the environment, made before
// anything reads the environment.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty(kDesktopVariable)) {
        QByteArray folder = QDir::tempPath().toLocal8Bit() + "/zorbel-open-test-XXXXXX";
        if (!mkdtemp(folder.data()))
            return 2;
        setenv(kDesktopVariable, folder.constData(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").constData(), 1);
        setenv("XDG_DATA_DIRS", (folder + "/data").constData(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").constData(), 1);
        setenv("PATH", (folder + "/bin:" + qgetenv("PATH")).constData(), 1);
        execv("/proc/self/exe", argv);
        return 2;
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestTableRecOpenX11 test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_tablerec_open_x11.moc"
