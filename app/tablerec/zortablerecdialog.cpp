#include "zortablerecdialog.h"

#include "recognitionwindowframe.h"
#include "zorlazylibrary.h"
#include "zormissinglibrary.h"
#include "zorsavefile.h"
#include "zortablerecexcelitemdelegate.h"
#include "zortablerecexceltableview.h"
#include "zortablerecexport.h"
#include "zortablerecrequest.h"
#include "zortablerecundomanager.h"
#include "zortablerecworkbook.h"
#include "zortablerecxlsxapplication.h"
#include "zortranslucency.h"

#include <zorbelicon.h>
#include <zordialogutils.h>
#include <zorfileutils.h>
#include <zorflatbutton.h>
#include <zorlocalstorage.h>
#include <zorlogsanitizer.h>
#include <zormsgbox.h>
#include <zornetwork.h>
#include <zornetworkreply.h>
#include <zorstyletheme.h>
#include <zortoastsmessage.h>
#include <zorwidgetutils.h>

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

// Outside any namespace: the resource initialiser is a global function.
static void initResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(zortablerec);
        return true;
    }();
    Q_UNUSED(done)
}

struct ZorTableRecClearedCell
{
    int row = 0;
    int column = 0;
    QVariant value;
    QVariant checkState;
    bool checkable = false;
};

// Qt's printing is loaded with the first print (cmake/ZorLazyLink.cmake).
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(Qt5PrintSupport);

namespace {

bool printingLoaded()
{
    return ZorMissingLibrary::ensure({&ZOR_LAZY_LIBRARY(Qt5PrintSupport)},
                                     QCoreApplication::translate("ZorTableRecDialog", "Printing a table"),
                                     QStringLiteral("Qt Print Support"));
}

const QString kWindowTopmostKey = QStringLiteral("TableRec.WindowTopmost");
const QString kShowOriginalKey = QStringLiteral("TableRec.ShowOriginalImage");
const QString kBorderStyleKey = QStringLiteral("TableRec.BorderStyle");
const QString kContentAlignmentKey = QStringLiteral("TableRec.ContentAlignment");
const QString kClosePinKey = QStringLiteral("TableRec.CloseSourcePinAfterRecognition");
const QString kSaveDirKey = QStringLiteral("TableRec.SaveDir");
constexpr double kMinZoom = 0.2;
constexpr double kMaxZoom = 5.0;

QStringList windowStyleSheets()
{
    initResources();
    QStringList sheets{QStringLiteral(":/ZorWidget/ZorFlatButtonQss"),
                       QStringLiteral(":/ZorTableRecDialog/ZorTableRecDialog")};
#ifndef NDEBUG
    // A developer's edited sheet beside the working folder wins in Debug builds.
    if (QFileInfo::exists(QStringLiteral("./res/ZorTableRecDialog.qss")))
        sheets.append(QStringLiteral("./res/ZorTableRecDialog.qss"));
#endif
    return sheets;
}

double clampZoom(double zoom)
{
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

ZorTableRecBorderStyle writerBorderStyle(int value)
{
    return zorTableRecBorderStyleFromValue(value);
}

ZorTableRecContentAlignment writerAlignment(int value)
{
    return zorTableRecContentAlignmentFromValue(value);
}

void applyMenuStyleSheets(QMenu *menu, double ratio)
{
    AppleStyleParams params;
    params.qssFiles = QStringList{QStringLiteral(":/ZorStyle/MainQss"),
                                  QStringLiteral(":/ZorTableRecDialog/ZorTableRecDialog")};
    params.pixelRatio = ratio;
    params.addCommonQss = false;
    ZorStyleTheme::instance()->appleStyleTo(menu, params);
    for (QAction *action : menu->actions()) {
        if (QMenu *sub = action->menu())
            applyMenuStyleSheets(sub, ratio);
    }
}

// The menu at `pos`, moved up or left so that it stays on the screen.
QPoint placeMenu(QMenu *menu, QPoint pos)
{
    QScreen *screen = QGuiApplication::screenAt(pos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize size = menu->sizeHint();
    if (!screen || size.width() < 1 || size.height() < 1)
        return pos;
    const QRect a = screen->availableGeometry();
    if (pos.y() + size.height() > a.bottom() + 1)
        pos.ry() -= size.height();
    if (pos.x() + size.width() > a.right() + 1)
        pos.setX(a.right() - size.width() + 1);
    pos.setX(std::max(pos.x(), a.left()));
    if (pos.y() < a.top())
        pos.setY(std::max(a.top(), a.bottom() + 1 - size.height()));
    return pos;
}

} // namespace

ZorTableRecDialog::ZorTableRecDialog(const ZorTableRecDialogParam &param, QWidget *)
    : ZorDialog(nullptr, windowStyleSheets())
    , m_image(param.image)
    , m_initialTableData(param.tableData)
    , m_tableFilePath(param.tableFilePath)
    , m_recognizeOnOpen(param.recognize)
    , m_undoManager(new ZorTableRecUndoManager)
    , m_workbook(new ZorTableRecWorkbook(this))
{
    setObjectName(QStringLiteral("ZorTableRecDialog"));
    const bool ownFile = !m_tableFilePath.isEmpty();
    if (!ownFile)
        m_tableFilePath = ensureWritableTableFilePath();
    initUI();
    if (!m_image.isNull())
        m_frame->setImage(m_image);
    m_frame->updateOriginalImageVisibility();

    if (!m_initialTableData.isEmpty()) {
        if (!setTableData(m_initialTableData))
            showError(tr("Failed to load recognized table data."));
    } else if (ownFile && QFileInfo::exists(m_tableFilePath)) {
        if (!loadTableFile(m_tableFilePath))
            showError(tr("Failed to load recognized table data."));
    } else if (m_recognizeOnOpen) {
        if (validateImageForTableRecognition(m_image, this)) {
            showWaiting();
            QTimer::singleShot(0, this, &ZorTableRecDialog::startRecognition);
        } else {
            QTimer::singleShot(0, this, &ZorTableRecDialog::reject);
        }
    } else {
        showContent();
    }
}

ZorTableRecDialog::~ZorTableRecDialog()
{
    if (m_frame && m_frame->showOriginalCheckBox())
        LocalStorage.set(kShowOriginalKey, m_frame->showOriginalCheckBox()->isChecked());
    abortRecognition();
    delete m_undoManager;
}

void ZorTableRecDialog::initUI()
{
    setWindowTitle(tr("Zorbel Table Recognition"));
    setTitleIconChar(QChar(0xE6AC));
    auto *closeShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closeShortcut, &QShortcut::activated, this, &QWidget::close);
    m_pixelRatio = currentPixelRatio();

    auto *tableFrame = new QFrame;
    tableFrame->setObjectName(QStringLiteral("tableFrame"));
    tableFrame->setAttribute(Qt::WA_StyledBackground);
    auto *tableLayout = new QVBoxLayout(tableFrame);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    auto *viewFrame = new QFrame;
    viewFrame->setObjectName(QStringLiteral("tableViewFrame"));
    auto *viewLayout = new QVBoxLayout(viewFrame);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    m_tableView = new ZorTableRecExcelTableView;
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setAlternatingRowColors(false);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                 | QAbstractItemView::EditKeyPressed);
    auto *delegate = new ZorTableRecExcelItemDelegate(m_tableView);
    m_tableView->setItemDelegate(delegate);
    // The model change of a typed value must not clear the history it joins.
    connect(delegate, &ZorTableRecExcelItemDelegate::sigCellEditStarting, this,
            [this] { m_tableChangeInProgress = true; });
    connect(delegate, &ZorTableRecExcelItemDelegate::sigCellEdited, this, &ZorTableRecDialog::recordCellEdit);
    auto *columns = new ZorTableRecExcelHeaderView(Qt::Horizontal, m_tableView);
    auto *rows = new ZorTableRecExcelHeaderView(Qt::Vertical, m_tableView);
    m_tableView->setHorizontalHeader(columns);
    m_tableView->setVerticalHeader(rows);
    for (QHeaderView *header : {static_cast<QHeaderView *>(columns), static_cast<QHeaderView *>(rows)}) {
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setDefaultAlignment(Qt::AlignCenter);
    }
    m_tableView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    viewLayout->addWidget(m_tableView);
    tableLayout->addWidget(viewFrame);
    connectTableView();

