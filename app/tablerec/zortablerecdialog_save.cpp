// The table recognition window: the save, print and open actions, for the
// whole table or the selection.

#include "zortablerecdialog.h"

#include "zorlazylibrary.h"
#include "zormissinglibrary.h"
#include "zorstartedprogram.h"
#include "zortablerecdialog_p.h"
#include "zortablerecexceltableview.h"
#include "zortablerecworkbook.h"
#include "zortablerecxlsxapplication.h"

#include <zordialogutils.h>
#include <zorlocalstorage.h>
#include <zormsgbox.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QUrl>

// Qt's printing is loaded with the first print (cmake/ZorLazyLink.cmake).
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(Qt5PrintSupport);

namespace {

bool printingLoaded()
{
    return ZorMissingLibrary::ensure({&ZOR_LAZY_LIBRARY(Qt5PrintSupport)},
                                     QCoreApplication::translate("ZorTableRecDialog", "Printing a table"),
                                     QStringLiteral("Qt Print Support"));
}

} // namespace

using namespace ZorTableRecDialogPrivate;

void ZorTableRecDialog::onBtnSaveClick()
{
    const QString path = GetSaveFileNameByDialog(this, tr("Save Excel File"), defaultSavePath(), tr("XLSX (*.xlsx)"));
    if (path.isEmpty())
        return;
    if (!m_workbook->isEmpty() && saveToFile(path)) {
        m_tableFilePath = path;
        rememberTableSaveDir(path);
        // The window stays for more edits and saves.
        showSavedToast(path);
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
    LocalStorage.saveSoon();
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
    if (!ZorStartedProgram::openUrl(QUrl::fromLocalFile(path)))
        showTableActionError(openInApplicationText(), tr("Failed to open the Excel file."));
}

void ZorTableRecDialog::onBtnOpenExcelClick()
{
    if (!ensureCurrentTableFile()) {
        showTableActionError(openInApplicationText(), tr("Failed to prepare the Excel file."));
        return;
    }
    if (!ZorStartedProgram::openUrl(QUrl::fromLocalFile(m_tableFilePath)))
        showTableActionError(openInApplicationText(), tr("Failed to open the Excel file."));
}
