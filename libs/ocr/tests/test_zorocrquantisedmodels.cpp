// The 8-bit models the build makes with scripts/quantize-ocr-model.py find
// and read the lines the float models find and read, the script writes the
// same bytes on every run, the committed calibration ranges are the ones the
// build's calibration measures, and a detection model quantised only from a
// later layer on keeps closer to the float model.

#include "zorocrdet_p.h"
#include "zorocrimage_p.h"
#include "zorocrmodelfiles_p.h"
#include "zorocrtesttext.h"
#include "zorocrtestthreads.h"
#include "zormodelrunner.h"
#include "zortesttime.h"

#include <QtTest>

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr char kDetSource[] = "ch_PP-OCRv4_det_infer.onnx";
constexpr char kRecSource[] = "ch_PP-OCRv4_rec_infer.onnx";

// The options CMakeLists.txt quantises each model with.
QStringList buildOptions(const QString &source)
{
    return source == QLatin1String(kRecSource) ? QStringList{ QStringLiteral("--float-from"), QStringLiteral("AveragePool"),
                                                             QStringLiteral("--quantise-from"), QStringLiteral("p2o.Conv.1") }
                                               : QStringList{};
}

struct Page
{
    QString family;
    int pixelSize = 0;
    QColor background, text;
    QStringList lines;
};

QImage render(const Page &page)
{
    QImage image(960, 544, QImage::Format_RGB888);
    image.fill(page.background);
    QPainter painter(&image);
    QFont font(page.family);
    font.setPixelSize(page.pixelSize);
    painter.setFont(font);
    painter.setPen(page.text);
    int y = 24;
    for (const QString &line : page.lines) {
        painter.drawText(QPoint(32 + (y % 3) * 40, y + QFontMetrics(font).ascent()), line);
        y += QFontMetrics(font).height() * 2;
    }
    return image;
}

QString fromDir(const char *dir, const QString &name)
{
    return QDir(QString::fromUtf8(dir)).filePath(name);
}

QVector<float> probabilityMap(const QString &model, const QImage &image)
{
    cv::Mat pixels;
    ZorOcr::toCVMat(image).convertTo(pixels, CV_32FC3, 1.0 / 255.0);
    cv::subtract(pixels, cv::Scalar(0.485, 0.456, 0.406), pixels);
    cv::divide(pixels, cv::Scalar(0.229, 0.224, 0.225), pixels);
    QVector<float> data;
    ZorOcr::ConvertImageToCHW(pixels, data);
    ZorModelRunner::Params params;
    params.modelPath = model;
    params.singleThreaded = true;
    params.inputTensors.append(ZorModelTensor());
    params.inputTensors.first().addData({ 1, 3, image.height(), image.width() }, data);
    const ZorModelRunner::Result result = ZorModelRunner::getInstance()->inference(params);
    QVector<qint64> shape;
    QVector<float> out;
    result.outputTensors.value(0).getFloatData(0, shape, out);
    return out;
}

double overlap(const QRectF &a, const QRectF &b)
{
    const QRectF both = a.intersected(b);
    const double shared = both.isValid() ? both.width() * both.height() : 0.0;
    return shared / (a.width() * a.height() + b.width() * b.height() - shared);
}

struct Range
{
    QString name;
    double lo = 0, hi = 0;
};

QVector<Range> readRanges(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QVector<Range> ranges;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() == 3 && !line.startsWith(QLatin1Char('#')))
            ranges.append({ parts.at(0), parts.at(1).toDouble(), parts.at(2).toDouble() });
    }
    return ranges;
}

// Runs a program; empty on success, else what went wrong.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(zorTestCeiling(120000)) || process.exitCode() != 0)
        return QByteArray("failed: ") + process.readAllStandardError();
    return {};
}

QByteArray quantise(const QString &output, const QString &ranges, const QStringList &options = {},
                    const QString &source = QString::fromLatin1(kDetSource))
{
    const QByteArray error =
        run(QStringLiteral("/usr/bin/python3"), QStringList{ QStringLiteral(ZOR_OCR_QUANTIZE_SCRIPT), QStringLiteral("quantize"),
                                                             fromDir(ZOR_OCR_FUSED_MODEL_DIR, source), ranges, output }
                                                    + options);
    if (!error.isEmpty())
        return error;
    QFile file(output);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

QString committedRanges(const QString &source = QString::fromLatin1(kDetSource))
{
    return fromDir(ZOR_OCR_COMMITTED_RANGES_DIR, source + ".ranges");
}

// Pixels of `image` on the other side of the box threshold in `model`'s map than in the float model's.
int differingPixels(const QString &model, const QImage &image)
{
    const QVector<float> before = probabilityMap(fromDir(ZOR_OCR_FUSED_MODEL_DIR, kDetSource), image);
    const QVector<float> after = probabilityMap(model, image);
    int differing = 0;
    for (int i = 0; i < std::min(before.size(), after.size()); ++i)
        differing += (before.at(i) > 0.3f) != (after.at(i) > 0.3f);
    return differing + std::abs(before.size() - after.size());
}

} // namespace

