#pragma once

// The pencil tool: a freehand stroke drawn with the pencil's pen. The
// stroke itself (recording, Shift lines, smoothing) is the free-path item's.

#include "edititemcustom.h"

#include <QCursor>

struct EditItemMeta;

class EditItemPencil : public EditItemCustom
{
public:
    EditItemPencil(const QPointF &point, TrigerGraphicEditManage *manager);
    EditItemPencil(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager);

    void onConfigUpdate() override;
    void coverConfig() override;
    void onCtrlWheelEvent(QGraphicsSceneWheelEvent *event) override;

    static void fillEditItemMeta(EditItemMeta *meta);
};

// The round cursor of the drawing tools that shows the pen's size and
// colour, with a cross of ticks, a circle or both ("PencilCursorType").
class PencilCursor
{
public:
    // Rebuilds the cursor only when the width or the colour changed.
    void refreshCursor(double width, const QColor &color);
    const QCursor &cursor() const { return mCursor; }
    QCursor *cursorPointer() { return &mCursor; }
    // Shows another cursor until the next refresh, which then rebuilds.
    void setOtherCursor(const QCursor &cursor)
    {
        mCursor = cursor;
        mWidth = -1;
    }
    int buildCount() const { return mBuildCount; }
    // The cursor's picture for a pen.
    static QPixmap buildPixmap(double width, const QColor &color, int cursorType);

private:
    QCursor mCursor = QCursor(Qt::ArrowCursor);
    double mWidth = -1;
    QColor mColor;
    int mBuildCount = 0;
};