    auto makeButton = [this](QChar glyph, const QString &text, const QString &name) {
        auto *button = new ZorFlatButton(glyph, text);
        button->setObjectName(name);
        button->setFocusPolicy(Qt::NoFocus);
        Q_UNUSED(this)
        return button;
    };
    ZorFlatButton *save = makeButton(QChar(0xE61D), tr("Save"), QStringLiteral("btnSaveTable"));
    save->setPrimary(true);
    ZorFlatButton *print = makeButton(QChar(0xE690), tr("Print"), QStringLiteral("btnPrintTable"));
    m_openButton = makeButton(QChar(0xE6B1), openInApplicationText(), QStringLiteral("btnOpenExcel"));
    ZorFlatButton *copy = makeButton(QChar(0xE607), tr("Copy"), QStringLiteral("btnCopyTable"));
    m_settingsButton = makeButton(QChar(0xE695), tr("Settings"), QStringLiteral("btnTableSettings"));
    connect(save, &QAbstractButton::clicked, this, &ZorTableRecDialog::onBtnSaveClick);
    connect(print, &QAbstractButton::clicked, this, &ZorTableRecDialog::onBtnPrintClick);
    connect(m_openButton, &QAbstractButton::clicked, this, &ZorTableRecDialog::onBtnOpenExcelClick);
    connect(copy, &QAbstractButton::clicked, this, &ZorTableRecDialog::onBtnCopyClick);
    // No sharing service on this desktop: the sharing button is left out.

    m_frame = new RecognitionWindowFrame(this, RecognitionFrameMetrics::tableWindow());
    m_frame->preferredResultWidth = [this] {
        return m_tableView->verticalHeader()->width() + m_tableView->horizontalHeader()->length()
               + m_tableView->verticalScrollBar()->sizeHint().width() + 4;
    };
    m_frame->resultHeightForWidth = [this](int) {
        return m_tableView->horizontalHeader()->height() + m_tableView->verticalHeader()->length()
               + m_tableView->horizontalScrollBar()->sizeHint().height() + 4;
    };
    m_frame->restyle = [this](double ratio) {
        m_pixelRatio = ratio;
        if (m_settingsMenu)
            applyMenuStyleSheets(m_settingsMenu, ratio);
        refreshTableViewForDpi();
    };
    m_frame->build(tableFrame, {save, print, m_openButton, copy, m_settingsButton}, nullptr);
    buildErrorPane();
    initSettingsMenu();

    setMouseTracking(true);
    for (QWidget *child : findChildren<QWidget *>())
        child->setMouseTracking(true);
    enableSizeAdjustment(true);
    setTopmost(LocalStorage.get(kWindowTopmostKey, true).toBool(), false);
    connect(this, &ZorDialog::sigTopmostChanged, this, [](bool topmost) {
        LocalStorage.set(kWindowTopmostKey, topmost);
        LocalStorage.save();
    });
}

void ZorTableRecDialog::buildErrorPane()
{
    const double r = std::max(m_pixelRatio, 0.01);
    m_errorPane = new QWidget;
    m_errorPane->setObjectName(QStringLiteral("errorWidget"));
    m_errorPane->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(m_errorPane);
    layout->setContentsMargins(int(std::lround(200 * r)), 0, int(std::lround(200 * r)), 0);
    layout->setSpacing(0);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("errorIconLabel"));
    icon->setAlignment(Qt::AlignCenter);
    const int side = int(std::lround(128 * r));
    icon->setPixmap(ZorbelIcon::Pixmap(QChar(0xE70D), QColor(QStringLiteral("#FF5555")), side));
    m_errorText = new QLabel;
    m_errorText->setObjectName(QStringLiteral("errorTextLabel"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    m_errorText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_errorText);
    layout->addStretch();
    m_frame->body()->layout()->addWidget(m_errorPane);
    m_errorPane->hide();
}

QString ZorTableRecDialog::errorText() const
{
    return m_errorPane && m_errorPane->isVisibleTo(const_cast<ZorTableRecDialog *>(this)) ? m_errorText->text()
                                                                                            : QString();
}

