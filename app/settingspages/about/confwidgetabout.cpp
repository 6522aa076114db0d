#include "confwidgetabout.h"

#include "aboutdialogs.h"
#include "confwidgetupdate.h"
#include "debuginfodialog.h"
#include "logexport.h"
#include "zorbel.h"
#include "zordeviceinfo.h"
#include "zordialogutils.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zormetadataclass.h"
#include "zormsgbox.h"
#include "zorpixelratio.h"
#include "zorqrcodewidget.h"
#include "zorresourcepicture.h"
#include "zorstartedprogram.h"
#include "zorstyletheme.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

std::function<void()> LogoLabel::openDebugDialog = [] {
    DebugDialog dialog;
    dialog.exec();
};

void LogoLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::ShiftModifier && ++mClickCount == 5) {
        mClickCount = 0;
        openDebugDialog();
    }
    QLabel::mousePressEvent(event);
}

namespace {

// The maker's account pages; the QR codes lead to the same addresses.
QString followUrl(const char *network)
{
    return QStringLiteral("https://%1/follow/%2").arg(ZorMetaDataClass::instance()->website, QLatin1String(network));
}

} // namespace

SocialMediaQrcode::SocialMediaQrcode(QWidget *parent) : QWidget(parent)
{
    Q_INIT_RESOURCE(settingspages);
    mIsChinaRegion = ZorMetaDataClass::instance()->region == QLatin1String("cn");
    setupUi();
    if (mIsChinaRegion) {
        const int which = qint32(QRandomGenerator::global()->generate()) < 0 ? 1 : 0;
        (which == 0 ? mWechat : mXhs)->setChecked(true);
        updateContent(which);
    }
}

