#include "zoriconbutton.h"
#include "zorprocessselect_p.h"
#include "zorprocessselectdialog.h"
#include "zorwidgettest.h"
#include "zortesttime.h"

#include <QCheckBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

ProcessEntry entry(qint64 pid, const QString &path, bool window)
{
    ProcessEntry e;
    e.pid = pid;
    e.filePath = path;
    e.fileName = QFileInfo(path).fileName();
    e.hasWindow = window;
    return e;
}

} // namespace

class TestZorProcessSelect : public QObject
{
    Q_OBJECT
private slots:
    void parseList_data();
    void parseList();
    void selectAndEdit_data();
    void selectAndEdit();
    void removeAndAddAgainIsAChange();
    void programFileWithCommaRefused();
    void typedEntriesSplitAtCommas();
    void sameExecutableOneRow();
    void procFolderListing();
    void escapeAccepts();
    void rowClickCallsBackOnce();
    void chosenRowDeletesItselfSafely();
};

void TestZorProcessSelect::parseList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("repeats and blanks") << " a.exe, ,B.exe,A.EXE ,b.exe" << QStringList{"a.exe", "B.exe"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestZorProcessSelect::parseList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, entries);
    ZorProcessSelectDialog dialog(text);
    QCOMPARE(dialog.currentList(), entries);
    QCOMPARE(dialog.processList(), entries.join(","));
    QVERIFY(!dialog.isChanged());
}

void TestZorProcessSelect::selectAndEdit_data()
{
    QTest::addColumn<QString>("op"); // "select", "unselect" or "edit"
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("result");
    QTest::addColumn<bool>("changed");
    const QStringList start{"a.exe", "B.exe"};
    QTest::newRow("blank entry") << "select" << "   " << "" << start << false;
    QTest::newRow("select other case") << "select" << "A.EXE" << "" << start << false;
    QTest::newRow("unselect other case") << "unselect" << "A.EXE" << "" << QStringList{"B.exe"} << true;
    QTest::newRow("edit case only") << "edit" << "a.exe" << "  A.exe " << QStringList{"A.exe", "B.exe"} << true;
    QTest::newRow("edit onto existing") << "edit" << "a.exe" << "b.exe" << QStringList{"B.exe"} << true;
    QTest::newRow("edit to blank") << "edit" << "a.exe" << "  " << start << false;
    QTest::newRow("edit with commas") << "edit" << "a.exe" << "c.exe, d.exe" << QStringList{"c.exe", "B.exe", "d.exe"}
                                      << true;
}

void TestZorProcessSelect::selectAndEdit()
{
    QFETCH(QString, op);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, result);
    QFETCH(bool, changed);
    ZorProcessSelectDialog dialog("a.exe,B.exe");
    if (op == "select")
        dialog.setProcessSelected(first, true);
    else if (op == "unselect")
        dialog.setProcessSelected(first, false);
    else
        dialog.editSelectedProcess(first, second);
    QCOMPARE(dialog.currentList(), result);
    QCOMPARE(dialog.isChanged(), changed);
    // What is stored reads back as the same entries.
    QCOMPARE(ZorParseProcessList(dialog.processList()), result);
}

void TestZorProcessSelect::removeAndAddAgainIsAChange()
{
    ZorProcessSelectDialog dialog("a.exe,B.exe");
    dialog.setProcessSelected("a.exe", false);
    dialog.setProcessSelected("a.exe", true);
    QCOMPARE(dialog.currentList(), (QStringList{"B.exe", "a.exe"}));
    QVERIFY(dialog.isChanged());
}

void TestZorProcessSelect::programFileWithCommaRefused()
{
    ZorProcessSelectDialog dialog("");
    QVERIFY(!dialog.addProgramFile("/opt/odd,name/app"));
    QVERIFY(dialog.currentList().isEmpty());
    QVERIFY(dialog.addProgramFile("/usr/bin/zip"));
    QCOMPARE(dialog.currentList(), QStringList{"/usr/bin/zip"});
}

void TestZorProcessSelect::typedEntriesSplitAtCommas()
{
    ZorProcessSelectDialog dialog("");
    dialog.addTypedEntries(" a.exe ,, games/* ,A.EXE");
    QCOMPARE(dialog.currentList(), (QStringList{"a.exe", "games/*"}));
}

