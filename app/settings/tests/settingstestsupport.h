#pragma once

// Each settings test runs in its own process with a temporary home, so the
// program's folders and settings file start empty.

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#define ZOR_SETTINGS_TEST_MAIN(TestClass)                                                                              \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QTemporaryDir home;                                                                                            \
        qputenv("HOME", home.path().toUtf8());                                                                         \
        qunsetenv("XDG_CONFIG_HOME");                                                                                  \
        qunsetenv("XDG_DATA_HOME");                                                                                    \
        QStandardPaths::setTestModeEnabled(true);                                                                      \
        QApplication app(argc, argv);                                                                                  \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
