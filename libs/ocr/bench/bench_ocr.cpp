// Our OCR (through the request object, text by getText(Auto, NoAction,
// RightToLeft)) beside Tesseract 5 (automatic page segmentation) on three
// sets generated here, deterministically:
//   widgets  ~20 screenshots of real Qt widgets rendered offscreen (forms,
//            tables, tabs, menus; light and dark; DejaVu and Noto, 12-28 px);
//            truth: the texts row by row from the top, items left to right
//   mixed    10 Chinese + English UI pages (Noto Sans CJK SC); Tesseract
//            reads them with "eng+chi_sim"
//   columns  10 two-column pages (1200x1600, title, wrapped paragraphs,
//            footer); truth: title, left column, right column, footer
//   page     6 pages of 36 lines of 13 px Noto Sans (1198x718), light and
//            dark: the pages of the road below
//   document 6 printed pages at 300 dpi (A4, 2479x3508): DejaVu Serif, Sans
//            and Sans Mono, Noto Sans, 9-12 pt, one and two columns, of
//            options and prose with digits and punctuation
// Beside the API at the bench's threads, `tesseract page.png -` (the CLI)
// reads each set's pages at one thread and at its default, same run.
//
// Per set, the engine's recognition stage on the lines it found beside the
// bare model (the "floor": plain runtime calls, the runtime's default session
// options) on the engine's own inputs of the same lines, at one thread and at
// the default (the CPUs this process may use): ms per 1,000 input columns and
// their ratio, against its target, and where the engine's time over the bare
// model goes: its lines' inputs, its decoding and the rest
// (ZORBEL_BENCH_NO_FLOOR=1 leaves it out).
//
//   ZORBEL_OCR_THREADS=1 build/benchmarks/bench_ocr
//   ZORBEL_OCR_THREADS=$(nproc) build/benchmarks/bench_ocr
//   (ZORBEL_BENCH_SETS=columns,mixed runs only those sets)
//
// Both engines get the same thread count: ZORBEL_OCR_THREADS (default: the
// CPUs this process may use) for ONNX Runtime's pool, and OMP_THREAD_LIMIT
// for Tesseract, whose OpenMP runtime reads it only at start-up, so the
// program starts itself again with it set.
//
// Per set and engine: CER (NFKC, no blanks beside CJK, other blanks
// collapsed; edits over truth length), order (share of truth lines in the
// longest in-order chain: the lines a monotone alignment of the read text to
// the truth matches for at least half their characters; a page counts as in
// order when all of its lines are), ms and CPU ms per image after a warm-up image, peak
// resident size, and for ours the resident size once the reader is idle,
// then the time of each stage per image and how recognition ran its lines.
//
// ZORBEL_BENCH_SETS=memory reads a 3840x2160 screen and a 1920x24000 long
// screenshot and gives the peak resident size of each (ZORBEL_BENCH_PICTURES=
// 1920x24000 reads only that one; ZORBEL_BENCH_DETECT_ONLY=1 stops each after
// detection).
//
// ZORBEL_BENCH_SETS=road walks the user's road on the running program
// (inside scripts/test-session.sh): a page shown on the screen, a capture
// with its copy-text action dragged over it, the time from the mouse's
// release to the text on the clipboard (its owner watched over the bench's
// own display connection, so that nothing started on the program's CPUs
// while it reads); `tesseract page.png -` (the CLI, as
// a user runs it, with OMP_THREAD_LIMIT=1 on the same CPUs) reads the same
// page in the same run, the two alternating.
// The program gets no ZORBEL_OCR_THREADS: it reads at its own default, the
// CPUs it may use (`taskset -c 0,1 bench_ocr` for two). Per engine: the
// error rate and the median time of ZORBEL_BENCH_ROAD_ROUNDS (default 3)
// rounds of two pages after a round of warm-up, their ratio and the load;
// ZORBEL_BENCH_VERBOSE adds each page's text and the program's log.
//
// ZORBEL_BENCH_SETS=graph builds the paragraph model's input (the graph over
// the text lines) of a long two-column screenshot of 2,000, 4,000 and 8,000
// lines: the best of 3 runs each. ZORBEL_BENCH_GRAPH_PEER=<other build>/bin
// adds that build's figures in the same run (this program on its libraries).
//
// ZORBEL_BENCH_SETS=detection reads each page set with the float and then
// the 8-bit detection model: CER, boxes and detection time of each, and both
// bare models on one 960x960 tile.
//
// ZORBEL_BENCH_SETS=parallel runs the page and document sets' lines at 1, 2,
// 4 ... threads through one shared session, a session per thread, a process
// per thread and the engine, beside two loops of no model: where
// recognition's processor time grows with its threads (see compareParallel).
//
// ZORBEL_BENCH_SETS=large reads 3840x2160 and 2560x1440 desktops of 12 and
// 13 px text once each: CER, truth words missing from the text, lines read.

#include "zorocrcrop_p.h"
#include "zorocrdet_p.h"
#include "zorocrimage_p.h"
#include "zorocrmodelfiles_p.h"
#include "zorocrobject.h"
#include "zorocrmodels.h"
#include "zorocrparagraph_p.h"
#include "zorocrprofile_p.h"
#include "zorocrrec_p.h"
#include "zorocrrunner_p.h"
#include "zorocrtestboxes.h"
#include "zorocrtestpages.h"
#include "zorocrtestwidgetstyle.h"

#include "zorcapturedesktop_x11.h"

#include <tesseract/baseapi.h>

#define ORT_API_MANUAL_INIT
#include <onnxruntime_cxx_api.h>
#undef ORT_API_MANUAL_INIT

#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <thread>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace ZorOcr;
using ZorOcrTestPages::Page;

namespace {

// The CPUs this process may run on: the program's default thread count.
int allowedCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
}

int benchThreads()
{
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("ZORBEL_OCR_THREADS", &ok);
    const int allowed = allowedCpus();
    return ok && wanted > 0 ? std::min(wanted, allowed) : allowed;
}

double statusMegabytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// CPU time of all threads: on a loaded machine a steadier figure than the
// wall clock, and at one thread the same work.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// ---------------------------------------------------------------- stage profile

// Milliseconds per stage (in the order first seen) and the recognition runs
// of the timed images.
class StageProfile
{
public:
    void clear()
    {
        QMutexLocker locker(&m_mutex);
        m_stages.clear();
        m_ms.clear();
        m_userMs.clear();
        m_systemMs.clear();
        m_faults.clear();
        m_cpuMs.clear();
        m_peakMb.clear();
        m_batches = m_lines = 0;
        m_lineWidths = m_batchMs = 0;
    }

    void add(const StageTime &time)
    {
        const double peak = m_trackPeak ? statusMegabytes("VmHWM:") : 0;
        QMutexLocker locker(&m_mutex);
        const QString stage = QString::fromLatin1(time.stage);
        if (!m_ms.contains(stage))
            m_stages << stage;
        m_ms[stage] += time.ms;
        m_userMs[stage] += time.userMs;
        m_systemMs[stage] += time.systemMs;
        m_faults[stage] += time.minorFaults;
        m_cpuMs[stage] += time.cpuMs;
        m_peakMb[stage] = std::max(m_peakMb.value(stage), peak);
        if (time.lines > 0) {
            ++m_batches;
            m_lines += time.lines;
            m_lineWidths += double(time.lines) * time.width;
            m_batchMs += time.ms;
        }
    }

    void print(int images) const
    {
        QMutexLocker locker(&m_mutex);
        const double n = std::max(1, images);
        // Processor time in the program and in the kernel, and the pages the
        // kernel handed over (a fault and a zeroed page each), per image.
        for (const QString &stage : m_stages)
            printf("    %-34s %9.1f ms/image  user %7.1f  kernel %6.1f ms  %7.0f page faults\n", qPrintable(stage),
                   m_ms.value(stage) / n, m_userMs.value(stage) / n, m_systemMs.value(stage) / n,
                   double(m_faults.value(stage)) / n);
        if (m_lines > 0)
            printf("    recognition runs: %.1f lines/image in %.1f runs/image, run width %.0f px on average, "
                   "%.2f ms per line (model time summed over runs)\n",
                   m_lines / n, m_batches / n, m_lineWidths / m_lines, m_batchMs / m_lines);
        fflush(stdout);
    }

    // Where the processor time of an image goes, against `target` ms of it:
    // each stage the request runs in turn (a stage inside another, as the
    // detection's tiles, is in its outer one's), in the program and in
    // the kernel, and what no stage holds (the picture's copies, the
    // request's own work).
    QString shares(int images, double cpuMsPerImage) const
    {
        QMutexLocker locker(&m_mutex);
        const double n = std::max(1, images);
        QStringList parts;
        double staged = 0, kernel = 0;
        for (const QString &stage : m_stages) {
            if (isInnerStage(stage))
                continue;
            const double user = m_userMs.value(stage) / n, system = m_systemMs.value(stage) / n;
            staged += user + system;
            kernel += system;
            if (user + system >= 0.5)
                parts << QStringLiteral("%1 %2 ms (kernel %3)").arg(stage).arg(user + system, 0, 'f', 0).arg(system, 0, 'f', 0);
        }
        parts << QStringLiteral("outside the stages %1 ms").arg(cpuMsPerImage - staged, 0, 'f', 0);
        return QStringLiteral("%1; the kernel %2 ms in the stages (%3 %)")
            .arg(parts.join(QStringLiteral(", ")))
            .arg(kernel, 0, 'f', 0)
            .arg(100.0 * kernel / std::max(cpuMsPerImage, 1e-9), 0, 'f', 1);
    }

    // Processor time of a stage so far, in all images, to the nanosecond.
    double cpuMs(const char *stage) const
    {
        QMutexLocker locker(&m_mutex);
        return m_cpuMs.value(QString::fromLatin1(stage));
    }

    // Stages inside another: the detection's tiles in its "detection
    // model", a batch's line inputs and decoding in "recognition: batches".
    static bool isInnerStage(const QString &stage)
    {
        return stage == QLatin1String("detection: tiles") || stage == QLatin1String("recognition: line inputs")
            || stage == QLatin1String("recognition: decoding");
    }

    // The peak resident size when each stage ended, to find the stage that raised it.
    void trackPeak(bool on) { m_trackPeak = on; }

    void printPeaks() const
    {
        QMutexLocker locker(&m_mutex);
        for (const QString &stage : m_stages)
            printf("    peak_RSS_MB at the end of %-34s %7.1f\n", qPrintable(stage), m_peakMb.value(stage));
        fflush(stdout);
    }

private:
    mutable QMutex m_mutex;
    std::atomic<bool> m_trackPeak{ false };
    QStringList m_stages;
    QMap<QString, double> m_ms;
    QMap<QString, double> m_userMs;
    QMap<QString, double> m_systemMs;
    QMap<QString, qint64> m_faults;
    QMap<QString, double> m_cpuMs;
    QMap<QString, double> m_peakMb;
    int m_batches = 0;
    int m_lines = 0;
    double m_lineWidths = 0;
    double m_batchMs = 0;
};

StageProfile &stageProfile()
{
    static StageProfile profile;
    return profile;
}

// ---------------------------------------------------------------- scoring

bool isCjk(QChar c)
{
    const QChar::Script s = c.script();
    return s == QChar::Script_Han || s == QChar::Script_Hiragana || s == QChar::Script_Katakana;
}

