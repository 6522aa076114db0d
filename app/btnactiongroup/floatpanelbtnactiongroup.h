#pragma once

// The "more" panel of an action button group: a hover panel on the group's
// dot button showing the second-area buttons five to a row. Any button used
// closes it.

#include "floatpanel.h"

#include <QList>

class BtnActionInfo;
class QAbstractButton;
class QGridLayout;
class ZorIconButton;

class FloatPanelBtnActionGroup : public FloatPanel
{
    Q_OBJECT
public:
    static constexpr int kColumns = 5;

    FloatPanelBtnActionGroup(QList<BtnActionInfo *> *list, QWidget *parent);

    ZorIconButton *addButton(const QChar &glyph, const QString &toolTip);
    void removeButton(QAbstractButton *button);
    QGridLayout *grid() const { return mGrid; }

Q_SIGNALS:
    void sigRefreshActionBar();

private:
    QList<BtnActionInfo *> *mInfoList = nullptr;
    QGridLayout *mGrid = nullptr;
};
