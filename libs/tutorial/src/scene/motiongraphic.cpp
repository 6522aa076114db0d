#include "motiongraphic.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QFontMetricsF>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextLayout>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace {

double number(const QJsonObject &object, const QString &key, double fallback)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? value.toDouble() : fallback;
}

QString string(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

// Four numbers of an array, missing entries 0.
QVector<double> quad(const QJsonObject &object, const QString &key)
{
    const QJsonArray array = object.value(key).toArray();
    QVector<double> values(4, 0.0);
    for (int i = 0; i < 4 && i < array.size(); ++i)
        values[i] = array.at(i).toDouble();
    return values;
}

double lerp(double from, double to, double t)
{
    return from + (to - from) * t;
}

QColor lerpColour(const QColor &from, const QColor &to, double t)
{
    QColor result;
    result.setRgbF(lerp(from.redF(), to.redF(), t), lerp(from.greenF(), to.greenF(), t),
                   lerp(from.blueF(), to.blueF(), t), lerp(from.alphaF(), to.alphaF(), t));
    return result;
}

// The values of every colour a scene token can name, in one string.
QString themeColoursKey(const ZorWidget2::SemanticTheme &theme)
{
    QString key;
    for (const QColor &colour : {theme.surface, theme.surfaceSecondary, theme.surfaceTertiary, theme.surfaceQuaternary,
                                 theme.foreground, theme.muted, theme.accent, theme.accentForeground, theme.accentSoft,
                                 theme.divider, theme.danger, theme.success, theme.successSoft})
        key += QString::number(colour.rgba(), 16) + QLatin1Char('/');
    return key;
}

// The theme colour a scene token names; null for a token the theme lacks.
const QColor *themeColour(const ZorWidget2::SemanticTheme &theme, const QString &token)
{
    using Role = QColor ZorWidget2::SemanticTheme::*;
    static const QHash<QString, Role> roles = {
        {QStringLiteral("surface/surface"), &ZorWidget2::SemanticTheme::surface},
        {QStringLiteral("surface/floating-translucent"), &ZorWidget2::SemanticTheme::surface},
        {QStringLiteral("surface/surface-secondary"), &ZorWidget2::SemanticTheme::surfaceSecondary},
        {QStringLiteral("surface/surface-tertiary"), &ZorWidget2::SemanticTheme::surfaceTertiary},
        {QStringLiteral("surface/surface-quaternary"), &ZorWidget2::SemanticTheme::surfaceQuaternary},
        {QStringLiteral("foreground/foreground"), &ZorWidget2::SemanticTheme::foreground},
        {QStringLiteral("foreground/muted"), &ZorWidget2::SemanticTheme::muted},
        {QStringLiteral("accent/accent"), &ZorWidget2::SemanticTheme::accent},
        {QStringLiteral("accent/accent-foreground"), &ZorWidget2::SemanticTheme::accentForeground},
        {QStringLiteral("accent/accent-soft"), &ZorWidget2::SemanticTheme::accentSoft},
        {QStringLiteral("divider"), &ZorWidget2::SemanticTheme::divider},
        {QStringLiteral("danger/danger"), &ZorWidget2::SemanticTheme::danger},
        {QStringLiteral("success/success"), &ZorWidget2::SemanticTheme::success},
        {QStringLiteral("success/success-soft"), &ZorWidget2::SemanticTheme::successSoft},
    };
    static const QColor transparentBlack(0, 0, 0, 0);
    if (token == QLatin1String("surface/transparent"))
        return &transparentBlack;
    const Role role = roles.value(token, nullptr);
    return role ? &(theme.*role) : nullptr;
}

bool isText(const MotionGraphicNode &node)
{
    return node.type == QLatin1String("TEXT");
}

bool overlaps(double start1, double length1, double start2, double length2)
{
    return start1 < start2 + length2 && start2 < start1 + length1;
}

QPainterPath arcOutline(double startRadians, double endRadians, double innerRadius)
{
    constexpr double degreesPerRadian = 57.29577951308232;
    const double start = startRadians * degreesPerRadian;
    const double end = endRadians * degreesPerRadian;
    const QRectF outer(0, 0, 1, 1);
    QPainterPath path;
    path.arcMoveTo(outer, -start);
    path.arcTo(outer, -start, start - end);
    const double h = (1 - innerRadius) * 0.5;
    if (h < 0.5)
        path.arcTo(QRectF(h, h, 1 - 2 * h, 1 - 2 * h), -end, end - start);
    else
        path.lineTo(0.5, 0.5);
    path.closeSubpath();
    return path;
}

} // namespace

