#pragma once

// The settings column of the save dialog: folder with path tags, name and
// format, size, quality, PDF page options, the estimated size and Save.

#include <QWidget>

class QLabel;
class QPushButton;
class ZorEditSavePath;
class ZorImageNameInput;
class ZorImageQualityControl;
class ZorImageSizeMode;
class ZorPathTag;
class ZorPathTagBar;
class ZorPdfSettings;
class ZorToggleButton;

class ZorSaveSettingsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ZorSaveSettingsPanel(QWidget *parent = nullptr);

    void setFileNameTemplate(const QString &pathTemplate);
    void setEstimatedSize(qint64 bytes);
    void showEstimating();
    // "--" and the reason: an estimate that could not be made.
    void showEstimateFailed(const QString &reason);
    QString estimatedSizeText() const;
    void switchFormatUI(bool pdf);

    ZorEditSavePath *savePathEdit = nullptr;
    ZorPathTagBar *pathTagBar = nullptr;
    ZorImageNameInput *nameInput = nullptr;
    ZorToggleButton *sizeModeToggle = nullptr;
    ZorImageSizeMode *sizeMode = nullptr;
    ZorImageQualityControl *qualityControl = nullptr;
    ZorPdfSettings *pdfSettings = nullptr;
    QPushButton *saveButton = nullptr;
    QLabel *fileSizeTitleLabel = nullptr;
    QLabel *fileSizeValueLabel = nullptr;
    QLabel *sizeQualityHintLabel = nullptr;
    QWidget *sizeBlock = nullptr;

Q_SIGNALS:
    void saveClicked();
    void pathTagsChanged();
    void formatChanged(const QString &format);
    void sizeChanged(int width, int height);
    void qualityChanged(int quality);

private:
    void initUI();
    void initConnections();
    void onFormatChanged(const QString &format);
    void addTag(const QString &path);
    void editTag(ZorPathTag *tag);
    bool ask(const QString &title, const QString &message);
};
