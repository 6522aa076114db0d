// The table recognition window: the table as HTML and text, copied to the
// clipboard or printed.

#include "zortablerecdialog.h"

#include "zortablerecexceltableview.h"
#include "zortablerecexport.h"
#include "zortablerecworkbook.h"

#include <zortoastsmessage.h>

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QMimeData>
#include <QPrinter>
#include <QTextDocument>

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

// A toast of its own, not the window's, so it shows wherever the window is.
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