QString normalised(const QString &text)
{
    const QString nfkc = text.normalized(QString::NormalizationForm_KC);
    QString out;
    for (int i = 0; i < nfkc.size(); ++i) {
        if (!nfkc.at(i).isSpace()) {
            out += nfkc.at(i);
            continue;
        }
        int j = i;
        while (j < nfkc.size() && nfkc.at(j).isSpace())
            ++j;
        const bool besideCjk = (!out.isEmpty() && isCjk(out.back())) || (j < nfkc.size() && isCjk(nfkc.at(j)));
        if (!out.isEmpty() && j < nfkc.size() && !besideCjk)
            out += QLatin1Char(' ');
        i = j - 1;
    }
    return out;
}

struct Alignment
{
    int edits = 0;
    QVector<bool> truthMatched; // per truth character
};

Alignment align(const QString &read, const QString &truth)
{
    const int n = read.size(), m = truth.size();
    std::vector<int> cost(size_t(n + 1) * size_t(m + 1));
    auto at = [&](int i, int j) -> int & { return cost[size_t(i) * size_t(m + 1) + size_t(j)]; };
    for (int i = 0; i <= n; ++i)
        at(i, 0) = i;
    for (int j = 0; j <= m; ++j)
        at(0, j) = j;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= m; ++j)
            at(i, j) = std::min({ at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (read[i - 1] == truth[j - 1] ? 0 : 1) });
    }
    Alignment result;
    result.edits = at(n, m);
    result.truthMatched = QVector<bool>(m, false);
    int i = n, j = m;
    while (i > 0 && j > 0) {
        if (read[i - 1] == truth[j - 1] && at(i, j) == at(i - 1, j - 1)) {
            result.truthMatched[j - 1] = true;
            --i;
            --j;
        } else if (at(i, j) == at(i - 1, j - 1) + 1) {
            --i;
            --j;
        } else if (at(i, j) == at(i - 1, j) + 1) {
            --i;
        } else {
            --j;
        }
    }
    return result;
}

struct Score
{
    int edits = 0;
    int truthCharacters = 0;
    int linesInOrder = 0;
    int lines = 0;
    bool pageInOrder = true;
};

Score score(const QString &read, const QStringList &truthLines)
{
    QStringList parts;
    QVector<int> ends;
    QString truth;
    for (const QString &line : truthLines) {
        const QString part = normalised(line);
        if (part.isEmpty())
            continue;
        if (!truth.isEmpty() && !isCjk(truth.back()) && !isCjk(part.front()))
            truth += QLatin1Char(' ');
        truth += part;
        parts << part;
        ends << truth.size();
    }
    const Alignment a = align(normalised(read), truth);
    Score s;
    s.edits = a.edits;
    s.truthCharacters = truth.size();
    s.lines = parts.size();
    for (int k = 0; k < parts.size(); ++k) {
        const int end = ends.at(k), start = end - parts.at(k).size();
        const int matched = int(std::count(a.truthMatched.begin() + start, a.truthMatched.begin() + end, true));
        if (2 * matched >= parts.at(k).size())
            ++s.linesInOrder;
        else
            s.pageInOrder = false;
    }
    return s;
}

// ---------------------------------------------------------------- the sets

struct Item
{
    enum Kind { Label, Button, Check, Radio, Edit, Combo } kind;
    QString text;
};
using Row = QList<Item>;

struct Screen
{
    QString family;
    int pixelSize;
    bool dark;
    QString tabs;                 // "|"-separated tab texts, on top
    QStringList menus;            // menu bar titles, on top
    QList<Row> rows;              // form rows
    QStringList tableHeader;      // a table below the form
    QList<QStringList> tableRows;
    QStringList listItems;        // a list below everything
};

QWidget *itemWidget(const Item &item)
{
    switch (item.kind) {
    case Item::Label: return new QLabel(item.text);
    case Item::Button: return new QPushButton(item.text);
    case Item::Check: return new QCheckBox(item.text);
    case Item::Radio: return new QRadioButton(item.text);
    case Item::Edit: return new QLineEdit(item.text);
    case Item::Combo: {
        auto *combo = new QComboBox;
        combo->addItem(item.text);
        return combo;
    }
    }
    return new QLabel(item.text);
}

Page renderScreen(const Screen &screen)
{
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    ZorOcrTestWidgetStyle::styleAsFusion(window, screen.dark);
    QFont font(screen.family);
    font.setPixelSize(screen.pixelSize);
    window.setFont(font);
    auto *layout = new QVBoxLayout(&window);
    layout->setSpacing(screen.pixelSize / 2 + 4);
    Page page;
    if (!screen.menus.isEmpty()) {
        auto *bar = new QMenuBar;
        for (const QString &title : screen.menus)
            bar->addMenu(title);
        layout->setMenuBar(bar);
        page.truth << screen.menus.join(' ');
    }
    if (!screen.tabs.isEmpty()) {
        auto *tabs = new QTabBar;
        for (const QString &tab : screen.tabs.split('|'))
            tabs->addTab(tab);
        tabs->setExpanding(false);
        layout->addWidget(tabs);
        page.truth << screen.tabs.split('|').join(' ');
    }
    for (const Row &row : screen.rows) {
        auto *line = new QHBoxLayout;
        line->setSpacing(screen.pixelSize);
        QStringList texts;
        for (const Item &item : row) {
            line->addWidget(itemWidget(item));
            texts << item.text;
        }
        line->addStretch();
        layout->addLayout(line);
        page.truth << texts.join(' ');
    }
    if (!screen.tableHeader.isEmpty()) {
        auto *table = new QTableWidget(screen.tableRows.size(), screen.tableHeader.size());
        table->setHorizontalHeaderLabels(screen.tableHeader);
        table->verticalHeader()->hide();
        for (int r = 0; r < screen.tableRows.size(); ++r) {
            for (int c = 0; c < screen.tableHeader.size(); ++c)
                table->setItem(r, c, new QTableWidgetItem(screen.tableRows.at(r).value(c)));
        }
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        table->verticalHeader()->setDefaultSectionSize(screen.pixelSize * 2);
        table->setMinimumHeight((screen.tableRows.size() + 1) * screen.pixelSize * 2 + 8);
        layout->addWidget(table);
        page.truth << screen.tableHeader.join(' ');
        for (const QStringList &cells : screen.tableRows)
            page.truth << cells.join(' ');
    }
    if (!screen.listItems.isEmpty()) {
        auto *list = new QListWidget;
        list->addItems(screen.listItems);
        list->setMinimumHeight(screen.listItems.size() * (screen.pixelSize * 3 / 2 + 4) + 8);
        layout->addWidget(list);
        page.truth += screen.listItems;
    }
    layout->addStretch();
    window.resize(std::max(640, screen.pixelSize * 40), 10);
    window.adjustSize();
    window.resize(std::max(640, screen.pixelSize * 40), window.sizeHint().height());
    page.image = window.grab().toImage().convertToFormat(QImage::Format_RGB888);
    return page;
}

std::vector<Page> widgetSet()
{
    const QStringList families{ "DejaVu Sans", "Noto Sans" };
    const int sizes[] = { 12, 14, 16, 18, 20, 22, 24, 28 };
    const QList<QList<Row>> forms{
        { { { Item::Label, "Name:" }, { Item::Edit, "Ada Lovelace" } },
          { { Item::Label, "Email:" }, { Item::Edit, "ada@example.org" } },
          { { Item::Check, "Remember me" }, { Item::Button, "Sign in" } } },
        { { { Item::Label, "Save screenshots to" }, { Item::Edit, "Pictures/Zorbel" }, { Item::Button, "Browse" } },
          { { Item::Label, "File format" }, { Item::Combo, "PNG image" } },
          { { Item::Radio, "Ask every time" }, { Item::Radio, "Save silently" } },
          { { Item::Button, "Cancel" }, { Item::Button, "Apply" } } },
        { { { Item::Label, "Capture delay" }, { Item::Combo, "3 seconds" } },
          { { Item::Check, "Include the pointer" }, { Item::Check, "Play a sound" } },
          { { Item::Label, "Shortcut" }, { Item::Edit, "Ctrl+Shift+A" } } },
        { { { Item::Label, "Server address" }, { Item::Edit, "ocr.example.com" } },
          { { Item::Label, "Port" }, { Item::Edit, "8443" }, { Item::Label, "Timeout" }, { Item::Edit, "30" } },
          { { Item::Button, "Test connection" } } },
    };
    std::vector<Page> pages;
    for (int i = 0; i < 20; ++i) {
        Screen s;
        s.family = families.at(i % 2);
        s.pixelSize = sizes[i % 8];
        s.dark = (i / 2) % 2 == 1;
        s.rows = forms.at(i % forms.size());
        switch (i % 5) {
        case 0: s.menus = QStringList{ "File", "Edit", "View", "Help" }; break;
        case 1: s.tabs = "General|Capture|Output|About"; break;
        case 2:
            s.tableHeader = QStringList{ "Name", "Size", "Modified" };
            s.tableRows = { { "report.pdf", "120 KB", "Monday" }, { "photo.png", "2.4 MB", "Friday" },
                            { "notes.txt", "3 KB", "Today" } };
            break;
        case 3: s.listItems = QStringList{ "Recent captures", "Pinned images", "Recordings", "Trash" }; break;
        default: s.menus = QStringList{ "Capture", "Pins", "Tools" }; s.tabs = "Shortcuts|Appearance"; break;
        }
        pages.push_back(renderScreen(s));
    }
    return pages;
}

std::vector<Page> mixedSet()
{
    const QList<QStringList> screens{
        { QString::fromUtf8("设置 Settings"), QString::fromUtf8("保存截图 Save screenshot"), QString::fromUtf8("快捷键 Ctrl+Shift+A"),
          QString::fromUtf8("语言 Language: 中文"), QString::fromUtf8("确定 OK 取消 Cancel") },
        { QString::fromUtf8("文件 File 编辑 Edit 视图 View"), QString::fromUtf8("最近打开的文件"), QString::fromUtf8("report.pdf 已保存"),
          QString::fromUtf8("共 12 个项目"), QString::fromUtf8("帮助 Help") },
        { QString::fromUtf8("贴图 Pin to screen"), QString::fromUtf8("透明度 Opacity 80%"), QString::fromUtf8("旋转 Rotate 90°"),
          QString::fromUtf8("关闭所有贴图"), QString::fromUtf8("版本 Version 3.14") },
        { QString::fromUtf8("文字识别 OCR"), QString::fromUtf8("识别结果已复制到剪贴板"), QString::fromUtf8("Copy text 复制文本"),
          QString::fromUtf8("翻译 Translate"), QString::fromUtf8("下一页 Next page") },
        { QString::fromUtf8("录屏 Screen recording"), QString::fromUtf8("麦克风 Microphone 开"), QString::fromUtf8("帧率 30 fps"),
          QString::fromUtf8("开始录制 Start"), QString::fromUtf8("停止 Stop") },
    };
    std::vector<Page> pages;
    for (int i = 0; i < 10; ++i) {
        const QStringList lines = screens.at(i % screens.size());
        const int pixelSize = 18 + (i % 4) * 4;
        QImage image(1000, 120 + lines.size() * pixelSize * 2, QImage::Format_RGB888);
        const bool dark = i % 2 == 1;
        image.fill(dark ? QColor(38, 40, 46) : QColor(250, 250, 250));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(pixelSize);
        painter.setFont(font);
        painter.setPen(dark ? QColor(230, 230, 230) : QColor(20, 20, 20));
        int y = 60 + pixelSize;
        for (const QString &line : lines) {
            painter.drawText(48, y, line);
            y += pixelSize * 2;
        }
        painter.end();
        pages.push_back({ image, lines, {} });
    }
    return pages;
}

