#include "zorocrimage_p.h"
#include "zorocrobject.h"
#include "zorocrprofile_p.h"
#include "zorocrreadingscale_p.h"
#include "zorocrrunner_p.h"
#include "zormodelreleasepace_p.h"
#include "zormodelrunner.h"
#include "zorocrtestpages.h"
#include "zorocrtesttext.h"
#include "zorocrtext.h"
#include "zorlogcapture.h"
#include "zortesttime.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QtTest>

#include <atomic>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace ZorOcr;

namespace {

ZorOcrParams requestParams()
{
    const ModelParams files = getModelParams(QStringLiteral("en-us"));
    ZorOcrParams params;
    params.lang = QStringLiteral("en-us");
    params.detParams.modelPath = ZorOcrTestText::modelPath(files.detModelFileName);
    params.recParams.modelPath = ZorOcrTestText::modelPath(files.recModelFileName);
    return params;
}

QImage textImage(const QStringList &lines, QSize size = QSize(640, 240))
{
    return ZorOcrTestText::render(lines, { QStringLiteral("DejaVu Sans"), 28, Qt::black, Qt::white }, size);
}

ZorOcrRunner::Params runnerTask(const QImage &image, OcrMode mode, ZorOcrParams params = requestParams())
{
    ZorOcrRunner::Params task;
    task.image = toCVMat(image.convertToFormat(QImage::Format_RGB888));
    task.params = params;
    task.mode = mode;
    return task;
}

// A page big enough that its task is still running when the test acts.
QImage slowPage()
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Line %1 of a page that keeps the runner busy").arg(i);
    return ZorOcrTestText::render(lines, { QStringLiteral("DejaVu Sans"), 22, Qt::black, Qt::white }, QSize(900, 900));
}

// Records every runner signal as "<kind>:<task id>" on the test's thread.
class RunnerLog : public QObject
{
public:
    RunnerLog()
    {
        ZorOcrRunner *runner = ZorOcrRunner::instance();
        connect(runner, &ZorOcrRunner::sigDetFinished, this, [this](const QString &id, const QJsonDocument &d) { add("det", id, d); });
        connect(runner, &ZorOcrRunner::sigDetLayoutFinished, this, [this](const QString &id, const QJsonDocument &d) { add("layout", id, d); });
        connect(runner, &ZorOcrRunner::sigDetLayoutRecFinished, this, [this](const QString &id, const QJsonDocument &d) { add("rec", id, d); });
        connect(runner, &ZorOcrRunner::sigError, this, [this](const QString &id, const QString &text) {
            events << "error:" + id;
            errors.insert(id, text);
        });
    }
    QStringList events;
    QHash<QString, QJsonDocument> documents;
    QHash<QString, QString> errors;

private:
    void add(const QString &kind, const QString &id, const QJsonDocument &document)
    {
        events << kind + ':' + id;
        documents.insert(id, document);
    }
};

// The program's own count of memory in use, as its memory records give it
// (mallocInUseMB): the heap's blocks in use, freed pages given back first.
qint64 heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

bool runtimeMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libonnxruntime");
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

