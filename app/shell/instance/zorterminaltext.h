#pragma once

// Text that came from elsewhere (the running program's answer to a second
// start) made safe to print on a terminal: printable characters, line
// breaks and tabs stay; every other character, the escape sequences that
// would steer the terminal among them, is written out as \xHH or \u{HHHH}.

#include <QString>

namespace ZorTerminalText {

QString printable(const QString &text);

} // namespace ZorTerminalText
