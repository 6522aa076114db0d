// The workbook against openpyxl, in one run, on a generated 20,000 x 10
// workbook (shared-string texts, integers, decimals, merged ranges, column
// widths and a few cell formats):
// - ours: loadFromData, saveToData and one undo snapshot (saveState, then
//   restoreState, and each of the two alone), each the median of 5;
// - openpyxl (bench_workbook_openpyxl.py): load_workbook and save of the same
//   file, medians of 5;
// - peak resident memory of both processes.
// Target: our load at most a quarter of openpyxl's load, our save and our
// snapshot each at most a quarter of openpyxl's save.

#include "zortablerecworkbook.h"
#include "zortablereczip.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRows = 20000;
constexpr int kColumns = 10;
constexpr int kTextColumns = 5;
constexpr int kRepetitions = 5;

const char *kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

QByteArray relationships(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        + items + "</Relationships>";
}

QByteArray relationship(const char *id, const char *type, const char *target)
{
    return QByteArray("<Relationship Id=\"") + id
        + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type + "\" Target=\""
        + target + "\"/>";
}

QByteArray sheetPart(QStringList *strings)
{
    QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") + kMain
        + "\"><dimension ref=\"A1:J20000\"/><cols>";
    for (int c = 1; c <= kColumns; ++c) {
        xml += "<col min=\"" + QByteArray::number(c) + "\" max=\"" + QByteArray::number(c) + "\" width=\""
            + QByteArray::number(10 + c * 1.5) + "\" customWidth=\"1\"/>";
    }
    xml += "</cols><sheetData>";
    for (int r = 1; r <= kRows; ++r) {
        const QByteArray row = QByteArray::number(r);
        xml += "<row r=\"" + row + "\">";
        for (int c = 0; c < kColumns; ++c) {
            const QByteArray reference = ZorTableRecWorkbook::columnLetters(c + 1).toLatin1() + row;
            const QByteArray style = r == 1 ? " s=\"1\"" : (c == 5 ? " s=\"2\"" : "");
            if (c < kTextColumns) {
                xml += "<c r=\"" + reference + "\"" + style + " t=\"s\"><v>" + QByteArray::number(strings->size())
                    + "</v></c>";
                *strings << QStringLiteral("Item %1 of column %2 ").arg(r).arg(c) + QString(r % 7, QLatin1Char('x'));
            } else if (c < 8) {
                xml += "<c r=\"" + reference + "\"" + style + "><v>" + QByteArray::number(r * 31 + c) + "</v></c>";
            } else {
                xml += "<c r=\"" + reference + "\"" + style + "><v>" + QByteArray::number(r / 8.0 + c, 'g', 15)
                    + "</v></c>";
            }
        }
        xml += "</row>";
    }
    xml += "</sheetData><mergeCells count=\"" + QByteArray::number(kRows / 100) + "\">";
    for (int r = 100; r <= kRows; r += 100)
        xml += "<mergeCell ref=\"A" + QByteArray::number(r) + ":B" + QByteArray::number(r) + "\"/>";
    return xml + "</mergeCells></worksheet>";
}

QByteArray sharedStringsPart(const QStringList &strings)
{
    QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"") + kMain + "\" count=\""
        + QByteArray::number(strings.size()) + "\" uniqueCount=\"" + QByteArray::number(strings.size()) + "\">";
    for (const QString &text : strings)
        xml += "<si><t xml:space=\"preserve\">" + text.toUtf8() + "</t></si>";
    return xml + "</sst>";
}

QByteArray generatedWorkbook()
{
    QStringList strings;
    const QByteArray sheet = sheetPart(&strings);
    ZorTableRecZipWriter zip;
    zip.addEntry(QStringLiteral("[Content_Types].xml"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                 "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                 "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                 "<Override PartName=\"/xl/workbook.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                 "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                 "<Override PartName=\"/xl/styles.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                 "<Override PartName=\"/xl/sharedStrings.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
                 "</Types>");
    zip.addEntry(QStringLiteral("_rels/.rels"), relationships(relationship("rId1", "officeDocument", "xl/workbook.xml")));
    zip.addEntry(QStringLiteral("xl/_rels/workbook.xml.rels"),
                 relationships(relationship("rId1", "worksheet", "worksheets/sheet1.xml")
                               + relationship("rId2", "styles", "styles.xml")
                               + relationship("rId3", "sharedStrings", "sharedStrings.xml")));
    zip.addEntry(QStringLiteral("xl/workbook.xml"),
                 QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"") + kMain
                     + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                       "<sheets><sheet name=\"Table\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    zip.addEntry(QStringLiteral("xl/styles.xml"),
                 QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"") + kMain
                     + "\"><fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
                       "<font><b/><sz val=\"11\"/><color rgb=\"FF1F3864\"/><name val=\"Calibri\"/></font></fonts>"
                       "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill>"
                       "<fill><patternFill patternType=\"gray125\"/></fill>"
                       "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFDDEBF7\"/></patternFill></fill></fills>"
                       "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
                       "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                       "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                       "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyFill=\"1\"/>"
                       "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
                       "<alignment horizontal=\"center\"/></xf></cellXfs>"
                       "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
                       "</styleSheet>");
    zip.addEntry(QStringLiteral("xl/sharedStrings.xml"), sharedStringsPart(strings));
    zip.addEntry(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return zip.writeTo(&buffer) ? buffer.data() : QByteArray();
}

