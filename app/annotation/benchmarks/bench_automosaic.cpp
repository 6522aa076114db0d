// The automatic mosaic's own work against the OCR it waits for: on
// chat-like screenshots of 1920x1080 and 2560x1440 (avatars, names, text
// lines, buttons), the object detector plus the object building (patterns,
// ids, clean-up) on the OCR's own text, against libZorOCR2's mode 2
// (detection, layout and recognition) on the same picture, in the same run.
// The target: at most 0.25 of the OCR's time. Medians of repeated runs and
// the ratio are printed.
// Run it pinned: taskset -c 6,7 build/benchmarks/bench_automosaic

#include "zormosaicobjects.h"
#include "benchmedian.h"

#include <zorocrmodels.h>
#include <zorocrobject.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

#include <cstdio>

namespace {

void drawAvatar(QPainter &painter, const QRect &rect, int seed)
{
    for (int y = 0; y < rect.height(); y += 2) {
        for (int x = 0; x < rect.width(); x += 2) {
            const int v = (x * (5 + seed) + y * 11) % 200 + 30;
            painter.fillRect(QRect(rect.x() + x, rect.y() + y, 2, 2), QColor(255 - v, (v * 3) % 230, v));
        }
    }
}

QImage chatScreenshot(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(245, 246, 248));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, width, 48), QColor(40, 56, 72));
    painter.fillRect(QRect(0, 48, 320, height - 48), QColor(232, 236, 240));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    painter.setFont(font);
    // The contact list: avatar and name.
    for (int i = 0, y = 64; y + 56 < height; ++i, y += 64) {
        drawAvatar(painter, QRect(16, y, 44, 44), i % 4);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(72, y + 20), QStringLiteral("Contact %1").arg(i + 1));
        painter.setPen(QColor(110, 110, 110));
        painter.drawText(QPoint(72, y + 40), QStringLiteral("Call me at 1381234%1").arg(1000 + i));
    }
    // The conversation: bubbles with text, avatars beside them.
    for (int i = 0, y = 80; y + 120 < height - 80; ++i, y += 110) {
        const bool mine = i % 2;
        const int x = mine ? width - 560 : 400;
        drawAvatar(painter, QRect(mine ? width - 80 : 340, y, 44, 44), i % 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(mine ? QColor(149, 236, 105) : Qt::white);
        painter.drawRoundedRect(QRect(x, y, 460, 80), 8, 8);
        painter.setPen(Qt::black);
        painter.drawText(QRect(x + 14, y + 8, 430, 64), Qt::TextWordWrap,
                         QStringLiteral("Message %1: mail me at user%1@example.com or see https://example.com/%1 "
                                        "from 192.168.1.%2")
                             .arg(i)
                             .arg(i % 250));
    }
    // The input area with its buttons.
    painter.fillRect(QRect(320, height - 80, width - 320, 80), Qt::white);
    for (int b = 0; b < 4; ++b) {
        painter.setPen(QColor(120, 120, 120));
        painter.setBrush(QColor(235, 235, 235));
        painter.drawRoundedRect(QRect(width - 120 - b * 110, height - 60, 96, 36), 6, 6);
        painter.drawText(QRect(width - 120 - b * 110, height - 60, 96, 36), Qt::AlignCenter, QStringLiteral("Send %1").arg(b));
    }
    return image;
}

QJsonDocument recognise(const QImage &image)
{
    using namespace ZorOcr;
    ZorOcrParams params;
    const ModelParams files = getModelParams(QStringLiteral("zh-cn"));
    const QString folder = QStringLiteral(ZOR_BENCH_MODEL_DIR);
    params.lang = QStringLiteral("zh-cn");
    params.detParams.modelPath = QDir(folder).filePath(files.detModelFileName);
    params.recParams.modelPath = QDir(folder).filePath(files.recModelFileName);
    ZorOcrObject object(image, params, DetLayoutRec);
    QEventLoop loop;
    QObject::connect(&object, &ZorOcrObject::sigZorOcrRecFinished, &loop, &QEventLoop::quit);
    QObject::connect(&object, &ZorOcrObject::sigError, &loop, &QEventLoop::quit);
    if (!object.hasError())
        loop.exec();
    if (object.hasError()) {
        fprintf(stderr, "OCR failed: %s\n", qPrintable(object.getError().toString()));
        return QJsonDocument();
    }
    return QJsonDocument(object.getLayoutResult().toJson());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool allWithin = true;
    for (const QSize size : {QSize(1920, 1080), QSize(2560, 1440)}) {
        const QImage image = chatScreenshot(size.width(), size.height());
        QJsonDocument text = recognise(image); // warm-up, and the text for the objects
        const double ocr = medianMs(5, [&] { text = recognise(image); });
        int objects = 0;
        const double own = medianMs(7, [&] { objects = ZorMosaicObjects::buildDetectedObjects(image, text, {}).size(); });
        const double ratio = own / ocr;
        allWithin = allWithin && ratio <= 0.25;
        printf("%dx%d: OCR mode 2 median %.1f ms; detector + objects median %.1f ms (%d objects, %d text blocks); "
               "ratio %.3f (target <= 0.25)\n",
               size.width(), size.height(), ocr, own, objects,
               int(text.object().value(QStringLiteral("blocks")).toArray().size()), ratio);
    }
    printf(allWithin ? "within target\n" : "NOT within target\n");
    return 0;
}
