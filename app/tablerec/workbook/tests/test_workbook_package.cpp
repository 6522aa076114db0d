// Whole packages: loaded parts passed through, the rectangle save, the new
// package's fixed parts, the state form and failed saves.

#include "zortablerecworkbook.h"
#include "zortablerectestpackage.h"
#include "zortesttime.h"

#include <zorlogcapture.h>

#include <QBuffer>
#include <QProcess>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace ZorTableRecTestPackage;

const QString kSheet1 = QStringLiteral("xl/worksheets/sheet1.xml");
const QString kSheet2 = QStringLiteral("xl/worksheets/sheet2.xml");
const QString kStyles = QStringLiteral("xl/styles.xml");

QByteArray stylesPart()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<fonts count=\"2\"><font><sz val=\"11\"/></font><font><b/></font></fonts>"
           "<borders count=\"1\"><border/></borders>"
           "<cellXfs count=\"2\"><xf fontId=\"0\"/><xf fontId=\"1\"/></cellXfs></styleSheet>";
}

// Two sheets, a styles part and parts the workbook does not read.
QByteArray twoSheets()
{
    QByteArray first;
    for (int r = 1; r <= 4; ++r) {
        for (char c = 'A'; c <= 'C'; ++c)
            first += "<c r=\"" + QByteArray(1, c) + QByteArray::number(r) + "\" s=\"1\"><v>" + QByteArray::number(r * 10 + (c - 'A')) + "</v></c>";
    }
    return zip({{QStringLiteral("[Content_Types].xml"), QByteArrayLiteral("<Types/>")},
                {QStringLiteral("xl/workbook.xml"), workbookPart("<sheet name=\"First\" r:id=\"rId1\"/><sheet name=\"Second\" r:id=\"rId2\"/>")},
                {QStringLiteral("xl/_rels/workbook.xml.rels"),
                 relationshipsPart("<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                                   "<Relationship Id=\"rId2\" Target=\"worksheets/sheet2.xml\"/>")},
                {QStringLiteral("xl/theme/theme1.xml"), QByteArrayLiteral("<theme>\n  kept as is\n</theme>")},
                {QStringLiteral("docProps/core.xml"), QByteArrayLiteral("<coreProperties/>")},
                {kStyles, stylesPart()},
                {kSheet1, worksheet(first, "<mergeCells><mergeCell ref=\"A1:B2\"/></mergeCells>")},
                {kSheet2, worksheet(inlineCell("A1", "second") + "<c r=\"B2\" s=\"1\"/>")}});
}

QString probe()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/workbook_probe");
}

} // namespace

class TestWorkbookPackage : public QObject
{
    Q_OBJECT

private slots:
    void loadedPartsPassThrough();
    void sheetTargetsNamingOtherParts_data();
    void sheetTargetsNamingOtherParts();
    void stylesPartReplacedWhenStyled();
    void rangeSaveWithTwoSheets();
    void newPackage_data();
    void newPackage();
    void stateRoundTrip();
    void exportDropsStyledEmptyCells();
    void saveFailures();
    void failedWriteKeepsTarget();
};

// A loaded workbook part as the writer gives it back: asking its readers
// to compute every formula on loading.
QByteArray askingToCompute(QByteArray workbook)
{
    return workbook.replace("</workbook>", "<calcPr fullCalcOnLoad=\"1\"/></workbook>");
}

void TestWorkbookPackage::loadedPartsPassThrough()
{
    ZorTableRecWorkbook workbook;
    const QByteArray original = twoSheets();
    QVERIFY(workbook.loadFromData(original));
    const QByteArray saved = workbook.saveToData(NoBorders, AutoAlignment);
    const QMap<QString, QByteArray> before = unzip(original);
    const QMap<QString, QByteArray> after = unzip(saved);
    QCOMPARE(after.keys(), before.keys());
    QCOMPARE(entryNames(saved), QStringList(after.keys())); // code-unit order of the paths
    for (const QString &path : before.keys()) {
        if (path == QLatin1String("xl/workbook.xml"))
            QCOMPARE(after.value(path), askingToCompute(before.value(path)));
        else if (!path.startsWith(QLatin1String("xl/worksheets/")))
            QCOMPARE(after.value(path), before.value(path));
    }
    QVERIFY(after.value(kSheet1) != before.value(kSheet1));
    QCOMPARE(ZorTableRecZipReader(saved).comment(), ZorTableRecWorkbook::packageMarker());
}