void ZorTableRecDialog::connectTableView()
{
    connect(m_tableView, &ZorTableRecExcelTableView::sigCopyContextMenuRequested, this,
            &ZorTableRecDialog::showTableContextMenu);
    for (QHeaderView *header : {m_tableView->horizontalHeader(), m_tableView->verticalHeader()}) {
        connect(static_cast<ZorTableRecExcelHeaderView *>(header), &ZorTableRecExcelHeaderView::sigContextMenuRequested,
                this, &ZorTableRecDialog::showTableContextMenu);
    }
    connect(m_tableView, &ZorTableRecExcelTableView::sigZoomRequested, this, &ZorTableRecDialog::zoomTableView);
    connect(m_tableView, &ZorTableRecExcelTableView::sigClearCellsRequested, this, &ZorTableRecDialog::clearCells);
    connect(m_tableView, &ZorTableRecExcelTableView::sigDeleteSelectedRowsOrColumnsRequested, this,
            &ZorTableRecDialog::deleteSelectedRowsOrColumns);
    connect(m_tableView, &ZorTableRecExcelTableView::sigUndoRequested, this, &ZorTableRecDialog::undoLastTableEdit);
    connect(m_tableView, &ZorTableRecExcelTableView::sigRedoRequested, this, &ZorTableRecDialog::redoLastTableEdit);
    auto *copyShortcut = new QShortcut(QKeySequence::Copy, m_tableView);
    copyShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(copyShortcut, &QShortcut::activated, this, [this] { copyTableToClipboard(true); });
}

bool ZorTableRecDialog::validateImageForTableRecognition(const QImage &image, QWidget *parent)
{
    const QString refusal = ZorTableRecRequest::sizeRefusal(image.size());
    if (refusal.isEmpty())
        return true;
    ZorMsgBox box(parent);
    box.setTitle(tr("Image Too Large"));
    box.setMessage(refusal);
    box.setNotAskAgainVisible(false);
    box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
    box.exec();
    return false;
}

void ZorTableRecDialog::startRecognition()
{
    if (m_recognizing || m_image.isNull())
        return;
    ZorNetwork *network = ZorNetwork::instance();
    if (!network->hasEndpoint(QStringLiteral("TableRecognition"))) {
        handleRecognitionError(tr("Table recognition service is not available"));
        return;
    }
    if (!validateImageForTableRecognition(m_image, this)) {
        reject();
        return;
    }
    showWaiting();
    const QByteArray body = ZorTableRecRequest::body(m_image);
    if (body.isEmpty()) {
        handleRecognitionError(tr("Failed to prepare the image for table recognition"));
        return;
    }
    ZorNetwork::PostParams params;
    params.endpoint = QStringLiteral("TableRecognition");
    params.body = body;
    params.timeoutMs = ZorTableRecRequest::kTimeoutMs;
    params.checkJsonError = true;
    params.retryTransientErrors = true;
    params.followRedirects = false;
    ZorNetworkReply *reply = network->post(params, this);
    if (!reply) {
        qWarning().noquote() << "[ZorTableRecDialog::startRecognition] Failed to create table recognition request";
        handleRecognitionError(tr("Table recognition service is not available"));
        return;
    }
    m_currentReply = reply;
    m_recognizing = true;
    connect(reply, &ZorNetworkReply::replyFinished, this, [this, reply](const QByteArray &data) {
        if (reply == m_currentReply)
            handleRecognitionFinished(data);
    });
    connect(reply, &ZorNetworkReply::replyError, this, [this, reply](const QString &error) {
        if (reply == m_currentReply)
            handleRecognitionError(error);
    });
}

void ZorTableRecDialog::abortRecognition()
{
    if (!m_currentReply)
        return;
    m_currentReply->disconnect(this);
    m_currentReply->abortAndDeleteLater();
    m_currentReply = nullptr;
    m_recognizing = false;
}

QByteArray ZorTableRecDialog::parseTableData(const QByteArray &body) const
{
    return ZorTableRecRequest::tableData(body);
}

void ZorTableRecDialog::handleRecognitionFinished(const QByteArray &body)
{
    m_recognizing = false;
    m_currentReply = nullptr;
    const QByteArray bytes = parseTableData(body);
    if (bytes.isEmpty()) {
        handleRecognitionError(tr("No table data found."));
        return;
    }
    if (!setTableData(bytes)) {
        handleRecognitionError(tr("Failed to load recognized table data."));
        return;
    }
    if (LocalStorage.get(kClosePinKey, false).toBool())
        emit sigCloseSourcePinRequested();
}

void ZorTableRecDialog::handleRecognitionError(const QString &reason)
{
    m_recognizing = false;
    m_currentReply = nullptr;
    showError(tr("Table recognition failed: %1").arg(reason));
}

bool ZorTableRecDialog::setTableData(const QByteArray &bytes)
{
    if (bytes.isEmpty() || !m_workbook->loadFromData(bytes))
        return false;
    m_undoManager->clear();
    // A whole new file, so a failed write leaves no half file and a planted
    // link is replaced, not written through.
    if (!ZorWriteFileAtomically(m_tableFilePath, bytes))
        qWarning().noquote() << "[ZorTableRecDialog::setTableData] Failed to cache table file:"
                             << ZorLogSanitizer::SafePathForLog(m_tableFilePath);
    applyWorkbookToView();
    hideWaiting();
    return true;
}

bool ZorTableRecDialog::loadTableFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path) || !m_workbook->loadFromFile(path))
        return false;
    m_undoManager->clear();
    applyWorkbookToView();
    showContent();
    return true;
}

QByteArray ZorTableRecDialog::currentTableData() const
{
    if (m_workbook->isEmpty())
        return QByteArray();
    return m_workbook->saveToData(writerBorderStyle(m_borderStyle), writerAlignment(m_contentAlignment));
}

bool ZorTableRecDialog::saveToFile(const QString &path)
{
    if (path.isEmpty() || m_workbook->isEmpty())
        return false;
    return m_workbook->saveToFile(path, writerBorderStyle(m_borderStyle), writerAlignment(m_contentAlignment));
}

// A file of our own in the program's temporary folder, which ages out there.
QString ZorTableRecDialog::ensureWritableTableFilePath() const
{
    const QString folder = getTempFileName(QString());
    QDir().mkpath(folder);
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("zorbel_table_rec_XXXXXX.xlsx")));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

void ZorTableRecDialog::showWaiting()
{
    m_errorPane->hide();
    m_frame->showLoading();
}

void ZorTableRecDialog::hideWaiting()
{
    showContent();
}

void ZorTableRecDialog::showContent()
{
    m_errorPane->hide();
    m_frame->showContent();
}

void ZorTableRecDialog::showError(const QString &text)
{
    m_frame->hidePanes();
    m_errorText->setText(text);
    m_errorText->updateGeometry();
    m_errorPane->show();
    if (layout())
        layout()->activate();
}