QByteArray motionGraphicVectorSvg(const QJsonObject &json, const QSizeF &paddedSize, const QColor &fill,
                                  const QColor &stroke)
{
    // Written through an XML writer: path data is outside input and must
    // stay inside its attribute.
    QByteArray svg;
    QXmlStreamWriter writer(&svg);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("svg"));
    writer.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    writer.writeAttribute(QStringLiteral("viewBox"), QStringLiteral("-16 -16 %1 %2")
                                                         .arg(paddedSize.width(), 0, 'g', 6)
                                                         .arg(paddedSize.height(), 0, 'g', 6));
    const auto writePaths = [&writer, &json](const QString &key, const QColor &colour) {
        for (const QJsonValue &value : json.value(key).toArray()) {
            const QJsonObject path = value.toObject();
            writer.writeEmptyElement(QStringLiteral("path"));
            writer.writeAttribute(QStringLiteral("d"), string(path, QStringLiteral("data")));
            writer.writeAttribute(QStringLiteral("fill"), colour.name(QColor::HexRgb));
            writer.writeAttribute(QStringLiteral("fill-opacity"), QString::number(colour.alphaF(), 'g', 6));
            writer.writeAttribute(QStringLiteral("fill-rule"),
                                  string(path, QStringLiteral("windingRule")) == QLatin1String("EVENODD")
                                      ? QStringLiteral("evenodd")
                                      : QStringLiteral("nonzero"));
        }
    };
    writePaths(QStringLiteral("fillPaths"), fill);
    writePaths(QStringLiteral("strokePaths"), stroke);
    writer.writeEndElement();
    writer.writeEndDocument();
    return svg;
}

MotionGraphic::MotionGraphic(const QJsonArray &source, const QVector<int> &frameRoots, QWidget *parent,
                             bool wrapText)
    : SceneGraphic(parent)
    , preparedFont(font())
    , source(source)
    , frameRoots(frameRoots)
    , wrapText(wrapText)
{
    updateMetrics();
}

MotionGraphic::~MotionGraphic() = default;

void MotionGraphic::setFrame(int fromFrame, int toFrame, double progressValue)
{
    const int from = frameNode(fromFrame);
    const int to = frameNode(toFrame);
    if (from == to)
        progressValue = 0;
    if (from == fromNode && to == toNode && progressValue == progress)
        return;
    fromNode = from;
    toNode = to;
    progress = progressValue;
    invalidateGraphic();
}

void MotionGraphic::setElapsed(double value)
{
    if (!hasRotatingNodes || value == elapsed)
        return;
    elapsed = value;
    invalidateGraphic();
}

void MotionGraphic::hideNodes(const QStringList &names)
{
    hiddenNames = QSet<QString>(names.cbegin(), names.cend());
    invalidateGraphic();
}

QRectF MotionGraphic::nodeBounds(const QString &name, int frame) const
{
    const int root = frameNode(frame);
    if (root < 0)
        return QRectF();
    return nodeBounds(root, name, true);
}

QRectF MotionGraphic::nodeBounds(int index, const QString &name, bool top) const
{
    if (index < 0 || index >= nodes.size())
        return QRectF();
    const MotionGraphicNode &node = nodes.at(index);
    QRectF bounds;
    if (node.name == name) {
        bounds = QRectF(QPointF(0, 0), node.layout.size());
    } else {
        for (int child : node.children) {
            const QRectF found = nodeBounds(child, name, false);
            if (found.width() > 0 && found.height() > 0) {
                bounds = found;
                break;
            }
        }
    }
    if (bounds.isEmpty())
        return bounds;
    if (node.arcPath.isEmpty())
        bounds = node.transform.mapRect(bounds);
    if (!top)
        bounds.translate(node.layout.topLeft());
    return bounds;
}

