#pragma once

// The program's own save dialog for one image: a preview on the left, the
// settings or, after a save, the success page on the right. Encoding, PDF
// pages and the write run on their own threads; results carry generation
// numbers so only the latest request's result is applied.

#include "pdfexport.h"
#include "savetask.h"
#include "zordialog.h"

#include <QImage>
#include <QPair>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class ZorImagePreview;
class ZorImagePreviewMode;
class ZorPathTagBar;
class ZorSaveImageEncoder;
class ZorSaveImageStatusBar;
class ZorSaveSettingsPanel;

class ZorSaveDialogWindow : public ZorDialog
{
    Q_OBJECT
public:
    ZorSaveDialogWindow(const QImage &image, QWidget *parent, const QString &fileNameTemplate, int quality);
    ~ZorSaveDialogWindow() override;

    bool writeExif = false;

    void setInitialSavePath(const QString &path);
    void addPathTag(const QString &name, const QString &path);
    QList<QPair<QString, QString>> getPathTagsData() const;
    ZorPathTagBar *pathTagBar() const;
    ZorSaveSettingsPanel *settings() const { return settingsPanel; }
    ZorImagePreview *imagePreview() const { return preview; }
    bool isSuccessPageShown() const;
    bool isBusy() const { return encoding || pdfRefreshing || saving; }
    QString savedPath() const { return savedFilePath; }
    void queueClose();
    // Restyles for ratio (the ratio at the window's centre when not positive).
    void updateQss(double ratio = -1);

Q_SIGNALS:
    void pathTagsChanged();
    void sigSwitchToClassicRequested(const QString &currentSavePath);
    void fileSaved(const QString &filePath);
    void sigSaveQualityConfirmed(int quality);

public Q_SLOTS:
    void onSaveClicked();

protected:
    bool focusNextPrevChild(bool next) override;
    void onWindowResizeStarted() override;
    void onWindowResizeFinished(bool changed) override;

private:
    void initUI();
    void initConnections();
    void updateCurrentFormatState();
    void updateEncoder();
    void applyLoadingAnimation();
    void startPdfRefresh();
    void handlePdfRefreshFinished(int generation, const ZorPdfRefreshResult &result);
    void handleSaveFinished(int generation, const ZorSaveResult &result);
    ZorSaveTask buildSaveTask(const QString &path) const;
    bool confirmOverwrite(const QString &path);
    void showSaveFailed(const QString &path, const QString &reason);
    void startSaveButtonLoading();
    void updateSaveButtonLoadingText();
    void stopSaveButtonLoading();
    void triggerCurrentPrimaryAction();
    void switchToClassic();
    void finishWithToast(const QString &text);
    QPageLayout pdfPageLayout() const;
    bool canPaginatePdf(const QPageLayout &layout) const;
    bool isPdfFormat() const;
    QString currentSavePath() const;

    QImage sourceImage;
    QString savedFilePath;
    double pixelRatio = 1.0;
    bool encoding = false;
    bool resizing = false;
    bool pdfRefreshing = false;
    bool saving = false;
    bool closePending = false;
    int pdfGeneration = 0;
    int saveGeneration = 0;
    int loadingDotCount = 1;
    QString savedButtonText;
    QWidget *contentWidget = nullptr;
    QStackedWidget *rightStack = nullptr;
    QWidget *configPage = nullptr;
    QWidget *successPage = nullptr;
    QWidget *previewModeOverlay = nullptr;
    ZorImagePreview *preview = nullptr;
    ZorImagePreviewMode *previewMode = nullptr;
    ZorSaveImageStatusBar *statusBar = nullptr;
    ZorSaveSettingsPanel *settingsPanel = nullptr;
    QLabel *useClassicDialogLink = nullptr;
    QPushButton *openFolderButton = nullptr;
    QPushButton *copyFileButton = nullptr;
    QPushButton *copyPathButton = nullptr;
    QCheckBox *successTipCheck = nullptr;
    ZorSaveImageEncoder *encoder = nullptr;
    ZorPdfRefreshWorker *pdfRefreshWorker = nullptr;
    ZorSaveWorker *saveWorker = nullptr;
    QTimer *loadingTimer = nullptr;
};

// The page layout for the image under the panel's PDF options, and whether
// the image is narrower than the page so it may run over several pages.
QPageLayout BuildPdfPageLayout(const QImage &image, const ZorPdfSettings *settings);
bool CanPaginatePdf(const QImage &image, const QPageLayout &layout, const ZorPdfSettings *settings);
// A path whose separators may break a long line.
QString WrappablePathText(const QString &path);
