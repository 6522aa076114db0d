#pragma once

// The "more" panel of an action button group: a hover panel on the group's
// dot button showing the second-area buttons five to a row, and "Adjust",
// which opens the feature area editor over the group's records. Any button
// used closes it.

#include "floatpanel.h"

#include <QList>
#include <QTimer>

class BtnActionInfo;
class QAbstractButton;
class QGridLayout;
class ZorFlatButton;
class ZorIconButton;

class FloatPanelBtnActionGroup : public FloatPanel
{
    Q_OBJECT
    Q_PROPERTY(int hSpacing READ hSpacing WRITE setHSpacing)
    Q_PROPERTY(int vSpacing READ vSpacing WRITE setVSpacing)
public:
    static constexpr int kColumns = 5;

    FloatPanelBtnActionGroup(QList<BtnActionInfo *> *list, QWidget *parent);

    ZorIconButton *addButton(const QChar &glyph, const QString &toolTip);
    void removeButton(QAbstractButton *button);
    QGridLayout *grid() const { return mGrid; }
    ZorFlatButton *editButton() const { return mBtnEdit; }

    int hSpacing() const { return mHSpacing; }
    int vSpacing() const { return mVSpacing; }
    void setHSpacing(int spacing);
    void setVSpacing(int spacing);
    void updateLayout();
    void updateQSS() override;
    void updateBtnEditIcon(bool);

Q_SIGNALS:
    void sigRefreshActionBar();

private:
    void onBtnEditClicked();
    void openEditButtonsDialog();

    QList<BtnActionInfo *> *mInfoList = nullptr;
    QGridLayout *mGrid = nullptr;
    ZorFlatButton *mBtnEdit = nullptr;
    // Lets the click on "Adjust" finish before the modal editor starts.
    QTimer mEditTimer;
    int mHSpacing = 4;
    int mVSpacing = 4;
};
