#pragma once

// The floating tool ball: a small always-on-top window showing one rounded
// square. Click opens the menu, double click takes a screenshot, it drags
// anywhere, right click opens its options, a close button shows on hover and
// files, images or text dropped on it are pinned. Idle for 3 s, it fades and
// slides half off a near screen edge.

#include "deskbarrules.h"
#include "zordesktopbar.h"
#include "zorshadow.h"

#include <QList>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

class QMenu;
#include <QMimeData>
class ToolBallDropZone;
class ToolBallMenu;

class ToolBall : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(double scale READ scale WRITE setScale)
public:
    explicit ToolBall(QWidget *parent = nullptr);
    ~ToolBall() override;

    void setMenu(ToolBallMenu *menu) { m_menu = menu; }
    void setActions(QList<ZorDesktopBar::ActionInfo> *actions, QString *alwaysShow, QString *more,
                    QString *alwaysHide);
    void setHideProcessList(QString *list) { m_hideProcessList = list; }
    void refreshPosition();
    QRect getBallVisualGlobalRect() const;
    QPoint ballVisualCenter() const;
    void moveBallCenterTo(const QPoint &point);
    void setExternalHovered(bool hovered);
    void setIdleOpacity(double value);
    double idleOpacity() const { return m_idleOpacity; }
    void showCustomizeDialog();
    void showContextMenu(const QPoint &globalPos, bool toolbarForm);
    void showCloseMenuAt(const QPoint &globalPos, bool toolbarForm);

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    double scale() const { return m_scale; }
    void setScale(double scale);
    double pixelRatio() const { return m_ratio; }
    bool isEdgeHidden() const { return m_edgeHidden; }
    bool isDragging() const { return m_dragging; }
    bool closeButtonOnLeft() const;
    ToolBallDropZone *dropZone() const { return m_dropZone; }
    void updatePixelRatio();
    void savePosition();
    // The idle step now (the idle timer's timeout).
    void onIdleTimeout();
    // Where the window takes input and, without a compositor, what it shows.
    void updateInputMask();

signals:
    void sigClicked();
    void sigDoubleClicked();
    void sigDragStarted();
    void sigDragEnded();
    void sigCloseToday();
    void sigClosePermanent();
    void sigOpenConfig();
    void sigSwitchToBallMode();
    void sigSwitchToToolbarMode();
    void sigActionsChanged(const QString &alwaysShowActions, const QString &morePanelActions,
                           const QString &alwaysHideActions);
    void sigRestoreDefaultsRequested();
    void sigDropReceived(const QMimeData *mimeData);
    void sigEditHideProcessListRequested();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void animate(QPropertyAnimation &animation, const QVariant &target);
    void animateToEdgeHidden();
    void animateFromEdgeHidden();
    void snapToEdge();
    void loadPosition();
    void applyRatio(double ratio);
    QRect availableAtCentre() const;
    QPainterPath bridgePath() const;
    QPainterPath ballPath() const;
    bool onCloseButton(const QPoint &pos) const;
    // Context and close menus.
    QMenu *newMenu(QWidget *parent);
    void addSettingsEntry(QMenu *menu, const QString &source, const QString &displayMode);
    void addModeEntry(QMenu *menu, const QString &source, bool toolbarForm);
    void addHideRuleEntries(QMenu *menu, const QString &source, const QString &displayMode);
    void addCloseEntries(QMenu *menu, const QString &source, const QString &displayMode, const QRect &anchor);
    void closePermanently(const QRect &anchor);
    void trackMenu(const QString &source, const QString &action, const QString &displayMode) const;

    QPointer<ToolBallMenu> m_menu;
    ToolBallDropZone *m_dropZone = nullptr;
    RoundedRectShadowCache m_shadowCache;
    QList<ZorDesktopBar::ActionInfo> *m_actions = nullptr;
    QString *m_alwaysShow = nullptr;
    QString *m_more = nullptr;
    QString *m_alwaysHide = nullptr;
    QString *m_hideProcessList = nullptr;
    QPropertyAnimation m_opacityAnimation;
    QPropertyAnimation m_scaleAnimation;
    QPropertyAnimation m_positionAnimation;
    QTimer m_idleTimer;
    double m_opacity = 1.0;
    double m_scale = 1.0;
    bool m_dragging = false;
    bool m_ratioCheckPending = false;
    QPoint m_pressPos;
    QPoint m_lastGlobal;
    bool m_hovered = false;
    bool m_closeHovered = false;
    bool m_externalHovered = false;
    double m_ratio = 1.0;
    double m_idleOpacity = 0.6;
    bool m_edgeHidden = false;
    QPoint m_savedPosition;
    QRect m_savedScreen = QRect(0, 0, -1, -1);
};
