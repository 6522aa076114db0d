#include "embedtextpaths.h"

#include "edititem.h"
#include "embedtextinputdialog.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zorfontfamilies.h"
#include "zorlocalstorage.h"
#include "zorpixelratio.h"
#include "zorscreenpixels.h"
#include "zorstreamtypes.h"

#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineF>
#include <QPainter>
#include <QPointer>
#include <QTransform>

#include <algorithm>

namespace {

const QString kTextPaths = QStringLiteral("textPaths");
const QString kTxtParam = QStringLiteral("txtParam");

bool inFlipBand(double angle) { return angle > 95 && angle < 265; }

QVariant pathVariant(const QPainterPath &path)
{
    initQVariantUtils();
    return QVariant(QMetaType::type("QPainterPath"), &path);
}

QPainterPath variantPath(const QVariant &value)
{
    if (value.userType() != QMetaType::type("QPainterPath"))
        return QPainterPath();
    return *static_cast<const QPainterPath *>(value.constData());
}

// Turns both paths by degrees (counter-clockwise on screen) about a point.
void turn(EmbedTextPath &text, const QPointF &about, double degrees)
{
    QTransform t;
    t.translate(about.x(), about.y());
    t.rotate(-degrees);
    t.translate(-about.x(), -about.y());
    text.boundPath = t.map(text.boundPath);
    text.textPath = t.map(text.textPath);
}

void shift(EmbedTextPath &text, const QPointF &by)
{
    text.boundPath.translate(by);
    text.textPath.translate(by);
}

// A stored colour that is valid but fully transparent is shown opaque.
QColor opaqueColor(const QVariant &value)
{
    QColor color = value.value<QColor>();
    if (color.isValid() && color.alpha() == 0)
        color.setAlpha(255);
    return color;
}

} // namespace

bool needRotate180(double a, double b) { return inFlipBand(a) != inFlipBand(b); }

QByteArray EmbedTextParams::toByteArray() const
{
    QMap<QString, QVariant> map;
    map.insert(QStringLiteral("font"), font);
    map.insert(QStringLiteral("isOutline"), isOutline);
    map.insert(QStringLiteral("outlineColor"), outlineColor);
    map.insert(QStringLiteral("textColor"), textColor);
    map.insert(QStringLiteral("backgroundColor"), backgroundColor);
    map.insert(QStringLiteral("isTextColorEnabled"), isTextColorEnabled);
    map.insert(QStringLiteral("isBackgroundColorEnabled"), isBackgroundColorEnabled);
    map.insert(QStringLiteral("isAutoSize"), isAutoSize);
    map.insert(QStringLiteral("followArrow"), followArrow);
    return toQByteArray(map);
}

EmbedTextParams EmbedTextParams::fromByteArray(const QByteArray &bytes)
{
    const QMap<QString, QVariant> map = toQVariantMap(bytes);
    EmbedTextParams params;
    params.font = map.value(QStringLiteral("font")).value<QFont>();
    params.isOutline = map.value(QStringLiteral("isOutline"), true).toBool();
    params.outlineColor = map.contains(QStringLiteral("outlineColor"))
                              ? map.value(QStringLiteral("outlineColor")).value<QColor>()
                              : QColor(Qt::white);
    params.textColor = opaqueColor(map.value(QStringLiteral("textColor")));
    params.backgroundColor = opaqueColor(map.value(QStringLiteral("backgroundColor")));
    params.isTextColorEnabled = true;
    const QVariant rawBackground = map.value(QStringLiteral("backgroundColor"));
    if (map.contains(QStringLiteral("isBackgroundColorEnabled"))) {
        params.isBackgroundColorEnabled = map.value(QStringLiteral("isBackgroundColorEnabled")).toBool();
    } else {
        const QColor raw = rawBackground.value<QColor>();
        params.isBackgroundColorEnabled = raw.isValid() && raw.alpha() > 0;
    }
    params.isAutoSize = map.value(QStringLiteral("isAutoSize"), false).toBool();
    params.followArrow = map.value(QStringLiteral("followArrow"), true).toBool();
    return params;
}

