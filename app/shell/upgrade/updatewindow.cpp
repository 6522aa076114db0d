#include "updatewindow.h"

#include "zormonitors.h"
#include "zorupgrade.h"
#include "zorupgradeinternal.h"
#include "zorupgradeui.h"

#include "zordeviceinfo.h"
#include "zordownloaditem.h"
#include "zorpixelratio.h"
#include "zorresourcepicture.h"
#include "zoroutsideresources.h"
#include "zorrichtextbudget.h"
#include "zorscreenutils.h"
#include "zorstyletheme.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The program's icon; a plain badge while none is packaged.
QPixmap logoPixmap()
{
    QPixmap icon = ZorResourcePicture::pixmap(QStringLiteral(":/icon/AppIcon"));
    if (!icon.isNull())
        return icon;
    icon = QApplication::windowIcon().pixmap(128, 128);
    if (!icon.isNull())
        return icon;
    QPixmap badge(128, 128);
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(4, 4, 120, 120), 28, 28);
    QLinearGradient gradient(0, 0, 0, 128);
    gradient.setColorAt(0, QColor(0x4c, 0x8d, 0xf6));
    gradient.setColorAt(1, QColor(0x2a, 0x5c, 0xd8));
    painter.fillPath(shape, gradient);
    QFont font = painter.font();
    font.setPixelSize(80);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 128, 124), Qt::AlignCenter, QStringLiteral("Z"));
    return badge;
}

ZorUpgrade *manager()
{
    return ZorUpgrade::getInstance();
}

} // namespace

UpdateWindow::UpdateWindow(QWidget *parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);
    buildWidgets();
    m_btnUpdate->setText(tr("Download Update"));
    refreshContent();
    connect(m_btnUpdate, &QPushButton::clicked, this, &UpdateWindow::onBtnUpdateClicked);
    connect(m_btnSkipVersion, &QPushButton::clicked, this, &UpdateWindow::onSkipCurVersion);
    connect(m_btnDetails, &QPushButton::clicked, this, &UpdateWindow::onBtnDetailsClicked);
    connect(m_btnUpdateLater, &QPushButton::clicked, this, &UpdateWindow::onUpdateLater);
    connect(m_btnCancelUpdate, &QPushButton::clicked, this, &UpdateWindow::reject);
    connect(manager(), &ZorUpgrade::sigUpgradeFileReady, this, &UpdateWindow::onUpgradeFileReady,
            Qt::UniqueConnection);
    connect(manager(), &ZorUpgrade::sigUpgradePlanCanceled, this, &UpdateWindow::onUpgradePlanCanceled,
            Qt::UniqueConnection);
    restoreInstallControls();
    updateQss();
}

UpdateWindow::~UpdateWindow() = default;