void TestWorkbookPackage::sheetTargetsNamingOtherParts_data()
{
    QTest::addColumn<QByteArray>("relationship");
    const auto sheet = [](const QByteArray &target) { return "Target=\"" + target + "\""; };
    QTest::newRow("the workbook part") << sheet("workbook.xml");
    QTest::newRow("the workbook part, absolute") << sheet("/xl/workbook.xml");
    QTest::newRow("the workbook part, through a parent step") << sheet("worksheets/../workbook.xml");
    QTest::newRow("the styles part") << sheet("styles.xml");
    QTest::newRow("the shared strings") << sheet("sharedStrings.xml");
    QTest::newRow("the workbook relationships") << sheet("_rels/workbook.xml.rels");
    QTest::newRow("the content types") << sheet("../[Content_Types].xml");
    QTest::newRow("outside the package") << sheet("../../sheet.xml");
    QTest::newRow("the first sheet's part") << sheet("worksheets/sheet1.xml");
    QTest::newRow("a chart sheet")
        << QByteArray("Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet\" "
                      "Target=\"chartsheets/sheet1.xml\"");
}

// A second sheet whose relationship names a part that is no worksheet of its
// own is not read, and a save leaves that part as it came.
void TestWorkbookPackage::sheetTargetsNamingOtherParts()
{
    QFETCH(QByteArray, relationship);
    const QByteArray original = zip(
        {{QStringLiteral("[Content_Types].xml"), QByteArrayLiteral("<Types/>")},
         {QStringLiteral("xl/workbook.xml"), workbookPart("<sheet name=\"Good\" r:id=\"rId1\"/><sheet name=\"Bad\" r:id=\"rId2\"/>")},
         {QStringLiteral("xl/_rels/workbook.xml.rels"),
          relationshipsPart("<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
                            + relationship + "/><Relationship Id=\"rId3\" Target=\"styles.xml\"/>")},
         {kStyles, stylesPart()},
         {QStringLiteral("xl/sharedStrings.xml"), QByteArrayLiteral("<sst><si><t>s</t></si></sst>")},
         {QStringLiteral("xl/chartsheets/sheet1.xml"), QByteArrayLiteral("<chartsheet/>")},
         {kSheet1, worksheet(inlineCell("A1", "good"))}});
    ZorTableRecWorkbook workbook;
    ZorLogCapture log;
    QVERIFY(workbook.loadFromData(original));
    QCOMPARE(workbook.sheetNames(), (QStringList{QStringLiteral("Good"), QStringLiteral("Bad")}));
    QCOMPARE(workbook.currentSheetName(), QStringLiteral("Good"));
    workbook.currentModel()->item(0, 0)->setText(QStringLiteral("edited"));
    workbook.setCurrentSheet(QStringLiteral("Bad"));
    QCOMPARE(workbook.currentSheetName(), QStringLiteral("Good"));

    const QMap<QString, QByteArray> before = unzip(original);
    const QMap<QString, QByteArray> after = unzip(workbook.saveToData(NoBorders, AutoAlignment));
    QCOMPARE(after.keys(), before.keys());
    for (const QString &path : before.keys()) {
        if (path == QLatin1String("xl/workbook.xml"))
            QCOMPARE(after.value(path), askingToCompute(before.value(path)));
        else if (path != kSheet1)
            QCOMPARE(after.value(path), before.value(path));
    }
    QVERIFY(after.value(kSheet1).contains("edited"));
    QCOMPARE(log.count(QStringLiteral("names a part that is no worksheet of its own")), 1);
}

void TestWorkbookPackage::stylesPartReplacedWhenStyled()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(twoSheets()));
    const QMap<QString, QByteArray> parts = unzip(workbook.saveToData(AllCellBorders, CenterAlignment));
    QVERIFY(parts.value(kStyles) != stylesPart());
    QVERIFY(parts.value(kStyles).contains("FF808080"));
    // Format 1 gets its own variants: 2 formats, 15 border formats, the centred 0, centred 1, 15 variants.
    QVERIFY(parts.value(kStyles).contains("<cellXfs count=\"34\">"));
    QVERIFY(parts.value(kSheet1).contains("<c r=\"A1\" s=\"33\"><v>10</v></c>"));
    QVERIFY(parts.value(kSheet2).contains("<c r=\"A1\" s=\"16\" t=\"inlineStr\">"));
    QCOMPARE(parts.value(QStringLiteral("xl/theme/theme1.xml")), QByteArrayLiteral("<theme>\n  kept as is\n</theme>"));
}

