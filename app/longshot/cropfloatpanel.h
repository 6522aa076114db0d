#pragma once

// The panel that opens over the crop button of the long screenshot's bar:
// one button cuts the long image before the current frame, one after it.
// Their glyphs, tips and signals follow the scroll direction.

#include "longshotdir.h"

#include "floatpanel.h"

#include <QKeySequence>
#include <QPointer>

#include "zoriconbutton.h"

class CropFloatPanel : public FloatPanel
{
    Q_OBJECT
public:
    CropFloatPanel(QWidget *parent, double uiRatio, LongShotDir dir, bool autoCrop);

    void updateDirection(LongShotDir dir);
    void updateShortcutTips(const QKeySequence &start, const QKeySequence &end);
    void setCropButtonsEnabled(bool enabled);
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
    LongShotDir panelDir;
    double uiRatio = 1;
};
