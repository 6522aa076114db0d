#include "savedialogwindow.h"

#include "clipboardoutput.h"
#include "zormonitors.h"

#include "imagepreview.h"
#include "pathtagbar.h"
#include "saveimageencoder.h"
#include "saveinputs.h"
#include "savesettingspanel.h"
#include "zorlocalstorage.h"
#include "zormsgbox.h"
#include "zorpixelratio.h"
#include "zorshellintegration.h"
#include "zorstyletheme.h"
#include "zortoastsmessage.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

static void initSaveDialogResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(zorsavedialog);
        return true;
    }();
    Q_UNUSED(done)
}

namespace {

const char kOverwriteDontAsk[] = "SaveDialog.OverwriteConfirm.DontAskAgain";
const char kShowSuccessPage[] = "SaveDialog.SuccessPage.ShowPage";
const char kShowToast[] = "SaveDialog.SuccessToast.ShowToast";
const char kToastDontAsk[] = "SaveDialog.SuccessToast.DontAskAgain";
const char kLastSavePath[] = "SaveDialog.LastSavePath";

QString tq(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

int scaled(int value, double ratio)
{
    return int(std::lround(value * ratio));
}

double imageDpi(int dotsPerMeter)
{
    return dotsPerMeter > 0 ? dotsPerMeter * 0.0254 : 96.0;
}


// The settings column: as wide as the settings, and as tall as the dialog
// gives it, scrolling up and down when they are taller.
class SettingsColumnScroll : public QScrollArea
{
public:
    explicit SettingsColumnScroll(QWidget *parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        viewport()->setAutoFillBackground(false);
    }
    QSize sizeHint() const override
    {
        const QSize page = widget() ? widget()->sizeHint() : QSize();
        const int bar = verticalScrollBar()->isVisible() ? verticalScrollBar()->sizeHint().width() : 0;
        return QSize(page.width() + bar, page.height());
    }
    QSize minimumSizeHint() const override
    {
        const QSize page = widget() ? widget()->minimumSizeHint() : QSize();
        return QSize(sizeHint().width(), std::min(page.height(), 100));
    }
};

} // namespace

QPageLayout BuildPdfPageLayout(const QImage &image, const ZorPdfSettings *settings)
{
    if (!settings)
        return QPageLayout();
    return settings->getPageLayout(image.size(), imageDpi(image.dotsPerMeterX()), imageDpi(image.dotsPerMeterY()));
}

bool CanPaginatePdf(const QImage &image, const QPageLayout &layout, const ZorPdfSettings *settings)
{
    if (image.isNull() || !settings || settings->pageSize() == ZorPdfSettings::PageOriginal)
        return false;
    const QRect paint = layout.paintRectPixels(300);
    if (paint.width() <= 0 || paint.height() <= 0)
        return false;
    const double pageAspect = double(paint.width()) / paint.height();
    const double imageAspect = image.height() > 0 ? double(image.width()) / image.height() : 0.0;
    return pageAspect > 0 && imageAspect > 0 && imageAspect < pageAspect - 0.0001;
}

QString WrappablePathText(const QString &path)
{
    QString out;
    for (const QChar c : QDir::toNativeSeparators(path)) {
        out += c;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            out += QChar(0x200B);
    }
    return out;
}

ZorSaveDialogWindow::ZorSaveDialogWindow(const QImage &image, QWidget *parent, const QString &fileNameTemplate,
                                         int quality)
    : ZorDialog(parent, (initSaveDialogResources(), QStringList{QStringLiteral(":/ZorWidget/ZorToggleButtonQss"),
                                                               QStringLiteral(":/ZorSaveDialog/ZorSaveDialogWindowQss")}))
    , sourceImage(image)
{
    pixelRatio = getPixelRatio(QGuiApplication::screenAt(QCursor::pos()));
    setObjectName(QStringLiteral("saveDialogWindow"));
    setWindowTitle(tr("Save Image"));
    setTitleIconChar(QChar(0xE6AC));
    refreshStyleSheet(pixelRatio);
    encoder = new ZorSaveImageEncoder(image, this);
    pdfRefreshWorker = new ZorPdfRefreshWorker(this);
    saveWorker = new ZorSaveWorker(this);
    initUI();
    initConnections();
    enableSizeAdjustment(true);

    settingsPanel->nameInput->setHasTransparency(ZorImagePreview::isImageTransparent(image));
    preview->setSourceImage(image);
    statusBar->setOriginalResolution(image.size());
    settingsPanel->sizeMode->setOriginalSize(image.width(), image.height());

    loadingTimer = new QTimer(this);
    loadingTimer->setInterval(500);
    connect(loadingTimer, &QTimer::timeout, this, &ZorSaveDialogWindow::updateSaveButtonLoadingText);
    pdfRefreshWorker->start(QThread::InheritPriority);
    saveWorker->start(QThread::InheritPriority);
    connect(pdfRefreshWorker, &ZorPdfRefreshWorker::refreshFinished, this,
            &ZorSaveDialogWindow::handlePdfRefreshFinished);
    connect(saveWorker, &ZorSaveWorker::saveFinished, this, &ZorSaveDialogWindow::handleSaveFinished);
    connect(encoder, &ZorSaveImageEncoder::encodeStarted, this, [this] {
        encoding = true;
        applyLoadingAnimation();
        settingsPanel->showEstimating();
    });
    connect(encoder, &ZorSaveImageEncoder::encodeFinished, this,
            [this](const QByteArray &bytes, const QImage &encoded) {
                encoding = false;
                applyLoadingAnimation();
                if (isPdfFormat())
                    return;
                preview->setEncodedImage(encoded);
                statusBar->setOutputResolution(encoded.size());
                settingsPanel->setEstimatedSize(bytes.size());
                settingsPanel->qualityControl->checkWebpFileSize(bytes.size(),
                                                                 settingsPanel->qualityControl->quality());
            });
    connect(encoder, &ZorSaveImageEncoder::encodeError, this, [this](const QString &message) {
        encoding = false;
        applyLoadingAnimation();
        if (!isPdfFormat())
            settingsPanel->showEstimateFailed(message);
    });

    settingsPanel->setFileNameTemplate(fileNameTemplate);
    settingsPanel->qualityControl->setQuality(quality);
    updateCurrentFormatState();
    QTimer::singleShot(0, settingsPanel->nameInput, &ZorImageNameInput::focusFileNameEdit);

    QSize size(scaled(1066, pixelRatio), scaled(808, pixelRatio));
    QSize minimum(scaled(768, pixelRatio), scaled(717, pixelRatio));
    if (const QRect available = ZorMonitors::underPointer().available; !available.isEmpty()) {
        size = size.boundedTo(available.size());
        minimum = minimum.boundedTo(available.size());
        setMinimumSize(minimum);
        resize(size);
        move(available.left() + (available.width() - width()) / 2,
             available.top() + (available.height() - height()) / 2);
    } else {
        setMinimumSize(minimum);
        resize(size);
    }
}

ZorSaveDialogWindow::~ZorSaveDialogWindow()
{
    ++pdfGeneration;
    ++saveGeneration;
    delete pdfRefreshWorker;
    pdfRefreshWorker = nullptr;
    delete saveWorker;
    saveWorker = nullptr;
}

void ZorSaveDialogWindow::initUI()
{
    const double r = pixelRatio;
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL + Qt::Key_W)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, &QWidget::close);
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, this,
                &ZorSaveDialogWindow::triggerCurrentPrimaryAction);

    auto *main = new QWidget(this);
    main->setObjectName(QStringLiteral("saveDialogMainWidget"));
    auto *mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    contentWidget = new QWidget(main);
    contentWidget->setObjectName(QStringLiteral("contentWidget"));
    mainLayout->addWidget(contentWidget, 1);
    auto *content = new QHBoxLayout(contentWidget);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(scaled(16, r));

    auto *imageAndStatus = new QWidget(contentWidget);
    imageAndStatus->setObjectName(QStringLiteral("imageAndStatusWidget"));
    imageAndStatus->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *left = new QVBoxLayout(imageAndStatus);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(4);
    auto *previewBlock = new QWidget(imageAndStatus);
    previewBlock->setObjectName(QStringLiteral("imagePreviewBlock"));
    previewBlock->setAttribute(Qt::WA_StyledBackground);
    auto *grid = new QGridLayout(previewBlock);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    preview = new ZorImagePreview(previewBlock);
    preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    grid->addWidget(preview, 0, 0);
    previewModeOverlay = new QWidget(previewBlock);
    auto *overlay = new QVBoxLayout(previewModeOverlay);
    overlay->setContentsMargins(0, scaled(12, r), 0, 0);
    previewMode = new ZorImagePreviewMode(previewModeOverlay);
    overlay->addWidget(previewMode, 0, Qt::AlignHCenter);
    grid->addWidget(previewModeOverlay, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    previewModeOverlay->raise();
    preview->fitTopReserve = scaled(12, r) + scaled(34, r);
    left->addWidget(previewBlock, 1);
    auto *statusBlock = new QWidget(imageAndStatus);
    statusBlock->setObjectName(QStringLiteral("statusBarBlock"));
    auto *statusLayout = new QHBoxLayout(statusBlock);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusBar = new ZorSaveImageStatusBar(statusBlock);
    statusBar->setObjectName(QStringLiteral("statusBarWidget"));
    statusLayout->addWidget(statusBar, 0, Qt::AlignLeft);
    left->addWidget(statusBlock);
    content->addWidget(imageAndStatus, 1);

    rightStack = new QStackedWidget(contentWidget);
    rightStack->setObjectName(QStringLiteral("rightStack"));
    rightStack->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    content->addWidget(rightStack, 0);

    configPage = new QWidget(rightStack);
    configPage->setObjectName(QStringLiteral("configPage"));
    auto *config = new QVBoxLayout(configPage);
    config->setContentsMargins(0, 0, 0, 0);
    config->setSpacing(0);
    settingsPanel = new ZorSaveSettingsPanel(configPage);
    config->addWidget(settingsPanel);
    config->addStretch();
    auto *switchBlock = new QWidget(configPage);
    switchBlock->setObjectName(QStringLiteral("switchDialogStyleBlock"));
    auto *switchLayout = new QHBoxLayout(switchBlock);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->addStretch();
    useClassicDialogLink = new QLabel(switchBlock);
    useClassicDialogLink->setObjectName(QStringLiteral("useClassicDialogLink"));
    useClassicDialogLink->setCursor(Qt::PointingHandCursor);
    useClassicDialogLink->setProperty("NoWindowDrag", true);
    useClassicDialogLink->setTextFormat(Qt::RichText);
    useClassicDialogLink->setOpenExternalLinks(false);
    ZorStyleTheme::instance()->followTheme(useClassicDialogLink, [this] {
        ZorStyleTheme *theme = ZorStyleTheme::instance();
        useClassicDialogLink->setText(
            QStringLiteral("<a href=\"switchToClassic\"><span style=\"text-decoration: underline; color:%1;\">%2</span></a>")
                .arg(theme->color(QStringLiteral("foreground/muted")).name(), tr("Use classic dialog")));
    });
    switchLayout->addWidget(useClassicDialogLink, 0, Qt::AlignRight | Qt::AlignVCenter);
    config->addWidget(switchBlock, 0, Qt::AlignBottom);
    // On a short monitor (960x540 points) the settings scroll rather than
    // squeeze their texts.
    auto *configScroll = new SettingsColumnScroll(rightStack);
    configScroll->setObjectName(QStringLiteral("configScroll"));
    configScroll->setWidget(configPage);
    rightStack->addWidget(configScroll);

    successPage = new QWidget(rightStack);
    successPage->setObjectName(QStringLiteral("successPage"));
    auto *success = new QVBoxLayout(successPage);
    success->setContentsMargins(0, 0, 0, scaled(16, r));
    success->setSpacing(scaled(32, r));
    success->addStretch();
    auto *header = new QWidget(successPage);
    header->setObjectName(QStringLiteral("successHeaderBlock"));
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, scaled(24, r), 0, scaled(24, r));
    headerLayout->setSpacing(scaled(32, r));
    auto *icon = new QLabel(header);
    icon->setObjectName(QStringLiteral("successIconLabel"));
    icon->setAlignment(Qt::AlignCenter);
    const QPixmap picture(QStringLiteral(":/ZorSaveDialog/save.webp"));
    if (!picture.isNull())
        icon->setPixmap(picture.scaled(QSize(scaled(48, r), scaled(48, r)), Qt::KeepAspectRatio,
                                       Qt::SmoothTransformation));
    auto *label = new QLabel(tr("Save successful"), header);
    label->setObjectName(QStringLiteral("successLabel"));
    label->setAlignment(Qt::AlignCenter);
    headerLayout->addWidget(icon, 0, Qt::AlignCenter);
    headerLayout->addWidget(label, 0, Qt::AlignCenter);
    success->addWidget(header, 0, Qt::AlignHCenter);
    auto *actions = new QWidget(successPage);
    actions->setObjectName(QStringLiteral("successActionBlock"));
    auto *actionLayout = new QVBoxLayout(actions);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->setSpacing(scaled(12, r));
    openFolderButton = new QPushButton(tr("Open folder"), actions);
    openFolderButton->setObjectName(QStringLiteral("openFolderButton"));
    openFolderButton->setProperty("ButtonType", QStringLiteral("Main"));
    actionLayout->addWidget(openFolderButton);
    auto *copyRow = new QHBoxLayout;
    copyRow->setSpacing(scaled(8, r));
    copyFileButton = new QPushButton(tr("Copy image file"), actions);
    copyFileButton->setObjectName(QStringLiteral("copyFileButton"));
    copyPathButton = new QPushButton(tr("Copy image path"), actions);
    copyPathButton->setObjectName(QStringLiteral("copyPathButton"));
    copyRow->addWidget(copyFileButton);
    copyRow->addWidget(copyPathButton);
    actionLayout->addLayout(copyRow);
    auto *tipRow = new QHBoxLayout;
    tipRow->addStretch();
    successTipCheck = new QCheckBox(tr("Show save success page"), actions);
    successTipCheck->setObjectName(QStringLiteral("successTipCheck"));
    successTipCheck->setChecked(LocalStorage.get(QString::fromLatin1(kShowSuccessPage), true).toBool());
    tipRow->addWidget(successTipCheck);
    tipRow->addStretch();
    actionLayout->addLayout(tipRow);
    success->addWidget(actions, 0, Qt::AlignHCenter);
    success->addStretch();
    rightStack->addWidget(successPage);
    rightStack->setCurrentWidget(configScroll);
    setMainWidget(main);
}

