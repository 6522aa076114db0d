// Saving the formula window's selection: images, SVG and Word documents.

#include "zorformularecdialog.h"

#include "formuladisplay.h"
#include "formulalist.h"
#include "mathml/zorlatex2mathml.h"
#include "zorformularender.h"
#include "zorstartedprogram.h"
#include "zortex.h"

#include <zorimageoutput.h>
#include <zorlocalstorage.h>
#include <zorsavefile.h>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <QUrl>

#include <algorithm>

namespace {

const char kSaveDirKey[] = "FormulaRec.SaveDir";
const char kSaveFilterKey[] = "FormulaRec.SaveFilter";

// Encoded first, then replacing the file whole: a failed write keeps the old one.
bool saveImageFile(const QImage &image, const QString &path, const QByteArray &format)
{
    const QByteArray bytes = EncodeImageOutput(image, format, -1, false, nullptr);
    return !bytes.isEmpty() && ZorWriteFileAtomically(path, bytes);
}

QStringList saveFilters()
{
    return {QCoreApplication::translate("ZorFormulaRecDialog", "PNG Image (*.png)"),
            QCoreApplication::translate("ZorFormulaRecDialog", "BMP Image (*.bmp)"),
            QCoreApplication::translate("ZorFormulaRecDialog", "JPEG Image (*.jpg)"),
            QCoreApplication::translate("ZorFormulaRecDialog", "WebP Image (*.webp)"),
            QCoreApplication::translate("ZorFormulaRecDialog", "AVIF Image (*.avif)"),
            QCoreApplication::translate("ZorFormulaRecDialog", "SVG File (*.svg)"),
            QCoreApplication::translate("ZorFormulaRecDialog", "Word Document (*.docx)")};
}

QString suffixOfFilter(const QString &filter)
{
    auto has = [&filter](const char *text) { return filter.contains(QLatin1String(text), Qt::CaseInsensitive); };
    if (has("BMP"))
        return QStringLiteral("bmp");
    if (has("JPEG") || has("JPG"))
        return QStringLiteral("jpg");
    if (has("WebP"))
        return QStringLiteral("webp");
    if (has("AVIF"))
        return QStringLiteral("avif");
    if (has("SVG"))
        return QStringLiteral("svg");
    if (has("Word") || has("DOCX"))
        return QStringLiteral("docx");
    return QStringLiteral("png");
}

} // namespace

QString ZorFormulaRecDialog::defaultFileName(const QString &suffix) const
{
    const int row = m_list ? m_list->currentRow() : -1;
    const QString base = isSingleSelection() ? QStringLiteral("formula_%1").arg(row) : QStringLiteral("all_formulas");
    return base + QLatin1Char('.') + suffix;
}

