// "Open in ..." on a desktop with a default spreadsheet application: the
// button names it (from the desktop's MIME defaults), and the workbook it
// receives through xdg-open holds the cells as edited in the window.

#include "tablerectestsupport.h"
#include "zortablerecdialog.h"
#include "zortablerecworkbook.h"

#include <zorbelicon.h>
#include <zorflatbutton.h>
#include <zorlocalstorage.h>

#include <QFile>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "zortablerecexceltableview.h"

class TestTableRecOpenX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void openHandsTheEditedWorkbookToTheDefaultApplication();
    void withoutADefaultTheButtonNamesNoProgram();

private:
    QTemporaryDir m_dir;
};

void TestTableRecOpenX11::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    LocalStorage.init(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    ZorbelIcon::Init();
}

void TestTableRecOpenX11::openHandsTheEditedWorkbookToTheDefaultApplication()
{
    // The desktop's default application for workbooks, and an xdg-open that
    // hands the file to it by copying it where the test looks.
    const QString data = m_dir.filePath(QStringLiteral("data"));
    const QString config = m_dir.filePath(QStringLiteral("config"));
    const QString bin = m_dir.filePath(QStringLiteral("bin"));
    const QString received = m_dir.filePath(QStringLiteral("received.xlsx"));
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
    qputenv("XDG_DATA_HOME", data.toUtf8());
    qputenv("XDG_DATA_DIRS", data.toUtf8());
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qputenv("PATH", bin.toUtf8() + ':' + qgetenv("PATH"));

    ZorTableRecDialogParam param;
    param.tableData = TableRecTest::workbook({{QStringLiteral("Name"), QStringLiteral("Count")},
                                              {QStringLiteral("apples"), QStringLiteral("3")}});
    ZorTableRecDialog dialog(param);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.openButton()->text(), QStringLiteral("Open in Fake Sheet"));
    auto *model = static_cast<QStandardItemModel *>(dialog.tableView()->model());
    model->item(1, 0)->setText(QStringLiteral("plums"));
    dialog.onBtnOpenExcelClick();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(received), 10000);
    ZorTableRecWorkbook opened;
    QVERIFY(opened.loadFromFile(received));
    QCOMPARE(opened.currentModel()->index(1, 0).data().toString(), QStringLiteral("plums"));
    QCOMPARE(opened.currentModel()->index(1, 1).data().toString(), QStringLiteral("3"));
}

// The same desktop once its spreadsheet program is gone: the button names
// no program that is not there.
void TestTableRecOpenX11::withoutADefaultTheButtonNamesNoProgram()
{
    QVERIFY(QFile::remove(m_dir.filePath(QStringLiteral("data/applications/fakesheet.desktop"))));
    QFile mimeapps(m_dir.filePath(QStringLiteral("config/mimeapps.list")));
    QVERIFY(mimeapps.open(QIODevice::WriteOnly | QIODevice::Truncate));
    mimeapps.write("[Default Applications]\n");
    mimeapps.close();
    // GIO notices the change from its file monitors, served by the event loop.
    ZorTableRecDialogParam param;
    param.tableData = TableRecTest::workbook({{QStringLiteral("a")}});
    QTRY_COMPARE_WITH_TIMEOUT(ZorTableRecDialog(param).openButton()->text(), QStringLiteral("Open in spreadsheet"), 10000);
}

QTEST_MAIN(TestTableRecOpenX11)
#include "test_tablerec_open_x11.moc"