QString artifactPath(const QString &name)
{
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

int editDistance(const QString &a, const QString &b)
{
    QVector<int> row(b.size() + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({ above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The truth line each read line is closest to, in read order.
QVector<int> matchedTruth(const QStringList &read, const QStringList &truth)
{
    QVector<int> indexes;
    for (const QString &line : read) {
        int best = -1, bestDistance = INT_MAX;
        for (int t = 0; t < truth.size(); ++t) {
            const int d = editDistance(line, truth.at(t));
            if (d < bestDistance) {
                bestDistance = d;
                best = t;
            }
        }
        if (bestDistance <= truth.value(best).size() / 3)
            indexes << best;
    }
    return indexes;
}

// Each block's box, its place in the list, its colours and alignment.
QImage annotate(const QImage &source, const TextBlockList &list)
{
    QImage image = source.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    const char *alignments[] = { "L", "C", "R" };
    for (int i = 0; i < list.blocks.size(); ++i) {
        const TextBlock &block = list.blocks.at(i);
        painter.setPen(QPen(QColor(220, 30, 30), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(QPolygonF(block.box));
        const QRectF bounds = QPolygonF(block.box).boundingRect();
        const QRectF tag(bounds.left() - 2, bounds.top() - 16, 64, 15);
        painter.fillRect(tag, QColor(220, 30, 30));
        painter.setPen(Qt::white);
        painter.drawText(tag.adjusted(2, 0, 0, 0), Qt::AlignVCenter,
                         QStringLiteral("%1 %2").arg(i + 1).arg(alignments[qBound(0, block.textAlignment, 2)]));
        const QRectF fg(tag.right() - 26, tag.top() + 2, 11, 11), bg(tag.right() - 13, tag.top() + 2, 11, 11);
        painter.setPen(Qt::white);
        painter.setBrush(block.foregroundColor.isValid() ? block.foregroundColor : QColor(Qt::magenta));
        painter.drawRect(fg);
        painter.setBrush(block.backgroundColor.isValid() ? block.backgroundColor : QColor(Qt::magenta));
        painter.drawRect(bg);
    }
    return image;
}

QImage widgetScreenshot()
{
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto *layout = new QVBoxLayout(&window);
    auto *title = new QLabel(QStringLiteral("Account settings"));
    QFont titleFont("DejaVu Sans");
    titleFont.setPixelSize(22);
    title->setFont(titleFont);
    layout->addWidget(title);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), new QLineEdit(QStringLiteral("Ada Lovelace")));
    form->addRow(QStringLiteral("Email address:"), new QLineEdit(QStringLiteral("ada@example.org")));
    form->addRow(QStringLiteral("Company:"), new QLineEdit(QStringLiteral("Analytical Engines")));
    layout->addLayout(form);
    layout->addWidget(new QCheckBox(QStringLiteral("Send me the monthly newsletter")));
    layout->addWidget(new QCheckBox(QStringLiteral("Keep me signed in on this computer")));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new QPushButton(QStringLiteral("Cancel")));
    buttons->addWidget(new QPushButton(QStringLiteral("Save changes")));
    layout->addLayout(buttons);
    QFont font("DejaVu Sans");
    font.setPixelSize(16);
    window.setFont(font);
    window.resize(560, 320);
    window.setStyleSheet(QStringLiteral("background: white; color: black;"));
    return window.grab().toImage();
}

} // namespace

class TestZorOcrRunner : public QObject
{
    Q_OBJECT
private slots:
    void scaledScreenPictureReadAtModelScale();
    void lineHeightOfTheText_data();
    void lineHeightOfTheText();
    void readingScaleFollowsLineHeight_data();
    void readingScaleFollowsLineHeight();
    void samePixelsSameTextAtEveryRatio_data();
    void samePixelsSameTextAtEveryRatio();
    void errorText_data();
    void errorText();
    void nullImage();
    void modeOutsideTheRange();
    void pictureOverThePixelCap_data();
    void pictureOverThePixelCap();
    void argbImageIsConverted();
    void idsInSubmissionOrder();
    void cancelQueuedTask();
    void cancelActiveTask();
    void objectCancel();
    void twoObjectsBackToBack();
    void deleteWhilePending();
    void failedStageThenNextTask();
    void blankImageGivesEmptyEnvelope();
    void envelopeRoundTrip();
    void memoryGoesBackAfterTask();
    void readingsKeepNoMemory_data();
    void readingsKeepNoMemory();
    void runtimeGoesWithTheSessions();
    void sessionsGoWhenTheRunnersRest();
    void sessionsKeepNoModelFileBeside();
    void modelsWantedSoonAfterTheyWentStayLonger();
    void releasePace_data();
    void releasePace();
    void backgroundReadsAPictureOnce();
    void anIdleRunnerLeavesTheBusyOnesMemory();
    void oneReadingLogsAFewInfoLines();
    void queuedTaskLoggedAsInfo();
    void keptMemoryGoesBackBeforeLargePictures_data();
    void keptMemoryGoesBackBeforeLargePictures();
    void pageReadAgainFetchesLittleMemory();
    void largePrintIsDetectedOnce_data();
    void largePrintIsDetectedOnce();
    void twoColumnPageInColumnOrder();
    void verticalColumnMakesAMixedList();
    void linesFoundBeforeAreReadAlone_data();
    void linesFoundBeforeAreReadAlone();
    void annotatedPages();
    void readingWaitsForAnIdleRunnersStep_data();
    void readingWaitsForAnIdleRunnersStep();
    // Quits the application, which shuts the process-wide runner down: keep last.
    void shutdownWithQueue();
};

// A capture of a screen at ratio 2 holds its text at twice the size: read
// at half its size, it gives the text of the same picture at ratio 1, with
// the boxes in its own device pixels.
void TestZorOcrRunner::scaledScreenPictureReadAtModelScale()
{
    const QStringList lines{QStringLiteral("The quick brown fox 1"), QStringLiteral("jumps over the lazy dog 2")};
    const QImage plain = textImage(lines);
    QImage doubled = plain.scaled(plain.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    doubled.setDevicePixelRatio(2.0);
    const auto read = [](const QImage &image) {
        auto *object = new ZorOcrObject(image, requestParams(), DetLayoutRec);
        QSignalSpy finished(object, &ZorOcrObject::sigZorOcrRecFinished);
        const bool done = finished.wait(zorTestCeiling(60000));
        const TextBlockList result = object->getLayoutResult();
        delete object;
        return done ? result : TextBlockList();
    };
    const TextBlockList atOne = read(plain);
    const TextBlockList atTwo = read(doubled);
    QVERIFY(!atOne.blocks.isEmpty());
    QCOMPARE(atTwo.getText(Auto, NoAction, RightToLeft),
             atOne.getText(Auto, NoAction, RightToLeft));
    QCOMPARE(atTwo.blocks.size(), atOne.blocks.size());
    const QRectF one = atOne.blocks.first().box.toRotatedRect().rect;
    const QRectF two = atTwo.blocks.first().box.toRotatedRect().rect;
    QVERIFY2(qAbs(two.left() - 2 * one.left()) <= 2 && qAbs(two.width() - 2 * one.width()) <= 4,
             qPrintable(QStringLiteral("%1,%2 %3x%4 at ratio 2 for %5,%6 %7x%8")
                            .arg(two.x()).arg(two.y()).arg(two.width()).arg(two.height())
                            .arg(one.x()).arg(one.y()).arg(one.width()).arg(one.height())));
}

void TestZorOcrRunner::lineHeightOfTheText_data()
{
    // Boxes as (length, height): lines, and the words and pieces detection
    // also finds of large print spaced wide.
    QTest::addColumn<QList<QSizeF>>("boxes");
    QTest::addColumn<double>("height");
    QTest::newRow("none") << QList<QSizeF>{} << 0.0;
    QTest::newRow("eight lines alike") << QVector<QSizeF>(8, QSizeF(365, 19)).toList() << 19.0;
    QTest::newRow("a page: a short heading over its body")
        << (QList<QSizeF>{QSizeF(420, 43)} + QVector<QSizeF>(12, QSizeF(480, 24)).toList()) << 24.0;
    QTest::newRow("a line and the words of the others")
        << (QList<QSizeF>{QSizeF(689, 29), QSizeF(393, 29), QSizeF(244, 27), QSizeF(241, 27)}
            + QVector<QSizeF>(20, QSizeF(60, 21)).toList() + QVector<QSizeF>(6, QSizeF(30, 13)).toList())
        << 29.0;
    QTest::newRow("one line upright") << QList<QSizeF>{QSizeF(23, 300)} << 23.0;
}

void TestZorOcrRunner::lineHeightOfTheText()
{
    QFETCH(QList<QSizeF>, boxes);
    QFETCH(double, height);
    TextBoxList list;
    double top = 0;
    for (const QSizeF &box : boxes) {
        list << TextBox{QPointF(10, top), QPointF(10 + box.width(), top), QPointF(10 + box.width(), top + box.height()),
                        QPointF(10, top + box.height())};
        top += box.height() * 1.5;
    }
    QCOMPARE(textLineHeight(list), height);
}

void TestZorOcrRunner::readingScaleFollowsLineHeight_data()
{
    QTest::addColumn<double>("lineHeight");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("scale");
    // Ordinary text keeps its size on every monitor, large print is read
    // nearer to it.
    for (double ratio : {1.0, 1.5, 2.0}) {
        QTest::addRow("no lines at %g", ratio) << 0.0 << ratio << 1.0;
        QTest::addRow("small print at %g", ratio) << 11.0 << ratio << 1.0;
        QTest::addRow("the desktop's text at %g", ratio) << 19.0 << ratio << 1.0;
        QTest::addRow("the desktop's text at scale 1.5, at %g", ratio) << 23.0 << ratio << 1.0;
        QTest::addRow("just below the height read at, at %g", ratio) << 25.4 << ratio << 1.0;
        QTest::addRow("twice the height read at, at %g", ratio) << 51.0 << ratio << 0.5;
        QTest::addRow("three times the height read at, at %g", ratio) << 76.0 << ratio << 1.0 / 3;
        QTest::addRow("a heading at scale 4, at %g", ratio) << 130.0 << ratio << 1.0 / 5;
    }
    // Between the height read at and 36, the monitor's ratio tells.
    QTest::newRow("the desktop's text at scale 2, at 2") << 27.0 << 2.0 << 0.5;
    QTest::newRow("the same lines at 1") << 27.0 << 1.0 << 1.0;
    QTest::newRow("a page's large print at 1") << 30.0 << 1.0 << 1.0;
    QTest::newRow("a page's large print at 1.5") << 30.0 << 1.5 << 0.5;
    QTest::newRow("just below the half's at 1") << 36.0 << 1.0 << 1.0;
    QTest::newRow("the half's at 1") << 36.1 << 1.0 << 0.5;
}

void TestZorOcrRunner::readingScaleFollowsLineHeight()
{
    QFETCH(double, lineHeight);
    QFETCH(double, ratio);
    QFETCH(double, scale);
    QCOMPARE(readingScale(lineHeight, ratio), scale);
    // Above the half's, no other whole divisor brings the lines nearer to the height read at.
    const auto off = [&](int n) { return std::abs(std::log(lineHeight / n / kReadLineHeight)); };
    if (lineHeight > 36.1) {
        for (int n = 1; n < 10; ++n)
            QVERIFY(off(int(std::lround(1 / scale))) <= off(n) + 1e-9);
    }
}

void TestZorOcrRunner::samePixelsSameTextAtEveryRatio_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<double>("ratio");
    // Text at an ordinary size and text drawn at twice it, each handed as a
    // picture of monitors of every ratio: a program draws at its own size,
    // not at the monitor's.
    for (int fontSize : {14, 28}) {
        for (double ratio : {1.0, 1.5, 2.0, 3.0})
            QTest::addRow("%d px text at ratio %g", fontSize, ratio) << fontSize << ratio;
    }
}

void TestZorOcrRunner::samePixelsSameTextAtEveryRatio()
{
    QFETCH(int, fontSize);
    QFETCH(double, ratio);
    const QStringList lines{QStringLiteral("The quick brown fox 1"), QStringLiteral("jumps over the lazy dog 2")};
    const QImage plain = ZorOcrTestText::render(lines, {QStringLiteral("DejaVu Sans"), fontSize, Qt::black, Qt::white},
                                                QSize(fontSize * 24, fontSize * 9));
    QImage onMonitor = plain;
    onMonitor.setDevicePixelRatio(ratio);
    const auto read = [](const QImage &image) {
        auto *object = new ZorOcrObject(image, requestParams(), DetLayoutRec);
        QSignalSpy finished(object, &ZorOcrObject::sigZorOcrRecFinished);
        const bool done = finished.wait(zorTestCeiling(60000));
        const TextBlockList result = object->getLayoutResult();
        delete object;
        return done ? result : TextBlockList();
    };
    const TextBlockList atOne = read(plain);
    const TextBlockList there = read(onMonitor);
    QVERIFY(!atOne.blocks.isEmpty());
    QCOMPARE(there.getText(Auto, NoAction, RightToLeft), atOne.getText(Auto, NoAction, RightToLeft));
    QCOMPARE(QString(there.getText(Auto, NoAction, RightToLeft)).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
             lines.join(QString()).remove(QLatin1Char(' ')));
    // Text of an ordinary size is read at its size everywhere, to the same boxes.
    if (fontSize < 20)
        QCOMPARE(there.blocks.first().box.toRotatedRect().rect, atOne.blocks.first().box.toRotatedRect().rect);
}

void TestZorOcrRunner::errorText_data()
{
    QTest::addColumn<ZorOcrError>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("null image") << ZorOcrError::invalidImage("Input image is null") << "Invalid Image: Input image is null";
    ZorOcrError success;
    success.message = "ignored";
    QTest::newRow("success with a message") << success << "Success";
    ZorOcrError unknown;
    unknown.code = 9999;
    unknown.message = "odd";
    QTest::newRow("undefined code") << unknown << "Unknown Error Code: odd";
    QTest::newRow("file") << ZorOcrError::fileError("/a/b", "gone") << "File Not Found: gone (File: /a/b)";
    QTest::newRow("parameter") << ZorOcrError::invalidParameter("mode") << "Invalid Parameter: Invalid parameter: mode";
    QTest::newRow("timeout") << ZorOcrError::timeoutError("rec") << "Task Timeout: Timeout during: rec";
}

void TestZorOcrRunner::errorText()
{
    QFETCH(ZorOcrError, error);
    QFETCH(QString, text);
    QCOMPARE(error.toString(), text);
}

void TestZorOcrRunner::nullImage()
{
    ZorOcrObject object(QImage(), requestParams(), DetLayoutRec);
    QSignalSpy errors(&object, &ZorOcrObject::sigError);
    QVERIFY(object.hasError());
    QCOMPARE(object.getError().toString(), QString("Invalid Image: Input image is null"));
    QTest::qWait(50);
    QCOMPARE(errors.count(), 0);
}

void TestZorOcrRunner::pictureOverThePixelCap_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("one row over") << QSize(10000, 5001);
    QTest::newRow("long screenshot over") << QSize(1920, 30000);
}

// Refused before any copy of the picture is made, with the detection code.
void TestZorOcrRunner::pictureOverThePixelCap()
{
    QFETCH(QSize, size);
    QImage image(size, QImage::Format_Mono);
    image.fill(1);
    ZorOcrObject object(image, requestParams(), Det);
    QVERIFY(object.hasError());
    QCOMPARE(object.getError().code, 3002);
    QCOMPARE(object.getError().message, QStringLiteral("Picture of %1x%2 pixels is too large to read: at most 50000000 pixels")
                                             .arg(size.width())
                                             .arg(size.height()));
}

void TestZorOcrRunner::modeOutsideTheRange()
{
    ZorOcrObject object(textImage({ "mode" }), requestParams(), OcrMode(3));
    QVERIFY(object.hasError());
    QCOMPARE(object.getError().code, 1001);
    // Handed to the runner directly, such a task is answered with an error.
    RunnerLog log;
    const QString id = ZorOcrRunner::instance()->submitTask(runnerTask(textImage({ "mode" }), OcrMode(3)));
    ZOR_TRY_COMPARE(log.events, QStringList{ "error:" + id });
    QVERIFY(log.errors.value(id).contains("OCR mode 3"));
}

void TestZorOcrRunner::argbImageIsConverted()
{
    QImage image = textImage({ "Hello converted world" }).convertToFormat(QImage::Format_ARGB32);
    const QImage before = image;
    ZorOcrObject object(image, requestParams(), Det);
    QSignalSpy done(&object, &ZorOcrObject::sigZorOcrDetFinished);
    QVERIFY(done.wait(zorTestCeiling(30000)));
    QCOMPARE(object.getDetResult().size(), 1);
    QVERIFY(object.getLayoutResult().blocks.isEmpty());
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    QCOMPARE(image, before);
}

void TestZorOcrRunner::idsInSubmissionOrder()
{
    RunnerLog log;
    ZorOcrRunner *runner = ZorOcrRunner::instance();
    QStringList ids;
    for (int i = 0; i < 3; ++i)
        ids << runner->submitTask(runnerTask(textImage({ QStringLiteral("task %1").arg(i) }), Det));
    QCOMPARE(ids.at(1).toLongLong(), ids.at(0).toLongLong() + 1);
    QCOMPARE(ids.at(2).toLongLong(), ids.at(1).toLongLong() + 1);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(log.events, (QStringList{ "det:" + ids.at(0), "det:" + ids.at(1), "det:" + ids.at(2) }), 60000);
}

void TestZorOcrRunner::cancelQueuedTask()
{
    RunnerLog log;
    ZorLogCapture capture;
    ZorOcrRunner *runner = ZorOcrRunner::instance();
    const QString first = runner->submitTask(runnerTask(slowPage(), Det));
    const QString second = runner->submitTask(runnerTask(textImage({ "queued" }), Det));
    QVERIFY(runner->cancelTask(second));
    QVERIFY(!runner->cancelTask(second));
    QVERIFY(!runner->cancelTask(QString()));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(log.events, QStringList{ "det:" + first }, 60000);
    QCOMPARE(capture.count("taskID: \"" + second + "\""), 3); // queued, removed, not found
    QCOMPARE(capture.count("[ZorOcrRunner::read] OCR task started taskID: \"" + second + "\""), 0);
}

void TestZorOcrRunner::cancelActiveTask()
{
    RunnerLog log;
    ZorLogCapture capture;
    ZorOcrRunner *runner = ZorOcrRunner::instance();
    const QString id = runner->submitTask(runnerTask(slowPage(), DetLayoutRec));
    const QString started = "OCR task started taskID: \"" + id + "\"";
    ZOR_TRY_COMPARE_WITH_TIMEOUT(capture.count(started), 1, 30000);
    QVERIFY(runner->cancelTask(id));
    QVERIFY(capture.first("Active OCR task marked as canceled").contains("inferenceContinuesUntilCurrentInputFinishes: true"));
    const QString finished = "OCR task state released taskID: \"" + id + "\"";
    ZOR_TRY_COMPARE_WITH_TIMEOUT(capture.count(finished), 1, 60000);
    QVERIFY(capture.first(finished).contains("wasCanceled: true willNotify: false"));
    ZOR_TRY_VERIFY(capture.count("ZorOcrRunner canceled task resources released") > 0);
    QCOMPARE(log.events, QStringList());
}

void TestZorOcrRunner::objectCancel()
{
    ZorLogCapture capture;
    ZorOcrObject busy(slowPage(), requestParams(), Det);
    ZorOcrObject object(textImage({ "cancel me" }), requestParams(), Det);
    QSignalSpy done(&object, &ZorOcrObject::sigZorOcrDetFinished);
    object.cancel();
    object.cancel();
    QSignalSpy busyDone(&busy, &ZorOcrObject::sigZorOcrDetFinished);
    QVERIFY(busyDone.wait(zorTestCeiling(60000)));
    QCOMPARE(capture.count("[ZorOcrRunner::cancelTask]"), 1);
    QCOMPARE(done.count(), 0);
    busy.cancel(); // finished: nothing to do
    QCOMPARE(capture.count("[ZorOcrRunner::cancelTask]"), 1);
}

void TestZorOcrRunner::twoObjectsBackToBack()
{
    ZorOcrObject one(textImage({ "First request only" }), requestParams(), DetLayoutRec);
    ZorOcrObject two(textImage({ "Second line here", "has two lines" }), requestParams(), DetLayoutRec);
    QSignalSpy oneDone(&one, &ZorOcrObject::sigZorOcrRecFinished);
    QSignalSpy twoDone(&two, &ZorOcrObject::sigZorOcrRecFinished);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(oneDone.count() + twoDone.count(), 2, 60000);
    QCOMPARE(one.getLayoutResult().getText(MultiLine, NoAction, RightToLeft), QString("First request only"));
    QCOMPARE(two.getLayoutResult().getText(MultiLine, NoAction, RightToLeft), QString("Second line here\nhas two lines"));
    QCOMPARE(two.getTextLineResult().size(), 2);
    QCOMPARE(two.getLayoutResult().lang, QString("en-us"));
    QVERIFY(one.getDetResult().isEmpty());
}

void TestZorOcrRunner::deleteWhilePending()
{
    ZorLogCapture capture;
    auto *doomed = new ZorOcrObject(textImage({ "never read" }), requestParams(), DetLayoutRec);
    delete doomed;
    QVERIFY(capture.first("OCR object destroyed").contains("hadActiveTask: true"));
    ZorOcrObject next(textImage({ "Read after a deletion" }), requestParams(), DetLayoutRec);
    QSignalSpy done(&next, &ZorOcrObject::sigZorOcrRecFinished);
    QVERIFY(done.wait(zorTestCeiling(60000)));
    QCOMPARE(next.getLayoutResult().getText(Auto, NoAction, RightToLeft), QString("Read after a deletion"));
}

void TestZorOcrRunner::failedStageThenNextTask()
{
    ZorOcrParams broken = requestParams();
    broken.detParams.modelPath = QDir::temp().filePath("no-such-model.bin");
    ZorOcrObject failing(textImage({ "broken" }), broken, DetLayoutRec);
    ZorOcrObject next(textImage({ "Still working" }), requestParams(), DetLayoutRec);
    QSignalSpy errors(&failing, &ZorOcrObject::sigError);
    QSignalSpy done(&next, &ZorOcrObject::sigZorOcrRecFinished);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(errors.count() + done.count(), 2, 60000);
    QCOMPARE(failing.getError().code, 6001);
    QVERIFY(failing.getError().message.contains("no-such-model.bin"));
    QCOMPARE(next.getLayoutResult().getText(Auto, NoAction, RightToLeft), QString("Still working"));
}

void TestZorOcrRunner::blankImageGivesEmptyEnvelope()
{
    RunnerLog log;
    QImage blank(320, 200, QImage::Format_RGB888);
    blank.fill(Qt::white);
    const QString id = ZorOcrRunner::instance()->submitTask(runnerTask(blank, DetLayoutRec));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(log.events, QStringList{ "rec:" + id }, 30000);
    const QJsonObject envelope = log.documents.value(id).object();
    QCOMPARE(envelope.value("blocks").toArray().size(), 0);
    QCOMPARE(envelope.value("textDirection").toInt(-1), 0);
    QCOMPARE(envelope.value("lang").toString(), QString("en-us"));
    QVERIFY(!envelope.contains("coordinateSpace"));
}

void TestZorOcrRunner::envelopeRoundTrip()
{
    QJsonObject vertical{ { "textDirection", 1 }, { "blocks", QJsonArray{ QJsonObject{}, QJsonObject{ { "textDirection", 0 } } } } };
    const TextBlockList list = TextBlockList::fromJson(vertical);
    QCOMPARE(list.blocks.at(0).textDirection, int(Vertical));
    QCOMPARE(list.blocks.at(1).textDirection, int(Horizontal));
    TextBlockList scaled;
    scaled.lang = "de-de";
    scaled.logicalCoordinates = true;
    const TextBlockList back = TextBlockList::fromJson(scaled.toJson());
    QVERIFY(back.logicalCoordinates);
    QCOMPARE(back.lang, QString("de-de"));
    QCOMPARE(TextBlockList::fromJson(QJsonObject{ { "textDirection", "x" } }).textDirection, 0);
    QCOMPARE(ZorOcrRunner::boxesFromDocument(QJsonDocument(QJsonArray{ QJsonArray{ QJsonArray{ 1, 2 } } })).size(), 1);
    QCOMPARE(ZorOcrRunner::boxesFromDocument(QJsonDocument(QJsonObject{ { "other", 1 } })).size(), 0);
}

// Once no request has come for a while, the models' sessions go with their
// weights and arenas; the next request makes them again.
void TestZorOcrRunner::sessionsGoWhenTheRunnersRest()
{
    constexpr int kReleaseMs = 1500;
    ZorOcrRunner::setReleaseModelsDelayForTests(kReleaseMs);
    const auto restore = qScopeGuard([] {
        ZorOcrRunner::setIdleStepHookForTests({});
        ZorOcrRunner::setReleaseModelsDelayForTests(0);
    });
    ZorModelRunner *models = ZorModelRunner::getInstance();
    const QImage image = textImage({ QStringLiteral("Sessions go when idle") });
    for (const bool background : { false, true }) {
        ZorOcrParams params = requestParams();
        params.background = background;
        // Kept for a next request at first: on the runners' own clock, from
        // the answer to the release, however late the answer reaches this
        // thread on a busy machine.
        QMutex clockLock;
        QElapsedTimer sinceAnswer;
        qint64 keptMs = -1;
        QObject answers;
        connect(ZorOcrRunner::instanceFor(params), &ZorOcrRunner::sigDetLayoutRecFinished, &answers, [&] {
            QMutexLocker locker(&clockLock);
            sinceAnswer.start();
        }, Qt::DirectConnection);
        ZorOcrRunner::setIdleStepHookForTests([&](ZorOcrRunner *, ZorOcrRunner::IdleStep step) {
            QMutexLocker locker(&clockLock);
            if (step == ZorOcrRunner::IdleStep::Release && sinceAnswer.isValid() && keptMs < 0)
                keptMs = sinceAnswer.elapsed();
        });
        ZorOcrObject object(image, params, DetLayoutRec);
        QSignalSpy done(&object, &ZorOcrObject::sigZorOcrRecFinished);
        QVERIFY(done.wait(zorTestCeiling(60000)));
        QCOMPARE(object.getLayoutResult().blocks.size(), 1);
        ZOR_TRY_COMPARE_WITH_TIMEOUT(models->cachedSessionCount(), 0, 10000);
        ZorOcrRunner::setIdleStepHookForTests({});
        QMutexLocker locker(&clockLock);
        QVERIFY2(keptMs >= kReleaseMs, qPrintable(QStringLiteral("the sessions went %1 ms after the answer").arg(keptMs)));
    }
    // The background thread ends too, with what the runtime kept for it,
    // and the next request starts it again.
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!ZorOcrRunner::backgroundInstance()->isRunning(), 15000);
    ZorOcrParams params = requestParams();
    params.background = true;
    ZorOcrObject again(textImage({ QStringLiteral("Started once more") }), params, DetLayoutRec);
    QSignalSpy done(&again, &ZorOcrObject::sigZorOcrRecFinished);
    QVERIFY(done.wait(zorTestCeiling(60000)));
    QCOMPARE(again.getLayoutResult().blocks.size(), 1);
    ZorOcrRunner::setReleaseModelsDelayForTests(0);
}

// A session holds its own copy of the model: while the sessions wait for
// the next request, the model files' bytes (12 MB for detection and
// recognition) are not kept beside them.
void TestZorOcrRunner::sessionsKeepNoModelFileBeside()
{
    ZorModelRunner *models = ZorModelRunner::getInstance();
    for (const bool background : { false, true }) {
        ZorOcrParams params = requestParams();
        params.background = background;
        ZorOcrObject object(textImage({ QStringLiteral("Models read once") }), params, DetLayoutRec);
        QSignalSpy done(&object, &ZorOcrObject::sigZorOcrRecFinished);
        QVERIFY(done.wait(zorTestCeiling(60000)));
        QCOMPARE(object.getLayoutResult().blocks.size(), 1);
        QVERIFY(models->cachedSessionCount() > 0);
        QCOMPARE(models->heldModelBytes(), qint64(0));
    }
}

// Each release and remaking of the runtime's sessions keeps some of the
// runtime's memory until the program ends; a user who reads text every few
// seconds must not have them made again for every picture.
void TestZorOcrRunner::modelsWantedSoonAfterTheyWentStayLonger()
{
    // Longer than the hand-back of the working memory, which comes first.
    ZorOcrRunner::setReleaseModelsDelayForTests(ZorOcrRunner::kHandBackDelayMs + 200);
    ZorModelRunner *models = ZorModelRunner::getInstance();
    ZorLogCapture capture;
    for (int round = 0; round < 6; ++round) {
        ZorOcrObject object(textImage({ QStringLiteral("Round %1 of reading").arg(round) }), requestParams(),
                            DetLayoutRec);
        QSignalSpy done(&object, &ZorOcrObject::sigZorOcrRecFinished);
        QVERIFY(done.wait(zorTestCeiling(60000)));
        // Past the shortest rest, well before a long one.
        QTest::qWait(ZorOcrRunner::kHandBackDelayMs + 1000);
    }
    const int released = capture.count(QStringLiteral("Sessions released"));
    QVERIFY2(released <= 2, qPrintable(QStringLiteral("the sessions went %1 times in 6 readings").arg(released)));
    // A longer rest still lets them go.
    ZOR_TRY_COMPARE_WITH_TIMEOUT(models->cachedSessionCount(), 0, 30000);
    ZorOcrRunner::setReleaseModelsDelayForTests(0);
}

void TestZorOcrRunner::releasePace_data()
{
    // Events: "w<ms>" the models wanted, "r<ms>" they went; the wait after.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("waitMs");
    QTest::newRow("first use") << QStringList{ "w0" } << 1000;
    QTest::newRow("wanted again soon") << QStringList{ "w0", "r1000", "w2000" } << 2000;
    QTest::newRow("twice soon") << QStringList{ "w0", "r1000", "w2000", "r4000", "w5000" } << 4000;
    QTest::newRow("wanted again after a long rest")
        << QStringList{ "w0", "r1000", "w2000", "r4000", "w20000" } << 1000;
    QTest::newRow("at most the longest") << QStringList{ "w0", "r1", "w2", "r3", "w4", "r5", "w6", "r7", "w8", "r9",
                                                         "w10", "r11", "w12", "r13", "w14", "r15", "w16" }
                                       << 32000;
    QTest::newRow("wanted while kept") << QStringList{ "w0", "w500", "w900" } << 1000;
}

// How long idle models stay: the base wait, doubled each time they are
// wanted again within six waits of going, back to the base after a longer rest.
void TestZorOcrRunner::releasePace()
{
    QFETCH(QStringList, events);
    QFETCH(int, waitMs);
    ZorModelReleasePace pace;
    for (const QString &event : events) {
        const qint64 at = event.mid(1).toLongLong();
        if (event.startsWith(QLatin1Char('w')))
            pace.wanted(at, 1000);
        else
            pace.released(at);
    }
    QCOMPARE(pace.waitMs(1000), waitMs);
}

// The background runner reads a picture once; a later request for the same
// pixels and parameters gets the same document without a reading, while
// other parameters and the foreground runner read again.
void TestZorOcrRunner::backgroundReadsAPictureOnce()
{
    const QImage image = textImage({ QStringLiteral("Read only once") });
    ZorOcrParams background = requestParams();
    background.background = true;
    ZorLogCapture capture;
    auto read = [&image](const ZorOcrParams &params) {
        ZorOcrObject object(image, params, DetLayoutRec);
        QSignalSpy done(&object, &ZorOcrObject::sigZorOcrRecFinished);
        return done.wait(zorTestCeiling(60000)) ? object.getLayoutResult().toJson() : QJsonObject();
    };
    const QJsonObject first = read(background);
    QVERIFY(!first.isEmpty());
    QCOMPARE(read(background), first);
    QCOMPARE(capture.count("OCR task started"), 1);
    QCOMPARE(capture.count("answered from an earlier reading"), 1);
    ZorOcrParams otherThreshold = background;
    otherThreshold.detParams.textBoxParams.boxScoreThreshold = 0.4;
    QVERIFY(!read(otherThreshold).isEmpty());
    QCOMPARE(read(requestParams()), first);
    QCOMPARE(capture.count("OCR task started"), 3);
}

void TestZorOcrRunner::memoryGoesBackAfterTask()
{
    ZorLogCapture capture;
    auto read = [&capture] {
        capture.clear();
        ZorOcrObject object(slowPage(), requestParams(), DetLayoutRec);
        QSignalSpy done(&object, &ZorOcrObject::sigZorOcrRecFinished);
        const bool finished = done.wait(zorTestCeiling(60000));
        // The models keep the page's working memory for a next one, and
        // hand it back once none has come.
        const bool handedBack = QTest::qWaitFor([&capture] { return capture.count("Working memory handed back") > 0; },
                                                ZorOcrRunner::kHandBackDelayMs + 10000);
        const bool relieved = QTest::qWaitFor([&capture] { return capture.count("after_0ms") > 0; }, 3000);
        Q_UNUSED(relieved); // checked by the resident size
        return finished && handedBack;
    };
    QVERIFY(read()); // sessions and pools of the runtime come into being
    const qint64 before = residentBytes();
    QVERIFY(read());
    const qint64 growth = residentBytes() - before;
    QVERIFY2(growth < 48 * 1024 * 1024, qPrintable(QStringLiteral("kept %1 MB").arg(growth / 1048576.0)));
    QVERIFY(capture.count("ZorOcrRunner completed task resources released") > 0);
}

void TestZorOcrRunner::readingsKeepNoMemory_data()
{
    QTest::addColumn<int>("releaseMs"); // how long idle models stay; 0: the usual wait
    QTest::newRow("models kept between readings") << 0;
    QTest::newRow("models made again for each reading") << 100;
}

// After the first readings the program's own count of memory in use stays
// where it was, reading after reading: for a user reading one picture after
// another, and for one reading now and then, whose every reading makes the
// models' sessions again. The runtime keeps some kilobytes for every session
// it made until it is unloaded, and a thread that ran it keeps it loaded.
void TestZorOcrRunner::readingsKeepNoMemory()
{
    QFETCH(int, releaseMs);
    constexpr int kWarmUp = 4;
    constexpr int kMeasured = 8;
    // Drawn first: the glyphs the painter caches are the test's own.
    QVector<QImage> pictures;
    for (int i = 0; i < kWarmUp + kMeasured; ++i)
        pictures << textImage({ QStringLiteral("Reading %1 of a series").arg(i),
                                QStringLiteral("with %1 words on its second line").arg(3 + i % 4) },
                              QSize(560 + 24 * (i % 5), 160 + 40 * (i % 3)));
    ZorOcrRunner::setReleaseModelsDelayForTests(releaseMs);
    ZorModelRunner *models = ZorModelRunner::getInstance();
    ZorLogCapture capture;
    qint64 before = 0;
    for (int i = 0; i < pictures.size(); ++i) {
        capture.clear();
        {
            ZorOcrObject object(pictures.at(i), requestParams(), DetLayoutRec);
            QSignalSpy done(&object, &ZorOcrObject::sigZorOcrRecFinished);
            QVERIFY(done.wait(zorTestCeiling(60000)));
            QVERIFY(!object.getLayoutResult().blocks.isEmpty());
        }
        if (releaseMs > 0) {
            ZOR_TRY_COMPARE_WITH_TIMEOUT(models->cachedSessionCount(), 0, 30000);
            // Once the threads that ran it have ended, the runtime goes;
            // while one of them lives it stays, and so does what it keeps.
            const bool unloaded = QTest::qWaitFor([] { return !runtimeMapped(); }, zorTestCeiling(3000));
            Q_UNUSED(unloaded); // what staying costs shows in the count
        } else {
            ZOR_TRY_VERIFY_WITH_TIMEOUT(capture.count("Working memory handed back") > 0,
                                        ZorOcrRunner::kHandBackDelayMs + 10000);
        }
        if (i == kWarmUp - 1)
            before = heapInUse();
    }
    const qint64 kept = heapInUse() - before;
    ZorOcrRunner::setReleaseModelsDelayForTests(0);
    // The count moves by a few kilobytes a reading as the heap settles; the
    // runtime's memory for the sessions made again (over 100 KB a reading)
    // is beyond the bound.
    QVERIFY2(kept < kMeasured * 32 * 1024,
             qPrintable(QStringLiteral("%1 readings kept %2 KB in use, %3 KB a reading")
                            .arg(kMeasured)
                            .arg(kept / 1024)
                            .arg(kept / 1024 / kMeasured)));
}

// Once the sessions have gone, neither runner's thread nor a helper that
// ran the runtime is left to keep it loaded, whichever runner let them go.
void TestZorOcrRunner::runtimeGoesWithTheSessions()
{
    ZorOcrRunner::setReleaseModelsDelayForTests(100);
    ZorModelRunner *models = ZorModelRunner::getInstance();
    for (const bool backgroundLast : { false, true }) {
        for (const bool background : { !backgroundLast, backgroundLast }) {
            ZorOcrParams params = requestParams();
            params.background = background;
            ZorOcrObject object(textImage({ QStringLiteral("Read on both roads %1").arg(background) }), params,
                                DetLayoutRec);
            QSignalSpy done(&object, &ZorOcrObject::sigZorOcrRecFinished);
            QVERIFY(done.wait(zorTestCeiling(60000)));
        }
        ZOR_TRY_COMPARE_WITH_TIMEOUT(models->cachedSessionCount(), 0, 30000);
        ZOR_TRY_VERIFY_WITH_TIMEOUT(!ZorOcrRunner::instance()->isRunning(), 10000);
        ZOR_TRY_VERIFY_WITH_TIMEOUT(!ZorOcrRunner::backgroundInstance()->isRunning(), 10000);
        ZOR_TRY_VERIFY_WITH_TIMEOUT(!runtimeMapped(), 10000);
    }
    ZorOcrRunner::setReleaseModelsDelayForTests(0);
}

namespace {
QMutex g_infoLinesMutex;
QStringList g_infoLines;
QtMessageHandler g_handlerBeforeCount = nullptr;
// Runner threads log too.
void keepInfoLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtInfoMsg) {
        const QMutexLocker locker(&g_infoLinesMutex);
        g_infoLines.append(message);
    }
    g_handlerBeforeCount(type, context, message);
}
} // namespace

