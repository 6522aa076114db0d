#pragma once

#include <QString>

// Display name of the desktop's default application for xlsx workbooks;
// empty when there is none or it has no name.
QString ZorTableRecDefaultXlsxApplicationName();
