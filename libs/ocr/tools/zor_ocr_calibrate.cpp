// Calibration of the 8-bit OCR models: runs a probe model (the float model
// with the tensors to quantise as extra outputs, from
// scripts/quantize-ocr-model.py) over text it renders itself, in the input
// form the engine gives the model, and writes each tensor's range.
//
//   zor_ocr_calibrate <probe.onnx> rec|det <ranges.txt>
//
// The text is rendered offscreen: English, Chinese, digits and UI words in
// the Debian fonts, at several sizes, dark on light and light on dark.

#include "zorsavefile.h"

#include <onnxruntime_cxx_api.h>

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRecHeight = 48;
constexpr int kDetPages = 48;

// A small deterministic generator: the same inputs on every machine.
class Sequence
{
public:
    int below(int n)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((m_state >> 33) % std::uint64_t(n));
    }

private:
    std::uint64_t m_state = 0x5eed;
};

const QStringList &texts()
{
    static const QStringList list{
        QStringLiteral("Save the capture to Pictures"),
        QStringLiteral("Pinned windows stay above the others"),
        QStringLiteral("File  Edit  View  Tools  Help"),
        QStringLiteral("Copy text (Ctrl+Shift+C)"),
        QStringLiteral("The quick brown fox jumps over the lazy dog."),
        QStringLiteral("Settings > General > Startup"),
        QStringLiteral("2026-12-19 14:05:33  1280 x 720  98.6 %"),
        QStringLiteral("Invoice #40417: $1,299.00 due 31/01"),
        QStringLiteral("0123456789 +-*/=()[]{}<>"),
        QStringLiteral("OK"),
        QStringLiteral("Cancel"),
        QStringLiteral("Apply changes and restart now?"),
        QStringLiteral("https://example.org/docs/screen-capture"),
        QStringLiteral("In 1998 the committee published its third report, which argued"),
        QStringLiteral("屏幕截图已保存到图片文件夹"),
        QStringLiteral("设置 常规 启动 快捷键 关于"),
        QStringLiteral("文字识别结果：共 12 行，用时 0.8 秒"),
        QStringLiteral("固定窗口始终显示在其他窗口之上"),
        QStringLiteral("复制文本 (Ctrl+C) 和 保存为 PNG"),
        QStringLiteral("今天天气很好，我们一起去公园散步吧。"),
        QStringLiteral("版本 3.2.1 更新日志：修复了若干问题"),
        QStringLiteral("Mixed 中文 and English 文本 42"),
    };
    return list;
}

const QStringList &families()
{
    static const QStringList list{ QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"),
                                   QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans"),
                                   QStringLiteral("Noto Serif"), QStringLiteral("Noto Sans CJK SC") };
    return list;
}

struct Colours
{
    QColor background, text;
};

Colours colours(Sequence &sequence)
{
    static const std::vector<Colours> list{
        { QColor(255, 255, 255), QColor(0, 0, 0) },     { QColor(246, 246, 244), QColor(40, 40, 48) },
        { QColor(30, 30, 34), QColor(230, 230, 230) },  { QColor(0, 120, 215), QColor(255, 255, 255) },
        { QColor(232, 240, 254), QColor(90, 90, 90) },  { QColor(60, 63, 65), QColor(169, 183, 198) },
    };
    return list[size_t(sequence.below(int(list.size())))];
}