void ZorTableRecDialog::applyWorkbookToView()
{
    QStandardItemModel *model = m_workbook->currentModel();
    m_tableView->setModel(model);
    m_zoomFactor = 1.0;
    if (QItemSelectionModel *selection = m_tableView->selectionModel()) {
        auto repaintHeaders = [this] {
            m_tableView->horizontalHeader()->viewport()->update();
            m_tableView->verticalHeader()->viewport()->update();
        };
        connect(selection, &QItemSelectionModel::selectionChanged, this, repaintHeaders, Qt::UniqueConnection);
        connect(selection, &QItemSelectionModel::currentChanged, this, repaintHeaders, Qt::UniqueConnection);
    }
    if (model) {
        auto clearHistory = [this] {
            if (!m_tableChangeInProgress)
                m_undoManager->clear();
        };
        connect(model, &QAbstractItemModel::dataChanged, this, clearHistory);
        connect(model, &QAbstractItemModel::rowsInserted, this, clearHistory);
        connect(model, &QAbstractItemModel::rowsRemoved, this, clearHistory);
        connect(model, &QAbstractItemModel::columnsInserted, this, clearHistory);
        connect(model, &QAbstractItemModel::columnsRemoved, this, clearHistory);
    }
    m_workbook->applyCurrentSpansToView(m_tableView);
    captureOriginalContentAlignments();
    applyContentAlignmentToView();
    refreshTableViewForDpi();
}

void ZorTableRecDialog::refreshTableViewForDpi()
{
    if (!m_tableView || !m_tableView->model())
        return;
    const double zoom = clampZoom(m_zoomFactor);
    const double ratio = m_pixelRatio > 0.01 ? m_pixelRatio : 0.01;
    QFont font = ZorStyleTheme::instance()->mainFont();
    font.setPixelSize(ZorStyleTheme::ptToPx(14 * zoom, ratio));
    m_tableView->setFont(font);
    QFont headerFont = ZorStyleTheme::instance()->mainFont();
    headerFont.setPixelSize(ZorStyleTheme::ptToPx(13 * zoom, ratio));
    m_tableView->horizontalHeader()->setFont(headerFont);
    m_tableView->verticalHeader()->setFont(headerFont);
    if (auto *delegate = qobject_cast<ZorTableRecExcelItemDelegate *>(m_tableView->itemDelegate())) {
        delegate->setPixelRatio(ratio);
        delegate->setZoomFactor(zoom);
    }
    const double scale = ratio * zoom;
    m_tableView->resizeColumnsToContents();
    m_tableView->resizeRowsToContents();
    m_workbook->applyCurrentColumnWidthsToView(m_tableView, scale);
    const int minWidth = int(std::lround(72 * scale));
    const int minHeight = int(std::lround(20 * scale));
    for (int c = 0; c < m_tableView->model()->columnCount(); ++c) {
        if (m_tableView->columnWidth(c) < minWidth)
            m_tableView->setColumnWidth(c, minWidth);
    }
    for (int r = 0; r < m_tableView->model()->rowCount(); ++r) {
        if (m_tableView->rowHeight(r) < minHeight)
            m_tableView->setRowHeight(r, minHeight);
    }
    m_tableView->update();
    m_tableView->viewport()->update();
    m_tableView->horizontalHeader()->viewport()->update();
    m_tableView->verticalHeader()->viewport()->update();
}

// Only cells that exist: setting data on an empty place makes a cell there,
// and a sheet's used range may be mostly empty places.
void ZorTableRecDialog::captureOriginalContentAlignments()
{
    m_originalAlignments.clear();
    const QStandardItemModel *model = m_workbook->currentModel();
    if (!model || !m_tableView || m_tableView->model() != model)
        return;
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (const QStandardItem *item = model->item(r, c))
                m_originalAlignments.insert({r, c}, item->data(Qt::TextAlignmentRole));
        }
    }
}

// Existing cells get the alignment; cells made later by an edit get it from
// the model's prototype.
void ZorTableRecDialog::applyContentAlignmentToView()
{
    QStandardItemModel *model = m_workbook->currentModel();
    if (!model || !m_tableView || m_tableView->model() != model)
        return;
    const int a = writerAlignment(m_contentAlignment);
    const int h = a == LeftAlignment ? Qt::AlignLeft : a == CenterAlignment ? Qt::AlignHCenter : Qt::AlignRight;
    const auto aligned = [&](const QVariant &original) {
        if (a == AutoAlignment)
            return original;
        const int vertical = original.toInt() & 0x1E0;
        return QVariant((vertical ? vertical : int(Qt::AlignVCenter)) | h);
    };
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (QStandardItem *item = model->item(r, c))
                item->setData(aligned(m_originalAlignments.value({r, c})), Qt::TextAlignmentRole);
        }
    }
    auto *prototype = new QStandardItem;
    prototype->setData(aligned(QVariant()), Qt::TextAlignmentRole);
    model->setItemPrototype(prototype);
    m_tableView->viewport()->update();
}

// Export.

QString ZorTableRecDialog::tableHtml(bool selectionOnly) const
{
    ZorTableRecExportOptions options;
    options.spans = m_workbook->currentSpans();
    options.borderStyle = m_borderStyle;
    options.contentAlignment = m_contentAlignment;
    return ZorTableRecHtml(m_tableView, selectionOnly, options);
}

QString ZorTableRecDialog::tableText(bool selectionOnly) const
{
    return ZorTableRecText(m_tableView, selectionOnly);
}

bool ZorTableRecDialog::copyTableToClipboard(bool selectionOnly)
{
    if (!m_tableView || !m_tableView->model())
        return false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        qWarning().noquote() << "[ZorTableRecDialog::copyTableToClipboard] Clipboard is not available";
        return false;
    }
    auto *mime = new QMimeData;
    mime->setText(tableText(selectionOnly));
    mime->setHtml(tableHtml(selectionOnly));
    clipboard->setMimeData(mime, QClipboard::Clipboard);
    showCopySuccessToast();
    return true;
}

void ZorTableRecDialog::showCopySuccessToast()
{
    ZorToastsMessage::Params params;
    params.type = ZorToastsMessage::Success;
    params.message = tr("Copied successfully. You can paste it into WPS or Word.");
    params.duration = 2000;
    params.showCloseButton = false;
    ZorToastsMessage::showMessage(params);
}

