#include "zorqssexpander.h"

#include <QRegularExpression>
#include <QVector>

namespace ZorStyle {
namespace Detail {

namespace {

constexpr double kPointsPerPixel = 1.0666666666666667;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int digitRunEnd(const QStringRef &line, int from)
{
    int end = from;
    while (end < line.size() && isDigit(line.at(end)))
        ++end;
    return end;
}

// A number too large for an int reads as 0, as the dialect always did.
int readNumber(const QStringRef &digits)
{
    bool ok = false;
    const int value = digits.toInt(&ok, 10);
    return ok ? value : 0;
}

class LineExpander
{
public:
    LineExpander(double ratio, const QMap<QString, QString> &vars)
        : m_ratio(ratio)
        , m_vars(vars)
    {
    }

    void expand(const QStringRef &line, QString &out) const
    {
        // Inside the span of a var(...) whose greedy name is no variable,
        // further var( forms are part of that span and stay as written.
        int unknownVarSpanEnd = -1;
        int i = 0;
        const int n = line.size();
        while (i < n) {
            const QChar c = line.at(i);
            if (c == QLatin1Char('s') && line.mid(i, 4) == QLatin1String("sca(")) {
                const int end = digitRunEnd(line, i + 4);
                if (end > i + 4 && end < n && line.at(end) == QLatin1Char(')')) {
                    out += QString::number(qRound(readNumber(line.mid(i + 4, end - i - 4)) * m_ratio));
                    i = end + 1;
                    continue;
                }
            } else if (c == QLatin1Char('v') && i >= unknownVarSpanEnd && line.mid(i, 4) == QLatin1String("var(")) {
                const int close = line.lastIndexOf(QLatin1Char(')'));
                if (close > i + 4) {
                    const QString name = line.mid(i + 4, close - i - 4).toString();
                    const auto it = m_vars.constFind(name);
                    if (it != m_vars.constEnd()) {
                        out += it.value();
                        i = close + 1;
                        continue;
                    }
                    unknownVarSpanEnd = close + 1;
                }
            } else if (isDigit(c) && (i == 0 || !isDigit(line.at(i - 1)))) {
                const int end = digitRunEnd(line, i);
                if (line.mid(end, 2) == QLatin1String("pt")) {
                    out += QString::number(pointsToPixels(readNumber(line.mid(i, end - i)), m_ratio));
                    out += QLatin1String("px");
                    i = end + 2;
                    continue;
                }
                out += line.mid(i, end - i);
                i = end;
                continue;
            }
            out += c;
            ++i;
        }
    }

private:
    double m_ratio;
    const QMap<QString, QString> &m_vars;
};

} // namespace

int pointsToPixels(double points, double ratio)
{
    return qRound(points * ratio / kPointsPerPixel);
}

QString expandQss(const QString &text, double ratio, const QMap<QString, QString> &vars, bool darkMode)
{
    // A "sys#" marker followed by m (mac) is kept on every system; any other
    // system's lines go. Lines of the other theme mode go as well.
    static const QRegularExpression otherSystemLine(QStringLiteral("^.+sys#[^m].+$"));
    static const QRegularExpression darkOnlyLine(QStringLiteral("^.+mode#dark.+$"));
    static const QRegularExpression lightOnlyLine(QStringLiteral("^.+mode#light.+$"));
    const QRegularExpression &otherModeLine = darkMode ? lightOnlyLine : darkOnlyLine;

    const LineExpander expander(ratio, vars);
    QString out;
    out.reserve(int(text.size() * 1.2));
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));
    for (int index = 0; index < lines.size(); ++index) {
        if (index > 0)
            out += QLatin1Char('\n');
        const QStringRef &line = lines.at(index);
        const QString lineText = line.toString();
        if (otherSystemLine.match(lineText).hasMatch() || otherModeLine.match(lineText).hasMatch())
            continue;
        expander.expand(line, out);
    }
    return out;
}

} // namespace Detail
} // namespace ZorStyle
