#include "zorqrcode.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// text() gives UTF-8.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "zorlazylibrary.h"
#include "zormissinglibrary.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>
#include <limits>

namespace {

struct FormatEntry
{
    ZXing::BarcodeFormat format;
    CodeType type;
    const char *name;
};

const FormatEntry kFormats[] = {
    {ZXing::BarcodeFormat::QRCode, CodeType::QRCode, "QR Code"},
    {ZXing::BarcodeFormat::MicroQRCode, CodeType::MicroQRCode, "Micro QR Code"},
    {ZXing::BarcodeFormat::Aztec, CodeType::Aztec, "Aztec"},
    {ZXing::BarcodeFormat::DataMatrix, CodeType::DataMatrix, "Data Matrix"},
    {ZXing::BarcodeFormat::MaxiCode, CodeType::MaxiCode, "MaxiCode"},
    {ZXing::BarcodeFormat::PDF417, CodeType::PDF417, "PDF417"},
    {ZXing::BarcodeFormat::Codabar, CodeType::Codabar, "Codabar"},
    {ZXing::BarcodeFormat::Code39, CodeType::Code39, "Code 39"},
    {ZXing::BarcodeFormat::Code93, CodeType::Code93, "Code 93"},
    {ZXing::BarcodeFormat::Code128, CodeType::Code128, "Code 128"},
    {ZXing::BarcodeFormat::DataBar, CodeType::DataBar, "DataBar"},
    {ZXing::BarcodeFormat::DataBarExpanded, CodeType::DataBarExpanded, "DataBar Expanded"},
    {ZXing::BarcodeFormat::EAN8, CodeType::EAN8, "EAN-8"},
    {ZXing::BarcodeFormat::EAN13, CodeType::EAN13, "EAN-13"},
    {ZXing::BarcodeFormat::ITF, CodeType::ITF, "ITF"},
    {ZXing::BarcodeFormat::UPCA, CodeType::UPCA, "UPC-A"},
    {ZXing::BarcodeFormat::UPCE, CodeType::UPCE, "UPC-E"},
};

CodeType typeOf(ZXing::BarcodeFormat format)
{
    for (const FormatEntry &entry : kFormats) {
        if (entry.format == format)
            return entry.type;
    }
    return CodeType::Unknown;
}

constexpr int kMaxType = int(CodeType::UPCE);

} // namespace

QString CodeTypeName(CodeType type)
{
    for (const FormatEntry &entry : kFormats) {
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    }
    return QStringLiteral("Code");
}

CodeType QRCodeResult::typeAt(int index) const
{
    return index >= 0 && index < typeList.size() ? typeList.at(index) : CodeType::Unknown;
}

QRect QRCodeResult::boundRect(int index) const
{
    if (index < 0 || index >= posList.size() || posList.at(index).isEmpty())
        return QRect();
    const QVector<QPointF> &points = posList.at(index);
    double left = std::numeric_limits<double>::max(), top = left;
    double right = std::numeric_limits<double>::lowest(), bottom = right;
    for (const QPointF &p : points) {
        left = std::min(left, p.x());
        top = std::min(top, p.y());
        right = std::max(right, p.x());
        bottom = std::max(bottom, p.y());
    }
    return QRect(QPoint(int(std::floor(left)), int(std::floor(top))),
                 QPoint(int(std::ceil(right)), int(std::ceil(bottom))));
}

void QRCodeResult::translate(const QPointF &offset)
{
    for (QVector<QPointF> &points : posList) {
        for (QPointF &p : points)
            p += offset;
    }
}

QString QRCodeResult::toJson() const
{
    QJsonArray texts, positions, types;
    for (const QString &text : textList)
        texts.append(text);
    for (const QVector<QPointF> &points : posList) {
        QJsonArray numbers;
        for (const QPointF &p : points) {
            numbers.append(p.x());
            numbers.append(p.y());
        }
        positions.append(numbers);
    }
    for (CodeType type : typeList)
        types.append(int(type));
    const QJsonObject object{{QStringLiteral("textList"), texts},
                             {QStringLiteral("posList"), positions},
                             {QStringLiteral("typeList"), types}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QRCodeResult QRCodeResult::fromJson(const QString &json)
{
    QRCodeResult result;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isObject())
        return result;
    const QJsonObject object = document.object();
    const QJsonArray texts = object.value(QStringLiteral("textList")).toArray();
    const QJsonArray positions = object.value(QStringLiteral("posList")).toArray();
    const QJsonArray types = object.value(QStringLiteral("typeList")).toArray();
    for (int i = 0; i < texts.size(); ++i) {
        result.textList.append(texts.at(i).toString());
        QVector<QPointF> points;
        const QJsonArray numbers = positions.at(i).toArray();
        if (numbers.size() >= 8) {
            for (int k = 0; k < 4; ++k)
                points.append(QPointF(numbers.at(2 * k).toDouble(), numbers.at(2 * k + 1).toDouble()));
        }
        result.posList.append(points);
    }
    for (int i = 0; i < types.size() && i < texts.size(); ++i) {
        const int value = types.at(i).toInt();
        result.typeList.append(value >= 0 && value <= kMaxType ? CodeType(value) : CodeType::Unknown);
    }
    return result;
}

// ZXing is loaded with the first code read (cmake/ZorLazyLink.cmake).
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(ZXing);

bool QRCodeReaderLoaded()
{
    return ZorMissingLibrary::ensure({&ZOR_LAZY_LIBRARY(ZXing)},
                                     QCoreApplication::translate("DecodeQRCode", "Reading a QR code"),
                                     QStringLiteral("ZXing"));
}

QRCodeResult DecodeQRCode(const QImage &image)
{
    QRCodeResult result;
    if (image.isNull() || !QRCodeReaderLoaded())
        return result;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints; // no formats named: every format
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    for (const ZXing::Result &code : ZXing::ReadBarcodes(view, hints)) {
        if (!code.isValid())
            continue;
        result.textList.append(QString::fromStdString(code.text()));
        QVector<QPointF> points;
        const ZXing::Position &position = code.position();
        for (int k = 0; k < 4; ++k)
            points.append(QPointF(position[k].x, position[k].y));
        result.posList.append(points);
        result.typeList.append(typeOf(code.format()));
    }
    return result;
}

int TopLeftMostCode(const QRCodeResult &result)
{
    int best = -1;
    QRect bestRect;
    for (int i = 0; i < result.size(); ++i) {
        const QRect rect = result.boundRect(i);
        if (best < 0 || rect.top() < bestRect.top() || (rect.top() == bestRect.top() && rect.left() < bestRect.left())) {
            best = i;
            bestRect = rect;
        }
    }
    return best;
}
