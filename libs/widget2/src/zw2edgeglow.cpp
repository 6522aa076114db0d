#include "zw2edgeglow_p.h"

#include "zoropencvlibraries.h"

#include <QCoreApplication>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace ZorWidget2 {
namespace Internal {

QImage DetectImageEdges(const QImage &image)
{
    if (image.isNull()
        || !ZorOpenCvLibraries::ensureOnce(QCoreApplication::translate("ZorWidget2", "Drawing the edge glow")))
        return QImage();
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const cv::Mat source(rgba.height(), rgba.width(), CV_8UC4, const_cast<uchar *>(rgba.constBits()),
                         size_t(rgba.bytesPerLine()));
    cv::Mat gray;
    cv::cvtColor(source, gray, cv::COLOR_RGBA2GRAY);
    // The alpha outline counts as an edge too: a shape on a transparent
    // background is found even where its colour matches the background.
    cv::Mat alpha;
    cv::extractChannel(source, alpha, 3);
    cv::Mat combined;
    cv::max(gray, alpha / 2, combined);
    cv::Mat dx, dy, magnitude;
    cv::Sobel(combined, dx, CV_32F, 1, 0, 3);
    cv::Sobel(combined, dy, CV_32F, 0, 1, 3);
    cv::magnitude(dx, dy, magnitude);
    double maximum = 0;
    cv::minMaxLoc(magnitude, nullptr, &maximum);
    QImage edges(image.width(), image.height(), QImage::Format_Grayscale8);
    cv::Mat out(edges.height(), edges.width(), CV_8UC1, edges.bits(), size_t(edges.bytesPerLine()));
    if (maximum <= 0)
        out.setTo(0);
    else
        magnitude.convertTo(out, CV_8U, 255.0 / maximum);
    return edges;
}

QImage CreateEdgeGlowMask(const QImage &edges, double threshold, double strength, double radius)
{
    if (edges.isNull())
        return QImage();
    const QImage gray = edges.convertToFormat(QImage::Format_Grayscale8);
    const cv::Mat source(gray.height(), gray.width(), CV_8UC1, const_cast<uchar *>(gray.constBits()),
                         size_t(gray.bytesPerLine()));
    cv::Mat intensity;
    source.convertTo(intensity, CV_32F, 1.0 / 255);
    cv::threshold(intensity, intensity, qBound(0.0, threshold, 1.0), 0, cv::THRESH_TOZERO);
    intensity *= qMax(0.0, strength);
    if (radius > 0) {
        cv::Mat glow;
        cv::GaussianBlur(intensity, glow, cv::Size(), radius);
        // Keep the edge itself at full strength inside its own glow.
        cv::max(glow * 2, intensity, intensity);
    }
    cv::threshold(intensity, intensity, 1.0, 1.0, cv::THRESH_TRUNC);
    cv::Mat alpha;
    intensity.convertTo(alpha, CV_8U, 255);
    QImage mask(gray.width(), gray.height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < mask.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(mask.scanLine(y));
        const uchar *a = alpha.ptr<uchar>(y);
        for (int x = 0; x < mask.width(); ++x)
            line[x] = qRgba(a[x], a[x], a[x], a[x]);
    }
    return mask;
}

} // namespace Internal
} // namespace ZorWidget2
