// A child process for the workbook tests, so that a load or a save can run
// under resource limits (prlimit) without taking the test down with it.
//   workbook_probe load <file>           prints "loaded <sheets> <rows> <columns> <spans>" or "failed"
//   workbook_probe save <source> <target> prints "saved" or "failed"
// Either way the peak resident memory goes to standard error as "peak-kib <n>".

#include "zortablerecworkbook.h"

#include "zortestmemoryceiling.h"

#include <QGuiApplication>
#include <QTextStream>

#include <csignal>

namespace {

void reportPeakMemory()
{
    QTextStream(stderr) << "peak-kib " << zorTestPeakResidentKiB() << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // fonts need a GUI application, not a display
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    ZorTableRecWorkbook workbook;
    if (args.size() == 3 && args.at(1) == QLatin1String("load")) {
        if (!workbook.loadFromFile(args.at(2))) {
            out << "failed\n";
            reportPeakMemory();
            return 0;
        }
        const QStandardItemModel *model = workbook.currentModel();
        out << "loaded " << workbook.sheetNames().size() << ' ' << (model ? model->rowCount() : 0) << ' '
            << (model ? model->columnCount() : 0) << ' ' << workbook.currentSpans().size();
        for (const ZorTableRecCellSpan &span : workbook.currentSpans())
            out << ' ' << span.row << ',' << span.column << ',' << span.rowSpan << ',' << span.columnSpan;
        out << '\n';
        reportPeakMemory();
        return 0;
    }
    if (args.size() == 4 && args.at(1) == QLatin1String("save")) {
        // A file size limit then fails the write instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const bool saved = workbook.loadFromFile(args.at(2)) && workbook.saveToFile(args.at(3), OuterBorder, AutoAlignment);
        out << (saved ? "saved\n" : "failed\n");
        reportPeakMemory();
        return 0;
    }
    return 2;
}
