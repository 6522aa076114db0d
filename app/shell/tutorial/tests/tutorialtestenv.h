#pragma once

// What the tutorial driver's tests share: the command road's global actions
// over settings kept in the test's own home, and a run in an empty home.

#include "settingsowners.h"
#include "zorbelactionmanage.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"

#include <QApplication>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

inline void initCommandRoad(QMenu *trayMenu)
{
    fileUtilsInit();
    LocalStorage.init(getAppDataPath(AppDataDir) + QStringLiteral("/LocalStorage.data"));
    LocalStorage.set(QStringLiteral("globalShortcutEnable"), false);
    settingsOwners().createShortcutManagers = [] { ZorbelActionManage::instance(); };
    InitConfManage();
    ZorbelActionManage::init(trayMenu);
}

template <class Test>
int runInEmptyHome(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("DISPLAY");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
