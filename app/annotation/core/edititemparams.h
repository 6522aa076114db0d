#pragma once

// The whole state of an annotation item as named values: the committed map
// and the pending changes the user's current operation has made. The undo
// history commits the pending changes in one step and keeps the old values.

#include <QMap>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <QVariant>

class EditItemParams
{
public:
    enum ParamsChangedType {
        ParamsLoaded = 0,
        ParamsRestored = 1,
    };

    static const QString kPos;
    static const QString kZValue;
    static const QString kTransform;

    EditItemParams() = default;
    EditItemParams(const EditItemParams &) = delete;
    EditItemParams &operator=(const EditItemParams &) = delete;

    // direct: write the committed value and drop a pending one.
    virtual void setParams(const QString &key, const QVariant &value, bool direct = false);
    // Applies the pending changes; returns the values they replaced.
    virtual QMap<QString, QVariant> commitParams();
    virtual void afterParamsChanged(ParamsChangedType type, const QMap<QString, QVariant> &values) = 0;
    virtual QMap<QString, QVariant> &dumpSaveParams();
    virtual void loadSaveParams(QMap<QString, QVariant> &values);
    // Writes the values; returns the ones they replaced.
    virtual QMap<QString, QVariant> restoreParams(const QMap<QString, QVariant> &values);

    QVariant getParams(const QString &key, const QVariant &defaultValue = QVariant()) const;
    bool hasParams(const QString &key) const;
    // Replaces values without keeping the old ones; an invalid value removes the key.
    void setByVarMap(QMap<QString, QVariant> &values);

    QPointF getParamsPos() const;
    void setParamsPos(const QPointF &pos);
    QTransform getParamsTransform() const;
    void setParamsTransform(const QTransform &transform);
    double getParamsZValue() const;
    // Whether the values hold a stacking value or a width (a pen's, or a
    // number named "...Width") that is a number but not a finite one, as only
    // damaged files do: Qt cannot order items by it nor stroke with it.
    static bool hasNonFiniteNumbers(const QMap<QString, QVariant> &values);

    const QMap<QString, QVariant> &pendingChanges() const { return mChangesMap; }

protected:
    ~EditItemParams() = default;

    QMap<QString, QVariant> mParamsMap;
    QMap<QString, QVariant> mChangesMap;
};