void UpdateWindow::buildWidgets()
{
    setObjectName(QStringLiteral("UpdateDialog"));
    setWindowTitle(tr("Zorbel Update"));
    const auto named = [](QObject *object, const char *name) { object->setObjectName(QLatin1String(name)); };

    auto *verticalLayout = new QVBoxLayout(this);
    named(verticalLayout, "verticalLayout");

    auto *horizontalLayout_2 = new QHBoxLayout;
    named(horizontalLayout_2, "horizontalLayout_2");
    m_lblLogo = new QLabel(this);
    named(m_lblLogo, "lblLogo");
    m_lblLogo->setPixmap(logoPixmap());
    m_lblLogo->setScaledContents(true);
    m_lblLogo->setMaximumSize(64, 64);
    horizontalLayout_2->addWidget(m_lblLogo);
    auto *verticalLayout_2 = new QVBoxLayout;
    named(verticalLayout_2, "verticalLayout_2");
    auto *label_3 = new QLabel(QStringLiteral("Zorbel"), this);
    named(label_3, "label_3");
    QFont titleFont = label_3->font();
    titleFont.setPointSize(14);
    titleFont.setWeight(75);
    label_3->setFont(titleFont);
    verticalLayout_2->addWidget(label_3);
    m_lblOldVersion = new QLabel(this);
    named(m_lblOldVersion, "lblOldVersion");
    verticalLayout_2->addWidget(m_lblOldVersion);
    m_lblNewVersion = new QLabel(this);
    named(m_lblNewVersion, "lblNewVersion");
    QFont boldFont = m_lblNewVersion->font();
    boldFont.setBold(true);
    m_lblNewVersion->setFont(boldFont);
    ZorStyleTheme::instance()->setTextColorFromTheme(m_lblNewVersion, ZorStyleTheme::instance()->ColorSuccessText);
    verticalLayout_2->addWidget(m_lblNewVersion);
    horizontalLayout_2->addLayout(verticalLayout_2);
    verticalLayout->addLayout(horizontalLayout_2);

    auto *horizontalLayout_3 = new QHBoxLayout;
    named(horizontalLayout_3, "horizontalLayout_3");
    auto *label = new QLabel(tr("Zorbel is ready for a new version\ndo you want to update it now?"), this);
    named(label, "label");
    QFont questionFont = label->font();
    questionFont.setPointSize(12);
    questionFont.setUnderline(false);
    label->setFont(questionFont);
    horizontalLayout_3->addWidget(label);
    horizontalLayout_3->addStretch();
    m_btnDetails = new QPushButton(tr("Updated details"), this);
    named(m_btnDetails, "btnDetails");
    horizontalLayout_3->addWidget(m_btnDetails);
    verticalLayout->addLayout(horizontalLayout_3);

    m_edtVersionDesc = new QTextEdit(this);
    // The notes come from the update service: their images and the like
    // are never read from a file.
    m_edtVersionDesc->setDocument(new ZorOutsideTextDocument(m_edtVersionDesc));
    named(m_edtVersionDesc, "edtVersionDesc");
    m_edtVersionDesc->setReadOnly(true);
    verticalLayout->addWidget(m_edtVersionDesc);

    m_pgDownload = new QProgressBar(this);
    named(m_pgDownload, "pgDownload");
    m_pgDownload->setValue(0);
    verticalLayout->addWidget(m_pgDownload);

    m_lblNotInstalled = new QLabel(tr("This copy is not installed; update it the way you installed it"), this);
    named(m_lblNotInstalled, "lblNotInstalled");
    m_lblNotInstalled->setWordWrap(true);
    verticalLayout->addWidget(m_lblNotInstalled);

    auto *horizontalLayout = new QHBoxLayout;
    named(horizontalLayout, "horizontalLayout");
    m_btnSkipVersion = new QPushButton(tr("Skip this version"), this);
    named(m_btnSkipVersion, "btnSkipVersion");
    horizontalLayout->addWidget(m_btnSkipVersion);
    horizontalLayout->addStretch();
    m_btnUpdate = new QPushButton(this);
    named(m_btnUpdate, "btnUpdate");
    QFont mainFont = m_btnUpdate->font();
    mainFont.setBold(true);
    m_btnUpdate->setFont(mainFont);
    m_btnUpdate->setProperty("MainButton", QStringLiteral("1"));
    horizontalLayout->addWidget(m_btnUpdate);
    m_btnUpdateLater = new QPushButton(tr("Upgrade Later"), this);
    named(m_btnUpdateLater, "btnUpdateLater");
    horizontalLayout->addWidget(m_btnUpdateLater);
    m_btnCancelUpdate = new QPushButton(tr("Cancel Upgrade"), this);
    named(m_btnCancelUpdate, "btnCancelUpdate");
    horizontalLayout->addWidget(m_btnCancelUpdate);
    verticalLayout->addLayout(horizontalLayout);
}

void UpdateWindow::refreshContent()
{
    const ZorUpgradeInfo &update = manager()->knownUpdate();
    m_lblOldVersion->setText(tr("Version: %1").arg(ZorVersion()));
    m_lblNewVersion->setText(update.isBeta() ? tr("New Version: %1(Beta)").arg(update.version)
                                             : tr("New Version: %1").arg(update.version));
    QString notes = update.desc;
    notes.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A line break in the notes is meant as one: make each a hard break.
    QString withBreaks = notes;
    withBreaks.replace(QLatin1Char('\n'), QStringLiteral("  \n"));
    // The notes come from the update service: over the budget Qt's reader
    // would hold the program for seconds, so they show as written.
    if (ZorRichTextBudget::forLayout(withBreaks, Qt::MarkdownText).flattened) {
        qWarning("[UpdateWindow] release notes of %d characters over the rich-text budget, shown as plain text",
                 int(notes.size()));
        m_edtVersionDesc->setPlainText(
            tr("These notes are too long or too deeply nested to show formatted; here they are as plain text.")
            + QStringLiteral("\n\n") + ZorRichTextBudget::forLayout(notes, Qt::PlainText).text);
        return;
    }
    m_edtVersionDesc->setMarkdown(withBreaks);
}

void UpdateWindow::updateQss()
{
    const double ratio = getPixelRatio();
    AppleStyleParams params;
    params.pixelRatio = ratio;
    params.addCommonQss = true;
    ZorStyleTheme::instance()->appleStyleTo(this, params);
    m_lblLogo->setFixedSize(int(64 * ratio), int(64 * ratio));
    QRect geometry(0, 0, int(480 * ratio), int(540 * ratio));
    if (const QRect area = ZorMonitors::underPointer().available; !area.isEmpty())
        geometry.moveCenter(area.center());
    setGeometry(geometry);
}

bool UpdateWindow::canStartInstall() const
{
    const ZorUpgrade::UpgradeState state = manager()->state();
    return m_userStartedUpgrade && (state == ZorUpgrade::Downloaded || state == ZorUpgrade::ScheduledForRestart);
}

