#include "zorshellslots.h"

ZorShellSlots &shellSlots()
{
    static ZorShellSlots instance;
    return instance;
}
