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

ZOROCR2_EXPORT void ZorOcrRec(cv::Mat image, RecParams params, TextBlockList &list, const CancelCallback &cancel);

namespace RecDetail {
// "#" (the blank), the model's "character" entries, the last one replaced by a space.
ZOROCR2_TESTS_EXPORT QStringList characterTable(const QString &characters);
// Greedy CTC over `steps` rows of `classes` values: text, scores and centre fractions.
ZOROCR2_TESTS_EXPORT void decodeSteps(const float *values, int steps, int classes, const QStringList &table,
                                      TextLine &line);
// Pixel positions along the line from the centre fractions, for a box of the given size.
ZOROCR2_TESTS_EXPORT void placeCharacters(TextLine &line, float width, float height);
ZOROCR2_TESTS_EXPORT int hangulCount(const QString &text);
ZOROCR2_TESTS_EXPORT bool isMostlyHangul(const QString &text);
} // namespace RecDetail

} // namespace ZorOcr

ZOROCR2_EXPORT ZorModelRunner::Result runModel(cv::Mat image, ZorOcr::RecParams params, ZorOcr::TextBlockList &list,
                                               QVector<ZorOcr::TextLine *> &lines,
                                               const ZorOcr::CancelCallback &cancel);