void ZorFormulaRecDialog::saveFormulaFile()
{
    if (m_formulas.isEmpty()) {
        showMessage(Information, tr("No formulas available to save"));
        return;
    }
    const QStringList filters = saveFilters();
    QString folder = LocalStorage.get(QLatin1String(kSaveDirKey),
                                      QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                         .toString();
    if (folder.isEmpty())
        folder = QDir::homePath();
    QString filter = LocalStorage.get(QLatin1String(kSaveFilterKey), filters.first()).toString();
    if (!filters.contains(filter))
        filter = filters.first();

    QFileDialog dialog(this, tr("Save Formula"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filter);
    dialog.setDirectory(folder);
    dialog.selectFile(defaultFileName(suffixOfFilter(filter)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().first();
    if (path.isEmpty())
        return;
    const QString chosenFilter = dialog.selectedNameFilter();
    QString extension = QFileInfo(path).suffix().toLower();
    if (extension.isEmpty()) {
        extension = suffixOfFilter(chosenFilter);
        path += QLatin1Char('.') + extension;
    } else if (extension == QLatin1String("jpeg")) {
        extension = QStringLiteral("jpg");
    }
    LocalStorage.set(QLatin1String(kSaveDirKey), QFileInfo(path).absolutePath());
    LocalStorage.set(QLatin1String(kSaveFilterKey), chosenFilter);
    bool saved;
    if (extension == QLatin1String("docx"))
        saved = saveDocxToFile(path, false);
    else if (extension == QLatin1String("svg"))
        saved = saveSvgToFile(path);
    else
        saved = saveFormulaImageToFile(path);
    if (saved && extension == QLatin1String("docx"))
        showMessage(m_docxLeftOut.isEmpty() ? Success : Warning,
                    tr("Formula saved to %1").arg(QFileInfo(path).fileName()) + m_docxLeftOut);
    else if (saved)
        showMessage(Success, tr("Formula saved to %1").arg(QFileInfo(path).fileName()));
}

QImage ZorFormulaRecDialog::selectionImage()
{
    if (!m_display)
        return QImage();
    // Rendered as the copy does it, and left on the clipboard as the copy leaves it.
    const QImage image = isSingleSelection() ? m_display->singleFormulaImage(currentFormulaIndex())
                                             : m_display->allFormulasImage();
    if (!image.isNull())
        QApplication::clipboard()->setImage(image);
    return image;
}

bool ZorFormulaRecDialog::saveFormulaImageToFile(const QString &path)
{
    if (m_formulas.isEmpty() || !m_display) {
        showMessage(Information, tr("No formulas available to save"));
        return false;
    }
    const QImage image = selectionImage();
    if (image.isNull()) {
        showMessage(Error, tr("Failed to render formula image"));
        return false;
    }
    QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("jpeg"))
        extension = QStringLiteral("jpg");
    if (extension.isEmpty())
        extension = QStringLiteral("png");
    const QString format = extension == QLatin1String("jpg") ? QStringLiteral("JPG") : extension.toUpper();
    if (!saveImageFile(image, path, format.toLatin1())) {
        showMessage(Error, tr("Failed to save image"));
        return false;
    }
    return true;
}

ZorFormulaRecDialog::SvgWrite ZorFormulaRecDialog::writeAllFormulasSvg(const QString &path, bool allowEmpty)
{
    int width = 0, height = 0;
    for (ZorFormulaRender *render : qAsConst(m_formulas)) {
        if (!render || !render->getTeXRender())
            continue;
        const QSize size = render->renderSize();
        width = std::max(width, size.width());
        height += size.height() + 20;
    }
    if (height >= 1)
        height -= 20;
    if (!allowEmpty && (width <= 0 || height <= 0))
        return SvgWrite::NothingToDraw;
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(QSize(width + 40, height + 40));
    generator.setViewBox(QRect(0, 0, width + 40, height + 40));
    generator.setTitle(tr("All LaTeX Formulas"));
    generator.setDescription(tr("Generated by Zorbel - %1 formulas").arg(m_formulas.size()));
    QPainter painter;
    if (!painter.begin(&generator))
        return SvgWrite::CannotBegin;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    int y = 20;
    for (ZorFormulaRender *render : qAsConst(m_formulas)) {
        tex::TeXRender *layout = render ? render->getTeXRender() : nullptr;
        if (!layout)
            continue;
        painter.save();
        painter.translate(20, y);
        layout->setForeground(painter.pen().color().rgba());
        tex::Graphics2D_qt_svg graphics(&painter);
        layout->draw(graphics, 0, 0);
        painter.restore();
        y += render->renderSize().height() + 20;
    }
    painter.end();
    return SvgWrite::Written;
}

bool ZorFormulaRecDialog::saveSvgToFile(const QString &path)
{
    if (m_formulas.isEmpty()) {
        showMessage(Information, tr("No formulas available to save"));
        return false;
    }
    if (isSingleSelection()) {
        ZorFormulaRender *render = m_formulas.at(currentFormulaIndex());
        if (!render) {
            showMessage(Error, tr("Invalid formula selected"));
            return false;
        }
        if (!render->getTeXRender()) {
            showMessage(Error, tr("Failed to create SVG file"));
            return false;
        }
        render->renderToSvg(path);
        return true;
    }
    if (writeAllFormulasSvg(path, false) != SvgWrite::Written) {
        showMessage(Error, tr("Failed to create SVG file"));
        return false;
    }
    return true;
}

void ZorFormulaRecDialog::exportGraphImage()
{
    if (m_formulas.isEmpty()) {
        showMessage(Information, tr("No formulas available to export"));
        return;
    }
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出图形图像"),
                                                      QStringLiteral("formula_graph.png"),
                                                      QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp)"));
    if (path.isEmpty())
        return;
    const QImage image = selectionImage();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (!image.isNull() && saveImageFile(image, path, suffix.isEmpty() ? QByteArray("png") : suffix.toLatin1()))
        showMessage(Success, tr("Image saved to %1").arg(QFileInfo(path).fileName()));
    else
        showMessage(Error, tr("Failed to save image"));
}

void ZorFormulaRecDialog::exportSvg()
{
    if (m_formulas.isEmpty()) {
        showMessage(Information, tr("No formulas available to export"));
        return;
    }
    const int row = m_list ? m_list->currentRow() : 0;
    const bool all = row < 1;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    const QString name = all ? QStringLiteral("all_formulas_%1.svg").arg(stamp)
                             : QStringLiteral("formula_%1_%2.svg").arg(row).arg(stamp);
    const QString proposed =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') + name;
    QString path = QFileDialog::getSaveFileName(
        this, all ? tr("Export All Formulas as SVG") : tr("Export Formula as SVG"), proposed,
        tr("SVG Files (*.svg);;All Files (*.*)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        path += QStringLiteral(".svg");
    if (all) {
        if (writeAllFormulasSvg(path, true) != SvgWrite::Written) {
            showMessage(Error, tr("Failed to create SVG file"));
            return;
        }
        showMessage(Success, tr("All formulas (%1) saved to SVG: %2").arg(m_formulas.size()).arg(QFileInfo(path).fileName()));
        return;
    }
    ZorFormulaRender *render = row <= m_formulas.size() ? m_formulas.at(row - 1) : nullptr;
    if (!render) {
        showMessage(Error, tr("Invalid formula selected"));
        return;
    }
    if (!render->getTeXRender()) {
        showMessage(Error, tr("Failed to create SVG file"));
        return;
    }
    render->renderToSvg(path);
    showMessage(Success, tr("Formula saved to SVG: %1").arg(QFileInfo(path).fileName()));
}

QStringList ZorFormulaRecDialog::ommlOfSelection(bool *stopped, QStringList *unconverted)
{
    *stopped = false;
    QStringList list;
    if (isSingleSelection()) {
        const QString mathml = getFormulaMathML(currentFormulaIndex());
        if (mathml.isEmpty()) {
            showMessage(Warning, conversionFailure(tr("Failed to convert selected formula from LaTeX to MathML")));
            *stopped = true;
            return list;
        }
        const QString omml = MathML2OMML(mathml);
        if (omml.isEmpty()) {
            showMessage(Warning, tr("Failed to convert selected formula from MathML to OMML"));
            *stopped = true;
            return list;
        }
        list.append(omml);
        return list;
    }
    for (int k = 0; k < m_formulas.size(); ++k) {
        const QString mathml = getFormulaMathML(k);
        const QString omml = mathml.isEmpty() ? QString() : MathML2OMML(mathml);
        if (!omml.isEmpty())
            list.append(omml);
        else
            unconverted->append(currentLatexForFormula(k));
    }
    return list;
}

bool ZorFormulaRecDialog::saveDocxToFile(const QString &path, bool openAfterSave)
{
    if (m_formulas.isEmpty()) {
        showMessage(Information, tr("No formulas available to save"));
        return false;
    }
    bool stopped;
    QStringList unconverted;
    const QStringList omml = ommlOfSelection(&stopped, &unconverted);
    m_docxLeftOut = isSingleSelection() ? QString() : leftOutNotice(unconverted);
    if (stopped)
        return false;
    if (omml.isEmpty()) {
        showMessage(Warning, tr("No formulas were successfully converted"));
        return false;
    }
    if (!OMML2Docx(omml, path)) {
        showMessage(Error, tr("Failed to convert OMML to Docx"));
        return false;
    }
    if (openAfterSave) {
        showMessage(m_docxLeftOut.isEmpty() ? Success : Warning,
                    tr("Successfully generated %1 formula(s), opening document...").arg(omml.size()) + m_docxLeftOut);
        if (!ZorStartedProgram::openUrl(QUrl::fromLocalFile(path)))
            showMessage(Warning, tr("Document saved, but failed to open automatically"));
    }
    return true;
}

QString ZorFormulaRecDialog::docxFolder()
{
    return FormulaDocxFolder();
}

QString FormulaDocxFolder()
{
    // Fixed names in the shared temporary folder could be planted or read
    // by other users; the documents live in this user's own cache instead.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/formula-docx");
    if (!QDir().mkpath(path))
        return QString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

void ZorFormulaRecDialog::openDocx()
{
    if (m_formulas.isEmpty()) {
        showMessage(Information, tr("No formulas available to open"));
        return;
    }
    const QString folder = docxFolder();
    const QString name = isSingleSelection() ? QStringLiteral("formula_%1.docx").arg(m_list->currentRow())
                                             : QStringLiteral("all_formulas.docx");
    bool stopped;
    QStringList unconverted;
    const QStringList omml = ommlOfSelection(&stopped, &unconverted);
    m_docxLeftOut = isSingleSelection() ? QString() : leftOutNotice(unconverted);
    if (stopped)
        return;
    if (omml.isEmpty()) {
        showMessage(Warning, tr("No formulas were successfully converted"));
        return;
    }
    const QString path = folder + QLatin1Char('/') + name;
    if (folder.isEmpty() || !OMML2Docx(omml, path)) {
        showMessage(Error, tr("Failed to convert OMML to Docx"));
        return;
    }
    showMessage(m_docxLeftOut.isEmpty() ? Success : Warning,
                tr("Successfully generated %1 formula(s), opening document...").arg(omml.size()) + m_docxLeftOut);
    if (!ZorStartedProgram::openUrl(QUrl::fromLocalFile(path)))
        showMessage(Warning, tr("Document saved to temporary directory, but failed to open automatically"));
}
