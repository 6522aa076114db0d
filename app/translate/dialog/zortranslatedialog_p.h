#pragma once

// Shared by the files of the translation window: where it opens.

#include <QRect>

namespace ZorTranslateDialogPrivate {

// The available area of the monitor under the pointer (RandR monitors count).
QRect availableUnderCursor();

} // namespace ZorTranslateDialogPrivate
