#pragma once

// The SVG path data scanner behind ParsePathDataFast. Header-only so that
// libraries that may not link libZorUtils (the icon font) compile their own
// copy of exactly the same code.

#include <QPainterPath>
#include <QPointF>
#include <QStringRef>
#include <QVarLengthArray>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace ZorSvgPathData {

constexpr int kMaxPathElements = 0x7FFF;
constexpr int kMaxNumberChars = 255;

inline bool isSpaceAt(const QStringRef &text, int i)
{
    return i < text.size() && text.at(i).isSpace();
}

inline bool isDigitChar(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

inline bool startsNumber(QChar c)
{
    return isDigitChar(c) || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.');
}

// Reads one number at pos. Short plain decimals are computed exactly from
// their digits; anything else goes through strtod and must be a normal float.
inline double readNumber(const QStringRef &text, int &pos)
{
    const int n = text.size();
    const int begin = pos;
    char buffer[kMaxNumberChars + 1];
    int len = 0;
    auto take = [&](char c) {
        buffer[len++] = c;
        ++pos;
    };
    bool negative = false;
    if (pos < n && text.at(pos) == QLatin1Char('-')) {
        negative = true;
        take('-');
    } else if (pos < n && text.at(pos) == QLatin1Char('+')) {
        ++pos;
    }
    while (pos < n && len < kMaxNumberChars && isDigitChar(text.at(pos)))
        take(char(text.at(pos).unicode()));
    if (pos < n && len < kMaxNumberChars && text.at(pos) == QLatin1Char('.')) {
        take('.');
        while (pos < n && len < kMaxNumberChars && isDigitChar(text.at(pos)))
            take(char(text.at(pos).unicode()));
    }
    bool exponent = false;
    if (pos < n && len < kMaxNumberChars && (text.at(pos) == QLatin1Char('e') || text.at(pos) == QLatin1Char('E'))) {
        exponent = true;
        take('e');
        if (pos < n && len < kMaxNumberChars && (text.at(pos) == QLatin1Char('+') || text.at(pos) == QLatin1Char('-')))
            take(char(text.at(pos).unicode()));
        while (pos < n && len < kMaxNumberChars && isDigitChar(text.at(pos)))
            take(char(text.at(pos).unicode()));
    }
    if (!exponent && pos - begin < 10) {
        long long digits = 0;
        long long scale = 1;
        bool afterPoint = false;
        for (int i = 0; i < len; ++i) {
            const char c = buffer[i];
            if (c == '.') {
                afterPoint = true;
            } else if (c >= '0' && c <= '9') {
                digits = digits * 10 + (c - '0');
                if (afterPoint)
                    scale *= 10;
            }
        }
        const double value = double(digits) / double(scale);
        return negative ? -value : value;
    }
    buffer[len] = '\0';
    // strtod follows the C locale, which Qt programs keep for LC_NUMERIC.
    const double value = std::strtod(buffer, nullptr);
    const float asFloat = float(value);
    return std::isnormal(asFloat) ? value : 0.0;
}

inline void skipSeparators(const QStringRef &text, int &pos)
{
    while (isSpaceAt(text, pos))
        ++pos;
    if (pos < text.size() && text.at(pos) == QLatin1Char(',')) {
        ++pos;
        while (isSpaceAt(text, pos))
            ++pos;
    }
}

inline void readNumbers(const QStringRef &text, int &pos, bool arc, QVarLengthArray<double, 16> &numbers)
{
    while (isSpaceAt(text, pos))
        ++pos;
    while (pos < text.size() && startsNumber(text.at(pos))) {
        const int slot = numbers.size() % 7;
        if (arc && (slot == 3 || slot == 4)) {
            const QChar flag = text.at(pos);
            if (flag != QLatin1Char('0') && flag != QLatin1Char('1'))
                break;
            numbers.append(flag == QLatin1Char('1') ? 1.0 : 0.0);
            ++pos;
        } else {
            numbers.append(readNumber(text, pos));
        }
        skipSeparators(text, pos);
    }
}

inline QPointF rotate(const QPointF &p, double cosPhi, double sinPhi)
{
    return QPointF(p.x() * cosPhi - p.y() * sinPhi, p.x() * sinPhi + p.y() * cosPhi);
}

// Endpoint-to-centre conversion, drawn as at most quarter-circle cubics.
inline void arcTo(QPainterPath &path, const QPointF &from, double rx, double ry, double rotationDeg, bool largeArc,
                  bool sweep, const QPointF &to)
{
    if (rx == 0 || ry == 0)
        return;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    const double phi = rotationDeg * M_PI / 180.0;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    const QPointF half = rotate((from - to) / 2.0, cosPhi, -sinPhi);
    const double lambda = half.x() * half.x() / (rx * rx) + half.y() * half.y() / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    auto toUnit = [&](const QPointF &p) {
        const QPointF r = rotate(p, cosPhi, -sinPhi);
        return QPointF(r.x() / rx, r.y() / ry);
    };
    auto fromUnit = [&](const QPointF &p) { return rotate(QPointF(p.x() * rx, p.y() * ry), cosPhi, sinPhi); };
    const QPointF p0 = toUnit(from);
    const QPointF p1 = toUnit(to);
    const double d = (p1.x() - p0.x()) * (p1.x() - p0.x()) + (p1.y() - p0.y()) * (p1.y() - p0.y());
    if (d <= 0)
        return;
    double s = std::sqrt(std::max(0.0, 1.0 / d - 0.25));
    if (largeArc == sweep)
        s = -s;
    const QPointF c = (p0 + p1) / 2.0 + s * QPointF(-(p1.y() - p0.y()), p1.x() - p0.x());
    const double theta0 = std::atan2(p0.y() - c.y(), p0.x() - c.x());
    const double theta1 = std::atan2(p1.y() - c.y(), p1.x() - c.x());
    double delta = theta1 - theta0;
    if (sweep && delta < 0)
        delta += 2 * M_PI;
    else if (!sweep && delta > 0)
        delta -= 2 * M_PI;
    const int parts = int(std::ceil(std::fabs(delta) / (M_PI / 2 + 0.001)));
    for (int i = 0; i < parts; ++i) {
        const double alpha = theta0 + delta * i / parts;
        const double beta = theta0 + delta * (i + 1) / parts;
        const double h = (beta - alpha) / 2;
        const double t = (8.0 / 3.0) * std::sin(h / 2) * std::sin(h / 2) / std::sin(h);
        const QPointF c1 = c + QPointF(std::cos(alpha), std::sin(alpha)) + t * QPointF(-std::sin(alpha), std::cos(alpha));
        const QPointF c2 = c + QPointF(std::cos(beta), std::sin(beta)) + t * QPointF(std::sin(beta), -std::cos(beta));
        const QPointF end = c + QPointF(std::cos(beta), std::sin(beta));
        path.cubicTo(fromUnit(c1), fromUnit(c2), fromUnit(end));
    }
}

inline int numbersPerRun(QChar upper)
{
    switch (upper.unicode()) {
    case 'M': case 'L': case 'T': return 2;
    case 'H': case 'V': case 'Z': return 1;
    case 'C': return 6;
    case 'S': case 'Q': return 4;
    case 'A': return 7;
    default: return 0;
    }
}

inline bool parse(const QStringRef &text, QPainterPath &path)
{
    const int n = text.size();
    int pos = 0;
    QPointF current;
    QPointF subpathStart;
    QPointF lastControl;
    QChar lastCommand;
    QVarLengthArray<double, 16> numbers;
    while (pos < n) {
        while (pos < n - 1 && text.at(pos).isSpace())
            ++pos;
        const QChar letter = text.at(pos++);
        const QChar upper = letter.toUpper();
        const bool relative = letter != upper;
        numbers.clear();
        readNumbers(text, pos, upper == QLatin1Char('A'), numbers);
        if (upper == QLatin1Char('Z'))
            numbers.append(0);
        const int count = numbersPerRun(upper);
        if (count == 0) {
            if (!numbers.isEmpty())
                return false;
            continue;
        }
        QChar command = upper;
        for (int at = 0; at < numbers.size(); at += count) {
            if (numbers.size() - at < count)
                return false;
            const double *v = numbers.constData() + at;
            const QPointF base = relative ? current : QPointF();
            auto point = [&](int i) { return base + QPointF(v[i], v[i + 1]); };
            switch (command.unicode()) {
            case 'M':
                current = subpathStart = point(0);
                path.moveTo(current);
                command = QLatin1Char('L'); // further pairs are lines
                break;
            case 'L':
                current = point(0);
                path.lineTo(current);
                break;
            case 'H':
                current = QPointF(v[0] + (relative ? current.x() : 0), current.y());
                path.lineTo(current);
                break;
            case 'V':
                current = QPointF(current.x(), v[0] + (relative ? current.y() : 0));
                path.lineTo(current);
                break;
            case 'C':
                lastControl = point(2);
                current = point(4);
                path.cubicTo(point(0), lastControl, current);
                break;
            case 'S': {
                const bool smooth = lastCommand == QLatin1Char('C') || lastCommand == QLatin1Char('S');
                const QPointF first = smooth ? 2 * current - lastControl : current;
                lastControl = point(0);
                current = point(2);
                path.cubicTo(first, lastControl, current);
                break;
            }
            case 'Q':
                lastControl = point(0);
                current = point(2);
                path.quadTo(lastControl, current);
                break;
            case 'T': {
                const bool smooth = lastCommand == QLatin1Char('Q') || lastCommand == QLatin1Char('T');
                lastControl = smooth ? 2 * current - lastControl : current;
                current = point(0);
                path.quadTo(lastControl, current);
                break;
            }
            case 'A': {
                const QPointF end = point(5);
                // A degenerate arc draws nothing but still moves the current point.
                arcTo(path, current, v[0], v[1], v[2], v[3] != 0, v[4] != 0, end);
                current = end;
                break;
            }
            case 'Z':
                path.closeSubpath();
                current = subpathStart;
                break;
            }
            lastCommand = upper;
            if (path.elementCount() > kMaxPathElements)
                return false;
        }
    }
    return true;
}

} // namespace ZorSvgPathData
