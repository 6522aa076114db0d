#include "zorocrimage_p.h"
#include "zorocrparallel_p.h"
#include "zorocrprofile_p.h"
#include "zorocrrec_p.h"
#include "zorocrtestboxes.h"
#include "zorocrtestmodels.h"
#include "zorocrtesttext.h"
#include "zorocrtestthreads.h"
#include "zortesttime.h"

#include <QtTest>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace ZorOcr;
using ZorOcrTestThreads::ThreadLimit;
using ZorOcrTestBoxes::blockOfLines;
using ZorOcrTestBoxes::rectBox;

namespace {

constexpr int kLineHeight = 40; // model inputs are 48 high: widths scale by 1.2


// Sixty lines whose model inputs are 40 to 1200 px wide, text filling each box.
struct LinePage
{
    QImage image;
    QList<TextBox> boxes;
    QStringList truth;
};

LinePage linePage()
{
    const QStringList words = QStringLiteral(
        "capture pin window region screen text copy save share translate open close print edit view help "
        "settings shortcut delay pointer format folder recent history toolbar colour marker arrow")
                                  .split(' ');
    LinePage page;
    page.image = QImage(1100, 60 * (kLineHeight + 6) + 20, QImage::Format_RGB888);
    page.image.fill(Qt::white);
    QPainter painter(&page.image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font);
    for (int k = 0; k < 60; ++k) {
        const int modelWidth = 40 + k * (1200 - 40) / 59;
        const int width = modelWidth * kLineHeight / 48;
        QString text = words.at(k % words.size()).left(2);
        for (int w = 1; metrics.horizontalAdvance(text + ' ' + words.at((k + w) % words.size())) < width - 8; ++w)
            text += ' ' + words.at((k + w) % words.size());
        const int y = 10 + k * (kLineHeight + 6);
        painter.drawText(QRect(10, y, width, kLineHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
        page.boxes.append(rectBox(10, y, width, kLineHeight));
        page.truth.append(text);
    }
    return page;
}

QString realRecognitionModel()
{
    return ZorOcrTestText::modelPath(getModelParams(QStringLiteral("en-us")).recModelFileName);
}

// Batches (lines, width) of one ZorOcrRec call.
struct BatchLog
{
    BatchLog() { setStageSink([this](const StageTime &time) { add(time); }); }
    ~BatchLog() { setStageSink({}); }
    void add(const StageTime &time)
    {
        if (QLatin1String(time.stage) != QLatin1String("recognition: batches"))
            return;
        const std::lock_guard<std::mutex> lock(mutex);
        batches.append(time.lines);
        threads.insert(std::this_thread::get_id());
    }
    int count()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return batches.size();
    }
    std::mutex mutex;
    QVector<int> batches;
    std::set<std::thread::id> threads;
};

} // namespace

class TestZorOcrRecBatch : public QObject
{
    Q_OBJECT
private slots:
    void groupsStayWithinPadding_data();
    void groupsStayWithinPadding();
    void stepsOfALine_data();
    void stepsOfALine();
    void groupedEqualsOneByOne();
    void oneLine();
    void noLines();
    void cancelStopsBeforeTheNextBatch();
    void threadsDriveTheWorkers_data();
    void threadsDriveTheWorkers();
    void jobsRunOnTheWorkers();
    void eachWorkerRunsOneJobAtATime_data();
    void eachWorkerRunsOneJobAtATime();
    void helpersEndWhenAsked_data();
    void helpersEndWhenAsked();
    void jobErrorReachesTheCaller();
    void jobsMayRunJobs();
    void budgetBoundsRunningJobs_data();
    void budgetBoundsRunningJobs();
    void widthBudgetOfAPicture_data();
    void widthBudgetOfAPicture();

private:
    QString model(const QString &name) { return ZorOcrTestModels::packedModel(QDir(m_dir.path()), name); }
    QTemporaryDir m_dir;
};

void TestZorOcrRecBatch::groupsStayWithinPadding_data()
{
    QTest::addColumn<QVector<int>>("widths");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("batches");
    QVector<int> ramp;
    for (int k = 0; k < 60; ++k)
        ramp << 40 + k * (1200 - 40) / 59;
    QTest::newRow("one line") << QVector<int>{ 300 } << 32 << 1;
    QTest::newRow("equal widths share one batch") << QVector<int>(10, 200) << 32 << 1;
    QTest::newRow("equal widths, four lines a batch") << QVector<int>(10, 200) << 4 << 3;
    QTest::newRow("too different to share") << QVector<int>{ 100, 1000 } << 32 << 2;
    QTest::newRow("lines not run are left out") << QVector<int>{ 0, 120, 0, 118 } << 32 << 1;
    QTest::newRow("60 lines 40..1200 px") << ramp << 32 << -1;
    QTest::newRow("wide lines bounded by the width sum") << QVector<int>(40, 1200) << 32 << 20;
}

void TestZorOcrRecBatch::groupsStayWithinPadding()
{
    QFETCH(QVector<int>, widths);
    QFETCH(int, maxLines);
    QFETCH(int, batches);
    const QVector<RecBatch> grouped = RecDetail::groupByWidth(widths, maxLines);
    if (batches >= 0)
        QCOMPARE(grouped.size(), batches);
    QVector<int> seen(widths.size(), 0);
    int previousWidth = INT_MAX;
    for (const RecBatch &batch : grouped) {
        QVERIFY(!batch.lines.isEmpty());
        QVERIFY(batch.lines.size() <= maxLines);
        QVERIFY(batch.width <= previousWidth); // widest first
        previousWidth = batch.width;
        qint64 used = 0;
        int widest = 0;
        for (int line : batch.lines) {
            ++seen[line];
            used += widths.at(line);
            widest = std::max(widest, widths.at(line));
        }
        QCOMPARE(batch.width, widest); // each batch runs at its own widest line, never the page's
        const qint64 padded = qint64(batch.width) * batch.lines.size();
        QVERIFY(padded <= kMaxBatchWidthSum || batch.lines.size() == 1);
        QVERIFY2(double(padded - used) <= kMaxBatchPadding * double(padded), qPrintable(QString::number(batch.width)));
    }
    for (int i = 0; i < widths.size(); ++i)
        QCOMPARE(seen.at(i), widths.at(i) > 0 ? 1 : 0);
}

void TestZorOcrRecBatch::stepsOfALine_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("batchWidth");
    QTest::addColumn<int>("batchSteps");
    QTest::addColumn<int>("declared");
    QTest::addColumn<int>("steps");
    QTest::newRow("the widest line: all steps") << 800 << 800 << 100 << -1 << 100;
    QTest::newRow("one step per 8 columns") << 640 << 800 << 100 << -1 << 80;
    QTest::newRow("less than half a step is none") << 643 << 800 << 100 << -1 << 80;
    QTest::newRow("half a step is none") << 644 << 800 << 100 << -1 << 80;
    QTest::newRow("more than half a step is one") << 645 << 800 << 100 << -1 << 81;
    QTest::newRow("a narrow line has a step") << 2 << 800 << 100 << -1 << 1;
    QTest::newRow("steps fixed by the model") << 100 << 800 << 5 << 5 << 5;
}

