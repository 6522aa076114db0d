#pragma once

#include "zorformularec_export.h"

#include <QString>
#include <QStringList>

namespace tex {

enum class AtomClass { Ord, Op, Bin, Rel, Open, Close, Punct, Inner };

struct SymbolInfo
{
    char32_t codePoint = 0;
    AtomClass cls = AtomClass::Ord;
};

// Single-symbol commands (Greek, operators, relations, arrows, dots…).
bool findSymbol(const QString &name, SymbolInfo &info);
// Large operators; `limits` tells whether display style puts scripts above and below.
bool findLargeOperator(const QString &name, char32_t &codePoint, bool &limits);
// Named functions written upright (sin, lim…); `limits` as above.
bool findFunctionName(const QString &name, QString &text, bool &limits);
// The delimiter a name or character after \left, \right, \big… stands for; 0 for ".".
bool findDelimiter(const QString &name, char32_t &codePoint);
// Accent commands; `wide` ones stretch to the width of their base.
bool findAccent(const QString &name, char32_t &codePoint, bool &wide);
// The names each table above knows (delimiters with their backslash), for
// the writers and tests that cover every command the reader takes.
QStringList symbolNames();
QStringList largeOperatorNames();
QStringList functionNames();
QStringList delimiterNames();
QStringList accentNames();
QStringList alphabetNames();

// Class of a plain character in math mode.
AtomClass classOfChar(char32_t c);

// Math alphabets: \mathbb and its like map letters and digits into the Unicode
// mathematical alphanumeric block.
enum class MathAlphabet { Italic, Upright, Bold, BoldItalic, DoubleStruck, Script, Fraktur, SansSerif, Monospace };
bool findAlphabet(const QString &command, MathAlphabet &alphabet);
ZORFORMULAREC_TESTS_EXPORT char32_t mapToAlphabet(char32_t c, MathAlphabet alphabet);

} // namespace tex