std::vector<Page> columnSet()
{
    const QStringList words = QStringLiteral(
        "the screen capture keeps every pinned image above other windows while people work on reports "
        "notes and slides each column of text reads from top to bottom before the next column starts "
        "recognised words stay on this computer and nothing leaves it so private documents remain private "
        "tables forms and menus are common in screenshots and all of them should read in a natural order "
        "a reader that mixes two columns line by line produces text that nobody can use afterwards")
                                  .split(' ');
    std::vector<Page> pages;
    for (int p = 0; p < 10; ++p) {
        auto paragraph = [&](int seed, int length) {
            QStringList out;
            for (int k = 0; k < length; ++k)
                out << words.at((seed * 7 + k * 13 + p * 5) % words.size());
            QString text = out.join(' ');
            text[0] = text[0].toUpper();
            return text + '.';
        };
        QStringList left, right;
        for (int k = 0; k < 3; ++k) {
            left << paragraph(k * 3 + 1, 38 + k * 6);
            right << paragraph(k * 5 + 2, 34 + k * 7);
        }
        ZorOcrTestPages::TwoColumnStyle style;
        style.family = p % 2 ? QStringLiteral("DejaVu Serif") : QStringLiteral("Noto Sans");
        style.pixelSize = 20 + (p % 3) * 2;
        pages.push_back(ZorOcrTestPages::twoColumnPage(QStringLiteral("Quarterly Review %1").arg(p + 1), left, right,
                                                       QStringLiteral("Page %1 of 10").arg(p + 1), style));
    }
    return pages;
}

// Text lines of the column words over a whole picture of the given size:
// rows of short items on a screen, long lines on a long screenshot; the
// truth holds the items row by row, as far as they fit their cells.
Page filledPicture(int width, int height, int pixelSize, int itemsPerRow)
{
    const QStringList words = QStringLiteral(
        "capture pin window region screen text copy save share translate open close print edit view help "
        "settings shortcut delay pointer format folder recent history toolbar colour marker arrow")
                                  .split(' ');
    Page page;
    page.image = QImage(width, height, QImage::Format_RGB888);
    page.image.fill(QColor(250, 250, 250));
    QPainter painter(&page.image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 20));
    const QFontMetrics metrics(font);
    const int cell = width / itemsPerRow;
    int k = 0;
    for (int y = pixelSize * 2; y < height - pixelSize; y += pixelSize * 2) {
        for (int item = 0; item < itemsPerRow; ++item) {
            QStringList text;
            for (int w = 0; w < 2 + (k % 7) * itemsPerRow / 2 + (itemsPerRow == 1 ? 6 : 0); ++w)
                text << words.at((k * 7 + w * 3) % words.size());
            ++k;
            painter.drawText(QRect(item * cell + 16, y - pixelSize, cell - 32, pixelSize * 2), Qt::AlignLeft | Qt::AlignVCenter,
                             text.join(' '));
            // The cell clips a long item: the truth is the words that fit.
            while (text.size() > 1 && metrics.horizontalAdvance(text.join(' ')) > cell - 32)
                text.removeLast();
            page.truth << text.join(' ');
        }
    }
    return page;
}

// Large desktops in 12 and 13 px type, the size real desktop text has at
// ratio 1, then the memory set's 4K screen of 20 px items, six to a row.
std::vector<Page> largeSet()
{
    std::vector<Page> pages;
    const QSize sizes[] = { { 3840, 2160 }, { 2560, 1440 } };
    int seed = 0;
    for (const QSize &size : sizes) {
        for (int pixelSize : { 12, 13 }) {
            ZorOcrTestPages::PanelStyle style;
            style.size = size;
            style.pixelSize = pixelSize;
            style.family = seed % 2 ? QStringLiteral("Noto Sans") : QStringLiteral("DejaVu Sans");
            pages.push_back(ZorOcrTestPages::panelScreen(style, seed++));
        }
    }
    pages.push_back(filledPicture(3840, 2160, 20, 6));
    return pages;
}

