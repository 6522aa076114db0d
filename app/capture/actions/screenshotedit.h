#pragma once

// The annotation side of one capture: an edit session over the capture
// scene, limited to the selection, and the capture's actions bar with the
// tool buttons and undo, placed next to the selection and shown only while
// a finished selection exists. A region selection clips the annotations to
// it; a rectangle lets them reach over the whole frozen desktop. Created by
// the capture view the first time the Edit action runs.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVariant>

class ActionsBar;
class BtnActionGroup;
class FloatPanel;
class QAbstractButton;
class QGraphicsProxyWidget;
class QIODevice;
class ScreenShotView;
class TrigerGraphicEditManage;

class ScreenShotEdit : public QObject
{
public:
    explicit ScreenShotEdit(ScreenShotView *view);
    ~ScreenShotEdit() override;

    // Why the bar may be hidden, besides a missing selection.
    static constexpr const char *kHideSelectedSect = "SelectedSect";
    static constexpr const char *kHideByUser = "HideByUser";
    static constexpr const char *kHidePreviewShadowBoard = "PreviewShadowBoard";
    static constexpr double kBarZValue = 262144.0;

    TrigerGraphicEditManage *editManage() const;
    ActionsBar *actionsBar() const { return mActionsBar; }
    QGraphicsProxyWidget *actionsBarProxy() const { return mActionsBarProxy; }
    void refreshEditBounds();
    void rejustActionsBar();
    // The bar keeps clear of the info bar where it stands now.
    void avoidInfoBar();
    void setMarkBarVisible(bool visible);
    bool isMarkBarVisible() const;
    void resetStatus();
    void clearAllMark();
    bool isEditMode() const;
    void setMarkItemReoperateEnable(bool enable);
    bool isMarkItemReoperateEnable() const;
    void switchMarkEditTypeTo(const QString &editType);
    // The bar's rectangle in the scene; null without a bar.
    QRect actionsBarSceneGeometry() const;
    bool actionsBarHasMouse() const;
    bool isActionsBarVisible() const;
    // The panel of the finishing actions kept in the more menu, or null.
    FloatPanel *shotActionFloatPanel() const;
    BtnActionGroup *shotActionGroup() const { return mShotActionGroup; }
    void onShotActionGroupTriggered(const QVariant &value, QAbstractButton *button);
    void onActionsBarGeometryChanged();
    // Keeps the automatic mosaic's overlay out of the picture an output
    // action takes.
    void prepareForOutputAction();
    void saveAllEditItemToFile(QIODevice *device);
    bool loadAllEditItemFromFile(QIODevice *device);

private:
    void initEditItem();
    void initActionsBar();

    // Forgotten when the scene destroys it.
    ActionsBar *mActionsBar = nullptr;
    QPointer<TrigerGraphicEditManage> mEditManage;
    QGraphicsProxyWidget *mActionsBarProxy = nullptr;
    bool mFirstShow = true;
    ScreenShotView *mShotView = nullptr;
    BtnActionGroup *mShotActionGroup = nullptr;
};
