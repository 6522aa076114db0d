#pragma once

// The style sheets of the "more" panel, the feature area editor and the tool
// column editor live in this static library's resources, which must be
// registered by hand.

#include <QString>

void InitBtnActionGroupResources();

// Where a sheet of these resources is read from: the resource, or in Debug
// builds its copy in the source tree when that exists, so that a developer
// sees an edited sheet without rebuilding. Shipped builds never read a file
// a user could place.
QString BtnActionGroupStyleSheet(const QString &name);