void TestZorOcrRecBatch::stepsOfALine()
{
    QFETCH(int, width);
    QFETCH(int, batchWidth);
    QFETCH(int, batchSteps);
    QFETCH(int, declared);
    QFETCH(int, steps);
    QCOMPARE(RecDetail::stepsForWidth(width, batchWidth, batchSteps, declared), steps);
}

// The real model: each line read in a batch with others reads as it does alone.
void TestZorOcrRecBatch::groupedEqualsOneByOne()
{
    const LinePage page = linePage();
    page.image.save(QDir(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath())).filePath("ocr-rec-batch-lines.png"));
    const cv::Mat image = toCVMat(page.image);
    RecParams params;
    params.modelPath = realRecognitionModel();
    params.keepFailedLines = true;
    TextBlockList grouped = blockOfLines(page.boxes);
    {
        const ThreadLimit threads(1);
        BatchLog log;
        ZorOcrRec(image, params, grouped, {});
        QCOMPARE(log.batches.size(), (page.boxes.size() + kMaxBatchLines - 1) / kMaxBatchLines);
    }
    const QList<TextLine> &lines = grouped.blocks.first().textLines;
    QCOMPARE(lines.size(), page.boxes.size());
    int read = 0;
    int rightAlone = 0, rightInBatch = 0;
    QStringList differences;
    for (int k = 0; k < page.boxes.size(); ++k) {
        TextBlockList alone = blockOfLines({ page.boxes.at(k) });
        ZorOcrRec(image, params, alone, {});
        const TextLine &single = alone.blocks.first().textLines.first();
        const TextLine &batched = lines.at(k);
        QCOMPARE(batched.box, page.boxes.at(k)); // still in line order
        // Padding changes what the model sees past a line's end: a blank or
        // a dot read there may come or go, and a character may peak one step
        // (8 model columns) away.
        const QString text = single.text.trimmed();
        const int ownSteps = std::max(1, (int(page.boxes.at(k).at(1).x() - page.boxes.at(k).at(0).x()) * 48 / kLineHeight + 3) / 8);
        const float step = float(page.boxes.at(k).at(1).x() - page.boxes.at(k).at(0).x()) / float(ownSteps);
        if (batched.text.trimmed() != text)
            differences << QStringLiteral("line %1: \"%2\" alone, \"%3\" in a batch").arg(k).arg(single.text, batched.text);
        else {
            for (int c = 0; c < text.size(); ++c)
                QVERIFY(std::abs(batched.centerPos.at(c) - single.centerPos.at(c)) <= step * 1.01f);
        }
        read += single.text.isEmpty() ? 0 : 1;
        rightAlone += single.text.trimmed() == page.truth.at(k) ? 1 : 0;
        rightInBatch += batched.text.trimmed() == page.truth.at(k) ? 1 : 0;
    }
    // Where they differ (a dot read in the blank past a line's end, a letter's
    // case) the batch must not be the worse reader.
    QVERIFY2(differences.size() <= 6, qPrintable(differences.join("; ")));
    QVERIFY2(rightInBatch >= rightAlone, qPrintable(differences.join("; ")));
    if (!differences.isEmpty())
        qInfo().noquote() << "Lines read differently in a batch:" << differences.join("; ");
    QVERIFY(read >= 55);
}