void ZorSaveDialogWindow::initConnections()
{
    connect(openFolderButton, &QPushButton::clicked, this, [this] {
        if (savedFilePath.isEmpty() || !QFileInfo::exists(savedFilePath))
            return;
        QPointer<ZorSaveDialogWindow> guard(this);
        RevealInExplorerView(QFileInfo(savedFilePath).absoluteFilePath());
        if (!guard) {
            qWarning() << "[ZorSaveDialogWindow::initConnections] Dialog was destroyed while revealing the saved file";
            return;
        }
        queueClose();
    });
    connect(copyFileButton, &QPushButton::clicked, this, [this] {
        if (savedFilePath.isEmpty() || !QFileInfo::exists(savedFilePath))
            return;
        ClipSetFile(QFileInfo(savedFilePath).absoluteFilePath());
        finishWithToast(tr("Image file copied to clipboard successfully"));
    });
    connect(copyPathButton, &QPushButton::clicked, this, [this] {
        if (savedFilePath.isEmpty())
            return;
        QGuiApplication::clipboard()->setText(QDir::toNativeSeparators(QFileInfo(savedFilePath).absoluteFilePath()),
                                              QClipboard::Clipboard);
        finishWithToast(tr("Path copied to clipboard successfully"));
    });
    connect(useClassicDialogLink, &QLabel::linkActivated, this, [this](const QString &link) {
        if (link == QLatin1String("switchToClassic"))
            switchToClassic();
    });
    connect(successTipCheck, &QCheckBox::toggled, this,
            [](bool on) { LocalStorage.set(QString::fromLatin1(kShowSuccessPage), on); });
    connect(settingsPanel, &ZorSaveSettingsPanel::saveClicked, this, &ZorSaveDialogWindow::onSaveClicked);
    connect(settingsPanel, &ZorSaveSettingsPanel::pathTagsChanged, this, &ZorSaveDialogWindow::pathTagsChanged);
    connect(settingsPanel, &ZorSaveSettingsPanel::formatChanged, this, &ZorSaveDialogWindow::updateCurrentFormatState);
    connect(settingsPanel, &ZorSaveSettingsPanel::sizeChanged, this, &ZorSaveDialogWindow::updateCurrentFormatState);
    connect(settingsPanel, &ZorSaveSettingsPanel::qualityChanged, this,
            &ZorSaveDialogWindow::updateCurrentFormatState);
    ZorPdfSettings *pdf = settingsPanel->pdfSettings;
    connect(pdf, &ZorPdfSettings::pageSizeChanged, this, &ZorSaveDialogWindow::updateCurrentFormatState);
    connect(pdf, &ZorPdfSettings::orientationChanged, this, &ZorSaveDialogWindow::updateCurrentFormatState);
    connect(pdf, &ZorPdfSettings::marginPresetChanged, this, &ZorSaveDialogWindow::updateCurrentFormatState);
    connect(pdf, &ZorPdfSettings::pageModeChanged, this, &ZorSaveDialogWindow::updateCurrentFormatState);
    connect(previewMode, &ZorImagePreviewMode::previewModeChanged, this, [this](ZorImagePreview::PreviewMode mode) {
        const auto shown = mode != ZorImagePreview::SourcePreview ? ZorImagePreview::EncodedPreview
                                                                  : ZorImagePreview::SourcePreview;
        preview->setPreviewMode(shown);
        statusBar->setPreviewMode(shown);
    });
    connect(preview, &ZorImagePreview::zoomLevelChanged, statusBar, &ZorSaveImageStatusBar::setZoomLevel);
}

