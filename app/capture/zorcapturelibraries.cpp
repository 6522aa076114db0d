#include "zorcapturelibraries.h"

#include "zorlazylibrary.h"
#include "zormissinglibrary.h"

#include <QCoreApplication>

extern "C" {
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(UiElementFinder);
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(ZorFormulaRec);
}

bool ZorElementFinderLoaded()
{
    return ZorMissingLibrary::ensureOnce({&ZOR_LAZY_LIBRARY(UiElementFinder)},
                                         QCoreApplication::translate("ZorCaptureLibraries", "Snapping a capture to windows and elements"),
                                         QStringLiteral("Zorbel's element finder"));
}

bool ZorFormulaRecLoaded()
{
    return ZorMissingLibrary::ensure({&ZOR_LAZY_LIBRARY(ZorFormulaRec)},
                                     QCoreApplication::translate("ZorCaptureLibraries", "Recognizing a formula"),
                                     QStringLiteral("Zorbel's formula recognition"));
}
