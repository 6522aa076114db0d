#include "longshotdirctrl.h"

LongShotDirCtrl::LongShotDirCtrl(LongShotDir dir, QWidget *parent)
    : ZorComboBox(parent, 1), currentDir(dir) // the wheel scrolls the page, not the direction
{
    addItem(tr("Vertical"));
    addItem(tr("Horizontal"));
    setCurrentIndex(dir == LongShotDir::Horizontal ? 1 : 0);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, &LongShotDirCtrl::onIndexChanged);
}

void LongShotDirCtrl::onIndexChanged(int index)
{
    const LongShotDir dir = index == 0 ? LongShotDir::Vertical : LongShotDir::Horizontal;
    if (dir == currentDir)
        return;
    currentDir = dir;
    emit sigDirChanged(dir);
}