void ZorSaveDialogWindow::setInitialSavePath(const QString &path)
{
    settingsPanel->savePathEdit->setSavePath(path);
}

void ZorSaveDialogWindow::addPathTag(const QString &name, const QString &path)
{
    settingsPanel->pathTagBar->addPathTag(name, path);
}

QList<QPair<QString, QString>> ZorSaveDialogWindow::getPathTagsData() const
{
    QList<QPair<QString, QString>> tags;
    for (const ZorPathTag *tag : settingsPanel->pathTagBar->pathTags())
        tags.append({tag->name(), tag->path()});
    return tags;
}

ZorPathTagBar *ZorSaveDialogWindow::pathTagBar() const
{
    return settingsPanel->pathTagBar;
}

bool ZorSaveDialogWindow::isSuccessPageShown() const
{
    return rightStack->currentWidget() == successPage;
}

bool ZorSaveDialogWindow::isPdfFormat() const
{
    return settingsPanel->nameInput->imageFormat().compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0;
}

QString ZorSaveDialogWindow::currentSavePath() const
{
    const QString name = settingsPanel->nameInput->fullFileName();
    return name.isEmpty() ? QString() : QDir(settingsPanel->savePathEdit->savePath()).filePath(name);
}

QPageLayout ZorSaveDialogWindow::pdfPageLayout() const
{
    return BuildPdfPageLayout(sourceImage, settingsPanel->pdfSettings);
}

