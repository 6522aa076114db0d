#pragma once

// Combo boxes that pick a line style, an arrow shape or the magnifier's link
// type by its picture. Item values are the values the tools store, so they
// are a stored format.

#include "zorcombobox.h"

#include <QAbstractItemDelegate>
#include <QPen>

class QPainter;

// A filled shape instead of a line style.
constexpr int kPenStyleFilling = 0xFF01;

void drawArrowLine(QPainter *painter, const QPointF &start, const QPointF &end, int lineShape, QPen pen);
void drawMagnifierLinkType(QPainter *painter, const QPointF &start, const QPointF &end, int linkType, QPen pen);

// Every row of the picker lists is 100 x 30 whatever its text.
class PickerRowDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    using QAbstractItemDelegate::QAbstractItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class QPenStyleDelegate : public PickerRowDelegate
{
    Q_OBJECT
public:
    using PickerRowDelegate::PickerRowDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class QLineShapeDelegate : public PickerRowDelegate
{
    Q_OBJECT
public:
    using PickerRowDelegate::PickerRowDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class QLinkTypeDelegate : public PickerRowDelegate
{
    Q_OBJECT
public:
    using PickerRowDelegate::PickerRowDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class QPenStyleCombobox : public ZorComboBox
{
    Q_OBJECT
public:
    QPenStyleCombobox(QWidget *parent, bool offerFilling);
    // A value without an item selects none.
    void setPenStyle(int penStyle);
    void onCurrentIndexChanged(int index);

Q_SIGNALS:
    void sigPenStyleChanged(int penStyle);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class QLineShapeComboBox : public ZorComboBox
{
    Q_OBJECT
public:
    explicit QLineShapeComboBox(QWidget *parent = nullptr);
    // The face shows the value even when no item carries it.
    void setLineShape(int lineShape);
    int lineShape() const { return mLineShape; }

Q_SIGNALS:
    void sigLineShapeChanged(int lineShape);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int mLineShape = 1;
};

class QLinkTypeComboBox : public ZorComboBox
{
    Q_OBJECT
public:
    explicit QLinkTypeComboBox(QWidget *parent = nullptr);
    // A value without an item keeps the selection; the face shows the value.
    void setLinkType(int linkType);
    int linkType() const { return mLinkType; }
    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    void sigLinkTypeChanged(int linkType);
    void sigPopupOpened();
    void sigPopupClosed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int mLinkType = 0;
};