QList<QtMsgType> g_queuedLineTypes;
void keepQueuedLineTypes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("[ZorOcrRunner::submitTask] OCR task queued")))
        g_queuedLineTypes.append(type);
    g_handlerBeforeCount(type, context, message);
}

// Both runners' readings keep their working memory in the same models: the
// runner that went idle does not hand back what the busy one's reading
// keeps for its next line, nor log a hand-back each time it finds some kept
// while that reading goes on; the busy runner hands it back once it rests.
void TestZorOcrRunner::anIdleRunnerLeavesTheBusyOnesMemory()
{
    ZorOcrParams background = requestParams();
    background.background = true;
    {
        ZorOcrObject object(textImage({ QStringLiteral("Read in the background") }), background, DetLayoutRec);
        QSignalSpy done(&object, &ZorOcrObject::sigZorOcrRecFinished);
        QVERIFY(done.wait(zorTestCeiling(60000)));
    }
    // From here the background runner waits, its hand-back due after
    // kHandBackDelayMs; the foreground reads page after page, a second
    // always queued, until well past it.
    ZorLogCapture capture;
    RunnerLog log;
    ZorOcrRunner *runner = ZorOcrRunner::instance();
    QElapsedTimer clock;
    clock.start();
    QStringList ids{ runner->submitTask(runnerTask(slowPage(), DetLayoutRec)),
                     runner->submitTask(runnerTask(slowPage(), DetLayoutRec)) };
    while (clock.elapsed() < zorTestCeiling(3 * ZorOcrRunner::kHandBackDelayMs)) {
        const int ended = int(log.events.size());
        ZOR_TRY_VERIFY_WITH_TIMEOUT(log.events.size() > ended, 60000);
        ids << runner->submitTask(runnerTask(slowPage(), DetLayoutRec));
    }
    ZOR_TRY_COMPARE_WITH_TIMEOUT(log.events.size(), ids.size(), 60000);
    const QStringList lines = capture.lines();
    const auto indexOf = [&lines](const QString &part, const QString &id) {
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).contains(part) && lines.at(i).contains(QStringLiteral("taskID: \"%1\"").arg(id)))
                return i;
        }
        return -1;
    };
    const int started = indexOf(QStringLiteral("OCR task started"), ids.first());
    const int finished = indexOf(QStringLiteral("OCR task finished"), ids.last());
    QVERIFY(started >= 0 && finished > started);
    const QStringList handBacks = lines.mid(started, finished - started).filter(QStringLiteral("Working memory handed back"));
    QVERIFY2(handBacks.isEmpty(), qPrintable(QStringLiteral("%1 hand-backs while %2 foreground readings ran for %3 ms:\n%4")
                                                 .arg(handBacks.size()).arg(ids.size()).arg(clock.elapsed())
                                                 .arg(handBacks.join(QLatin1Char('\n')))));
}