bool ZorSaveDialogWindow::canPaginatePdf(const QPageLayout &layout) const
{
    return CanPaginatePdf(sourceImage, layout, settingsPanel->pdfSettings)
           && settingsPanel->pdfSettings->pageMode() == ZorPdfSettings::MultiPage;
}

void ZorSaveDialogWindow::applyLoadingAnimation()
{
    if (encoding || resizing || pdfRefreshing)
        preview->showEncodingAnimation();
    else
        preview->hideEncodingAnimation();
}

void ZorSaveDialogWindow::updateCurrentFormatState()
{
    const bool pdf = isPdfFormat();
    previewModeOverlay->setVisible(!pdf);
    preview->fitTopReserve = pdf ? 0 : scaled(12, pixelRatio) + scaled(34, pixelRatio);
    if (!pdf) {
        ++pdfGeneration;
        pdfRefreshing = false;
        applyLoadingAnimation();
        preview->setPdfPreviewMode(false);
        updateEncoder();
        return;
    }
    preview->setPdfPreviewMode(true);
    statusBar->setOutputResolution(sourceImage.size());
    const QPageLayout layout = pdfPageLayout();
    ZorPdfSettings *settings = settingsPanel->pdfSettings;
    const bool paginate = CanPaginatePdf(sourceImage, layout, settings);
    settings->setPaginationVisible(paginate);
    if (!paginate && settings->pageMode() != ZorPdfSettings::SinglePage)
        settings->setPageMode(ZorPdfSettings::SinglePage);
    startPdfRefresh();
}