void SocialMediaQrcode::setupUi()
{
    const double r = getPixelRatio(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *pictureRow = new QHBoxLayout;
    pictureRow->setSpacing(16);
    mQrLabel = new QLabel(this);
    mQrLabel->setMaximumSize(int(100 * r), int(100 * r));
    mQrLabel->setScaledContents(true);
    mCaption = new QLabel(this);
    pictureRow->addWidget(mQrLabel);
    pictureRow->addWidget(mCaption);
    outer->addLayout(pictureRow);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(8);
    const QSize iconSize(int(16 * r), int(16 * r));
    const auto makeCheck = [this, iconSize](const QString &text, const QString &icon) {
        auto *button = new QToolButton(this);
        button->setText(text);
        button->setIcon(ZorResourcePicture::icon(icon));
        button->setIconSize(iconSize);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCheckable(true);
        return button;
    };
    mWechat = makeCheck(tr("WeChat"), QStringLiteral(":/icon/icon/wechat.webp"));
    mXhs = makeCheck(tr("Xiaohongshu"), QStringLiteral(":/icon/icon/xhs.webp"));
    mGroup = new QButtonGroup(this);
    mGroup->setExclusive(true);
    mGroup->addButton(mWechat);
    mGroup->addButton(mXhs);
    mX = new QPushButton(ZorResourcePicture::icon(QStringLiteral(":/icon/icon/x.webp")), tr("Follow Zorbel on X"),
                         this);
    mX->setIconSize(iconSize);
    mX->setCursor(Qt::PointingHandCursor);
    buttonRow->addStretch();
    buttonRow->addWidget(mWechat);
    buttonRow->addWidget(mXhs);
    buttonRow->addWidget(mX);
    buttonRow->addStretch();
    outer->addLayout(buttonRow);
    mWechat->setVisible(mIsChinaRegion);
    mXhs->setVisible(mIsChinaRegion);
    mX->setVisible(!mIsChinaRegion);
    mQrLabel->setVisible(mIsChinaRegion);
    mCaption->setVisible(mIsChinaRegion);
    connect(mWechat, &QAbstractButton::clicked, this, &SocialMediaQrcode::onWechatClicked);
    connect(mXhs, &QAbstractButton::clicked, this, &SocialMediaQrcode::onXhsClicked);
    connect(mX, &QPushButton::clicked, this, &SocialMediaQrcode::onXClicked);
}

void SocialMediaQrcode::updateContent(int which)
{
    if (which != 0 && which != 1)
        return;
    const QString url = followUrl(which == 0 ? "wechat" : "xiaohongshu");
    // Four modules of white around the code, as readers expect.
    const QPixmap code = ZorQrCodeWidget::generateQrCodePixmap(url, ZorQrCodeWidget::Medium);
    QPixmap framed(code.size() + QSize(8, 8));
    framed.fill(Qt::white);
    QPainter(&framed).drawPixmap(4, 4, code);
    mQrLabel->setPixmap(framed.scaled(framed.size() * 4));
    mCaption->setText(which == 0 ? tr("Follow Zorbel on WeChat") : tr("Follow Zorbel on Xiaohongshu"));
}

void SocialMediaQrcode::onWechatClicked() { updateContent(0); }
void SocialMediaQrcode::onXhsClicked() { updateContent(1); }
void SocialMediaQrcode::onXClicked() { KvConf::ConfWidgetAbout::openUrl(followUrl("x")); }

namespace KvConf {

std::function<void(const QString &)> ConfWidgetAbout::openUrl = [](const QString &url) {
    ZorStartedProgram::openUrl(QUrl(url));
};
std::function<QString()> ConfWidgetAbout::appRoot = [] { return getAppRootPath(); };
std::function<QString()> ConfWidgetAbout::auxiliaryLog = [] {
    return getTempFileName(QStringLiteral("ZorbelAuxiliary.log"));
};

ConfWidgetAbout::ConfWidgetAbout(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    const double r = getPixelRatio(parent ? parent : this);
    mLayout = new QVBoxLayout(this);
    mLayout->setObjectName(QStringLiteral("verticalLayout"));
    mLayout->setSpacing(int(8 * r));
    mLayout->addStretch();

    auto *logoLayout = new QHBoxLayout;
    logoLayout->setObjectName(QStringLiteral("logoLayout"));
    logoLayout->setSpacing(int(8 * r));
    mLogo = new LogoLabel(this);
    mLogo->setObjectName(QStringLiteral("lblLogo"));
    mLogo->setPixmap(ZorResourcePicture::pixmap(QStringLiteral(":/icon/AppIcon"))
                         .scaled(int(128 * r), int(128 * r), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    mLogo->setScaledContents(true);
    mLogo->setAlignment(Qt::AlignCenter);
    mLogo->setMaximumSize(int(64 * r), int(64 * r));
    auto *names = new QWidget(this);
    names->setObjectName(QStringLiteral("widget"));
    names->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *namesLayout = new QVBoxLayout(names);
    namesLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *name = new QLabel(QStringLiteral("Zorbel"), names);
    name->setObjectName(QStringLiteral("lblName"));
    name->setAlignment(Qt::AlignCenter);
    mLblVersion = new QLabel(tr("Ver: %1").arg(ZorVersion()), names);
    mLblVersion->setObjectName(QStringLiteral("lblVersion"));
    mLblVersion->setAlignment(Qt::AlignCenter);
    namesLayout->addWidget(name);
    namesLayout->addWidget(mLblVersion);
    logoLayout->addStretch();
    logoLayout->addWidget(mLogo);
    logoLayout->addWidget(names);
    logoLayout->addStretch();
    mLayout->addLayout(logoLayout);

    mBtnUpdate = new UpdateButton(this);
    mBtnUsingDoc = new QPushButton(tr("User Guide"), this);
    mBtnUsingDoc->setObjectName(QStringLiteral("btnUsingDoc"));
    mBtnFeedBack = new QPushButton(tr("Feedback"), this);
    mBtnFeedBack->setObjectName(QStringLiteral("btnFeedBack"));
    mBtnDebugInfo = new QPushButton(tr("Debug Information"), this);
    mBtnDebugInfo->setObjectName(QStringLiteral("btnDebugInfo"));
    for (QPushButton *button : {static_cast<QPushButton *>(mBtnUpdate), mBtnUsingDoc, mBtnFeedBack, mBtnDebugInfo})
        initButtonStyle(button, r);

    mLblExportLogs = new QLabel(this);
    mLblExportLogs->setObjectName(QStringLiteral("lblExportLogs"));
    mLblExportLogs->setAlignment(Qt::AlignCenter);
    mLblExportLogs->setOpenExternalLinks(false);
    mLblExportLogs->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    ZorStyleTheme::instance()->followTheme(mLblExportLogs, [this] {
        ZorStyleTheme *theme = ZorStyleTheme::instance();
        mLblExportLogs->setText(QStringLiteral("<a style=\"color: %1;\" href=\"%2\">%3</a>")
                                    .arg(theme->color(theme->ColorFgMuted).name(), QStringLiteral("ExportLogs"),
                                         tr("Export Logs")));
    });
    mLayout->addWidget(mLblExportLogs);
    mLayout->addStretch();

    auto *socialLayout = new QHBoxLayout;
    socialLayout->setObjectName(QStringLiteral("socialMediaLayout"));
    mSocial = new SocialMediaQrcode(this);
    mSocial->setObjectName(QStringLiteral("socialMediaQrcode"));
    mSocial->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    socialLayout->addStretch();
    socialLayout->addWidget(mSocial);
    socialLayout->addStretch();
    mLayout->addLayout(socialLayout);

    const ZorMetaDataClass *region = ZorMetaDataClass::instance();
    mLblCopyright = new QLabel(region->legalNotice, this);
    mLblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    mLblCopyright->setAlignment(Qt::AlignCenter);
    mLayout->addWidget(mLblCopyright);
    mLblPolicy = new QLabel(this);
    mLblPolicy->setObjectName(QStringLiteral("lblPolicy"));
    mLblPolicy->setAlignment(Qt::AlignCenter);
    ZorStyleTheme::instance()->followTheme(mLblPolicy, [this, region] {
        ZorStyleTheme *theme = ZorStyleTheme::instance();
        const QString link = QStringLiteral("<a style=\"color: %1;\" href=\"%2\">%3</a>");
        const QString muted = theme->color(theme->ColorFgMuted).name();
        mLblPolicy->setText(link.arg(muted, region->termsOfServiceUrl, tr("Terms of Service"))
                            + QStringLiteral("&nbsp;&nbsp;&nbsp;") + link.arg(muted, region->privacyPolicyUrl, tr("Privacy Policy"))
                            + QStringLiteral("&nbsp;&nbsp;&nbsp;")
                            + link.arg(muted, QStringLiteral("ThirdLicenseDialog"), tr("Third Party Copyright")));
    });
    mLayout->addWidget(mLblPolicy);

    connect(mLblPolicy, &QLabel::linkActivated, this, &ConfWidgetAbout::onLinkClicked);
    connect(mLblExportLogs, &QLabel::linkActivated, this, &ConfWidgetAbout::onLinkClicked);
    connect(mBtnFeedBack, &QPushButton::clicked, this, &ConfWidgetAbout::openFeedback);
    connect(mBtnDebugInfo, &QPushButton::clicked, this, &ConfWidgetAbout::openDebugInfo);
    connect(mBtnUsingDoc, &QPushButton::clicked, this, [] { Zorbel::instance()->openDoc(); });
    mBtnDebugInfo->setVisible(LocalStorage.contains(QStringLiteral("DevMode")));
}

void ConfWidgetAbout::initButtonStyle(QPushButton *button, double ratio)
{
    button->setFixedWidth(int(230 * ratio));
    mLayout->addWidget(button, 0, Qt::AlignHCenter);
}

void ConfWidgetAbout::onLinkClicked(const QString &link)
{
    if (link == QLatin1String("ThirdLicenseDialog")) {
        ThirdLicenseDialog dialog(this);
        dialog.exec();
    } else if (link == QLatin1String("ExportLogs")) {
        exportLogsAndCrashReports();
    } else {
        openUrl(link);
    }
}

void ConfWidgetAbout::openFeedback()
{
    const QString address = ZorMetaDataClass::instance()->feedbackEmail;
    auto *box = new ZorMsgBox(this);
    box->setTitle(tr("Feedback"));
    const QString hint = QStringLiteral("<br/><div style=\"text-align: center;\"><i>%1</i></div>")
                             .arg(tr("If you encounter software issues, you can record the operation process with "
                                     "your phone, which will help us troubleshoot the problem faster"));
    const QString mail = QStringLiteral("<div style=\"text-align: center;\"><a style=\"color: %2; "
                                        "text-decoration: none; font-weight: bold; font-size: 16pt;\" "
                                        "href=\"mailto:%1\">%1</a></div>")
                             .arg(address, ZorStyleTheme::instance()->color(ZorStyleTheme::instance()->ColorMainText).name());
    box->setRichMessage(tr("If you encounter any problems or have any suggestions while using Zorbel, you can "
                           "contact us by email \n%1\n\n%2")
                            .arg(mail, hint));
    box->setNotAskAgainVisible(false);
    box->setIsTopmost(false);
    box->setButton(ZorMsgBox::Confirm, tr("Copy Email"), ZorMsgBox::Main);
    if (box->exec() == ZorMsgBox::Confirm)
        QGuiApplication::clipboard()->setText(address);
    box->deleteLater();
}

void ConfWidgetAbout::openDebugInfo() { DebugInfoDialog::showDebugInfoDialog(); }

void ConfWidgetAbout::exportLogsAndCrashReports()
{
    qWarning("Exporting logs and crash reports...");
    const QStringList files = LogExport::collectFiles(appRoot(), auxiliaryLog());
    if (files.isEmpty()) {
        QMessageBox::information(this, tr("Export Logs"), tr("No log files or crash reports found."));
        return;
    }
    QString path = GetSaveFileNameByDialog(this, tr("Export Logs and Crash Reports"), LogExport::proposedPath(),
                                           tr("ZIP Files (*.zip)"));
    if (path.isEmpty())
        return;
    path = LogExport::withZipSuffix(path);
    if (LogExport::writeArchive(path, files))
        QMessageBox::information(this, tr("Export Logs"), tr("Logs exported successfully to:\n%1").arg(path));
    else
        QMessageBox::critical(this, tr("Export Logs"), tr("Failed to export logs"));
}

} // namespace KvConf