// A toast of its own, not the window's: the window closes after a save.
void ZorTableRecDialog::showSavedToast(const QString &path)
{
    ZorToastsMessage::Params params;
    params.type = ZorToastsMessage::Success;
    params.message = tr("Saved to %1").arg(QDir::toNativeSeparators(path));
    params.duration = 3000;
    params.showCloseButton = false;
    ZorToastsMessage::showMessage(params);
}

void ZorTableRecDialog::printHtml(const QString &html, QPrinter *printer)
{
    if (!printer)
        return;
    QTextDocument document;
    document.setHtml(html);
    document.print(printer);
}

bool ZorTableRecDialog::printTableOn(QPrinter *printer, bool selectionOnly) const
{
    if (m_workbook->isEmpty())
        return false;
    const QString html = tableHtml(selectionOnly);
    if (html.isEmpty() || !printer)
        return false;
    printHtml(html, printer);
    return true;
}

// Actions.

void ZorTableRecDialog::onBtnSaveClick()
{
    const QString path = GetSaveFileNameByDialog(this, tr("Save Excel File"), defaultSavePath(), tr("XLSX (*.xlsx)"));
    if (path.isEmpty())
        return;
    if (!m_workbook->isEmpty() && saveToFile(path)) {
        m_tableFilePath = path;
        rememberTableSaveDir(path);
        showSavedToast(path);
        accept();
        return;
    }
    showTableActionError(tr("Save Excel File"), tr("Failed to save the Excel file."));
}

QString ZorTableRecDialog::defaultSavePath() const
{
    QString folder = LocalStorage
                         .get(kSaveDirKey, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                         .toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("ZorbelTable.xlsx"));
}

void ZorTableRecDialog::rememberTableSaveDir(const QString &path)
{
    LocalStorage.set(kSaveDirKey, QFileInfo(path).absolutePath());
    LocalStorage.save();
}

void ZorTableRecDialog::showTableActionError(const QString &title, const QString &message)
{
    ZorMsgBox box(this);
    box.setTitle(title);
    box.setMessage(message);
    box.setNotAskAgainVisible(false);
    box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
    box.exec();
}

void ZorTableRecDialog::onBtnPrintClick()
{
    if (m_workbook->isEmpty() || tableHtml(false).isEmpty() || !printingLoaded())
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("Print Table"));
    if (dialog.exec() == QDialog::Accepted)
        printTableOn(&printer, false);
}

bool ZorTableRecDialog::ensureCurrentTableFile()
{
    if (m_tableFilePath.isEmpty())
        m_tableFilePath = ensureWritableTableFilePath();
    if (m_tableFilePath.isEmpty() || m_workbook->isEmpty())
        return false;
    return saveToFile(m_tableFilePath);
}

// The desktop's spreadsheet program by name; without one, no program is
// promised that may not be there.
QString ZorTableRecDialog::openInApplicationText()
{
    const QString name = ZorTableRecDefaultXlsxApplicationName();
    if (name.isEmpty())
        return tr("Open in spreadsheet");
    QString text = tr("Open in Excel");
    text.replace(QStringLiteral("Excel"), name);
    return text;
}

QString ZorTableRecDialog::openSelectionInApplicationText()
{
    const QString name = ZorTableRecDefaultXlsxApplicationName();
    if (name.isEmpty())
        return tr("Open Current Selection in spreadsheet");
    QString text = tr("Open Current Selection in Excel");
    text.replace(QStringLiteral("Excel"), name);
    return text;
}

bool ZorTableRecDialog::saveTableRangeToFile(const QString &path, bool selectionOnly)
{
    if (!m_tableView || !m_tableView->model())
        return false;
    if (!selectionOnly)
        return saveToFile(path);
    const TableSelectionState b = tableSelectionBounds(m_tableView, true);
    if (path.isEmpty() || !b.isValid() || m_workbook->isEmpty())
        return false;
    return m_workbook->saveCurrentRangeToFile(path, b.firstRow, b.lastRow, b.firstColumn, b.lastColumn,
                                              writerBorderStyle(m_borderStyle), writerAlignment(m_contentAlignment));
}

QString ZorTableRecDialog::prepareSelectedTableFile()
{
    const QString path = ensureWritableTableFilePath();
    if (path.isEmpty())
        return QString();
    if (saveTableRangeToFile(path, true))
        return path;
    QFile::remove(path);
    return QString();
}

void ZorTableRecDialog::saveSelectedTable()
{
    const QString path = GetSaveFileNameByDialog(this, tr("Save Excel File"), defaultSavePath(), tr("XLSX (*.xlsx)"));
    if (path.isEmpty())
        return;
    if (saveTableRangeToFile(path, true)) {
        rememberTableSaveDir(path);
        showSavedToast(path);
        return;
    }
    showTableActionError(tr("Save Excel File"), tr("Failed to save the Excel file."));
}

void ZorTableRecDialog::openSelectedTableInExcel()
{
    const QString path = prepareSelectedTableFile();
    if (path.isEmpty()) {
        showTableActionError(openInApplicationText(), tr("Failed to prepare the Excel file."));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        showTableActionError(openInApplicationText(), tr("Failed to open the Excel file."));
}

void ZorTableRecDialog::onBtnOpenExcelClick()
{
    if (!ensureCurrentTableFile()) {
        showTableActionError(openInApplicationText(), tr("Failed to prepare the Excel file."));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(m_tableFilePath)))
        showTableActionError(openInApplicationText(), tr("Failed to open the Excel file."));
}

