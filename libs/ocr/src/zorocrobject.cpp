#include "zorocrobject.h"

#include "zorocrdet_p.h"
#include "zorocrimage_p.h"
#include "zorocrrunner_p.h"
#include "zorocrtext.h"
#include "zorlazylibrary.h"
#include "zormissinglibrary.h"
#include "zoropencvlibraries.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>

// polyclipping is loaded with the first reading (cmake/ZorLazyLink.cmake).
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(polyclipping);

namespace ZorOcr {

namespace {

// Every box and position of the lines times `factor`, whatever space they
// say they are in.
// Empty once the reading's libraries are loaded, else what the user is told.
QString missingLibraries()
{
    const QString feature = QCoreApplication::translate("ZorOcrObject", "Recognizing text");
    QString missing = ZorOpenCvLibraries::missingMessage(feature);
    if (missing.isEmpty())
        missing = ZorMissingLibrary::missingMessage({&ZOR_LAZY_LIBRARY(polyclipping)}, feature,
                                                    QStringLiteral("polyclipping"));
    return missing;
}

QString codeName(qint32 code)
{
    switch (code) {
    case 0: return QStringLiteral("Success");
    case 1000: return QStringLiteral("Unknown Error");
    case 1001: return QStringLiteral("Invalid Parameter");
    case 1002: return QStringLiteral("Out of Memory");
    case 2000: return QStringLiteral("Invalid Image");
    case 2001: return QStringLiteral("Image Format Not Supported");
    case 2002: return QStringLiteral("Image Too Large");
    case 2003: return QStringLiteral("Image Too Small");
    case 3000: return QStringLiteral("Detection Model Not Found");
    case 3001: return QStringLiteral("Detection Model Load Failed");
    case 3002: return QStringLiteral("Detection Inference Failed");
    case 3003: return QStringLiteral("No Text Detected");
    case 4000: return QStringLiteral("Recognition Model Not Found");
    case 4001: return QStringLiteral("Recognition Model Load Failed");
    case 4002: return QStringLiteral("Recognition Inference Failed");
    case 4003: return QStringLiteral("Recognition Network Error");
    case 4004: return QStringLiteral("Recognition Server Error");
    case 4005: return QStringLiteral("Recognition Timeout");
    case 5000: return QStringLiteral("Layout Analysis Failed");
    case 5001: return QStringLiteral("Layout Parameters Invalid");
    case 6000: return QStringLiteral("Task Creation Failed");
    case 6001: return QStringLiteral("Task Execution Failed");
    case 6002: return QStringLiteral("Task Cancelled");
    case 6003: return QStringLiteral("Task Timeout");
    case 7000: return QStringLiteral("File Not Found");
    case 7001: return QStringLiteral("File Read Error");
    case 7002: return QStringLiteral("File Write Error");
    case 7003: return QStringLiteral("Directory Not Found");
    default: return QStringLiteral("Unknown Error Code");
    }
}

ZorOcrError makeError(qint32 code, const QString &message, const QString &detail = QString())
{
    ZorOcrError error;
    error.code = code;
    error.message = message;
    error.detail = detail;
    return error;
}

} // namespace

QString ZorOcrError::toString() const
{
    if (code == 0)
        return codeName(0);
    QString text = codeName(code);
    if (!message.isEmpty())
        text += QStringLiteral(": ") + message;
    if (!detail.isEmpty())
        text += QStringLiteral(" (") + detail + QLatin1Char(')');
    return text;
}

ZorOcrError ZorOcrError::success() { return {}; }
ZorOcrError ZorOcrError::invalidParameter(const QString &text) { return makeError(1001, QStringLiteral("Invalid parameter: ") + text); }
ZorOcrError ZorOcrError::invalidImage(const QString &text) { return makeError(2000, text); }
ZorOcrError ZorOcrError::detectionFailed(const QString &text) { return makeError(3002, text); }
ZorOcrError ZorOcrError::recognitionFailed(const QString &text) { return makeError(4002, text); }
ZorOcrError ZorOcrError::networkError(const QString &text) { return makeError(4003, text); }
ZorOcrError ZorOcrError::layoutFailed(const QString &text) { return makeError(5000, text); }
ZorOcrError ZorOcrError::taskCreationFailed(const QString &text) { return makeError(6000, text); }
ZorOcrError ZorOcrError::taskFailed(const QString &text) { return makeError(6001, text); }
ZorOcrError ZorOcrError::timeoutError(const QString &text) { return makeError(6003, QStringLiteral("Timeout during: ") + text); }
ZorOcrError ZorOcrError::fileError(const QString &path, const QString &text) { return makeError(7000, text, QStringLiteral("File: ") + path); }

std::atomic<int> ZorOcrObject::liveOcrObjects{ 0 };

ZorOcrObject::ZorOcrObject(const QImage &image, const ZorOcrParams &params, OcrMode mode, QObject *parent)
    : ZorOcrObject(image, params, mode, false, parent)
{
}

ZorOcrObject::ZorOcrObject(const QImage &image, const ZorOcrParams &params, OcrMode mode, bool keepFailedLines,
                           QObject *parent)
    : QObject(parent)
{
    submit(image, params, mode, keepFailedLines, TextBlockList());
}

ZorOcrObject::ZorOcrObject(const QImage &image, const ZorOcrParams &params, const TextBlockList &layout,
                           QObject *parent)
    : QObject(parent)
{
    submit(image, params, DetLayoutRec, true, layout);
}

void ZorOcrObject::submit(const QImage &image, const ZorOcrParams &params, OcrMode mode, bool keepFailedLines,
                          const TextBlockList &layout)
{
    const int live = ++liveOcrObjects;
    qInfo() << "[ZorOcrObject::ZorOcrObject] OCR object created" << "liveOcrObjects:" << live
            << "imageSize:" << image.size() << "imageBytes:" << image.sizeInBytes() << "mode:" << int(mode);
    if (image.isNull()) {
        error = ZorOcrError::invalidImage(QStringLiteral("Input image is null"));
        return;
    }
    if (mode < Det || mode > DetLayoutRec) {
        // No completion signal exists for it: the request would never end.
        error = ZorOcrError::invalidParameter(QStringLiteral("OCR mode %1").arg(int(mode)));
        return;
    }
    const QString sizeError = detectionSizeError(image.width(), image.height());
    if (!sizeError.isEmpty()) {
        error = ZorOcrError::detectionFailed(sizeError);
        return;
    }
    const QString missing = missingLibraries();
    if (!missing.isEmpty()) {
        // Pins read their text unasked: the user hears of it once.
        ZorMissingLibrary::tellOnce(missing);
        error = ZorOcrError::taskCreationFailed(missing);
        return;
    }
    // Read at its own pixels: the runner scales it by its text's line
    // height, not by the screen it came from.
    const TextBlockList lines = layout;
    const QImage rgb = image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) {
        error = ZorOcrError::invalidImage(QStringLiteral("Failed to convert image format"));
        return;
    }
    ZorOcrRunner::Params task;
    // A long screenshot's pixels are large: the task reads the caller's
    // (or the converted) pixels in place instead of copying them.
    task.pixels = rgb;
    task.image = viewCVMat(task.pixels);
    task.params = params;
    task.params.recParams.keepFailedLines = keepFailedLines;
    task.mode = mode;
    task.layout = lines;
    task.pixelRatio = image.devicePixelRatio();

