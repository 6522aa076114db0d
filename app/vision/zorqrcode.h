#pragma once

// Codes found in an image: their texts, corner points and kinds, and the
// JSON text in which they travel between the decoding worker, the capture's
// code layer and the pins.

#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

class QImage;

enum class CodeType {
    Unknown = 0,
    QRCode,
    MicroQRCode,
    Aztec,
    DataMatrix,
    MaxiCode,
    PDF417,
    Codabar,
    Code39,
    Code93,
    Code128,
    DataBar,
    DataBarExpanded,
    EAN8,
    EAN13,
    ITF,
    UPCA,
    UPCE,
};

// The name shown for a code kind ("QR Code", "EAN-13", ...).
QString CodeTypeName(CodeType type);

struct QRCodeResult
{
    QStringList textList;
    // Four corners per code, clockwise from the code's own top-left.
    QList<QVector<QPointF>> posList;
    // May be shorter than the other lists; a missing kind is Unknown.
    QList<CodeType> typeList;

    bool isEmpty() const { return textList.isEmpty(); }
    int size() const { return textList.size(); }
    CodeType typeAt(int index) const;
    // The integer rectangle around the code's corners; null for a bad index.
    QRect boundRect(int index) const;
    void translate(const QPointF &offset);

    // {"textList": [...], "posList": [[x0,y0,...,x3,y3], ...], "typeList": [...]}
    QString toJson() const;
    // Empty for an empty or invalid text; a "posList" element with fewer
    // than 8 numbers gets no corners.
    static QRCodeResult fromJson(const QString &json);
};

// Loads the code reader's library now; false, with the user told which is
// missing, when it cannot be loaded. DecodeQRCode asks it too.
bool QRCodeReaderLoaded();
// Every QR code and barcode of the image, corners in its pixel coordinates.
QRCodeResult DecodeQRCode(const QImage &image);

// The code whose bounding rectangle has the smallest top, then the smallest
// left (the first wins remaining ties); -1 for no code.
int TopLeftMostCode(const QRCodeResult &result);
