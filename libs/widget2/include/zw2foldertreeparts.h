#pragma once

// For the folder tree: its collapsible section heading with a
// "New folder" button, and the card that follows the pointer while a folder
// is dragged.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace ZorWidget2 {

class IconButton;

class ZORWIDGET2_EXPORT ZorFolderTreeSectionLabel : public BaseWidget
{
    Q_OBJECT
public:
    explicit ZorFolderTreeSectionLabel(QWidget *parent = nullptr);

    void setLabelText(const QString &text);
    QString labelText() const { return m_labelText; }
    void setCount(int count);
    int count() const { return m_count; }
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    double chevronAngle() const { return m_chevronAngle; }
    double hoverProgress() const { return m_hoverProgress; }
    IconButton *addButton() const { return m_addButton; }
    QRectF labelRect() const;

    QSize sizeHint() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void sigExpandedChanged(bool expanded);
    void sigAddRequested();

protected:
    void onPixelRatioChanged() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateAddButton();
    void updateAddButtonLater();
    void setHovered(bool hovered);
    void updateAccessibleName();
    QFont titleFont() const;

    IconButton *m_addButton;
    QGraphicsOpacityEffect *m_addOpacity;
    QVariantAnimation *m_fadeAnimation;
    QVariantAnimation *m_hoverAnimation;
    QVariantAnimation *m_rotationAnimation;
    QString m_labelText;
    int m_count = 0;
    double m_hoverProgress = 0;
    double m_chevronAngle = 90;
    bool m_expanded = true;
    bool m_addButtonWanted = false;
    bool m_hovered = false;
    bool m_keyboardFocusVisible = false;
    bool m_pressed = false;
};

class ZORWIDGET2_EXPORT ZorFolderDragPreview : public BaseWidget
{
    Q_OBJECT
public:
    explicit ZorFolderDragPreview(QWidget *parent = nullptr);

    // A null glyph shows the default folder glyph.
    void setFolder(const QString &name, QChar glyph);
    void showAt(const QPoint &globalPoint);

protected:
    void onPixelRatioChanged() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_folderName;
    QChar m_folderGlyph;
    QPoint m_anchor;
};

} // namespace ZorWidget2
