#pragma once

// File-name templates: "Zorbel_$yyyy-MM-dd_HH-mm-ss$.png" with date segments
// between "$" and variables between "%" ("%title&!#20%").

#include "zorutils_export.h"

#include <QDateTime>
#include <QString>

#include <functional>

// Takes a variable name and returns its value; sets the flag to whether the
// name was known.
using ZorPathVarFunc = std::function<QString(QString, bool *)>;

// The expanded path, or an empty string on any error; the error text (when
// given) then receives the translated message and is untouched on success.
ZORUTILS_EXPORT QString parseFormattedPath(const QString &format, const ZorPathVarFunc &varFunc = {},
                                           QString *error = nullptr);

// Built-in variables: user folders, computer and user name, identifiers and
// time stamps. Any other name is unknown.
ZORUTILS_EXPORT QString defaultVarFunc(QString name, bool *known);

namespace ZorPathFormatDetail {
// Replaces the clock of date segments, time stamps and "uuidv7"; an empty
// function restores the system clock.
ZORUTILS_TESTS_EXPORT void setClockForTests(std::function<QDateTime()> clock);
} // namespace ZorPathFormatDetail
