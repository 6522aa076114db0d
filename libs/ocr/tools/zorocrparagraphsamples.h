#pragma once

// The paragraph graph of a drawn page as the engine builds it (detection,
// refined boxes, line features, graph) with each line's known paragraph:
// the paragraph model's training samples and the measure of its grouping.

#include "zorocrlayout_p.h"
#include "zorocrparagraph_p.h"
#include "zorocrparagraphpages.h"
#include "zorocrrefine_p.h"
#include "zorocrimage_p.h"

#include <QPolygonF>

namespace ZorOcrParagraphSamples {

struct Sample
{
    ZorOcr::ParagraphGraphInput graph;
    QVector<int> paragraphs; // per graph line; a line no drawn line holds gets one of its own
};

inline Sample read(const ZorOcrParagraphPages::Page &page, const QString &detModel)
{
    ZorOcr::DetParams params;
    params.modelPath = detModel;
    const QImage rgb = page.image.convertToFormat(QImage::Format_RGB888);
    const cv::Mat image = ZorOcr::toCVMat(rgb);
    const ZorOcr::TextBoxList boxes = ZorOcr::ZorOcrDetSplit(image, params);
    Sample sample;
    const ZorOcr::ParagraphDocumentInfo info = ZorOcr::BuildParagraphDocumentInfo(image, boxes);
    sample.graph = ZorOcr::BuildParagraphGraphInput(info);
    int unknown = -1;
    for (const ZorOcr::ParagraphLineRecord &line : sample.graph.lines) {
        const QPointF centre = QPolygonF(line.box).boundingRect().center();
        int paragraph = unknown--;
        for (const ZorOcrParagraphPages::Line &drawn : page.lines) {
            if (drawn.rect.adjusted(-3, -3, 3, 3).contains(centre.toPoint())) {
                paragraph = drawn.paragraph;
                break;
            }
        }
        sample.paragraphs.append(paragraph);
    }
    return sample;
}

struct PairCounts
{
    qint64 truePairs = 0, foundPairs = 0, bothPairs = 0;
    double precision() const { return foundPairs ? double(bothPairs) / double(foundPairs) : 1.0; }
    double recall() const { return truePairs ? double(bothPairs) / double(truePairs) : 1.0; }
};

// Adds the pairs of lines that share a paragraph, by the truth and by the
// groups found (lists of line indexes).
inline void countPairs(const QVector<int> &paragraphs, const QVector<QVector<int>> &groups, PairCounts &counts)
{
    QVector<int> found(paragraphs.size(), -1);
    for (int g = 0; g < groups.size(); ++g) {
        for (int line : groups.at(g)) {
            if (line >= 0 && line < found.size())
                found[line] = g;
        }
    }
    for (int i = 0; i < paragraphs.size(); ++i) {
        for (int j = i + 1; j < paragraphs.size(); ++j) {
            const bool same = paragraphs.at(i) == paragraphs.at(j);
            const bool grouped = found.at(i) >= 0 && found.at(i) == found.at(j);
            counts.truePairs += same;
            counts.foundPairs += grouped;
            counts.bothPairs += same && grouped;
        }
    }
}

} // namespace ZorOcrParagraphSamples