void ZorTableRecDialog::initSettingsMenu()
{
    m_borderStyle = writerBorderStyle(LocalStorage.get(kBorderStyleKey, 0).toInt());
    m_contentAlignment = writerAlignment(LocalStorage.get(kContentAlignmentKey, 0).toInt());
    m_settingsMenu = new QMenu(m_settingsButton);
    m_settingsMenu->setObjectName(QStringLiteral("tableSettingsMenu"));
    ZorWidget::PrepareThemedMenu(m_settingsMenu, false);
    auto addChoices = [this](const QString &title, const QStringList &entries, int checked,
                             void (ZorTableRecDialog::*handler)(int)) {
        auto *sub = new QMenu(title, m_settingsMenu);
        ZorWidget::PrepareThemedMenu(sub, true);
        auto *group = new QActionGroup(sub);
        group->setExclusive(true);
        for (int i = 0; i < entries.size(); ++i) {
            QAction *action = sub->addAction(entries.at(i));
            action->setCheckable(true);
            action->setData(i);
            action->setChecked(i == checked);
            group->addAction(action);
            connect(action, &QAction::triggered, this, [this, handler, action] { (this->*handler)(action->data().toInt()); });
        }
        m_settingsMenu->addMenu(sub);
    };
    addChoices(tr("Table Border Style"), {tr("No Borders"), tr("Outer Border"), tr("All Cell Borders")},
               m_borderStyle, &ZorTableRecDialog::onTableBorderStyleChanged);
    addChoices(tr("Content Alignment"), {tr("Auto"), tr("Left"), tr("Center"), tr("Right")}, m_contentAlignment,
               &ZorTableRecDialog::onContentAlignmentChanged);
    m_settingsMenu->addSeparator();
    QAction *closePin = m_settingsMenu->addAction(tr("Auto-close Pin After Recognition"));
    closePin->setCheckable(true);
    closePin->setChecked(LocalStorage.get(kClosePinKey, false).toBool());
    connect(closePin, &QAction::toggled, this, [](bool on) { LocalStorage.set(kClosePinKey, on); });
    applyMenuStyleSheets(m_settingsMenu, m_pixelRatio);
    connect(m_settingsButton, &QAbstractButton::clicked, this, &ZorTableRecDialog::showSettingsMenu);
}

void ZorTableRecDialog::showSettingsMenu()
{
    applyMenuStyleSheets(m_settingsMenu, std::max(m_pixelRatio, 0.01));
    m_settingsMenu->ensurePolished();
    m_settingsMenu->popup(placeMenu(m_settingsMenu, m_settingsButton->mapToGlobal(QPoint(0, m_settingsButton->height()))));
}

void ZorTableRecDialog::rewriteTableFile()
{
    if (!m_tableFilePath.isEmpty() && !m_workbook->isEmpty())
        saveToFile(m_tableFilePath);
}

void ZorTableRecDialog::onTableBorderStyleChanged(int value)
{
    m_borderStyle = writerBorderStyle(value);
    LocalStorage.set(kBorderStyleKey, m_borderStyle);
    rewriteTableFile();
}

void ZorTableRecDialog::onContentAlignmentChanged(int value)
{
    m_contentAlignment = writerAlignment(value);
    LocalStorage.set(kContentAlignmentKey, m_contentAlignment);
    applyContentAlignmentToView();
    rewriteTableFile();
}

// Editing commands.

QMenu *ZorTableRecDialog::buildTableContextMenu()
{
    if (!m_tableView || !m_tableView->selectionModel() || m_tableView->selectionModel()->selection().isEmpty())
        return nullptr;
    const TableSelectionState b = tableSelectionBounds(m_tableView, true);
    const bool valid = b.isValid();
    const bool merged = valid && m_workbook->hasMergedCells(b.firstRow, b.lastRow, b.firstColumn, b.lastColumn);
    const bool rectangular = m_tableView->rectangularSelectionRange().isValid();
    QAbstractItemModel *model = m_tableView->model();
    auto *menu = new QMenu(m_tableView);
    ZorWidget::PrepareThemedMenu(menu, false);
    menu->addAction(tr("Clear Contents"), this, [this] { clearCells(false); });
    QAction *merge = menu->addAction(tr("Merge Cells"), this, &ZorTableRecDialog::mergeSelectedCells);
    merge->setEnabled(valid && rectangular && !merged && b.rowCount() * b.columnCount() > 1);
    QAction *split = menu->addAction(tr("Split Cells"), this, &ZorTableRecDialog::unmergeSelectedCells);
    split->setEnabled(merged);
    menu->addSeparator();
    QMenu *rows = menu->addMenu(tr("Rows"));
    rows->addAction(tr("Insert Row Above"), this, [this] { insertSelectedRows(false); });
    rows->addAction(tr("Insert Row Below"), this, [this] { insertSelectedRows(true); });
    QAction *removeRows = rows->addAction(tr("Delete Selected Rows"), this, &ZorTableRecDialog::removeSelectedRows);
    removeRows->setEnabled(valid && model && b.rowCount() < model->rowCount());
    QMenu *columns = menu->addMenu(tr("Columns"));
    columns->addAction(tr("Insert Column Left"), this, [this] { insertSelectedColumns(false); });
    columns->addAction(tr("Insert Column Right"), this, [this] { insertSelectedColumns(true); });
    QAction *removeColumns =
        columns->addAction(tr("Delete Selected Columns"), this, &ZorTableRecDialog::removeSelectedColumns);
    removeColumns->setEnabled(valid && model && b.columnCount() < model->columnCount());
    menu->addSeparator();
    menu->addAction(tr("Copy Current Selection"), this, [this] { copyTableToClipboard(true); });
    menu->addAction(tr("Save Current Selection"), this, &ZorTableRecDialog::saveSelectedTable);
    menu->addAction(tr("Print Current Selection"), this, &ZorTableRecDialog::printSelectedTable);
    menu->addAction(openSelectionInApplicationText(), this, &ZorTableRecDialog::openSelectedTableInExcel);
    applyMenuStyleSheets(menu, m_pixelRatio);
    return menu;
}

void ZorTableRecDialog::showTableContextMenu(const QPoint &globalPos)
{
    QMenu *menu = buildTableContextMenu();
    if (!menu)
        return;
    menu->exec(placeMenu(menu, globalPos));
    delete menu;
}

bool ZorTableRecDialog::zoomTableView(double scaleFactor, const QPoint &)
{
    if (!m_tableView || !m_tableView->model() || scaleFactor <= 0)
        return false;
    const double current = clampZoom(m_zoomFactor);
    const double target = clampZoom(scaleFactor * current);
    if (std::abs(target - current) < 0.001)
        return false;
    const int h = m_tableView->horizontalScrollBar()->value();
    const int v = m_tableView->verticalScrollBar()->value();
    m_zoomFactor = target;
    refreshTableViewForDpi();
    m_tableView->horizontalScrollBar()->setValue(int(std::lround(h * target / current)));
    m_tableView->verticalScrollBar()->setValue(int(std::lround(v * target / current)));
    m_tableView->viewport()->update();
    return true;
}

void ZorTableRecDialog::deleteSelectedRowsOrColumns()
{
    if (!m_tableView || !m_tableView->model())
        return;
    const QItemSelectionRange range = m_tableView->rectangularSelectionRange();
    if (!range.isValid())
        return;
    const bool wholeRows = range.left() == 0 && range.right() == m_tableView->model()->columnCount() - 1;
    const bool wholeColumns = range.top() == 0 && range.bottom() == m_tableView->model()->rowCount() - 1;
    if (wholeRows && !wholeColumns)
        removeSelectedRows();
    else if (wholeColumns && !wholeRows)
        removeSelectedColumns();
}

