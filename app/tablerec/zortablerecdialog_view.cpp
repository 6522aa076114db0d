// The table recognition window: how the grid shows the workbook (zoom,
// content alignment) and the settings menu that changes it.

#include "zortablerecdialog.h"

#include "zortablerecdialog_p.h"
#include "zortablerecexcelitemdelegate.h"
#include "zortablerecexceltableview.h"
#include "zortablerecundomanager.h"
#include "zortablerecworkbook.h"
#include "zortranslucency.h"

#include <zorflatbutton.h>
#include <zorlocalstorage.h>
#include <zorstyletheme.h>

#include <QActionGroup>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QStandardItemModel>

#include <cmath>

namespace {

constexpr double kMinZoom = 0.2;
constexpr double kMaxZoom = 5.0;

double clampZoom(double zoom)
{
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

} // namespace

using namespace ZorTableRecDialogPrivate;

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
    font.setPixelSize(ZorStyleTheme::ptToPx(ZorTableRecExcelItemDelegate::kGridFontPoints * zoom, ratio));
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
    m_workbook->applyCurrentRowHeightsToView(m_tableView, scale);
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