EmbedTextParams EmbedTextParams::fromLocalStore()
{
    EmbedTextParams params;
    QFont font;
    font.setFamily(GetDefaultFontFamily());
    params.font = LocalStorage.get(QStringLiteral("EmbedTextFont"), font).value<QFont>();
    params.isAutoSize = LocalStorage.get(QStringLiteral("EmbedTextFontIsAutoSize"), true).toBool();
    params.followArrow = LocalStorage.get(QStringLiteral("EmbedTextFollowArrow"), true).toBool();
    params.textColor = LocalStorage.get(QStringLiteral("EmbedTextTextColor"), QColor()).value<QColor>();
    params.backgroundColor =
        LocalStorage.get(QStringLiteral("EmbedTextBackgroundColor"), QColor(Qt::transparent)).value<QColor>();
    params.isBackgroundColorEnabled =
        LocalStorage.get(QStringLiteral("EmbedTextBackgroundColorEnabled"), false).toBool();
    params.isOutline = LocalStorage.get(QStringLiteral("EmbedTextIsOutline"), true).toBool();
    params.isTextColorEnabled = true;
    params.outlineColor = Qt::white;
    return params;
}

void EmbedTextParams::saveToLocalStore() const
{
    LocalStorage.set(QStringLiteral("EmbedTextFont"), font);
    LocalStorage.set(QStringLiteral("EmbedTextFontIsAutoSize"), isAutoSize);
    LocalStorage.set(QStringLiteral("EmbedTextFollowArrow"), followArrow);
    LocalStorage.set(QStringLiteral("EmbedTextTextColor"), textColor);
    LocalStorage.set(QStringLiteral("EmbedTextBackgroundColor"), backgroundColor);
    LocalStorage.set(QStringLiteral("EmbedTextBackgroundColorEnabled"), isBackgroundColorEnabled);
    LocalStorage.set(QStringLiteral("EmbedTextIsOutline"), isOutline);
    LocalStorage.set(QStringLiteral("EmbedTextTextColorEnabled"), isTextColorEnabled);
}

EmbedTextPath::EmbedTextPath(int id, const QString &text, const QFont &font, const QPointF &center, double angle,
                             bool follow)
    : id(id)
    , text(text)
    , center(center)
    , angle(angle)
    , follow(follow)
{
    updateFont(font);
}

void EmbedTextPath::updateFont(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const QRectF measured = metrics.boundingRect(text);
    QRectF rect(0, 0, measured.width(), measured.height());
    rect.moveCenter(center);
    textPath = QPainterPath();
    textPath.addText(rect.left(), rect.top() + metrics.ascent(), font, text);
    const double pad = metrics.horizontalAdvance(QLatin1Char('x'));
    rect.adjust(-pad, 0, pad, 0);
    const double radius = qMax(0.15 * qMin(rect.width(), rect.height()), 2.0);
    boundPath = QPainterPath();
    boundPath.addRoundedRect(rect, radius, radius);
    double turning = 0;
    if (follow)
        turning = inFlipBand(angle) ? angle - 180 : angle;
    turn(*this, center, turning);
}

void EmbedTextPath::updateText(const QString &value, const QFont &font)
{
    text = value;
    updateFont(font);
}

void EmbedTextPath::updateLine(const QPointF &newCenter, double newAngle)
{
    if (newCenter == center && newAngle == angle)
        return;
    if (!follow) {
        shift(*this, newCenter - center);
    } else {
        if (needRotate180(newAngle, angle))
            turn(*this, boundPath.boundingRect().center(), 180);
        shift(*this, newCenter - center);
        turn(*this, newCenter, newAngle - angle);
    }
    center = newCenter;
    angle = newAngle;
}