void ZorTableRecDialog::undoLastTableEdit()
{
    if (m_undoManager->canUndo() && !m_undoManager->undo())
        qWarning().noquote() << "[ZorTableRecDialog::undoLastTableEdit] Failed to undo table operation";
}

void ZorTableRecDialog::redoLastTableEdit()
{
    if (m_undoManager->canRedo() && !m_undoManager->redo())
        qWarning().noquote() << "[ZorTableRecDialog::redoLastTableEdit] Failed to redo table operation";
}

void ZorTableRecDialog::clearCells(bool currentCellOnly)
{
    auto *model = m_tableView ? qobject_cast<QStandardItemModel *>(m_tableView->model()) : nullptr;
    if (!model || !m_tableView->selectionModel())
        return;
    QList<QItemSelectionRange> ranges;
    if (currentCellOnly) {
        QModelIndex index = m_tableView->selectionAnchorIndex();
        if (!index.isValid())
            index = m_tableView->selectionModel()->currentIndex();
        if (!index.isValid())
            return;
        ranges.append(QItemSelectionRange(index));
    } else {
        ranges = m_tableView->selectionModel()->selection();
    }
    QVector<ZorTableRecClearedCell> cells;
    for (const QItemSelectionRange &range : ranges) {
        if (!range.isValid() || range.model() != model)
            continue;
        for (int r = range.top(); r <= range.bottom(); ++r) {
            for (int c = range.left(); c <= range.right(); ++c) {
                const QStandardItem *item = model->item(r, c);
                if (!item)
                    continue;
                const QVariant value = item->data(Qt::EditRole);
                const QVariant check = item->data(Qt::CheckStateRole);
                const bool checkable = item->isCheckable();
                if (value.isValid() || check.isValid() || checkable)
                    cells.append({r, c, value, check, checkable});
            }
        }
    }
    if (cells.isEmpty())
        return;
    const TableSelectionState s = tableSelectionBounds(m_tableView, true);
    if (!applyClearedCells(cells, s, false)) {
        qWarning().noquote() << "[ZorTableRecDialog::clearCells] Failed to clear selected cells";
        return;
    }
    ZorTableRecUndoOperation operation;
    operation.undo = [this, cells, s] { return applyClearedCells(cells, s, true); };
    operation.redo = [this, cells, s] { return applyClearedCells(cells, s, false); };
    m_undoManager->addOperation(operation);
}

void ZorTableRecDialog::recordCellEdit(const QModelIndex &index, const QVariant &before)
{
    m_tableChangeInProgress = false;
    const QVariant after = index.data(Qt::EditRole);
    if (!index.isValid() || after == before)
        return;
    const int row = index.row();
    const int column = index.column();
    ZorTableRecUndoOperation operation;
    operation.undo = [this, row, column, before] { return applyCellValue(row, column, before); };
    operation.redo = [this, row, column, after] { return applyCellValue(row, column, after); };
    m_undoManager->addOperation(operation);
}

bool ZorTableRecDialog::applyCellValue(int row, int column, const QVariant &value)
{
    auto *model = m_tableView ? qobject_cast<QStandardItemModel *>(m_tableView->model()) : nullptr;
    if (!model || row >= model->rowCount() || column >= model->columnCount())
        return false;
    const bool previous = m_tableChangeInProgress;
    m_tableChangeInProgress = true;
    QStandardItem *item = model->item(row, column);
    if (!item) {
        item = new QStandardItem;
        model->setItem(row, column, item);
    }
    item->setData(value, Qt::EditRole);
    m_tableChangeInProgress = previous;
    selectTableRange(m_tableView, row, row, column, column);
    return true;
}

bool ZorTableRecDialog::applyClearedCells(const QVector<ZorTableRecClearedCell> &cells,
                                          const TableSelectionState &selection, bool restore)
{
    auto *model = m_tableView ? qobject_cast<QStandardItemModel *>(m_tableView->model()) : nullptr;
    if (!model)
        return false;
    for (const ZorTableRecClearedCell &cell : cells) {
        if (cell.row >= model->rowCount() || cell.column >= model->columnCount())
            return false;
    }
    const bool previous = m_tableChangeInProgress;
    m_tableChangeInProgress = true;
    for (const ZorTableRecClearedCell &cell : cells) {
        QStandardItem *item = model->item(cell.row, cell.column);
        if (!item) {
            item = new QStandardItem;
            model->setItem(cell.row, cell.column, item);
        }
        if (restore) {
            item->setData(cell.value, Qt::EditRole);
            item->setCheckable(cell.checkable);
            item->setData(cell.checkState, Qt::CheckStateRole);
        } else {
            item->setData(QVariant(), Qt::EditRole);
            item->setData(QVariant(), Qt::CheckStateRole);
            item->setCheckable(false);
        }
    }
    if (selection.isValid())
        selectTableRange(m_tableView, selection);
    m_tableView->viewport()->update();
    m_tableView->setFocus(Qt::OtherFocusReason);
    m_tableChangeInProgress = previous;
    return true;
}

void ZorTableRecDialog::prepareForTableStructureChange()
{
    // An open cell editor commits when it loses the focus.
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != m_tableView && m_tableView->isAncestorOf(focus))
        m_tableView->setFocus(Qt::OtherFocusReason);
    m_tableView->clearSpans();
}

void ZorTableRecDialog::finishTableStructureChange()
{
    if (m_tableView->model() != m_workbook->currentModel())
        m_tableView->setModel(m_workbook->currentModel());
    m_workbook->applyCurrentSpansToView(m_tableView);
    captureOriginalContentAlignments();
    applyContentAlignmentToView();
    refreshTableViewForDpi();
}

