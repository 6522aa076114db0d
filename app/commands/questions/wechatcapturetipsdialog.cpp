#include "wechatcapturetipsdialog.h"

#include "zormonitors.h"
#include "zorresourcepicture.h"
#include "zorstyletheme.h"

#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QVariant>

// Resources of a static library are registered by hand.
static void initCommandResources()
{
    Q_INIT_RESOURCE(commands);
}

struct WechatCaptureTipsForm
{
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label = nullptr;
    QLabel *descriptionLabel = nullptr;
    QLabel *imageLabel = nullptr;
    QHBoxLayout *bottomLayout = nullptr;
    QCheckBox *dontShowAgainCheckBox = nullptr;
    QPushButton *continueButton = nullptr;
    QPushButton *cancelButton = nullptr;

    void setupUi(QDialog *dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("WechatCaptureTipsDialog"));
        dialog->resize(876, 799);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(20);
        verticalLayout->setContentsMargins(30, 20, 30, 20);
        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(label);
        descriptionLabel = new QLabel(dialog);
        descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
        descriptionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        descriptionLabel->setWordWrap(true);
        verticalLayout->addWidget(descriptionLabel);
        imageLabel = new QLabel(dialog);
        imageLabel->setObjectName(QStringLiteral("imageLabel"));
        imageLabel->setPixmap(
            ZorResourcePicture::pixmapForScreen(QStringLiteral(":/tips/WechatSettingTips"), QSize(), dialog->devicePixelRatioF()));
        imageLabel->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(imageLabel);
        bottomLayout = new QHBoxLayout();
        bottomLayout->setObjectName(QStringLiteral("bottomLayout"));
        bottomLayout->setSpacing(10);
        dontShowAgainCheckBox = new QCheckBox(dialog);
        dontShowAgainCheckBox->setObjectName(QStringLiteral("dontShowAgainCheckBox"));
        bottomLayout->addWidget(dontShowAgainCheckBox);
        bottomLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        continueButton = new QPushButton(dialog);
        continueButton->setObjectName(QStringLiteral("continueButton"));
        continueButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        continueButton->setProperty("MainButton", QStringLiteral("1"));
        bottomLayout->addWidget(continueButton);
        cancelButton = new QPushButton(dialog);
        cancelButton->setObjectName(QStringLiteral("cancelButton"));
        cancelButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        bottomLayout->addWidget(cancelButton);
        verticalLayout->addLayout(bottomLayout);

        dialog->setWindowTitle(WechatCaptureTipsDialog::tr("Capture Failed: Please Check Your WeChat Settings"));
        label->setText(WechatCaptureTipsDialog::tr("Zorbel was unable to capture the WeChat window. This is usually "
                                                   "caused by a privacy setting in WeChat."));
        descriptionLabel->setText(WechatCaptureTipsDialog::tr(
            "<html>\nPlease go to WeChat's <b>Settings</b> -> <b>General page</b>, and disable the \"<b>Hide Weixin "
            "main window during demonstration</b>\" option. After that, please try capturing again.</html>"));
        imageLabel->setText(QString());
        dontShowAgainCheckBox->setText(WechatCaptureTipsDialog::tr("Don't show this again"));
        continueButton->setText(WechatCaptureTipsDialog::tr("Continue Screenshots"));
        cancelButton->setText(WechatCaptureTipsDialog::tr("Cancel"));
        continueButton->setDefault(true);
    }
};

WechatCaptureTipsDialog::WechatCaptureTipsDialog(QWidget *parent)
    : QDialog(parent), m_form(std::make_unique<WechatCaptureTipsForm>())
{
    initCommandResources();
    updateQSS();
    m_form->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    fitScreen();
    connect(m_form->cancelButton, &QPushButton::clicked, this, &WechatCaptureTipsDialog::onCancelClicked);
    connect(m_form->continueButton, &QPushButton::clicked, this, &WechatCaptureTipsDialog::onContinueClicked);
}

WechatCaptureTipsDialog::~WechatCaptureTipsDialog() = default;

bool WechatCaptureTipsDialog::checkNeedShow()
{
    return false;
}

void WechatCaptureTipsDialog::setDemonstrationImage(const QString &path)
{
    const QPixmap pixmap(path);
    if (!pixmap.isNull())
        setDemonstrationImage(pixmap);
}

void WechatCaptureTipsDialog::setDemonstrationImage(const QPixmap &pixmap)
{
    m_form->imageLabel->setPixmap(
        pixmap.scaled(m_form->imageLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_form->imageLabel->setAlignment(Qt::AlignCenter);
}

// The window manager's frame is not known before the dialog is shown: room
// is kept for a title bar and borders of any common size.
void WechatCaptureTipsDialog::fitScreen()
{
    const QRect area = parentWidget() ? ZorMonitors::holdingMost(parentWidget()->window()->frameGeometry()).available
                                      : ZorMonitors::underPointer().available;
    if (area.isEmpty())
        return;
    const QSize frameRoom(16, 48);
    const QSize usable = area.size() - frameRoom;
    // The picture takes what the texts and buttons leave, never more than
    // its own size: on a small or scaled screen it shrinks so that the
    // dialog's least size fits too.
    QLabel *image = m_form->imageLabel;
    const QPixmap picture = ZorResourcePicture::pixmapForScreen(QStringLiteral(":/tips/WechatSettingTips"), QSize(),
                                                                devicePixelRatioF());
    const QSize pictureSize = picture.size() / picture.devicePixelRatioF();
    image->setPixmap(QPixmap());
    const QSize others = minimumSizeHint();
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    const QSize room(usable.width() - margins.left() - margins.right(), usable.height() - others.height());
    if (!picture.isNull() && room.width() > 0 && room.height() > 0) {
        const QSize fitted = pictureSize.boundedTo(pictureSize.scaled(room, Qt::KeepAspectRatio));
        QPixmap shown = fitted == pictureSize
            ? picture
            : picture.scaled(fitted * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        shown.setDevicePixelRatio(devicePixelRatioF());
        image->setPixmap(shown);
    }
    resize(size().boundedTo(usable.expandedTo(minimumSizeHint())));
}

bool WechatCaptureTipsDialog::isDontShowAgainChecked() const
{
    return m_form->dontShowAgainCheckBox->isChecked();
}

void WechatCaptureTipsDialog::updateQSS()
{
    ZorStyleTheme::instance()->appleStyleTo(this, AppleStyleParams());
}

void WechatCaptureTipsDialog::onCancelClicked()
{
    reject();
}

void WechatCaptureTipsDialog::onContinueClicked()
{
    accept();
}