// The step a log line tells: its text before the first field, with the
// model it names, or the memory record's context and phase.
QString loggedStep(const QString &line)
{
    static const QRegularExpression field(QStringLiteral(" \\w+: "));
    static const QRegularExpression model(QStringLiteral("(?:modelPath|cacheKey): (\"[^\"]*\")"));
    static const QRegularExpression record(QStringLiteral("context: (.*) phase: (\\S+)"));
    const QRegularExpressionMatch first = field.match(line);
    QString step = first.hasMatch() ? line.left(first.capturedStart()) : line;
    const QRegularExpressionMatch named = model.match(line);
    if (named.hasMatch())
        step += QLatin1Char(' ') + named.captured(1);
    const QRegularExpressionMatch memory = record.match(line);
    if (memory.hasMatch())
        step += QStringLiteral(" %1 %2").arg(memory.captured(1), memory.captured(2));
    return step;
}

// The log keeps the days before a fault: one page's reading must not fill it
// with a line for every text line the models read.
// A reading writes each of its steps to the ordinary log once, each model's
// steps once for that model, however long the machine takes over it: a line
// per inference, a hand-back each time a waiting runner found memory kept, or
// a model read again by every worker that wanted its session while the first
// was making it, would fill the log of a user who reads a lot. How many lines
// come from timers of the work before depends on the machine's pace, so the
// test asserts no step twice, not a count.
void TestZorOcrRunner::oneReadingLogsAFewInfoLines()
{
    ZorModelRunner::getInstance()->handBackWorkingMemory();
    g_infoLines.clear();
    g_handlerBeforeCount = qInstallMessageHandler(keepInfoLines);
    {
        ZorOcrObject object(slowPage(), requestParams(), DetLayoutRec);
        QSignalSpy done(&object, &ZorOcrObject::sigZorOcrRecFinished);
        QVERIFY(done.wait(zorTestCeiling(60000)));
    }
    qInstallMessageHandler(g_handlerBeforeCount);
    const QMutexLocker locker(&g_infoLinesMutex);
    QHash<QString, QStringList> steps;
    for (const QString &line : qAsConst(g_infoLines))
        steps[loggedStep(line)].append(line);
    QStringList twice;
    for (auto step = steps.cbegin(); step != steps.cend(); ++step) {
        if (step.value().size() > 1)
            twice += step.value();
    }
    QVERIFY2(twice.isEmpty(), qPrintable(QStringLiteral("a step logged more than once:\n") + twice.join(QLatin1Char('\n'))));
    QVERIFY(g_infoLines.filter(QStringLiteral("OCR result received")).size() == 1);
}