void MotionGraphic::updateMetrics()
{
    resolvedColours = themeColoursKey(ColorTheme());
    logicalSizeValue = QSizeF(-1, -1);
    hasRotatingNodes = false;
    const int fromPosition = frameNodes.indexOf(fromNode);
    const int toPosition = frameNodes.indexOf(toNode);
    nodes.clear();
    frameNodes.clear();
    QHash<int, int> cloned;
    for (int sceneIndex : qAsConst(frameRoots)) {
        if (sceneIndex < 0) {
            frameNodes.append(-1);
            continue;
        }
        auto found = cloned.constFind(sceneIndex);
        if (found == cloned.constEnd()) {
            QVector<int> path;
            found = cloned.insert(sceneIndex, cloneNode(sceneIndex, path));
        }
        frameNodes.append(found.value());
    }
    for (int index : qAsConst(frameNodes)) {
        if (index < 0)
            continue;
        prepareNode(index);
        const QSizeF size = nodes.at(index).layout.size();
        logicalSizeValue = QSizeF(std::max(logicalSizeValue.width(), size.width()),
                                  std::max(logicalSizeValue.height(), size.height()));
    }
    const bool multiply = std::any_of(nodes.cbegin(), nodes.cend(),
                                      [](const MotionGraphicNode &node) { return node.multiply; });
    setCompositionMode(multiply ? QPainter::CompositionMode_Multiply : QPainter::CompositionMode_SourceOver);
    pairCache.clear();
    fromNode = frameNode(std::max(fromPosition, 0));
    toNode = frameNode(std::max(toPosition, 0));
    invalidateGraphic();
    updateGeometry();
    Q_EMIT sigSizeHintChanged();
}

int MotionGraphic::cloneNode(int sceneIndex, QVector<int> &path)
{
    if (sceneIndex < 0)
        return -1;
    const int index = nodes.size();
    MotionGraphicNode record;
    // An index outside the table reads as an empty node.
    record.json = sceneIndex < source.size() ? source.at(sceneIndex).toObject() : QJsonObject();
    nodes.append(record);
    path.append(sceneIndex);
    QVector<int> clonedChildren;
    for (const QJsonValue &child : record.json.value(QStringLiteral("children")).toArray()) {
        const int childIndex = child.toInt(-1);
        // A child that is the node itself or one of its ancestors would
        // recurse without end; it is drawn as an empty node instead.
        if (path.contains(childIndex) || path.size() >= MaxDepth) {
            warnCycle();
            clonedChildren.append(-1);
            continue;
        }
        clonedChildren.append(cloneNode(childIndex, path));
    }
    path.removeLast();
    // The record keeps the prepared indices; its JSON stays shared with the table.
    nodes[index].children = clonedChildren;
    return index;
}

void MotionGraphic::warnCycle()
{
    if (cycleReported)
        return;
    cycleReported = true;
    qWarning() << "[MotionGraphic::cloneNode] A node lists itself or an ancestor among its children, or nests"
               << "deeper than" << MaxDepth << "levels; that child is drawn empty";
}

QColor MotionGraphic::color(const QJsonObject &colour) const
{
    if (colour.isEmpty())
        return QColor(0, 0, 0, 0);
    const QJsonArray components = colour.value(QStringLiteral("color")).toArray();
    QColor literal;
    literal.setRgbF(std::clamp(components.at(0).toDouble(), 0.0, 1.0),
                    std::clamp(components.at(1).toDouble(), 0.0, 1.0),
                    std::clamp(components.at(2).toDouble(), 0.0, 1.0),
                    std::clamp(components.at(3).toDouble(), 0.0, 1.0));
    const QString token = string(colour, QStringLiteral("token"));
    const QColor *themed = themeColour(ColorTheme(), token);
    if (!themed)
        return literal;
    QColor result = *themed;
    if (!token.endsWith(QLatin1String("-soft")))
        result.setAlphaF(literal.alphaF());
    return result;
}

