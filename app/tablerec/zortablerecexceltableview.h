#pragma once

// The spreadsheet grid of the table window: a selection anchor, a check for
// one exact rectangle, keys, wheel and context gestures turned into signals
// for the window's editing commands, and a spreadsheet-style selection frame.
// The header view selects whole columns or rows by press and drag.

#include <QHeaderView>
#include <QItemSelectionRange>
#include <QTableView>

class ZorTableRecExcelTableView : public QTableView
{
    Q_OBJECT
public:
    explicit ZorTableRecExcelTableView(QWidget *parent = nullptr);

    QModelIndex selectionAnchorIndex() const { return m_anchorIndex; }
    void setSelectionAnchorIndex(const QModelIndex &index);
    // The selection as one range when it covers exactly one rectangle.
    QItemSelectionRange rectangularSelectionRange() const;

    // The bands of the frame around `rect`, kept inside `viewport`.
    static QList<QRect> selectionFrameBands(const QRect &rect, const QRect &viewport);

Q_SIGNALS:
    void sigCopyContextMenuRequested(QPoint globalPos);
    void sigZoomRequested(double scaleFactor, QPoint viewportPos);
    void sigClearCellsRequested(bool currentCellOnly);
    void sigDeleteSelectedRowsOrColumnsRequested();
    void sigUndoRequested();
    void sigRedoRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void selectForRightClick(const QModelIndex &index);
    QRect rangeRect(const QItemSelectionRange &range) const;

    QPersistentModelIndex m_anchorIndex;
};

class ZorTableRecExcelHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit ZorTableRecExcelHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

    void selectSectionRange(int first, int last);
    bool sectionSelected(int section) const;
    bool sectionCurrent(int section) const;

Q_SIGNALS:
    void sigContextMenuRequested(QPoint globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QTableView *tableView() const;
    int sectionAtPointer(const QPoint &pos) const;

    int m_pressedSection = -1;
};
