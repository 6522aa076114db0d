#pragma once

// The list window of a dropdown field: opens below or above the field, fades
// and slides in, follows the pointer and the arrow keys and reports the chosen
// row. A list taller than the screen is capped to it and scrolls.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"
#include "zw2dropdownitem.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QVector>

class QPropertyAnimation;

namespace ZorWidget2 {

class ZORWIDGET2_EXPORT DropdownSelectPopup : public BaseWidget
{
    Q_OBJECT
    Q_PROPERTY(double revealProgress READ revealProgress WRITE setRevealProgress)
public:
    explicit DropdownSelectPopup(QWidget *parent = nullptr);

    void setContent(const QVector<DropdownItem> &items, int mode, quint64 value);
    void setValue(quint64 value);
    void setSpacious(bool spacious);
    bool isSpacious() const { return m_spacious; }
    void showFor(QWidget *anchor, bool byKeyboard);
    void dismiss(bool restoreFocus);
    void activateIndex(int index);
    int activatableIndexFrom(int start, int step) const;
    bool isItemSelected(const DropdownItem &item) const;
    double revealProgress() const { return m_revealProgress; }
    void setRevealProgress(double progress);
    void reposition();
    void startRevealAnimation();
    int preferredContentWidth(double ratio) const;
    QSize popupSize(double ratio, int minimumWidth) const;
    // Rows in content coordinates; the view shows them shifted by the scroll offset.
    QRectF itemRect(int index, double ratio) const;
    int indexAt(const QPointF &position, double ratio) const;
    QRectF contentRect(double ratio) const;
    double revealOffset(double ratio) const;
    bool isOpenedAbove() const { return m_openedAbove; }
    int currentIndex() const { return m_currentIndex; }
    int hoveredIndex() const { return m_hoveredIndex; }
    bool isKeyboardNavigation() const { return m_keyboardNavigation; }
    double scrollOffset() const { return m_scrollOffset; }
    double maximumScrollOffset() const;

Q_SIGNALS:
    void sigHidden();
    void sigItemActivated(int index);

protected:
    void onPixelRatioChanged() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double rowHeight(int index) const;
    double contentHeight(double ratio) const;
    void reportChoice(int index);
    void onRevealFinished();
    void setScrollOffset(double offset);
    void scrollToIndex(int index);
    void moveCurrent(int index);

    QVector<DropdownItem> m_items;
    QPropertyAnimation *m_revealAnimation;
    QElapsedTimer m_hiddenSince;
    int m_mode = DropdownItem::Single;
    quint64 m_value = 0;
    QPointer<QWidget> m_anchor;
    int m_hoveredIndex = -1;
    int m_currentIndex = -1;
    int m_pressedIndex = -1;
    double m_revealProgress = 1.0;
    double m_scrollOffset = 0;
    bool m_openedAbove = false;
    bool m_keyboardNavigation = false;
    bool m_spacious = false;
    bool m_dismissing = false;
    bool m_restoreFocus = false;
    bool m_composited = true;
    int m_pendingIndex = -1;
};

} // namespace ZorWidget2
