#include "confwidgetcolorpalette.h"

#include "confstorage.h"
#include "singlewindow.h"
#include "zorcolorpalette.h"
#include "zorcombobox.h"
#include "zorpixelratio.h"
#include "zorproxystyle.h"
#include "zorstyletheme.h"
#include "zorwindowlevel.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTimer>

namespace {

const QString kCommonPalette = QStringLiteral("Mark.Palette.Common");
const QString kMarkPalette = QStringLiteral("Mark.Palette.Mark");
const QString kPaletteLayout = QStringLiteral("Mark.PaletteLayout");

QFrame *splitLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setProperty("class", QStringLiteral("SplitLine"));
    return line;
}

} // namespace

namespace KvConf {

ConfWidgetColorPalette::ConfWidgetColorPalette(ConfItem *item, QWidget *parent)
    : ConfigItemWidget(item, parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mCheck = new QCheckBox(this);
    mEditButton = new QPushButton(this);
    layout->addWidget(mCheck);
    layout->addWidget(mEditButton);
    // The check box carries the item's label, and so its "changed" mark.
    mLabelWidget = mCheck;
    connect(mCheck, &QCheckBox::clicked, this, &ConfWidgetColorPalette::onCheck);
    connect(mEditButton, &QPushButton::clicked, this, &ConfWidgetColorPalette::onEditPalette);
    retranslateUi();
    loadConf();
}

ConfigItemWidget *ConfWidgetColorPalette::CreatConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfWidgetColorPalette(item, parent);
}

void ConfWidgetColorPalette::retranslateUi()
{
    mCheck->setText(labelText());
    mEditButton->setText(tr("Edit Color Palette"));
}

void ConfWidgetColorPalette::loadConf()
{
    mCheck->setChecked(ConfStorage::instance()->get<bool>(mItem->key()));
    refreshLabelState();
}

void ConfWidgetColorPalette::onCheck(bool checked)
{
    if (ConfStorage::instance()->get<bool>(mItem->key()) == checked)
        return;
    ConfStorage::instance()->set<bool>(mItem->key(), checked);
    refreshLabelState();
}

void ConfWidgetColorPalette::onEditPalette()
{
    if (SettingsPages::bringForwardOpen<EditPaletteDialog>())
        return;
    auto *dialog = new EditPaletteDialog;
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
}

} // namespace KvConf

struct EditPaletteDialog::Form
{
    QVBoxLayout *vLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label = nullptr;
    ZorComboBox *cmbLayout = nullptr;
};

EditPaletteDialog::EditPaletteDialog(QWidget *parent) : QDialog(parent), mForm(std::make_unique<Form>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("EditPaletteDialog"));
    resize(373, 94);
    mForm->vLayout = new QVBoxLayout(this);
    mForm->vLayout->setObjectName(QStringLiteral("vLayout"));
    mForm->horizontalLayout = new QHBoxLayout;
    mForm->horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    mForm->label = new QLabel(this);
    mForm->label->setObjectName(QStringLiteral("label"));
    mForm->cmbLayout = new ZorComboBox(this, 1);
    mForm->cmbLayout->setObjectName(QStringLiteral("cmbLayout"));
    mForm->horizontalLayout->addWidget(mForm->label);
    mForm->horizontalLayout->addWidget(mForm->cmbLayout);
    mForm->vLayout->addLayout(mForm->horizontalLayout);
    setWindowTitle(tr("Palette Configuration"));
    mForm->label->setText(tr("Layout:"));

    mForm->cmbLayout->addItem(tr("Auto"), 0);
    mForm->cmbLayout->addItem(tr("Single Line"), 1);
    mForm->cmbLayout->addItem(tr("Double Line"), 2);
    const int stored = mForm->cmbLayout->findData(ConfStorage::instance()->get<int>(kPaletteLayout));
    mForm->cmbLayout->setCurrentIndex(stored < 0 ? 0 : stored);
    connect(mForm->cmbLayout, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditPaletteDialog::onCmbLayoutCurrentIndexChanged);

    setAttribute(Qt::WA_DeleteOnClose);
    SetWindowDarkTitlebar(this, ZorStyleTheme::instance()->themeMode == ZorStyleTheme::Dark);
    setWindowModality(Qt::WindowModal);

    mCommon = createPalette(kCommonPalette);
    mForm->vLayout->addWidget(splitLine(this));
    mForm->vLayout->addWidget(new QLabel(tr("Common Palette:"), this));
    mForm->vLayout->addWidget(mCommon);
    mMark = createPalette(kMarkPalette);
    mForm->vLayout->addWidget(splitLine(this));
    mForm->vLayout->addWidget(new QLabel(tr("Mark Palette:"), this));
    mForm->vLayout->addWidget(mMark);

    auto *restore = new QPushButton(tr("Restore Default"), this);
    restore->setProperty("WarnButton", QStringLiteral("1"));
    connect(restore, &QPushButton::clicked, this, &EditPaletteDialog::onRestoreDefault);
    mForm->vLayout->addWidget(restore, 0, Qt::AlignRight);

    SetWindowTopmost(this, true, Default);
    QTimer::singleShot(0, this, &EditPaletteDialog::updateQSS);
}

EditPaletteDialog::~EditPaletteDialog() = default;

ZorComboBox *EditPaletteDialog::layoutBox() const { return mForm->cmbLayout; }

ZorColorPalette *EditPaletteDialog::createPalette(const QString &key)
{
    ZorColorPalette::Params params;
    params.size = int(32 * getPixelRatio(this));
    params.mode = 1;
    params.palette = ConfStorage::instance()->get<QString>(key);
    params.layout = ZorColorPalette::LayoutType(ConfStorage::instance()->get<int>(kPaletteLayout));
    params.shape = ZorColorPaletteRoundedSquare;
    params.display = 0;
    auto *palette = new ZorColorPalette(params, this);
    palette->setPaletteChangedCallback(
        [key](const QString &text) { ConfStorage::instance()->set<QString>(key, text); });
    return palette;
}

void EditPaletteDialog::onCmbLayoutCurrentIndexChanged(int index)
{
    const int layout = mForm->cmbLayout->itemData(index, Qt::UserRole).toInt();
    ConfStorage::instance()->set<int>(kPaletteLayout, layout);
    mCommon->setPaletteLayout(layout);
    mMark->setPaletteLayout(layout);
}

void EditPaletteDialog::onRestoreDefault()
{
    for (const QString &key : {kCommonPalette, kMarkPalette, kPaletteLayout})
        ConfStorage::instance()->setToDefault(key, true);
    const int layout = ConfStorage::instance()->get<int>(kPaletteLayout);
    mForm->cmbLayout->setCurrentIndex(layout);
    mCommon->setPaletteString(ConfStorage::instance()->get<QString>(kCommonPalette));
    mCommon->setPaletteLayout(layout);
    mMark->setPaletteString(ConfStorage::instance()->get<QString>(kMarkPalette));
    mMark->setPaletteLayout(layout);
}

void EditPaletteDialog::updateQSS()
{
    AppleStyleParams params;
    params.pixelRatio = 0;
    params.addCommonQss = true;
    ZorStyleTheme::instance()->appleStyleTo(this, params);
}
