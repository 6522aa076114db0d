#pragma once

// The bar's choice of the scroll direction.

#include "longshotdir.h"

#include <zorcombobox.h>

class LongShotDirCtrl : public ZorComboBox
{
    Q_OBJECT
public:
    LongShotDirCtrl(LongShotDir dir, QWidget *parent);
    LongShotDir getDir() const { return currentDir; }

Q_SIGNALS:
    void sigDirChanged(LongShotDir mode);

private:
    void onIndexChanged(int index);

    LongShotDir currentDir;
};
