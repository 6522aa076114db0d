#include "cropfloatpanel.h"

#include "editctrlcheckbox.h"
#include "zoriconbutton.h"
#include "zw2tooltip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

CropFloatPanel::CropFloatPanel(QWidget *parent, double ratio, LongShotDir dir, bool)
    : FloatPanel(parent, FloatPanel::Normal)
    , panelDir(dir)
    , uiRatio(ratio)
{
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(qRound(8 * ratio), qRound(4 * ratio), qRound(8 * ratio), qRound(4 * ratio));
    column->setSpacing(qRound(4 * ratio));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(qRound(4 * ratio));
    startButton = new ZorIconButton(central);
    endButton = new ZorIconButton(central);
    for (ZorIconButton *button : {startButton.data(), endButton.data()}) {
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        button->setFocusPolicy(Qt::NoFocus);
        row->addWidget(button);
    }
    separator = new QFrame(central);
    separator->setObjectName(QStringLiteral("cropPanelSeparator"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFixedWidth(qMax(1, qRound(ratio)));
    row->addWidget(separator);
    autoCropCheckBox = new EditCtrl::CheckBox(tr("Auto cropping"), central);
    autoCropCheckBox->setToolTip(tr("Auto cropping"));
    connect(autoCropCheckBox, &EditCtrl::CheckBox::sigClicked, this, &CropFloatPanel::sigAutoCropChanged);
    row->addWidget(autoCropCheckBox);
    row->addStretch();
    column->addLayout(row);
    setCentralWidget(central);
    updateButtonsForDirection();
}

void CropFloatPanel::updateDirection(LongShotDir dir)
{
    if (dir == panelDir)
        return;
    panelDir = dir;
    updateButtonsForDirection();
}

// Old connections go first, so a button never emits the signals of both
// directions.
void CropFloatPanel::updateButtonsForDirection()
{
    if (!startButton || !endButton)
        return;
    disconnect(startButton, &QAbstractButton::clicked, this, nullptr);
    disconnect(endButton, &QAbstractButton::clicked, this, nullptr);
    if (panelDir == LongShotDir::Vertical) {
        startButton->setIconChar(QChar(0xF305));
        startButton->setToolTip(tr("Crop top"));
        endButton->setIconChar(QChar(0xF306));
        endButton->setToolTip(tr("Crop bottom"));
        connect(startButton, &QAbstractButton::clicked, this, &CropFloatPanel::sigCropTop);
        connect(endButton, &QAbstractButton::clicked, this, &CropFloatPanel::sigCropBottom);
    } else {
        startButton->setIconChar(QChar(0xE64B));
        startButton->setToolTip(tr("Crop left"));
        endButton->setIconChar(QChar(0xF304));
        endButton->setToolTip(tr("Crop right"));
        connect(startButton, &QAbstractButton::clicked, this, &CropFloatPanel::sigCropLeft);
        connect(endButton, &QAbstractButton::clicked, this, &CropFloatPanel::sigCropRight);
    }
}

void CropFloatPanel::updateShortcutTips(const QKeySequence &start, const QKeySequence &end)
{
    if (!startButton || !endButton)
        return;
    ZorWidget2::ZorTooltip::setKeySequence(startButton, start);
    ZorWidget2::ZorTooltip::setKeySequence(endButton, end);
}

void CropFloatPanel::setCropButtonsEnabled(bool enabled)
{
    for (ZorIconButton *button : {startButton.data(), endButton.data()}) {
        if (button)
            button->setEnabled(enabled);
    }
}

void CropFloatPanel::setAutoCropChecked(bool checked)
{
    if (autoCropCheckBox)
        autoCropCheckBox->setChecked(checked);
}

bool CropFloatPanel::isAutoCropChecked() const
{
    return autoCropCheckBox && autoCropCheckBox->isChecked();
}

// Hidden, the box is also unchecked, so automatic cropping cannot stay on
// out of sight.
void CropFloatPanel::setAutoCropVisible(bool visible)
{
    if (separator)
        separator->setVisible(visible);
    if (!autoCropCheckBox)
        return;
    autoCropCheckBox->setVisible(visible);
    autoCropCheckBox->setEnabled(visible);
    if (!visible)
        autoCropCheckBox->setChecked(false);
}
