#pragma once

// A plain annotation item for tests of the parts below the tools: a
// rectangle whose colour and size are parameters.

#include "edititem.h"
#include "edititemmeta.h"
#include "trigergraphiceditmanage.h"

#include <QColor>
#include <QGraphicsRectItem>
#include <QPainter>

class AnnotationTestItem : public EditItem, public QGraphicsRectItem
{
public:
    static inline const QString kToolName = QStringLiteral("Pencil");

    AnnotationTestItem(TrigerGraphicEditManage *session, const QPointF &pos)
        : EditItem(kToolName, session)
        , QGraphicsRectItem(0, 0, 20, 10, session)
    {
        setPos(pos);
    }
    AnnotationTestItem(QMap<QString, QVariant> &params, TrigerGraphicEditManage *session)
        : EditItem(session)
        , QGraphicsRectItem(0, 0, 20, 10, session)
    {
        loadSaveParams(params);
    }

    void afterParamsChanged(ParamsChangedType type, const QMap<QString, QVariant> &values) override
    {
        lastChange = type;
        lastValues = values;
        setPos(getParamsPos());
        applyLook();
    }
    void onConfigUpdate() override {}
    void coverConfig() override {}
    void beforeDeleteByUser() override { ++*deletions(); }

    void setColor(const QColor &color)
    {
        setParams(QStringLiteral("Color"), color);
        applyLook();
    }
    QColor color() const { return getParams(QStringLiteral("Color"), QColor(Qt::black)).value<QColor>(); }
    void moveTo(const QPointF &pos) { setPosAndSyncParams(pos); }
    void setBaseSize(double size) { mBaseSize = size; }
    void setMinSize(double size) { mMinSize = size; }
    void setSizeCallback(std::function<void(double)> callback) { mSizeChangedCallback = std::move(callback); }

    static int *deletions()
    {
        static int count = 0;
        return &count;
    }

    // Makes the tool create and rebuild these items.
    static void registerAsTool()
    {
        EditItemMeta *meta = getEditItemMeta(kToolName);
        meta->create = [](TrigerGraphicEditManage *s, const QPointF &pos) { return new AnnotationTestItem(s, pos); };
        meta->createByData = [](QMap<QString, QVariant> &params, TrigerGraphicEditManage *s) {
            return new AnnotationTestItem(params, s);
        };
    }

    ParamsChangedType lastChange = ParamsLoaded;
    QMap<QString, QVariant> lastValues;

private:
    void applyLook() { setBrush(color()); }
};
