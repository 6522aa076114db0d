#include "aboutdialogs.h"

#include "zorpixelratio.h"
#include "zorresourcepicture.h"
#include "zorstyletheme.h"
#include "zorwindowlevel.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

ThirdLicenseDialog::ThirdLicenseDialog(QWidget *parent) : QDialog(parent)
{
    Q_INIT_RESOURCE(settingspages);
    setObjectName(QStringLiteral("ThirdLicenseDialog"));
    setWindowTitle(tr("Third Party Copyright"));
    setWindowModality(Qt::WindowModal);
    resize(766, 448);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *inner = new QVBoxLayout;
    inner->setObjectName(QStringLiteral("verticalLayout"));
    auto *top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout"));
    auto *label = new QLabel(tr("Zorbel uses these open sources. Thanks to them."), this);
    label->setObjectName(QStringLiteral("label"));
    mBtnAboutQt = new QPushButton(tr("About Qt"), this);
    mBtnAboutQt->setObjectName(QStringLiteral("btnAboutQt"));
    top->addWidget(label);
    top->addStretch();
    top->addWidget(mBtnAboutQt);
    inner->addLayout(top);
    mEdtOpenLicense = new QTextEdit(this);
    mEdtOpenLicense->setObjectName(QStringLiteral("edtOpenLicense"));
    mEdtOpenLicense->setReadOnly(true);
    mEdtOpenLicense->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mEdtOpenLicense->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    inner->addWidget(mEdtOpenLicense);
    outer->addLayout(inner);

    QFile notices(QStringLiteral(":/doc/OpenSourceLicense"));
    if (notices.open(QIODevice::ReadOnly | QIODevice::Text))
        mEdtOpenLicense->setMarkdown(QString::fromUtf8(notices.readAll()));
    connect(mBtnAboutQt, &QPushButton::clicked, this, &ThirdLicenseDialog::showAboutQt);
}

// The box QMessageBox::aboutQt shows, kept so a second click raises it.
void ThirdLicenseDialog::showAboutQt()
{
    if (!mAboutQt) {
        mAboutQt = new QMessageBox(this);
        mAboutQt->setAttribute(Qt::WA_DeleteOnClose);
        mAboutQt->setWindowTitle(tr("About Qt"));
        mAboutQt->setText(QStringLiteral("<h3>About Qt</h3><p>This program uses Qt version %1.</p>")
                              .arg(QLatin1String(qVersion())));
        mAboutQt->setInformativeText(
            QStringLiteral("<p>Qt is a C++ toolkit for cross-platform application development, available under "
                           "the GNU LGPL version 3. See <a href=\"https://www.qt.io/licensing/\">qt.io/licensing</a> "
                           "for an overview of Qt licensing.</p><p>Qt and the Qt logo are trademarks of The Qt "
                           "Company Ltd.</p>"));
        mAboutQt->setIconPixmap(
            ZorResourcePicture::pixmap(QStringLiteral(":/qt-project.org/qmessagebox/images/qtlogo-64.png")));
        mAboutQt->setStandardButtons(QMessageBox::Ok);
        mAboutQt->setModal(false);
    }
    mAboutQt->show();
    mAboutQt->raise();
    mAboutQt->activateWindow();
}

int ThirdLicenseDialog::exec()
{
    ZorStyleTheme::instance()->appleStyleTo(this, AppleStyleParams());
    const double ratio = getPixelRatio(QGuiApplication::primaryScreen());
    resize(int(600 * ratio), int(400 * ratio));
    return QDialog::exec();
}

DebugDialog::DebugDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DebugDialog"));
    setWindowTitle(tr("Debug Information"));
    setWindowModality(Qt::WindowModal);
    resize(400, 300);
    auto *layout = new QVBoxLayout(this);
    mTxtDebugInfo = new QTextEdit(this);
    mTxtDebugInfo->setObjectName(QStringLiteral("txtDebugInfo"));
    auto *crash = new QPushButton(tr("Make crash"), this);
    crash->setObjectName(QStringLiteral("btnMakeCrash"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(mTxtDebugInfo);
    layout->addWidget(crash);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    addSystemLanguageInfo();
    show();
    SetWindowTopmost(this, true, SettingsWindow);
    mTxtDebugInfo->setText(formatEntries(mEntries));
    connect(crash, &QPushButton::clicked, this, [] {});
}

void DebugDialog::addSystemLanguageInfo()
{
    mEntries.append({QStringLiteral("System Language"), QLocale::system().uiLanguages().join(QLatin1Char('\n'))});
}

QString DebugDialog::formatEntries(const QList<DebugInfoEntry> &entries)
{
    QString text;
    for (const DebugInfoEntry &entry : entries) {
        QString body = entry.text;
        body.replace(QLatin1Char('\n'), QStringLiteral("\n\t"));
        text += entry.title + QStringLiteral(": \n\t") + body + QLatin1Char('\n');
    }
    return text;
}
