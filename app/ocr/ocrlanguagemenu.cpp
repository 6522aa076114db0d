#include "ocrlanguagemenu.h"

#include "ocrresources.h"

#include <zordownloaditem.h>
#include <zorpixelratio.h>
#include <zorstyletheme.h>

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

LanguageDownloadDialog::LanguageDownloadDialog(const ZorOcr::OcrLanguageInfo &info, QWidget *parent)
    : QDialog(parent)
    , m_info(info)
{
    InitOcrUiResources();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("LanguageDownloadDialog"));
    resize(319, 69);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    // Four pixels high: a percentage would not fit inside.
    m_progressBar->setTextVisible(false);
    layout->addWidget(m_progressBar);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("errLabel"));
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("btnCancel"));
    m_cancelButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    row->addWidget(m_errorLabel);
    row->addWidget(m_cancelButton);
    layout->addLayout(row);
    updateQSS();
    setWindowTitle(tr("Loading Language Packs"));
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    m_progressBar->setValue(0);
    setWindowModality(Qt::WindowModal);

    // A language without its own entry has no file to fetch: it fails at
    // once instead of asking the mirrors for nothing.
    ZorDownloadItem *item = info.recModelFilePath.isEmpty() ? nullptr : info.startDownload();
    if (!item) {
        QTimer::singleShot(0, this, [this] { onDownloadFinished(false); });
        return;
    }
    connect(item, &ZorDownloadItem::sigDownloadProgress, this, &LanguageDownloadDialog::onDownloadProgress);
    connect(item, &ZorDownloadItem::sigDownloadFinished, this, &LanguageDownloadDialog::onDownloadFinished);
}

void LanguageDownloadDialog::updateQSS()
{
    m_pixelRatio = getPixelRatio(QCursor::pos());
    QString sheet = QStringLiteral(":/ZorOcrUI/LanguageDownloadDialog");
#ifndef NDEBUG
    // Debug builds read the sheet being edited from the source tree.
    const QString working = QStringLiteral("./ThirdParty/ZorOcrUI/res/LanguageDownloadDialog.qss");
    if (QFileInfo::exists(working))
        sheet = working;
#endif
    AppleStyleParams params;
    params.qssFiles = QStringList{sheet};
    params.pixelRatio = m_pixelRatio;
    params.addCommonQss = true;
    ZorStyleTheme::instance()->appleStyleTo(this, params);
    setFixedWidth(int(std::lround(400 * m_pixelRatio)));
}

void LanguageDownloadDialog::onDownloadProgress(int percent)
{
    m_progressBar->setValue(percent);
}

void LanguageDownloadDialog::onDownloadFinished(bool success)
{
    if (success) {
        accept();
        return;
    }
    // Nothing of the pack is kept: the bar does not claim otherwise.
    m_progressBar->setValue(0);
    m_errorLabel->setText(tr("Language download failed"));
}

OcrLanguageMenu::OcrLanguageMenu(const QString &currentCode, QMenu *menu, QWidget *dialogParent)
    : QObject(menu)
    , m_dialogParent(dialogParent)
{
    ZorOcr::LanguageConfig *config = ZorOcr::LanguageConfig::getInstance();
    if (!config)
        return;
    QAction *current = nullptr;
    for (const ZorOcr::OcrLanguageInfo &info : config->getLanguageList(false)) {
        QAction *action = menu->addAction(info.languageName());
        connect(action, &QAction::triggered, this, &OcrLanguageMenu::onActionTriggered);
        m_entries.append({action, info});
        m_actions.append(action);
        action->setProperty("LanguageCode", info.languageCode);
        markDownloadNeed(action, info);
        if (info.languageCode == currentCode)
            current = action;
    }
    setChecked(current);
}

ZorOcr::OcrLanguageInfo OcrLanguageMenu::resolvedLanguage(const ZorOcr::OcrLanguageInfo &entry)
{
    if (entry.languageCode != QLatin1String("follow_software"))
        return entry;
    ZorOcr::LanguageConfig *config = ZorOcr::LanguageConfig::getInstance();
    return config ? config->getLanguageInfo(ZorOcr::resolveFollowSoftware(entry.languageCode))
                  : ZorOcr::OcrLanguageInfo();
}

void OcrLanguageMenu::markDownloadNeed(QAction *action, const ZorOcr::OcrLanguageInfo &entry)
{
    // A pack that is not on this machine says so before it is chosen: the
    // choice starts a download.
    const bool needed = !resolvedLanguage(entry).isDownloaded();
    action->setText(needed ? tr("%1 (download needed)").arg(entry.languageName()) : entry.languageName());
    action->setToolTip(needed ? tr("Choosing this language downloads its language pack first.") : QString());
    action->setProperty("NeedsDownload", needed);
}

void OcrLanguageMenu::setChecked(QAction *action)
{
    if (!action)
        return;
    for (QAction *each : m_actions) {
        const bool isCurrent = each == action;
        each->setEnabled(!isCurrent);
        each->setCheckable(isCurrent);
        each->setChecked(isCurrent);
    }
}

void OcrLanguageMenu::onActionTriggered()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [action](const auto &entry) { return entry.first == action; });
    if (found == m_entries.cend())
        return;
    const ZorOcr::OcrLanguageInfo entry = found->second;
    const ZorOcr::OcrLanguageInfo language = resolvedLanguage(entry);
    if (language.isDownloaded()) {
        setChecked(action);
        emit sigLanguageChanged(entry);
        return;
    }
    auto *dialog = new LanguageDownloadDialog(language, m_dialogParent);
    const int result = dialog->exec();
    dialog->deleteLater();
    if (result == QDialog::Accepted) {
        for (const auto &each : m_entries)
            markDownloadNeed(each.first, each.second);
        setChecked(action);
        emit sigLanguageChanged(language);
    }
}
