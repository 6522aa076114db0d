#include "zorinpaint.h"

#include "texturesynth.h"
#include "zormodelrunner.h"

#include <QDebug>
#include <QPainter>

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace ZorInpaint {

namespace {

constexpr int kSmallBudget = 65536;
constexpr int kLargeBudget = 1048576;

cv::Mat greyMask(const QImage &mask)
{
    cv::Mat colour = qImageToCvMat(mask);
    cv::Mat grey;
    cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// The window along one axis: the box grown by the margin, shifted inwards
// where it would leave the image so that it keeps its length.
void windowSpan(int start, int length, int margin, int limit, int &low, int &high)
{
    low = start - margin;
    high = start + length + margin;
    if (low < 0)
        high += -low;
    if (high > limit) {
        low = std::max(low, 0) - (high - limit);
        high = limit;
    }
    low = std::max(low, 0);
}

// Fills each external outline of the mask, so holes inside count as covered.
cv::Mat filledOutlines(const cv::Mat &mask)
{
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    cv::Mat filled = cv::Mat::zeros(mask.size(), mask.type());
    cv::drawContours(filled, contours, -1, cv::Scalar(255), cv::FILLED, cv::LINE_8);
    return filled;
}

int ringKernelSide(int length)
{
    const int side = int(std::floor(0.3 * length)) | 1;
    return side < 10 ? 9 : side;
}

// The ring around the mask the fallback synthesis copies from.
cv::Mat ringSource(const cv::Mat &smallMask, const QSize &croppedSize)
{
    const cv::Mat kernel = cv::getStructuringElement(
        cv::MORPH_RECT, cv::Size(ringKernelSide(croppedSize.width()), ringKernelSide(croppedSize.height())));
    cv::Mat dilated;
    cv::dilate(smallMask, dilated, kernel);
    cv::Mat ring;
    cv::subtract(filledOutlines(dilated), filledOutlines(smallMask), ring);
    return ring;
}

TextureSynth::ImageBuffer bufferOver(cv::Mat &mat)
{
    TextureSynth::ImageBuffer buffer;
    buffer.data = mat.data;
    buffer.width = mat.cols;
    buffer.height = mat.rows;
    buffer.rowBytes = int(mat.step[0]);
    return buffer;
}

QImage finishAtInputSize(const QImage &image, const QImage &mask, const cv::Mat &result)
{
    if (result.cols == image.width() && result.rows == image.height())
        return cvMatToQImage(result);
    return cvMatToQImage(resizeBig(image, mask, result));
}

} // namespace

cv::Mat qImageToCvMat(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888).rgbSwapped();
    cv::Mat mat(rgb.height(), rgb.width(), CV_8UC3);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(mat.ptr(y), rgb.constScanLine(y), size_t(rgb.width()) * 3);
    return mat;
}

QImage cvMatToQImage(const cv::Mat &mat)
{
    if (mat.empty())
        return QImage();
    cv::Mat converted;
    QImage::Format format;
    switch (mat.type()) {
    case CV_8UC4:
        cv::cvtColor(mat, converted, cv::COLOR_BGRA2RGBA);
        format = QImage::Format_RGBA8888;
        break;
    case CV_8UC3:
        cv::cvtColor(mat, converted, cv::COLOR_BGR2RGB);
        format = QImage::Format_RGB888;
        break;
    case CV_8UC1:
        converted = mat;
        format = QImage::Format_Grayscale8;
        break;
    default:
        return QImage();
    }
    QImage out(converted.cols, converted.rows, format);
    const size_t rowBytes = converted.cols * converted.elemSize();
    for (int y = 0; y < converted.rows; ++y)
        std::memcpy(out.scanLine(y), converted.ptr(y), rowBytes);
    return out;
}

cv::Rect cropWindow(const cv::Rect &box, const cv::Size &imageSize)
{
    const double area = double(box.width) * box.height;
    const int factor = area < 8192 ? 16 : area < 16384 ? 8 : area < 32768 ? 6 : 4;
    const double sides = box.width + box.height;
    const int margin = int(std::floor((std::sqrt(sides * sides + 4.0 * (factor - 1) * area) - sides) / 4.0));
    int left, right, top, bottom;
    windowSpan(box.x, box.width, margin, imageSize.width, left, right);
    windowSpan(box.y, box.height, margin, imageSize.height, top, bottom);
    return cv::Rect(left, top, right - left, bottom - top) & cv::Rect(0, 0, imageSize.width, imageSize.height);
}

QImage Inpaint(const QImage &image, const QImage &mask, const InpaintParams &params)
{
    if (image.width() < 1 || image.height() < 1 || mask.width() < 1 || mask.height() < 1)
        return QImage();
    const cv::Mat source = qImageToCvMat(image);
    const cv::Mat grey = greyMask(mask);
    if (source.size() != grey.size())
        return QImage();
    std::vector<cv::Point> covered;
    cv::findNonZero(grey, covered);
    if (covered.empty())
        return QImage();
    const cv::Rect window = cropWindow(cv::boundingRect(covered), source.size());
    const QImage croppedImage = cvMatToQImage(source(window).clone());
    const QImage croppedMask = cvMatToQImage(grey(window).clone());

    QImage filled;
    switch (params.method) {
    case 0: filled = InpaintWithSynth(croppedImage, croppedMask, true, nullptr); break;
    case 1: filled = InpaintWithMiGan(croppedImage, croppedMask, params); break;
    case 2: {
        bool synthesized = false;
        filled = InpaintWithSynth(croppedImage, croppedMask, false, &synthesized);
        if (!synthesized)
            filled = InpaintWithMiGan(croppedImage, croppedMask, params);
        break;
    }
    default: break;
    }
    // A fill that did not happen must not pass for one: a transparent result
    // would leave the "erased" content visible.
    if (filled.isNull())
        return QImage();

    QImage output(image.size(), QImage::Format_RGBA8888);
    output.fill(Qt::transparent);
    {
        QPainter painter(&output);
        painter.drawImage(window.x, window.y, filled);
    }
    for (int y = 0; y < output.height(); ++y) {
        const uchar *maskRow = grey.ptr(y);
        auto *pixels = reinterpret_cast<quint32 *>(output.scanLine(y));
        for (int x = 0; x < output.width(); ++x) {
            if (!maskRow[x])
                pixels[x] = 0;
        }
    }
    return output;
}

std::pair<cv::Mat, cv::Mat> resizeSmall(const QImage &image, const QImage &mask, int largeBudget)
{
    cv::Mat picture = qImageToCvMat(image);
    cv::Mat grey = greyMask(mask);
    const double budget = largeBudget ? kLargeBudget : kSmallBudget;
    const double pixels = double(picture.rows) * picture.cols;
    if (pixels > budget) {
        const double scale = std::sqrt(budget / pixels);
        // A one-pixel-thin picture keeps its one row or column.
        const cv::Size size(std::max(1, int(std::floor(picture.cols * scale))),
                            std::max(1, int(std::floor(picture.rows * scale))));
        cv::resize(picture, picture, size, 0, 0, cv::INTER_LINEAR);
        cv::resize(grey, grey, size, 0, 0, cv::INTER_LINEAR);
    }
    return {picture, grey};
}

cv::Mat resizeBig(const QImage &image, const QImage &mask, const cv::Mat &small)
{
    const cv::Mat picture = qImageToCvMat(image);
    cv::Mat enlarged;
    cv::resize(small, enlarged, picture.size(), 0, 0, cv::INTER_LINEAR);
    cv::Mat blurred;
    cv::GaussianBlur(greyMask(mask), blurred, cv::Size(9, 9), 0);
    cv::Mat alpha;
    blurred.convertTo(alpha, CV_32F, 1.0 / 255.0);
    cv::cvtColor(alpha, alpha, cv::COLOR_GRAY2BGR);
    cv::Mat front;
    cv::Mat back;
    enlarged.convertTo(front, CV_32FC3);
    picture.convertTo(back, CV_32FC3);
    cv::Mat blended = front.mul(alpha) + back.mul(cv::Scalar::all(1.0) - alpha);
    cv::Mat out;
    blended.convertTo(out, CV_8UC3);
    return out;
}

QImage InpaintWithSynth(const QImage &image, const QImage &mask, bool allowFallback, bool *synthesized)
{
    if (synthesized)
        *synthesized = false;
    auto [small, smallMask] = resizeSmall(image, mask, 0);
    cv::threshold(smallMask, smallMask, 127, 255, cv::THRESH_BINARY);

    cv::Mat source = SolidFillDetector(small, smallMask).generateValidMask();
    if (source.empty() || cv::countNonZero(source) == 0) {
        if (!allowFallback)
            return QImage();
        source = ringSource(smallMask, mask.size());
        if (source.empty() || cv::countNonZero(source) == 0)
            return QImage();
    }

    cv::Mat work = small.isContinuous() ? small : small.clone();
    TextureSynth::ImageBuffer imageBuffer = bufferOver(work);
    TextureSynth::MaskBuffer targetBuffer = bufferOver(smallMask);
    TextureSynth::MaskBuffer sourceBuffer = bufferOver(source);
    TextureSynth::Parameters parameters;
    TextureSynth::setDefaultParams(&parameters);
    parameters.matchContextType = 2;
    parameters.mapWeight = 0.0;
    parameters.patchSize = 16;
    parameters.maxProbeCount = 500;
    const int cancel = 0;
    const int code = TextureSynth::imageSynth2(&imageBuffer, &targetBuffer, &sourceBuffer, TextureSynth::RGB,
                                               &parameters, nullptr, nullptr, &cancel);
    if (code != TextureSynth::Success) {
        qWarning().noquote() << "Image synthesis failed with error code:" << code;
        return QImage();
    }
    if (synthesized)
        *synthesized = true;
    return finishAtInputSize(image, mask, work.clone());
}

QImage InpaintWithMiGan(const QImage &image, const QImage &mask, const InpaintParams &params)
{
    if (!params.modelData || params.modelSize == 0)
        return QImage();
    try {
        auto [small, smallMask] = resizeSmall(image, mask, 1);
        cv::Mat known = 255 - smallMask;
        cv::Mat rgb;
        cv::cvtColor(small, rgb, cv::COLOR_BGR2RGB);
        const int rows = rgb.rows;
        const int cols = rgb.cols;
        const int plane = rows * cols;
        QVector<quint8> imageData(3 * plane);
        QVector<quint8> maskData(plane);
        for (int y = 0; y < rows; ++y) {
            const uchar *pixel = rgb.ptr(y);
            const uchar *maskRow = known.ptr(y);
            for (int x = 0; x < cols; ++x) {
                for (int c = 0; c < 3; ++c)
                    imageData[c * plane + y * cols + x] = pixel[3 * x + c];
                maskData[y * cols + x] = maskRow[x];
            }
        }
        ZorModelTensor inputs;
        inputs.addData({1, 3, rows, cols}, imageData);
        inputs.addData({1, 1, rows, cols}, maskData);
        ZorModelRunner::Params run;
        run.modelData = QByteArray(reinterpret_cast<const char *>(params.modelData), int(params.modelSize));
        run.modelPath = QStringLiteral("ZorInpaint");
        run.inputTensors = {inputs};
        const ZorModelRunner::Result result = ZorModelRunner::getInstance()->inference(run);
        if (result.outputTensors.isEmpty())
            return QImage();
        QVector<qint64> shape;
        QVector<quint8> data;
        result.outputTensors.first().getUInt8Data(0, shape, data);
        if (shape != QVector<qint64>{1, 3, rows, cols} || data.size() != 3 * plane)
            return QImage();
        cv::Mat out(rows, cols, CV_8UC3);
        for (int y = 0; y < rows; ++y) {
            uchar *pixel = out.ptr(y);
            for (int x = 0; x < cols; ++x) {
                // Planes are red, green, blue; the matrix is blue, green, red.
                for (int c = 0; c < 3; ++c)
                    pixel[3 * x + 2 - c] = data[c * plane + y * cols + x];
            }
        }
        return finishAtInputSize(image, mask, out);
    } catch (const std::exception &error) {
        qWarning().noquote() << "Standard Exception in MiGan:" << error.what();
    } catch (...) {
        qWarning().noquote() << "Unknown exception in MiGan";
    }
    return QImage();
}

} // namespace ZorInpaint
