#pragma once

// The panel that opens over the crop button of the long screenshot's bar:
// one button cuts the long image before the current frame, one after it,
// and a check box turns automatic cropping on or off. The buttons' glyphs,
// tips and signals follow the scroll direction.

#include "longshotdir.h"

#include "floatpanel.h"

#include <QKeySequence>
#include <QPointer>

#include "editctrlcheckbox.h"
#include "zoriconbutton.h"

class QFrame;

class CropFloatPanel : public FloatPanel
{
    Q_OBJECT
public:
    CropFloatPanel(QWidget *parent, double uiRatio, LongShotDir dir, bool autoCrop);

    void updateDirection(LongShotDir dir);
    void updateShortcutTips(const QKeySequence &start, const QKeySequence &end);
    void setCropButtonsEnabled(bool enabled);
    void setAutoCropChecked(bool checked);
    bool isAutoCropChecked() const;
    EditCtrl::CheckBox *autoCropBox() const { return autoCropCheckBox; }

public Q_SLOTS:
    void setAutoCropVisible(bool visible);

public:
    ZorIconButton *getStartButton() const { return startButton; }
    ZorIconButton *getEndButton() const { return endButton; }

Q_SIGNALS:
    void sigCropTop();
    void sigCropBottom();
    void sigCropLeft();
    void sigCropRight();
    void sigAutoCropChanged(bool enabled);

private:
    void updateButtonsForDirection();

    QPointer<ZorIconButton> startButton;
    QPointer<ZorIconButton> endButton;
    QPointer<QFrame> separator;
    QPointer<EditCtrl::CheckBox> autoCropCheckBox;
    LongShotDir panelDir;
    double uiRatio = 1;
};