void TestZorProcessSelect::sameExecutableOneRow()
{
    const QList<ProcessEntry> merged = ZorMergeProcessEntries(
        {entry(10, "/usr/bin/Editor", false), entry(5, "/usr/bin/zsh", false), entry(20, "/usr/bin/editor", true),
         entry(30, "/usr/bin/alpha", false)});
    QCOMPARE(merged.size(), 3);
    QCOMPARE(merged[0].pid, qint64(10)); // windowed first, the first pid kept
    QVERIFY(merged[0].hasWindow);
    QCOMPARE(merged[0].displayName(), QString("Editor"));
    QCOMPARE(merged[1].fileName, QString("alpha"));
    QCOMPARE(merged[2].fileName, QString("zsh"));
}

void TestZorProcessSelect::procFolderListing()
{
    QTemporaryDir proc;
    QDir root(proc.path());
    for (const char *pid : {"12", "34", "self-not-a-pid", "56"})
        root.mkpath(pid);
    QVERIFY(QFile::link("/usr/bin/env", root.filePath("12/exe")));
    QVERIFY(QFile::link("/usr/bin/env", root.filePath("34/exe"))); // same program
    QVERIFY(QFile::link("/bin/sh", root.filePath("self-not-a-pid/exe")));
    // 56 has no readable exe link: left out.
    const QList<ProcessEntry> entries = ZorListProcesses(proc.path(), {34});
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].filePath, QString("/usr/bin/env"));
    QCOMPARE(entries[0].pid, qint64(12));
    QVERIFY(entries[0].hasWindow);
    // Nothing readable: the program itself stands in, as windowed.
    QTemporaryDir empty;
    const QList<ProcessEntry> fallback = ZorListProcesses(empty.path(), {});
    QCOMPARE(fallback.size(), 1);
    QCOMPARE(fallback[0].filePath, QCoreApplication::applicationFilePath());
    QVERIFY(fallback[0].hasWindow);
}

void TestZorProcessSelect::escapeAccepts()
{
    ZorProcessSelectDialog dialog("a.exe");
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
}

void TestZorProcessSelect::rowClickCallsBackOnce()
{
    QStringList calls;
    ProcessItemWidget row(entry(1, "/usr/bin/zip", true), false, 1.0,
                          [&](const QString &key, bool on) { calls << key + (on ? "+" : "-"); });
    row.resize(300, 44);
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(100, 20));
    QCOMPARE(calls, QStringList{"/usr/bin/zip+"});
    QCOMPARE(row.property("itemChecked").toString(), QString("true"));
    QTest::mouseClick(&row, Qt::RightButton, {}, QPoint(100, 20));
    QCOMPARE(calls.size(), 1);
    row.setCheckedQuietly(false);
    QCOMPARE(calls.size(), 1);
    QVERIFY(!row.checkBox()->isChecked());
}

void TestZorProcessSelect::chosenRowDeletesItselfSafely()
{
    ZorProcessSelectDialog dialog("a.exe,b.exe");
    dialog.show();
    QList<SelectedProcessWidget *> rows;
    for (QWidget *w : dialog.findChildren<QWidget *>("selectedProcessWidget"))
        rows << static_cast<SelectedProcessWidget *>(w);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0]->labelText(), QString("a.exe"));
    QVERIFY(rows[0]->deleteButton()->isHidden());
    QPointer<SelectedProcessWidget> first = rows[0];
    // The delete button's handler rebuilds the list that holds its own row.
    first->deleteButton()->click();
    QVERIFY(first); // still alive while its handler returns
    QCOMPARE(dialog.currentList(), QStringList{"b.exe"});
    ZOR_TRY_VERIFY(!first);
    // A pattern shows whole: its file name alone would read "*".
    SelectedProcessWidget pattern("games/*", 1.0, {}, {});
    QCOMPARE(pattern.labelText(), QString("games/*"));
    SelectedProcessWidget program("/usr/bin/zip", 1.0, {}, {});
    QCOMPARE(program.labelText(), QString("zip"));
}

ZOR_WIDGET_TEST_MAIN(TestZorProcessSelect)
#include "test_zorprocessselect.moc"
