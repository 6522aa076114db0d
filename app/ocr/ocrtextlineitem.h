#pragma once

// One recognised line of the text layer over an image: sits on the line's
// rotated box, knows where each character lies, keeps the selection range and
// paints the selection and the highlight marks.

#include <zorocrtypes.h>

#include <QColor>
#include <QGraphicsItem>
#include <QJsonObject>
#include <QList>
#include <QMap>

enum HighlightType { HighlightMask = 1, HighlightUnderline = 2, HighlightWavyLine = 3, HighlightStrikeThrough = 4 };

struct HighlightSegment
{
    int first = 0;
    int last = 0; // inclusive
    HighlightType type = HighlightMask;
    QColor color;
};

class OcrTextLineItem : public QGraphicsItem
{
public:
    OcrTextLineItem(const ZorOcr::TextLine &textLine, QGraphicsItem *parent);

    QRectF boundingRect() const override { return m_lineRect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    const ZorOcr::TextLine &textLine() const { return m_textLine; }
    QString getAllText() const { return m_textLine.text; }
    bool hasSelectedText() const { return m_selectionStart != -1; }
    QString getSelectedText() const;
    bool getSelectedTextIndices(int &first, int &last) const;
    QRectF getSelectedTextSceneRect() const;
    double selectionStart() const { return m_selectionStart; }
    double selectionEnd() const { return m_selectionEnd; }

    void setSelectedArea(QPointF p1, QPointF p2);
    void selectedAllText();
    // Selects the word under a scene point: the run of letters and digits
    // around the character there, or that character alone. False when no
    // character lies under the point.
    bool selectWordAt(const QPointF &scenePos);
    void clearSelectedArea();
    void onSelectedAreaChanged();
    bool hitTest(const QPointF &scenePos, bool *onSelection = nullptr) const;
    // Whether a drag's rectangle (corners in any order) meets a box. A drag
    // straight along a line has no height and still meets the line.
    static bool dragMeets(const QRectF &drag, const QRectF &box);

    void setPaintFlag(int flag);
    void setHideSelectionMask(bool hide);
    bool hideSelectionMask() const { return m_hideSelectionMask; }

    void setHighlight(int first, int last, HighlightType type, const QColor &color);
    void clearHighlight(int first, int last, HighlightType type);
    bool getCharHighlightColor(int index, HighlightType type, QColor &color) const;
    bool hasAnyHighlight(int index) const { return m_highlightMap.contains(index); }
    QList<HighlightSegment> getHighlightSegments() const;
    QJsonObject exportHighlightData() const;
    void loadHighlightData(const QJsonObject &data);

    static QString highlightTypeName(HighlightType type);

private:
    // A line whose three position lists do not all match its text cannot be
    // selected or marked: the positions would not name its characters.
    bool hasCharacterGeometry() const;
    bool validRange(int first, int last) const;
    void paintHighlights(QPainter *painter) const;

    QRectF m_lineRect;
    ZorOcr::TextLine m_textLine;
    int m_paintFlag = 0;
    double m_rawSelectionStart = -1;
    double m_rawSelectionEnd = -1;
    double m_selectionStart = -1;
    double m_selectionEnd = -1;
    QColor m_selectionColor = QColor(51, 153, 255, 127);
    bool m_hideSelectionMask = false;
    QMap<int, QMap<HighlightType, QColor>> m_highlightMap;
};
