#include "floatpanelbtnactiongroup.h"

#include "btnactiongroupresources.h"
#include "editbuttonsdialog.h"
#include "zorflatbutton.h"
#include "zoriconbutton.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"

#include <QCursor>
#include <QFile>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

FloatPanelBtnActionGroup::FloatPanelBtnActionGroup(QList<BtnActionInfo *> *list, QWidget *parent)
    : FloatPanel(parent)
    , mInfoList(list)
{
    InitBtnActionGroupResources();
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
    mBtnEdit = new ZorFlatButton(QChar(0xE695), tr("Adjust"), central);
    mBtnEdit->setObjectName(QStringLiteral("btnEdit"));
    mBtnEdit->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    column->addWidget(mBtnEdit, 0, Qt::AlignRight);
    updateBtnEditIcon(false);
    setCentralWidget(central);
    updateQSS();
    updateLayout();
    connect(mBtnEdit, &QAbstractButton::clicked, this, &FloatPanelBtnActionGroup::onBtnEditClicked);
    mEditTimer.setSingleShot(true);
    connect(&mEditTimer, &QTimer::timeout, this, &FloatPanelBtnActionGroup::openEditButtonsDialog);
}

void FloatPanelBtnActionGroup::setHSpacing(int spacing)
{
    if (spacing == mHSpacing)
        return;
    mHSpacing = spacing;
    updateLayout();
}

void FloatPanelBtnActionGroup::setVSpacing(int spacing)
{
    if (spacing == mVSpacing)
        return;
    mVSpacing = spacing;
    updateLayout();
}

void FloatPanelBtnActionGroup::updateLayout()
{
    if (!mGrid)
        return;
    const double scale = stylePixelRatio() > 0 ? stylePixelRatio() : 1.0;
    const double iconScale = ZorStyleTheme::instance()->iconSizeScale;
    mGrid->setHorizontalSpacing(static_cast<int>(std::floor(mHSpacing * scale * iconScale + 0.5)));
    mGrid->setVerticalSpacing(static_cast<int>(std::floor(mVSpacing * scale * iconScale + 0.5)));
}

void FloatPanelBtnActionGroup::updateQSS()
{
    FloatPanel::updateQSS();
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    AppleStyleParams params;
    params.qssFiles = QStringList{QStringLiteral(":/ZorWidget/FloatPanelQss"), BtnActionGroupStyleSheet(QStringLiteral("FloatPanelBtnActionGroup"))};
    params.pixelRatio = getPixelRatio(QCursor::pos()) * theme->iconSizeScale;
    params.addCommonQss = true;
    theme->appleStyleTo(this, params);
    updateLayout();
}

void FloatPanelBtnActionGroup::updateBtnEditIcon(bool)
{
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    mBtnEdit->setIconColor(theme->color(QStringLiteral("foreground/muted")));
    mBtnEdit->setHoverIconColor(theme->mainColor());
}

void FloatPanelBtnActionGroup::onBtnEditClicked()
{
    mEditTimer.start(0);
}

void FloatPanelBtnActionGroup::openEditButtonsDialog()
{
    EditButtonsDialog dialog(mInfoList);
    if (dialog.exec() == QDialog::Accepted)
        QTimer::singleShot(0, this, &FloatPanelBtnActionGroup::sigRefreshActionBar);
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