void UpdateWindow::onBtnUpdateClicked()
{
    switch (manager()->state()) {
    case ZorUpgrade::Installing:
        close();
        return;
    case ZorUpgrade::Downloaded:
    case ZorUpgrade::ScheduledForRestart:
        m_userStartedUpgrade = true;
        tryStartInstall();
        return;
    case ZorUpgrade::Failed:
    case ZorUpgrade::Downloading:
    case ZorUpgrade::UpdateAvailable:
        break;
    case ZorUpgrade::Idle:
        return;
    }
    m_userStartedUpgrade = true;
    showDownloadControls();
    const ZorUpgrade::UpgradeState state = manager()->state();
    if ((state == ZorUpgrade::Failed || state == ZorUpgrade::UpdateAvailable) && !manager()->startDownload()) {
        onDownloadFinished(false);
        return;
    }
    ZorDownloadItem *item = manager()->downloadItem();
    if (!item) {
        onDownloadFinished(false);
        return;
    }
    connect(item, &ZorDownloadItem::sigDownloadProgress, this, &UpdateWindow::onDownloadProgress,
            Qt::UniqueConnection);
    connect(item, &ZorDownloadItem::sigDownloadFinished, this, &UpdateWindow::onDownloadFinished,
            Qt::UniqueConnection);
    if (item->state() == ZorDownloadItem::Failed)
        onDownloadFinished(false);
}

void UpdateWindow::onSkipCurVersion()
{
    manager()->skipCurVersion();
    close();
}

void UpdateWindow::onBtnDetailsClicked()
{
    ZorUpgradeUi::openServicePage(manager()->knownUpdate().down_website);
}

void UpdateWindow::onUpdateLater()
{
    close();
}

void UpdateWindow::onDownloadProgress(int percent)
{
    m_pgDownload->setMaximum(100);
    m_pgDownload->setValue(percent);
}

void UpdateWindow::disconnectDownloadItem()
{
    auto *item = qobject_cast<ZorDownloadItem *>(sender());
    if (!item)
        item = manager()->downloadItem();
    if (item)
        disconnect(item, nullptr, this, nullptr);
}

void UpdateWindow::onDownloadFinished(bool success)
{
    if (success)
        return; // the manager's sigUpgradeFileReady follows
    m_btnUpdate->setEnabled(true);
    m_userStartedUpgrade = false;
    restoreInstallControls();
    auto *item = qobject_cast<ZorDownloadItem *>(sender());
    if (!item)
        item = manager()->downloadItem();
    const QString reason = item ? item->getError() : tr("Unknown error");
    disconnectDownloadItem();
    const QMessageBox::StandardButton answer = ZorUpgradeUi::showBox(
        ZorUpgradeUi::BoxKind::Warning, this, tr("Download failed"),
        QStringLiteral("%1\n%2").arg(reason, tr("Whether to open the page for manual download.")),
        QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        ZorUpgradeUi::openServicePage(manager()->knownUpdate().down_website);
}

void UpdateWindow::onUpgradeFileReady()
{
    if (!m_userStartedUpgrade)
        return;
    m_btnUpdate->setEnabled(true);
    m_pgDownload->setValue(m_pgDownload->maximum());
    QTimer::singleShot(10, this, [this] {
        if (!canStartInstall())
            return;
        ZorUpgradeUi::showBox(ZorUpgradeUi::BoxKind::Information, this, tr("Download finished"),
                              tr("Zorbel will be temporarily closed for software updates"), QMessageBox::Ok);
        if (canStartInstall())
            tryStartInstall();
    });
}

void UpdateWindow::tryStartInstall()
{
    if (manager()->startInstall()) {
        close();
        return;
    }
    m_userStartedUpgrade = false;
    restoreInstallControls();
    ZorUpgradeUi::showBox(ZorUpgradeUi::BoxKind::Warning, this, tr("Update failed"),
                          tr("Failed to start the software update. Please try again."), QMessageBox::Ok);
}

void UpdateWindow::onUpgradePlanCanceled()
{
    m_userStartedUpgrade = false;
    restoreInstallControls();
    hide();
}

void UpdateWindow::reject()
{
    if (m_userStartedUpgrade && manager()->state() != ZorUpgrade::Installing)
        manager()->cancelUpgradePlan();
    m_userStartedUpgrade = false;
    QDialog::reject();
}

void UpdateWindow::showDownloadControls()
{
    m_btnUpdate->hide();
    m_btnUpdateLater->hide();
    m_btnSkipVersion->hide();
    m_pgDownload->setValue(0);
    m_pgDownload->show();
    m_btnCancelUpdate->show();
}

void UpdateWindow::restoreInstallControls()
{
    const bool installable = ZorUpgradeInternal::IsInstalledCopy();
    m_btnUpdate->setVisible(installable);
    m_lblNotInstalled->setVisible(!installable);
    m_btnUpdateLater->show();
    m_btnSkipVersion->show();
    m_pgDownload->hide();
    m_btnCancelUpdate->hide();
}
