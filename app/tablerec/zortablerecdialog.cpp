// The table recognition window: its layout, the waiting, content and error
// panes, and its window events.

#include "zortablerecdialog.h"

#include "recognitionwindowframe.h"
#include "zormonitors.h"
#include "zortablerecdialog_p.h"
#include "zortablerecexcelitemdelegate.h"
#include "zortablerecexceltableview.h"
#include "zortablerecundomanager.h"
#include "zortablerecworkbook.h"

#include <zorauthapplication.h>
#include <zorbelicon.h>
#include <zorflatbutton.h>
#include <zorlocalstorage.h>
#include <zorstyletheme.h>
#include <zorwidgetutils.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QShortcut>
#include <QTimer>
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

namespace {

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

} // namespace

namespace ZorTableRecDialogPrivate {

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
    const QRect a = ZorMonitors::at(pos).available;
    const QSize size = menu->sizeHint();
    if (a.isEmpty() || size.width() < 1 || size.height() < 1)
        return pos;
    if (pos.y() + size.height() > a.bottom() + 1)
        pos.ry() -= size.height();
    if (pos.x() + size.width() > a.right() + 1)
        pos.setX(a.right() - size.width() + 1);
    pos.setX(std::max(pos.x(), a.left()));
    if (pos.y() < a.top())
        pos.setY(std::max(a.top(), a.bottom() + 1 - size.height()));
    return pos;
}

} // namespace ZorTableRecDialogPrivate

using namespace ZorTableRecDialogPrivate;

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
    // As in a spreadsheet, typing on a cell replaces what it holds.
    m_tableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                 | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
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
    m_frame->contentDefaultSizeRule = [this](double ratio) {
        return TableRecSizing::defaultWindowSize(sizingInputs(ratio));
    };
    m_frame->shownSplitterSizesRule = [this] {
        return TableRecSizing::splitterSizes(sizingInputs(m_frame->pixelRatio()), m_frame->splitter()->size());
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
        LocalStorage.saveSoon();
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
    icon->setPixmap(
        ZorbelIcon::PixmapForScreen(QChar(0xE70D), QColor(QStringLiteral("#FF5555")), side, icon->devicePixelRatioF()));
    m_errorText = new QLabel;
    m_errorText->setObjectName(QStringLiteral("errorTextLabel"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    m_errorText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_errorSignInButton = new ZorFlatButton(QChar(), tr("Sign in"), m_errorPane);
    m_errorSignInButton->setObjectName(QStringLiteral("tableRecSignInButton"));
    m_errorSignInButton->setFocusPolicy(Qt::NoFocus);
    m_errorSignInButton->hide();
    connect(m_errorSignInButton, &QAbstractButton::clicked, this,
            [this] { ZorAuth::Application::instance()->openLoginDialog(this, QStringLiteral("table")); });
    m_errorRetryButton = new ZorFlatButton(QChar(0xE61C), tr("Retry"), m_errorPane);
    m_errorRetryButton->setObjectName(QStringLiteral("tableRecRetryButton"));
    m_errorRetryButton->setPrimary(true);
    m_errorRetryButton->setFocusPolicy(Qt::NoFocus);
    m_errorRetryButton->hide();
    connect(m_errorRetryButton, &QAbstractButton::clicked, this, &ZorTableRecDialog::startRecognition);
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_errorText);
    layout->addWidget(m_errorSignInButton, 0, Qt::AlignHCenter);
    layout->addWidget(m_errorRetryButton, 0, Qt::AlignHCenter);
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

void ZorTableRecDialog::showError(const QString &text, bool signInOffered)
{
    m_frame->hidePanes();
    m_errorText->setText(text);
    m_errorSignInButton->setVisible(signInOffered);
    m_errorRetryButton->setVisible(signInOffered);
    m_errorText->updateGeometry();
    m_errorPane->show();
    if (layout())
        layout()->activate();
}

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