// Truth words the read text lacks, counted with repeats.
int missingWords(const QString &read, const QStringList &truthLines)
{
    QMap<QString, int> found;
    for (const QString &word : read.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        ++found[word];
    int missing = 0;
    for (const QString &line : truthLines) {
        for (const QString &word : line.split(' ', Qt::SkipEmptyParts)) {
            if (found.value(word) > 0)
                --found[word];
            else
                ++missing;
        }
    }
    return missing;
}

// ---------------------------------------------------------------- engines

// ZORBEL_BENCH_MODEL_DIR: packed models to try instead of the build's own.
QString modelFolder()
{
    const QString chosen = qEnvironmentVariable("ZORBEL_BENCH_MODEL_DIR");
    return chosen.isEmpty() ? QStringLiteral(ZOR_TEST_MODEL_DIR) : chosen;
}

// `detModel`: the detection model file to read with instead of the default.
// A request's parameters, with the bench's models.
ZorOcrParams requestParams(const QString &detModel = QString())
{
    ZorOcrParams params;
    const ModelParams files = getModelParams(QStringLiteral("zh-cn"));
    const QString folder = modelFolder();
    params.lang = QStringLiteral("zh-cn");
    params.detParams.modelPath = detModel.isEmpty() ? QDir(folder).filePath(files.detModelFileName) : detModel;
    params.recParams.modelPath = QDir(folder).filePath(files.recModelFileName);
    return params;
}

QString readWithZorbel(const QImage &image, OcrMode mode = DetLayoutRec, const QString &detModel = QString())
{
    ZorOcrObject object(image, requestParams(detModel), mode);
    QEventLoop loop;
    QObject::connect(&object, &ZorOcrObject::sigZorOcrRecFinished, &loop, &QEventLoop::quit);
    QObject::connect(&object, &ZorOcrObject::sigZorOcrDetFinished, &loop, &QEventLoop::quit);
    QObject::connect(&object, &ZorOcrObject::sigError, &loop, &QEventLoop::quit);
    if (!object.hasError())
        loop.exec();
    if (object.hasError())
        fprintf(stderr, "zorbel: %s\n", qPrintable(object.getError().toString()));
    if (mode == Det)
        return QString(object.getDetResult().size(), QLatin1Char('\n'));
    return object.getLayoutResult().getText(Auto, NoAction, RightToLeft);
}

struct Result
{
    Score total;
    int pages = 0;
    int pagesInOrder = 0;
    double msPerImage = 0;
    double cpuMsPerImage = 0;
    double peakMb = 0;
    double idleMb = -1;
};

Result run(const std::vector<Page> &set, const std::function<QString(const QImage &)> &read, const char *tag)
{
    Result result;
    resetPeakResident();
    read(set.front().image); // warm-up: sessions, pools, language data
    stageProfile().clear();
    double ms = 0, cpuMs = 0;
    for (size_t i = 0; i < set.size(); ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = processCpuMs();
        const QString text = read(set[i].image);
        if (i > 0) {
            ms += timer.nsecsElapsed() / 1e6;
            cpuMs += processCpuMs() - cpuStart;
        }
        const Score s = score(text, set[i].truth);
        result.total.edits += s.edits;
        result.total.truthCharacters += s.truthCharacters;
        result.total.linesInOrder += s.linesInOrder;
        result.total.lines += s.lines;
        result.pagesInOrder += s.pageInOrder ? 1 : 0;
        ++result.pages;
        if (qEnvironmentVariableIsSet("ZORBEL_BENCH_VERBOSE"))
            fprintf(stderr, "%s %zu: %d edits\n  read:  %s\n  truth: %s\n", tag, i, s.edits,
                    qPrintable(QString(text).replace('\n', " | ")), qPrintable(set[i].truth.join(" | ")));
    }
    result.msPerImage = ms / double(std::max<size_t>(1, set.size() - 1));
    result.cpuMsPerImage = cpuMs / double(std::max<size_t>(1, set.size() - 1));
    result.peakMb = statusMegabytes("VmHWM:");
    return result;
}

void printRow(const char *set, const char *engine, int threads, const Result &r)
{
    printf("%-8s %-10s threads=%-2d CER=%6.2f%%  order=%6.2f%%  pages_in_order=%2d/%-2d  ms_per_image=%8.1f  "
           "cpu_ms_per_image=%8.1f  peak_RSS_MB=%7.1f",
           set, engine, threads, 100.0 * r.total.edits / std::max(1, r.total.truthCharacters),
           100.0 * r.total.linesInOrder / std::max(1, r.total.lines), r.pagesInOrder, r.pages, r.msPerImage,
           r.cpuMsPerImage, r.peakMb);
    if (r.idleMb >= 0)
        printf("  idle_RSS_MB=%7.1f", r.idleMb);
    printf("\n");
    fflush(stdout);
}

// ---------------------------------------------------------------- floor

QVector<float> chw(const cv::Mat &pixels)
{
    QVector<float> data;
    ConvertImageToCHW(pixels, data);
    return data;
}

// Milliseconds of each operator type in a runtime profile, largest first.
void printProfile(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    QMap<QString, double> byType;
    double total = 0;
    for (const QJsonValue &event : QJsonDocument::fromJson(in.readAll()).array()) {
        const QJsonObject object = event.toObject();
        if (object.value("cat").toString() != "Node" || !object.value("name").toString().endsWith("_kernel_time"))
            continue;
        const double ms = object.value("dur").toDouble() / 1000.0;
        byType[object.value("args").toObject().value("op_name").toString()] += ms;
        total += ms;
    }
    QList<QPair<double, QString>> sorted;
    for (auto it = byType.cbegin(); it != byType.cend(); ++it)
        sorted.append({ it.value(), it.key() });
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    printf("    profile %s: %.1f ms in operators\n", qPrintable(file), total);
    for (int i = 0; i < std::min(8, int(sorted.size())); ++i)
        printf("      %-24s %8.1f ms %5.1f%%\n", qPrintable(sorted.at(i).second), sorted.at(i).first,
               100.0 * sorted.at(i).first / std::max(total, 1e-9));
}

// Each page set read with the float and then the 8-bit detection model at
// the same threads: CER, boxes found and detection ms per image (after a
// warm-up page); then both bare models, alternating, on a 960x960 tile of
// the document set's first page (median of 7 runs each, intra-op `threads`).
void compareDetectionModels(const std::vector<std::pair<const char *, std::vector<Page>>> &sets, int threads)
{
    const QDir folder(modelFolder());
    const QString models[] = { folder.filePath(QString::fromLatin1(kDetModelFile)),
                               folder.filePath(QString::fromLatin1(kInt8DetModelFile)) };
    const char *names[] = { "float", "8-bit" };
    for (const auto &[setName, pages] : sets) {
        for (int m = 0; m < 2; ++m) {
            DetParams params;
            params.modelPath = models[m];
            Score total;
            int boxes = 0;
            double detMs = 0;
            for (size_t i = 0; i < pages.size(); ++i) {
                if (i == 0)
                    ZorOcrDetSplitRaw(toCVMat(pages[i].image), params); // warm-up: the session
                QElapsedTimer timer;
                timer.start();
                boxes += int(ZorOcrDetSplitRaw(toCVMat(pages[i].image), params).size());
                if (i > 0 || pages.size() == 1)
                    detMs += timer.nsecsElapsed() / 1e6;
                const Score s = score(readWithZorbel(pages[i].image, DetLayoutRec, models[m]), pages[i].truth);
                total.edits += s.edits;
                total.truthCharacters += s.truthCharacters;
            }
            printf("detect   %-8s %-5s threads=%-2d CER=%6.2f%%  boxes=%5d  detection_ms_per_image=%8.1f\n", setName,
                   names[m], threads, 100.0 * total.edits / std::max(1, total.truthCharacters), boxes,
                   detMs / double(std::max<size_t>(1, pages.size() - 1)));
            fflush(stdout);
        }
    }

    Ort::InitApi(OrtGetApiBase()->GetApi(23));
    Ort::Env env(ORT_LOGGING_LEVEL_WARNING, "detection");
    const Ort::MemoryInfo memory = Ort::MemoryInfo::CreateCpu(OrtDeviceAllocator, OrtMemTypeCPU);
    const auto document = std::find_if(sets.begin(), sets.end(), [](const auto &set) { return qstrcmp(set.first, "document") == 0; });
    if (document == sets.end() || document->second.empty())
        return;
    const cv::Mat page = toCVMat(document->second.front().image);
    cv::Mat pixels;
    page(cv::Rect(0, 0, std::min(960, page.cols), std::min(960, page.rows))).convertTo(pixels, CV_32FC3, 1.0 / 255.0);
    cv::copyMakeBorder(pixels, pixels, 0, 960 - pixels.rows, 0, 960 - pixels.cols, cv::BORDER_CONSTANT, cv::Scalar::all(1));
    cv::subtract(pixels, cv::Scalar(0.485, 0.456, 0.406), pixels);
    cv::divide(pixels, cv::Scalar(0.229, 0.224, 0.225), pixels);
    QVector<float> input = chw(pixels);
    std::vector<std::unique_ptr<Ort::Session>> sessions;
    for (const QString &path : models) {
        Ort::SessionOptions options;
        options.SetIntraOpNumThreads(threads);
        options.SetGraphOptimizationLevel(ORT_ENABLE_ALL);
        const QByteArray bytes = getDecFileData(path);
        sessions.push_back(std::make_unique<Ort::Session>(env, bytes.constData(), size_t(bytes.size()), options));
    }
    const int64_t shape[] = { 1, 3, 960, 960 };
    const char *inputName = "x", *outputName = "sigmoid_0.tmp_0";
    auto tileMs = [&](Ort::Session &session) {
        Ort::Value value = Ort::Value::CreateTensor<float>(memory, input.data(), size_t(input.size()), shape, 4);
        QElapsedTimer timer;
        timer.start();
        session.Run(Ort::RunOptions{ nullptr }, &inputName, &value, 1, &outputName, 1);
        return timer.nsecsElapsed() / 1e6;
    };
    std::vector<double> times[2];
    for (int round = 0; round < 8; ++round) {
        for (int m = 0; m < 2; ++m) {
            const double ms = tileMs(*sessions[size_t(m)]);
            if (round > 0) // the first round warms both up
                times[m].push_back(ms);
        }
    }
    double median[2];
    for (int m = 0; m < 2; ++m) {
        std::sort(times[m].begin(), times[m].end());
        median[m] = times[m][times[m].size() / 2];
    }
    printf("detect   960x960 tile, bare model, intra-op threads=%d: float %.1f ms, 8-bit %.1f ms (%.2fx)\n", threads,
           median[0], median[1], median[1] / median[0]);
    fflush(stdout);
}

// The bare models through plain runtime calls (intra-op pool of `threads`)
// on every page: detection on the whole padded page, recognition line by line
// on crops of the detection map's own boxes, before the layout refines them:
// other lines, of other widths, than the engine reads (compareRecognition
// times the engine against the bare model on the engine's own inputs). With
// `profileDir`, each session writes the runtime's own profile there.
void measureFloor(const char *setName, const std::vector<Page> &pages, int threads, const QString &profileDir)
{
    Ort::InitApi(OrtGetApiBase()->GetApi(23));
    Ort::Env env(ORT_LOGGING_LEVEL_WARNING, "floor");
    const ModelParams files = getModelParams(QStringLiteral("zh-cn"));
    const QDir folder(modelFolder());
    auto session = [&](const QString &path, const char *name) {
        Ort::SessionOptions options;
        options.SetIntraOpNumThreads(threads);
        options.SetGraphOptimizationLevel(ORT_ENABLE_ALL);
        if (!profileDir.isEmpty())
            options.EnableProfiling(QDir(profileDir).filePath(QString::fromLatin1(name)).toStdString().c_str());
        // Read here, not through the engine: the runtime allows one environment per process.
        const QByteArray bytes = getDecFileData(path);
        return std::make_unique<Ort::Session>(env, bytes.constData(), size_t(bytes.size()), options);
    };
    // The recognition model the engine itself would read.
    const QString recPath = runnableRecModelPath(folder.filePath(files.recModelFileName));
    auto det = session(folder.filePath(files.detModelFileName), "det");
    auto rec = session(recPath, "rec");
    const Ort::MemoryInfo memory = Ort::MemoryInfo::CreateCpu(OrtDeviceAllocator, OrtMemTypeCPU);
    auto run = [&](Ort::Session &model, const char *input, const char *output, QVector<float> &data, const cv::Size &size) {
        const int64_t shape[] = { 1, 3, size.height, size.width };
        Ort::Value value = Ort::Value::CreateTensor<float>(memory, data.data(), size_t(data.size()), shape, 4);
        return std::move(model.Run(Ort::RunOptions{ nullptr }, &input, &value, 1, &output, 1).front());
    };
    // Every page's detection input and line crops, made before any timing.
    struct PageInput
    {
        QVector<float> detInput;
        cv::Size padded;
        QVector<QVector<float>> lines;
        QVector<cv::Size> sizes;
    };
    std::vector<PageInput> inputs;
    for (const Page &page : pages) {
        PageInput in;
        const cv::Mat image = toCVMat(page.image);
        in.padded = DetDetail::paddedSize(image.cols, image.rows);
        cv::Mat big;
        cv::copyMakeBorder(image, big, 0, in.padded.height - image.rows, 0, in.padded.width - image.cols,
                           cv::BORDER_CONSTANT, cv::Scalar::all(255));
        cv::Mat pixels;
        big.convertTo(pixels, CV_32FC3, 1.0 / 255.0);
        cv::subtract(pixels, cv::Scalar(0.485, 0.456, 0.406), pixels);
        cv::divide(pixels, cv::Scalar(0.229, 0.224, 0.225), pixels);
        in.detInput = chw(pixels);
        const Ort::Value map = run(*det, "x", "sigmoid_0.tmp_0", in.detInput, in.padded);
        cv::Mat probabilities(in.padded.height, in.padded.width, CV_32F, const_cast<float *>(map.GetTensorData<float>()));
        cv::Mat map8;
        probabilities(cv::Rect(0, 0, image.cols, image.rows)).convertTo(map8, CV_8U, 255.0);
        TextBoxList boxes;
        calcTextBox(map8, TextBoxParams(), boxes);
        for (const TextBox &box : boxes) {
            const cv::Mat crop = getTextImage(image, box, 48, true, true, false);
            if (crop.empty() || crop.rows != 48)
                continue;
            cv::Mat line;
            crop.convertTo(line, CV_32FC3, 1.0 / 255.0);
            cv::subtract(line, cv::Scalar::all(0.5), line);
            in.lines.append(chw(line));
            in.sizes.append(crop.size());
        }
        inputs.push_back(std::move(in));
    }
    // Warm-up on the first page, then every page once.
    const PageInput &first = inputs.front();
    run(*det, "x", "sigmoid_0.tmp_0", inputs.front().detInput, first.padded);
    if (!first.lines.isEmpty())
        run(*rec, "x", "softmax_11.tmp_0", inputs.front().lines[0], first.sizes[0]);
    QElapsedTimer timer;
    double detMs = 0;
    double recMs = 0;
    int lineCount = 0;
    double width = 0;
    for (PageInput &in : inputs) {
        timer.start();
        run(*det, "x", "sigmoid_0.tmp_0", in.detInput, in.padded);
        detMs += timer.nsecsElapsed() / 1e6;
        timer.restart();
        for (int i = 0; i < in.lines.size(); ++i)
            run(*rec, "x", "softmax_11.tmp_0", in.lines[i], in.sizes[i]);
        recMs += timer.nsecsElapsed() / 1e6;
        lineCount += in.lines.size();
        for (const cv::Size &size : in.sizes)
            width += size.width;
    }
    const double pageCount = double(inputs.size());
    printf("floor    %s, plain runtime, intra-op threads=%d, per page over %d pages: detection %.1f ms, recognition %.1f ms "
           "for %.1f lines one by one (%.2f ms per line, average width %.0f px), sum %.1f ms\n",
           setName, threads, int(inputs.size()), detMs / pageCount, recMs / pageCount, lineCount / pageCount,
           recMs / std::max(1, lineCount), width / std::max(1, lineCount), (detMs + recMs) / pageCount);
    const QVector<QVector<float>> &lines = first.lines;
    const QVector<cv::Size> &sizes = first.sizes;
    // The first page's lines on `threads` plain threads of one intra-op
    // thread each, first through one shared session, then through a session
    // per thread.
    if (threads > 1 && !lines.isEmpty()) {
        auto single = [&](const QString &path) {
            Ort::SessionOptions options;
            options.SetIntraOpNumThreads(1);
            options.SetInterOpNumThreads(1);
            options.SetGraphOptimizationLevel(ORT_ENABLE_ALL);
            const QByteArray bytes = getDecFileData(path);
            return std::make_unique<Ort::Session>(env, bytes.constData(), size_t(bytes.size()), options);
        };
        std::vector<std::unique_ptr<Ort::Session>> own;
        for (int t = 0; t < threads; ++t)
            own.push_back(single(recPath));
        auto shared = single(recPath);
        const int rounds = 4;
        for (const bool perThread : { false, true }) {
            std::atomic<int> next{ 0 };
            std::atomic<qint64> busyNs{ 0 };
            auto work = [&](int t) {
                Ort::Session &model = perThread ? *own.at(size_t(t)) : *shared;
                QVector<float> input;
                for (;;) {
                    const int i = next++;
                    if (i >= rounds * lines.size())
                        return;
                    input = lines[i % lines.size()];
                    QElapsedTimer lineTimer;
                    lineTimer.start();
                    run(model, "x", "softmax_11.tmp_0", input, sizes[i % lines.size()]);
                    busyNs += lineTimer.nsecsElapsed();
                }
            };
            timer.restart();
            std::vector<std::thread> pool;
            for (int t = 0; t < threads; ++t)
                pool.emplace_back(work, t);
            for (std::thread &thread : pool)
                thread.join();
            const double wallMs = timer.nsecsElapsed() / 1e6;
            const int count = rounds * int(lines.size());
            printf("floor    %s, %d plain threads, %s: recognition %.2f ms per line wall, %.2f ms per line busy\n", setName, threads,
                   perThread ? "a session per thread" : "one shared session", wallMs / count, busyNs / 1e6 / count);
        }
    }
    if (!profileDir.isEmpty()) {
        Ort::AllocatorWithDefaultOptions allocator;
        printProfile(QString::fromUtf8(det->EndProfilingAllocated(allocator).get()));
        printProfile(QString::fromUtf8(rec->EndProfilingAllocated(allocator).get()));
    }
    fflush(stdout);
}

// The lines a request finds on the image (detection and layout), unread.
TextBlockList linesOf(const QImage &image)
{
    ZorOcrObject object(image, requestParams(), DetLayout);
    QEventLoop loop;
    QObject::connect(&object, &ZorOcrObject::sigZorOcrLayoutFinished, &loop, &QEventLoop::quit);
    QObject::connect(&object, &ZorOcrObject::sigError, &loop, &QEventLoop::quit);
    if (!object.hasError())
        loop.exec();
    if (object.hasError())
        fprintf(stderr, "zorbel: %s\n", qPrintable(object.getError().toString()));
    return object.getLayoutResult();
}

// The engine's recognition stage (ZorOcrRec, at ZorModelRunner::threadCount()
// workers) beside the bare model through plain runtime calls with the
// runtime's default session options (intra-op pool of `threads`), one line
// after another, on the same lines: the inputs the engine itself makes of
// them (RecDetail::lineInput). After a warm-up page each, the two take turns
// page by page, each going first on every other page, for
// ZORBEL_BENCH_REC_ROUNDS (default 2) rounds: on a shared machine, whose
// speed drifts within seconds, turns of a whole set apart read the same
// build 1.06 to 1.15. Wall and processor milliseconds per 1,000 input
// columns, whose sum over the lines is the same for both.
void compareRecognition(const char *setName, const std::vector<Page> &pages, const QVector<int> &threadCounts)
{
    constexpr double kTarget = 1.05;
    const RecParams recParams = requestParams().recParams;
    const int modelHeight = calcTextRecHeight(QStringLiteral("zh-cn"));
    struct PageLines
    {
        cv::Mat image;
        TextBlockList list;
        QVector<QVector<float>> inputs;
        QVector<int> widths;
    };
    std::vector<PageLines> all;
    qint64 columns = 0;
    int lineCount = 0;
    for (const Page &page : pages) {
        PageLines lines;
        lines.image = toCVMat(page.image);
        lines.list = linesOf(page.image);
        for (const TextBlock &block : lines.list.blocks) {
            for (const TextLine &line : block.textLines) {
                int width = 0;
                const QVector<float> input = RecDetail::lineInput(lines.image, line, modelHeight, false, width);
                if (width < 1)
                    continue;
                lines.inputs << input;
                lines.widths << width;
                columns += width;
                ++lineCount;
            }
        }
        all.push_back(lines);
    }
    if (columns == 0) {
        printf("recognition %-8s no lines found\n", setName);
        return;
    }
    // With its memory pattern on (the floor's default options) the runtime
    // plans a run's memory for every input shape it has not met: the count of
    // different widths says how often.
    QSet<int> distinct;
    for (const PageLines &lines : all) {
        for (int width : lines.widths)
            distinct.insert(width);
    }
    // The engine's sessions stay cached while the bare model runs: the idle
    // runner would otherwise release them, and the engine's next page would
    // pay for a new session.
    ZorOcrRunner::setReleaseModelsDelayForTests(24 * 3600 * 1000);
    const auto restore = qScopeGuard([] { ZorOcrRunner::setReleaseModelsDelayForTests(0); });
    Ort::InitApi(OrtGetApiBase()->GetApi(23));
    Ort::Env env(ORT_LOGGING_LEVEL_WARNING, "recognition");
    const QByteArray bytes = getDecFileData(runnableRecModelPath(recParams.modelPath));
    const Ort::MemoryInfo memory = Ort::MemoryInfo::CreateCpu(OrtDeviceAllocator, OrtMemTypeCPU);
    const char *inputName = "x", *outputName = "softmax_11.tmp_0";
    const QByteArray given = qgetenv("ZORBEL_OCR_THREADS");
    const int rounds = qEnvironmentVariableIntValue("ZORBEL_BENCH_REC_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("ZORBEL_BENCH_REC_ROUNDS") : 2;
    for (const int threads : threadCounts) {
        qputenv("ZORBEL_OCR_THREADS", QByteArray::number(threads));
        Ort::SessionOptions options;
        options.SetIntraOpNumThreads(threads);
        Ort::Session bare(env, bytes.constData(), size_t(bytes.size()), options);
        auto barePage = [&](PageLines &lines) {
            for (int i = 0; i < lines.inputs.size(); ++i) {
                const int64_t shape[] = { 1, 3, modelHeight, lines.widths[i] };
                Ort::Value value = Ort::Value::CreateTensor<float>(memory, lines.inputs[i].data(),
                                                                   size_t(lines.inputs[i].size()), shape, 4);
                bare.Run(Ort::RunOptions{ nullptr }, &inputName, &value, 1, &outputName, 1);
            }
        };
        auto enginePage = [&](PageLines &lines) {
            TextBlockList read = lines.list;
            ZorOcrRec(lines.image, recParams, read, {});
        };
        double engineMs = 0, bareMs = 0, engineCpuMs = 0, bareCpuMs = 0, inputCpuMs = 0, decodingCpuMs = 0;
        // The engine's own parts beside the runs, as its stages measure them:
        // the lines' inputs (cut, scaled, normalised) and the decoding.
        auto timed = [&](bool engine, PageLines &lines) {
            const double inputsStart = stageProfile().cpuMs("recognition: line inputs");
            const double decodingStart = stageProfile().cpuMs("recognition: decoding");
            QElapsedTimer timer;
            timer.start();
            const double cpuStart = processCpuMs();
            engine ? enginePage(lines) : barePage(lines);
            (engine ? engineMs : bareMs) += timer.nsecsElapsed() / 1e6;
            (engine ? engineCpuMs : bareCpuMs) += processCpuMs() - cpuStart;
            inputCpuMs += stageProfile().cpuMs("recognition: line inputs") - inputsStart;
            decodingCpuMs += stageProfile().cpuMs("recognition: decoding") - decodingStart;
        };
        for (int round = 0; round < rounds; ++round) {
            enginePage(all.front()); // warm-up
            barePage(all.front());
            for (size_t page = 0; page < all.size(); ++page) {
                const bool engineFirst = (round + int(page)) % 2 == 0;
                timed(engineFirst, all[page]);
                timed(!engineFirst, all[page]);
            }
        }
        const double perColumns = 1000.0 / double(columns) / rounds;
        const double ratio = engineMs / std::max(bareMs, 1e-9);
        // The processor time beside it: on a busy machine the wall clock
        // also counts the waits for a processor.
        printf("recognition %-8s threads=%-2d lines=%d widths=%d columns=%lld  engine_ms_per_1000_columns=%7.2f  "
               "floor_ms_per_1000_columns=%7.2f  ratio=%.3f (target <= %.2f%s)  engine_cpu_ms=%7.2f  "
               "floor_cpu_ms=%7.2f  cpu_ratio=%.3f\n",
               setName, threads, lineCount, int(distinct.size()), columns, engineMs * perColumns,
               bareMs * perColumns, ratio, kTarget, ratio <= kTarget ? "" : ", missed", engineCpuMs * perColumns, bareCpuMs * perColumns,
               engineCpuMs / std::max(bareCpuMs, 1e-9));
        // Where the engine's time over the bare model goes, the target met or not.
        const double over = (engineCpuMs - bareCpuMs) * perColumns, inputs = inputCpuMs * perColumns;
        const double decoding = decodingCpuMs * perColumns;
        printf("recognition %-8s threads=%-2d %s: the engine's %.2f cpu ms per 1000 columns over the bare "
               "model, %.2f of them its lines' inputs (cut, scaled, normalised), %.2f its decoding, %.2f the "
               "rest (the runtime under the engine's session options, the runner)\n",
               setName, threads, ratio > kTarget ? "missed" : "met", over, inputs, decoding, over - inputs - decoding);
        fflush(stdout);
    }
    qputenv("ZORBEL_OCR_THREADS", given);
}

// Peak resident size while reading a full 4K screen and a long screenshot.
void readMemoryPictures(int n)
{
    // Warm first, so the peaks are the pictures' own and not the sessions' creation.
    readWithZorbel(filledPicture(640, 360, 20, 2).image);
    const struct
    {
        const char *name;
        int width, height, pixelSize, itemsPerRow;
    } pictures[] = { { "3840x2160", 3840, 2160, 20, 6 }, { "1920x24000", 1920, 24000, 22, 1 } };
    const QStringList only = qEnvironmentVariable("ZORBEL_BENCH_PICTURES").split(',', Qt::SkipEmptyParts);
    for (const auto &picture : pictures) {
        if (!only.isEmpty() && !only.contains(QLatin1String(picture.name)))
            continue;
        const QImage image = filledPicture(picture.width, picture.height, picture.pixelSize, picture.itemsPerRow).image;
        if (qEnvironmentVariableIsSet("ZORBEL_BENCH_SAVE"))
            image.save(QStringLiteral("%1/bench-memory-%2.png").arg(qEnvironmentVariable("ZORBEL_BENCH_SAVE"), picture.name));
        // The memory relief after the last task first, so each peak is the picture's own.
        QEventLoop settle;
        QTimer::singleShot(2000, &settle, &QEventLoop::quit);
        settle.exec();
        const double before = statusMegabytes("VmRSS:");
        stageProfile().clear();
        stageProfile().trackPeak(true);
        resetPeakResident();
        QElapsedTimer timer;
        timer.start();
        const QString text = readWithZorbel(image, qEnvironmentVariableIsSet("ZORBEL_BENCH_DETECT_ONLY") ? Det : DetLayoutRec);
        printf("memory   %-10s threads=%-2d lines=%4d  ms=%8.1f  RSS_before_MB=%7.1f  peak_RSS_MB=%7.1f\n",
               picture.name, n, int(text.count('\n')) + (text.isEmpty() ? 0 : 1), timer.nsecsElapsed() / 1e6, before,
               statusMegabytes("VmHWM:"));
        stageProfile().trackPeak(false);
        stageProfile().printPeaks();
    }
}

// Two columns of wrapped text, a paragraph every six rows (its last line short).
ParagraphDocumentInfo longTwoColumnLines(int count)
{
    TextBoxList boxes;
    for (int k = 0; k < count; ++k) {
        const int row = k / 2, column = k % 2;
        const int last = row % 6 == 5;
        const double width = last ? 120 + (row * 53) % 160 : 520 + (row * 37 + column * 11) % 60;
        boxes << ZorOcrTestBoxes::rectBox(40 + column * 640, 40 + row * 24 + (row / 6) * 12, width, 16);
    }
    return BuildParagraphDocumentInfo(cv::Mat(), boxes);
}

void timeParagraphGraph()
{
    const QString peer = qEnvironmentVariable("ZORBEL_BENCH_GRAPH_PEER");
    const QByteArray label = qEnvironmentVariableIsSet("ZORBEL_BENCH_GRAPH_LABEL") ? qgetenv("ZORBEL_BENCH_GRAPH_LABEL")
                                                                                  : QByteArray("this build");
    for (int count : { 2000, 4000, 8000 }) {
        const ParagraphDocumentInfo info = longTwoColumnLines(count);
        double best = 0;
        int edges = 0;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer timer;
            timer.start();
            const ParagraphGraphInput graph = BuildParagraphGraphInput(info);
            const double ms = timer.nsecsElapsed() / 1e6;
            best = round == 0 ? ms : std::min(best, ms);
            edges = graph.edges.size();
        }
        printf("graph    paragraph  lines=%5d  edges=%6d  ms=%9.1f  %s\n", count, edges, best, label.constData());
        fflush(stdout);
    }
    if (peer.isEmpty())
        return;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("ZORBEL_BENCH_GRAPH_PEER"));
    environment.insert(QStringLiteral("ZORBEL_BENCH_GRAPH_LABEL"), peer);
    environment.insert(QStringLiteral("ZORBEL_BENCH_SETS"), QStringLiteral("graph"));
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), peer);
    QProcess other;
    other.setProcessEnvironment(environment);
    other.start(QCoreApplication::applicationFilePath(), {});
    other.waitForFinished(-1);
    for (const QByteArray &line : other.readAllStandardOutput().split('\n')) {
        if (line.startsWith("graph"))
            printf("%s\n", line.constData());
    }
}

