#include "zorfocusutils.h"

#include <QDebug>

#include <mutex>

namespace {

std::mutex backendMutex;
std::shared_ptr<ZorFocusBackend> registeredBackend;

// A copy, so a call in progress keeps its back end while another is set.
std::shared_ptr<ZorFocusBackend> backend()
{
    std::lock_guard<std::mutex> lock(backendMutex);
    return registeredBackend;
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
    std::lock_guard<std::mutex> lock(backendMutex);
    registeredBackend = std::move(backend);
}
