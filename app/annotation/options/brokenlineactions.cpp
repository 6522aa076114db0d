#include "brokenlineactions.h"

#include "actionsbar.h"
#include "btnactiongroup.h"
#include "editactionsbuilders.h"
#include "editctrlcheckbox.h"
#include "editctrlsizectrl.h"
#include "linestylepickers.h"
#include "marklineconfigs.h"
#include "trigergraphiceditmanage.h"
#include "zorarrowheadpicker.h"
#include "zorcolorpalette.h"
#include "zorcursor.h"

#include <QGraphicsView>
#include <QShortcut>

BrokenLineActions::BrokenLineActions(QObject *parent)
    : EditActions(parent)
    , mCursor(ZorCursor::getZorCursor(ZorCursor::Cross, 0))
{
}

BrokenLineActions::~BrokenLineActions() { delete mTabShortcut; }

void BrokenLineActions::setActionsBar(ActionsBar *bar, int layer)
{
    QWidget *layerWidget = bar->getLayer(layer);
    mStraightCurveGroup = addStraightCurveMode(bar, layer);
    bar->addGapLine(layer, 2, 4, 0.5);
    mPenStyleBox = addPenStyleCombobox(bar, layer, true);
    bar->addGap(8, layer);
    mPenSizeCtrl = addPenSizeCtrl(bar, layer);
    bar->addGap(8, layer);
    mArrowBox = new EditCtrl::CheckBox(tr("Arrow"), layerWidget);
    bar->addWidget(mArrowBox, layer);
    bar->addGap(12, layer);
    addTabShortcut();
    bar->addGapLine(layer, 2, 4, 0.5);
    mStartBox = new ArrowHeadComboBox(ArrowHeadComboBox::ArrowDirection::Start, layerWidget);
    mEndBox = new ArrowHeadComboBox(ArrowHeadComboBox::ArrowDirection::End, layerWidget);
    mStartBox->setToolTip(tr("Start arrow"));
    mEndBox->setToolTip(tr("End arrow"));
    for (ArrowHeadComboBox *box : {mStartBox, mEndBox}) {
        box->setFocusPolicy(Qt::NoFocus);
        box->setFixedSize(60, bar->buttonHeight());
        bar->addWidget(box, layer, nullptr, false);
    }
    mColorCtrl = addColorCtrl(bar, layer, this, false);

    connect(mStraightCurveGroup, &BtnRadioGroup::sigSelected, this,
            [this](const QVariant &value) { onStraightCurveSelected(value.toInt()); });
    connect(mPenStyleBox, &QPenStyleCombobox::sigPenStyleChanged, this, &BrokenLineActions::configSetPenStyle);
    connect(mPenSizeCtrl, &EditCtrl::SizeCtrl::sigValueChanged, this, &BrokenLineActions::configSetPenWidth);
    connect(mStartBox, &ArrowHeadComboBox::arrowTypeChanged, this, [this](int type) { onArrowTypeChanged(true, type); });
    connect(mEndBox, &ArrowHeadComboBox::arrowTypeChanged, this, [this](int type) { onArrowTypeChanged(false, type); });
    connect(mColorCtrl, &ZorColorPalette::sigMainColorChanged, this, &BrokenLineActions::configSetColor);
    connect(mArrowBox, &EditCtrl::CheckBox::sigClicked, this, &BrokenLineActions::onArrowChecked);
}

// Tab switches the arrows only in the window that annotates, so text
// fields and the pins' keys elsewhere keep their Tab.
void BrokenLineActions::addTabShortcut()
{
    auto *session = qobject_cast<TrigerGraphicEditManage *>(parent());
    QWidget *view = session ? session->view() : nullptr;
    if (!view)
        return;
    mTabShortcut = new QShortcut(QKeySequence(Qt::Key_Tab), view, nullptr, nullptr, Qt::WindowShortcut);
    mTabShortcut->setAutoRepeat(false);
    QPointer<EditCtrl::CheckBox> arrow(mArrowBox);
    connect(mTabShortcut, &QShortcut::activated, this, [arrow] {
        if (arrow && arrow->isVisible())
            arrow->click();
    });
}