void ZorTableRecDialog::mergeSelectedCells()
{
    const TableSelectionState b = tableSelectionBounds(m_tableView, true);
    if (!b.isValid() || m_workbook->isEmpty())
        return;
    QAbstractItemModel *model = m_tableView->model();
    bool hasContent = false;
    for (int r = b.firstRow; r <= b.lastRow && !hasContent; ++r) {
        for (int c = r == b.firstRow ? b.firstColumn + 1 : b.firstColumn; c <= b.lastColumn; ++c) {
            if (!tableCellText(model, r, c).isEmpty()) {
                hasContent = true;
                break;
            }
        }
    }
    if (hasContent) {
        ZorMsgBox box(this);
        box.setTitle(tr("Merge Cells"));
        box.setMessage(tr("Only the upper-left cell's content will be kept. Continue?"));
        box.setButton(ZorMsgBox::Cancel, tr("Cancel"), ZorMsgBox::Normal);
        box.setButton(ZorMsgBox::Confirm, tr("Merge"), ZorMsgBox::Danger);
        box.setDefaultButton(ZorMsgBox::Cancel);
        if (box.exec() != ZorMsgBox::Confirm)
            return;
    }
    prepareForTableStructureChange();
    const bool ok = m_workbook->mergeCells(b.firstRow, b.firstColumn, b.rowCount(), b.columnCount());
    finishTableStructureChange();
    if (ok) {
        m_undoManager->clear();
        selectTableRange(m_tableView, b);
    }
}

void ZorTableRecDialog::unmergeSelectedCells()
{
    const TableSelectionState b = tableSelectionBounds(m_tableView, true);
    if (!b.isValid() || m_workbook->isEmpty())
        return;
    prepareForTableStructureChange();
    const bool ok = m_workbook->unmergeCells(b.firstRow, b.lastRow, b.firstColumn, b.lastColumn);
    finishTableStructureChange();
    if (ok) {
        m_undoManager->clear();
        selectTableRange(m_tableView, b);
    }
}

void ZorTableRecDialog::insertSelectedRows(bool below)
{
    const TableSelectionState b = tableSelectionBounds(m_tableView, true);
    if (!b.isValid() || m_workbook->isEmpty())
        return;
    prepareForTableStructureChange();
    const int row = below ? b.lastRow + 1 : b.firstRow;
    const bool ok = m_workbook->insertRows(row, 1);
    finishTableStructureChange();
    if (ok)
        selectTableRange(m_tableView, row, row, 0, m_tableView->model()->columnCount() - 1);
}

void ZorTableRecDialog::insertSelectedColumns(bool right)
{
    const TableSelectionState b = tableSelectionBounds(m_tableView, true);
    if (!b.isValid() || m_workbook->isEmpty())
        return;
    prepareForTableStructureChange();
    const int column = right ? b.lastColumn + 1 : b.firstColumn;
    const bool ok = m_workbook->insertColumns(column, 1);
    finishTableStructureChange();
    if (ok)
        selectTableRange(m_tableView, 0, m_tableView->model()->rowCount() - 1, column, column);
}

void ZorTableRecDialog::removeSelectedRows()
{
    removeSelectedSections(Qt::Vertical);
}

void ZorTableRecDialog::removeSelectedColumns()
{
    removeSelectedSections(Qt::Horizontal);
}

void ZorTableRecDialog::removeSelectedSections(Qt::Orientation orientation)
{
    const TableSelectionState b = tableSelectionBounds(m_tableView, true);
    if (!b.isValid() || m_workbook->isEmpty())
        return;
    const QByteArray bytes = m_workbook->saveState();
    if (bytes.isEmpty()) {
        qWarning().noquote() << (orientation == Qt::Vertical
                                     ? "[ZorTableRecDialog::removeSelectedRows] Failed to capture undo state"
                                     : "[ZorTableRecDialog::removeSelectedColumns] Failed to capture undo state");
        return;
    }
    const TableSelectionState s = captureTableSelectionState();
    const int first = orientation == Qt::Vertical ? b.firstRow : b.firstColumn;
    const int count = orientation == Qt::Vertical ? b.rowCount() : b.columnCount();
    if (!removeTableSections(orientation, first, count))
        return;
    ZorTableRecUndoOperation operation;
    operation.undo = [this, bytes, s] { return restoreTableState(bytes, s); };
    operation.redo = [this, orientation, first, count] { return removeTableSections(orientation, first, count); };
    operation.snapshotBytes = bytes.size();
    m_undoManager->addOperation(operation);
}

ZorTableRecDialog::TableSelectionState ZorTableRecDialog::captureTableSelectionState() const
{
    return tableSelectionBounds(m_tableView, true);
}

bool ZorTableRecDialog::removeTableSections(Qt::Orientation orientation, int first, int count)
{
    if (m_workbook->isEmpty() || !m_tableView || !m_tableView->model() || count <= 0 || first < 0)
        return false;
    const bool previous = m_tableChangeInProgress;
    m_tableChangeInProgress = true;
    prepareForTableStructureChange();
    const bool ok = orientation == Qt::Vertical ? m_workbook->removeRows(first, count)
                                                : m_workbook->removeColumns(first, count);
    finishTableStructureChange();
    if (ok) {
        QAbstractItemModel *model = m_tableView->model();
        if (orientation == Qt::Vertical) {
            const int row = std::min(first, model->rowCount() - 1);
            selectTableRange(m_tableView, row, row, 0, model->columnCount() - 1);
        } else {
            const int column = std::min(first, model->columnCount() - 1);
            selectTableRange(m_tableView, 0, model->rowCount() - 1, column, column);
        }
        m_tableView->setFocus(Qt::OtherFocusReason);
    }
    m_tableChangeInProgress = previous;
    return ok;
}

bool ZorTableRecDialog::restoreTableState(const QByteArray &stateBytes, const TableSelectionState &selection)
{
    const bool previous = m_tableChangeInProgress;
    m_tableChangeInProgress = true;
    prepareForTableStructureChange();
    const bool ok = m_workbook->restoreState(stateBytes);
    if (ok) {
        applyWorkbookToView();
        if (selection.isValid())
            selectTableRange(m_tableView, selection);
    } else {
        finishTableStructureChange();
    }
    m_tableChangeInProgress = previous;
    return ok;
}

void ZorTableRecDialog::printSelectedTable()
{
    if (m_workbook->isEmpty() || tableHtml(true).isEmpty() || !printingLoaded())
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("Print Table"));
    if (dialog.exec() == QDialog::Accepted)
        printTableOn(&printer, true);
}

// Window events.

void ZorTableRecDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    ZorDialog::keyPressEvent(event);
}

void ZorTableRecDialog::moveEvent(QMoveEvent *event)
{
    ZorDialog::moveEvent(event);
    if (m_frame)
        m_frame->handleMove();
}

void ZorTableRecDialog::closeEvent(QCloseEvent *event)
{
    abortRecognition();
    ZorDialog::closeEvent(event);
}
