#include "zorffmpeglibraries.h"

#include "zorlazylibrary.h"
#include "zormissinglibrary.h"

// The stubs' records of FFmpeg's libraries (libs/avcodec/CMakeLists.txt).
extern "C" {
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(avutil);
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(swresample);
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(swscale);
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(avcodec);
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(avformat);
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(avfilter);
}

namespace ZorFfmpegLibraries {

namespace {

// avcodec first: the one a user is most likely to know by name, and what the
// others need.
const std::initializer_list<ZorLazyLibrary *> kLibraries = {
    &ZOR_LAZY_LIBRARY(avcodec), &ZOR_LAZY_LIBRARY(avutil), &ZOR_LAZY_LIBRARY(swresample),
    &ZOR_LAZY_LIBRARY(swscale), &ZOR_LAZY_LIBRARY(avformat), &ZOR_LAZY_LIBRARY(avfilter)};

} // namespace

bool load(QString *library, QString *error)
{
    for (ZorLazyLibrary *each : kLibraries) {
        std::string message;
        if (zorLoadLazyLibrary(*each, &message))
            continue;
        if (library)
            *library = QString::fromUtf8(each->soname);
        if (error)
            *error = QString::fromLocal8Bit(message.c_str());
        return false;
    }
    return true;
}

QString missingMessage(const QString &feature)
{
    return ZorMissingLibrary::missingMessage(kLibraries, feature, QStringLiteral("FFmpeg"));
}

} // namespace ZorFfmpegLibraries
