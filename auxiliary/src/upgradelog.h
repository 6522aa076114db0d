#pragma once
// The installer has no window and its result line is all that the caller
// reads; everything it does along the way goes to the system log.

#include <syslog.h>

#define ZOR_UPGRADE_LOG(priority, ...) syslog((priority), __VA_ARGS__)
