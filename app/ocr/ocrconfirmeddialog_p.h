#pragma once

// Shared by the files of the text recognition window.

class QMenu;

namespace OcrConfirmedDialogPrivate {

// The window's style sheets on a menu and its submenus at a pixel ratio.
void applyMenuStyleSheets(QMenu *menu, double ratio);

} // namespace OcrConfirmedDialogPrivate
