#include "zorprocesspatterns_p.h"

#include <algorithm>

namespace {

// A wildcard entry (`*`, `?`, bracket sets) as an unanchored regular expression.
QRegularExpression wildcardExpression(const QString &pattern)
{
    QString rx;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar ch = pattern.at(i);
        if (ch == QLatin1Char('*')) {
            rx += QLatin1String(".*");
        } else if (ch == QLatin1Char('?')) {
            rx += QLatin1Char('.');
        } else if (ch == QLatin1Char('[')) {
            const int close = pattern.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0) {
                rx += QLatin1String("\\[");
                continue;
            }
            QString set = pattern.mid(i + 1, close - i - 1);
            if (set.startsWith(QLatin1Char('!')))
                set[0] = QLatin1Char('^');
            set.replace(QLatin1String("\\"), QLatin1String("\\\\"));
            rx += QLatin1Char('[') + set + QLatin1Char(']');
            i = close;
        } else {
            rx += QRegularExpression::escape(QString(ch));
        }
    }
    return QRegularExpression(rx, QRegularExpression::CaseInsensitiveOption);
}

} // namespace

ZorProcessPathPatterns::ZorProcessPathPatterns(const QString &list)
{
    QString text = list;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression separators(QStringLiteral("[,;\\n\\r]+"));
    for (const QString &part : text.split(separators, Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        if (entry.isEmpty())
            continue;
        Entry compiled;
        compiled.anywhere = wildcardExpression(entry);
        compiled.whole = QRegularExpression(QRegularExpression::anchoredPattern(compiled.anywhere.pattern()),
                                            compiled.anywhere.patternOptions());
        compiled.anywhere.optimize();
        compiled.whole.optimize();
        m_entries.append(compiled);
    }
}

bool ZorProcessPathPatterns::matches(const QString &path) const
{
    if (m_hasLast && path == m_lastPath)
        return m_lastMatched;
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    m_lastMatched = std::any_of(m_entries.cbegin(), m_entries.cend(),
                                [&](const Entry &entry) { return entryMatches(entry, slashed); });
    m_lastPath = path;
    m_hasLast = true;
    return m_lastMatched;
}

bool ZorProcessPathPatterns::entryMatches(const Entry &entry, const QString &path)
{
    if (entry.whole.match(path).hasMatch())
        return true;
    // The match that starts nearest to the end must reach the end.
    for (int start = path.size(); start >= 0; --start) {
        const QRegularExpressionMatch m = entry.anywhere.match(path, start, QRegularExpression::NormalMatch,
                                                               QRegularExpression::AnchoredMatchOption);
        if (m.hasMatch())
            return m.capturedEnd() == path.size();
    }
    return false;
}