void TestWorkbookPackage::rangeSaveWithTwoSheets()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(twoSheets()));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("range.xlsx"));
    QVERIFY(workbook.saveCurrentRangeToFile(path, 1, 2, 1, 2, OuterBorder, RightAlignment));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    const QMap<QString, QByteArray> parts = unzip(saved);
    QVERIFY(parts.value(kSheet1).contains("<dimension ref=\"A1:B2\"/>"));
    QVERIFY(parts.value(kSheet2).contains("<dimension ref=\"A1:B2\"/>"));

    ZorTableRecWorkbook reread;
    QVERIFY(reread.restoreState(saved));
    QCOMPARE(reread.currentModel()->rowCount(), 2);
    QCOMPARE(reread.currentModel()->item(0, 0)->data(Qt::EditRole), QVariant(qlonglong(21)));
    QCOMPARE(reread.currentModel()->item(1, 1)->data(Qt::EditRole), QVariant(qlonglong(32)));
    QCOMPARE(reread.currentModel()->item(1, 1)->data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
    QCOMPARE(reread.currentSpans(), (QVector<ZorTableRecCellSpan>{{0, 0, 1, 1}}).mid(0, 0));
    reread.setCurrentSheet(QStringLiteral("Second"));
    QCOMPARE(reread.currentModel()->item(0, 0)->text(), QStringLiteral("second"));
    QCOMPARE(reread.currentModel()->item(0, 0)->data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
    QVERIFY(!parts.value(QStringLiteral("xl/styles.xml")).isEmpty());
}

void TestWorkbookPackage::newPackage_data()
{
    QTest::addColumn<int>("borderStyle");
    QTest::addColumn<QStringList>("entries");
    const QStringList fixed{"[Content_Types].xml", "_rels/.rels", "xl/_rels/workbook.xml.rels", "xl/workbook.xml"};
    QTest::newRow("no border") << 0 << fixed + QStringList{"xl/worksheets/sheet1.xml"};
    QTest::newRow("outer border") << 1 << fixed + QStringList{"xl/styles.xml", "xl/worksheets/sheet1.xml"};
}

void TestWorkbookPackage::newPackage()
{
    QFETCH(int, borderStyle);
    QFETCH(QStringList, entries);
    const ZorTableRecWorkbook workbook;
    const QByteArray saved = workbook.saveToData(ZorTableRecBorderStyle(borderStyle), AutoAlignment);
    QCOMPARE(entryNames(saved), entries);
    const QMap<QString, QByteArray> parts = unzip(saved);
    QVERIFY(parts.value(kSheet1).isEmpty());
    QCOMPARE(parts.value(QStringLiteral("_rels/.rels")).size(), 295);
    QCOMPARE(parts.value(QStringLiteral("xl/workbook.xml")).size(), 311);
    QVERIFY(parts.value(QStringLiteral("xl/workbook.xml")).contains("</sheets><calcPr fullCalcOnLoad=\"1\"/></workbook>"));
    QVERIFY(parts.value(QStringLiteral("xl/workbook.xml")).contains("<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"));
    const QByteArray rels = parts.value(QStringLiteral("xl/_rels/workbook.xml.rels"));
    const QByteArray types = parts.value(QStringLiteral("[Content_Types].xml"));
    QVERIFY(types.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                             "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
                             "Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"));
    if (borderStyle == 0) {
        QCOMPARE(rels.size(), 296);
        QVERIFY(!types.contains("styles"));
    } else {
        QVERIFY(rels.contains("<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                              "relationships/styles\" Target=\"styles.xml\"/>"));
        QVERIFY(types.contains("<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                               "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"));
    }
    QVERIFY(rels.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships "
                            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                            "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                            "worksheet\" Target=\"worksheets/sheet1.xml\"/>"));
}

void TestWorkbookPackage::stateRoundTrip()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(twoSheets()));
    QVERIFY(workbook.insertColumns(1, 1));
    QVERIFY(workbook.mergeCells(3, 0, 1, 3));
    workbook.currentModel()->setItem(2, 1, new QStandardItem(QStringLiteral("new")));
    const QByteArray state = workbook.saveState();
    ZorTableRecWorkbook restored;
    QVERIFY(restored.restoreState(state));
    QCOMPARE(restored.sheetNames(), workbook.sheetNames());
    QCOMPARE(restored.currentSpans(), workbook.currentSpans());
    QCOMPARE(restored.cellStyleIds(QStringLiteral("First")), workbook.cellStyleIds(QStringLiteral("First")));
    QCOMPARE(restored.cellStyleIds(QStringLiteral("Second")), workbook.cellStyleIds(QStringLiteral("Second")));
    const QStandardItemModel *a = workbook.currentModel();
    const QStandardItemModel *b = restored.currentModel();
    QCOMPARE(b->rowCount(), a->rowCount());
    QCOMPARE(b->columnCount(), a->columnCount());
    for (int r = 0; r < a->rowCount(); ++r) {
        for (int c = 0; c < a->columnCount(); ++c)
            QCOMPARE(b->data(b->index(r, c)), a->data(a->index(r, c)));
    }
    // The state of a state is the same package content.
    QCOMPARE(unzip(restored.saveState()), unzip(state));
}