class TestZorOcrQuantisedModels : public QObject
{
    Q_OBJECT
private slots:
    void detectionFindsTheSameLines_data();
    void detectionFindsTheSameLines();
    void recognitionReadsTheSameText_data();
    void recognitionReadsTheSameText();
    void scriptIsDeterministic_data();
    void scriptIsDeterministic();
    void committedRangesAreTheMeasuredOnes_data();
    void committedRangesAreTheMeasuredOnes();
    void floatFirstLayersKeepCloserToTheFloatMap();
};

void TestZorOcrQuantisedModels::detectionFindsTheSameLines_data()
{
    QTest::addColumn<Page>("page");
    QTest::newRow("English, dark on light")
        << Page{ QStringLiteral("DejaVu Sans"), 18, QColor(250, 250, 248), QColor(20, 20, 30),
                 { QStringLiteral("Save the capture to Pictures"), QStringLiteral("Pinned windows stay on top"),
                   QStringLiteral("Invoice 40417: $1,299.00"), QStringLiteral("OK   Cancel   Apply") } };
    QTest::newRow("Chinese and English")
        << Page{ QStringLiteral("Noto Sans CJK SC"), 22, QColor(255, 255, 255), QColor(0, 0, 0),
                 { QString::fromUtf8("屏幕截图已保存 Screenshot saved"), QString::fromUtf8("设置 Settings 快捷键"),
                   QString::fromUtf8("文字识别结果：共 12 行") } };
    QTest::newRow("light on dark, small serif")
        << Page{ QStringLiteral("DejaVu Serif"), 13, QColor(32, 33, 36), QColor(220, 220, 220),
                 { QStringLiteral("In 1998 the committee published its third report"),
                   QStringLiteral("which argued that the second survey had missed"),
                   QStringLiteral("most of the smaller villages along the coast."),
                   QStringLiteral("2026-12-19 14:05  1280 x 720  98.6 %") } };
}

Q_DECLARE_METATYPE(Page)

void TestZorOcrQuantisedModels::detectionFindsTheSameLines()
{
    QFETCH(Page, page);
    const QImage image = render(page);

    // The maps agree where the box threshold decides. The text kernels are a
    // few pixels high, so their edges move across it: up to 44 % of the text
    // pixels on these pages, while a broken model differs everywhere.
    const QVector<float> before = probabilityMap(fromDir(ZOR_OCR_FUSED_MODEL_DIR, kDetSource), image);
    const QVector<float> after = probabilityMap(fromDir(ZOR_OCR_INT8_MODEL_DIR, kDetSource), image);
    QCOMPARE(after.size(), before.size());
    int text = 0, differing = 0;
    for (int i = 0; i < before.size(); ++i) {
        text += before.at(i) > 0.3f;
        differing += (before.at(i) > 0.3f) != (after.at(i) > 0.3f);
    }
    qInfo() << "pixels on the other side of the threshold:" << differing << "of" << text << "text pixels";
    QVERIFY(text > 1000);
    QVERIFY2(differing < text / 2, qPrintable(QStringLiteral("%1 of %2").arg(differing).arg(text)));

    // The packed models the engine reads find the same boxes, each over the
    // whole page in one run (with more threads the page is read in tiles).
    // Without VNNI the 8-bit sums saturate and some edges move further.
    if (!ZorOcr::cpuHasVnni())
        QSKIP("8-bit sums are exact only with VNNI");
    const ZorOcrTestThreads::ThreadLimit oneThread(1);
    ZorOcr::DetParams params;
    params.modelPath = ZorOcrTestText::modelPath(QString::fromLatin1(ZorOcr::kDetModelFile));
    const ZorOcr::TextBoxList floatBoxes = ZorOcr::ZorOcrDetSplitRaw(ZorOcr::toCVMat(image), params);
    params.modelPath = ZorOcrTestText::modelPath(QString::fromLatin1(ZorOcr::kInt8DetModelFile));
    const ZorOcr::TextBoxList boxes = ZorOcr::ZorOcrDetSplitRaw(ZorOcr::toCVMat(image), params);
    QVERIFY(!floatBoxes.isEmpty());
    QCOMPARE(boxes.size(), floatBoxes.size());
    for (const ZorOcr::TextBox &box : boxes) {
        double best = 0.0;
        for (const ZorOcr::TextBox &other : floatBoxes)
            best = std::max(best, overlap(QPolygonF(box).boundingRect(), QPolygonF(other).boundingRect()));
        // An edge may move a pixel between processors' 8-bit kernels (an
        // overlap of 0.796 seen on an AMD EPYC with VNNI).
        QVERIFY2(best > 0.75, qPrintable(QStringLiteral("box at %1: overlap %2")
                                            .arg(QPolygonF(box).boundingRect().top())
                                            .arg(best)));
    }
}

