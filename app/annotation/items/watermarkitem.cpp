#include "watermarkitem.h"

#include "edititemmeta.h"
#include "edititemtextoutline.h"
#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "watermarkconfig.h"
#include "zorcolordesc.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDebug>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace {

const QString kText = QStringLiteral("Text");
const QString kTextColor = QStringLiteral("TextColor");
const QString kFontFamily = QStringLiteral("FontFamily");
const QString kFontSize = QStringLiteral("FontSize");
const QString kAngle = QStringLiteral("Angle");
const QString kPosition = QStringLiteral("Position");
const QString kGap = QStringLiteral("Gap");
const QString kOpacity = QStringLiteral("Opacity");
const QString kOutline = QStringLiteral("Outline");
const QString kCreateAt = QStringLiteral("CreateAt");

// Top-left corner of a tile of `tile` size placed in `area`.
QPointF placedCorner(int position, const QRectF &area, const QSizeF &tile)
{
    const double right = area.x() + area.width() - tile.width();
    const double bottom = area.y() + area.height() - tile.height();
    const double middle = area.x() + area.width() / 2 - tile.width() / 2;
    switch (position) {
    case WatermarkItem::BottomRight: return QPointF(right, bottom);
    case WatermarkItem::BottomLeft: return QPointF(area.x(), bottom);
    case WatermarkItem::TopRight: return QPointF(right, area.y());
    case WatermarkItem::TopLeft: return area.topLeft();
    case WatermarkItem::TopCenter: return QPointF(middle, area.y());
    case WatermarkItem::BottomCenter: return QPointF(middle, bottom);
    case WatermarkItem::Center: return QPointF(middle, area.y() + area.height() / 2 - tile.height() / 2);
    default: return area.topLeft();
    }
}

bool placed(int position) { return position >= WatermarkItem::BottomRight && position <= WatermarkItem::Center; }

} // namespace

QString formatTimeString(const QString &format, const QDateTime &dateTime, QString *error)
{
    QString result;
    for (int i = 0; i < format.size(); ++i) {
        if (format.at(i) != QLatin1Char('$')) {
            result += format.at(i);
            continue;
        }
        const int close = format.indexOf(QLatin1Char('$'), i + 1);
        if (close < 0) {
            if (error)
                *error = QCoreApplication::translate("QObject", "Unclosed dollar sign ('$') in formatted path.");
            return format;
        }
        if (close == i + 1)
            result += QLatin1Char('$');
        else
            result += dateTime.toString(format.mid(i + 1, close - i - 1));
        i = close;
    }
    return result;
}

WatermarkItem::WatermarkItem(TrigerGraphicEditManage *manager)
    : EditItem(WatermarkConfig::name(), manager)
    , QGraphicsItem(manager)
{
    init(manager);
    setParams(kCreateAt, QDateTime::currentMSecsSinceEpoch(), true);
    onConfigUpdate();
}

WatermarkItem::WatermarkItem(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager)
    : EditItem(manager)
    , QGraphicsItem(manager)
{
    loadSaveParams(params);
    if (!hasParams(kOutline))
        setParams(kOutline, false, true);
    init(manager);
}

WatermarkItem::~WatermarkItem()
{
    QObject::disconnect(mLimitAboutToChangeConnection);
    QObject::disconnect(mLimitChangedConnection);
}

void WatermarkItem::init(TrigerGraphicEditManage *manager)
{
    setZValue(kZValue);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setFlag(ItemIsFocusable, false);
    mItemFlags |= NoFocusAfterUnredo | OutsideEditOrder;
    mCachedRect = boundingRect();
    if (!manager)
        return;
    mLimitAboutToChangeConnection = QObject::connect(manager, &TrigerGraphicEditManage::sigEditLimitRectAboutToChange,
                                                     manager, [this] { onEidtLimitRectChange(); });
    mLimitChangedConnection = QObject::connect(manager, &TrigerGraphicEditManage::sigEditLimitRectChange, manager,
                                               [this] { afterEditLimitRectChange(); });
}

WatermarkItem *WatermarkItem::getRelateItem(TrigerGraphicEditManage *manager, bool create)
{
    if (!manager)
        return nullptr;
    for (QGraphicsItem *child : manager->childItems()) {
        if (auto *item = dynamic_cast<WatermarkItem *>(child))
            return item;
    }
    if (!create) {
        manager->notifyAllItemBehindZValueChanged();
        return nullptr;
    }
    if (WatermarkConfigApp.text.isEmpty())
        return nullptr;
    auto *item = dynamic_cast<WatermarkItem *>(manager->createNewEditItem());
    if (!item)
        qWarning() << "WatermarkItem::getRelateItem createNewEditItem failed";
    return item;
}

void WatermarkItem::afterParamsChanged(ParamsChangedType, const QMap<QString, QVariant> &)
{
    mDirty = true;
    update();
}

