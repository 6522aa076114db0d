#pragma once

#include "zorformularec_export.h"

#include <QString>

class QMenu;

// The formula window's own style sheet: the developer copy next to the
// working folder in debug builds, the resource otherwise.
ZORFORMULAREC_TESTS_EXPORT QString formulaDialogSheetPath();
// A parentless context menu styled like the formula window's menus.
void styleFormulaContextMenu(QMenu *menu, double pixelRatio);
