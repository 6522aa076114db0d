#pragma once

#include <QString>

// Display name of the desktop's default application for xlsx workbooks;
// "Excel" when there is none or it has no name.
QString ZorTableRecDefaultXlsxApplicationName();