// Median milliseconds of the repetitions; check runs after each and must hold.
double medianMs(const std::function<void()> &run, const std::function<bool()> &check)
{
    QVector<double> times;
    for (int i = 0; i < kRepetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times << timer.nsecsElapsed() / 1e6;
        if (!check()) {
            std::fprintf(stderr, "bench_workbook: a run gave a wrong result\n");
            std::exit(1);
        }
    }
    std::sort(times.begin(), times.end());
    return times.at(kRepetitions / 2);
}

double peakRssMib(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QByteArray bytes = generatedWorkbook();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.xlsx"));
    QFile file(path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "bench_workbook: cannot write the workbook\n");
        return 1;
    }
    file.close();

    ZorTableRecWorkbook workbook;
    const auto complete = [&workbook] {
        const QStandardItemModel *model = workbook.currentModel();
        return model && model->rowCount() == kRows && model->columnCount() == kColumns
            && workbook.currentSpans().size() == kRows / 100;
    };
    const double load = medianMs([&] { workbook.loadFromData(bytes); }, complete);
    QByteArray saved;
    const double save = medianMs([&] { saved = workbook.saveToData(NoBorders, AutoAlignment); },
                                 [&] { return !saved.isEmpty(); });
    const double bordered = medianMs([&] { saved = workbook.saveToData(AllCellBorders, CenterAlignment); },
                                     [&] { return !saved.isEmpty(); });
    const double snapshot = medianMs([&] { workbook.restoreState(workbook.saveState()); }, complete);
    QByteArray state;
    const double stateSave = medianMs([&] { state = workbook.saveState(); }, [&] { return !state.isEmpty(); });
    const double stateRestore = medianMs([&] { workbook.restoreState(state); }, complete);
    const double ourPeak = peakRssMib(RUSAGE_SELF);

    QProcess python;
    python.start(QStringLiteral(ZORBEL_SYSTEM_PYTHON),
                 {QStringLiteral(ZORBEL_OPENPYXL_BENCH_SCRIPT), path, QString::number(kRepetitions)});
    if (!python.waitForFinished(-1) || python.exitCode() != 0) {
        std::fprintf(stderr, "bench_workbook: openpyxl failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    const QJsonObject theirs = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    const double theirLoad = theirs.value(QStringLiteral("load")).toDouble() * 1000;
    const double theirSave = theirs.value(QStringLiteral("save")).toDouble() * 1000;

    std::printf("workbook %d x %d, %.1f MiB xlsx; medians of %d\n", kRows, kColumns, bytes.size() / 1048576.0,
                kRepetitions);
    std::printf("%-44s %10s %12s\n", "", "ms", "target ms");
    std::printf("%-44s %10.1f %12.1f\n", "ours: loadFromData", load, theirLoad / 4);
    std::printf("%-44s %10.1f %12.1f\n", "ours: saveToData (no borders)", save, theirSave / 4);
    std::printf("%-44s %10.1f %12s\n", "ours: saveToData (all borders, centred)", bordered, "-");
    std::printf("%-44s %10.1f %12.1f\n", "ours: snapshot (saveState + restoreState)", snapshot, theirSave / 4);
    std::printf("%-44s %10.1f %12s\n", "  of which saveState", stateSave, "-");
    std::printf("%-44s %10.1f %12s\n", "  of which restoreState", stateRestore, "-");
    std::printf("%-44s %10.1f\n", qPrintable(QStringLiteral("openpyxl %1: load_workbook")
                                                .arg(theirs.value(QStringLiteral("version")).toString())),
                theirLoad);
    std::printf("%-44s %10.1f\n", "openpyxl: save", theirSave);
    std::printf("peak RSS: ours %.0f MiB, openpyxl %.0f MiB\n", ourPeak,
                theirs.value(QStringLiteral("peak_rss_mib")).toDouble());
    const bool within = load * 4 <= theirLoad && save * 4 <= theirSave && snapshot * 4 <= theirSave;
    std::printf("within target: %s\n", within ? "yes" : "no");
    return within ? 0 : 1;
}
