// Typing into the table window's grid as a user does (a click on the cell,
// keys from xdotool): a date, an amount or a percent typed into a General
// cell becomes its number in the format typing gives it, the formulas
// reading it compute, a formula whose value is the empty text shows a
// blank cell, the clipboard's text copy (read by xclip) holds the same, and
// a formula nested far past the evaluator's bounds reading the cell leaves
// the window answering, the formula not computed.

#include "tablerectestsupport.h"
#include "zortablerecdialog.h"
#include "zortablerecexceltableview.h"
#include "zortablerecselection.h"
#include "zortablerecworkbook.h"

#include <zorbelicon.h>
#include <zorlocalstorage.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "zortesttime.h"

namespace {

// B2 the cell typed into; C2 =B2*2, D2 =IF(B2>50,"big",""), E2 reads B2
// inside 10,000 parentheses.
QByteArray sheet()
{
    const QByteArray deep = QByteArray(10000, '(') + "B2" + QByteArray(10000, ')');
    const QByteArray rows =
        "<row r=\"1\">" + ZorTableRecTestPackage::inlineCell("A1", "Typed") + ZorTableRecTestPackage::inlineCell("B1", "Value")
        + ZorTableRecTestPackage::inlineCell("C1", "Twice") + ZorTableRecTestPackage::inlineCell("D1", "Size")
        + ZorTableRecTestPackage::inlineCell("E1", "Deep") + "</row><row r=\"2\">"
        + ZorTableRecTestPackage::inlineCell("A2", "here") + "<c r=\"B2\"><v>1</v></c><c r=\"C2\"><f>B2*2</f><v>2</v></c>"
        + "<c r=\"D2\" t=\"str\"><f>IF(B2&gt;50,&quot;big&quot;,&quot;&quot;)</f><v></v></c>"
        + "<c r=\"E2\"><f>" + deep + "</f><v>1</v></c></row>";
    return ZorTableRecTestPackage::oneSheet(ZorTableRecTestPackage::worksheet(rows));
}

bool xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(zorTestCeiling(10000)) && tool.exitCode() == 0;
}

QString clipboardText()
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
    // The window owns the clipboard: it answers xclip from its event loop.
    QElapsedTimer waited;
    waited.start();
    while (!xclip.waitForFinished(20) && waited.elapsed() < zorTestCeiling(10000))
        QCoreApplication::processEvents();
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

QString copiedCell(const QString &tsv, int row, int column)
{
    return tsv.split(QStringLiteral("\r\n")).value(row).split(QLatin1Char('\t')).value(column);
}

} // namespace

class TestTableRecTypingX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void typedValuesAndTheirReaders_data();
    void typedValuesAndTheirReaders();

private:
    QTemporaryDir m_home;
};

void TestTableRecTypingX11::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    LocalStorage.init(m_home.filePath(QStringLiteral("LocalStorage.data")));
    ZorbelIcon::Init();
    // The locale the typed forms are written in.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestTableRecTypingX11::typedValuesAndTheirReaders_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("twice");
    QTest::addColumn<QString>("size");
    QTest::newRow("a percent") << "50%" << "50%" << "1" << "";
    QTest::newRow("an ISO date") << "2027-03-01" << "2027-03-01" << "92894" << "big";
    QTest::newRow("an amount") << "$5" << "$5.00" << "10" << "";
    QTest::newRow("a number") << "60" << "60" << "120" << "big";
}

void TestTableRecTypingX11::typedValuesAndTheirReaders()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, twice);
    QFETCH(QString, size);
    ZorTableRecDialogParam param;
    param.tableData = sheet();
    ZorTableRecDialog dialog(param);
    dialog.resize(900, 400);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    ZOR_TRY_VERIFY_WITH_TIMEOUT(dialog.isActiveWindow(), 15000);
    QTableView *view = dialog.tableView();
    const QModelIndex b2 = view->model()->index(1, 1);
    const QPoint at = view->viewport()->mapToGlobal(view->visualRect(b2).center());
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                     QStringLiteral("1")}));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(view->currentIndex(), b2, 15000);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 15000);
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), typed}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QAbstractItemModel *model = view->model();
    ZOR_TRY_COMPARE_WITH_TIMEOUT(tableCellText(model, 1, 1), shown, 15000);
    QCOMPARE(tableCellText(model, 1, 2), twice);
    QCOMPARE(tableCellText(model, 1, 3), size);
    // Past the evaluator's bounds: not computed, the window answering.
    QVERIFY(!model->index(1, 4).data(Qt::EditRole).isValid());
    QTRY_VERIFY(dialog.isVisible());
    TableRecTest::saveArtifact(&dialog, QStringLiteral("tablerec_typed_%1.png")
                                            .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
    QVERIFY(dialog.copyTableToClipboard(false));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(copiedCell(clipboardText(), 1, 1) == shown, 15000);
    const QString copied = clipboardText();
    QCOMPARE(copiedCell(copied, 1, 2), twice);
    QCOMPARE(copiedCell(copied, 1, 3), size);
}

QTEST_MAIN(TestTableRecTypingX11)
#include "test_tablerec_typing_x11.moc"