void TestZorOcrRecBatch::oneLine()
{
    const LinePage page = linePage();
    RecParams params;
    params.modelPath = realRecognitionModel();
    TextBlockList list = blockOfLines({ page.boxes.at(30) });
    BatchLog log;
    ZorOcrRec(toCVMat(page.image), params, list, {});
    QCOMPARE(log.batches, QVector<int>{ 1 });
    QVERIFY(!list.blocks.first().textLines.first().text.isEmpty());
}

void TestZorOcrRecBatch::noLines()
{
    RecParams params;
    params.modelPath = model("rec_korean_no_spacing.onnx");
    TextBlockList list;
    list.lang = QStringLiteral("en-us");
    BatchLog log;
    ZorOcrRec(cv::Mat(100, 100, CV_8UC3, cv::Scalar::all(255)), params, list, {});
    QVERIFY(list.blocks.isEmpty());
    QVERIFY(log.batches.isEmpty());
}

void TestZorOcrRecBatch::cancelStopsBeforeTheNextBatch()
{
    RecParams params;
    params.modelPath = model("rec_korean_no_spacing.onnx");
    params.keepFailedLines = true;
    QList<TextBox> boxes;
    for (int k = 0; k < 5; ++k)
        boxes << rectBox(10, 10 + k * 45, 20 << k, kLineHeight); // too different to share a batch
    TextBlockList list = blockOfLines(boxes);
    const ThreadLimit threads(1);
    BatchLog log;
    ZorOcrRec(cv::Mat(400, 600, CV_8UC3, cv::Scalar::all(255)), params, list, [&log] { return log.count() >= 2; });
    QCOMPARE(log.batches.size(), 2);
    int read = 0;
    for (const TextLine &line : list.blocks.first().textLines)
        read += line.text.isEmpty() ? 0 : 1;
    QCOMPARE(read, 2);
}

void TestZorOcrRecBatch::threadsDriveTheWorkers_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("1") << 1;
    QTest::newRow("2") << 2;
    QTest::newRow("4") << 4;
}

// Equal lines are shared out so that every worker gets a batch.
void TestZorOcrRecBatch::threadsDriveTheWorkers()
{
    QFETCH(int, threads);
    if (threads > ZorModelRunner::threadCount())
        QSKIP("fewer CPUs than workers");
    RecParams params;
    params.modelPath = model("rec_korean_no_spacing.onnx");
    QList<TextBox> boxes;
    for (int k = 0; k < 16; ++k)
        boxes << rectBox(10, 10 + k * 45, 150, kLineHeight); // all 16 fit one batch's width
    TextBlockList list = blockOfLines(boxes);
    const ThreadLimit limit(threads);
    QCOMPARE(ZorModelRunner::threadCount(), threads);
    BatchLog log;
    ZorOcrRec(cv::Mat(800, 400, CV_8UC3, cv::Scalar::all(255)), params, list, {});
    QCOMPARE(log.batches.size(), std::max(threads, 16 / kMaxBatchLines));
    QVERIFY(int(log.threads.size()) <= threads);
    for (const TextLine &line : list.blocks.first().textLines)
        QCOMPARE(line.text, QString::fromUtf8("가나마바다"));
}