void TestZorOcrQuantisedModels::recognitionReadsTheSameText_data()
{
    detectionFindsTheSameLines_data();
    // Mixed lines of a settings window, light on dark and dark on light: the
    // first convolution reads raw pixels, and in 8 bits it lost strokes here.
    const QStringList settings{ QString::fromUtf8("设置 Settings"), QString::fromUtf8("保存截图 Save screenshot"),
                                QString::fromUtf8("快捷键 Ctrl+Shift+A"), QString::fromUtf8("语言 Language: 中文"),
                                QString::fromUtf8("确定 OK 取消 Cancel") };
    const QStringList recording{ QString::fromUtf8("录屏 Screen recording"), QString::fromUtf8("麦克风 Microphone 开"),
                                 QString::fromUtf8("帧率 30 fps"), QString::fromUtf8("开始录制 Start"),
                                 QString::fromUtf8("停止 Stop") };
    const QStringList pins{ QString::fromUtf8("贴图 Pin to screen"), QString::fromUtf8("透明度 Opacity 80%"),
                            QString::fromUtf8("旋转 Rotate 90°"), QString::fromUtf8("关闭所有贴图"),
                            QString::fromUtf8("版本 Version 3.14") };
    for (int pixelSize : { 18, 22, 26, 30 }) {
        QTest::addRow("mixed settings, light on dark, %d px", pixelSize)
            << Page{ QStringLiteral("Noto Sans CJK SC"), pixelSize, QColor(38, 40, 46), QColor(230, 230, 230), settings };
        QTest::addRow("mixed recording, light on dark, %d px", pixelSize)
            << Page{ QStringLiteral("Noto Sans CJK SC"), pixelSize, QColor(38, 40, 46), QColor(230, 230, 230), recording };
        QTest::addRow("mixed pins, dark on light, %d px", pixelSize)
            << Page{ QStringLiteral("Noto Sans CJK SC"), pixelSize, QColor(250, 250, 250), QColor(20, 20, 20), pins };
    }
}

void TestZorOcrQuantisedModels::recognitionReadsTheSameText()
{
    QFETCH(Page, page);
    const QImage image = render(page);

    // The float model alone in a folder: recognition reads it as it is.
    QTemporaryDir floatOnly;
    QVERIFY(floatOnly.isValid());
    const QString floatModel = floatOnly.filePath(QString::fromLatin1(ZorOcr::kDefaultRecModelFile));
    QVERIFY(QFile::link(ZorOcrTestText::modelPath(QString::fromLatin1(ZorOcr::kDefaultRecModelFile)), floatModel));
    QCOMPARE(ZorOcr::runnableRecModelPath(floatModel), floatModel);

    const ZorOcrTestThreads::ThreadLimit oneThread(1);
    const QString language = QStringLiteral("zh-cn");
    const QStringList before = ZorOcrTestText::readLines(image, language, true, floatModel);
    const QStringList after = ZorOcrTestText::readLines(
        image, language, true, ZorOcrTestText::modelPath(QString::fromLatin1(ZorOcr::kInt8RecModelFile)));
    qInfo() << "float:" << before;
    qInfo() << "8-bit:" << after;
    QCOMPARE(before.size(), page.lines.size());
    // The same characters; a space may come or go where a gap is about as
    // wide as the models' threshold for one (after "40417:", between
    // Chinese and Latin).
    auto withoutSpaces = [](QStringList lines) {
        for (QString &line : lines)
            line.remove(QLatin1Char(' '));
        return lines;
    };
    QCOMPARE(withoutSpaces(after), withoutSpaces(before));
}

void TestZorOcrQuantisedModels::scriptIsDeterministic_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("detection") << QString::fromLatin1(kDetSource);
    QTest::newRow("recognition") << QString::fromLatin1(kRecSource);
}

