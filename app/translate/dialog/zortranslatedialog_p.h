#pragma once

// Shared by the files of the translation window: the screen it opens on.

class QScreen;

namespace ZorTranslateDialogPrivate {

// The screen under the mouse pointer.
QScreen *screenUnderCursor();

} // namespace ZorTranslateDialogPrivate