// Each large desktop read once: CER, truth words missing from the text, lines read.
void readLargePictures(int n)
{
    readWithZorbel(filledPicture(640, 360, 20, 2).image);
    const std::vector<Page> pages = largeSet();
    for (size_t i = 0; i < pages.size(); ++i) {
        const Page &page = pages[i];
        if (qEnvironmentVariableIsSet("ZORBEL_BENCH_SAVE"))
            page.image.save(QStringLiteral("%1/bench-large-%2.png").arg(qEnvironmentVariable("ZORBEL_BENCH_SAVE")).arg(i));
        QElapsedTimer timer;
        timer.start();
        const QString text = readWithZorbel(page.image);
        const double ms = timer.nsecsElapsed() / 1e6;
        const Score s = score(text, page.truth);
        int words = 0;
        for (const QString &line : page.truth)
            words += int(line.split(' ', Qt::SkipEmptyParts).size());
        printf("large    %zu %dx%d threads=%-2d CER=%6.2f%%  missing_words=%4d/%-5d lines=%4d/%-4d  ms=%8.1f\n", i,
               page.image.width(), page.image.height(), n,
               100.0 * s.edits / std::max(1, s.truthCharacters), missingWords(text, page.truth), words,
               int(text.split('\n', Qt::SkipEmptyParts).size()), int(page.truth.size()), ms);
        if (qEnvironmentVariableIsSet("ZORBEL_BENCH_VERBOSE"))
            fprintf(stderr, "read:  %s\ntruth: %s\n", qPrintable(QString(text).replace('\n', " | ")),
                    qPrintable(page.truth.join(" | ")));
        fflush(stdout);
    }
}

