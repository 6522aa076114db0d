// The models the build rewrites with scripts/fuse-ocr-model.py give what the
// models they come from give, up to float rounding, on a rendered page and
// on line crops of several widths.

#include "zorocrimage_p.h"
#include "zormodelrunner.h"

#include <QtTest>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

QVector<float> run(const QString &model, const QVector<qint64> &shape, const QVector<float> &input)
{
    ZorModelRunner::Params params;
    params.modelPath = model;
    params.singleThreaded = true;
    params.inputTensors.append(ZorModelTensor());
    params.inputTensors.first().addData(shape, input);
    const ZorModelRunner::Result result = ZorModelRunner::getInstance()->inference(params);
    QVector<qint64> outShape;
    QVector<float> out;
    result.outputTensors.value(0).getFloatData(0, outShape, out);
    return out;
}

float largestDifference(const QVector<float> &a, const QVector<float> &b)
{
    float most = 0.0f;
    for (int i = 0; i < a.size(); ++i)
        most = std::max(most, std::fabs(a.at(i) - b.at(i)));
    return most;
}

QImage textPicture(int width, int height, int pixelSize, const QString &text)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(250, 250, 248));
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 30));
    painter.drawText(image.rect().adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text);
    return image;
}

// CHW floats of a picture, normalised as the engine does for `model`.
QVector<float> input(const QImage &image, bool detection)
{
    cv::Mat pixels;
    ZorOcr::toCVMat(image).convertTo(pixels, CV_32FC3, 1.0 / 255.0);
    if (detection) {
        cv::subtract(pixels, cv::Scalar(0.485, 0.456, 0.406), pixels);
        cv::divide(pixels, cv::Scalar(0.229, 0.224, 0.225), pixels);
    } else {
        cv::subtract(pixels, cv::Scalar::all(0.5), pixels);
    }
    QVector<float> data;
    ZorOcr::ConvertImageToCHW(pixels, data);
    return data;
}

QString source(const char *name)
{
    return QDir(QStringLiteral(ZOR_OCR_SOURCE_MODEL_DIR)).filePath(QLatin1String(name));
}

QString fused(const char *name)
{
    return QDir(QStringLiteral(ZOR_OCR_FUSED_MODEL_DIR)).filePath(QLatin1String(name));
}

} // namespace

class TestZorOcrFusedModels : public QObject
{
    Q_OBJECT
private slots:
    void detectionMapIsTheSame();
    void recognitionIsTheSame_data();
    void recognitionIsTheSame();
};

void TestZorOcrFusedModels::detectionMapIsTheSame()
{
    const QImage page = textPicture(640, 320, 20, QStringLiteral("Pinned windows stay above the others while the "
                                                                 "capture keeps its toolbar beside the selection."));
    const QVector<float> data = input(page, true);
    const QVector<qint64> shape{ 1, 3, page.height(), page.width() };
    const QVector<float> before = run(source("ch_PP-OCRv4_det_infer.onnx"), shape, data);
    const QVector<float> after = run(fused("ch_PP-OCRv4_det_infer.onnx"), shape, data);
    QCOMPARE(after.size(), before.size());
    QCOMPARE(before.size(), page.width() * page.height());
    QVERIFY2(*std::max_element(before.cbegin(), before.cend()) > 0.9f, "the page has text");
    // Probabilities: a threshold of 0.3 decides, a rounding step of the 8-bit map is 0.004.
    qInfo() << "largest difference" << largestDifference(before, after);
    QVERIFY2(largestDifference(before, after) < 2e-3f, qPrintable(QString::number(largestDifference(before, after))));
}

void TestZorOcrFusedModels::recognitionIsTheSame_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("short") << 96;
    QTest::newRow("a line") << 480;
    QTest::newRow("a long line") << 1600;
}

void TestZorOcrFusedModels::recognitionIsTheSame()
{
    QFETCH(int, width);
    const QImage line = textPicture(width, 48, 30, QStringLiteral("Capture 12 pinned windows, then save them all to Pictures"));
    const QVector<float> data = input(line, false);
    const QVector<qint64> shape{ 1, 3, 48, width };
    const QVector<float> before = run(source("ch_PP-OCRv4_rec_infer.onnx"), shape, data);
    const QVector<float> after = run(fused("ch_PP-OCRv4_rec_infer.onnx"), shape, data);
    QCOMPARE(after.size(), before.size());
    QVERIFY(!before.isEmpty());
    qInfo() << "largest difference" << largestDifference(before, after);
    QVERIFY2(largestDifference(before, after) < 2e-3f, qPrintable(QString::number(largestDifference(before, after))));
}

QTEST_MAIN(TestZorOcrFusedModels)
#include "test_zorocrfusedmodels.moc"