QByteArray EmbedTextPath::toByteArray() const
{
    QMap<QString, QVariant> map;
    map.insert(QStringLiteral("id"), id);
    map.insert(QStringLiteral("text"), text);
    map.insert(QStringLiteral("txtBound"), pathVariant(boundPath));
    map.insert(QStringLiteral("txtPath"), pathVariant(textPath));
    map.insert(QStringLiteral("center"), center);
    map.insert(QStringLiteral("angle"), angle);
    return toQByteArray(map);
}

EmbedTextPath *EmbedTextPath::fromByteArray(const QByteArray &bytes)
{
    initQVariantUtils();
    const QMap<QString, QVariant> map = toQVariantMap(bytes);
    auto *path = new EmbedTextPath;
    path->id = map.value(QStringLiteral("id")).toInt();
    path->text = map.value(QStringLiteral("text")).toString();
    path->boundPath = variantPath(map.value(QStringLiteral("txtBound")));
    path->textPath = variantPath(map.value(QStringLiteral("txtPath")));
    if (map.contains(QStringLiteral("line"))) {
        const QLineF line = map.value(QStringLiteral("line")).toLineF();
        path->center = line.center();
        // The older form kept no angle; the line's own keeps later turns right.
        path->angle = line.angle();
    } else {
        path->center = map.value(QStringLiteral("center")).toPointF();
        path->angle = map.value(QStringLiteral("angle")).toDouble();
    }
    return path;
}

EmbedTextPaths::EmbedTextPaths(double penWidth, QGraphicsItem *parent)
    : mParentItem(parent)
{
    QGraphicsScene *scene = parent ? parent->scene() : nullptr;
    QGraphicsView *view = scene && !scene->views().isEmpty() ? scene->views().first() : nullptr;
    if (!view) {
        mParams.isAutoSize = true;
        mParams.backgroundColor = Qt::transparent;
        onPenWidthChanged(penWidth);
        return;
    }
    if (auto *triger = qobject_cast<TrigerGraphicScene *>(scene))
        mPixelRatio = triger->getPixelRatioByScenePt(parent->sceneBoundingRect().center());
    else
        mPixelRatio = getPixelRatio(view->window());
    mParams = EmbedTextParams::fromLocalStore();
    onPenWidthChanged(penWidth);
}

EmbedTextPaths::~EmbedTextPaths() { clear(); }

void EmbedTextPaths::clear()
{
    qDeleteAll(mPaths);
    mPaths.clear();
}

void EmbedTextPaths::setEmbedTextPath(int id, const QString &text, const QPointF &center, double angle)
{
    if (EmbedTextPath *existing = at(id)) {
        existing->follow = mParams.followArrow;
        existing->updateText(text, mParams.font);
        return;
    }
    mPaths.append(new EmbedTextPath(id, text, mParams.font, center, angle, mParams.followArrow));
}

EmbedTextPath *EmbedTextPaths::at(int id) const
{
    const auto it = std::find_if(mPaths.cbegin(), mPaths.cend(), [id](EmbedTextPath *path) { return path->id == id; });
    return it == mPaths.cend() ? nullptr : *it;
}

void EmbedTextPaths::onPenWidthChanged(double penWidth)
{
    if (penWidth == mPenWidth || !mParams.isAutoSize)
        return;
    mPenWidth = penWidth;
    mParams.font.setPointSizeF(clacTextSize(penWidth));
    relayoutAll();
}

double EmbedTextPaths::clacTextSize(double penWidth) const { return 6 * mPixelRatio + 0.382 * penWidth; }

double EmbedTextPaths::clacOutlineSize() const { return qMax(mParams.font.pointSizeF() * 0.125, 1.0); }

void EmbedTextPaths::setParams(const EmbedTextParams &params)
{
    mParams = params;
    mParams.isTextColorEnabled = true;
    if (mParams.isAutoSize)
        mParams.font.setPointSizeF(clacTextSize(mPenWidth));
    relayoutAll();
}