void BrokenLineActions::loadConfig()
{
    const QSignalBlocker blocker(this);
    const bool filling = MarkBrokenLineConfigApp.fill;
    mPenStyleBox->setPenStyle(filling ? kPenStyleFilling : MarkBrokenLineConfigApp.penStyle);
    mStraightCurveGroup->setSelectMode(MarkBrokenLineConfigApp.straightCurveMode);
    mPenSizeCtrl->setValue(MarkBrokenLineConfigApp.penWidth);
    mColorCtrl->setMainColor(MarkBrokenLineConfigApp.color(), false);
    const int start = MarkBrokenLineConfigApp.startArrowType;
    const int end = MarkBrokenLineConfigApp.endArrowType;
    mStartBox->setEnabled(!filling);
    mStartBox->setArrowType(start);
    mRestorePair.start = start;
    mEndBox->setEnabled(!filling);
    mEndBox->setArrowType(end);
    mRestorePair.end = end;
    mArrowBox->setEnabled(!filling);
    if (start != 0 || end != 0) {
        mArrowBox->setChecked(true);
        mStartBox->setEnabled(true);
        mEndBox->setEnabled(true);
        if (start != 0)
            mLastArrowPair.start = start;
        if (end != 0)
            mLastArrowPair.end = end;
    } else {
        mRestorePair = mLastArrowPair;
        mArrowBox->setChecked(false);
        mStartBox->setEnabled(false);
        mEndBox->setEnabled(false);
    }
}

void BrokenLineActions::onStraightCurveSelected(int mode)
{
    MarkBrokenLineConfigApp.setStraightCurveMode(mode);
    Q_EMIT sigConfigUpdated();
}

void BrokenLineActions::configSetPenStyle(int penStyle)
{
    const bool filling = penStyle == kPenStyleFilling;
    MarkBrokenLineConfigApp.setFill(filling);
    MarkBrokenLineConfigApp.setPenStyle(filling ? int(Qt::SolidLine) : penStyle);
    for (bool start : {true, false}) {
        ArrowHeadComboBox *box = arrowBox(start);
        box->setEnabled(!filling);
        if (filling) {
            box->setArrowType(0);
            start ? MarkBrokenLineConfigApp.setStartArrowType(0) : MarkBrokenLineConfigApp.setEndArrowType(0);
        }
    }
    mArrowBox->setEnabled(!filling);
    Q_EMIT sigConfigUpdated();
}

void BrokenLineActions::configSetPenWidth(double width)
{
    MarkBrokenLineConfigApp.setPenWidth(width);
    Q_EMIT sigConfigUpdated();
}

void BrokenLineActions::configSetColor(const QColor &color)
{
    MarkBrokenLineConfigApp.setColor(color);
    Q_EMIT sigConfigUpdated();
}

void BrokenLineActions::storeArrowType(bool start, int type)
{
    if (start)
        MarkBrokenLineConfigApp.setStartArrowType(type);
    else
        MarkBrokenLineConfigApp.setEndArrowType(type);
    Q_EMIT sigConfigUpdated();
}

void BrokenLineActions::onArrowTypeChanged(bool start, int type)
{
    storeArrowType(start, type);
    ArrowHeadComboBox *other = arrowBox(!start);
    int &restoreMine = start ? mRestorePair.start : mRestorePair.end;
    int &restoreOther = start ? mRestorePair.end : mRestorePair.start;
    int &lastMine = start ? mLastArrowPair.start : mLastArrowPair.end;
    if (!mArrowBox->isChecked()) {
        restoreMine = type;
        restoreOther = 0;
        if (other->arrowType() != 0) {
            const QSignalBlocker otherBlocker(other);
            other->setArrowType(0);
            storeArrowType(!start, 0);
        }
        if (type != 0) {
            const QSignalBlocker arrowBlocker(mArrowBox);
            mArrowBox->setChecked(true);
            lastMine = type;
        }
    } else if (type != 0 || other->arrowType() != 0) {
        restoreMine = type;
        restoreOther = other->arrowType();
        if (type != 0)
            lastMine = type;
    } else {
        const QSignalBlocker arrowBlocker(mArrowBox);
        mArrowBox->setChecked(false);
    }
    const QSignalBlocker arrowBlocker(mArrowBox);
    if (mRestorePair.start != 0 || mRestorePair.end != 0) {
        mArrowBox->setEnabled(true);
        mArrowBox->setChecked(mStartBox->arrowType() != 0 || mEndBox->arrowType() != 0);
    } else {
        mRestorePair = mLastArrowPair;
        mArrowBox->setEnabled(true);
        mArrowBox->setChecked(false);
    }
}

void BrokenLineActions::onArrowChecked(bool checked)
{
    mStartBox->setEnabled(checked);
    mEndBox->setEnabled(checked);
    {
        const QSignalBlocker startBlocker(mStartBox);
        const QSignalBlocker endBlocker(mEndBox);
        mStartBox->setArrowType(checked ? mRestorePair.start : 0);
        mEndBox->setArrowType(checked ? mRestorePair.end : 0);
    }
    storeArrowType(true, mStartBox->arrowType());
    storeArrowType(false, mEndBox->arrowType());
}
