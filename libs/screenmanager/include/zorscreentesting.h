#pragma once

#include "zorscreenmanager_export.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>

// Test builds only: a screen list with fixed pictures in place of the
// display's, so code above the screen manager can be tested offscreen with a
// known desktop. Nothing in the program calls this; while no list is set the
// manager enumerates the real displays.
struct ZorFixedScreen
{
    QString name;
    QRect geometry;      // desktop coordinates, logical points
    QImage picture;      // what a grab of the screen shows, in device pixels; its device pixel ratio is kept
    bool isPrimary = false;
};

// Replaces the enumerated screens from the next ZorScreenManager::refresh()
// on; an empty list returns to the real displays.
ZORSCREENMANAGER_TESTS_EXPORT void zorSetFixedScreens(const QList<ZorFixedScreen> &screens);

// Called on the grabbing thread at every grab of a fixed screen with the
// device pixels grabbed (desktop device coordinates: a screen's device
// top-left corner is its logical one), so a test can tell where grabs run
// and what they cover; an empty function stops the calls.
ZORSCREENMANAGER_TESTS_EXPORT void zorSetFixedScreenGrabObserver(std::function<void(const QRect &)> observer);