    runner = ZorOcrRunner::instanceFor(params);
    switch (mode) {
    case Det: connect(runner, &ZorOcrRunner::sigDetFinished, this, &ZorOcrObject::onZorOcrDetFinished); break;
    case DetLayout: connect(runner, &ZorOcrRunner::sigDetLayoutFinished, this, &ZorOcrObject::onZorOcrLayoutFinished); break;
    case DetLayoutRec: connect(runner, &ZorOcrRunner::sigDetLayoutRecFinished, this, &ZorOcrObject::onZorOcrRecFinished); break;
    }
    connect(runner, &ZorOcrRunner::sigError, this, &ZorOcrObject::onError);
    taskId = runner->submitTask(task);
    if (taskId.isEmpty()) {
        disconnect(runner, nullptr, this, nullptr);
        error = ZorOcrError::taskCreationFailed(QStringLiteral("OCR runner is shutting down"));
    }
}

ZorOcrObject::~ZorOcrObject()
{
    const bool hadActiveTask = !taskId.isEmpty();
    if (hadActiveTask) {
        runner->cancelTask(taskId);
        taskId.clear();
    }
    const int live = --liveOcrObjects;
    qInfo() << "[ZorOcrObject::~ZorOcrObject] OCR object destroyed" << "liveOcrObjects:" << live
            << "hadActiveTask:" << hadActiveTask << "detResultCount:" << detResult.size()
            << "lineResultCount:" << lineResult.size() << "blockResultCount:" << layoutResult.blocks.size();
}

void ZorOcrObject::cancel()
{
    if (taskId.isEmpty())
        return;
    runner->cancelTask(taskId);
    taskId.clear();
}

bool ZorOcrObject::shutdown()
{
    // Both are asked to stop before either is waited for.
    ZorOcrRunner::instance()->shutdown(0);
    ZorOcrRunner::backgroundInstance()->shutdown(0);
    const bool foreground = ZorOcrRunner::instance()->shutdown(kShutdownWaitMs);
    const bool background = ZorOcrRunner::backgroundInstance()->shutdown(kShutdownWaitMs);
    return foreground && background;
}

void ZorOcrObject::readLayout(const QJsonDocument &document)
{
    layoutResult = document.isObject() ? TextBlockList::fromJson(document.object()) : TextBlockList();
    lineResult.clear();
    for (const QList<TextLine> &row : BuildGlobalVisualTextLineRows(layoutResult, RightToLeft))
        lineResult += row;
}

void ZorOcrObject::onZorOcrDetFinished(const QString &taskID, const QJsonDocument &document)
{
    if (taskID != taskId)
        return;
    taskId.clear();
    detResult = ZorOcrRunner::boxesFromDocument(document);
    Q_EMIT sigZorOcrDetFinished();
}

void ZorOcrObject::onZorOcrLayoutFinished(const QString &taskID, const QJsonDocument &document)
{
    if (taskID != taskId)
        return;
    taskId.clear();
    readLayout(document);
    Q_EMIT sigZorOcrLayoutFinished();
}

void ZorOcrObject::onZorOcrRecFinished(const QString &taskID, const QJsonDocument &document)
{
    if (taskID != taskId)
        return;
    taskId.clear();
    readLayout(document);
    qInfo() << "[ZorOcrObject::onZorOcrRecFinished] OCR result received" << "taskID:" << taskID
            << "lineResultCount:" << lineResult.size() << "blockResultCount:" << layoutResult.blocks.size();
    Q_EMIT sigZorOcrRecFinished();
}

void ZorOcrObject::onError(const QString &taskID, const QString &text)
{
    if (taskID != taskId)
        return;
    taskId.clear();
    error = ZorOcrError::taskFailed(text);
    qWarning() << "[ZorOcrObject::onError] OCR task failed" << "taskID:" << taskID
               << "liveOcrObjects:" << liveOcrObjects.load();
    Q_EMIT sigError(error);
}

} // namespace ZorOcr