void ZorSaveDialogWindow::updateEncoder()
{
    ZorImageSizeMode *size = settingsPanel->sizeMode;
    ZorSaveImageEncoder::Params params;
    params.format = settingsPanel->nameInput->imageFormat().toLower();
    params.quality = settingsPanel->qualityControl->quality();
    const QSize actual(size->actualWidth(), size->actualHeight());
    params.size = actual != size->originalSize() ? actual : QSize();
    encoder->setParams(params);
}

void ZorSaveDialogWindow::startPdfRefresh()
{
    ++pdfGeneration;
    pdfRefreshing = true;
    applyLoadingAnimation();
    settingsPanel->showEstimating();
    ZorPdfRefreshTask task;
    task.generation = pdfGeneration;
    task.image = sourceImage;
    task.pageLayout = pdfPageLayout();
    task.paginate = canPaginatePdf(task.pageLayout);
    pdfRefreshWorker->requestRefresh(task);
}

void ZorSaveDialogWindow::handlePdfRefreshFinished(int generation, const ZorPdfRefreshResult &result)
{
    if (!isPdfFormat() || generation != pdfGeneration)
        return;
    preview->setPdfPreviewMode(true, result.pages);
    if (result.estimatedSize < 0) {
        qWarning().noquote() << "[ZorSaveDialogWindow::ZorSaveDialogWindow] Failed to estimate PDF size:"
                             << result.errorMessage;
        settingsPanel->showEstimateFailed(result.errorMessage);
    } else {
        settingsPanel->setEstimatedSize(result.estimatedSize);
    }
    pdfRefreshing = false;
    applyLoadingAnimation();
}

