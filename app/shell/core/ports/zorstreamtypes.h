#pragma once

// Value types that travel inside streamed QVariants (stored pin state,
// annotation files) and the registration of their stream forms under fixed
// names. The byte layouts are part of every stored file that holds them.

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QVector>

#include <array>

class QDataStream;
class QGraphicsPathItem;

// A colour transform of 16 coefficients, row by row: a 4 by 4 matrix over
// (red, green, blue, alpha). A new matrix changes nothing.
struct ColorMatrix
{
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool operator==(const ColorMatrix &other) const { return m == other.m; }
    bool operator!=(const ColorMatrix &other) const { return m != other.m; }
    // This matrix, then the other one.
    ColorMatrix operator*(const ColorMatrix &other) const;
    // Colours brighter (or darker, below 0) by that fraction.
    static ColorMatrix brightness(float amount);
    static ColorMatrix grayscale();
    // Each colour channel becomes alpha minus itself: on premultiplied
    // pixels the inverted colour.
    static ColorMatrix invert();
};

// One recognised text: its quadrilateral corners, the text and the score.
struct OcrTextResult
{
    std::array<QPoint, 4> points{};
    QString text;
    float score = 0;
    bool operator==(const OcrTextResult &other) const
    {
        return points == other.points && text == other.text && score == other.score;
    }
};

// Border settings of an image ("module", "strength", "color").
using ImageBorderParams = QJsonObject;

Q_DECLARE_METATYPE(ColorMatrix)
Q_DECLARE_METATYPE(OcrTextResult)

QDataStream &operator<<(QDataStream &stream, const ColorMatrix &matrix);
// A record whose count is not 16 leaves the matrix as it was and marks the
// stream corrupt.
QDataStream &operator>>(QDataStream &stream, ColorMatrix &matrix);
QDataStream &operator<<(QDataStream &stream, const OcrTextResult &result);
QDataStream &operator>>(QDataStream &stream, OcrTextResult &result);
QDataStream &operator<<(QDataStream &stream, const QVector<OcrTextResult> &results);
QDataStream &operator>>(QDataStream &stream, QVector<OcrTextResult> &results);

// Registers the ten streamed names: QPainterPath, QPointFVec, ColorMatrix,
// OcrTextResult, OcrTextResults, QUrlList, QRectVec, floatVec, QByteArrayVec
// and ImageBorderParams. Container readers refuse a count that the bytes
// left cannot hold (empty result, stream marked corrupt) instead of
// reserving it. Calls after the first do nothing.
void initQVariantUtils();

QByteArray toByte(const QPainterPath &path);
QByteArray toByte(const QPen &pen);
QByteArray toByte(const QMap<QString, QByteArray> &map);
QByteArray toByte(const int &value);
QByteArray toByte(const double &value);
QByteArray toByte(const QPointF &point);
QByteArray toByte(const QGraphicsPathItem *item);

QPainterPath byteToQPainterPath(const QByteArray &bytes);
QPen byteToQPen(const QByteArray &bytes);
QMap<QString, QByteArray> byteToByteMap(const QByteArray &bytes);
int byteToint(const QByteArray &bytes);
double byteToqreal(const QByteArray &bytes);
QPointF byteToQPointF(const QByteArray &bytes);
// A new item without parent; the caller owns it.
QGraphicsPathItem *byteToQGraphicsPathItem(QByteArray &bytes);
