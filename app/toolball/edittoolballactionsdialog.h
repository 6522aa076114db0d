#pragma once

// Where each desk-bar action shows and in which order: one row per action
// with a drag handle, its icon, its title and a drop-down (always shown,
// More panel, hidden). "Confirm" writes the caller's values in place.

#include "deskbarrules.h"
#include "zordesktopbar.h"

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QPointer>

class QComboBox;
class QLabel;
class QVBoxLayout;

class ToolBallActionItemWidget : public QFrame
{
    Q_OBJECT
public:
    enum VisibilityMode { AlwaysShow = 0, MoreTools = 1, AlwaysHide = 2 };

    ToolBallActionItemWidget(const ZorDesktopBar::ActionInfo &action, double ratio, QWidget *parent = nullptr);

    const ZorDesktopBar::ActionInfo &action() const { return m_action; }
    VisibilityMode visibilityMode() const;
    void setVisibilityMode(VisibilityMode mode);
    QComboBox *comboBox() const { return m_combo; }

signals:
    void sigDragStarted(ToolBallActionItemWidget *widget);
    void sigDragging(ToolBallActionItemWidget *widget, const QPoint &globalPos);
    void sigDragFinished(ToolBallActionItemWidget *widget);
    void sigVisibilityModeChanged(ToolBallActionItemWidget *widget, ToolBallActionItemWidget::VisibilityMode mode);

public slots:
    void onVisibilityModeChanged(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ZorDesktopBar::ActionInfo m_action;
    double m_ratio;
    QLabel *m_handle = nullptr;
    QComboBox *m_combo = nullptr;
    QPoint m_pressPos;
    bool m_dragging = false;
};

class EditToolBallActionsDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int dialogWidth READ dialogWidth WRITE setDialogWidth)
public:
    EditToolBallActionsDialog(QList<ZorDesktopBar::ActionInfo> *actions, QString *alwaysShow, QString *more,
                              QString *alwaysHide, QWidget *parent = nullptr);

    int exec() override;
    int dialogWidth() const { return m_dialogWidth; }
    void setDialogWidth(int width) { m_dialogWidth = width; }
    QList<ToolBallActionItemWidget *> rows() const { return m_rows; }

signals:
    void sigRestoreDefaultsRequested();

public slots:
    void onItemDragStarted(ToolBallActionItemWidget *widget);
    void onItemDragging(ToolBallActionItemWidget *widget, const QPoint &globalPos);
    void onItemDragFinished(ToolBallActionItemWidget *widget);
    void onVisibilityModeChanged(ToolBallActionItemWidget *widget, ToolBallActionItemWidget::VisibilityMode mode);
    void onRestoreDefaults();
    void onApplyChanges();

private:
    void setupUi();
    void loadActionItems();
    void rebuildLayout();
    void layOutWithPlaceholder();
    int calculateInsertIndex(const QPoint &globalPos) const;
    QList<DeskBarRules::VisibilityMode> modes() const;

    QList<ZorDesktopBar::ActionInfo> *m_actions;
    QString *m_alwaysShow;
    QString *m_more;
    QString *m_alwaysHide;
    QList<ZorDesktopBar::ActionInfo> m_openingActions;
    QString m_openingShow;
    QString m_openingMore;
    QString m_openingHide;
    double m_ratio = 1.0;
    int m_dialogWidth = 420;
    QWidget *m_container = nullptr;
    QVBoxLayout *m_containerLayout = nullptr;
    QList<ToolBallActionItemWidget *> m_rows;
    ToolBallActionItemWidget *m_dragged = nullptr;
    int m_dragStart = -1;
    QWidget *m_placeholder = nullptr;
    int m_placeholderIndex = -1;
    QPointer<QLabel> m_snapshot;
    QPoint m_dragOffset;
    bool m_updating = false;
};

Q_DECLARE_METATYPE(ToolBallActionItemWidget *)
