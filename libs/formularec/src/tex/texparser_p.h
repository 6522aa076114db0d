#pragma once

#include "texatom_p.h"

namespace tex {

// Reads LaTeX math into an atom list; null for an unknown command, an unknown
// environment, unbalanced structure or nesting past the limit.
AtomPtr parseMath(const QString &latex);

} // namespace tex
