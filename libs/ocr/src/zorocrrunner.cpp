#include "zorocrrunner_p.h"
#include "zorocrparallel_p.h"

#include "zorocrdet_p.h"
#include "zorocrmodelfiles_p.h"
#include "zorocrlayout_p.h"
#include "zorocrprofile_p.h"
#include "zorocrreadingscale_p.h"
#include "zorocrrec_p.h"
#include "zorocrrefine_p.h"
#include "zormodelreleasepace_p.h"

#include "zormemoryutils.h"
#include "zormodelrunner.h"
#include "zorocrobject.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutexLocker>
#include <QReadWriteLock>
#include <QSize>

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <exception>
#include <mutex>

namespace ZorOcr {

namespace {

qint64 imageBytes(const cv::Mat &image)
{
    return qint64(image.total()) * qint64(image.elemSize());
}

QString imageSizeText(const cv::Mat &image)
{
    return QStringLiteral("%1x%2").arg(image.cols).arg(image.rows);
}

// Pictures whose detection and recognition hand their working memory back
// themselves: a 4K screen or a long screenshot.
bool isLargePicture(const cv::Mat &image)
{
    return qint64(image.cols) * image.rows > kHandBackPixels || DetDetail::isTall(image.cols, image.rows);
}

} // namespace

QStringList ZorOcrRunner::paragraphModelFolders()
{
    // Only folders that ship with the program: a file planted under the
    // working directory is never loaded.
    const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QDir dir(appDir);
    return { QDir::cleanPath(dir.filePath(QStringLiteral("model"))),
             QDir::cleanPath(dir.filePath(QStringLiteral("../share/zorbel/model"))) };
}

QString ZorOcrRunner::findParagraphModel()
{
    for (const QString &folder : paragraphModelFolders()) {
        const QString path = QDir(folder).filePath(QStringLiteral("paragraph_recognition.onnx"));
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

namespace {

std::atomic<int> releaseModelsDelayMs{ ZorOcrRunner::kReleaseModelsDelayMs };

// Both runners use the same sessions, so they keep one pace.
QMutex paceMutex;
ZorModelReleasePace releasePace;

// Held for reading by a runner from taking a task until it is done with
// the models, and for writing by an idle runner's step on them: a step
// decided with neither runner at work is never taken under a reading.
QReadWriteLock modelsAtWork;

std::atomic<int> idleStepWaitMs{ ZorOcrRunner::kIdleStepWaitMs };

QMutex idleStepHookMutex;
std::function<void(ZorOcrRunner *, ZorOcrRunner::IdleStep)> idleStepHook;

void callIdleStepHook(ZorOcrRunner *runner, ZorOcrRunner::IdleStep step)
{
    std::function<void(ZorOcrRunner *, ZorOcrRunner::IdleStep)> hook;
    {
        QMutexLocker lock(&idleStepHookMutex);
        hook = idleStepHook;
    }
    if (hook)
        hook(runner, step);
}

qint64 steadyMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

int releaseWaitMs()
{
    QMutexLocker lock(&paceMutex);
    return releasePace.waitMs(releaseModelsDelayMs.load());
}

void modelsWanted()
{
    QMutexLocker lock(&paceMutex);
    releasePace.wanted(steadyMs(), releaseModelsDelayMs.load());
}

void modelsReleased()
{
    QMutexLocker lock(&paceMutex);
    releasePace.released(steadyMs());
}

} // namespace

ZorOcrRunner *ZorOcrRunner::instance()
{
    // Destroyed at exit, which only finds the thread ended: the runtime and
    // OpenCV, loaded after the runner was made, are torn down before it.
    static ZorOcrRunner runner(false);
    return &runner;
}

ZorOcrRunner *ZorOcrRunner::backgroundInstance()
{
    static ZorOcrRunner runner(true);
    return &runner;
}

ZorOcrRunner *ZorOcrRunner::instanceFor(const ZorOcrParams &params)
{
    return params.background ? backgroundInstance() : instance();
}

void ZorOcrRunner::setReleaseModelsDelayForTests(int ms)
{
    releaseModelsDelayMs = ms > 0 ? ms : kReleaseModelsDelayMs;
    QMutexLocker lock(&paceMutex);
    releasePace = ZorModelReleasePace();
}

void ZorOcrRunner::setIdleStepHookForTests(std::function<void(ZorOcrRunner *, IdleStep)> hook)
{
    QMutexLocker lock(&idleStepHookMutex);
    idleStepHook = std::move(hook);
}

void ZorOcrRunner::setIdleStepWaitForTests(int ms)
{
    idleStepWaitMs = ms > 0 ? ms : kIdleStepWaitMs;
}

bool ZorOcrRunner::waitsForAnIdleStep() const
{
    return waitingForIdleStep;
}

ZorOcrRunner::ZorOcrRunner(bool background)
    : background(background)
{
}

bool ZorOcrRunner::hasWork()
{
    QMutexLocker locker(&mutex);
    return !queue.isEmpty() || !activeTaskId.isEmpty();
}

bool ZorOcrRunner::anyRunnerBusy()
{
    return instance()->hasWork() || backgroundInstance()->hasWork();
}

ZorOcrRunner::~ZorOcrRunner()
{
    shutdown();
}

QString ZorOcrRunner::submitTask(const Params &params)
{
    QMutexLocker locker(&mutex);
    if (shuttingDown) {
        qWarning() << "[ZorOcrRunner::submitTask] OCR runner is shutting down";
        return QString();
    }
    if (!quitHooked && QCoreApplication::instance()) {
        // The thread must end while the application still exists.
        quitHooked = true;
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                [this] { shutdown(ZorOcrObject::kShutdownWaitMs); }, Qt::DirectConnection);
        static std::once_flag endHooked;
        std::call_once(endHooked, [] { qAddPostRoutine(&ZorOcrRunner::endWithTheApplication); });
    }
    endIdle = false; // work came first: the thread stays for it
    const QString id = QString::number(++taskCounter);
    queue.append({ id, params.image, params.pixels, params.params, params.mode, params.layout, params.pixelRatio });
    qInfo() << "[ZorOcrRunner::submitTask] OCR task queued" << "taskID:" << id << "mode:" << int(params.mode)
            << "imageSize:" << imageSizeText(params.image).toUtf8().constData()
            << "imageBytes:" << imageBytes(params.image) << "queuedTasks:" << queue.size()
            << "activeTask:" << !activeTaskId.isEmpty();
    if (endedIdle) {
        // The thread no longer looks at the queue: it is started anew once it
        // has ended.
        endedIdle = false;
        restartOnceEnded();
    } else if (!restartPending) {
        if (isRunning())
            condition.wakeOne();
        else
            start(QThread::InheritPriority);
    }
    return id;
}

void ZorOcrRunner::restartOnceEnded()
{
    // The one before is past its start: it cleared the flag under the mutex.
    if (restarter.joinable())
        restarter.join();
    restartPending = true;
    restarter = std::thread([this] {
        wait();
        QMutexLocker locker(&mutex);
        restartPending = false;
        if (!shuttingDown && !queue.isEmpty())
            start(QThread::InheritPriority);
    });
}

void ZorOcrRunner::joinRestarter()
{
    if (restarter.joinable())
        restarter.join();
}

bool ZorOcrRunner::cancelTask(const QString &taskId)
{
    if (taskId.isEmpty())
        return false;
    QMutexLocker locker(&mutex);
    for (int i = 0; i < queue.size(); ++i) {
        if (queue.at(i).taskId == taskId) {
            ZorOcrTask removed = queue.takeAt(i);
            locker.unlock();
            removed.image.release();
            removed.pixels = QImage();
            qInfo() << "[ZorOcrRunner::cancelTask] Queued OCR task removed" << "taskID:" << taskId;
            return true;
        }
    }
    if (taskId == activeTaskId) {
        canceledTasks.insert(taskId);
        qInfo() << "[ZorOcrRunner::cancelTask] Active OCR task marked as canceled" << "taskID:" << taskId
                << "queuedTasks:" << queue.size() << "canceledTasks:" << canceledTasks.size()
                << "inferenceContinuesUntilCurrentInputFinishes:" << true;
        return true;
    }
    locker.unlock();
    qWarning() << "[ZorOcrRunner::cancelTask] OCR task was not found" << "taskID:" << taskId;
    return false;
}

bool ZorOcrRunner::isTaskCanceled(const QString &taskId)
{
    QMutexLocker locker(&mutex);
    return shuttingDown || canceledTasks.contains(taskId);
}

bool ZorOcrRunner::finishTask(const QString &taskId)
{
    QMutexLocker locker(&mutex);
    const bool wasCanceled = canceledTasks.remove(taskId);
    const bool willNotify = !wasCanceled && !shuttingDown;
    if (activeTaskId == taskId)
        activeTaskId.clear();
    qDebug() << "[ZorOcrRunner::finishTask] OCR task state released" << "taskID:" << taskId
            << "wasCanceled:" << wasCanceled << "willNotify:" << willNotify << "queuedTasks:" << queue.size()
            << "canceledTasks:" << canceledTasks.size();
    return willNotify;
}

void ZorOcrRunner::endWithTheApplication()
{
    // Both are asked to stop before either is waited for.
    const QList<ZorOcrRunner *> runners = { instance(), backgroundInstance() };
    for (ZorOcrRunner *runner : runners)
        runner->shutdown(0);
    for (ZorOcrRunner *runner : runners) {
        if (!runner->leftRunning)
            runner->shutdown();
    }
}

bool ZorOcrRunner::shutdown(int waitMs)
{
    QList<ZorOcrTask> dropped;
    {
        QMutexLocker locker(&mutex);
        shuttingDown = true;
        dropped.swap(queue);
        requestInterruption();
        condition.wakeAll();
    }
    dropped.clear();
    if (QThread::currentThread() == this) {
        qWarning() << "[ZorOcrRunner::shutdown] Cannot wait for the OCR runner from its own thread";
        return false;
    }
    if (!isRunning()) {
        joinRestarter();
        return true;
    }
    // A thread a bounded wait gave up on once is not waited for again: the
    // quit asks more than once.
    if (waitMs >= 0 && leftRunning)
        return false;
    if (wait(waitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(waitMs))) {
        joinRestarter();
        return true;
    }
    if (waitMs > 0) {
        leftRunning = true;
        qWarning() << "[ZorOcrRunner::shutdown] OCR runner still busy after" << waitMs
                   << "ms, left to end with the process" << "background:" << background;
    }
    return false;
}

QJsonDocument ZorOcrRunner::boxesDocument(const TextBoxList &boxes)
{
    QJsonArray array;
    for (const TextBox &box : boxes)
        array.append(box.toJson());
    return QJsonDocument(QJsonObject{ { QStringLiteral("boxes"), array } });
}

TextBoxList ZorOcrRunner::boxesFromDocument(const QJsonDocument &document)
{
    const QJsonArray array =
        document.isArray() ? document.array() : document.object().value(QStringLiteral("boxes")).toArray();
    TextBoxList boxes;
    for (const QJsonValue &value : array)
        boxes.append(TextBox::fromJson(value.toArray()));
    return boxes;
}

TextBlockList ZorOcrRunner::layoutPass(const ZorOcrTask &task, const TextBoxList &group, TextDirection direction)
{
    TextBoxList boxes = group;
    {
        const StageTimer timer("layout: refine boxes");
        RefineTextBoxesByProjection(task.image, boxes, direction);
    }
    ParagraphModelParams paragraph = task.params.paragraphParams;
    if (paragraph.modelPath.isEmpty())
        paragraph.modelPath = findParagraphModel();
    const QString id = task.taskId;
    const CancelCallback cancel = [this, id] { return isTaskCanceled(id); };
    TextBlockList list = ZorOcrLayout(task.image, boxes, paragraph, direction, cancel);
    list.lang = task.params.lang;
    if (task.mode == DetLayoutRec) {
        if (!cancel())
            ZorOcrRec(task.image, task.params.recParams, list, cancel);
    }
    return list;
}

QJsonDocument ZorOcrRunner::readLayout(const ZorOcrTask &task)
{
    const QString id = task.taskId;
    const CancelCallback cancel = [this, id] { return isTaskCanceled(id); };
    // Each direction's lines are read as that direction, as process() reads
    // them; the blocks keep their places.
    const auto isVertical = [&task](const TextBlock &block) {
        return task.layout.textDirection == Vertical
            || (task.layout.textDirection == Mixed && block.textDirection == Vertical);
    };
    TextBlockList parts[2] = { task.layout, task.layout };
    for (int vertical = 0; vertical < 2; ++vertical) {
        TextBlockList &part = parts[vertical];
        part.blocks.clear();
        part.lang = task.params.lang;
        part.textDirection = vertical ? Vertical : Horizontal;
        for (const TextBlock &block : task.layout.blocks) {
            if (isVertical(block) == bool(vertical))
                part.blocks.append(block);
        }
        if (!part.blocks.isEmpty() && !cancel())
            ZorOcrRec(task.image, task.params.recParams, part, cancel);
    }
    if (cancel())
        return {};
    TextBlockList list = task.layout;
    list.lang = task.params.lang;
    int next[2] = { 0, 0 };
    for (TextBlock &block : list.blocks) {
        const int vertical = isVertical(block) ? 1 : 0;
        block = parts[vertical].blocks.value(next[vertical]++, block);
    }
    return QJsonDocument(list.toJson());
}

namespace {

// The task at the scale its text is read at: its picture and the lines it
// was given scaled by `scale`.
template <class Task> Task atScale(const Task &task, double scale)
{
    Task scaled = task;
    cv::resize(task.image, scaled.image,
               cv::Size(std::max(1, int(std::lround(task.image.cols * scale))),
                        std::max(1, int(std::lround(task.image.rows * scale)))),
               0, 0, cv::INTER_AREA);
    scaled.pixels = QImage();
    scaled.layout.logicalCoordinates = false;
    scaled.layout.scaleCoordinates(scale);
    scaled.layout.logicalCoordinates = task.layout.logicalCoordinates;
    return scaled;
}

// A document of the scaled task brought back to the picture's own pixels.
QJsonDocument inPicturePixels(const QJsonDocument &document, double factor, OcrMode mode)
{
    if (document.isNull() || qFuzzyCompare(factor, 1.0))
        return document;
    if (mode == Det) {
        TextBoxList boxes = ZorOcrRunner::boxesFromDocument(document);
        for (TextBox &box : boxes) {
            for (QPointF &point : box)
                point *= factor;
        }
        return ZorOcrRunner::boxesDocument(boxes);
    }
    TextBlockList list = TextBlockList::fromJson(document.object());
    const bool logical = list.logicalCoordinates;
    list.logicalCoordinates = false;
    list.scaleCoordinates(factor);
    list.logicalCoordinates = logical;
    return QJsonDocument(list.toJson());
}

} // namespace

// An empty document: no result (the task was cancelled or the runner stops).
QJsonDocument ZorOcrRunner::process(const ZorOcrTask &task)
{
    if (task.mode < Det || task.mode > DetLayoutRec)
        throw std::invalid_argument(QStringLiteral("Invalid parameter: OCR mode %1").arg(int(task.mode)).toStdString());
    const QString id = task.taskId;
    // The scale follows the text's own line height: of the lines given, or
    // of those detection finds in the picture at its own size.
    if (task.mode == DetLayoutRec && !task.layout.blocks.isEmpty()) {
        const double scale = readingScale(textLineHeight(task.layout), task.pixelRatio);
        if (scale >= 1.0)
            return readLayout(task);
        return inPicturePixels(readLayout(atScale(task, scale)), 1.0 / scale, task.mode);
    }
    const auto cancel = [this, id] { return isTaskCanceled(id); };
    DetectionRead read;
    const TextBoxList boxes = ZorOcrDetSplitRaw(task.image, task.params.detParams, cancel, &read);
    if (cancel())
        return {};
    const double lineHeight = textLineHeight(boxes);
    const double scale = readingScale(lineHeight, task.pixelRatio);
    if (scale >= 1.0)
        return processBoxes(task, boxes);
    qInfo() << "[ZorOcrRunner::process] Large text read smaller" << "taskID:" << task.taskId
            << "lineHeight:" << lineHeight << "scale:" << scale;
    // Detected again at that scale: the boxes, their layout and their text
    // are those of the same text drawn at an ordinary size. Where the
    // detection already read the picture at about that size (large print
    // measured by its letters), its boxes are those boxes.
    const ZorOcrTask scaled = atScale(task, scale);
    TextBoxList scaledBoxes;
    if (DetDetail::detectsAgain(cv::Size(task.image.cols, task.image.rows), read, scale)) {
        scaledBoxes = ZorOcrDetSplitRaw(scaled.image, task.params.detParams, cancel);
    } else {
        scaledBoxes = boxes;
        for (TextBox &box : scaledBoxes) {
            for (QPointF &point : box)
                point *= scale;
        }
    }
    if (cancel())
        return {};
    return inPicturePixels(processBoxes(scaled, scaledBoxes), 1.0 / scale, task.mode);
}

QJsonDocument ZorOcrRunner::processBoxes(const ZorOcrTask &task, const TextBoxList &boxes)
{
    if (task.mode == Det) {
        TextBoxList refined = boxes;
        RefineTextBoxesByProjection(task.image, refined, Mixed);
        return boxesDocument(refined);
    }
    QVector<int> directions;
    {
        const StageTimer timer("layout: directions");
        directions = ResolveTextBoxDirectionsByProximity(boxes, task.params.directionParams);
    }
    TextBoxList horizontal, vertical;
    for (int i = 0; i < boxes.size(); ++i)
        (i < directions.size() && directions.at(i) == Vertical ? vertical : horizontal).append(boxes.at(i));
    TextBlockList list;
    if (!horizontal.isEmpty() && !vertical.isEmpty()) {
        const TextBlockList first = layoutPass(task, horizontal, Horizontal);
        if (isTaskCanceled(task.taskId))
            return {};
        const TextBlockList second = layoutPass(task, vertical, Vertical);
        list.blocks = first.blocks + second.blocks;
        list.lang = task.params.lang;
        list.textDirection = Mixed;
    } else {
        list = layoutPass(task, boxes, vertical.isEmpty() ? Horizontal : Vertical);
    }
    if (isTaskCanceled(task.taskId))
        return {};
    return QJsonDocument(list.toJson());
}

void ZorOcrRunner::endIfIdle()
{
    QMutexLocker locker(&mutex);
    if (!isRunning() || !queue.isEmpty() || !activeTaskId.isEmpty())
        return;
    endIdle = true;
    condition.wakeAll();
}

bool ZorOcrRunner::stepWhileNoneReads(IdleStep step, const std::function<void()> &work)
{
    // A runner reading holds the lock: it is at work.
    if (!modelsAtWork.tryLockForWrite())
        return false;
    const bool idle = !anyRunnerBusy();
    if (idle) {
        callIdleStepHook(this, step);
        work();
    }
    modelsAtWork.unlock();
    return idle;
}

bool ZorOcrRunner::holdModelsForReading(const QString &taskId)
{
    if (modelsAtWork.tryLockForRead())
        return true;
    waitingForIdleStep = true;
    const int waitMs = idleStepWaitMs.load();
    const bool held = modelsAtWork.tryLockForRead(waitMs);
    waitingForIdleStep = false;
    if (!held)
        qWarning() << "[ZorOcrRunner::holdModelsForReading] The other runner's step on the models still runs after"
                   << waitMs << "ms; the task is read beside it" << "taskID:" << taskId;
    return held;
}

bool ZorOcrRunner::waitForTask(QMutexLocker &locker)
{
    ZorModelRunner *models = ZorModelRunner::getInstance();
    const QDeadlineTimer handBack(kHandBackDelayMs);
    const QDeadlineTimer release(releaseWaitMs());
    bool handBackDone = false;
    bool releaseDone = false;
    bool released = false;
    while (queue.isEmpty() && !shuttingDown && !isInterruptionRequested()) {
        if (endIdle) {
            endIdle = false;
            endedIdle = true;
            return false;
        }
        const bool holds = !handBackDone && models->holdsWorkingMemory();
        const bool releases = !releaseDone && models->cachedSessionCount() > 0;
        if (!holds && !releases) {
            condition.wait(&mutex);
            continue;
        }
        if (condition.wait(&mutex, holds ? handBack : release) || !queue.isEmpty() || shuttingDown
            || isInterruptionRequested())
            continue;
        locker.unlock();
        if (holds) {
            // The models' memory is both runners': what a reading still
            // going on keeps is for its next line, and its runner hands it
            // back once it rests. Once either way: the memory a busy
            // runner keeps again is not this wait's.
            handBackDone = true;
            stepWhileNoneReads(IdleStep::HandBack, [models] { models->handBackWorkingMemory(); });
        } else {
            // A runner still at work keeps the sessions; it releases them
            // itself once it has been idle as long.
            releaseDone = true;
            released = stepWhileNoneReads(IdleStep::Release, [models] {
                models->releaseSessions();
                modelsReleased();
                endIdleHelperThreads();
            });
            if (released)
                (background ? instance() : backgroundInstance())->endIfIdle();
        }
        locker.relock();
        // The thread ends here, and the buffers the runtime's math keeps for
        // each thread go with it; the next task starts it again. Once no
        // thread that ran it lives, the runtime itself is unloaded with what
        // it keeps for every session it made (some kilobytes each, returned
        // by nothing else); the other runner's thread ends too if idle. The
        // foreground thread ends only with the sessions: the next request
        // would pay its first run again.
        if (releaseDone && (background || released) && queue.isEmpty() && !shuttingDown) {
            endedIdle = true;
            return false;
        }
    }
    return true;
}

QJsonDocument ZorOcrRunner::read(const ZorOcrTask &task)
{
    // A reading of given lines is not kept: the key does not tell the lines.
    const bool kept = background && task.layout.blocks.isEmpty();
    const QByteArray key = kept ? ZorOcrReadings::key(task.image, task.params, int(task.mode)) : QByteArray();
    QJsonDocument document = kept ? readings.find(key) : QJsonDocument();
    if (!document.isNull()) {
        qInfo() << "[ZorOcrRunner::read] OCR task answered from an earlier reading" << "taskID:" << task.taskId;
        return document;
    }
    qInfo() << "[ZorOcrRunner::read] OCR task started" << "taskID:" << task.taskId << "mode:" << int(task.mode)
            << "imageSize:" << imageSizeText(task.image).toUtf8().constData() << "imageBytes:" << imageBytes(task.image)
            << "background:" << background;
    document = process(task);
    if (!kept)
        return document;
    if (!document.isNull())
        readings.keep(key, document);
    return document;
}

void ZorOcrRunner::prepareReading(const ZorOcrTask &task)
{
    QElapsedTimer clock;
    clock.start();
    try {
        ZorOcrPrepareRec(task.params.recParams);
    } catch (const std::exception &e) {
        // The reading itself will say what is wrong.
        qWarning() << "[ZorOcrRunner::prepareReading] The recognition model is not ready:" << e.what();
        return;
    }
    qInfo() << "[ZorOcrRunner::prepareReading] Recognition model ready for the first reading" << "taskID:" << task.taskId
            << "ms:" << clock.elapsed();
}

void ZorOcrRunner::run()
{
    if (background)
        ZorModelRunner::makeThisThreadBackground();
    while (!isInterruptionRequested()) {
        ZorOcrTask task;
        {
            QMutexLocker locker(&mutex);
            if (!waitForTask(locker)) {
                // What the thread frees as it ends comes after the release's
                // trim: the later passes of the relief hand it back.
                ScheduleMemoryPressureRelief(background ? QStringLiteral("ZorOcrRunner background thread ended")
                                                        : QStringLiteral("ZorOcrRunner foreground thread ended"));
                break;
            }
            if (shuttingDown || isInterruptionRequested())
                break;
            task = queue.takeFirst();
            activeTaskId = task.taskId;
        }
        // Taken after the task, which makes this runner busy to the other
        // one's check: either its step has begun and ends first, or it sees
        // this runner at work and takes none.
        const bool modelsHeld = holdModelsForReading(task.taskId);
        modelsWanted();
        // A large picture starts from what the smaller ones before it kept:
        // its own memory is what the bounds are measured on. What a picture
        // at least as large kept serves it as it is: pages of a document
        // read one after another fetched the detection's 200 MB anew each,
        // a tenth of their processor time in the kernel.
        ZorModelRunner *models = ZorModelRunner::getInstance();
        if (!models->holdsWorkingMemory())
            keptFor = cv::Size();
        const bool keptServes = task.image.cols <= keptFor.width && task.image.rows <= keptFor.height;
        if (isLargePicture(task.image) && !keptServes && models->holdsWorkingMemory()) {
            models->handBackWorkingMemory();
            keptFor = cv::Size();
        }
        const qint64 bytes = imageBytes(task.image);
        QJsonDocument document;
        QString errorText;
        try {
            document = read(task);
        } catch (const std::exception &e) {
            errorText = QString::fromUtf8(e.what());
        } catch (...) {
            errorText = QStringLiteral("OCR processing failed with an unknown exception");
        }
        if (!errorText.isEmpty())
            qWarning() << "[ZorOcrRunner::run] OCR processing failed for task" << task.taskId << ":" << errorText;
        if (models->holdsWorkingMemory())
            keptFor = cv::Size(std::max(keptFor.width, task.image.cols), std::max(keptFor.height, task.image.rows));
        task.image.release();
        task.pixels = QImage();
        const bool willNotify = finishTask(task.taskId);
        const bool hasResult = !document.isNull();
        qInfo() << "[ZorOcrRunner::run] OCR task finished" << "taskID:" << task.taskId << "mode:" << int(task.mode)
                << "releasedImageBytes:" << bytes << "hasResult:" << hasResult << "hasError:" << !errorText.isEmpty()
                << "willNotify:" << willNotify;
        if (willNotify) {
            if (!errorText.isEmpty()) {
                Q_EMIT sigError(task.taskId, errorText);
            } else if (hasResult) {
                switch (task.mode) {
                case Det: Q_EMIT sigDetFinished(task.taskId, document); break;
                case DetLayout: Q_EMIT sigDetLayoutFinished(task.taskId, document); break;
                case DetLayoutRec: Q_EMIT sigDetLayoutRecFinished(task.taskId, document); break;
                }
            }
        }
        if (willNotify && hasResult && task.mode == DetLayout && task.params.prepareReading)
            prepareReading(task);
        if (modelsHeld)
            modelsAtWork.unlock();
        document = QJsonDocument();
        errorText.clear();
        task = ZorOcrTask();
        ScheduleMemoryPressureRelief(willNotify ? QStringLiteral("ZorOcrRunner completed task resources released")
                                                : QStringLiteral("ZorOcrRunner canceled task resources released"));
    }
}

} // namespace ZorOcr
