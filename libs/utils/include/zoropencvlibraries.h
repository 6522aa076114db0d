#pragma once

// OpenCV is loaded with the first image operation that needs it
// (ZorOpenCVOnFirstUse in cmake/ZorLazyLink.cmake). A feature of a binary
// that links those stubs asks here before its first OpenCV call.

#include "zorlazylibrary.h"
#include "zormissinglibrary.h"

#include <QString>

extern "C" {
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(opencv_core);
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(opencv_imgproc);
}

namespace ZorOpenCvLibraries {

// Empty once OpenCV is loaded, else "<feature> needs OpenCV (<file>), ...".
inline QString missingMessage(const QString &feature)
{
    return ZorMissingLibrary::missingMessage({&ZOR_LAZY_LIBRARY(opencv_core), &ZOR_LAZY_LIBRARY(opencv_imgproc)},
                                             feature, QStringLiteral("OpenCV"));
}

// For features used over and over (a brush while drawing): the user hears
// of the missing library once.
inline bool ensureOnce(const QString &feature)
{
    return ZorMissingLibrary::ensureOnce({&ZOR_LAZY_LIBRARY(opencv_core), &ZOR_LAZY_LIBRARY(opencv_imgproc)},
                                         feature, QStringLiteral("OpenCV"));
}

} // namespace ZorOpenCvLibraries
