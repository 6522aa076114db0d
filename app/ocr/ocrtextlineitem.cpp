#include "ocrtextlineitem.h"

#include <zorpixelratio.h>

#include <QCursor>
#include <QDebug>
#include <QJsonValue>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const HighlightType kHighlightTypes[] = {HighlightMask, HighlightUnderline, HighlightWavyLine,
                                         HighlightStrikeThrough};

bool isLineKind(HighlightType type)
{
    return type == HighlightUnderline || type == HighlightWavyLine || type == HighlightStrikeThrough;
}

QPen markPen(const QColor &color, double width, Qt::PenCapStyle cap)
{
    return QPen(QBrush(color), width, Qt::SolidLine, cap, Qt::BevelJoin);
}

} // namespace

OcrTextLineItem::OcrTextLineItem(const ZorOcr::TextLine &textLine, QGraphicsItem *parent)
    : QGraphicsItem(parent), m_textLine(textLine)
{
    const ZorOcr::RotatedRectF rotated = m_textLine.box.toRotatedRect();
    const double w = rotated.rect.width();
    const double h = rotated.rect.height();
    QTransform transform;
    transform.translate(rotated.rect.x() + w / 2, rotated.rect.y() + h / 2);
    transform.rotate(rotated.angle);
    transform.translate(-w / 2, -h / 2);
    setTransform(transform);
    m_lineRect = QRectF(0, 0, w, h);
    setCursor(Qt::IBeamCursor);
}

bool OcrTextLineItem::hasCharacterGeometry() const
{
    const int n = m_textLine.text.size();
    return n > 0 && m_textLine.leftPos.size() == n && m_textLine.centerPos.size() == n
           && m_textLine.rightPos.size() == n;
}

bool OcrTextLineItem::dragMeets(const QRectF &drag, const QRectF &box)
{
    const QRectF d = drag.normalized();
    return d.left() <= box.right() && d.right() >= box.left() && d.top() <= box.bottom() && d.bottom() >= box.top();
}

void OcrTextLineItem::setSelectedArea(QPointF p1, QPointF p2)
{
    QPointF top = mapFromScene(p1);
    QPointF bottom = mapFromScene(p2);
    if (bottom.y() < top.y())
        std::swap(top, bottom);
    const QRectF s(top, bottom);
    const QRectF &r = m_lineRect;
    const double w = r.width();
    const double h = r.height();
    const bool topInBand = top.y() >= 0 && top.y() <= h;
    const bool bottomInBand = bottom.y() >= 0 && bottom.y() <= h;
    if (!dragMeets(s, r)) {
        m_rawSelectionStart = m_rawSelectionEnd = -1;
    } else if (top.y() < 0 && bottom.y() > h) {
        m_rawSelectionStart = 0;
        m_rawSelectionEnd = w;
    } else if (r.contains(top) && r.contains(bottom)) {
        m_rawSelectionStart = qMin(top.x(), bottom.x());
        m_rawSelectionEnd = qMax(top.x(), bottom.x());
    } else if (topInBand && bottomInBand) {
        m_rawSelectionStart = qMax(0.0, qMin(top.x(), bottom.x()));
        m_rawSelectionEnd = qMin(qMax(top.x(), bottom.x()), w);
    } else if (r.contains(top)) {
        m_rawSelectionStart = top.x();
        m_rawSelectionEnd = w;
    } else if (r.contains(bottom)) {
        m_rawSelectionStart = 0;
        m_rawSelectionEnd = bottom.x();
    } else if (top.y() < 0) {
        // The drag comes from an earlier line and ends beside this one: all
        // of it when it ends past the line's end, nothing before its start.
        m_rawSelectionStart = 0;
        m_rawSelectionEnd = bottom.x() > w ? w : -1;
    } else {
        // Starts beside this line and goes on to a later one.
        m_rawSelectionStart = top.x() < 0 ? 0 : -1;
        m_rawSelectionEnd = w;
    }
    if (m_rawSelectionStart == -1 || m_rawSelectionEnd == -1)
        m_rawSelectionStart = m_rawSelectionEnd = -1;
    onSelectedAreaChanged();
}

