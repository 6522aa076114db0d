#pragma once

// Test and benchmark helpers: text drawn with QPainter, and the detection +
// recognition chain run over it with one block per detected line.

#include "zorocrdet_p.h"
#include "zorocrrefine_p.h"
#include "zorocrimage_p.h"
#include "zorocrrec_p.h"
#include "zorocrmodels.h"
#include "zorocrobject.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace ZorOcrTestText {

struct Style
{
    QString family;
    int pixelSize = 32;
    QColor ink = Qt::black;
    QColor paper = Qt::white;
};

// One line of text per entry, stacked from the top left with generous spacing.
inline QImage render(const QStringList &lines, const Style &style, QSize size = QSize(1280, 720))
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(style.paper);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(style.family);
    font.setPixelSize(style.pixelSize);
    painter.setFont(font);
    painter.setPen(style.ink);
    const int step = style.pixelSize * 2;
    int y = step;
    for (const QString &line : lines) {
        painter.drawText(QPoint(40, y), line);
        y += step;
    }
    return image;
}

inline QString modelPath(const QString &fileName)
{
    return QDir(QStringLiteral(ZOR_TEST_MODEL_DIR)).filePath(fileName);
}

// A whole request's parameters with the shipped models.
inline ZorOcr::ZorOcrParams shippedModelParams()
{
    ZorOcr::ZorOcrParams params;
    const ZorOcr::ModelParams files = ZorOcr::getModelParams(QStringLiteral("zh-cn"));
    params.lang = QStringLiteral("zh-cn");
    params.detParams.modelPath = modelPath(files.detModelFileName);
    params.recParams.modelPath = modelPath(files.recModelFileName);
    return params;
}

// Detects, refines (as the runner does, per box; optional here) and
// recognises, with the language's models or `recModel`; the lines' texts
// from top to bottom.
inline QStringList readLines(const QImage &image, const QString &language = QStringLiteral("en-us"),
                             bool refine = true, const QString &recModel = QString())
{
    const cv::Mat mat = ZorOcr::toCVMat(image.convertToFormat(QImage::Format_RGB888));
    const ZorOcr::ModelParams files = ZorOcr::getModelParams(language);
    ZorOcr::DetParams det;
    det.modelPath = modelPath(files.detModelFileName);
    ZorOcr::TextBoxList boxes = refine ? ZorOcr::ZorOcrDetSplit(mat, det) : ZorOcr::ZorOcrDetSplitRaw(mat, det);
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const ZorOcr::TextBox &a, const ZorOcr::TextBox &b) { return a.at(0).y() < b.at(0).y(); });
    ZorOcr::TextBlockList list;
    list.lang = language;
    for (const ZorOcr::TextBox &box : boxes) {
        ZorOcr::TextBlock block;
        block.box = box;
        ZorOcr::TextLine line;
        line.box = box;
        block.textLines.append(line);
        list.blocks.append(block);
    }
    ZorOcr::RecParams rec;
    rec.modelPath = recModel.isEmpty() ? modelPath(files.recModelFileName) : recModel;
    ZorOcr::ZorOcrRec(mat, rec, list, {});
    QStringList texts;
    for (const ZorOcr::TextBlock &block : list.blocks) {
        for (const ZorOcr::TextLine &line : block.textLines)
            texts << line.text;
    }
    return texts;
}

} // namespace ZorOcrTestText
