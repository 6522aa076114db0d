#pragma once

// A private home for the pin tests: the Data folder, the pin database and
// the local store live below it, and go with it.

#include "zorlocalstorage.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <memory>

inline std::unique_ptr<QTemporaryDir> makePinTestHome()
{
    auto home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", home->path().toUtf8());
    qputenv("XDG_DATA_HOME", (home->path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home->path() + QStringLiteral("/cache")).toUtf8());
    qputenv("QT_FONT_DPI", "96");
    return home;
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