void OcrTextLineItem::onSelectedAreaChanged()
{
    if (!hasCharacterGeometry()) {
        m_rawSelectionStart = m_rawSelectionEnd = -1;
    } else if (m_rawSelectionStart != -1) {
        const QVector<float> &left = m_textLine.leftPos;
        const QVector<float> &center = m_textLine.centerPos;
        const QVector<float> &right = m_textLine.rightPos;
        const int n = center.size();
        double start = left[n - 1];
        for (int i = 0; i < n; ++i) {
            if (center[i] > m_rawSelectionStart) {
                start = left[i];
                break;
            }
        }
        double end = right[0];
        for (int j = n - 1; j >= 0; --j) {
            if (center[j] < m_rawSelectionEnd) {
                end = right[j];
                break;
            }
        }
        m_rawSelectionStart = start;
        m_rawSelectionEnd = end;
        if (start >= end)
            m_rawSelectionStart = m_rawSelectionEnd = -1;
    }
    if (m_selectionStart != m_rawSelectionStart || m_selectionEnd != m_rawSelectionEnd) {
        m_selectionStart = m_rawSelectionStart;
        m_selectionEnd = m_rawSelectionEnd;
        update();
    }
}

void OcrTextLineItem::selectedAllText()
{
    m_rawSelectionStart = 0;
    m_rawSelectionEnd = m_lineRect.right();
    onSelectedAreaChanged();
}

bool OcrTextLineItem::selectWordAt(const QPointF &scenePos)
{
    if (!hasCharacterGeometry())
        return false;
    const double x = mapFromScene(scenePos).x();
    const QVector<float> &left = m_textLine.leftPos;
    const QVector<float> &right = m_textLine.rightPos;
    const int n = left.size();
    // The character under the point, else the nearest one by its centre.
    int at = -1;
    double nearest = 0;
    for (int i = 0; i < n; ++i) {
        if (x >= left[i] && x <= right[i]) {
            at = i;
            break;
        }
        const double distance = qAbs(m_textLine.centerPos[i] - x);
        if (at == -1 || distance < nearest) {
            nearest = distance;
            at = i;
        }
    }
    const QString &text = m_textLine.text;
    const auto inWord = [&text](int i) { return text.at(i).isLetterOrNumber() || text.at(i) == QLatin1Char('_'); };
    int first = at;
    int last = at;
    if (inWord(at)) {
        while (first > 0 && inWord(first - 1))
            --first;
        while (last + 1 < n && inWord(last + 1))
            ++last;
    }
    m_rawSelectionStart = left[first];
    m_rawSelectionEnd = right[last];
    onSelectedAreaChanged();
    return hasSelectedText();
}

void OcrTextLineItem::clearSelectedArea()
{
    m_rawSelectionStart = m_rawSelectionEnd = -1;
    onSelectedAreaChanged();
}

