// The mosaic tool's costs on a 2560x1440 capture-like scene:
//  (a) the mosaic and blur brushes of a focused item (the whole scene, as
//      while the user draws) against a plain QGraphicsScene::render of the
//      same area, measured in the same run;
//  (b) smart erase (texture synthesis at its 65536-pixel budget) with a
//      stroke mask over 15 % of a 256x256 window, against OpenCV's Telea
//      inpainting (radius 3) of the same input.
// Medians of repeated runs and their ratios are printed.
// Run it pinned: taskset -c 6,7 build/benchmarks/bench_mosaic

#include "trigergraphicscene.h"
#include "benchmedian.h"
#include "zorinpaint.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QPainter>

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kWidth = 2560;
constexpr int kHeight = 1440;

QImage captureLikePicture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(246, 247, 249));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, kWidth, 40), QColor(45, 62, 80));
    painter.fillRect(QRect(0, 40, 300, kHeight - 40), QColor(232, 236, 240));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    painter.setFont(font);
    for (int row = 0; row < 60; ++row) {
        painter.setPen(row % 7 ? QColor(35, 35, 35) : QColor(20, 90, 200));
        painter.drawText(QPointF(330, 80 + row * 22),
                         QStringLiteral("Message %1: the quarterly numbers are attached, see 4111-1111-%2")
                             .arg(row)
                             .arg(1000 + row * 37));
    }
    for (int i = 0; i < 40; ++i)
        painter.fillRect(QRect(1800 + (i % 5) * 140, 120 + (i / 5) * 150, 120, 120), QColor::fromHsv(i * 9, 150, 210));
    return image;
}

void brushes(TrigerGraphicScene &scene)
{
    const QRectF area(0, 0, kWidth, kHeight);
    volatile qint64 sink = 0;
    const double render = medianMs(15, [&] {
        QPixmap pixmap(kWidth, kHeight);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        scene.render(&painter, area, area);
        painter.end();
        sink = sink + pixmap.cacheKey();
    });
    const double mosaic = medianMs(15, [&] { sink = sink + scene.getMosaicBrush(5, 65536.5, QRectF()).style(); });
    const double blur = medianMs(15, [&] { sink = sink + scene.getBlurBrush(10, 65536.5, QRectF()).style(); });
    std::printf("(a) plain render %.1f ms, mosaic brush %.1f ms (%.2fx, target <= 1.3x), "
                "blur brush %.1f ms (%.2fx, target <= 2x)\n",
                render, mosaic, mosaic / render, blur, blur / render);
}

// Strokes across text lines until 15 % of the window is covered.
QImage strokeMask(const QSize &size)
{
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setPen(QPen(Qt::white, 9, Qt::SolidLine, Qt::RoundCap));
    const int target = size.width() * size.height() * 15 / 100;
    for (int y = 20;; y += 22) {
        painter.drawLine(QPointF(30, y), QPointF(size.width() - 30, y));
        painter.end();
        int covered = 0;
        for (int row = 0; row < mask.height(); ++row) {
            const uchar *line = mask.constScanLine(row);
            for (int x = 0; x < mask.width(); ++x)
                covered += line[x] ? 1 : 0;
        }
        if (covered >= target || y > size.height())
            return mask;
        painter.begin(&mask);
        painter.setPen(QPen(Qt::white, 9, Qt::SolidLine, Qt::RoundCap));
    }
}

void smartErase(const QImage &picture, const QPoint &at, const char *label)
{
    const QImage window = picture.copy(QRect(at, QSize(256, 256))).convertToFormat(QImage::Format_RGB888);
    const QImage mask = strokeMask(window.size());
    const cv::Mat bgr = ZorInpaint::qImageToCvMat(window);
    cv::Mat grey(mask.height(), mask.width(), CV_8UC1);
    for (int y = 0; y < mask.height(); ++y)
        std::memcpy(grey.ptr(y), mask.constScanLine(y), size_t(mask.width()));
    volatile int sink = 0;
    const double ours = medianMs(11, [&] { sink = sink + ZorInpaint::InpaintWithSynth(window, mask, true, nullptr).width(); });
    const double telea = medianMs(11, [&] {
        cv::Mat out;
        cv::inpaint(bgr, grey, out, 3, cv::INPAINT_TELEA);
        sink = sink + out.cols;
    });
    std::printf("(b) %s: smart erase %.1f ms, cv::inpaint Telea %.1f ms (%.1fx, target <= 20x)\n", label, ours, telea,
                ours / telea);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QImage picture = captureLikePicture();
    QGraphicsView view;
    TrigerGraphicScene scene(false, &view);
    scene.setSceneRect(0, 0, kWidth, kHeight);
    scene.setProperty("SceneRect", QRectF(0, 0, kWidth, kHeight));
    scene.addPixmap(QPixmap::fromImage(picture))->setZValue(-1);
    brushes(scene);
    smartErase(picture, QPoint(330, 60), "text on a plain background");
    smartErase(picture, QPoint(1790, 110), "coloured tiles");
    return 0;
}
