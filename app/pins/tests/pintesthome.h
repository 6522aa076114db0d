#pragma once

// A private home for the pin tests: the Data folder, the pin database and
// the local store live below it, and go with it.

#include "pindatabase.h"
#include "pinwindowmanager.h"
#include "pinwindowroute.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

inline std::unique_ptr<QTemporaryDir> makePinTestHome()
{
    auto home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", home->path().toUtf8());
    qputenv("XDG_DATA_HOME", (home->path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home->path() + QStringLiteral("/cache")).toUtf8());
    // Interface scale 1 whatever the shell says, or the scale the test's
    // entry asks for ("ZORBEL_TEST_RATIO", 2 in the "_r2" runs).
    const int ratio = qEnvironmentVariableIsSet("ZORBEL_TEST_RATIO") ? qEnvironmentVariableIntValue("ZORBEL_TEST_RATIO") : 1;
    qputenv("QT_FONT_DPI", QByteArray::number(96 * std::max(ratio, 1)));
    return home;
}

// After a case: the pins and their manager go, and so do their rows and
// the files of the Data folder.
inline void clearPinTestStore()
{
    PinWindowRoute::release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The store's writer finishes what the closing pins queued and both
    // connections close before the file and the Data folder go: a write
    // landing after the clear would leave a file for the next case, and a
    // removed database stays in use under its open connections.
    PinDataQuery::release();
    QFile::remove(getPinWindowDatabaseFilePath());
    QDir data(getAppDataPath(DataDir));
    for (const QString &name : data.entryList(QDir::Files))
        data.remove(name);
}

// A restart of the program's pin side: pins, manager and database go, and a
// new manager brings back the pins that were on screen.
inline PinWindowManager *restartPinManager()
{
    PinWindowRoute::release();
    PinDataQuery::release();
    auto *manager = new PinWindowManager;
    PinWindowRoute::registerInstance(manager);
    manager->initPinWindow();
    return manager;
}

// main() of a pin test: the home is made before the application reads it.
#define PIN_TEST_MAIN(TestClass)                                                                                      \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        const auto home = makePinTestHome();                                                                           \
        QApplication app(argc, argv);                                                                                  \
        LocalStorage.init(home->filePath(QStringLiteral("local.ini")));                                                \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
