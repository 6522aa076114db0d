#pragma once

// Reads SVG 1.1 path data (the "d" attribute) into a QPainterPath.

#include "zorutils_export.h"

#include <QPainterPath>
#include <QStringRef>

// Appends the commands of the text to the path (which is not cleared) and
// returns whether the whole text was read; on a syntax error the path keeps
// what was appended before it.
ZORUTILS_EXPORT bool ParsePathDataFast(const QStringRef &data, QPainterPath &path);
