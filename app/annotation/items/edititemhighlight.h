#pragma once

// The spotlight: rectangles and ellipses that stay lit while one mask per
// session darkens the rest of the canvas, optionally outlining the union of
// the lit areas. Opacity and outline are one set of values per session,
// saved with its annotations.

#include "edititemcustomshape.h"
#include "edititemtypeparams.h"
#include "markconfigbase.h"

#include <QGraphicsObject>

struct EditItemMeta;

struct MarkHighLightConfig : MarkConfigBase
{
    int pathMode = 2;
    double rectRoundRadius = 0;
    double opacity = 70;
    bool stroke = false;
    double strokeWidth = 6;
    QColor ownStrokeColor = QColor(255, 15, 0);

    static QString name() { return QStringLiteral("HighLight"); }
    static QString key(const char *field);
    QString configName() const override { return name(); }
    void initConf() override;
    QColor strokeColor() const;
    void setPathMode(int value);
    void setRectRoundRadius(double value);
    void setOpacity(double value);
    void setStroke(bool value);
    void setStrokeWidth(double value);
    void setStrokeColor(const QColor &value);
};

extern MarkHighLightConfig MarkHighLightConfigApp;

class EditItemHighLightTypeParams : public EditItemTypeParams
{
public:
    EditItemHighLightTypeParams();

    double opacity() const;
    bool stroke() const;
    double strokeWidth() const;
    QColor strokeColor() const;
    void setOpacity(double value);
    void setStroke(bool value);
    void setStrokeWidth(double value);
    void setStrokeColor(const QColor &value);

protected:
    void afterParamsChanged() override {}
};

class EditItemHighLight;

class HighLightMaskItem : public QGraphicsObject
{
    Q_OBJECT
public:
    static constexpr double kZValue = 65436.0;

    explicit HighLightMaskItem(TrigerGraphicEditManage *session);

    static HighLightMaskItem *getRelateItem(TrigerGraphicEditManage *session);
    static HighLightMaskItem *getRelateItem(TrigerGraphicEditManage *session, QList<EditItemHighLight *> &items);
    static void refreshHightLightMask(TrigerGraphicEditManage *session);

    EditItemHighLightTypeParams *typeParams() const { return mTypeParams; }
    const QPainterPath &maskPath() const { return mMaskPath; }
    const QPainterPath &strokePath() const { return mStrokePath; }
    void setPaths(const QPainterPath &lit);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public Q_SLOTS:
    void onEidtLimitRectChange();
    void onParamsUpdate() { update(); }

private:
    TrigerGraphicEditManage *mSession = nullptr;
    QPainterPath mMaskPath;
    QPainterPath mStrokePath;
    EditItemHighLightTypeParams *mTypeParams = nullptr;
};

class EditItemHighLight : public EditItemCustomShape
{
public:
    EditItemHighLight(const QPointF &point, TrigerGraphicEditManage *manager);
    EditItemHighLight(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager);
    ~EditItemHighLight() override;

    void afterParamsChanged(ParamsChangedType type, const QMap<QString, QVariant> &values) override;
    void afterUnredo() override;
    void onConfigUpdate() override;
    void coverConfig() override;
    bool adjustPos(const QPoint &delta, bool resize) override;
    void globalMouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void onCtrlWheelEvent(QGraphicsSceneWheelEvent *event) override;
    void onShiftWheelEvent(QGraphicsSceneWheelEvent *event) override;
    void onAltWheelEvent(QGraphicsSceneWheelEvent *event) override;
    void beforeDeleteByUser() override;

    static void fillEditItemMeta(EditItemMeta *meta);

protected:
    // Hiding a deleted spotlight lights its area again at once.
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void refreshMask();

    // Whether the visibility being reported differs from the shown one.
    bool mVisibilityChanging = false;
};