ZorSaveTask ZorSaveDialogWindow::buildSaveTask(const QString &path) const
{
    ZorSaveTask task;
    task.generation = saveGeneration;
    task.filePath = path;
    task.image = sourceImage;
    task.writeExif = writeExif;
    task.format = settingsPanel->nameInput->imageFormat().toLower();
    task.isPdf = task.format == QLatin1String("pdf");
    if (task.isPdf) {
        task.pageLayout = pdfPageLayout();
        task.paginate = canPaginatePdf(task.pageLayout);
        return task;
    }
    task.quality = settingsPanel->qualityControl->quality();
    ZorImageSizeMode *size = settingsPanel->sizeMode;
    const QSize actual(size->actualWidth(), size->actualHeight());
    ZorSaveImageEncoder::Params params;
    params.format = task.format;
    params.quality = task.quality;
    if (actual != size->originalSize()) {
        task.width = actual.width();
        task.height = actual.height();
        params.size = actual;
    }
    task.encodedData = encoder->encodedImageDataFor(params);
    return task;
}

bool ZorSaveDialogWindow::confirmOverwrite(const QString &path)
{
    if (!QFileInfo::exists(path) || LocalStorage.get(QString::fromLatin1(kOverwriteDontAsk), false).toBool())
        return true;
    QPointer<ZorMsgBox> box = new ZorMsgBox(this);
    box->setTitle(tq("File Already Exists"));
    box->setMessage(tq("This file already exists. Saving will overwrite the existing file."));
    box->setButton(ZorMsgBox::Cancel, tq("Cancel"), ZorMsgBox::Main);
    box->setButton(ZorMsgBox::Confirm, tq("Replace"), ZorMsgBox::Danger);
    box->setDefaultButton(ZorMsgBox::Cancel);
    box->setNotAskAgainVisible(true);
    box->setNotAskAgainText(tq("Don't ask again"));
    const int answer = box->exec();
    if (!box) {
        qWarning() << "[ZorSaveDialogWindow::ConfirmOverwriteExistingFile] Confirmation dialog was destroyed with its "
                      "parent";
        return false;
    }
    if (box->isNotAskAgainChecked()) {
        LocalStorage.set(QString::fromLatin1(kOverwriteDontAsk), true);
        LocalStorage.save();
    }
    box->deleteLater();
    return answer == ZorMsgBox::Confirm;
}