// ---------------------------------------------------------------- road

// A page as a user captures it: 36 lines of 13 px Noto Sans over 1198x718,
// words of a fixed list picked by a fixed sequence, with an identifier here
// and there; odd variants are dark.
Page roadPage(int variant)
{
    const QStringList words = QStringLiteral(
        "the capture window keeps every pinned picture on top while the recorder saves frames to disk and "
        "settings apply at once when a shortcut changes text recognition reads lines in order of columns "
        "server replied with status code build finished in seconds user account token expired retry later")
                                  .split(' ');
    quint32 seed = 2463534242u + quint32(variant) * 7919u;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    QStringList lines;
    for (int i = 0; i < 36; ++i) {
        QStringList line;
        const int count = 9 + int(next() % 8);
        for (int k = 0; k < count; ++k)
            line << words.at(int(next() % quint32(words.size())));
        if (i % 5 == 2)
            line << QStringLiteral("sk_%1_acc%2").arg(next() % 900000 + 100000).arg(next() % 900 + 100);
        line.first()[0] = line.first().at(0).toUpper();
        lines << line.join(' ');
    }
    const bool dark = variant % 2 == 1;
    QImage image(1198, 718, QImage::Format_RGB888);
    image.fill(dark ? QColor(30, 32, 38) : QColor(255, 255, 255));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(dark ? QColor(225, 225, 225) : QColor(30, 30, 30));
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(24, 22 + i * 19, lines.at(i));
    painter.end();
    return { image, lines, {} };
}

// The road's pages read through the request object, beside Tesseract's API.
std::vector<Page> pageSet()
{
    std::vector<Page> pages;
    for (int variant = 0; variant < 6; ++variant)
        pages.push_back(roadPage(variant));
    return pages;
}

std::vector<Page> documentSet()
{
    using ZorOcrTestPages::DocumentStyle;
    const DocumentStyle styles[] = { { QStringLiteral("DejaVu Serif"), 10, 1, 300 },
                                     { QStringLiteral("DejaVu Sans"), 10, 1, 300 },
                                     { QStringLiteral("DejaVu Sans Mono"), 10, 1, 300 },
                                     { QStringLiteral("Noto Sans"), 11, 1, 300 },
                                     { QStringLiteral("DejaVu Serif"), 12, 2, 300 },
                                     { QStringLiteral("DejaVu Sans"), 9, 2, 300 } };
    std::vector<Page> pages;
    int seed = 0;
    for (const DocumentStyle &style : styles)
        pages.push_back(ZorOcrTestPages::documentPage(style, seed++));
    return pages;
}

QString clipboardText(const QByteArray &display)
{
    return QString::fromUtf8(ZorCaptureDesktop::run(
        display, QStringLiteral("xclip"), { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o") }));
}

// threads 0: Tesseract's default.
double tesseractCliMs(const QString &png, QString &text, int threads = 1, const char *languages = "eng")
{
    QProcess process;
    // One thread, as Tesseract's own advice for a page at a time.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (threads > 0)
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QString::number(threads));
    else
        environment.remove(QStringLiteral("OMP_THREAD_LIMIT"));
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral("tesseract"),
                  { png, QStringLiteral("-"), QStringLiteral("-l"), QString::fromLatin1(languages) });
    if (!process.waitForFinished(120000))
        process.kill();
    const double ms = timer.nsecsElapsed() / 1e6;
    text = QString::fromUtf8(process.readAllStandardOutput());
    return process.exitCode() == 0 ? ms : -1;
}

// The window that owns the CLIPBOARD selection, XCB_NONE for none.
xcb_window_t clipboardOwner(xcb_connection_t *connection)
{
    using ZorCaptureDesktop::Reply;
    const char name[] = "CLIPBOARD";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr), &std::free);
    if (!atom)
        return XCB_NONE;
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner ? owner->owner : xcb_window_t(XCB_NONE);
}

// Milliseconds from the release of the drag to the page's text on the
// clipboard, and that text; -1 when it never came. The clipboard's owner is
// watched over the bench's own connection: an xclip started every few
// milliseconds would take the program's processors from it while it reads.
double roadMs(const QByteArray &display, ZorCaptureDesktop::RunningZorbel &zorbel,
              ZorCaptureDesktop::PatternWindow &pattern, const QRect &selection, QString &text)
{
    using namespace ZorCaptureDesktop;
    putOldTextOnClipboard(display);
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    const auto disconnect = qScopeGuard([connection] { xcb_disconnect(connection); });
    if (xcb_connection_has_error(connection))
        return -1;
    xcb_window_t before = clipboardOwner(connection);
    if (!zorbel.secondStart({ QStringLiteral("-r"), QStringLiteral("zorbel.screenShot(ShotAction.CopyOcrText)") }))
        return -1;
    if (!waitFor([&] { return !pattern.overlayWindows().isEmpty(); }, 15000))
        return -1;
    const QPoint outside = selection.topLeft() - QPoint(20, 20);
    if (!waitFor([&] { return pattern.rootImage().pixel(outside) != PatternWindow::colourAt(outside.x(), outside.y()); },
                 10000))
        return -1;
    dragWithMouse(display, selection.topLeft(), selection.bottomRight());
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 120000) {
        const xcb_window_t owner = clipboardOwner(connection);
        if (owner != before && owner != XCB_NONE) {
            const double ms = timer.nsecsElapsed() / 1e6;
            text = clipboardText(display);
            if (!text.isEmpty() && text != QLatin1String("old"))
                return ms;
            before = owner;
        }
        QThread::usleep(500);
    }
    return -1;
}

// Processor time of the children waited for so far (the CLI's runs).
double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// `tesseract page.png -` on every page after a warm-up one, as a user runs
// it: at `threads` (0: its default), on the CPUs this process may use.
void printTesseractCliRow(const char *setName, const std::vector<Page> &pages, int threads, const char *languages)
{
    QTemporaryDir folder;
    Score total;
    double ms = 0, cpuMs = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        const QString png = folder.filePath(QStringLiteral("page-%1.png").arg(i));
        pages[i].image.save(png);
        QString text;
        const double cpuStart = childrenCpuMs();
        const double pageMs = tesseractCliMs(png, text, threads, languages);
        if (pageMs < 0) {
            printf("%-8s tesseract-cli failed on page %zu\n", setName, i);
            return;
        }
        if (i == 0)
            tesseractCliMs(png, text, threads, languages); // warm-up: the first run reads its files from disk
        else {
            ms += pageMs;
            cpuMs += childrenCpuMs() - cpuStart;
        }
        const Score s = score(text, pages[i].truth);
        total.edits += s.edits;
        total.truthCharacters += s.truthCharacters;
    }
    const double n = double(std::max<size_t>(1, pages.size() - 1));
    printf("%-8s %-10s threads=%-2s CER=%6.2f%%  ms_per_image=%8.1f  cpu_ms_per_image=%8.1f  (the CLI)\n", setName,
           "tesseract", threads > 0 ? qPrintable(QString::number(threads)) : "default",
           100.0 * total.edits / std::max(1, total.truthCharacters), ms / n, cpuMs / n);
    fflush(stdout);
}