bool OcrTextLineItem::getSelectedTextIndices(int &first, int &last) const
{
    if (!hasSelectedText() || !hasCharacterGeometry())
        return false;
    first = -1;
    last = -1;
    const int n = m_textLine.centerPos.size();
    for (int i = 0; i < n; ++i) {
        if (m_textLine.leftPos[i] >= m_selectionStart) {
            first = i;
            break;
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        if (m_textLine.rightPos[i] <= m_selectionEnd) {
            last = i;
            break;
        }
    }
    if (first == -1 || last < first) {
        first = last = -1;
        return false;
    }
    return true;
}

QString OcrTextLineItem::getSelectedText() const
{
    int first = -1;
    int last = -1;
    if (!getSelectedTextIndices(first, last))
        return QString();
    return m_textLine.text.mid(first, last - first + 1);
}

QRectF OcrTextLineItem::getSelectedTextSceneRect() const
{
    if (!hasSelectedText())
        return QRectF();
    const QRectF local(m_selectionStart, m_lineRect.top(), m_selectionEnd - m_selectionStart, m_lineRect.height());
    return mapToScene(local).boundingRect();
}

bool OcrTextLineItem::hitTest(const QPointF &scenePos, bool *onSelection) const
{
    const QPointF p = mapFromScene(scenePos);
    if (onSelection) {
        const QRectF selection(m_selectionStart, m_lineRect.top(), m_selectionEnd - m_selectionStart,
                               m_lineRect.height());
        *onSelection = hasSelectedText() && selection.contains(p);
    }
    return m_lineRect.contains(p);
}

void OcrTextLineItem::setPaintFlag(int flag)
{
    m_paintFlag = flag;
    update();
}

void OcrTextLineItem::setHideSelectionMask(bool hide)
{
    m_hideSelectionMask = hide;
    update();
}

bool OcrTextLineItem::validRange(int first, int last) const
{
    return hasCharacterGeometry() && first >= 0 && last >= first && last < m_textLine.text.size();
}

void OcrTextLineItem::setHighlight(int first, int last, HighlightType type, const QColor &color)
{
    if (!validRange(first, last)) {
        qWarning() << "Invalid highlight indices:" << first << last;
        return;
    }
    for (int i = first; i <= last; ++i) {
        QMap<HighlightType, QColor> &marks = m_highlightMap[i];
        if (isLineKind(type)) {
            marks.remove(HighlightUnderline);
            marks.remove(HighlightWavyLine);
            marks.remove(HighlightStrikeThrough);
        }
        marks.insert(type, color);
    }
    update();
}

void OcrTextLineItem::clearHighlight(int first, int last, HighlightType type)
{
    if (!validRange(first, last)) {
        qWarning() << "Invalid clear highlight indices:" << first << last;
        return;
    }
    for (int i = first; i <= last; ++i) {
        auto it = m_highlightMap.find(i);
        if (it == m_highlightMap.end())
            continue;
        it->remove(type);
        if (it->isEmpty())
            m_highlightMap.erase(it);
    }
    update();
}

bool OcrTextLineItem::getCharHighlightColor(int index, HighlightType type, QColor &color) const
{
    if (index < 0 || index >= m_textLine.text.size())
        return false;
    const auto it = m_highlightMap.constFind(index);
    if (it == m_highlightMap.constEnd() || !it->contains(type))
        return false;
    color = it->value(type);
    return true;
}

QList<HighlightSegment> OcrTextLineItem::getHighlightSegments() const
{
    QMap<HighlightType, QList<QPair<int, QColor>>> byType;
    for (auto it = m_highlightMap.constBegin(); it != m_highlightMap.constEnd(); ++it) {
        for (auto mark = it->constBegin(); mark != it->constEnd(); ++mark)
            byType[mark.key()].append({it.key(), mark.value()});
    }
    QList<HighlightSegment> segments;
    for (auto it = byType.constBegin(); it != byType.constEnd(); ++it) {
        QList<QPair<int, QColor>> entries = it.value();
        std::sort(entries.begin(), entries.end(),
                  [](const QPair<int, QColor> &a, const QPair<int, QColor> &b) { return a.first < b.first; });
        int runStart = entries.first().first;
        QColor runColor = entries.first().second;
        for (int k = 0; k < entries.size(); ++k) {
            const bool continues = k + 1 < entries.size() && entries[k + 1].first == entries[k].first + 1
                                   && entries[k + 1].second == runColor;
            if (continues)
                continue;
            segments.append({runStart, entries[k].first, it.key(), runColor});
            if (k + 1 < entries.size()) {
                runStart = entries[k + 1].first;
                runColor = entries[k + 1].second;
            }
        }
    }
    return segments;
}

QString OcrTextLineItem::highlightTypeName(HighlightType type)
{
    switch (type) {
    case HighlightMask:
        return QStringLiteral("mask");
    case HighlightUnderline:
        return QStringLiteral("underline");
    case HighlightWavyLine:
        return QStringLiteral("wavyLine");
    case HighlightStrikeThrough:
        return QStringLiteral("strikeThrough");
    }
    return QString();
}

QJsonObject OcrTextLineItem::exportHighlightData() const
{
    QJsonObject data;
    for (auto it = m_highlightMap.constBegin(); it != m_highlightMap.constEnd(); ++it) {
        QJsonObject marks;
        for (auto mark = it->constBegin(); mark != it->constEnd(); ++mark) {
            const QString name = highlightTypeName(mark.key());
            if (!name.isEmpty())
                marks.insert(name, mark.value().name(QColor::HexArgb));
        }
        if (!marks.isEmpty())
            data.insert(QString::number(it.key()), marks);
    }
    return data;
}

void OcrTextLineItem::loadHighlightData(const QJsonObject &data)
{
    m_highlightMap.clear();
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        bool ok = false;
        const int index = it.key().toInt(&ok);
        if (!ok || index < 0)
            continue;
        const QJsonObject marks = it.value().toObject();
        for (HighlightType type : kHighlightTypes) {
            const QColor color(marks.value(highlightTypeName(type)).toString());
            if (color.isValid())
                m_highlightMap[index].insert(type, color);
        }
    }
    update();
}

void OcrTextLineItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const double y0 = m_lineRect.top();
    const double h = m_lineRect.height();
    if (m_paintFlag & 1) {
        painter->setPen(markPen(Qt::green, 3, Qt::SquareCap));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(m_lineRect);
    }
    if (m_paintFlag & 2) {
        painter->setPen(markPen(Qt::green, 2, Qt::SquareCap));
        painter->setBrush(Qt::NoBrush);
        for (float c : m_textLine.centerPos)
            painter->drawEllipse(QRectF(c - 3, h / 2 - 3, 6, 6));
    }
    if (m_paintFlag & 4) {
        const QColor colors[] = {Qt::red, Qt::green, Qt::blue};
        const int n = qMin(m_textLine.leftPos.size(), m_textLine.rightPos.size());
        for (int i = 0; i < n; ++i) {
            QColor color = colors[i % 3];
            color.setAlpha(150);
            painter->setPen(markPen(color, 3, Qt::SquareCap));
            painter->drawLine(QPointF(int(std::ceil(m_textLine.leftPos[i])), y0 + h),
                              QPointF(int(std::floor(m_textLine.rightPos[i])), y0 + h));
        }
    }
    paintHighlights(painter);
    if (hasSelectedText() && !m_hideSelectionMask) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_selectionColor);
        painter->drawRect(QRectF(m_selectionStart, y0, m_selectionEnd - m_selectionStart, h));
        painter->restore();
    }
}

void OcrTextLineItem::paintHighlights(QPainter *painter) const
{
    const double y0 = m_lineRect.top();
    const double h = m_lineRect.height();
    const double w = h * 0.08;
    for (const HighlightSegment &segment : getHighlightSegments()) {
        if (segment.first >= m_textLine.leftPos.size() || segment.last >= m_textLine.rightPos.size())
            continue;
        const double x1 = m_textLine.leftPos[segment.first];
        const double x2 = m_textLine.rightPos[segment.last];
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        switch (segment.type) {
        case HighlightMask:
            painter->setCompositionMode(QPainter::CompositionMode_Multiply);
            painter->setPen(Qt::NoPen);
            painter->setBrush(segment.color);
            painter->drawRect(QRectF(x1, y0, x2 - x1, h));
            break;
        case HighlightUnderline:
            painter->setPen(markPen(segment.color, w, Qt::RoundCap));
            painter->setBrush(Qt::NoBrush);
            painter->drawLine(QPointF(x1, y0 + h - w / 2), QPointF(x2, y0 + h - w / 2));
            break;
        case HighlightWavyLine: {
            const double r = getPixelRatio();
            const double step = 6 * r;
            const double base = y0 + h - r - w / 2;
            QPainterPath path(QPointF(x1, base));
            bool up = true;
            for (double x = x1; x <= x2 + step; x += step, up = !up)
                path.quadTo(QPointF(x + step / 2, up ? base - r : base + r), QPointF(x + step, base));
            painter->setClipRect(QRectF(x1, base - r - w, x2 - x1, 2 * r + w));
            painter->setPen(markPen(segment.color, w, Qt::SquareCap));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(path);
            break;
        }
        case HighlightStrikeThrough:
            painter->setPen(markPen(segment.color, w, Qt::RoundCap));
            painter->setBrush(Qt::NoBrush);
            painter->drawLine(QPointF(x1, y0 + h / 2), QPointF(x2, y0 + h / 2));
            break;
        }
        painter->restore();
    }
}
