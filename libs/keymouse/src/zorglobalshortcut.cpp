#include "zorglobalshortcut.h"

namespace {
// Settings items hold the hot key in a QVariant, so the pointer type is
// known to the meta-type system before any item is declared.
const int kShortcutPointerType = qRegisterMetaType<ZorGlobalShortcut *>("ZorGlobalShortcut*");
}

ZorGlobalShortcut::ZorGlobalShortcut(QObject *parent) : QObject(parent)
{
    Q_UNUSED(kShortcutPointerType);
}

ZorGlobalShortcut::~ZorGlobalShortcut() = default;
