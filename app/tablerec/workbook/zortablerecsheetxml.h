#pragma once

#include <QString>

// "B3" for row 3, column 2 (both 1-based); a column of 0 or less gives A.
QString cellReference(int row, int column);

// The text without the characters XML 1.0 cannot carry (controls other than
// tab, line feed and carriage return, U+FFFE, U+FFFF, lone surrogates).
QString zorTableRecXmlText(const QString &text);
