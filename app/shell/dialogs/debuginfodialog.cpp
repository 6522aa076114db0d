#include "debuginfodialog.h"

#include "zordownload.h"
#include "zordownloaditem.h"
#include "zorpixelratio.h"
#include "zorscreenmanager.h"
#include "zorstyletheme.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <csignal>

namespace {

QPointer<DebugInfoDialog> gOpenDialog;

QVBoxLayout *tabLayout(QWidget *tab, const char *name, bool zeroMargins)
{
    auto *layout = new QVBoxLayout(tab);
    layout->setObjectName(QLatin1String(name));
    if (zeroMargins)
        layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

DebugInfoDialog::DebugInfoDialog(QWidget *parent) : QDialog(parent)
{
    buildForm();
    updateQss();
    setAttribute(Qt::WA_DeleteOnClose);
    initScreenInfo();
    initDownloadTasks();
    connect(m_btnCopyScreenInfo, &QPushButton::clicked, this, &DebugInfoDialog::copyScreenInfo);
    connect(m_btnTriggerCrash, &QPushButton::clicked, this, &DebugInfoDialog::triggerCrash);
}

DebugInfoDialog::~DebugInfoDialog() = default;

void DebugInfoDialog::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DebugInfoDialog"));
    resize(641, 500);
    setWindowTitle(tr("Debug Information"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabWidget"));

    auto *screenTab = new QWidget;
    screenTab->setObjectName(QStringLiteral("tab"));
    QVBoxLayout *screenLayout = tabLayout(screenTab, "verticalLayout_2", true);
    m_textScreenInfo = new QTextBrowser(screenTab);
    m_textScreenInfo->setObjectName(QStringLiteral("textScreenInfo"));
    m_btnCopyScreenInfo = new QPushButton(tr("Copy Screen Information"), screenTab);
    m_btnCopyScreenInfo->setObjectName(QStringLiteral("btnCopyScreenInfo"));
    screenLayout->addWidget(m_textScreenInfo);
    screenLayout->addWidget(m_btnCopyScreenInfo);
    tabs->addTab(screenTab, tr("Screen Info"));

    auto *downloadsTab = new QWidget;
    downloadsTab->setObjectName(QStringLiteral("tabDownloadTasks"));
    QVBoxLayout *downloadsLayout = tabLayout(downloadsTab, "verticalLayout_4", true);
    m_tableDownloadTasks = new QTableWidget(0, 2, downloadsTab);
    m_tableDownloadTasks->setObjectName(QStringLiteral("tableDownloadTasks"));
    m_tableDownloadTasks->setHorizontalHeaderLabels({tr("Task Name"), tr("Progress")});
    m_tableDownloadTasks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableDownloadTasks->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableDownloadTasks->setAlternatingRowColors(true);
    downloadsLayout->addWidget(m_tableDownloadTasks);
    tabs->addTab(downloadsTab, tr("Download Tasks"));

    auto *otherTab = new QWidget;
    otherTab->setObjectName(QStringLiteral("tabOther"));
    QVBoxLayout *otherLayout = tabLayout(otherTab, "verticalLayout_3", false);
    m_btnTriggerCrash = new QPushButton(tr("Trigger Crash"), otherTab);
    m_btnTriggerCrash->setObjectName(QStringLiteral("btnTriggerCrash"));
    otherLayout->addWidget(m_btnTriggerCrash);
    otherLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    tabs->addTab(otherTab, tr("Other"));
    tabs->setCurrentIndex(0);
    layout->addWidget(tabs);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void DebugInfoDialog::showDebugInfoDialog()
{
    if (!gOpenDialog) {
        gOpenDialog = new DebugInfoDialog;
        connect(gOpenDialog, &QDialog::finished, [] { gOpenDialog = nullptr; });
        gOpenDialog->show();
    }
    gOpenDialog->raise();
    gOpenDialog->activateWindow();
}

DebugInfoDialog *DebugInfoDialog::openDialog()
{
    return gOpenDialog;
}

void DebugInfoDialog::updateQss()
{
    const double ratio = getPixelRatio(QCursor::pos());
    resize(int(500 * ratio), int(350 * ratio));
    ZorStyleTheme::instance()->appleStyleTo(this, AppleStyleParams());
}

void DebugInfoDialog::initScreenInfo()
{
    m_textScreenInfo->setPlainText(ZorScreenManager::instance()->toString());
}

void DebugInfoDialog::initDownloadTasks()
{
    QHeaderView *header = m_tableDownloadTasks->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_tableDownloadTasks->verticalHeader()->hide();
    refreshDownloadTasks();
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &DebugInfoDialog::refreshDownloadTasks);
    timer->start(kRefreshMs);
}

void DebugInfoDialog::refreshDownloadTasks()
{
    int row = 0;
    for (ZorDownloadItem *item : ZorDownload::getInstance()->downloadItems()) {
        if (!item || item->state() != ZorDownloadItem::Running)
            continue;
        if (row >= m_tableDownloadTasks->rowCount())
            m_tableDownloadTasks->insertRow(row);
        QTableWidgetItem *name = m_tableDownloadTasks->item(row, 0);
        if (!name) {
            name = new QTableWidgetItem;
            m_tableDownloadTasks->setItem(row, 0, name);
        }
        name->setText(item->taskName());
        auto *bar = qobject_cast<QProgressBar *>(m_tableDownloadTasks->cellWidget(row, 1));
        if (!bar) {
            bar = new QProgressBar(m_tableDownloadTasks);
            bar->setAlignment(Qt::AlignCenter);
            m_tableDownloadTasks->setCellWidget(row, 1, bar);
        }
        int downloaded = 0;
        int total = 0;
        item->getProgress(&downloaded, &total);
        if (total < 1) {
            bar->setRange(0, 0);
        } else {
            bar->setRange(0, 100);
            bar->setValue(item->getProgressPercent());
        }
        ++row;
    }
    m_tableDownloadTasks->setRowCount(row);
}

void DebugInfoDialog::copyScreenInfo()
{
    QApplication::clipboard()->setText(m_textScreenInfo->toPlainText());
    m_btnCopyScreenInfo->setText(tr("Copied"));
    QTimer::singleShot(kCopiedMs, this, [this] { m_btnCopyScreenInfo->setText(tr("Copy Screen Information")); });
}

void DebugInfoDialog::triggerCrash()
{
    // Ends the process as a crash would, so crash reporting can be checked.
    qCritical("[DebugInfoDialog::triggerCrash] Crash requested from the debug window");
    std::raise(SIGABRT);
}
