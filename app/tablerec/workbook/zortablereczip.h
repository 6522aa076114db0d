#pragma once

// The zip side of the xlsx packages, over libzip. Reading lists the entries
// with their sizes and inflates one entry at a time under a byte cap, so a
// package never expands into more memory than the caller allows; writing
// adds entries in the order given and an archive comment.

#include <QByteArray>
#include <QString>
#include <QVector>

#include <memory>

class QIODevice;

class ZorTableRecZipReader
{
public:
    struct Entry
    {
        QString name;
        qint64 size = 0; // as the archive declares it; the bytes may disagree
        bool isDirectory = false;
    };

    // The archive's bytes are copied; isOpen() tells whether they are a zip.
    explicit ZorTableRecZipReader(const QByteArray &archive);
    ~ZorTableRecZipReader();
    ZorTableRecZipReader(const ZorTableRecZipReader &) = delete;
    ZorTableRecZipReader &operator=(const ZorTableRecZipReader &) = delete;

    bool isOpen() const;
    qint64 entryCount() const;
    Entry entry(qint64 index) const;
    // The inflated bytes of one entry; false when it cannot be read or holds
    // more than maxBytes.
    bool readEntry(qint64 index, qint64 maxBytes, QByteArray *bytes) const;
    QByteArray comment() const;

private:
    struct Archive;
    QByteArray m_bytes;
    std::unique_ptr<Archive> m_archive;
};

// Loads the libraries a workbook is read and written with; false, with the
// user told which is missing, when one cannot be loaded.
bool ZorTableRecWorkbookLibrariesLoaded();

class ZorTableRecZipWriter
{
public:
    void addEntry(const QString &name, const QByteArray &bytes);
    void setComment(const QByteArray &comment) { m_comment = comment; }
    // Deflates the entries in the order added and writes the archive to the
    // device; true when the archive was built and every byte written.
    bool writeTo(QIODevice *device) const;

private:
    QVector<QPair<QString, QByteArray>> m_entries;
    QByteArray m_comment;
};