double cpuLoad()
{
    double load[1] = { -1 };
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

void readOnTheRoad()
{
    using namespace ZorCaptureDesktop;
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        printf("road     needs a display: run it in scripts/test-session.sh\n");
        return;
    }
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    const QByteArray given = qgetenv("ZORBEL_OCR_THREADS");
    qunsetenv("ZORBEL_OCR_THREADS");
    qunsetenv("QT_QPA_PLATFORM");
    // Direct copy: the text goes to the clipboard without the window.
    const bool started = zorbel.start(
        display, { { QStringLiteral("Config/ZorbelConfig.json"),
                     QByteArray(R"({"System.Text Recognition.CopyTextConfirmation": {"v": 6, "t": 1700000000}})") } });
    qputenv("ZORBEL_OCR_THREADS", given);
    if (!started || !zorbel.waitUntilReady()) {
        printf("road     the program did not start\n");
        return;
    }
    QTemporaryDir folder;
    const QPoint at(40, 30);
    const int rounds = qEnvironmentVariableIntValue("ZORBEL_BENCH_ROAD_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("ZORBEL_BENCH_ROAD_ROUNDS") : 3;
    Score oursScore, theirsScore;
    QVector<double> ours, theirs;
    for (int round = 0; round <= rounds; ++round) { // round 0 warms both up
        for (int variant = 0; variant < 2; ++variant) {
            const Page page = roadPage(variant);
            QImage screen(1280, 800, QImage::Format_RGB32);
            screen.fill(QColor(90, 100, 110));
            QPainter painter(&screen);
            painter.drawImage(at, page.image);
            painter.end();
            const QString png = folder.filePath(QStringLiteral("page%1.png").arg(variant));
            page.image.save(png);
            if (!pattern.show(screen)) {
                printf("road     cannot show the page\n");
                return;
            }
            QString read, cli;
            const double ms = roadMs(display, zorbel, pattern, QRect(at, page.image.size()), read);
            pattern.hide();
            const double cliMs = tesseractCliMs(png, cli);
            if (ms < 0 || cliMs < 0) {
                printf("road     no text (ours %.0f ms, tesseract %.0f ms)\n%s\n", ms, cliMs, qPrintable(zorbel.log()));
                return;
            }
            if (round == 0)
                continue;
            ours << ms;
            theirs << cliMs;
            for (const auto &[text, total] : { std::pair<QString, Score *>{ read, &oursScore }, { cli, &theirsScore } }) {
                const Score s = score(text, page.truth);
                total->edits += s.edits;
                total->truthCharacters += s.truthCharacters;
            }
            if (qEnvironmentVariableIsSet("ZORBEL_BENCH_VERBOSE"))
                fprintf(stderr, "road %d: ours %.0f ms, tesseract %.0f ms\n  read: %s\n", variant, ms, cliMs,
                        qPrintable(QString(read).replace('\n', " | ")));
        }
    }
    auto median = [](QVector<double> v) {
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? 0.0 : v.at(v.size() / 2);
    };
    const double a = median(ours), b = median(theirs);
    // The program reads at its default: as many threads as the CPUs it may use.
    printf("road     zorbel     threads=%-2d CER=%6.2f%%  ms_to_clipboard=%8.1f  (median of %d)\n", allowedCpus(),
           100.0 * oursScore.edits / std::max(1, oursScore.truthCharacters), a, int(ours.size()));
    printf("road     tesseract  threads=1  CER=%6.2f%%  ms_cli=%8.1f\n",
           100.0 * theirsScore.edits / std::max(1, theirsScore.truthCharacters), b);
    printf("road     ratio=%.2f (target <= 1.0)  load=%.1f\n", b > 0 ? a / b : 0.0, cpuLoad());
    fflush(stdout);
    if (qEnvironmentVariableIsSet("ZORBEL_BENCH_VERBOSE")) {
        fprintf(stderr, "%s\n", qPrintable(zorbel.log(-1)));
        // The program's threads and their processor time.
        const QString tasks = QStringLiteral("/proc/%1/task").arg(zorbel.processId());
        for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks + QLatin1Char('/') + task + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            const double seconds = (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
            if (seconds > 0.05)
                fprintf(stderr, "thread %s %s: %.2f s\n", qPrintable(task),
                        text.mid(text.indexOf('(') + 1, text.lastIndexOf(')') - text.indexOf('(') - 1).constData(), seconds);
        }
    }
    zorbel.quit();
}

// ---------------------------------------------------------------- parallel

// Where recognition's processor time grows with its threads. The engine's
// lines' inputs, run by the bare model (plain runtime calls, one intra-op
// thread per call) on 1, 2, 4 ... threads: through one shared session, a
// session per thread, and a process per thread (nothing shared but the
// machine); the engine itself at the same threads; and two loops of no
// model: arithmetic in registers (the cores' own speed) and a sum streamed
// over 64 MB per thread (the memory's). Per row: processor time per 1,000
// columns (per unit of the loops) and its ratio to one thread, the wall
// time, and per thread the switches and faults. A row that grows in every
// form, processes included, grows with the machine, not with our
// scheduling.

struct ThreadUsage
{
    double cpuMs = 0;
    long voluntary = 0, involuntary = 0, faults = 0;
};

ThreadUsage threadUsage()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    ThreadUsage u;
    u.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    u.voluntary = usage.ru_nvcsw;
    u.involuntary = usage.ru_nivcsw;
    u.faults = usage.ru_minflt;
    return u;
}

struct ParallelFigures
{
    double wallMs = 0, cpuMs = 0;
    long voluntary = 0, involuntary = 0, faults = 0; // summed over the threads
};

// `work(thread, index)` for every index below `count`, on `threads` plain threads.
ParallelFigures onThreads(int threads, int count, const std::function<void(int, int)> &work)
{
    std::atomic<int> next{ 0 };
    std::vector<ThreadUsage> used(static_cast<size_t>(threads));
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = processCpuMs();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            const ThreadUsage start = threadUsage();
            for (int i = next++; i < count; i = next++)
                work(t, i);
            const ThreadUsage end = threadUsage();
            used[size_t(t)] = { end.cpuMs - start.cpuMs, end.voluntary - start.voluntary,
                                end.involuntary - start.involuntary, end.faults - start.faults };
        });
    }
    for (std::thread &thread : pool)
        thread.join();
    ParallelFigures f;
    f.wallMs = timer.nsecsElapsed() / 1e6;
    f.cpuMs = processCpuMs() - cpuStart;
    for (const ThreadUsage &u : used) {
        f.voluntary += u.voluntary;
        f.involuntary += u.involuntary;
        f.faults += u.faults;
    }
    return f;
}

struct LineInputs
{
    QVector<QVector<float>> inputs;
    QVector<int> widths;
    qint64 columns = 0;
};

const char *const kRecInput = "x";
const char *const kRecOutput = "softmax_11.tmp_0";

std::unique_ptr<Ort::Session> singleThreadSession(Ort::Env &env, const QByteArray &bytes, bool arena = true,
                                                  bool memoryPattern = true)
{
    Ort::SessionOptions options;
    if (!arena)
        options.DisableCpuMemArena();
    if (!memoryPattern)
        options.DisableMemPattern();
    options.SetIntraOpNumThreads(1);
    options.SetInterOpNumThreads(1);
    options.SetGraphOptimizationLevel(ORT_ENABLE_ALL);
    return std::make_unique<Ort::Session>(env, bytes.constData(), size_t(bytes.size()), options);
}

void runLine(Ort::Session &session, const LineInputs &lines, int i, int modelHeight)
{
    static const Ort::MemoryInfo memory = Ort::MemoryInfo::CreateCpu(OrtDeviceAllocator, OrtMemTypeCPU);
    const int64_t shape[] = { 1, 3, modelHeight, lines.widths[i] };
    Ort::Value value = Ort::Value::CreateTensor<float>(memory, const_cast<float *>(lines.inputs[i].constData()),
                                                       size_t(lines.inputs[i].size()), shape, 4);
    session.Run(Ort::RunOptions{ nullptr }, &kRecInput, &value, 1, &kRecOutput, 1);
}

void writeLineInputs(const QString &file, const LineInputs &lines, int modelHeight)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return;
    QDataStream stream(&out);
    stream << modelHeight << lines.widths << lines.inputs;
}

// A child of the process row: reads the lines, makes its session, says
// "ready", waits for a line on its input, runs the lines with index % of ==
// part, and prints "<processor ms> <wall ms> <voluntary> <involuntary> <faults>".
int recognitionChild(const QString &file, int part, int of)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    QDataStream stream(&in);
    int modelHeight = 0;
    LineInputs lines;
    stream >> modelHeight >> lines.widths >> lines.inputs;
    Ort::InitApi(OrtGetApiBase()->GetApi(23));
    Ort::Env env(ORT_LOGGING_LEVEL_WARNING, "child");
    const QByteArray bytes = getDecFileData(runnableRecModelPath(requestParams().recParams.modelPath));
    const ThreadUsage beforeSession = threadUsage();
    const auto session = singleThreadSession(env, bytes);
    const ThreadUsage madeSession = threadUsage();
    runLine(*session, lines, 0, modelHeight); // warm-up
    const ThreadUsage warm = threadUsage();
    fprintf(stderr, "session made in %.1f ms, first line %.1f ms processor\n", madeSession.cpuMs - beforeSession.cpuMs,
            warm.cpuMs - madeSession.cpuMs);
    printf("ready\n");
    fflush(stdout);
    char go[8];
    if (!fgets(go, sizeof(go), stdin))
        return 1;
    QElapsedTimer timer;
    timer.start();
    const ThreadUsage start = threadUsage();
    for (int i = part; i < lines.inputs.size(); i += of)
        runLine(*session, lines, i, modelHeight);
    const ThreadUsage end = threadUsage();
    printf("%.3f %.3f %ld %ld %ld\n", end.cpuMs - start.cpuMs, timer.nsecsElapsed() / 1e6, end.voluntary - start.voluntary,
           end.involuntary - start.involuntary, end.faults - start.faults);
    fflush(stdout);
    return 0;
}

ParallelFigures inProcesses(int processes, const QString &file)
{
    std::vector<std::unique_ptr<QProcess>> children;
    for (int p = 0; p < processes; ++p) {
        children.push_back(std::make_unique<QProcess>());
        children.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        children.back()->start(QCoreApplication::applicationFilePath(),
                               { QStringLiteral("--recognition-child"), file, QString::number(p), QString::number(processes) });
    }
    for (auto &child : children) {
        while (!child->canReadLine() && child->state() != QProcess::NotRunning)
            child->waitForReadyRead(1000);
        child->readLine();
    }
    QElapsedTimer timer;
    timer.start();
    for (auto &child : children)
        child->write("go\n");
    ParallelFigures f;
    for (auto &child : children) {
        child->waitForFinished(600000);
        const QList<QByteArray> values = child->readAllStandardOutput().trimmed().split(' ');
        if (values.size() != 5)
            continue;
        f.cpuMs += values[0].toDouble();
        f.wallMs = std::max(f.wallMs, values[1].toDouble());
        f.voluntary += values[2].toLong();
        f.involuntary += values[3].toLong();
        f.faults += values[4].toLong();
    }
    return f;
}

void printParallelRow(const char *setName, const char *form, int threads, const ParallelFigures &f, double units,
                      double oneThreadCpu, const char *unit)
{
    printf("parallel %-8s %-44s threads=%d  cpu_ms_per_%s=%8.3f (%.3fx one thread)  wall_ms=%8.1f  "
           "switches voluntary=%ld involuntary=%ld  faults=%ld  load=%.1f\n",
           setName, form, threads, unit, f.cpuMs / units, oneThreadCpu > 0 ? f.cpuMs / units / oneThreadCpu : 1.0,
           f.wallMs, f.voluntary, f.involuntary, f.faults, cpuLoad());
    fflush(stdout);
}

