#pragma once

// One row of the feature area editor: drag handle, the button's glyph and
// name, and a drop-down choosing whether the button shows on the bar, in the
// "more" panel or nowhere. A drag starts only from the handle.

#include <QFrame>
#include <QPoint>

class BtnActionInfo;
class QHBoxLayout;
class QLabel;
class ZorIconLabel;
class ZorStyledComboBox;

class ActionItemWidget : public QFrame
{
    Q_OBJECT
public:
    enum VisibilityMode { AlwaysShow = 0, InMoreMenu = 1, AlwaysHide = 2 };
    Q_ENUM(VisibilityMode)

    ActionItemWidget(BtnActionInfo *info, double ratio, QWidget *parent = nullptr);

    BtnActionInfo *actionInfo() const { return mActionInfo; }
    VisibilityMode visibilityMode() const;
    void setVisibilityMode(VisibilityMode mode);
    QWidget *handle() const;
    ZorStyledComboBox *visibilityCombo() const { return mVisibilityCombo; }

    static VisibilityMode areaFlagToVisibilityMode(int area);
    static int visibilityModeToAreaFlag(VisibilityMode mode);

Q_SIGNALS:
    void sigDragStarted(ActionItemWidget *widget);
    void sigDragging(ActionItemWidget *widget, QPoint globalPos);
    void sigDragFinished(ActionItemWidget *widget);
    void sigVisibilityModeChanged(ActionItemWidget *widget, ActionItemWidget::VisibilityMode mode);

public Q_SLOTS:
    void onVisibilityModeChanged(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    BtnActionInfo *mActionInfo;
    double mRatio;
    QHBoxLayout *mRowLayout = nullptr;
    ZorIconLabel *mHandleIcon = nullptr;
    ZorIconLabel *mActionIcon = nullptr;
    QLabel *mNameLabel = nullptr;
    ZorStyledComboBox *mVisibilityCombo = nullptr;
    QPoint mPressPos;
    // A left press on the handle, until its release.
    bool mPressed = false;
    bool mDragging = false;
};
