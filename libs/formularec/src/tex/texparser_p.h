#pragma once

#include "texatom_p.h"
#include "zorformularec_export.h"

#include <vector>

namespace tex {

// Reads LaTeX math into an atom list; null for an unknown command, an unknown
// environment, unbalanced structure or nesting past the limit.
ZORFORMULAREC_TESTS_EXPORT AtomPtr parseMath(const QString &latex);

// Whether the reader takes the command `name` (without its backslash): the
// one list of commands the program typesets. The Typst and AsciiMath writers
// ask it to tell a command that draws nothing there from one nobody knows,
// and the reader refuses every name it does not hold.
bool isKnownCommand(const QString &name);

// The formula a shorthand command stands for, as amsmath and plain TeX
// define it (\varliminf is an underlined "lim" taking limits); empty for
// any other name. Every reader of formulas reads a shorthand as this.
QString shorthandExpansion(const QString &name);

// One command or environment the reader takes, in a small formula using it.
struct CommandSample
{
    QString command;
    QString formula;
};
// Every command and environment the reader takes, from the tables it reads
// with (a name in none of them is refused), sorted by name.
ZORFORMULAREC_TESTS_EXPORT std::vector<CommandSample> commandSamples();

} // namespace tex
