#pragma once

// FFmpeg's libraries are loaded with the first encode or decode. A feature
// asks here first, so that a missing library is told to the user where it
// is needed and the program carries on.

#include "zoravcodec_export.h"

#include <QString>

namespace ZorFfmpegLibraries {

// Loads FFmpeg's libraries now, once each. False with the file name of the
// first one that cannot be loaded and the loader's message.
ZORAVCODEC_EXPORT bool load(QString *library = nullptr, QString *error = nullptr);
// "<feature> needs FFmpeg (<library>), which could not be loaded: <message>",
// or empty once the libraries are loaded.
ZORAVCODEC_EXPORT QString missingMessage(const QString &feature);

} // namespace ZorFfmpegLibraries