void TestWorkbookPackage::exportDropsStyledEmptyCells()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(twoSheets()));
    workbook.setCurrentSheet(QStringLiteral("Second"));
    QVERIFY(!unzip(workbook.saveToData(NoBorders, AutoAlignment)).value(kSheet2).contains("<c r=\"B2\""));
    QVERIFY(unzip(workbook.saveState()).value(kSheet2).contains("<c r=\"B2\" s=\"1\"/>"));
}

void TestWorkbookPackage::saveFailures()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(twoSheets()));
    QVERIFY(!workbook.saveToDevice(nullptr, NoBorders, AutoAlignment, false));
    QTemporaryDir folder;
    QVERIFY(!workbook.saveCurrentRangeToFile(QString(), 0, 1, 0, 1, NoBorders, AutoAlignment));
    QVERIFY(!ZorTableRecWorkbook().saveCurrentRangeToFile(folder.filePath(QStringLiteral("none.xlsx")), 0, 1, 0, 1,
                                                          NoBorders, AutoAlignment));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("none.xlsx"))));
    {
        ZorLogCapture log;
        QVERIFY(!workbook.saveToFile(QString(), NoBorders, AutoAlignment));
        QCOMPARE(log.count(QStringLiteral("[ZorTableRecWorkbook::saveToFile] Failed to open xlsx file empty")), 1);
    }
    // A target whose parent folder is a file.
    const QString blocker = folder.filePath(QStringLiteral("plain-file"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ZorLogCapture log;
    QVERIFY(!workbook.saveToFile(blocker + QStringLiteral("/table.xlsx"), OuterBorder, AutoAlignment));
    QVERIFY(!workbook.saveCurrentRangeToFile(blocker + QStringLiteral("/range.xlsx"), 0, 1, 0, 1, NoBorders,
                                             AutoAlignment));
    QCOMPARE(log.count(QStringLiteral("[ZorTableRecWorkbook::saveToFile] Failed to open xlsx file nameHash=")), 1);
    QCOMPARE(log.count(QStringLiteral("[ZorTableRecWorkbook::saveCurrentRangeToFile] Failed to open xlsx file nameHash=")), 1);
    QCOMPARE(log.count(QStringLiteral("table.xlsx")), 0);
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"plain-file"});
}

// A write that fails half-way (the file size limit of the child process)
// leaves the previous file as it was.
void TestWorkbookPackage::failedWriteKeepsTarget()
{
    QTemporaryDir folder;
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(twoSheets()));
    QVERIFY(workbook.insertRows(4, 3000));
    for (int r = 0; r < 3000; ++r)
        workbook.currentModel()->setItem(4 + r, 0, new QStandardItem(QString::number(r * 7919, 36).repeated(3)));
    const QString source = folder.filePath(QStringLiteral("source.xlsx"));
    QVERIFY(workbook.saveToFile(source, NoBorders, AutoAlignment));
    QVERIFY(QFileInfo(source).size() > 16384);
    const QString target = folder.filePath(QStringLiteral("target.xlsx"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("previous table");
    old.close();

    QProcess child;
    child.start(QStringLiteral("prlimit"), {QStringLiteral("--fsize=16384"), probe(), QStringLiteral("save"), source, target});
    QVERIFY(child.waitForFinished(zorTestCeiling(60000)));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("failed"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("previous table"));
    old.close();

    child.start(QStringLiteral("prlimit"), {QStringLiteral("--fsize=1000000"), probe(), QStringLiteral("save"), source, target});
    QVERIFY(child.waitForFinished(zorTestCeiling(60000)));
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("saved"));
    QVERIFY(workbook.loadFromFile(target));
    QCOMPARE(workbook.currentModel()->rowCount(), 3004);
}

QTEST_MAIN(TestWorkbookPackage)
#include "test_workbook_package.moc"
