#include "zorfocusutils.h"

#include <QDebug>

#include "zorbackendslot_p.h"

namespace {

ZorBackendSlot<ZorFocusBackend> &slot()
{
    static ZorBackendSlot<ZorFocusBackend> registered;
    return registered;
}

std::shared_ptr<ZorFocusBackend> backend()
{
    return slot().get();
}

} // namespace

ZorFocusBackend::~ZorFocusBackend() = default;

bool ZorFocusUtils::hasSystemInputFocus()
{
    if (const std::shared_ptr<ZorFocusBackend> b = backend())
        return b->hasSystemInputFocus();
    qWarning() << "[ZorFocusUtils::hasSystemInputFocus] No platform back end registered";
    return false;
}

bool ZorFocusUtils::pasteToFocusedInput()
{
    if (const std::shared_ptr<ZorFocusBackend> b = backend())
        return b->pasteToFocusedInput();
    qWarning() << "[ZorFocusUtils::pasteToFocusedInput] No platform back end registered";
    return false;
}

void ZorFocusUtils::setBackend(std::shared_ptr<ZorFocusBackend> backend)
{
    slot().set(std::move(backend));
}
