#pragma once

// One OCR request on one image: submitted to the engine's runner thread at
// construction, answered by exactly one signal (or none once cancelled).
// The models are made for text at an ordinary screen's size: a picture is
// read at the scale its text's own line height asks for
// (zorocrreadingscale_p.h), whatever its device pixel ratio, so the same
// pixels give the same text from every monitor; every box and position
// comes back in the picture's own pixels. Lines given to read are in those
// pixels too. Callers handing such pictures: the recognition window
// (OcrConfirmedDialog, a capture's region), picture pins (their reading and
// their lines' text), the image translation and the automatic mosaic.
// An RGB888 image is read without a copy (QImage shares its pixels): an image
// over a buffer of the caller's keeps that buffer valid until the task ends.

#include "zorocr2_export.h"
#include "zorocrparams.h"
#include "zorocrtypes.h"

#include <QImage>
#include <QJsonDocument>
#include <QObject>
#include <QString>

#include <atomic>

namespace ZorOcr {

class ZorOcrRunner;

class ZOROCR2_EXPORT ZorOcrError
{
public:
    qint32 code = 0;
    QString message;
    QString detail;

    QString toString() const;

    static ZorOcrError success();
    static ZorOcrError invalidParameter(const QString &text);
    static ZorOcrError invalidImage(const QString &text);
    static ZorOcrError detectionFailed(const QString &text);
    static ZorOcrError recognitionFailed(const QString &text);
    static ZorOcrError networkError(const QString &text);
    static ZorOcrError layoutFailed(const QString &text);
    static ZorOcrError taskCreationFailed(const QString &text);
    static ZorOcrError taskFailed(const QString &text);
    static ZorOcrError timeoutError(const QString &text);
    static ZorOcrError fileError(const QString &path, const QString &text);
};

class ZOROCR2_EXPORT ZorOcrObject : public QObject
{
    Q_OBJECT
public:
    ZorOcrObject(const QImage &image, const ZorOcrParams &params, OcrMode mode, QObject *parent = nullptr);
    ZorOcrObject(const QImage &image, const ZorOcrParams &params, OcrMode mode, bool keepFailedLines,
                 QObject *parent = nullptr);
    // Reads the text of lines found before (a DetLayout result, in the
    // image's pixels): recognition alone, answered by sigZorOcrRecFinished.
    // The answer has the given blocks and lines in their order; a line that
    // could not be read comes back without text.
    ZorOcrObject(const QImage &image, const ZorOcrParams &params, const TextBlockList &layout,
                 QObject *parent = nullptr);
    ~ZorOcrObject() override;

    const TextBoxList &getDetResult() const { return detResult; }
    const QList<TextLine> &getRecResult() const { return lineResult; }
    const TextBlockList &getLayoutResult() const { return layoutResult; }
    QList<TextLine> getTextLineResult() const { return lineResult; }
    bool hasError() const { return error.code != 0; }
    const ZorOcrError &getError() const { return error; }

    // Nothing more is emitted for the pending task.
    void cancel();
    // How long shutdown() waits for each runner's thread.
    static constexpr int kShutdownWaitMs = 1000;
    // Stops the runner threads: queued tasks are dropped, the active one ends
    // at its next check. Waits for the threads at most kShutdownWaitMs: true
    // once both have ended. False leaves a thread held in a step it cannot
    // leave (the background one runs at the lowest priority, which a busy
    // machine starves) to end with the process, which then ends without
    // destroying what the thread uses (see app/main.cpp). Also runs when the
    // application is about to quit.
    static bool shutdown();

Q_SIGNALS:
    void sigZorOcrDetFinished();
    void sigZorOcrRecFinished();
    void sigZorOcrLayoutFinished();
    void sigError(const ZorOcr::ZorOcrError &error);

private:
    void submit(const QImage &image, const ZorOcrParams &params, OcrMode mode, bool keepFailedLines,
                const TextBlockList &layout);
    void onZorOcrDetFinished(const QString &taskID, const QJsonDocument &document);
    void onZorOcrLayoutFinished(const QString &taskID, const QJsonDocument &document);
    void onZorOcrRecFinished(const QString &taskID, const QJsonDocument &document);
    void onError(const QString &taskID, const QString &text);
    void readLayout(const QJsonDocument &document);

    TextBoxList detResult;
    // From the picture the models read to the caller's: its device pixel
    // ratio, 1 for an ordinary picture.
    QList<TextLine> lineResult;
    TextBlockList layoutResult;
    ZorOcrError error;
    QString taskId;
    ZorOcrRunner *runner = nullptr; // the runner the task went to

    static std::atomic<int> liveOcrObjects;
};

} // namespace ZorOcr

Q_DECLARE_METATYPE(ZorOcr::ZorOcrError)
