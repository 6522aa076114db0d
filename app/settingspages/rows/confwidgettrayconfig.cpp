#include "confwidgettrayconfig.h"

#include "confstorage.h"
#include "settingsowners.h"
#include "zorcolorbuttons.h"
#include "zormsgbox.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QRadioButton>
#include <QSignalBlocker>

namespace KvConf {

ConfWidgetTrayConfig::ConfWidgetTrayConfig(ConfItem *item, QWidget *parent)
    : ConfigItemWidget(item, parent)
{
    setObjectName(QStringLiteral("TrayConfigUi"));
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout_2"));
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto radio = [this](const char *name) {
        auto *button = new QRadioButton(this);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    mAuto = radio("radioAuto");
    mSrc = radio("radioSrc");
    mSrc->setIcon(QIcon(QStringLiteral(":/icon/AppIcon")));
    mSrc->setIconSize(QSize(24, 24));
    mColor = radio("radioColor");
    mColor->setChecked(true);
    mColorButton = new ColorSelectButton(this);
    mColorButton->setObjectName(QStringLiteral("btnColorSelect"));
    mColorButton->setStyleSheet(QStringLiteral("padding: 6px;"));
    mHide = radio("radioHide");
    auto *custom = new QHBoxLayout;
    custom->setObjectName(QStringLiteral("horizontalLayout"));
    custom->setSizeConstraint(QLayout::SetMinimumSize);
    custom->addWidget(mColor);
    custom->addWidget(mColorButton);
    layout->addWidget(mAuto);
    layout->addWidget(mSrc);
    layout->addLayout(custom);
    layout->addWidget(mHide);
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    connect(mColor, &QRadioButton::toggled, mColorButton, &QWidget::setEnabled);
    retranslateUi();
    loadConf();
    for (QRadioButton *button : {mAuto, mSrc, mColor, mHide})
        connect(button, &QRadioButton::clicked, this, &ConfWidgetTrayConfig::onRadioClicked);
    connect(mColorButton, &ColorSelectButton::sigColorChanged, this, &ConfWidgetTrayConfig::onColorChanged);
}

ConfigItemWidget *ConfWidgetTrayConfig::CreatConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfWidgetTrayConfig(item, parent);
}

QString ConfWidgetTrayConfig::colorKey() const { return mItem->key() + QStringLiteral(".color"); }

bool ConfWidgetTrayConfig::hasColor() const { return mItem->subConf.contains(QStringLiteral("color")); }

QRadioButton *ConfWidgetTrayConfig::radio(const QString &value) const
{
    if (value == QLatin1String("src"))
        return mSrc;
    if (value == QLatin1String("color"))
        return mColor;
    if (value == QLatin1String("hide"))
        return mHide;
    return mAuto;
}

void ConfWidgetTrayConfig::retranslateUi()
{
    mAuto->setText(tr("Auto"));
    mColorButton->setText(tr("Custom"));
    mHide->setText(tr("Hide"));
    // The program's own icon, shown as the choice's only face.
    mSrc->setToolTip(tr("Program icon"));
}

// An unknown stored value shows as "Auto" and stays as it is until the
// user picks one.
void ConfWidgetTrayConfig::loadConf()
{
    radio(ConfStorage::instance()->get<QString>(mItem->key()))->setChecked(true);
    if (hasColor()) {
        const QSignalBlocker quiet(mColorButton);
        mColorButton->setColor(ConfStorage::instance()->get<QColor>(colorKey()));
        // The button names its colour "Custom", not the generic change text.
        mColorButton->setText(tr("Custom"));
    }
    refreshLabelState();
}

void ConfWidgetTrayConfig::onRadioClicked(bool)
{
    const QObject *clicked = sender();
    QString value;
    if (clicked == mAuto) {
        value = QStringLiteral("auto");
    } else if (clicked == mSrc) {
        value = QStringLiteral("src");
    } else if (clicked == mColor) {
        value = QStringLiteral("color");
    } else if (clicked == mHide) {
        ZorMsgBox box(this);
        box.setTitle(tr("Warning"));
        box.setMessage(tr("The tray icon is the main entry point to the application, hiding it will make it "
                          "inconvenient to configure, exit, etc. Are you sure you want to hide it?\n\n*The "
                          "configuration page can be accessed through the right-click menu of the mapping."));
        box.setMsgType(ZorMsgBox::Warning);
        box.setButton(ZorMsgBox::Confirm, tr("Yes"), ZorMsgBox::Main);
        box.setButton(ZorMsgBox::Cancel, tr("No"), ZorMsgBox::Normal);
        if (box.exec() == 1)
            value = QStringLiteral("hide");
    } else {
        qWarning("[ConfWidgetTrayConfig] unknown radio button");
        return;
    }
    if (!value.isEmpty())
        ConfStorage::instance()->set(mItem->key(), value);
    loadConf();
}

void ConfWidgetTrayConfig::onColorChanged(const QColor &color)
{
    if (!hasColor() || ConfStorage::instance()->get<QColor>(colorKey()) == color)
        return;
    ConfStorage::instance()->set(colorKey(), color);
    callOwner(settingsOwners().refreshSystemTrayIcon);
}

} // namespace KvConf