// Jobs run on as many threads as asked, at the same time.
void TestZorOcrRecBatch::jobsRunOnTheWorkers()
{
    constexpr int kWorkers = 4;
    std::mutex mutex;
    std::condition_variable arrived;
    int waiting = 0;
    std::set<std::thread::id> threads;
    runJobs(kWorkers, kWorkers, [&](int) {
        std::unique_lock<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
        ++waiting;
        arrived.notify_all();
        // Each job waits for all of them: one thread would never get past the first.
        QVERIFY(arrived.wait_for(lock, std::chrono::milliseconds(zorTestCeiling(20000)),
                                 [&] { return waiting == kWorkers; }));
    }, {});
    QCOMPARE(int(threads.size()), kWorkers);
}

void TestZorOcrRecBatch::eachWorkerRunsOneJobAtATime_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("workers");
    for (const int count : { 1, 3, 8, 50 }) {
        for (const int workers : { 1, 2, 4, 8 })
            QTest::addRow("%d jobs, %d workers", count, workers) << count << workers;
    }
}

// The worker a job is told is 0 (the caller's thread) to min(workers,
// count) - 1, one thread each, running one job at a time: recognition gives
// each worker a session of its own, which no other run may use meanwhile.
void TestZorOcrRecBatch::eachWorkerRunsOneJobAtATime()
{
    QFETCH(int, count);
    QFETCH(int, workers);
    const int expected = std::min(workers, count);
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<int> busy(size_t(expected), 0);
    std::map<int, std::thread::id> threadOf;
    std::vector<int> ran(size_t(count), 0);
    QStringList faults;
    runJobsOnWorkers(count, workers, [&](int worker, int index) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (worker < 0 || worker >= expected) {
                faults << QStringLiteral("job %1 on worker %2").arg(index).arg(worker);
                return;
            }
            if (busy[size_t(worker)]++ > 0)
                faults << QStringLiteral("worker %1 ran two jobs at once").arg(worker);
            const auto known = threadOf.emplace(worker, std::this_thread::get_id());
            if (!known.second && known.first->second != std::this_thread::get_id())
                faults << QStringLiteral("worker %1 on two threads").arg(worker);
            if ((worker == 0) != (std::this_thread::get_id() == caller))
                faults << QStringLiteral("worker %1 and the caller's thread").arg(worker);
            ++ran[size_t(index)];
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        const std::lock_guard<std::mutex> lock(mutex);
        --busy[size_t(worker)];
    }, {});
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    QVERIFY(std::all_of(ran.begin(), ran.end(), [](int times) { return times == 1; }));
}

namespace {

pid_t thisThreadsId()
{
    return pid_t(syscall(SYS_gettid));
}

// Of the threads `ids`, those of this process that still run.
int stillRunning(const std::set<pid_t> &ids)
{
    return int(std::count_if(ids.begin(), ids.end(), [](pid_t id) {
        return QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(id));
    }));
}

// Runs one job on each of `workers` threads at once; the ids of the threads
// it met other than the caller's. Each helper's job goes on to
// `helperFinishes` once all have met.
std::set<pid_t> jobsAtOnce(int workers, const std::function<void()> &helperFinishes = {})
{
    const pid_t caller = thisThreadsId();
    std::mutex mutex;
    std::condition_variable arrived;
    int waiting = 0;
    std::set<pid_t> helpers;
    runJobs(workers, workers, [&](int) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (thisThreadsId() != caller)
                helpers.insert(thisThreadsId());
            ++waiting;
            arrived.notify_all();
            arrived.wait_for(lock, std::chrono::milliseconds(zorTestCeiling(20000)),
                             [&] { return waiting == workers; });
        }
        if (helperFinishes && thisThreadsId() != caller)
            helperFinishes();
    }, {});
    return helpers;
}

} // namespace

void TestZorOcrRecBatch::helpersEndWhenAsked_data()
{
    QTest::addColumn<bool>("askedWhileFinishing");
    QTest::newRow("asked while they wait for jobs") << false;
    // As a helper is between its job and its wait for the next.
    QTest::newRow("asked while they still finish their jobs") << true;
}