// A queued task is a line of the ordinary log, not of the debug log.
void TestZorOcrRunner::queuedTaskLoggedAsInfo()
{
    g_queuedLineTypes.clear();
    g_handlerBeforeCount = qInstallMessageHandler(keepQueuedLineTypes);
    ZorOcrRunner *runner = ZorOcrRunner::instance();
    const QString id = runner->submitTask(runnerTask(textImage({ "queued" }), Det));
    runner->cancelTask(id);
    qInstallMessageHandler(g_handlerBeforeCount);
    QCOMPARE(g_queuedLineTypes, QList<QtMsgType>{ QtInfoMsg });
}

void TestZorOcrRunner::keptMemoryGoesBackBeforeLargePictures_data()
{
    QTest::addColumn<QSize>("first"); // empty: a screenshot's page of text
    QTest::addColumn<QSize>("second");
    QTest::addColumn<int>("handBacksBetween");
    QTest::newRow("two screenshots in a row") << QSize() << QSize(900, 900) << 0;
    QTest::newRow("a 4K screen after a screenshot") << QSize() << QSize(3840, 2160) << 1;
    QTest::newRow("a long screenshot after a screenshot") << QSize() << QSize(600, 2400) << 1;
    QTest::newRow("a 4K screen after a 4K screen") << QSize(3840, 2160) << QSize(3840, 2160) << 0;
    QTest::newRow("a 300 dpi page after a page of its size") << QSize(2479, 3508) << QSize(2479, 3508) << 0;
    QTest::newRow("a 4K screen after a smaller large picture") << QSize(2560, 1800) << QSize(3840, 2160) << 1;
    QTest::newRow("a long screenshot after a shorter one") << QSize(600, 2400) << QSize(600, 3000) << 1;
    QTest::newRow("a shorter long screenshot after a long one") << QSize(600, 3000) << QSize(600, 2400) << 0;
}