void compareParallel(const char *setName, const std::vector<Page> &pages)
{
    const int modelHeight = calcTextRecHeight(QStringLiteral("zh-cn"));
    LineInputs lines;
    std::vector<std::pair<cv::Mat, TextBlockList>> read;
    for (const Page &page : pages) {
        const cv::Mat image = toCVMat(page.image);
        const TextBlockList list = linesOf(page.image);
        read.emplace_back(image, list);
        for (const TextBlock &block : list.blocks) {
            for (const TextLine &line : block.textLines) {
                int width = 0;
                const QVector<float> input = RecDetail::lineInput(image, line, modelHeight, false, width);
                if (width < 1)
                    continue;
                lines.inputs << input;
                lines.widths << width;
                lines.columns += width;
            }
        }
    }
    if (lines.columns == 0)
        return;
    ZorOcrRunner::setReleaseModelsDelayForTests(24 * 3600 * 1000);
    const auto restore = qScopeGuard([] { ZorOcrRunner::setReleaseModelsDelayForTests(0); });
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("lines.bin"));
    writeLineInputs(file, lines, modelHeight);
    Ort::InitApi(OrtGetApiBase()->GetApi(23));
    Ort::Env env(ORT_LOGGING_LEVEL_WARNING, "parallel");
    const QByteArray bytes = getDecFileData(runnableRecModelPath(requestParams().recParams.modelPath));
    QVector<int> counts{ 1 };
    for (int t = 2; t <= allowedCpus(); t *= 2)
        counts << t;
    const double columnUnits = double(lines.columns) / 1000.0;
    const int count = lines.inputs.size();
    std::map<std::string, double> oneThread;
    // ZORBEL_BENCH_PARALLEL_FORM=<part of a form's name> runs that form
    // alone (for a profile of it), ZORBEL_BENCH_PARALLEL_THREADS=<n> at n threads alone.
    const QString onlyForm = qEnvironmentVariable("ZORBEL_BENCH_PARALLEL_FORM");
    const int onlyThreads = qEnvironmentVariableIntValue("ZORBEL_BENCH_PARALLEL_THREADS");
    if (onlyThreads > 0)
        counts = { onlyThreads };
    const auto wanted = [&](const char *form) { return onlyForm.isEmpty() || QString::fromLatin1(form).contains(onlyForm); };
    const auto row = [&](const char *form, int threads, const ParallelFigures &f, double units, const char *unit) {
        if (threads == 1)
            oneThread[form] = f.cpuMs / units;
        printParallelRow(setName, form, threads, f, units, oneThread[form], unit);
    };
    const QByteArray given = qgetenv("ZORBEL_OCR_THREADS");
    for (const int threads : counts) {
        if (wanted("bare model, one shared session")) {
            const auto shared = singleThreadSession(env, bytes);
            runLine(*shared, lines, 0, modelHeight);
            row("bare model, one shared session", threads,
                onThreads(threads, count, [&](int, int i) { runLine(*shared, lines, i, modelHeight); }), columnUnits,
                "1000_columns");
        }
        // The same without the session's memory arena: its runs' blocks come
        // from each thread's own heap.
        if (wanted("bare model, one shared session, no arena")) {
            const auto shared = singleThreadSession(env, bytes, false);
            runLine(*shared, lines, 0, modelHeight);
            row("bare model, one shared session, no arena", threads,
                onThreads(threads, count, [&](int, int i) { runLine(*shared, lines, i, modelHeight); }), columnUnits,
                "1000_columns");
        }
        if (wanted("bare model, a session per thread")) {
            std::vector<std::unique_ptr<Ort::Session>> own;
            for (int t = 0; t < threads; ++t) {
                own.push_back(singleThreadSession(env, bytes));
                runLine(*own.back(), lines, 0, modelHeight);
            }
            row("bare model, a session per thread", threads,
                onThreads(threads, count, [&](int t, int i) { runLine(*own[size_t(t)], lines, i, modelHeight); }),
                columnUnits, "1000_columns");
        }
        // With the engine's memory options: the arena, no memory pattern.
        if (wanted("bare model, a session per thread, no pattern")) {
            std::vector<std::unique_ptr<Ort::Session>> own;
            for (int t = 0; t < threads; ++t) {
                own.push_back(singleThreadSession(env, bytes, true, false));
                runLine(*own.back(), lines, 0, modelHeight);
            }
            row("bare model, a session per thread, no pattern", threads,
                onThreads(threads, count, [&](int t, int i) { runLine(*own[size_t(t)], lines, i, modelHeight); }),
                columnUnits, "1000_columns");
        }
        if (wanted("bare model, a process per thread"))
            row("bare model, a process per thread", threads, inProcesses(threads, file), columnUnits, "1000_columns");
        if (wanted("the engine (ZorOcrRec)")) {
            qputenv("ZORBEL_OCR_THREADS", QByteArray::number(threads));
            TextBlockList warm = read.front().second;
            ZorOcrRec(read.front().first, requestParams().recParams, warm, {});
            QElapsedTimer timer;
            timer.start();
            const double cpuStart = processCpuMs();
            for (const auto &[image, list] : read) {
                TextBlockList copy = list;
                ZorOcrRec(image, requestParams().recParams, copy, {});
            }
            ParallelFigures f;
            f.wallMs = timer.nsecsElapsed() / 1e6;
            f.cpuMs = processCpuMs() - cpuStart;
            row("the engine (ZorOcrRec)", threads, f, columnUnits, "1000_columns");
        }
        // Arithmetic in registers: 64 units of 2^22 dependent multiply-adds in 8 lanes.
        if (wanted("no model: arithmetic in registers")) {
            std::atomic<double> sink{ 0 };
            row("no model: arithmetic in registers", threads, onThreads(threads, 64, [&](int, int unit) {
                    double lanes[8];
                    for (int k = 0; k < 8; ++k)
                        lanes[k] = 1.0 + unit * 1e-9 + k * 1e-12;
                    for (int r = 0; r < (1 << 22); ++r) {
                        for (double &lane : lanes)
                            lane = lane * 0.9999999 + 1e-7;
                    }
                    double s = 0;
                    for (double lane : lanes)
                        s += lane;
                    sink = sink + s;
                }), 64, "unit");
        }
        // Memory: 64 units, each a sum streamed over its thread's 64 MB.
        if (wanted("no model: a sum streamed over 64 MB")) {
            std::vector<std::vector<float>> buffers(size_t(threads), std::vector<float>(size_t(16) << 20, 1.0f));
            std::atomic<double> sink{ 0 };
            row("no model: a sum streamed over 64 MB", threads, onThreads(threads, 64, [&](int t, int) {
                    const std::vector<float> &buffer = buffers[size_t(t)];
                    float s = 0;
                    for (float v : buffer)
                        s += v;
                    sink = sink + s;
                }), 64, "unit");
        }
    }
    qputenv("ZORBEL_OCR_THREADS", given);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "--recognition-child") {
        QCoreApplication app(argc, argv);
        return recognitionChild(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoi(argv[4]));
    }
    const QByteArray threads = QByteArray::number(benchThreads());
    qputenv("ZORBEL_OCR_THREADS", threads);
    if (qgetenv("OMP_THREAD_LIMIT") != threads) {
        qputenv("OMP_THREAD_LIMIT", threads);
        execv("/proc/self/exe", argv);
        perror("bench_ocr: cannot start again with OMP_THREAD_LIMIT");
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // ZORBEL_BENCH_VERBOSE: every log line with its time, and each page's text.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        static QElapsedTimer clock;
        if (!clock.isValid())
            clock.start();
        if (type == QtCriticalMsg || type == QtFatalMsg || qEnvironmentVariableIsSet("ZORBEL_BENCH_VERBOSE"))
            fprintf(stderr, "%8lld %s\n", clock.elapsed(), qPrintable(message));
    });
    const int n = threads.toInt();
    const QString recModel = QDir(modelFolder()).filePath(getModelParams(QStringLiteral("zh-cn")).recModelFileName);
    printf("recognition model: %s\n",
           runnableRecModelPath(recModel) == recModel ? "float" : "8-bit (the 8-bit file beside the float one)");
    setStageSink([](const StageTime &time) { stageProfile().add(time); });
    // ZORBEL_BENCH_MODEL_FORMS=<folder>: sessions made from the models'
    // optimised forms saved there, as the program makes them.
    ZorOcr::setOptimisedModelFolder(qEnvironmentVariable("ZORBEL_BENCH_MODEL_FORMS"));
    const QStringList only = qEnvironmentVariable("ZORBEL_BENCH_SETS").split(',', Qt::SkipEmptyParts);
    struct Set
    {
        const char *name;
        std::function<std::vector<Page>()> make;
        const char *tesseractLanguages;
    };
    const std::vector<Set> sets{ { "widgets", widgetSet, "eng" },
                                 { "page", pageSet, "eng" },
                                 { "document", documentSet, "eng" },
                                 { "mixed", mixedSet, "eng+chi_sim" },
                                 { "columns", columnSet, "eng" } };
    for (const Set &entry : sets) {
        if (!only.isEmpty() && !only.contains(QLatin1String(entry.name)))
            continue;
        const struct
        {
            const char *name;
            std::vector<Page> pages;
            const char *tesseractLanguages;
        } set{ entry.name, entry.make(), entry.tesseractLanguages };
        if (qEnvironmentVariableIsSet("ZORBEL_BENCH_SAVE")) {
            for (size_t i = 0; i < set.pages.size(); ++i)
                set.pages[i].image.save(QStringLiteral("%1/bench-%2-%3.png").arg(qEnvironmentVariable("ZORBEL_BENCH_SAVE"), set.name).arg(i));
        }
        Result ours = run(set.pages, [](const QImage &image) { return readWithZorbel(image); }, "zorbel");
        const StageProfile &profile = stageProfile();
        // Idle: the memory relief after the last task has run its course.
        QEventLoop settle;
        QTimer::singleShot(1500, &settle, &QEventLoop::quit);
        settle.exec();
        ours.idleMb = statusMegabytes("VmRSS:");
        printRow(set.name, "zorbel", n, ours);
        profile.print(int(set.pages.size()));
        // The stages of the timed images, before the recognition's comparison adds its own.
        const QString shares = profile.shares(int(set.pages.size()), ours.cpuMsPerImage);
        if (!qEnvironmentVariableIsSet("ZORBEL_BENCH_NO_FLOOR"))
            compareRecognition(set.name, set.pages, allowedCpus() > 1 ? QVector<int>{ 1, allowedCpus() } : QVector<int>{ 1 });
        if (qEnvironmentVariableIsSet("ZORBEL_BENCH_NO_TESSERACT"))
            continue;

        auto api = std::make_unique<tesseract::TessBaseAPI>();
        if (api->Init(nullptr, set.tesseractLanguages) != 0) {
            printf("%-8s %-10s threads=%-2d no %s language data\n", set.name, "tesseract", n, set.tesseractLanguages);
            continue;
        }
        api->SetPageSegMode(tesseract::PSM_AUTO);
        const Result theirs = run(set.pages, [&api](const QImage &image) {
            api->SetImage(image.constBits(), image.width(), image.height(), 3, image.bytesPerLine());
            std::unique_ptr<char[]> text(api->GetUTF8Text());
            return QString::fromUtf8(text.get());
        }, "tesseract");
        api->End();
        printRow(set.name, "tesseract", n, theirs);
        // Processor time per image against Tesseract's API at the same threads.
        const double ratio = ours.cpuMsPerImage / std::max(theirs.cpuMsPerImage, 1e-9);
        printf("%-8s zorbel/tesseract cpu_ratio=%.2f (target <= 1.0%s)  load=%.1f\n", set.name, ratio,
               ratio <= 1.0 ? "" : ", missed", cpuLoad());
        if (ratio > 1.0)
            printf("%-8s missed by %.0f ms per image of %.0f: %s\n", set.name, ours.cpuMsPerImage - theirs.cpuMsPerImage,
                   ours.cpuMsPerImage, qPrintable(shares));
        printTesseractCliRow(set.name, set.pages, 1, set.tesseractLanguages);
        printTesseractCliRow(set.name, set.pages, 0, set.tesseractLanguages);
    }
    if (only.isEmpty() || only.contains(QLatin1String("memory")))
        readMemoryPictures(n);
    if (only.contains(QLatin1String("large")))
        readLargePictures(n);
    if (only.contains(QLatin1String("graph")))
        timeParagraphGraph();
    if (only.contains(QLatin1String("road")))
        readOnTheRoad();
    if (only.contains(QLatin1String("parallel"))) {
        compareParallel("page", pageSet());
        compareParallel("document", documentSet());
    }
    if (only.contains(QLatin1String("detection"))) {
        compareDetectionModels({ { "widgets", widgetSet() }, { "page", pageSet() }, { "document", documentSet() },
                                 { "mixed", mixedSet() }, { "columns", columnSet() } },
                               n);
    }
    // ZORBEL_BENCH_SETS=floor: the bare models on every page of each set;
    // ZORBEL_BENCH_ORT_PROFILE=<folder> adds the runtime's profile of the
    // columns page.
    if (only.contains(QLatin1String("floor"))) {
        measureFloor("widgets", widgetSet(), n, QString());
        measureFloor("mixed", mixedSet(), n, QString());
        measureFloor("columns", columnSet(), n, qEnvironmentVariable("ZORBEL_BENCH_ORT_PROFILE"));
    }
    ZorOcrObject::shutdown();
    return 0;
}