void EmbedTextPaths::relayoutAll()
{
    for (EmbedTextPath *path : qAsConst(mPaths)) {
        path->follow = mParams.followArrow;
        path->updateFont(mParams.font);
    }
}

void EmbedTextPaths::paintTo(QPainter *painter, const QColor &lineColor) const
{
    QColor fill = lineColor;
    QColor background = Qt::transparent;
    if (mParams.isOutline) {
        fill = mParams.textColor.isValid() ? mParams.textColor : lineColor;
        if (mParams.isBackgroundColorEnabled && mParams.backgroundColor.isValid())
            background = mParams.backgroundColor;
    }
    painter->save();
    for (const EmbedTextPath *path : mPaths) {
        if (background.alpha() > 0)
            painter->fillPath(path->boundPath, background);
        if (mParams.isOutline) {
            painter->setPen(QPen(mParams.outlineColor, clacOutlineSize(), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(path->textPath);
        }
        painter->fillPath(path->textPath, fill);
    }
    painter->restore();
}

QByteArray EmbedTextPaths::toData() const
{
    QList<QVariant> texts;
    for (const EmbedTextPath *path : mPaths)
        texts.append(path->toByteArray());
    QMap<QString, QVariant> map;
    map.insert(kTextPaths, toQByteArray(texts));
    map.insert(kTxtParam, mParams.toByteArray());
    return toQByteArray(map);
}

void EmbedTextPaths::loadData(const QByteArray &bytes)
{
    const QMap<QString, QVariant> map = toQVariantMap(bytes);
    mParams = EmbedTextParams::fromByteArray(map.value(kTxtParam).toByteArray());
    clear();
    for (const QVariant &element : toQVariantList(map.value(kTextPaths).toByteArray())) {
        EmbedTextPath *path = EmbedTextPath::fromByteArray(element.toByteArray());
        path->follow = mParams.followArrow;
        mPaths.append(path);
    }
}

void EmbedTextPaths::openInputTextDialog(int id, const QPointF &center, double angle)
{
    QGraphicsItem *owner = mParentItem;
    QPointer<QGraphicsScene> scene = owner ? owner->scene() : nullptr;
    if (!scene || scene->views().isEmpty())
        return;
    QGraphicsView *view = scene->views().first();
    const QPoint position = zorGlobalFromWidget(view->viewport(), view->mapFromScene(owner->mapToScene(center)));
    const EmbedTextPath *existing = at(id);
    QPointer<EmbedTextInputDialog> dialog = new EmbedTextInputDialog(
        position, existing ? existing->text : QString(), mParams, view->window());
    auto *item = dynamic_cast<EditItem *>(owner);
    if (TrigerGraphicEditManage *session = item ? item->manager() : nullptr)
        session->showWindowAboveView(dialog);
    const int result = dialog->exec();
    // The line, its scene or the dialog may be gone after the nested loop.
    if (!dialog || !scene || !scene->items().contains(owner))
        return;
    const EmbedTextParams params = dialog->params();
    const QString text = dialog->text();
    const bool paramsChanged = dialog->paramsChanged();
    const bool textChanged = dialog->textChanged();
    dialog->deleteLater();
    if (result == QDialog::Accepted)
        applyInputResult(id, center, angle, params, text, paramsChanged, textChanged);
}

void EmbedTextPaths::applyInputResult(int id, const QPointF &center, double angle, const EmbedTextParams &params,
                                      const QString &text, bool paramsChanged, bool textChanged)
{
    if (paramsChanged) {
        EmbedTextParams style = params;
        style.isTextColorEnabled = true;
        style.textColor = opaqueColor(style.textColor);
        style.backgroundColor = opaqueColor(style.backgroundColor);
        style.saveToLocalStore();
        setParams(style);
    }
    if (textChanged)
        setEmbedTextPath(id, text, center, angle);
    if (paramsChanged || textChanged)
        notifyChanged();
}
