#pragma once

// Text recognition: every line's crop through the recognition model, decoded
// greedily (CTC) into text with a score and a position per character.

#include "zorocr2_export.h"
#include "zorocrparams.h"
#include "zorocrtypes.h"

#include "zormodelrunner.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <opencv2/core.hpp>

#include <functional>

namespace ZorOcr {

using CancelCallback = std::function<bool()>;

// Lines run in batches of similar width, on ZorModelRunner::threadCount() workers.
ZOROCR2_EXPORT void ZorOcrRec(cv::Mat image, RecParams params, TextBlockList &list, const CancelCallback &cancel);
// Makes the recognition model's session, as ZorOcrRec uses it, without
// reading anything: the next reading finds it made.
ZOROCR2_EXPORT void ZorOcrPrepareRec(const RecParams &params);

// Lines of one model run (indices into the request's lines) and the width they run at.
struct RecBatch
{
    QVector<int> lines;
    int width = 0;
};

// A batch pads its narrower lines to its widest, by at most this share of its input.
constexpr double kMaxBatchPadding = 0.2;
// Measured on the widget set at one thread, PP-OCRv4 recognition ran a line
// twice as fast alone (31 ms) as in batches of similar width (60 ms), and
// alone it reads exactly as before: lines run one per call, in parallel.
// Four lines per batch: 14.6 against 13.5 ms per line on the widget set,
// 83 against 73 ms on a page's lines.
constexpr int kMaxBatchLines = 1;
// Sessions of the recognition model that a reading's workers run through,
// each worker its own (ZorModelRunner::Params::sessionCopy); more workers
// share them in turn. Four lines at once through one session took 17-25 %
// more processor time than one at a time, through a session each 4 %, in
// processes of their own 0-4 %: the runs shared the session's working
// memory (its arena: a block one core wrote last, the next run on another
// core reads) and state, not a lock or the kernel. Each copy holds the
// model's weights and its own working memory, and costs about 65 ms of
// processor time to make.
constexpr int kMaxRecSessionCopies = 4;
// A copy is made only for a reading of this many columns per copy, so that
// a few lines (the block under the pointer) make none; made, it stays with
// the other sessions for the readings that follow. At four workers the
// shared session cost about 3 us more a column (17 at one thread): a
// reading of 22,000 columns a copy pays for its making alone.
constexpr qint64 kColumnsPerSessionCopy = 10000;
// Bounds one batch's input and working memory: the sum of its padded widths.
constexpr int kMaxBatchWidthSum = 3072;
// Bounds the working memory of the batches running at once, whatever the
// thread count: the sum of their padded widths. Lines of a page or a screen
// still run eight at a time; a long screenshot has a smaller sum, below.
constexpr int kMaxRunningWidthSum = 8192;
// A picture over this many pixels (a long screenshot) already holds a large
// share of the request's memory: its runs together get a smaller width sum.
// A run holds about 22 KB per column, so 3072 columns hold about 70 MB.
constexpr qint64 kLargePicturePixels = 16000000;
constexpr int kLargePictureWidthSum = 3072;
// A picture over this many pixels (a 4K screen) hands its working memory
// back after its lines.
constexpr qint64 kHandBackPixels = 4000000;

namespace RecDetail {
// "#" (the blank), the model's "character" entries, the last one replaced by a space.
ZOROCR2_TESTS_EXPORT QStringList characterTable(const QString &characters);
// The sessions a reading of `columns` input columns in `batches` runs on
// `workers` runs through: 1 to kMaxRecSessionCopies.
ZOROCR2_TESTS_EXPORT int sessionCopies(int workers, int batches, qint64 columns);
// The sum of the padded widths that may run at once for a picture of this size.
ZOROCR2_TESTS_EXPORT int runningWidthBudget(int width, int height);
// A character table with the entries greedy decoding looks up on every
// line, found once: the search of 6,625 entries per line cost more than the
// decoding itself.
struct ZOROCR2_TESTS_EXPORT StepTable
{
    explicit StepTable(const QStringList &table);
    // StepTable(characterTable(characters)) without making a string an
    // entry: 6,625 of them made and freed for every picture.
    static StepTable ofCharacters(const QString &characters);
    QString units;            // an entry's one UTF-16 unit; U+0000 for an entry of another length
    int space = 0;            // the space's class, 0 when the table has none
    int shapeClasses[5] = {}; // classes of "0", "O", "1", "I", "l", -1 when absent

private:
    StepTable() = default;
    void findClasses();
};
// The first of `count` values that none exceeds (as std::max_element).
ZOROCR2_TESTS_EXPORT int bestClass(const float *row, int count);
// Greedy CTC over `steps` rows of `classes` values: text, scores and centre fractions.
ZOROCR2_TESTS_EXPORT void decodeSteps(const float *values, int steps, int classes, const StepTable &table,
                                      TextLine &line);
ZOROCR2_TESTS_EXPORT void decodeSteps(const float *values, int steps, int classes, const QStringList &table,
                                      TextLine &line);
// Pixel positions along the line from the centre fractions, for a box of the given size.
ZOROCR2_TESTS_EXPORT void placeCharacters(TextLine &line, float width, float height);
ZOROCR2_TESTS_EXPORT int hangulCount(const QString &text);
ZOROCR2_TESTS_EXPORT bool isMostlyHangul(const QString &text);
// Batches of lines of the given input widths (0: not run), widest batch first.
ZOROCR2_TESTS_EXPORT QVector<RecBatch> groupByWidth(const QVector<int> &widths, int maxLinesPerBatch);
// The output steps that belong to a line of `width` in a batch run at `batchWidth`:
// the steps the line alone would give. `declaredSteps` > 0: the model's steps do not
// depend on the width.
ZOROCR2_TESTS_EXPORT int stepsForWidth(int width, int batchWidth, int batchSteps, qint64 declaredSteps);
// The line's model input as ZorOcrRec makes it: 3 x `modelHeight` x `width`
// values (CHW); empty, with `width` 0, when the box is too thin to cut or the
// picture not of three 8-bit channels.
ZOROCR2_TESTS_EXPORT QVector<float> lineInput(const cv::Mat &image, const TextLine &line, int modelHeight, bool vertical,
                                              int &width);
} // namespace RecDetail

} // namespace ZorOcr
