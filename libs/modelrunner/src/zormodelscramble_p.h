#pragma once

#include "zormodelrunner_export.h"

#include <QByteArray>

namespace ZorModelRunnerDetail {
// XORs bytes [0, min(size, 16384)) with the key when it is exactly 16 bytes
// long; any other key leaves the bytes alone. Applying it twice restores them.
ZORMODELRUNNER_TESTS_EXPORT void descramble(QByteArray &bytes, const QByteArray &key);
} // namespace ZorModelRunnerDetail