void ZorSaveDialogWindow::onSaveClicked()
{
    if (saving)
        return;
    const QString name = settingsPanel->nameInput->fullFileName();
    if (name.isEmpty()) {
        showSaveFailed(settingsPanel->savePathEdit->savePath(), tr("Please enter a file name."));
        return;
    }
    const QString path = QDir(settingsPanel->savePathEdit->savePath()).filePath(name);
    QPointer<ZorSaveDialogWindow> guard(this);
    if (!confirmOverwrite(path) || !guard)
        return;
    ++saveGeneration;
    startSaveButtonLoading();
    saveWorker->requestSave(buildSaveTask(path));
}

void ZorSaveDialogWindow::handleSaveFinished(int generation, const ZorSaveResult &result)
{
    if (generation != saveGeneration)
        return;
    stopSaveButtonLoading();
    if (!result.success) {
        showSaveFailed(currentSavePath(), result.errorMessage);
        return;
    }
    savedFilePath = result.filePath;
    LocalStorage.set(QString::fromLatin1(kLastSavePath),
                     QDir::toNativeSeparators(settingsPanel->savePathEdit->savePath()));
    emit sigSaveQualityConfirmed(settingsPanel->qualityControl->quality());
    emit fileSaved(savedFilePath);
    if (LocalStorage.get(QString::fromLatin1(kShowToast), true).toBool()) {
        ZorToastsMessage::Params params;
        params.type = ZorToastsMessage::Success;
        params.message = tr("Save successful");
        params.duration = 3000;
        params.showCloseButton = true;
        auto *toast = new ZorToastsMessage(params);
        connect(toast, &ZorToastsMessage::sigMessageManuallyClosed, qApp, [] {
            if (LocalStorage.get(QString::fromLatin1(kToastDontAsk), false).toBool())
                return;
            QTimer::singleShot(100, qApp, [] {
                ZorMsgBox box;
                box.setTitle(tq("Tip"));
                box.setMessage(tq("Do you want to stop showing save success notifications in the future?"));
                box.setButton(ZorMsgBox::Cancel, tq("Continue to show"));
                box.setButton(ZorMsgBox::Confirm, tq("Don't show again"), ZorMsgBox::Danger);
                box.setNotAskAgainVisible(true);
                box.setNotAskAgainText(tq("Don't ask again"));
                const int answer = box.exec();
                LocalStorage.set(QString::fromLatin1(kShowToast), answer != ZorMsgBox::Confirm);
                if (box.isNotAskAgainChecked())
                    LocalStorage.set(QString::fromLatin1(kToastDontAsk), true);
            });
        });
        toast->popup();
    }
    if (!LocalStorage.get(QString::fromLatin1(kShowSuccessPage), true).toBool()) {
        queueClose();
        return;
    }
    rightStack->setCurrentWidget(successPage);
    settingsPanel->saveButton->setDefault(false);
    settingsPanel->saveButton->setAutoDefault(false);
    openFolderButton->setAutoDefault(true);
    openFolderButton->setDefault(true);
    openFolderButton->setFocus();
    copyFileButton->setDefault(false);
    copyPathButton->setDefault(false);
    successTipCheck->setChecked(true);
}

void ZorSaveDialogWindow::showSaveFailed(const QString &path, const QString &reason)
{
    QString because = reason.trimmed();
    if (because.isEmpty())
        because = tq("The file could not be saved for an unknown reason. Please try a different save location and "
                     "try again.");
    // One substitution pass, so a "%" in the path stays as it is.
    // The grey of the translated text becomes the theme's readable muted colour.
    const QString muted = ZorStyleTheme::instance()->color(ZorStyleTheme::instance()->ColorFgMuted).name();
    const QString message =
        tq("Location:<br/><span style=\"color:#8C8C8C;\">%1</span><br/><br/>Reason:<br/><span "
           "style=\"color:#8C8C8C;\">%2</span>")
            .replace(QStringLiteral("#8C8C8C"), muted)
            .arg(WrappablePathText(path).toHtmlEscaped(), because.toHtmlEscaped());
    QPointer<ZorMsgBox> box = new ZorMsgBox(this);
    box->setObjectName(QStringLiteral("saveFailedBox"));
    box->setTitle(tq("Save Failed"));
    box->setRichMessage(message);
    box->setButton(ZorMsgBox::Confirm, tq("OK"), ZorMsgBox::Main);
    box->exec();
    if (box)
        box->deleteLater();
}