void TestZorOcrQuantisedModels::scriptIsDeterministic()
{
    QFETCH(QString, source);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray first =
        quantise(dir.filePath(QStringLiteral("first.onnx")), committedRanges(source), buildOptions(source), source);
    const QByteArray second =
        quantise(dir.filePath(QStringLiteral("second.onnx")), committedRanges(source), buildOptions(source), source);
    QVERIFY2(first.size() > 100000, first.constData());
    QVERIFY(first == second);
    QFile built(fromDir(ZOR_OCR_INT8_MODEL_DIR, source));
    QVERIFY(built.open(QIODevice::ReadOnly));
    QVERIFY(built.readAll() == first);
}

void TestZorOcrQuantisedModels::committedRangesAreTheMeasuredOnes_data()
{
    scriptIsDeterministic_data();
}

void TestZorOcrQuantisedModels::committedRangesAreTheMeasuredOnes()
{
    QFETCH(QString, source);
    const QString name = source + QStringLiteral(".ranges");
    const QVector<Range> committed = readRanges(fromDir(ZOR_OCR_COMMITTED_RANGES_DIR, name));
    const QVector<Range> measured = readRanges(fromDir(ZOR_OCR_CALIBRATION_DIR, name));
    QVERIFY(committed.size() > 100);
    QCOMPARE(measured.size(), committed.size());
    for (int i = 0; i < committed.size(); ++i) {
        const Range &c = committed.at(i), &m = measured.at(i);
        QCOMPARE(m.name, c.name);
        // Float kernels differ a little between processors; a range may not.
        const double slack = 0.01 * (c.hi - c.lo) + 1e-6;
        QVERIFY2(std::fabs(m.lo - c.lo) <= slack && std::fabs(m.hi - c.hi) <= slack,
                 qPrintable(QStringLiteral("%1: measured %2..%3, committed %4..%5")
                                .arg(c.name).arg(m.lo).arg(m.hi).arg(c.lo).arg(c.hi)));
    }
}

void TestZorOcrQuantisedModels::floatFirstLayersKeepCloserToTheFloatMap()
{
    // Folded batch norms and float layers up to the third block: the map's
    // edges, which the boxes come from, move less than with every layer in
    // 8 bits.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList options{ QStringLiteral("--fold-batch-norms"), QStringLiteral("--quantise-from"),
                               QStringLiteral("zor_hswish_148") };
    const QString probe = dir.filePath(QStringLiteral("probe.onnx"));
    const QString ranges = dir.filePath(QStringLiteral("ranges.txt"));
    const QString model = dir.filePath(QStringLiteral("later.onnx"));
    QByteArray error = run(QStringLiteral("/usr/bin/python3"),
                           QStringList{ QStringLiteral(ZOR_OCR_QUANTIZE_SCRIPT), QStringLiteral("probe"),
                                        fromDir(ZOR_OCR_FUSED_MODEL_DIR, kDetSource), probe }
                               + options);
    QVERIFY2(error.isEmpty(), error.constData());
    error = run(QStringLiteral(ZOR_OCR_CALIBRATE_TOOL), { probe, QStringLiteral("det"), ranges });
    QVERIFY2(error.isEmpty(), error.constData());
    QVERIFY(readRanges(ranges).size() > 100);
    const QByteArray bytes = quantise(model, ranges, options);
    QVERIFY2(bytes.size() > 100000, bytes.constData());

    // An unknown first node is an error, not a model quantised throughout.
    QVERIFY(quantise(dir.filePath(QStringLiteral("none.onnx")), committedRanges(),
                     { QStringLiteral("--quantise-from"), QStringLiteral("no_such_node") })
                .startsWith("failed: "));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.onnx"))));

    int later = 0, all = 0;
    for (const Page &page : { Page{ QStringLiteral("DejaVu Sans"), 18, QColor(250, 250, 248), QColor(20, 20, 30),
                                    { QStringLiteral("Save the capture to Pictures"),
                                      QStringLiteral("Invoice 40417: $1,299.00"), QStringLiteral("OK   Cancel   Apply") } },
                              Page{ QStringLiteral("Noto Sans CJK SC"), 22, QColor(255, 255, 255), QColor(0, 0, 0),
                                    { QString::fromUtf8("保存截图 Save screenshot"), QString::fromUtf8("设置 Settings 快捷键") } } }) {
        const QImage image = render(page);
        later += differingPixels(model, image);
        all += differingPixels(fromDir(ZOR_OCR_INT8_MODEL_DIR, kDetSource), image);
    }
    qInfo() << "pixels on the other side of the threshold: quantised from the third block" << later << "all layers" << all;
    QVERIFY2(later < all * 3 / 4, qPrintable(QStringLiteral("%1 against %2").arg(later).arg(all)));
}

QTEST_MAIN(TestZorOcrQuantisedModels)
#include "test_zorocrquantisedmodels.moc"