// What a screenshot's models keep serves the next one in the queue; a large
// picture, whose memory has its own bounds, starts from none kept, unless
// what is kept came from a picture at least as large.
void TestZorOcrRunner::keptMemoryGoesBackBeforeLargePictures()
{
    QFETCH(QSize, first);
    QFETCH(QSize, second);
    QFETCH(int, handBacksBetween);
    ZorModelRunner::getInstance()->handBackWorkingMemory();
    ZorLogCapture capture;
    RunnerLog log;
    QImage large(second, QImage::Format_RGB888);
    large.fill(Qt::white);
    QImage before = slowPage();
    if (first.isValid()) {
        before = QImage(first, QImage::Format_RGB888);
        before.fill(Qt::white);
    }
    const QString firstId = ZorOcrRunner::instance()->submitTask(runnerTask(before, DetLayoutRec));
    const QString next = ZorOcrRunner::instance()->submitTask(runnerTask(large, DetLayoutRec));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(log.events, (QStringList{ "rec:" + firstId, "rec:" + next }), 60000);
    const QStringList lines = capture.lines();
    auto indexOf = [&lines](const QString &part, const QString &id) {
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).contains(part) && lines.at(i).contains(QStringLiteral("taskID: \"%1\"").arg(id)))
                return i;
        }
        return -1;
    };
    const int firstEnded = indexOf("OCR task finished", firstId);
    const int nextStarted = indexOf("OCR task started", next);
    QVERIFY(firstEnded >= 0 && nextStarted > firstEnded);
    QCOMPARE(lines.mid(firstEnded, nextStarted - firstEnded).filter("Working memory handed back").size(), handBacksBetween);
    // And once no task follows, whatever is still kept goes back.
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!ZorModelRunner::getInstance()->holdsWorkingMemory(), ZorOcrRunner::kHandBackDelayMs + 10000);
}

namespace {

// Pages the kernel has handed the process so far, each a fault and a zeroed
// page: memory mapped anew, or given back and fetched again.
qint64 fetchedPages()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_minflt);
}

} // namespace