void WatermarkItem::onConfigUpdate()
{
    const WatermarkConfig &config = WatermarkConfigApp;
    const QList<QPair<QString, QVariant>> values{
        {kText, config.text},
        {kTextColor, config.colorInEffect()},
        {kFontSize, WatermarkConfig::clampFontSize(config.fontSize)},
        {kFontFamily, config.fontFamily},
        {kAngle, config.angle},
        {kGap, WatermarkConfig::clampGap(config.gap)},
        {kOpacity, WatermarkConfig::clampOpacity(config.opacity)},
        {kPosition, config.position},
        {kOutline, config.outline},
    };
    for (const auto &value : values) {
        if (getParams(value.first) != value.second) {
            setParams(value.first, value.second);
            mDirty = true;
        }
    }
    if (mDirty) {
        if (TrigerGraphicEditManage *session = manager())
            session->unredo()->commitEditNewOrChanage(this);
    }
    update();
}

void WatermarkItem::coverConfig()
{
    WatermarkConfig &config = WatermarkConfigApp;
    config.setText(getParams(kText).toString());
    config.setColor(getParams(kTextColor).value<QColor>());
    config.setFontSize(getParams(kFontSize).toDouble());
    config.setFontFamily(getParams(kFontFamily).toString());
    config.setAngle(getParams(kAngle).toDouble());
    config.setGap(getParams(kGap).toDouble());
    config.setOpacity(getParams(kOpacity).toDouble());
    config.setPosition(getParams(kPosition).toInt());
    config.setOutline(getParams(kOutline).toBool());
}

QRectF WatermarkItem::boundingRect() const
{
    TrigerGraphicEditManage *session = manager();
    return session ? session->editLimitRect() : QRectF();
}

void WatermarkItem::onEidtLimitRectChange()
{
    if (scene())
        scene()->update(mapRectToScene(mCachedRect));
    prepareGeometryChange();
}

void WatermarkItem::afterEditLimitRectChange()
{
    mCachedRect = boundingRect();
    update();
    if (scene())
        scene()->update(mapRectToScene(mCachedRect));
}

QString WatermarkItem::shownText() const
{
    const QString text = getParams(kText).toString();
    if (!text.contains(QLatin1Char('$')))
        return text;
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(getParams(kCreateAt).toLongLong());
    QString error;
    const QString expanded = formatTimeString(text, created, &error);
    if (!error.isEmpty())
        qWarning() << "WatermarkItem::refreshBrush formatTimeString error" << error;
    return expanded;
}

void WatermarkItem::refreshBrush()
{
    if (!mDirty)
        return;
    if (getParams(kText).toString().contains(QLatin1Char('$')) && !hasParams(kCreateAt))
        setParams(kCreateAt, QDateTime::currentMSecsSinceEpoch(), true);
    QFont font(getParams(kFontFamily).toString());
    // Saved or synced values may lie outside what the panel offers.
    font.setPointSizeF(WatermarkConfig::clampFontSize(getParams(kFontSize).toDouble()));
    const int position = getParams(kPosition).toInt();

    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::NoWrap);
    document.setDefaultTextOption(option);
    document.setPlainText(shownText());
    document.adjustSize();

    QColor colour = getParams(kTextColor).value<QColor>();
    colour.setAlphaF(WatermarkConfig::clampOpacity(getParams(kOpacity).toDouble()) / 100.0);
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setForeground(QBrush(colour));
    cursor.mergeCharFormat(format);

    const bool outline = getParams(kOutline).toBool();
    const double outlineWidth = outline ? CalculateTextOutlineSize(font) : 0;
    const double lineHeight = QFontMetricsF(font).height();
    double margin = position == Tile ? lineHeight * WatermarkConfig::clampGap(getParams(kGap).toDouble()) / 100 * 2
                                     : 0.1 * lineHeight;
    margin += outlineWidth;

    const QSizeF content = document.size();
    QPixmap tile(qMax(1, int(std::ceil(content.width() + 2 * margin))),
                 qMax(1, int(std::ceil(content.height() + 2 * margin))));
    tile.setDevicePixelRatio(1);
    tile.fill(Qt::transparent);
    {
        QPainter painter(&tile);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.translate(margin, margin);
        if (outline) {
            QColor outlineColour = clacBackgroudColorAuto(colour);
            outlineColour.setAlpha(colour.alpha());
            PaintTextOutline(&painter, CreateTextPath(&document), outlineWidth, outlineColour);
        }
        document.drawContents(&painter);
    }
    mBrush = QBrush(tile);
    mTileSize = tile.size();
    if (position == Tile)
        mBrush.setTransform(QTransform().rotate(getParams(kAngle).toDouble()));
    mDirty = false;
}

void WatermarkItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!shouldPaintThisItem())
        return;
    refreshBrush();
    QRectF area = boundingRect();
    const int position = getParams(kPosition).toInt();
    if (placed(position))
        area = QRectF(placedCorner(position, area, mTileSize), QSizeF(mTileSize));
    painter->save();
    painter->translate(area.topLeft());
    painter->fillRect(QRectF(QPointF(0, 0), area.size()), mBrush);
    painter->restore();
}

void WatermarkItem::fillEditItemMeta(EditItemMeta *meta)
{
    meta->createDefault = [](TrigerGraphicEditManage *session) -> EditItem * { return new WatermarkItem(session); };
    meta->createByData = [](QMap<QString, QVariant> &params, TrigerGraphicEditManage *session) -> EditItem * {
        return new WatermarkItem(params, session);
    };
}
