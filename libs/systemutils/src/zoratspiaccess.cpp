// AT-SPI headers first: GLib's "signals" members must not meet Qt's macro.
#include <atspi/atspi.h>

#include "zoratspiaccess.h"
#include "zorlazylibrary.h"
#include "zormissinglibrary.h"
#include "zorpermissions.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRecursiveMutex>

#include <mutex>

// AT-SPI and GObject are loaded with the first element asked for
// (cmake/ZorLazyLink.cmake).
extern "C" {
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(gobject_2);
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(atspi);
}

namespace {

constexpr int kCallTimeoutMs = 800;
constexpr int kStartupTimeoutMs = 3000;

QRecursiveMutex &atspiMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

thread_local quint64 takenOnThisThread = 0;

} // namespace

bool ZorAtspiAccess::ready()
{
    static bool ready = false;
    static std::once_flag once;
    std::call_once(once, [] {
        // Without the libraries a capture snaps to window rectangles only.
        if (!ZorMissingLibrary::ensureOnce({&ZOR_LAZY_LIBRARY(gobject_2), &ZOR_LAZY_LIBRARY(atspi)},
                                       QCoreApplication::translate("ZorAtspiAccess",
                                                                   "Finding the element under the pointer"),
                                       QStringLiteral("AT-SPI")))
            return;
        if (!zorAccessibilityBusAvailable()) {
            qInfo() << "[ZorAtspiAccess::ready] No accessibility bus: no elements, window rectangles only";
            return;
        }
        ZorAtspiLock lock;
        atspi_set_timeout(kCallTimeoutMs, kStartupTimeoutMs);
        ready = atspi_init() <= 1; // 1: already started
        if (!ready)
            qWarning() << "[ZorAtspiAccess::ready] AT-SPI did not start";
    });
    return ready;
}

ZorAtspiLock::ZorAtspiLock()
{
    atspiMutex().lock();
    ++takenOnThisThread;
}

ZorAtspiLock::~ZorAtspiLock()
{
    atspiMutex().unlock();
}

quint64 ZorAtspiLock::takenOnThisThreadForTesting()
{
    return takenOnThisThread;
}