// A page of 50 lines read again right after its first reading finds the
// models' working memory and its own buffers where the first left them: it
// fetches no more pages than its picture's copies and maps take (about 50
// MB for a 300 dpi page), not the detection's 200 MB and more anew. Counted
// through the kernel's count of the pages it handed over, not timed.
void TestZorOcrRunner::pageReadAgainFetchesLittleMemory()
{
    const ZorOcrTestPages::Page page = ZorOcrTestPages::documentPage({ QStringLiteral("DejaVu Serif"), 12, 2, 300 });
    QCOMPARE(page.image.size(), QSize(2480, 3508));
    const ZorOcrRunner::Params task = runnerTask(page.image, DetLayoutRec);
    const qint64 pictureBytes = qint64(task.image.total() * task.image.elemSize());
    // The picture's gray and scaled copies, the detection's input, its map
    // at the picture's size and the copies its boxes' work makes of it, the
    // lines' inputs: about three times the picture's bytes, which the heap
    // gives back after each reading. Besides, each of the runtime's pool
    // threads fetches its own scratch anew per run: 300-900 pages each,
    // measured with 14 of them on a 15-core machine (7-13k pages in all),
    // so a reading on many cores fetches more than on two. The detection's
    // working memory alone is 200 MB, far above both.
    const qint64 pageSize = sysconf(_SC_PAGESIZE);
    const qint64 mostPages = 4 * pictureBytes / pageSize + ZorModelRunner::threadCount() * (4 << 20) / pageSize;
    RunnerLog log;
    const QString warm = ZorOcrRunner::instance()->submitTask(task);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(log.events.filter(warm).size(), 1, 120000);
    QCOMPARE(log.events.last(), "rec:" + warm);
    int lineCount = 0;
    for (const TextBlock &block : TextBlockList::fromJson(log.documents.value(warm).object()).blocks)
        lineCount += block.textLines.size();
    qInfo() << "lines read:" << lineCount;
    QVERIFY2(lineCount >= 45, qPrintable(QStringLiteral("%1 lines read").arg(lineCount)));
    // A busy machine may hold the test's thread past the runner's quiet
    // wait, after which the models hand their memory back: then the page
    // is read once more first.
    qint64 fetched = -1;
    for (int attempt = 0; attempt < 3 && fetched < 0; ++attempt) {
        if (attempt > 0) {
            const QString again = ZorOcrRunner::instance()->submitTask(task);
            ZOR_TRY_COMPARE_WITH_TIMEOUT(log.events.filter(again).size(), 1, 120000);
        }
        if (!ZorModelRunner::getInstance()->holdsWorkingMemory())
            continue;
        ZorLogCapture capture;
        const qint64 before = fetchedPages();
        const QString id = ZorOcrRunner::instance()->submitTask(task);
        ZOR_TRY_COMPARE_WITH_TIMEOUT(log.events.filter(id).size(), 1, 120000);
        fetched = fetchedPages() - before;
        QCOMPARE(log.events.last(), "rec:" + id);
        // Its sessions are those of the first reading, the recognition
        // workers' copies among them: one made again (the cache too small
        // for the copies beside the other models) fetched its weights and
        // working memory anew.
        QCOMPARE(capture.count(QStringLiteral("Creating new ONNX Runtime session")), 0);
    }
    QVERIFY2(fetched >= 0, "the models handed their memory back before every reading");
    qInfo() << "pages fetched by a reading of a page read before:" << fetched << "at most" << mostPages;
    QVERIFY2(fetched <= mostPages, qPrintable(QStringLiteral("%1 pages (%2 MB) fetched, at most %3 (%4 MB)")
                                                  .arg(fetched)
                                                  .arg(fetched * sysconf(_SC_PAGESIZE) / 1000000)
                                                  .arg(mostPages)
                                                  .arg(mostPages * sysconf(_SC_PAGESIZE) / 1000000)));
}

void TestZorOcrRunner::largePrintIsDetectedOnce_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("detections");
    QTest::addColumn<QString>("expected"); // a part of the text read
    const ZorOcrTestPages::Page page = ZorOcrTestPages::documentPage({ QStringLiteral("DejaVu Sans"), 10, 1, 300 });
    QTest::newRow("300 dpi page") << page.image << 1 << page.truth.value(1).left(20);
    // Large text on a screen: read at 0.75, then its half-size copy as it
    // is, a size the first did not read.
    QImage screen(1920, 1080, QImage::Format_RGB888);
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(72);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(100, 200, 1700, 120), Qt::AlignLeft, QStringLiteral("Large text on a screen"));
        painter.drawText(QRect(100, 500, 1700, 120), Qt::AlignLeft, QStringLiteral("Read at half its size"));
    }
    QTest::newRow("1080p screen of 72 px text") << screen << 2 << QStringLiteral("Large text on a screen");
}

// A picture of large print is read smaller; where the detection already
// read it at about that size, its boxes are not looked for again.
void TestZorOcrRunner::largePrintIsDetectedOnce()
{
    QFETCH(QImage, image);
    QFETCH(int, detections);
    QFETCH(QString, expected);
    QMutex stagesLock;
    QStringList stages;
    setStageSink([&](const StageTime &time) {
        QMutexLocker locker(&stagesLock);
        stages << QString::fromLatin1(time.stage);
    });
    ZorOcrObject read(image, requestParams(), DetLayoutRec);
    QSignalSpy done(&read, &ZorOcrObject::sigZorOcrRecFinished);
    const bool answered = done.wait(zorTestCeiling(120000));
    setStageSink({});
    QVERIFY(answered);
    QCOMPARE(stages.filter(QStringLiteral("detection model")).size(), detections);
    const QString text = read.getLayoutResult().getText(Auto, NoAction, RightToLeft);
    QVERIFY2(!expected.isEmpty() && text.contains(expected), qPrintable(expected + QStringLiteral(" in: ") + text.left(400)));
}

void TestZorOcrRunner::twoColumnPageInColumnOrder()
{
    const QStringList left{ "Screenshots can be pinned to the screen and kept above every other window while you work.",
                            "Pins remember their place, their size and their annotations between sessions." };
    const QStringList right{ "Recognised text stays on your computer: nothing is sent anywhere to read it.",
                             "The reader keeps columns apart, so a page reads the way its author wrote it." };
    ZorOcrTestPages::TwoColumnStyle style;
    style.size = QSize(1000, 640);
    style.pixelSize = 20;
    const ZorOcrTestPages::Page page = ZorOcrTestPages::twoColumnPage("Zorbel Weekly", left, right, "Page 3", style);
    ZorOcrObject object(page.image, requestParams(), DetLayoutRec);
    QSignalSpy done(&object, &ZorOcrObject::sigZorOcrRecFinished);
    QVERIFY(done.wait(zorTestCeiling(60000)));
    for (int layout : { int(Auto), int(MultiLine) }) {
        const QStringList read = object.getLayoutResult().getText(LayoutType(layout), NoAction, RightToLeft).split('\n');
        const QVector<int> matched = matchedTruth(read, page.truth);
        QVERIFY2(matched.size() >= page.truth.size() - 1, qPrintable(read.join(" | ")));
        QVERIFY2(std::is_sorted(matched.begin(), matched.end()), qPrintable(read.join(" | ")));
    }
    QStringList rowsRead;
    for (const TextLine &line : object.getTextLineResult())
        rowsRead << line.text;
    const QVector<int> rowOrder = matchedTruth(rowsRead, page.truth);
    QVERIFY2(std::is_sorted(rowOrder.begin(), rowOrder.end()), qPrintable(rowsRead.join(" | ")));
}

// Two horizontal lines over a vertical column of Chinese.
static QImage mixedDirectionsImage()
{
    QImage image(720, 520, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont latin("DejaVu Sans");
    latin.setPixelSize(26);
    painter.setFont(latin);
    painter.setPen(Qt::black);
    painter.drawText(40, 60, "Horizontal heading text");
    painter.drawText(40, 110, "A second horizontal line");
    QFont cjk("Noto Sans CJK SC");
    cjk.setPixelSize(34);
    painter.setFont(cjk);
    const QString column = QString::fromUtf8("竖排文字测试内容");
    for (int i = 0; i < column.size(); ++i)
        painter.drawText(QRect(600, 150 + i * 42, 44, 42), Qt::AlignCenter, column.mid(i, 1));
    painter.end();
    return image;
}

void TestZorOcrRunner::verticalColumnMakesAMixedList()
{
    const QImage image = mixedDirectionsImage();
    image.save(artifactPath("ocr-runner-vertical-input.png"));
    ZorOcrObject object(image, requestParams(), DetLayoutRec);
    QSignalSpy done(&object, &ZorOcrObject::sigZorOcrRecFinished);
    QVERIFY(done.wait(zorTestCeiling(60000)));
    const TextBlockList &list = object.getLayoutResult();
    QCOMPARE(list.textDirection, int(Mixed));
    QVERIFY(list.blocks.size() >= 3);
    QCOMPARE(list.blocks.first().textDirection, int(Horizontal));
    QCOMPARE(list.blocks.last().textDirection, int(Vertical));
    const QString text = list.getText(Auto, NoAction, RightToLeft);
    QVERIFY2(text.startsWith("Horizontal heading text"), qPrintable(text));
}

void TestZorOcrRunner::linesFoundBeforeAreReadAlone_data()
{
    QTest::addColumn<QImage>("image");
    QTest::newRow("horizontal") << textImage({ "Lines found first", "read on first use 2026" });
    QTest::newRow("mixed directions") << mixedDirectionsImage();
}

void TestZorOcrRunner::linesFoundBeforeAreReadAlone()
{
    QFETCH(QImage, image);
    ZorOcrObject whole(image, requestParams(), DetLayoutRec);
    QSignalSpy wholeDone(&whole, &ZorOcrObject::sigZorOcrRecFinished);
    QVERIFY(wholeDone.wait(zorTestCeiling(60000)));
    ZorOcrObject found(image, requestParams(), DetLayout);
    QSignalSpy foundDone(&found, &ZorOcrObject::sigZorOcrLayoutFinished);
    QVERIFY(foundDone.wait(zorTestCeiling(60000)));
    const TextBlockList lines = found.getLayoutResult();
    QVERIFY(!lines.blocks.isEmpty());
    QVERIFY(lines.getText(Auto, NoAction, RightToLeft).trimmed().isEmpty());

    QMutex stagesLock;
    QStringList stages;
    setStageSink([&](const StageTime &time) {
        QMutexLocker locker(&stagesLock);
        stages << QString::fromLatin1(time.stage);
    });
    ZorOcrObject read(image, requestParams(), lines);
    QSignalSpy readDone(&read, &ZorOcrObject::sigZorOcrRecFinished);
    const bool answered = readDone.wait(zorTestCeiling(60000));
    setStageSink({});
    QVERIFY(answered);
    const TextBlockList &text = read.getLayoutResult();
    QCOMPARE(text.textDirection, whole.getLayoutResult().textDirection);
    QCOMPARE(text.getText(Auto, NoAction, RightToLeft), whole.getLayoutResult().getText(Auto, NoAction, RightToLeft));
    // Recognition alone: no detection or layout ran for it.
    QVERIFY(stages.contains(QStringLiteral("recognition: batches")));
    for (const QString &stage : stages)
        QVERIFY2(!stage.startsWith(QLatin1String("detection")) && !stage.startsWith(QLatin1String("layout")),
                 qPrintable(stages.join(", ")));
}

void TestZorOcrRunner::annotatedPages()
{
    ZorOcrTestPages::TwoColumnStyle style;
    style.size = QSize(1000, 700);
    style.pixelSize = 20;
    const ZorOcrTestPages::Page page = ZorOcrTestPages::twoColumnPage(
        "Annual Report", { "Our first column explains what happened in spring and how the team grew.", "It ends here." },
        { "The second column covers the autumn release and the plans for the next year ahead.", "Short close." },
        "Footer line", style);
    const QImage form = widgetScreenshot();
    QList<QPair<QString, QImage>> inputs{ { "ocr-annotated-two-column.png", page.image }, { "ocr-annotated-widget.png", form } };
    for (const auto &input : inputs) {
        ZorOcrObject object(input.second, requestParams(), DetLayoutRec);
        QSignalSpy done(&object, &ZorOcrObject::sigZorOcrRecFinished);
        QVERIFY(done.wait(zorTestCeiling(60000)));
        QVERIFY(!object.getLayoutResult().blocks.isEmpty());
        QVERIFY(annotate(input.second, object.getLayoutResult()).save(artifactPath(input.first)));
    }
}

void TestZorOcrRunner::readingWaitsForAnIdleRunnersStep_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("starved"); // the step goes on until the reading has begun
    const int handBack = int(ZorOcrRunner::IdleStep::HandBack);
    const int release = int(ZorOcrRunner::IdleStep::Release);
    QTest::newRow("working memory handed back") << handBack << false;
    QTest::newRow("sessions released") << release << false;
    QTest::newRow("a starved hand-back") << handBack << true;
    QTest::newRow("a starved release") << release << true;
}