QRectF MotionGraphic::nodeRect(const QJsonObject &node)
{
    const QVector<double> rect = quad(node, QStringLiteral("rect"));
    return QRectF(rect[0], rect[1], rect[2], rect[3]);
}

QChar MotionGraphic::iconForName(const QString &name)
{
    static const QHash<QString, ushort> glyphs = {
        {QStringLiteral("IconTable"), 0xE674},       {QStringLiteral("IconHighlighter"), 0xE612},
        {QStringLiteral("IconRecord"), 0xE7A6},      {QStringLiteral("IconPencil"), 0xE603},
        {QStringLiteral("IconTranslate"), 0xE67A},   {QStringLiteral("IconArrow"), 0xE62A},
        {QStringLiteral("IconCopy"), 0xE607},        {QStringLiteral("IconBrokenLine"), 0xE600},
        {QStringLiteral("IconChevronDown"), 0xE6CA}, {QStringLiteral("IconMagnifier"), 0xE848},
        {QStringLiteral("IconGeometry"), 0xE60C},    {QStringLiteral("IconText"), 0xF307},
        {QStringLiteral("IconRectangle"), 0xE613},   {QStringLiteral("IconSerial"), 0xE620},
        {QStringLiteral("IconEllipse"), 0xE602},     {QStringLiteral("IconAutoMosaic"), 0xE6A3},
        {QStringLiteral("IconSpotlight"), 0xE6AE},   {QStringLiteral("IconMosaic"), 0xE60F},
    };
    return QChar(glyphs.value(name, 0));
}

QChar MotionGraphic::iconForText(const QString &text)
{
    if (text == QLatin1String("..."))
        return QChar(0xE65C);
    if (text == QString(QChar(0x2713)))
        return QChar(0xE6C9);
    if (text == QLatin1String("B"))
        return QChar(0xE62C);
    if (text == QLatin1String("I"))
        return QChar(0xE610);
    return QChar(0);
}

void MotionGraphic::prepareNode(int index)
{
    // A resolved fill marks a prepared record (an untyped node included).
    if (index < 0 || index >= nodes.size() || nodes.at(index).fill.isValid())
        return;
    // Prepared in place: the table is complete before preparation, so the
    // reference stays valid while the children are prepared.
    MotionGraphicNode &node = nodes[index];
    const QJsonObject &json = node.json;
    node.type = string(json, QStringLiteral("type"));
    node.name = string(json, QStringLiteral("name"));
    node.rect = nodeRect(json);
    node.layout = node.rect;
    const QVector<double> matrix = quad(json, QStringLiteral("matrix"));
    node.transform = QTransform(matrix[0], matrix[1], matrix[2], matrix[3], 0, 0);
    node.opacity = number(json, QStringLiteral("opacity"), 1.0);
    node.radius = number(json, QStringLiteral("radius"), 0.0);
    node.strokeWidth = number(json, QStringLiteral("strokeWidth"), 0.0);
    node.clip = json.value(QStringLiteral("clip")).toBool();
    node.multiply = string(json, QStringLiteral("blend")) == QLatin1String("multiply");
    node.fill = color(json.value(QStringLiteral("fill")).toObject());
    node.stroke = color(json.value(QStringLiteral("stroke")).toObject());
    node.icon = iconForName(string(json, QStringLiteral("icon")));

    const QJsonObject arc = json.value(QStringLiteral("arc")).toObject();
    if (!arc.isEmpty()) {
        node.arcPath = arcOutline(number(arc, QStringLiteral("startingAngle"), 0),
                                  number(arc, QStringLiteral("endingAngle"), 0),
                                  number(arc, QStringLiteral("innerRadius"), 0));
        node.rotationPeriod = number(json, QStringLiteral("rotationPeriod"), 0);
        if (node.rotationPeriod > 0)
            hasRotatingNodes = true;
    }
    const QJsonObject text = json.value(QStringLiteral("text")).toObject();
    if (!text.isEmpty())
        prepareText(node, text);

    for (int childIndex : qAsConst(node.children))
        prepareNode(childIndex);
    layoutChildren(node);
}

