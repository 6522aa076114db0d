#include "savesettingspanel.h"

#include "pathtagbar.h"
#include "pdfexport.h"
#include "saveinputs.h"
#include "zorlocalstorage.h"
#include "zormsgbox.h"
#include "zorpathformat.h"
#include "zortogglebutton.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

const char kAspectLockedKey[] = "SaveDialog.AspectRatioLocked";

QLabel *sectionLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QWidget *block(const QString &name, QWidget *parent, QVBoxLayout **layout)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(name);
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(12);
    return widget;
}

} // namespace

ZorSaveSettingsPanel::ZorSaveSettingsPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("saveSettingsPanel"));
    setAttribute(Qt::WA_StyledBackground);
    initUI();
    initConnections();
}

void ZorSaveSettingsPanel::initUI()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 24);
    layout->setSpacing(12);

    QVBoxLayout *pathLayout = nullptr;
    layout->addWidget(block(QStringLiteral("savePathBlock"), this, &pathLayout));
    pathLayout->addWidget(sectionLabel(tr("Save Path"), QStringLiteral("savePathTitleLabel"), this));
    savePathEdit = new ZorEditSavePath(this);
    savePathEdit->setSavePath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    pathLayout->addWidget(savePathEdit);
    pathTagBar = new ZorPathTagBar(this);
    pathTagBar->setCurrentPath(savePathEdit->savePath());
    pathLayout->addWidget(pathTagBar);

    QVBoxLayout *nameLayout = nullptr;
    layout->addWidget(block(QStringLiteral("fileNameBlockOuter"), this, &nameLayout));
    nameLayout->addWidget(sectionLabel(tr("File Name"), QStringLiteral("fileNameTitleLabel"), this));
    nameInput = new ZorImageNameInput(false, this);
    nameInput->setSaveDirectory(savePathEdit->savePath());
    nameInput->setFileName(QStringLiteral("Zorbel_")
                           + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
    savePathEdit->setSuggestedFileName(nameInput->fullFileName());
    nameLayout->addWidget(nameInput);

    QVBoxLayout *sizeLayout = nullptr;
    sizeBlock = block(QStringLiteral("sizeBlock"), this, &sizeLayout);
    layout->addWidget(sizeBlock);
    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    header->addWidget(sectionLabel(tr("Resize"), QStringLiteral("sizeTitleLabel"), this));
    header->addStretch();
    sizeModeToggle = new ZorToggleButton({tr("Value"), tr("Percentage")}, this);
    sizeModeToggle->setObjectName(QStringLiteral("sizeModeToggle"));
    sizeModeToggle->setProperty("equalWidth", true);
    header->addWidget(sizeModeToggle);
    sizeLayout->addLayout(header);
    sizeMode = new ZorImageSizeMode(this);
    sizeMode->setAspectRatioLocked(LocalStorage.get(QString::fromLatin1(kAspectLockedKey), false).toBool());
    sizeLayout->addWidget(sizeMode);
    sizeQualityHintLabel = new QLabel(this);
    sizeQualityHintLabel->setObjectName(QStringLiteral("sizeQualityHintLabel"));
    sizeQualityHintLabel->setWordWrap(true);
    sizeQualityHintLabel->hide();
    sizeLayout->addWidget(sizeQualityHintLabel);

    qualityControl = new ZorImageQualityControl(this);
    layout->addWidget(qualityControl);
    pdfSettings = new ZorPdfSettings(this);
    pdfSettings->hide();
    layout->addWidget(pdfSettings);

    QVBoxLayout *fileSizeLayout = nullptr;
    layout->addWidget(block(QStringLiteral("fileSizeBlock"), this, &fileSizeLayout));
    fileSizeTitleLabel = sectionLabel(tr("Estimated Size"), QStringLiteral("fileSizeTitleLabel"), this);
    fileSizeValueLabel = sectionLabel(QStringLiteral("--"), QStringLiteral("fileSizeValueLabel"), this);
    fileSizeValueLabel->setWordWrap(true);
    fileSizeLayout->addWidget(fileSizeTitleLabel);
    fileSizeLayout->addWidget(fileSizeValueLabel);
    layout->addStretch();

    saveButton = new QPushButton(tr("Save"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setProperty("ButtonType", QStringLiteral("Main"));
    saveButton->setDefault(true);
    layout->addWidget(saveButton);
    onFormatChanged(nameInput->imageFormat());
}

void ZorSaveSettingsPanel::initConnections()
{
    connect(pathTagBar, &ZorPathTagBar::pathTagClicked, savePathEdit, &ZorEditSavePath::setSavePath);
    connect(pathTagBar, &ZorPathTagBar::sigAddButtonClicked, this, &ZorSaveSettingsPanel::addTag);
    connect(pathTagBar, &ZorPathTagBar::nameConflictRetry, this, &ZorSaveSettingsPanel::addTag);
    connect(pathTagBar, &ZorPathTagBar::sigEditButtonClicked, this, &ZorSaveSettingsPanel::editTag);
    connect(pathTagBar, &ZorPathTagBar::pathTagClosed, this, &ZorSaveSettingsPanel::pathTagsChanged);
    connect(savePathEdit, &ZorEditSavePath::pathChanged, this, [this](const QString &path) {
        nameInput->setSaveDirectory(path);
        pathTagBar->setCurrentPath(path);
    });
    connect(savePathEdit, &ZorEditSavePath::sigFilePathSelected, this, [this](const QString &filePath) {
        nameInput->applyPathInput(filePath);
        savePathEdit->setSuggestedFileName(nameInput->fullFileName());
    });
    connect(nameInput, &ZorImageNameInput::fileNameChanged, savePathEdit, &ZorEditSavePath::setSuggestedFileName);
    connect(nameInput, &ZorImageNameInput::sigSaveDirectoryOverridden, savePathEdit, &ZorEditSavePath::setSavePath);
    connect(nameInput, &ZorImageNameInput::formatChanged, this, &ZorSaveSettingsPanel::onFormatChanged);
    connect(sizeModeToggle, &ZorToggleButton::sigCurrentIndexChanged, this,
            [this](int index) { sizeMode->setPercentageMode(index == 1); });
    connect(sizeMode, &ZorImageSizeMode::sizeChanged, this, &ZorSaveSettingsPanel::sizeChanged);
    connect(sizeMode, &ZorImageSizeMode::aspectRatioLockedChanged, this, [](bool locked) {
        LocalStorage.set(QString::fromLatin1(kAspectLockedKey), locked);
        LocalStorage.saveSoon();
    });
    connect(qualityControl, &ZorImageQualityControl::qualityChanged, this, &ZorSaveSettingsPanel::qualityChanged);
    connect(saveButton, &QPushButton::clicked, this, [this] {
        LocalStorage.set(QString::fromLatin1(kAspectLockedKey), sizeMode->isAspectRatioLocked());
        LocalStorage.saveSoon();
        emit saveClicked();
    });
}

void ZorSaveSettingsPanel::onFormatChanged(const QString &format)
{
    savePathEdit->setSuggestedFileName(nameInput->fullFileName());
    const QString upper = format.toUpper();
    const bool pdf = upper == QLatin1String("PDF");
    if (pdf != pdfSettings->isVisibleTo(this))
        sizeMode->restoreOriginalSize();
    switchFormatUI(pdf);
    if (!pdf) {
        qualityControl->setCurrentFormat(upper);
        const bool lossless = upper == QLatin1String("PNG") || upper == QLatin1String("BMP");
        sizeQualityHintLabel->setText(upper + tr(" format is lossless compression and does not support quality "
                                                 "adjustment"));
        sizeQualityHintLabel->setVisible(lossless);
        qualityControl->setVisible(!lossless);
    }
    emit formatChanged(format);
}

void ZorSaveSettingsPanel::switchFormatUI(bool pdf)
{
    if (pdf)
        pdfSettings->setPageMode(ZorPdfSettings::SinglePage);
    sizeBlock->setVisible(!pdf);
    qualityControl->setVisible(!pdf);
    pdfSettings->setVisible(pdf);
}

void ZorSaveSettingsPanel::setFileNameTemplate(const QString &pathTemplate)
{
    if (pathTemplate.isEmpty()) {
        nameInput->setImageFormat(QStringLiteral("WEBP"));
        return;
    }
    const QFileInfo expanded(parseFormattedPath(pathTemplate, defaultVarFunc));
    if (!expanded.completeBaseName().isEmpty())
        nameInput->setFileName(expanded.completeBaseName());
    if (!expanded.suffix().isEmpty())
        nameInput->setImageFormat(expanded.suffix().toUpper());
}

void ZorSaveSettingsPanel::setEstimatedSize(qint64 bytes)
{
    fileSizeValueLabel->setText(ZorImageQualityControl::formatFileSize(bytes));
}

void ZorSaveSettingsPanel::showEstimating()
{
    fileSizeValueLabel->setText(tr("Estimating..."));
}

void ZorSaveSettingsPanel::showEstimateFailed(const QString &reason)
{
    fileSizeValueLabel->setText(reason.trimmed().isEmpty() ? QStringLiteral("--")
                                                           : QStringLiteral("--\n") + reason.trimmed());
}

QString ZorSaveSettingsPanel::estimatedSizeText() const
{
    return fileSizeValueLabel->text();
}

bool ZorSaveSettingsPanel::ask(const QString &title, const QString &message)
{
    ZorMsgBox box(this);
    box.setTitle(title);
    box.setMessage(message);
    box.setButton(ZorMsgBox::Cancel, tr("Cancel"));
    box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
    return box.exec() == ZorMsgBox::Confirm;
}

void ZorSaveSettingsPanel::addTag(const QString &path)
{
    ZorPathTagNameDialog dialog(QString(), path, this);
    if (dialog.exec() != QDialog::Accepted || !ZorPathTagNameDialog::isValidTagName(dialog.tagName())
        || dialog.tagPath().isEmpty())
        return;
    pathTagBar->addPathTag(dialog.tagName(), dialog.tagPath());
    emit pathTagsChanged();
}

void ZorSaveSettingsPanel::editTag(ZorPathTag *tag)
{
    if (!tag)
        return;
    QString name = tag->name();
    QString path = tag->path();
    for (;;) {
        ZorPathTagNameDialog dialog(name, path, this);
        if (dialog.exec() != QDialog::Accepted || !ZorPathTagNameDialog::isValidTagName(dialog.tagName())
            || dialog.tagPath().isEmpty())
            return;
        const QString newName = dialog.tagName();
        const QString newPath = dialog.tagPath();
        ZorPathTag *sameName = pathTagBar->findPathTagByName(newName);
        if (sameName && sameName != tag) {
            if (!ask(tr("Name Already Exists"),
                     tr("The name \"%1\" is already used by path \"%2\". Do you want to set a new name for the "
                        "current path?")
                         .arg(newName, sameName->path())))
                return;
            name.clear();
            path = newPath;
            continue;
        }
        ZorPathTag *samePath = pathTagBar->findPathTagByPath(newPath);
        if (samePath && samePath != tag) {
            if (ask(tr("Path Already Exists"),
                    tr("Path already exists with name \"%1\". Do you want to rename it to \"%2\" and delete the "
                       "current tag?")
                        .arg(samePath->name(), newName))) {
                samePath->setName(newName);
                pathTagBar->removePathTag(tag);
                emit pathTagsChanged();
            }
            return;
        }
        tag->setName(newName);
        tag->setPath(newPath);
        pathTagBar->updateLayout();
        emit pathTagsChanged();
        return;
    }
}
