#pragma once

// The ball's expanded menu: a small rounded bar of action items and a More
// item that fades in beside the ball. In the toolbar display mode the same
// window is a free-standing bar with a drag handle and a close cross.

#include "deskbarrules.h"
#include "zordesktopbar.h"
#include "zorshadow.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <QMimeData>
class ToolBall;
class ToolBallDropZone;
class ToolBallMacBehavior;
class ToolBallMenuItem;
class ToolBallMorePanel;

class ToolBallMenu : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double expandProgress READ expandProgress WRITE setExpandProgress)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(int borderRadius READ borderRadius WRITE setBorderRadius)
    Q_PROPERTY(int shadowSize READ shadowSize WRITE setShadowSize)
public:
    ToolBallMenu(ToolBall *ball, QWidget *parent = nullptr);
    ~ToolBallMenu() override;

    void setMacBehavior(ToolBallMacBehavior *behavior) { m_behavior = behavior; }
    void setActions(const QList<ZorDesktopBar::ActionInfo> &actions, const QString &alwaysShow, const QString &more,
                    const QString &alwaysHide);
    QList<ZorDesktopBar::ActionInfo> actions() const { return m_actions; }
    QList<ToolBallMenuItem *> items() const { return m_items; }
    ToolBallMenuItem *moreItem() const { return m_moreItem; }
    ToolBallMorePanel *morePanel() const { return m_morePanel; }
    ToolBallDropZone *dropZone() const { return m_dropZone; }

    void showMenu();
    void hideMenu();
    void forceHideImmediate();
    bool isShown() const { return m_shown; }
    double expandProgress() const { return m_expandProgress; }
    void setExpandProgress(double progress);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    int borderRadius() const { return m_borderRadius; }
    void setBorderRadius(int radius);
    int shadowSize() const { return m_shadowSize; }
    void setShadowSize(int size);
    double pixelRatio() const { return m_ratio; }
    bool opensToRight() const { return m_opensRight; }

    void updateLayout();
    void updatePixelRatio();
    QPoint calculateMenuPosition() const;
    void updateMenuPosition();
    void onDisplayChanged();
    void setWindowNotRecordRecursive(bool on);
    void showMorePanel();
    void hideMorePanel();
    bool isMorePanelVisible() const;
    bool isMorePanelMouseOver() const;
    QRect morePanelGeometry() const;
    void setMouseOverItem(bool over);
    bool hasMoreActions() const;

    // Toolbar form.
    void setToolbarMode(bool on);
    bool isToolbarMode() const { return m_toolbarMode; }
    void restoreToolbar();
    void setToolbarPosition(const QPoint &point);
    void loadToolbarPosition();
    void saveToolbarPosition();
    void snapToolbarToEdge();
    QRect getToolbarContentGlobalRect() const;
    QRect getToolbarContentLocalRect() const;
    QRect getDragHandleRect() const;
    QRect getToolbarCloseButtonRect() const;
    bool isOnToolbarCloseButton(const QPoint &pos) const;
    bool isOnDragHandle(const QPoint &pos) const;
    // Where the window takes input and, without a compositor, what it shows.
    void updateWindowShape();

signals:
    void sigActionTriggered(const QString &actionKey, const QString &actionScript);
    void sigMenuAboutToShow();
    void sigMenuHidden();
    void sigMouseEnter();
    void sigMouseLeave();
    void sigCustomizeClicked();
    void sigToolbarCloseClicked();
    void sigContextMenuRequested(const QPoint &globalPos);
    void sigDropReceived(const QMimeData *mimeData);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void applyStyle();
    void resetItems();
    void updateLinearLayout();
    void updateToolbarLayout();
    void paintToolbarMode(QPainter &painter);
    void addItem(const ZorDesktopBar::ActionInfo &action);
    void checkMouseLeave();
    QRect availableAt(const QPoint &point) const;
    DeskBarRules::ToolbarMetrics toolbarMetrics() const;

    QPointer<ToolBall> m_ball;
    ToolBallMacBehavior *m_behavior = nullptr;
    ToolBallDropZone *m_dropZone = nullptr;
    ToolBallMorePanel *m_morePanel = nullptr;
    QList<ZorDesktopBar::ActionInfo> m_actions;
    QString m_alwaysShow;
    QString m_more;
    QString m_alwaysHide;
    QList<ToolBallMenuItem *> m_items;
    ToolBallMenuItem *m_moreItem = nullptr;
    QPropertyAnimation m_expandAnimation;
    double m_ratio = 1.0;
    double m_expandProgress = 0.0;
    QColor m_backgroundColor;
    QColor m_borderColor;
    int m_borderRadius = 0;
    int m_shadowSize = 0;
    bool m_shown = false;
    bool m_mouseInside = false;
    bool m_mouseOverItem = false;
    bool m_opensRight = false;
    bool m_toolbarMode = false;
    bool m_hovered = false;
    bool m_closeHovered = false;
    bool m_dragging = false;
    QPoint m_lastDragGlobal;
    RoundedRectShadowCache m_shadowCache;
};