void ZorSaveDialogWindow::startSaveButtonLoading()
{
    if (saving)
        return;
    saving = true;
    savedButtonText = settingsPanel->saveButton->text();
    loadingDotCount = 1;
    updateSaveButtonLoadingText();
    settingsPanel->saveButton->setEnabled(false);
    loadingTimer->start();
}

void ZorSaveDialogWindow::updateSaveButtonLoadingText()
{
    if (!saving)
        return;
    settingsPanel->saveButton->setText(tr("Saving") + QString(loadingDotCount, QLatin1Char('.')));
    loadingDotCount = loadingDotCount >= 3 ? 1 : loadingDotCount + 1;
}

void ZorSaveDialogWindow::stopSaveButtonLoading()
{
    loadingTimer->stop();
    saving = false;
    loadingDotCount = 1;
    settingsPanel->saveButton->setText(savedButtonText.isEmpty() ? tr("Save") : savedButtonText);
    settingsPanel->saveButton->setEnabled(true);
}

void ZorSaveDialogWindow::triggerCurrentPrimaryAction()
{
    for (QWidget *active : {QApplication::activeModalWidget(), QApplication::activePopupWidget(),
                            QApplication::activeWindow()})
        if (active && active != this)
            return;
    QPushButton *primary = isSuccessPageShown() ? openFolderButton : settingsPanel->saveButton;
    if (primary->isVisible() && primary->isEnabled())
        primary->click();
}

bool ZorSaveDialogWindow::focusNextPrevChild(bool next)
{
    if (!previewMode || !previewModeOverlay->isVisible())
        return ZorDialog::focusNextPrevChild(next);
    // Tab after typing a size takes the value; it is no request to compare.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(focusWidget())) {
        spin->interpretText();
        return true;
    }
    previewMode->setPreviewMode(previewMode->previewMode() == ZorImagePreview::SourcePreview
                                    ? ZorImagePreview::EncodedPreview
                                    : ZorImagePreview::SourcePreview);
    return true;
}

void ZorSaveDialogWindow::onWindowResizeStarted()
{
    resizing = true;
    applyLoadingAnimation();
}

void ZorSaveDialogWindow::onWindowResizeFinished(bool changed)
{
    resizing = false;
    if (changed)
        preview->fitInView(true);
    applyLoadingAnimation();
}

void ZorSaveDialogWindow::switchToClassic()
{
    QPointer<ZorMsgBox> box = new ZorMsgBox(this);
    box->setTitle(tr("Switch save dialog"));
    box->setMessage(tr("Use the native save dialog for the current image and all future image saves? You can change "
                       "the mode later in Settings -> Appearance -> Save dialog style."));
    box->setButton(ZorMsgBox::Cancel, tr("Cancel"));
    box->setButton(ZorMsgBox::Confirm, tr("Confirm"), ZorMsgBox::Main);
    const int answer = box->exec();
    if (!box) {
        qWarning() << "[ZorSaveDialogWindow::initConnections] Confirmation dialog was destroyed with its parent";
        return;
    }
    box->deleteLater();
    if (answer == ZorMsgBox::Confirm)
        emit sigSwitchToClassicRequested(QDir::toNativeSeparators(settingsPanel->savePathEdit->savePath()));
}

void ZorSaveDialogWindow::finishWithToast(const QString &text)
{
    ZorToastsMessage::Params params;
    params.type = ZorToastsMessage::Success;
    params.message = text;
    params.duration = 3000;
    (new ZorToastsMessage(params))->popup();
    queueClose();
}

void ZorSaveDialogWindow::queueClose()
{
    if (closePending)
        return;
    closePending = true;
    QPointer<ZorSaveDialogWindow> guard(this);
    QTimer::singleShot(0, this, [this, guard] {
        if (guard && !close())
            closePending = false;
    });
}

void ZorSaveDialogWindow::updateQss(double ratio)
{
    pixelRatio = ratio > 0 ? ratio : getPixelRatio(QGuiApplication::screenAt(geometry().center()));
    refreshStyleSheet(pixelRatio);
    if (preview)
        preview->applyPixelRatio(pixelRatio);
}
