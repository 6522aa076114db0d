#pragma once

// Which font families the user may pick and which one the interface uses
// when nothing else is set.

#include "zorstyle_export.h"

#include <QString>
#include <QStringList>

// The system's families without the application's own icon fonts; computed
// once per process (again only while it comes out empty).
ZORSTYLE_EXPORT QStringList GetAvailableFontFamilies();

// The default interface family, chosen once per process.
ZORSTYLE_EXPORT QString GetDefaultFontFamily();

namespace ZorStyle {
namespace Detail {
// Drops every family whose name begins with "Zorbel".
ZORSTYLE_TESTS_EXPORT QStringList withoutOwnFonts(const QStringList &families);
// The first preferred family that is available, else the first available
// one, else an empty text.
ZORSTYLE_TESTS_EXPORT QString pickDefaultFamily(const QStringList &available, const QStringList &preferred);
// The preference list of this platform.
ZORSTYLE_TESTS_EXPORT QStringList preferredFamilies();
} // namespace Detail
} // namespace ZorStyle
