#pragma once

// The values every OCR stage and every consumer of OCR results speaks in:
// boxes, lines, blocks and the result list, with their stored JSON forms.

#include "zorocr2_export.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

namespace ZorOcr {

enum TextDirection { Horizontal = 0, Vertical = 1, Mixed = 2 };
enum LayoutType { Auto = 0, RemoveLineBreaks = 1, MultiLine = 2 };
enum PunctuationType { NoAction = 0, HalfWidth = 1, FullWidth = 2 };
enum VerticalReadingOrder { RightToLeft = 0, LeftToRight = 1 };
enum TextType { Latin = 0, NonLatin = 1 };
enum TextAlignment { Left = 0, Center = 1, Right = 2 };

struct RotatedRectF
{
    QRectF rect;
    double angle = 0.0; // degrees, about the rectangle's centre
};

// A polygon around text; detection gives top-left, top-right, bottom-right,
// bottom-left. Width runs from point 0 to 1, height from point 0 to 3.
class ZOROCR2_EXPORT TextBox : public QVector<QPointF>
{
public:
    using QVector<QPointF>::QVector;
    TextBox() = default;
    TextBox(const QVector<QPointF> &points) : QVector<QPointF>(points) {}

    QJsonArray toJson() const;
    static TextBox fromJson(const QJsonArray &array);
    RotatedRectF toRotatedRect() const;
};

using TextBoxList = QList<TextBox>;

struct ZOROCR2_EXPORT TextLine
{
    QString text;
    TextBox box;
    QVector<float> scores;    // per character
    QVector<float> leftPos;   // per character, pixels along the line
    QVector<float> centerPos;
    QVector<float> rightPos;
    int textType = Latin;
    bool recognitionSucceeded = true;

    QJsonObject toJson() const;
    static TextLine fromJson(const QJsonObject &object);
};

struct TextBlock;
using TextLineRows = QVector<QList<TextLine>>;

struct ZOROCR2_EXPORT TextBlock
{
    QList<TextLine> textLines;
    TextBox box;
    int textDirection = Horizontal;
    int textAlignment = Left;
    QColor foregroundColor; // invalid: not determined
    QColor backgroundColor;
    bool recognitionSucceeded = true;

    QJsonObject toJson() const;
    static TextBlock fromJson(const QJsonObject &object);
    QRectF boundingRect() const;

    // Visual rows in reading order: rows of the block's own frame top to
    // bottom, lines left to right; a vertical block gives one row per line.
    TextLineRows getTextLineRowsInReadingOrder(VerticalReadingOrder order) const;
    QList<TextLine> getTextLinesInReadingOrder(VerticalReadingOrder order) const;
    QString getText(LayoutType layout, VerticalReadingOrder order) const;
    QString getConcatenatedTextInReadingOrder(bool trim, VerticalReadingOrder order) const;
};

struct ZOROCR2_EXPORT TextBlockList
{
    QList<TextBlock> blocks;
    QString lang;
    int textDirection = Horizontal;
    bool logicalCoordinates = false;

    // Scales boxes and positions once; later calls change nothing.
    void scaleCoordinates(double factor);

    // The whole text in reading order, punctuation converted last.
    QString getText(LayoutType layout, PunctuationType punctuation, VerticalReadingOrder order) const;

    QJsonObject toJson() const;
    // Not an object: an empty list. A block without its own direction is
    // vertical when the list is.
    static TextBlockList fromJson(const QJsonObject &object);
};

// 1 (NonLatin) when a letter of a non-Latin script occurs, else 0.
ZOROCR2_EXPORT int DetermineTextType(const QString &text);

} // namespace ZorOcr

Q_DECLARE_METATYPE(ZorOcr::TextBox)
Q_DECLARE_METATYPE(ZorOcr::TextLine)
Q_DECLARE_METATYPE(ZorOcr::TextBlock)
Q_DECLARE_METATYPE(ZorOcr::TextBlockList)
