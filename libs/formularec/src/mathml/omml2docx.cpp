#include "zorlatex2mathml.h"

#include "zorsavefile.h"

#include <private/qzipwriter_p.h>

#include <QBuffer>
#include <QXmlStreamReader>

#include <new>

namespace {

const char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";

const char kRelationships[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

bool isWellFormed(const QString &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// One paragraph per formula, each an m:oMathPara around its m:oMath.
QByteArray documentXml(const QStringList &omml)
{
    QString body;
    for (const QString &formula : omml)
        body += QStringLiteral("<w:p><m:oMathPara>") + formula + QStringLiteral("</m:oMathPara></w:p>");
    const QString document =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                       "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"><w:body>")
        + body + QStringLiteral("</w:body></w:document>");
    return document.toUtf8();
}

bool writeDocx(const QStringList &omml, const QString &path)
{
    for (const QString &formula : omml) {
        if (formula.trimmed().isEmpty() || !isWellFormed(formula))
            return false;
    }
    QBuffer archive;
    archive.open(QIODevice::WriteOnly);
    {
        QZipWriter zip(&archive);
        zip.setCompressionPolicy(QZipWriter::AutoCompress);
        zip.addFile(QStringLiteral("[Content_Types].xml"), QByteArray(kContentTypes));
        zip.addFile(QStringLiteral("_rels/.rels"), QByteArray(kRelationships));
        zip.addFile(QStringLiteral("word/document.xml"), documentXml(omml));
        if (zip.status() != QZipWriter::NoError)
            return false;
        zip.close();
    }
    // Written beside the target and renamed into place, so a failed write
    // leaves any earlier document untouched.
    return ZorWriteFileAtomically(path, archive.data());
}

} // namespace

bool OMML2Docx(const QStringList &omml, const QString &path)
{
    if (omml.isEmpty() || path.isEmpty())
        return false;
    try {
        return writeDocx(omml, path);
    } catch (const std::bad_alloc &) {
        return false;
    }
}
