#pragma once

#include "zorauth_export.h"

#include <QString>

namespace ZorAuth {

// The account style sheet of that name in the library's resources; Debug
// builds take a copy under "./ThirdParty/ZorAuthOS/res/" instead when one
// exists, so a sheet can be tried without a rebuild.
ZORAUTH_TESTS_EXPORT QString styleSheetPath(const QString &name);

} // namespace ZorAuth