// The helpers that wait for jobs end when asked, and so do those still
// finishing one (a thread that ran the model runtime keeps it loaded); the
// next jobs start new ones. Only the helpers are watched: the process has
// threads of its own (the runtime's, Qt's) that come and go meanwhile.
void TestZorOcrRecBatch::helpersEndWhenAsked()
{
    QFETCH(bool, askedWhileFinishing);
    constexpr int kWorkers = 4;
    std::set<pid_t> helpers;
    if (!askedWhileFinishing) {
        helpers = jobsAtOnce(kWorkers);
        endIdleHelperThreads();
    } else {
        std::mutex mutex;
        std::condition_variable changed;
        bool asked = false;
        int finishing = 0;
        std::thread caller([&] {
            helpers = jobsAtOnce(kWorkers, [&] {
                std::unique_lock<std::mutex> lock(mutex);
                ++finishing;
                changed.notify_all();
                changed.wait(lock, [&] { return asked; });
            });
        });
        bool allFinishing = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            allFinishing = changed.wait_for(lock, std::chrono::milliseconds(zorTestCeiling(10000)),
                                            [&] { return finishing == kWorkers - 1; });
            endIdleHelperThreads();
            asked = true;
        }
        changed.notify_all();
        caller.join();
        QVERIFY(allFinishing);
    }
    QCOMPARE(int(helpers.size()), kWorkers - 1);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(stillRunning(helpers) == 0, 10000);
    QCOMPARE(int(jobsAtOnce(kWorkers).size()), kWorkers - 1);
}

void TestZorOcrRecBatch::jobErrorReachesTheCaller()
{
    std::atomic<int> started{ 0 };
    try {
        runJobs(100, 1, [&](int index) {
            ++started;
            if (index == 3)
                throw std::runtime_error("job 3 failed");
        }, {});
        QFAIL("no exception");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QString("job 3 failed"));
    }
    QCOMPARE(started.load(), 4);
}

// A job that runs jobs of its own on the same helpers finishes them all,
// however many helpers are busy with the outer jobs.
void TestZorOcrRecBatch::jobsMayRunJobs()
{
    std::atomic<int> inner{ 0 };
    for (int round = 0; round < 20; ++round) {
        runJobs(8, 8, [&](int) { runJobs(8, 8, [&](int) { ++inner; }, {}); }, {});
    }
    QCOMPARE(inner.load(), 20 * 8 * 8);
}

void TestZorOcrRecBatch::budgetBoundsRunningJobs_data()
{
    QTest::addColumn<QVector<int>>("units");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("mostAtOnce"); // the largest sum of units that may run together
    QTest::newRow("small jobs share the limit") << QVector<int>(32, 250) << 1000 << 1000;
    QTest::newRow("long lines two at a time") << QVector<int>(16, 3000) << 8192 << 6000;
    QTest::newRow("a job over the limit runs alone") << QVector<int>{ 100, 5000, 100, 100, 5000, 100 } << 1000 << 5000;
}

// Jobs on eight workers never hold more than the budget at once.
void TestZorOcrRecBatch::budgetBoundsRunningJobs()
{
    QFETCH(QVector<int>, units);
    QFETCH(int, limit);
    QFETCH(int, mostAtOnce);
    RunBudget budget(limit);
    std::mutex mutex;
    qint64 running = 0, most = 0;
    runJobs(units.size(), 8, [&](int index) {
        const RunBudgetShare held(budget, units.at(index));
        {
            const std::lock_guard<std::mutex> lock(mutex);
            running += units.at(index);
            most = std::max(most, running);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::lock_guard<std::mutex> lock(mutex);
        running -= units.at(index);
    }, {});
    QVERIFY2(most <= mostAtOnce, qPrintable(QString::number(most)));
    QCOMPARE(budget.inUse(), qint64(0));
}

void TestZorOcrRecBatch::widthBudgetOfAPicture_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("budget");
    QTest::newRow("columns page") << QSize(1200, 1600) << kMaxRunningWidthSum;
    QTest::newRow("4K screen") << QSize(3840, 2160) << kMaxRunningWidthSum;
    QTest::newRow("at the large picture size") << QSize(4000, 4000) << kMaxRunningWidthSum;
    QTest::newRow("one pixel over it") << QSize(16000001, 1) << kLargePictureWidthSum;
    QTest::newRow("long screenshot") << QSize(1920, 24000) << kLargePictureWidthSum;
}

// A long screenshot's long lines run about one at a time; a page's eight at a time.
void TestZorOcrRecBatch::widthBudgetOfAPicture()
{
    QFETCH(QSize, picture);
    QFETCH(int, budget);
    QCOMPARE(RecDetail::runningWidthBudget(picture.width(), picture.height()), budget);
}

QTEST_MAIN(TestZorOcrRecBatch)
#include "test_zorocrrecbatch.moc"
