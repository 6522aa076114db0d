#include "floatpanelbtnactiongroup.h"

#include "zoriconbutton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

FloatPanelBtnActionGroup::FloatPanelBtnActionGroup(QList<BtnActionInfo *> *list, QWidget *parent)
    : FloatPanel(parent)
    , mInfoList(list)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FloatPanelBtnActionGroup"));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto *column = new QVBoxLayout(central);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(4);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSizeConstraint(QLayout::SetMinimumSize);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    mGrid = new QGridLayout;
    mGrid->setObjectName(QStringLiteral("gridLayout"));
    mGrid->setSpacing(4);
    mGrid->setSizeConstraint(QLayout::SetMinimumSize);
    row->addLayout(mGrid);
    row->addStretch(1);
    column->addLayout(row);
    setCentralWidget(central);
}

ZorIconButton *FloatPanelBtnActionGroup::addButton(const QChar &glyph, const QString &toolTip)
{
    auto *button = new ZorIconButton(centralWidget());
    button->setIconChar(glyph);
    button->setToolTip(toolTip);
    const int n = mGrid->count();
    mGrid->addWidget(button, n / kColumns, n % kColumns);
    connect(button, &QAbstractButton::clicked, this, &FloatPanel::hideManual);
    return button;
}

void FloatPanelBtnActionGroup::removeButton(QAbstractButton *button)
{
    if (!button)
        return;
    mGrid->removeWidget(button);
    button->hide();
    button->deleteLater();
}
