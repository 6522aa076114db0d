#include "zortablereczip.h"

#include <QIODevice>

#include <zip.h>

#include "zorlazylibrary.h"
#include "zormissinglibrary.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <climits>
#include <limits>

namespace {
constexpr zip_uint32_t kDeflateLevel = 1;
}

struct ZorTableRecZipReader::Archive
{
    zip_t *zip = nullptr;
    ~Archive()
    {
        if (zip)
            zip_discard(zip);
    }
};

// libzip and Qt's DOM are loaded with the first workbook
// (cmake/ZorLazyLink.cmake): without them a workbook is neither read nor
// written, and the user is told why.
extern "C" {
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(zip);
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(Qt5Xml);
}

bool ZorTableRecWorkbookLibrariesLoaded()
{
    const QString feature = QCoreApplication::translate("ZorTableRecZip", "Reading or writing a workbook");
    return ZorMissingLibrary::ensure({&ZOR_LAZY_LIBRARY(zip)}, feature, QStringLiteral("libzip"))
           && ZorMissingLibrary::ensure({&ZOR_LAZY_LIBRARY(Qt5Xml)}, feature, QStringLiteral("Qt XML"));
}

ZorTableRecZipReader::ZorTableRecZipReader(const QByteArray &archive)
    : m_bytes(archive)
    , m_archive(std::make_unique<Archive>())
{
    if (!ZorTableRecWorkbookLibrariesLoaded())
        return;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
    if (source) {
        m_archive->zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!m_archive->zip)
            zip_source_free(source);
    }
    zip_error_fini(&error);
}

ZorTableRecZipReader::~ZorTableRecZipReader() = default;

bool ZorTableRecZipReader::isOpen() const
{
    return m_archive->zip != nullptr;
}

qint64 ZorTableRecZipReader::entryCount() const
{
    return isOpen() ? qint64(zip_get_num_entries(m_archive->zip, 0)) : 0;
}

ZorTableRecZipReader::Entry ZorTableRecZipReader::entry(qint64 index) const
{
    Entry entry;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (!isOpen() || zip_stat_index(m_archive->zip, zip_uint64_t(index), 0, &stat) != 0)
        return entry;
    if (stat.valid & ZIP_STAT_NAME)
        entry.name = QString::fromUtf8(stat.name);
    if (stat.valid & ZIP_STAT_SIZE)
        entry.size = qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(std::numeric_limits<qint64>::max())));
    entry.isDirectory = entry.name.endsWith(QLatin1Char('/'));
    return entry;
}

bool ZorTableRecZipReader::readEntry(qint64 index, qint64 maxBytes, QByteArray *bytes) const
{
    bytes->clear();
    if (!isOpen())
        return false;
    zip_file_t *file = zip_fopen_index(m_archive->zip, zip_uint64_t(index), 0);
    if (!file)
        return false;
    // The declared size only sizes the first allocation; reading stops at the
    // cap whatever the entry claims.
    bytes->reserve(int(std::min(std::max<qint64>(entry(index).size, 0), std::min<qint64>(maxBytes, 1 << 20))));
    char chunk[64 * 1024];
    bool ok = true;
    while (true) {
        const zip_int64_t read = zip_fread(file, chunk, sizeof chunk);
        if (read < 0) {
            ok = false;
            break;
        }
        if (read == 0)
            break;
        if (bytes->size() + read > maxBytes) {
            ok = false;
            break;
        }
        bytes->append(chunk, int(read));
    }
    zip_fclose(file);
    if (!ok)
        bytes->clear();
    return ok;
}

QByteArray ZorTableRecZipReader::comment() const
{
    if (!isOpen())
        return QByteArray();
    int length = 0;
    const char *text = zip_get_archive_comment(m_archive->zip, &length, ZIP_FL_ENC_RAW);
    return text ? QByteArray(text, length) : QByteArray();
}

void ZorTableRecZipWriter::addEntry(const QString &name, const QByteArray &bytes)
{
    m_entries.append({name, bytes});
}

bool ZorTableRecZipWriter::writeTo(QIODevice *device) const
{
    if (!device || !ZorTableRecWorkbookLibrariesLoaded())
        return false;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!target)
        return false;
    // The archive is built in memory and only then handed to the device.
    zip_source_keep(target);
    zip_t *zip = zip_open_from_source(target, ZIP_TRUNCATE, nullptr);
    bool ok = zip != nullptr;
    for (int i = 0; ok && i < m_entries.size(); ++i) {
        const QByteArray &bytes = m_entries.at(i).second;
        zip_source_t *source = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!source) {
            ok = false;
            break;
        }
        const zip_int64_t index = zip_file_add(zip, m_entries.at(i).first.toUtf8().constData(), source,
                                               ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            ok = false;
        } else {
            // libzip deflates at level 9 unless told; level 1 packs sheet
            // XML to within half again of that in an eighth of the time,
            // which undo snapshots of large tables feel.
            ok = zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel) == 0;
        }
    }
    if (ok && !m_comment.isEmpty())
        ok = zip_set_archive_comment(zip, m_comment.constData(), zip_uint16_t(m_comment.size())) == 0;
    if (zip) {
        if (ok)
            ok = zip_close(zip) == 0;
        if (!ok)
            zip_discard(zip);
    }
    QByteArray archive;
    if (ok && zip_source_open(target) == 0) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_source_stat(target, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) && stat.size < zip_uint64_t(INT_MAX)) {
            archive.resize(int(stat.size));
            ok = zip_source_read(target, archive.data(), stat.size) == zip_int64_t(stat.size);
        } else {
            ok = false;
        }
        zip_source_close(target);
    } else {
        ok = false;
    }
    zip_source_free(target);
    return ok && device->write(archive) == archive.size();
}
