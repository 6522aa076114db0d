#pragma once

// Which model file serves which OCR language, and how model files are read.

#include "zorocr2_export.h"

#include <QByteArray>
#include <QString>

namespace ZorOcr {

struct ModelParams
{
    QString detModelFileName; // file names, without folder
    QString recModelFileName;
};

ZOROCR2_EXPORT QString getDefaultDetModelFileName();
ZOROCR2_EXPORT ModelParams getModelParams(const QString &language);
// Line height (48 or 32 pixels) the language's recognition model reads.
ZOROCR2_EXPORT int calcTextRecHeight(const QString &language);
ZOROCR2_EXPORT QString getLanguageString(const QString &language);

// Keeps the models' optimised forms in this folder of the user's cache, so
// that the next sessions of a model, in this process and later ones, are made
// without optimising it again; empty (the default) keeps none.
ZOROCR2_EXPORT void setOptimisedModelFolder(const QString &folder);

// The whole file with its first 16 KiB de-scrambled; empty when unreadable.
ZOROCR2_EXPORT QByteArray getDecFileData(const QString &filePath);
// XORs the first min(size, maxLength) bytes with a 16-byte key; other key
// lengths change nothing. Running it twice restores the data.
ZOROCR2_EXPORT void encryptBytes(QByteArray &data, const QByteArray &key, int maxLength);

} // namespace ZorOcr
