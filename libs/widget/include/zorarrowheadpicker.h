#pragma once

// Pickers for the head of one end of a line: a combo box whose face and
// list show drawn previews of the heads, pointing the way of their end.

#include "zorcombobox.h"
#include "zorwidget_export.h"

#include <QAbstractItemDelegate>
#include <QPainterPath>

class ZORWIDGET_EXPORT ArrowHeadDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    enum ArrowDirection { End = 0, Start = 1 };

    explicit ArrowHeadDelegate(ArrowDirection direction, QObject *parent = nullptr);

    static QPainterPath createPreviewPath(int type, ArrowDirection direction, const QPointF &start,
                                          const QPointF &end, double size);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    ArrowDirection m_direction;
};

class ZORWIDGET_EXPORT ArrowHeadComboBox : public ZorComboBox
{
    Q_OBJECT
public:
    using ArrowDirection = ArrowHeadDelegate::ArrowDirection;
    enum ArrowTypeUsage { Standard = 0, WithPullOut = 1 };

    explicit ArrowHeadComboBox(ArrowDirection direction, QWidget *parent = nullptr,
                               ArrowTypeUsage usage = Standard);

    int arrowType() const { return m_arrowType; }
    void setArrowType(int type);
    void setArrowDirection(ArrowDirection direction);
    ArrowDirection arrowDirection() const { return m_direction; }

Q_SIGNALS:
    void arrowTypeChanged(int type);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void populateArrowTypes();
    void onCurrentIndexChanged(int index);

    int m_arrowType = 0;
    ArrowDirection m_direction;
    ArrowTypeUsage m_usage;
};
