#pragma once

// The finishing-action buttons of the capture's actions bar: one fixed
// table, each entry keeping the user's place and order for its button in
// "ScreenShot.ActBarFlag.<name>". The capture's bar and the settings page
// that arranges the buttons read the same list.

#include <QList>
#include <QString>

class BtnActionInfo;

// The default flags word of the entry named `name` in an operating region
// ("cn" is mainland China); 0 for an unknown name.
int shotActionDefaultFlags(const QString &name, const QString &region);
// Declares the entries' settings and fills the list; once, while the
// settings are declared at start-up.
void initShotBtnActionInfoConf();
// The entries shown by the bar and the arrangement editor, in table order.
// The sharing entry keeps its setting but is left out: this platform has no
// sharing service.
QList<BtnActionInfo *> *getShotActionInfoList();