void MotionGraphic::prepareText(MotionGraphicNode &node, const QJsonObject &text)
{
    const QString value = string(text, QStringLiteral("value"));
    node.icon = iconForText(value);
    if (node.icon.isNull())
        node.text = QCoreApplication::translate("MotionGraphic", value.toUtf8().constData());

    const QString style = text.value(QStringLiteral("font")).toObject().value(QStringLiteral("style")).toString();
    int weight = QFont::Normal;
    if (style.contains(QLatin1String("Semi")))
        weight = QFont::DemiBold;
    else if (style.contains(QLatin1String("Bold")))
        weight = QFont::Bold;
    else if (style.contains(QLatin1String("Medium")))
        weight = QFont::Medium;
    node.font = sceneFont(number(text, QStringLiteral("size"), 12), weight);
    node.font.setItalic(style.contains(QLatin1String("Italic")));

    const QString align = string(text, QStringLiteral("align"));
    const QString vertical = string(text, QStringLiteral("vertical"));
    const Qt::Alignment horizontal = align == QLatin1String("CENTER") ? Qt::AlignHCenter
                                     : align == QLatin1String("RIGHT") ? Qt::AlignRight
                                                                       : Qt::AlignLeft;
    const Qt::Alignment verticalAlignment = vertical == QLatin1String("CENTER")   ? Qt::AlignVCenter
                                            : vertical == QLatin1String("BOTTOM") ? Qt::AlignBottom
                                                                                  : Qt::AlignTop;
    node.alignment = horizontal | verticalAlignment;
    if (node.text.isEmpty())
        return;

    if (text.value(QStringLiteral("fit")).toBool()) {
        while (node.font.pixelSize() >= 2) {
            const QFontMetricsF metrics(node.font);
            if (metrics.height() <= node.rect.height()
                && metrics.horizontalAdvance(node.text) + 1 <= node.rect.width())
                break;
            node.font.setPixelSize(node.font.pixelSize() - 1);
        }
    }
    const QFontMetricsF metrics(node.font);
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList pieces = wrapText ? node.text.split(spaces) : node.text.split(QLatin1Char('\n'));
    double widest = 0;
    for (const QString &piece : pieces)
        widest = std::max(widest, metrics.horizontalAdvance(piece));
    const double width = std::max(widest + 1, node.rect.width());
    const double height =
        metrics.boundingRect(QRectF(0, 0, width, 100000), int(node.alignment) | Qt::TextWordWrap, node.text).height();
    node.layout.setSize(QSizeF(width, std::max(height, node.rect.height())));

    if (node.strokeWidth > 0 && node.stroke.alpha() > 0) {
        QTextLayout textLayout(node.text, node.font);
        QTextOption option(node.alignment & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::WordWrap);
        textLayout.setTextOption(option);
        textLayout.beginLayout();
        double y = 0;
        for (QTextLine line = textLayout.createLine(); line.isValid(); line = textLayout.createLine()) {
            line.setLineWidth(node.layout.width());
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        textLayout.endLayout();
        double offset = 0;
        if (node.alignment & Qt::AlignVCenter)
            offset = (node.layout.height() - y) * 0.5;
        else if (node.alignment & Qt::AlignBottom)
            offset = node.layout.height() - y;
        QPainterPath outline;
        for (const QGlyphRun &run : textLayout.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            const QVector<quint32> glyphs = run.glyphIndexes();
            const QVector<QPointF> positions = run.positions();
            for (int i = 0; i < glyphs.size(); ++i) {
                QPainterPath glyph = raw.pathForGlyph(glyphs.at(i));
                glyph.translate(positions.at(i) + QPointF(0, offset));
                outline = outline.united(glyph);
            }
        }
        node.textPath = outline;
    }
}

void MotionGraphic::layoutChildren(MotionGraphicNode &node)
{
    const QVector<int> &children = node.children;
    const auto valid = [this](int index) { return index >= 0 && index < nodes.size(); };
    for (int p : children) {
        if (!valid(p))
            continue;
        for (int n : children) {
            if (n == p || !valid(n))
                continue;
            const MotionGraphicNode &other = nodes.at(n);
            MotionGraphicNode &pushed = nodes[p];
            if (other.layout.width() - other.rect.width() > 0
                && pushed.rect.x() + 0.1 >= other.rect.x() + other.rect.width()
                && overlaps(pushed.rect.y(), pushed.rect.height(), other.rect.y(), other.rect.height()))
                pushed.layout.moveLeft(std::max(pushed.layout.x(), pushed.rect.x() + (other.layout.right() - other.rect.right())));
            if (other.layout.height() - other.rect.height() > 0
                && pushed.rect.y() + 0.1 >= other.rect.y() + other.rect.height()
                && overlaps(pushed.rect.x(), pushed.rect.width(), other.rect.x(), other.rect.width()))
                pushed.layout.moveTop(std::max(pushed.layout.y(), pushed.rect.y() + (other.layout.bottom() - other.rect.bottom())));
        }
        const MotionGraphicNode &placed = nodes.at(p);
        node.layout.setWidth(std::max(node.layout.width(), node.rect.width() + placed.layout.right() - placed.rect.right()));
        node.layout.setHeight(
            std::max(node.layout.height(), node.rect.height() + placed.layout.bottom() - placed.rect.bottom()));
    }
    for (int l : children) {
        if (!valid(l))
            continue;
        MotionGraphicNode &leaf = nodes[l];
        if (isText(leaf) || !leaf.icon.isNull() || !leaf.children.isEmpty())
            continue;
        for (int t : children) {
            if (t == l || !valid(t) || nodes.at(t).text.isEmpty())
                continue;
            const MotionGraphicNode &text = nodes.at(t);
            if (!leaf.rect.adjusted(-0.1, -0.1, 0.1, 0.1).contains(text.rect))
                continue;
            leaf.layout.setWidth(std::max(leaf.layout.width(), leaf.rect.width() + text.layout.right() - text.rect.right()));
            leaf.layout.setHeight(
                std::max(leaf.layout.height(), leaf.rect.height() + text.layout.bottom() - text.rect.bottom()));
        }
        if (leaf.rect.width() > 0.65 * node.rect.width())
            leaf.layout.setWidth(std::max(leaf.layout.width(), leaf.rect.width() + node.layout.width() - node.rect.width()));
        if (leaf.rect.height() > 0.65 * node.rect.height())
            leaf.layout.setHeight(
                std::max(leaf.layout.height(), leaf.rect.height() + node.layout.height() - node.rect.height()));
    }
}

QVector<QPair<int, int>> MotionGraphic::childPairs(int from, int to)
{
    const quint64 key = (quint64(quint32(from)) << 32) + quint32(to);
    const auto cached = pairCache.constFind(key);
    if (cached != pairCache.constEnd())
        return cached.value();
    QVector<QPair<int, int>> pairs;
    QVector<int> remaining = nodes.at(to).children;
    for (int f : nodes.at(from).children) {
        const QString name = f >= 0 && f < nodes.size() ? nodes.at(f).name : QString();
        const auto match = std::find_if(remaining.begin(), remaining.end(), [this, &name](int g) {
            return (g >= 0 && g < nodes.size() ? nodes.at(g).name : QString()) == name;
        });
        if (match != remaining.end()) {
            pairs.append({f, *match});
            remaining.erase(match);
        } else {
            pairs.append({f, -1});
        }
    }
    for (int g : qAsConst(remaining))
        pairs.append({-1, g});
    pairCache.insert(key, pairs);
    return pairs;
}

void MotionGraphic::paintGraphic(QPainter &painter)
{
    paintNode(painter, fromNode, toNode, progress, true);
}

void MotionGraphic::paintNode(QPainter &painter, int from, int to, double t, bool root)
{
    const auto valid = [this](int index) { return index >= 0 && index < nodes.size(); };
    if (!valid(from) && !valid(to))
        return;
    double fade = 1;
    if (!valid(from)) {
        from = to;
        fade = t;
    } else if (!valid(to)) {
        to = from;
        fade = 1 - t;
    }
    const MotionGraphicNode &f = nodes.at(from);
    const MotionGraphicNode &g = nodes.at(to);
    if (hiddenNames.contains(f.name))
        return;
    const double opacity = fade * lerp(f.opacity, g.opacity, t);
    if (opacity <= 0)
        return;
    // An element invisible in one frame neither slides from nor to there.
    const MotionGraphicNode &a = f.opacity > 0 ? f : g;
    const MotionGraphicNode &b = g.opacity > 0 ? g : f;
    const QSizeF size(lerp(a.layout.width(), b.layout.width(), t), lerp(a.layout.height(), b.layout.height(), t));
    const QPointF position(lerp(a.layout.x(), b.layout.x(), t), lerp(a.layout.y(), b.layout.y(), t));

    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    if (!root)
        painter.translate(position);
    if (f.arcPath.isEmpty() && g.arcPath.isEmpty()) {
        const QTransform linear(lerp(f.transform.m11(), g.transform.m11(), t),
                                lerp(f.transform.m12(), g.transform.m12(), t),
                                lerp(f.transform.m21(), g.transform.m21(), t),
                                lerp(f.transform.m22(), g.transform.m22(), t), 0, 0);
        painter.setTransform(linear, true);
    }
    const MotionGraphicNode &d = t < 0.5 ? a : b;
    const QColor fill = lerpColour(f.fill, g.fill, t);
    const QColor stroke = lerpColour(f.stroke, g.stroke, t);
    const double radius = lerp(f.radius, g.radius, t);
    double strokeWidth = 0;
    bool aligned = false;
    if (stroke.alpha() > 0) {
        strokeWidth = lerp(f.strokeWidth, g.strokeWidth, t);
        aligned = strokeWidth > 0 && d.json.contains(QStringLiteral("strokeAlign"))
                  && !d.json.contains(QStringLiteral("fillPaths")) && d.arcPath.isEmpty() && d.icon.isNull()
                  && !isText(d);
    }
    const bool hasStroke = strokeWidth > 0;
    const QPen strokePen(stroke, strokeWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(stroke.alpha() > 0 ? strokePen : QPen(Qt::NoPen));
    painter.setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
    const QRectF local(QPointF(0, 0), size);

    if (!paintCustomNode(painter, d, local)) {
        if (!d.arcPath.isEmpty()) {
            const double angle = d.rotationPeriod > 0
                                     ? elapsed * 360 / d.rotationPeriod
                                     : std::atan2(d.transform.m12(), d.transform.m11()) * 180 / M_PI;
            painter.save();
            painter.translate(local.center());
            painter.rotate(angle);
            painter.translate(-local.center());
            painter.scale(size.width(), size.height());
            painter.setPen(Qt::NoPen);
            painter.drawPath(d.arcPath);
            painter.restore();
        } else if (!d.icon.isNull()) {
            drawIcon(painter, local, d.icon, fill.alpha() > 0 ? fill : ColorTheme().foreground);
        } else if (isText(d)) {
            painter.setFont(d.font);
            if (!hasStroke) {
                painter.setPen(fill);
                painter.drawText(local, int(d.alignment) | Qt::TextWordWrap, d.text);
            } else {
                painter.setPen(QPen(stroke, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.setBrush(fill);
                painter.drawPath(d.textPath);
            }
        } else if (f.json.contains(QStringLiteral("fillPaths")) || g.json.contains(QStringLiteral("fillPaths"))) {
            paintVector(painter, nodes[from], size, from == to ? 1 : 1 - t);
            if (from != to)
                paintVector(painter, nodes[to], size, t);
        } else {
            if (aligned)
                painter.setPen(Qt::NoPen);
            const double inset = aligned ? 0 : strokeWidth / 2;
            const QRectF inner = local.adjusted(inset, inset, -inset, -inset);
            if (d.type == QLatin1String("ELLIPSE")) {
                if (!aligned && hasStroke && (strokeWidth >= size.width() || strokeWidth >= size.height())) {
                    // The centred stroke would cover the whole ellipse.
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(stroke);
                    painter.drawEllipse(local);
                } else {
                    painter.drawEllipse(inner);
                }
            } else {
                painter.drawRoundedRect(inner, radius, radius);
            }
        }
    }
    if (d.clip) {
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(local, radius, radius);
        painter.setClipPath(clip, Qt::IntersectClip);
    }
    for (const auto &pair : childPairs(from, to))
        paintNode(painter, pair.first, pair.second, t, false);
    if (d.clip)
        painter.restore();
    if (aligned) {
        const QString align = string(d.json, QStringLiteral("strokeAlign"));
        const double inset = align == QLatin1String("OUTSIDE")  ? -strokeWidth / 2
                             : align == QLatin1String("CENTER") ? 0
                                                                : strokeWidth / 2;
        painter.setPen(strokePen);
        painter.setBrush(Qt::NoBrush);
        const QRectF outline = local.adjusted(inset, inset, -inset, -inset);
        if (d.type == QLatin1String("ELLIPSE")) {
            painter.drawEllipse(outline);
        } else {
            const double outlineRadius = std::max(radius - inset, 0.0);
            painter.drawRoundedRect(outline, outlineRadius, outlineRadius);
        }
    }
    painter.restore();
}

void MotionGraphic::paintVector(QPainter &painter, MotionGraphicNode &node, const QSizeF &size, double opacity)
{
    if (opacity <= 0)
        return;
    const QSizeF designed = node.rect.size();
    const QSizeF padded = designed + QSizeF(32, 32);
    const double scale = devicePixelRatioF() * PixelRatio();
    const QSize pixels(sceneRound(padded.width() * scale), sceneRound(padded.height() * scale));
    if (pixels.isEmpty())
        return;
    if (node.vectorCache.isNull() || node.vectorCache.size() != pixels) {
        node.vectorCache = QPixmap(pixels);
        node.vectorCache.fill(Qt::transparent);
        QSvgRenderer renderer(motionGraphicVectorSvg(node.json, padded, node.fill, node.stroke));
        QPainter svgPainter(&node.vectorCache);
        svgPainter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&svgPainter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    const double gx = designed.width() > 0 ? size.width() / designed.width() : 1;
    const double gy = designed.height() > 0 ? size.height() / designed.height() : 1;
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawPixmap(QRectF(-16 * gx, -16 * gy, padded.width() * gx, padded.height() * gy), node.vectorCache,
                       QRectF(QPointF(0, 0), QSizeF(pixels)));
    painter.restore();
}

QPixmap MotionGraphic::renderPicture()
{
    const double deviceRatio = devicePixelRatioF();
    const QSizeF size = logicalSizeValue * PixelRatio() * deviceRatio;
    QPixmap picture(QSize(std::max(1, sceneRound(size.width())), std::max(1, sceneRound(size.height()))));
    picture.setDevicePixelRatio(deviceRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(PixelRatio(), PixelRatio());
    paintGraphic(painter);
    return picture;
}

bool MotionGraphic::paintCustomNode(QPainter &, const MotionGraphicNode &, const QRectF &)
{
    return false;
}

QSizeF MotionGraphic::logicalSize() const
{
    return logicalSizeValue;
}

void MotionGraphic::onThemeChanged()
{
    // Also sent on every reparenting; colours that stay keep the rasterised
    // vectors.
    QString key = themeColoursKey(ColorTheme());
    if (key == resolvedColours)
        return;
    resolvedColours = std::move(key);
    for (MotionGraphicNode &node : nodes) {
        if (!node.fill.isValid())
            continue;
        node.fill = color(node.json.value(QStringLiteral("fill")).toObject());
        node.stroke = color(node.json.value(QStringLiteral("stroke")).toObject());
        node.vectorCache = QPixmap();
    }
    SceneGraphic::onThemeChanged();
}

void MotionGraphic::changeEvent(QEvent *event)
{
    SceneGraphic::changeEvent(event);
    if ((event->type() == QEvent::FontChange && preparedFont.changedTo(font())) || event->type() == QEvent::LanguageChange)
        updateMetrics();
}
