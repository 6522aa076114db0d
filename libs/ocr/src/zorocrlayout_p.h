#pragma once

// Layout analysis: the direction of every detected box, per-line document
// features, block colours and the driver that turns one direction group of
// boxes into blocks in reading order.

#include "zorocr2_export.h"
#include "zorocrparams.h"
#include "zorocrtypes.h"

#include <QColor>
#include <QVector>

#include <opencv2/core.hpp>

#include <functional>

namespace ZorOcr {

// 0 (horizontal) or 1 (vertical) per box, in box order.
ZOROCR2_EXPORT QVector<int> ResolveTextBoxDirectionsByProximity(const TextBoxList &boxes,
                                                                const TextDirectionParams &params);

struct ParagraphLineRecord
{
    TextBox box;
    float longEdge = 0.0f;
    float shortEdge = 0.0f;
    float edgeRatio = 0.0f;
    float heightScale = 1.0f;
    QVector<float> foregroundFeature; // colour-cone points; 0, 0, 0 when not measured
    QVector<float> backgroundFeature;
    QVector<float> contrastFeature;
};

struct ParagraphDocumentInfo
{
    QVector<ParagraphLineRecord> lines;
    double directionX = 1.0;
    double directionY = 0.0;
};

ZOROCR2_EXPORT ParagraphDocumentInfo BuildParagraphDocumentInfo(const cv::Mat &image, const TextBoxList &boxes);

ZOROCR2_EXPORT QColor ResolveOuterRingBackgroundColor(const cv::Mat &image, const TextBox &blockBox,
                                                      const QVector<int> &group,
                                                      const QVector<ParagraphLineRecord> &lines);
ZOROCR2_EXPORT QColor ResolveBlockForegroundColor(const cv::Mat &image, const TextBox &blockBox,
                                                  const QVector<int> &group,
                                                  const QVector<ParagraphLineRecord> &lines,
                                                  const QColor &background);

// A cancelled request stops in the paragraph stage: its blocks are then one
// line each (the result is dropped anyway).
ZOROCR2_EXPORT TextBlockList ZorOcrLayout(const cv::Mat &image, const TextBoxList &boxes,
                                          const ParagraphModelParams &params, TextDirection direction,
                                          const std::function<bool()> &cancel = {});

namespace LayoutDetail {
// Mean colour of the lines' features; unmeasured (0, 0, 0) features are skipped.
ZOROCR2_TESTS_EXPORT QColor AverageLineColor(const QVector<int> &group, const QVector<ParagraphLineRecord> &lines,
                                             bool foreground);
ZOROCR2_TESTS_EXPORT TextBox OrientedBlockBox(const QVector<int> &group, const QVector<ParagraphLineRecord> &lines);
ZOROCR2_TESTS_EXPORT QColor DominantColorInMask(const cv::Mat &image, const cv::Rect &region, const cv::Mat &mask);
} // namespace LayoutDetail

} // namespace ZorOcr
