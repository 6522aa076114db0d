#pragma once

// The watermark of an annotation session: one text laid over the whole
// edit-limit rectangle, either as a rotated tiled pattern or once in one of
// seven places. It is never drawn with the mouse: the tool, the capture
// session or a saved file makes it, and the tool's settings change it. Time
// placeholders in the text show the time the watermark was made.

#include "edititem.h"

#include <QBrush>
#include <QDateTime>
#include <QGraphicsItem>
#include <QMetaObject>

struct EditItemMeta;

// Expands "$pattern$" date-time placeholders (QDateTime::toString syntax) and
// "$$" (one dollar sign). An unclosed "$" returns the format unchanged and
// sets the error.
QString formatTimeString(const QString &format, const QDateTime &dateTime, QString *error);

class WatermarkItem : public EditItem, public QGraphicsItem
{
public:
    enum Position { Tile = 0, BottomRight, BottomLeft, TopRight, TopLeft, TopCenter, BottomCenter, Center };
    static constexpr double kZValue = 65336.0;

    explicit WatermarkItem(TrigerGraphicEditManage *manager);
    WatermarkItem(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager);
    ~WatermarkItem() override;

    // The session's watermark; with `create`, a new one when the configured
    // text is not empty.
    static WatermarkItem *getRelateItem(TrigerGraphicEditManage *manager, bool create);

    void afterParamsChanged(ParamsChangedType type, const QMap<QString, QVariant> &values) override;
    bool supportAltDragCopy() override { return false; }
    void onConfigUpdate() override;
    void coverConfig() override;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    void refreshBrush();
    QBrush brush() const { return mBrush; }
    QSize tileSize() const { return mTileSize; }
    // The text as shown, placeholders expanded.
    QString shownText() const;

    static void fillEditItemMeta(EditItemMeta *meta);

private:
    void init(TrigerGraphicEditManage *manager);
    void onEidtLimitRectChange();
    void afterEditLimitRectChange();

    QBrush mBrush;
    QSize mTileSize = QSize(-1, -1);
    QRectF mCachedRect;
    QMetaObject::Connection mLimitAboutToChangeConnection;
    QMetaObject::Connection mLimitChangedConnection;
    bool mDirty = true;
};
