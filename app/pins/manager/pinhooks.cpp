#include "pinhooks.h"

PinHooks &pinHooks()
{
    static PinHooks hooks;
    return hooks;
}
