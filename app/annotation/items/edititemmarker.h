#pragma once

// The highlighter: a translucent two-point stroke (a line item) or a filled
// rectangle (a shape item), painted multiplied onto what lies beneath or at
// a small fraction of its opacity. It keeps its own colour, never the one
// all other tools share.

#include "edititemcustomshape.h"
#include "edititemline.h"
#include "markconfigbase.h"

struct EditItemMeta;

struct MarkMarkerConfig : MarkConfigBase
{
    static constexpr int kRectMode = 2;

    double rectRoundRadius = 0;
    double penWidth = 12;
    int pathMode = 5;
    int markerBlendMode = 0;
    QColor color = QColor(255, 255, 0);

    static QString name() { return QStringLiteral("Marker"); }
    static QString key(const char *field);
    QString configName() const override { return name(); }
    void initConf() override;
    void setRectRoundRadius(double value);
    void setPenWidth(double value);
    void setPathMode(int value);
    void setMarkerBlendMode(int value);
    void setColor(const QColor &value);
};

extern MarkMarkerConfig MarkMarkerConfigApp;

// How a highlighter paints: multiplied, or at a fraction of its opacity.
struct MarkerBlend
{
    static constexpr int kMultiply = 0;
    static constexpr int kTranslucent = 1;
    static constexpr double kTranslucency = 0.15;

    static void beforePaint(QPainter *painter, int blendMode);
    static QPen drawPen(QPen pen, int blendMode);
};

class EditItemMarker : public EditItemLine
{
public:
    EditItemMarker(const QPointF &point, TrigerGraphicEditManage *manager);
    EditItemMarker(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager);

    void onConfigUpdate() override;
    void coverConfig() override;
    int blendMode() const { return getParams(kMarkBlendMode, 0).toInt(); }

    static void fillEditItemMeta(EditItemMeta *meta);

protected:
    QPen getDrawPen() const override { return MarkerBlend::drawPen(getParamsPen(), blendMode()); }
    void beforePaint(QPainter *painter) override { MarkerBlend::beforePaint(painter, blendMode()); }
    bool shouldSnapAngle(bool shiftHeld) const override;
};

class EditItemRectMarker : public EditItemCustomShape
{
public:
    EditItemRectMarker(const QPointF &point, TrigerGraphicEditManage *manager);
    EditItemRectMarker(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager);

    void onConfigUpdate() override;
    void coverConfig() override;
    void onCtrlWheelEvent(QGraphicsSceneWheelEvent *event) override;
    int blendMode() const { return getParams(EditItemLine::kMarkBlendMode, 0).toInt(); }

protected:
    QPen getDrawPen() override { return MarkerBlend::drawPen(getParamsPen(), blendMode()); }
    void beforePaint(QPainter *painter) override { MarkerBlend::beforePaint(painter, blendMode()); }
};