// A runner idle long enough finds neither runner at work and takes its step
// on the models both share; a task the other runner takes meanwhile is read
// once the step has ended, not beside it: the working memory a reading uses
// is not handed back under it, nor are its sessions released. A step that
// does not end (the background runner's, starved at the lowest priority)
// holds the reading no longer than kIdleStepWaitMs. The reading is handed
// to the other runner from within the step, whichever runner steps, so the
// order does not hang on the machine's pace.
void TestZorOcrRunner::readingWaitsForAnIdleRunnersStep()
{
    QFETCH(int, step);
    QFETCH(bool, starved);
    const auto wanted = ZorOcrRunner::IdleStep(step);
    ZorOcrRunner::setReleaseModelsDelayForTests(ZorOcrRunner::kHandBackDelayMs + 500);
    // A step that ends is waited for however slowly the machine lets it end.
    if (!starved)
        ZorOcrRunner::setIdleStepWaitForTests(zorTestCeiling(60000));
    ZorLogCapture capture;
    // A picture of the row's own: the background runner answers one it read before without reading.
    const QImage picture = textImage({ QStringLiteral("Read beside %1").arg(QString::fromLatin1(QTest::currentDataTag())) });
    QMutex stepLock;
    QString id;
    std::atomic<bool> hooked{false};
    ZorOcrRunner::setIdleStepHookForTests([&](ZorOcrRunner *stepping, ZorOcrRunner::IdleStep taken) {
        // A step still due from before this row is not the one after the models' work.
        if (taken != wanted || capture.count(QStringLiteral("OCR task finished taskID:")) == 0)
            return;
        ZorOcrRunner::setIdleStepHookForTests({});
        hooked = true;
        // From here on the lines are this step's and the reading's (task ids are each runner's own).
        capture.clear();
        ZorOcrRunner *other = stepping == ZorOcrRunner::instance() ? ZorOcrRunner::backgroundInstance()
                                                                   : ZorOcrRunner::instance();
        const QString submitted = other->submitTask(runnerTask(picture, DetLayoutRec));
        const QString started = QStringLiteral("OCR task started taskID: \"%1\"").arg(submitted);
        // The other runner takes the task and reads it at once, beside the
        // step, or waits for the step to end; a starved step goes on until
        // the reading has begun.
        const QDeadlineTimer ceiling(zorTestCeiling(30000));
        while ((starved || !other->waitsForAnIdleStep()) && capture.count(started) == 0 && !ceiling.hasExpired())
            QThread::msleep(1);
        QMutexLocker locker(&stepLock);
        id = submitted;
    });
    const auto restore = qScopeGuard([] {
        ZorOcrRunner::setIdleStepHookForTests({});
        ZorOcrRunner::setReleaseModelsDelayForTests(0);
        ZorOcrRunner::setIdleStepWaitForTests(0);
    });
    // The hook is in place before the models work: their hand-back comes
    // kHandBackDelayMs after the reading, sooner than a busy machine may
    // hand this thread the reading's end. An idle runner takes no step
    // while the other one still has work (a background reading of an
    // earlier test, starved on a busy machine): the models then work again
    // for the next try.
    for (int attempt = 0; attempt < 5 && !hooked; ++attempt) {
        ZorOcrObject first(textImage({ QStringLiteral("Models at work for %1, %2")
                                           .arg(QString::fromLatin1(QTest::currentDataTag())).arg(attempt) }),
                           requestParams(), DetLayoutRec);
        QSignalSpy done(&first, &ZorOcrObject::sigZorOcrRecFinished);
        QVERIFY(done.wait(zorTestCeiling(60000)));
        if (QTest::qWaitFor([&] { return hooked.load(); }, zorTestCeiling(10000)))
            break;
    }
    const auto submitted = [&] {
        QMutexLocker locker(&stepLock);
        return id;
    };
    QVERIFY2(hooked, qPrintable(QStringLiteral("no idle step after five readings; the last lines:\n")
                                + capture.lines().mid(std::max(0, int(capture.lines().size()) - 30))
                                      .join(QLatin1Char('\n'))));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!submitted().isEmpty(), 60000);
    const QString started = QStringLiteral("OCR task started taskID: \"%1\"").arg(submitted());
    ZOR_TRY_COMPARE_WITH_TIMEOUT(capture.count(QStringLiteral("OCR task finished taskID: \"%1\"").arg(submitted())), 1, 60000);
    const QString stepLine = wanted == ZorOcrRunner::IdleStep::HandBack ? QStringLiteral("Working memory handed back")
                                                                        : QStringLiteral("Sessions released");
    // A starved step ends after the reading began, maybe after it ended.
    ZOR_TRY_VERIFY_WITH_TIMEOUT(capture.count(stepLine) > 0, 60000);
    const QStringList lines = capture.lines();
    const auto indexOf = [&lines](const QString &part) {
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).contains(part))
                return i;
        }
        return -1;
    };
    const int stepAt = indexOf(stepLine);
    const int startedAt = indexOf(started);
    QVERIFY2(stepAt >= 0 && startedAt >= 0 && (startedAt > stepAt) != starved,
             qPrintable(QStringLiteral("\"%1\" at line %2, the reading started at line %3:\n%4")
                            .arg(stepLine).arg(stepAt).arg(startedAt)
                            .arg(lines.mid(std::max(0, std::min(stepAt, startedAt) - 2), 12).join(QLatin1Char('\n')))));
}

void TestZorOcrRunner::shutdownWithQueue()
{
    RunnerLog log;
    ZorOcrRunner *runner = ZorOcrRunner::instance();
    QStringList ids;
    for (int i = 0; i < 3; ++i)
        ids << runner->submitTask(runnerTask(slowPage(), Det));
    // Quitting the application stops the runner while the application exists.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    QVERIFY(!runner->isRunning());
    ZorOcrObject::shutdown(); // again: only waits
    QCoreApplication::processEvents();
    QVERIFY(log.events.size() <= 1); // the active task may have ended before the flag
    QVERIFY(runner->submitTask(runnerTask(textImage({ "late" }), Det)).isEmpty());
    ZorOcrObject late(textImage({ "late" }), requestParams(), DetLayoutRec);
    QVERIFY(late.hasError());
    QCOMPARE(late.getError().toString(), QString("Task Creation Failed: OCR runner is shutting down"));
}

QTEST_MAIN(TestZorOcrRunner)
#include "test_zorocrrunner.moc"
