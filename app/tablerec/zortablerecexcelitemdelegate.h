#pragma once

// How each cell of the table grid looks and which editor opens on it:
// selected cells show no highlight colour (the grid's frame marks them),
// every cell draws at one size, the grid's, which follows the table zoom and
// the window's pixel ratio (a cell's own font keeps only its face, weight
// and style), and editors sit exactly where the cell drew its text.

#include <QStyledItemDelegate>

class QLineEdit;

class ZorTableRecExcelItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZorTableRecExcelItemDelegate(QObject *parent = nullptr);

    void setPixelRatio(double ratio) { m_pixelRatio = std::max(0.01, ratio); }
    void setZoomFactor(double zoom) { m_zoomFactor = std::max(0.01, zoom); }
    double pixelRatio() const { return m_pixelRatio; }
    double zoomFactor() const { return m_zoomFactor; }

    // The grid's text size at zoom 1, and in pixels at the current zoom and ratio.
    static constexpr double kGridFontPoints = 14;
    int gridPixelSize() const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // Text with CJK characters takes the family of the view's font.
    static QFont fontForCellText(const QFont &font, const QStyleOptionViewItem &option, const QString &text);
    static QString cellEditorStyleSheet(const QStyleOptionViewItem &option, const QFont &font);

Q_SIGNALS:
    // Around the value an editor writes back, so the window can make the edit
    // one step of its undo history; `before` and `beforeFormula` are the
    // cell's previous value and formula.
    void sigCellEditStarting() const;
    void sigCellEdited(const QModelIndex &index, const QVariant &before, const QString &beforeFormula,
                       const QString &beforeFormat) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepareCellLineEdit(QLineEdit *edit, const QFont &font, const QStyleOptionViewItem &option,
                             const QString &objectName) const;

    double m_pixelRatio = 1.0;
    double m_zoomFactor = 1.0;
};
