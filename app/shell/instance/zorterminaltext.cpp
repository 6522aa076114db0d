#include "zorterminaltext.h"

#include <QVector>

namespace ZorTerminalText {

QString printable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const uint code : text.toUcs4()) {
        if (code == '\n' || code == '\t' || (code >= 0x20 && QChar::isPrint(code))) {
            out += QString::fromUcs4(&code, 1);
        } else if (code < 0x100) {
            out += QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
        } else {
            out += QStringLiteral("\\u{%1}").arg(code, 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

} // namespace ZorTerminalText
