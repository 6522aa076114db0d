#pragma once

// The fixed order in which the program brings up its services around the
// Qt application object, and the usage-statistics report of each start.

#include <QJsonObject>
#include <QString>

// Before the application object: plug-in paths come from Qt alone.
void InitializeBeforeQApp(int &argc, char **argv);
// Account library, endpoints, UI attributes, InitUtils, tooltips.
void InitializeAfterQApp();
// Log file and message handler, folders, local store.
void InitUtils();
// The icon font and the program's own fonts. The tray icon needs neither:
// they are registered once it is on the screen.
void InitProgramFonts();
// Once, 500 ms after the application object was built.
void InitializeDelayed1s();
void InitZorTrackIdentifierAndEvent();

// The base address behind "{API_ENDPOINT}" for an operating region.
QString apiEndpointForRegion(const QString &region);
// The identity record sent once per start; nowMs is the current time in
// milliseconds since the epoch.
QJsonObject trackIdentity(bool firstRun, qint64 nowMs);