QFont font(const QString &family, int pixelSize, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// One text line as the engine crops it: a little margin, scaled to the model's height.
QImage recLine(Sequence &sequence, const QString &text)
{
    const QFont f = font(families().at(sequence.below(families().size())), 12 + sequence.below(30),
                         sequence.below(4) == 0);
    const QFontMetrics metrics(f);
    const int margin = 2 + sequence.below(6);
    const int width = std::max(8, metrics.horizontalAdvance(text)) + 2 * margin;
    const int height = metrics.height() + 2 * margin;
    const Colours c = colours(sequence);
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(c.background);
    {
        QPainter painter(&image);
        painter.setFont(f);
        painter.setPen(c.text);
        painter.drawText(QRect(margin, margin, width - 2 * margin, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text);
    }
    const int scaledWidth = std::max(8, int(double(width) * kRecHeight / height));
    return image.scaled(scaledWidth, kRecHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A screen-like picture: panels and lines of text of several sizes.
QImage detPage(Sequence &sequence, int width, int height)
{
    const Colours page = colours(sequence);
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(page.background);
    QPainter painter(&image);
    for (int i = 0; i < 3; ++i) {
        const Colours panel = colours(sequence);
        painter.fillRect(QRect(sequence.below(width), sequence.below(height), 80 + sequence.below(width / 2),
                               40 + sequence.below(height / 3)),
                         panel.background);
    }
    int y = 4 + sequence.below(20);
    while (y < height - 20) {
        const QFont f = font(families().at(sequence.below(families().size())), 11 + sequence.below(26),
                             sequence.below(5) == 0);
        painter.setFont(f);
        painter.setPen(colours(sequence).text);
        const int x = 4 + sequence.below(width / 3);
        painter.drawText(QPoint(x, y + QFontMetrics(f).ascent()), texts().at(sequence.below(texts().size())));
        y += QFontMetrics(f).height() + 2 + sequence.below(24);
    }
    return image;
}

// CHW floats: recognition (x - 0.5), detection with the ImageNet mean and deviation.
std::vector<float> tensor(const QImage &image, bool detection)
{
    static const float mean[3] = { 0.485f, 0.456f, 0.406f };
    static const float deviation[3] = { 0.229f, 0.224f, 0.225f };
    const int w = image.width(), h = image.height();
    std::vector<float> out(size_t(3) * w * h);
    for (int y = 0; y < h; ++y) {
        const uchar *row = image.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                // The engine reads pictures as BGR, channel 0 blue.
                const float v = float(row[x * 3 + (2 - c)]) / 255.0f;
                out[(size_t(c) * h + y) * w + x] = detection ? (v - mean[c]) / deviation[c] : v - 0.5f;
            }
        }
    }
    return out;
}

// A tensor's range is the mean of its extremes over the inputs: the widest
// values of a single input would widen the 8-bit steps of all the others.
struct Range
{
    double loSum = 0, hiSum = 0;
};

// Recognition's ranges leave out each input's outermost ten-thousandth on
// either side before the mean is taken: a few extreme values of one font's
// strokes would otherwise coarsen the steps of every other value.
constexpr double kRecTail = 1e-4;

// The lowest and highest of `count` (> 0) values once the `tail` share of
// them is left out on either side; with no tail, their extremes.
std::pair<float, float> innerRange(const float *v, size_t count, double tail)
{
    const size_t k = std::min(count - 1, size_t(double(count) * tail));
    if (k == 0) {
        const auto [lo, hi] = std::minmax_element(v, v + count);
        return { *lo, *hi };
    }
    std::vector<float> sorted(v, v + count);
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(k), sorted.end());
    const float lo = sorted[k];
    std::nth_element(sorted.begin(), sorted.end() - 1 - std::ptrdiff_t(k), sorted.end());
    return { lo, sorted[count - 1 - k] };
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || (args.at(2) != QLatin1String("rec") && args.at(2) != QLatin1String("det"))) {
        std::fprintf(stderr, "usage: zor_ocr_calibrate <probe.onnx> rec|det <ranges.txt>\n");
        return 2;
    }
    const bool detection = args.at(2) == QLatin1String("det");
    try {
        Ort::Env env(ORT_LOGGING_LEVEL_WARNING, "calibrate");
        Ort::SessionOptions options;
        options.SetIntraOpNumThreads(1);
        options.SetGraphOptimizationLevel(ORT_DISABLE_ALL);
        Ort::Session session(env, args.at(1).toStdString().c_str(), options);
        Ort::AllocatorWithDefaultOptions allocator;
        const std::string inputName = session.GetInputNameAllocated(0, allocator).get();
        std::vector<std::string> outputNames;
        for (size_t i = 1; i < session.GetOutputCount(); ++i)
            outputNames.push_back(session.GetOutputNameAllocated(i, allocator).get());
        std::vector<const char *> outputs;
        for (const std::string &name : outputNames)
            outputs.push_back(name.c_str());
        const char *input = inputName.c_str();

        std::vector<QImage> pictures;
        Sequence sequence;
        if (detection) {
            const int sizes[][2] = { { 640, 480 }, { 960, 544 }, { 480, 640 }, { 800, 320 } };
            for (int i = 0; i < kDetPages; ++i)
                pictures.push_back(detPage(sequence, sizes[i % 4][0], sizes[i % 4][1]));
        } else {
            for (int round = 0; round < 8; ++round) {
                for (const QString &text : texts())
                    pictures.push_back(recLine(sequence, text));
            }
        }

        std::vector<Range> ranges(outputNames.size());
        const Ort::MemoryInfo memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
        for (const QImage &picture : pictures) {
            std::vector<float> data = tensor(picture, detection);
            const std::int64_t shape[4] = { 1, 3, picture.height(), picture.width() };
            Ort::Value value = Ort::Value::CreateTensor<float>(memory, data.data(), data.size(), shape, 4);
            std::vector<Ort::Value> results =
                session.Run(Ort::RunOptions{ nullptr }, &input, &value, 1, outputs.data(), outputs.size());
            for (size_t i = 0; i < results.size(); ++i) {
                const size_t count = results[i].GetTensorTypeAndShapeInfo().GetElementCount();
                if (count == 0) {
                    std::fprintf(stderr, "zor_ocr_calibrate: %s is empty\n", outputNames[i].c_str());
                    return 1;
                }
                const auto [lo, hi] =
                    innerRange(results[i].GetTensorData<float>(), count, detection ? 0.0 : kRecTail);
                ranges[i].loSum += lo;
                ranges[i].hiSum += hi;
            }
        }

        ZorSaveFile file(args.at(3));
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "zor_ocr_calibrate: cannot write %s\n", qPrintable(args.at(3)));
            return 1;
        }
        QTextStream stream(&file);
        stream << "# tensor min max, the mean " << (detection ? "extremes" : "inner extremes") << " over "
               << pictures.size() << " rendered inputs\n";
        const double count = double(pictures.size());
        for (size_t i = 0; i < outputNames.size(); ++i) {
            stream << QString::fromStdString(outputNames[i]) << ' '
                   << QString::number(float(ranges[i].loSum / count), 'g', 9) << ' '
                   << QString::number(float(ranges[i].hiSum / count), 'g', 9) << '\n';
        }
        stream.flush();
        if (stream.status() != QTextStream::Ok || !ZorCommitSaveFile(file)) {
            std::fprintf(stderr, "zor_ocr_calibrate: cannot write %s\n", qPrintable(args.at(3)));
            return 1;
        }
        std::printf("zor_ocr_calibrate: %zu tensors over %zu inputs\n", outputNames.size(), pictures.size());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "zor_ocr_calibrate: %s\n", error.what());
        return 1;
    }
    return 0;
}
