#pragma once

// The kit's vertical navigation list: main items with a glyph and a title,
// one of them checked; while a search keyword is set, the sub items that
// match it, grouped under their main items.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"

#include <QVector>

class QPropertyAnimation;

namespace ZorWidget2 {

class ScrollBar;

namespace Internal {
class HoverCrossfade;
} // namespace Internal

class ZORWIDGET2_EXPORT SidebarNavigation : public BaseWidget
{
    Q_OBJECT
    Q_PROPERTY(double hoverProgress READ hoverProgress WRITE setHoverProgress)
    Q_PROPERTY(double selectionProgress READ selectionProgress WRITE setSelectionProgress)
public:
    struct SubItem
    {
        QString key;
        QString title;
        QString searchText;
    };
    struct MainItem
    {
        QString key;
        QString title;
        QChar icon;
        QVector<SubItem> subItems;
    };
    struct DisplayRow
    {
        int kind = 0; // 0 main row, 1 sub row
        int mainIndex = -1;
        int subIndex = -1;
        QRectF rect;
    };

    explicit SidebarNavigation(QWidget *parent = nullptr);

    void addMainItem(const QString &key, const QString &title, const QChar &icon);
    bool addSubItem(const QString &subKey, const QString &mainKey, const QString &title, const QString &searchText);
    bool setCheckedMainItem(const QString &key);
    QString checkedMainItemKey() const;
    void searchByKeyWord(const QString &keyword);
    void clearSearch();
    bool isSearchMode() const { return !m_keyword.isEmpty(); }
    int mainIndexForKey(const QString &key) const;
    double hoverProgress() const { return m_hoverProgress; }
    void setHoverProgress(double progress);
    double selectionProgress() const { return m_selectionProgress; }
    void setSelectionProgress(double progress);
    QVector<DisplayRow> displayRows() const;
    double contentHeight() const;
    int focusRow() const { return m_focusRow; }
    ScrollBar *scrollBar() const { return m_scrollBar; }

    QSize sizeHint() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void sigMainItemChecked(const QString &key);
    void sigSubItemClicked(const QString &subItemKey);

protected:
    void onPixelRatioChanged() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QVector<DisplayRow> contentRows() const;
    double contentWidthHint() const;
    double scrollBarSpace() const;
    int rowAt(const QPointF &position) const;
    bool isRowInteractive(const DisplayRow &row) const;
    int nextInteractiveRow(int from, int step) const;
    static int mainRowForIndex(const QVector<DisplayRow> &rows, int mainIndex);
    void selectMainIndex(int index, bool animate, bool notify);
    void activateRow(int row);
    void ensureRowVisible(int row);
    void updateMetrics();
    void updateScrollBar();
    void updateAccessibleDescription();
    QFont titleFont(double pixelSize, int weight) const;

    QVector<MainItem> m_mainItems;
    QString m_keyword;
    Internal::HoverCrossfade *m_hoverFade;
    QPropertyAnimation *m_selectionAnimation;
    ScrollBar *m_scrollBar;
    double m_hoverProgress = 1.0;
    double m_selectionProgress = 1.0;
    int m_checkedMainIndex = -1;
    int m_previousCheckedMainIndex = -1;
    int m_pressedRow = -1;
    int m_focusRow = -1;
    bool m_keyboardFocusVisible = false;
};

} // namespace ZorWidget2
