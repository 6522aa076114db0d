#pragma once

// The feature area editor: one row per button of an action bar, in three
// sections (on the bar, in the "more" panel, hidden). Rows are reordered by
// dragging their handle and moved between sections by their drop-down.
// Records change only on "Confirm"; "Restore Defaults" only resets the rows.

#include "actionitemwidget.h"

#include <QDialog>
#include <QList>

class BtnActionInfo;
class QLabel;
class QPushButton;
class QVBoxLayout;

class EditButtonsDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int dialogWidth READ dialogWidth WRITE setDialogWidth)
public:
    // The order byte numbers the rows of one section.
    static constexpr int kMaxSectionRows = 256;

    explicit EditButtonsDialog(QList<BtnActionInfo *> *list, QWidget *parent = nullptr);

    int exec() override;

    int dialogWidth() const { return mDialogWidth; }
    void setDialogWidth(int width) { mDialogWidth = width; }
    const QList<ActionItemWidget *> &itemWidgets() const { return mItemWidgets; }
    ActionItemWidget::VisibilityMode getVisibilityModeForIndex(int index) const;
    int calculateInsertIndex(const QPoint &globalPos) const;
    QLabel *dragTipsLabel() const { return mDragTipsLabel; }

public Q_SLOTS:
    void onItemDragStarted(ActionItemWidget *item);
    void onItemDragging(ActionItemWidget *item, const QPoint &globalPos);
    void onItemDragFinished(ActionItemWidget *item);
    void onVisibilityModeChanged(ActionItemWidget *item, ActionItemWidget::VisibilityMode mode);
    void onRestoreDefaults();
    void onApplyChanges();

private:
    void updateQSS();
    void setupUi();
    // From the records' words, or from their defaults.
    void loadActionItems(bool defaults);
    void rebuildLayout();
    // Lays out the rows but the dragged one, the placeholder at its index.
    void layoutAroundPlaceholder();
    void updatePlaceholderPosition(const QPoint &globalPos);
    void removePlaceholder();
    void moveItemToCorrectPosition(ActionItemWidget *item);
    // False, writing nothing, when a section has more rows than an order byte numbers.
    bool updateItemOrder();
    void clearItemsLayout();

    QList<BtnActionInfo *> *mBtnActionList;
    double mRatio = 1;
    QVBoxLayout *mMainLayout = nullptr;
    QWidget *mItemsContainer = nullptr;
    QVBoxLayout *mItemsLayout = nullptr;
    QWidget *mButtonsContainer = nullptr;
    QWidget *mButtonsRow = nullptr;
    QPushButton *mBtnRestore = nullptr;
    QPushButton *mBtnConfirm = nullptr;
    QPushButton *mBtnCancel = nullptr;
    QLabel *mDragTipsLabel = nullptr;
    QList<ActionItemWidget *> mItemWidgets;
    ActionItemWidget *mDragItem = nullptr;
    int mDragSourceIndex = -1;
    QWidget *mPlaceholder = nullptr;
    int mPlaceholderIndex = -1;
    QLabel *mDragLabel = nullptr;
    QPoint mDragHotSpot;
    bool mSuppressModeHandling = false;
    int mDialogWidth = 450;
};
