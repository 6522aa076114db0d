#include "zortablerecformulaevaluator.h"

#include "zortablerecnumberformat.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Thrown where a formula is not computed; caught at the top.
struct NotComputed
{
};

const QStringList &errorTexts()
{
    static const QStringList texts = {QStringLiteral("#DIV/0!"), QStringLiteral("#VALUE!"), QStringLiteral("#REF!"),
                                      QStringLiteral("#NAME?"),  QStringLiteral("#N/A"),    QStringLiteral("#NUM!"),
                                      QStringLiteral("#NULL!")};
    return texts;
}

const QString kDivisionByZero = QStringLiteral("#DIV/0!");
const QString kWrongValue = QStringLiteral("#VALUE!");
const QString kBadReference = QStringLiteral("#REF!");
const QString kBadNumber = QStringLiteral("#NUM!");

constexpr int kMaxRows = 1048576;
// Excel's bounds, which the formulas of files from spreadsheet programs
// keep: 8,192 characters, and 64 levels of nested functions (here 100
// levels of parentheses and functions together).
constexpr int kMaxFormulaLength = 8192;
constexpr int kMaxNesting = 100;
constexpr int kMaxColumns = 16384;

// ---- Tokens ----

enum class TokenKind { End, Number, Text, Error, Word, SheetName, Operator };

struct Token
{
    TokenKind kind = TokenKind::End;
    QString text;
    double number = 0;
};

QVector<Token> tokenize(const QString &formula)
{
    QVector<Token> tokens;
    int i = 0;
    const int n = formula.size();
    const auto at = [&](int k) { return k < n ? formula.at(k) : QChar(); };
    while (i < n) {
        const QChar c = formula.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c.isDigit() || (c == QLatin1Char('.') && at(i + 1).isDigit())) {
            int j = i;
            while (j < n && (formula.at(j).isDigit() || formula.at(j) == QLatin1Char('.')))
                ++j;
            if (j < n && (formula.at(j) == QLatin1Char('E') || formula.at(j) == QLatin1Char('e'))) {
                int k = j + 1;
                if (k < n && (formula.at(k) == QLatin1Char('+') || formula.at(k) == QLatin1Char('-')))
                    ++k;
                if (k < n && formula.at(k).isDigit()) {
                    while (k < n && formula.at(k).isDigit())
                        ++k;
                    j = k;
                }
            }
            // Letters straight after digits make a word such as a sheet name.
            if (j < n && (formula.at(j).isLetter() || formula.at(j) == QLatin1Char('_')))
                throw NotComputed();
            bool ok = false;
            Token token{TokenKind::Number, formula.mid(i, j - i), 0};
            token.number = token.text.toDouble(&ok);
            if (!ok)
                throw NotComputed();
            tokens << token;
            i = j;
        } else if (c == QLatin1Char('"')) {
            QString text;
            int j = i + 1;
            for (;; ++j) {
                if (j >= n)
                    throw NotComputed();
                if (formula.at(j) == QLatin1Char('"')) {
                    if (at(j + 1) == QLatin1Char('"')) {
                        text += QLatin1Char('"');
                        ++j;
                        continue;
                    }
                    break;
                }
                text += formula.at(j);
            }
            tokens << Token{TokenKind::Text, text, 0};
            i = j + 1;
        } else if (c == QLatin1Char('\'')) {
            QString name;
            int j = i + 1;
            for (;; ++j) {
                if (j >= n)
                    throw NotComputed();
                if (formula.at(j) == QLatin1Char('\'')) {
                    if (at(j + 1) == QLatin1Char('\'')) {
                        name += QLatin1Char('\'');
                        ++j;
                        continue;
                    }
                    break;
                }
                name += formula.at(j);
            }
            if (at(j + 1) != QLatin1Char('!'))
                throw NotComputed();
            tokens << Token{TokenKind::SheetName, name, 0};
            i = j + 2;
        } else if (c == QLatin1Char('#')) {
            bool found = false;
            for (const QString &error : errorTexts()) {
                if (formula.midRef(i, error.size()).compare(error, Qt::CaseInsensitive) == 0) {
                    tokens << Token{TokenKind::Error, error, 0};
                    i += error.size();
                    found = true;
                    break;
                }
            }
            if (!found)
                throw NotComputed();
        } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
            int j = i;
            while (j < n
                   && (formula.at(j).isLetterOrNumber() || formula.at(j) == QLatin1Char('_')
                       || formula.at(j) == QLatin1Char('.') || formula.at(j) == QLatin1Char('$')
                       || formula.at(j) == QLatin1Char('\\')))
                ++j;
            const QString word = formula.mid(i, j - i);
            if (at(j) == QLatin1Char('!')) {
                tokens << Token{TokenKind::SheetName, word, 0};
                i = j + 1;
            } else {
                tokens << Token{TokenKind::Word, word, 0};
                i = j;
            }
        } else {
            static const QStringList twoCharacter = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
            const QString pair = formula.mid(i, 2);
            if (twoCharacter.contains(pair)) {
                tokens << Token{TokenKind::Operator, pair, 0};
                i += 2;
            } else if (QStringLiteral("+-*/^&=<>%(),:").contains(c)) {
                tokens << Token{TokenKind::Operator, QString(c), 0};
                ++i;
            } else {
                throw NotComputed();
            }
        }
    }
    tokens << Token{};
    return tokens;
}

// ---- Syntax tree ----

struct Node
{
    enum Kind { Number, Text, Boolean, Error, Empty, Reference, Negate, Percent, Binary, Call };
    Kind kind = Empty;
    double number = 0;
    QString text; // text, error or function name
    QStringList ops; // a Binary's operators, one between each two children
    int count = 0; // a Negate's minus signs, a Percent's percent signs
    QString sheet;
    QRect cells; // 0-based columns (x) and rows (y)
    std::vector<Node> children;
};

// One end of a range: a cell, a whole column or a whole row.
struct Corner
{
    int row = -1;    // -1: a whole column
    int column = -1; // -1: a whole row
};

bool cellCorner(const QString &word, Corner *corner)
{
    static const QRegularExpression cell(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const QRegularExpressionMatch match = cell.match(word);
    if (!match.hasMatch())
        return false;
    int column = 0;
    for (const QChar letter : match.capturedRef(1))
        column = column * 26 + (letter.toUpper().unicode() - 'A' + 1);
    const int row = match.capturedRef(2).toInt();
    if (row < 1 || row > kMaxRows || column > kMaxColumns)
        return false;
    *corner = Corner{row - 1, column - 1};
    return true;
}

bool columnCorner(const QString &word, Corner *corner)
{
    static const QRegularExpression letters(QStringLiteral("^\\$?([A-Za-z]{1,3})$"));
    const QRegularExpressionMatch match = letters.match(word);
    if (!match.hasMatch())
        return false;
    int column = 0;
    for (const QChar letter : match.capturedRef(1))
        column = column * 26 + (letter.toUpper().unicode() - 'A' + 1);
    if (column > kMaxColumns)
        return false;
    *corner = Corner{-1, column - 1};
    return true;
}

bool rowCorner(const Token &token, Corner *corner)
{
    QString digits = token.text;
    if (token.kind == TokenKind::Word && digits.startsWith(QLatin1Char('$')))
        digits.remove(0, 1);
    else if (token.kind != TokenKind::Number)
        return false;
    bool ok = false;
    const int row = digits.toInt(&ok);
    if (!ok || row < 1 || row > kMaxRows)
        return false;
    *corner = Corner{row - 1, -1};
    return true;
}

class Parser
{
public:
    explicit Parser(const QVector<Token> &tokens)
        : m_tokens(tokens)
    {
    }

    Node parse()
    {
        Node node = comparison();
        if (peek().kind != TokenKind::End)
            throw NotComputed();
        return node;
    }

private:
    const Token &peek(int ahead = 0) const { return m_tokens.at(std::min(m_at + ahead, m_tokens.size() - 1)); }
    bool isOperator(const char *op, int ahead = 0) const
    {
        return peek(ahead).kind == TokenKind::Operator && peek(ahead).text == QLatin1String(op);
    }
    Token next() { return m_tokens.at(std::min(m_at++, m_tokens.size() - 1)); }
    void expect(const char *op)
    {
        if (!isOperator(op))
            throw NotComputed();
        ++m_at;
    }

    // A run of operators of one precedence is one node, its operands in
    // order and the operators between them in `ops`: a formula of many
    // terms is a wide tree, not a deep one.
    template <class Operand>
    Node leftAssociative(const QStringList &ops, Operand operand)
    {
        Node left = (this->*operand)();
        if (!(peek().kind == TokenKind::Operator && ops.contains(peek().text)))
            return left;
        Node chain;
        chain.kind = Node::Binary;
        chain.children.push_back(std::move(left));
        while (peek().kind == TokenKind::Operator && ops.contains(peek().text)) {
            chain.ops << next().text;
            chain.children.push_back((this->*operand)());
        }
        return chain;
    }

    // Every level of parentheses or of a function's arguments is a level
    // of this parser's and the evaluator's recursion: bounded.
    struct Nesting
    {
        explicit Nesting(int *depth)
            : m_depth(depth)
        {
            if (++*m_depth > kMaxNesting)
                throw NotComputed();
        }
        ~Nesting() { --*m_depth; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;
        int *m_depth;
    };

    Node comparison()
    {
        static const QStringList ops = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                        QStringLiteral(">"),  QStringLiteral("<="), QStringLiteral(">=")};
        return leftAssociative(ops, &Parser::concatenation);
    }
    Node concatenation()
    {
        static const QStringList ops = {QStringLiteral("&")};
        return leftAssociative(ops, &Parser::additive);
    }
    Node additive()
    {
        static const QStringList ops = {QStringLiteral("+"), QStringLiteral("-")};
        return leftAssociative(ops, &Parser::multiplicative);
    }
    Node multiplicative()
    {
        static const QStringList ops = {QStringLiteral("*"), QStringLiteral("/")};
        return leftAssociative(ops, &Parser::power);
    }
    Node power()
    {
        static const QStringList ops = {QStringLiteral("^")};
        return leftAssociative(ops, &Parser::unary);
    }

    // Negation binds tighter than "^", as in spreadsheets: -2^2 is 4. A run
    // of signs is one node counting its minus signs (a plus sign changes
    // nothing, not even text to a number), and a run of percent signs one
    // node counting them.
    Node unary()
    {
        int negations = 0;
        bool signed_ = false;
        while (isOperator("-") || isOperator("+")) {
            negations += next().text == QLatin1String("-") ? 1 : 0;
            signed_ = true;
        }
        Node node = primary();
        int percents = 0;
        while (isOperator("%")) {
            ++m_at;
            ++percents;
        }
        if (percents > 0) {
            Node percent;
            percent.kind = Node::Percent;
            percent.count = percents;
            percent.children.push_back(std::move(node));
            node = std::move(percent);
        }
        if (!signed_ || negations == 0)
            return node;
        Node negate;
        negate.kind = Node::Negate;
        negate.count = negations;
        negate.children.push_back(std::move(node));
        return negate;
    }

    Node primary()
    {
        const Token token = peek();
        Node node;
        if (token.kind == TokenKind::Operator && token.text == QLatin1String("(")) {
            ++m_at;
            const Nesting level(&m_depth);
            node = comparison();
            expect(")");
            return node;
        }
        if (token.kind == TokenKind::Text) {
            ++m_at;
            node.kind = Node::Text;
            node.text = token.text;
            return node;
        }
        if (token.kind == TokenKind::Error) {
            ++m_at;
            node.kind = Node::Error;
            node.text = token.text;
            return node;
        }
        if (token.kind == TokenKind::SheetName) {
            ++m_at;
            return reference(token.text);
        }
        if (token.kind == TokenKind::Number) {
            if (isOperator(":", 1))
                return reference(QString());
            ++m_at;
            node.kind = Node::Number;
            node.number = token.number;
            return node;
        }
        if (token.kind == TokenKind::Word) {
            if (isOperator("(", 1))
                return call();
            if (token.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
                || token.text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
                ++m_at;
                node.kind = Node::Boolean;
                node.number = token.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? 1 : 0;
                return node;
            }
            return reference(QString());
        }
        throw NotComputed();
    }

    // A cell or a range; anything else in its place (a defined name) is not read.
    Node reference(const QString &sheet)
    {
        const Token first = next();
        Corner from;
        Corner to;
        if (first.kind == TokenKind::Error && first.text == kBadReference) {
            Node node;
            node.kind = Node::Error;
            node.text = kBadReference;
            return node;
        }
        if (first.kind != TokenKind::Word || !cellCorner(first.text, &from)) {
            if (!isOperator(":"))
                throw NotComputed();
            if (!(first.kind == TokenKind::Word && columnCorner(first.text, &from)) && !rowCorner(first, &from))
                throw NotComputed();
        }
        to = from;
        if (isOperator(":")) {
            ++m_at;
            const Token second = next();
            const bool cell = from.row >= 0 && from.column >= 0;
            const bool ok = cell ? second.kind == TokenKind::Word && cellCorner(second.text, &to)
                : from.row < 0 ? second.kind == TokenKind::Word && columnCorner(second.text, &to)
                               : rowCorner(second, &to);
            if (!ok)
                throw NotComputed();
        }
        Node node;
        node.kind = Node::Reference;
        node.sheet = sheet;
        const int left = std::min(from.column, to.column);
        const int right = std::max(from.column, to.column);
        const int top = std::min(from.row, to.row);
        const int bottom = std::max(from.row, to.row);
        // A whole column or row is marked by -1 and bounded by the sheet later.
        node.cells = QRect(QPoint(from.column < 0 ? -1 : left, from.row < 0 ? -1 : top),
                           QPoint(from.column < 0 ? -1 : right, from.row < 0 ? -1 : bottom));
        return node;
    }

    Node call()
    {
        const Nesting level(&m_depth);
        Node node;
        node.kind = Node::Call;
        node.text = next().text.toUpper();
        expect("(");
        if (isOperator(")")) {
            ++m_at;
            return node;
        }
        for (;;) {
            if (isOperator(",") || isOperator(")"))
                node.children.push_back(Node()); // an argument left out
            else
                node.children.push_back(comparison());
            if (isOperator(",")) {
                ++m_at;
                continue;
            }
            expect(")");
            return node;
        }
    }

    const QVector<Token> &m_tokens;
    int m_at = 0;
    int m_depth = 0;
};

// ---- Values ----

struct Value
{
    enum Kind { Empty, Number, Text, Boolean, Error, Range };
    Kind kind = Empty;
    double number = 0;
    QString text;
    QString sheet;
    QRect cells;

    static Value ofNumber(double n)
    {
        Value v;
        v.kind = Number;
        v.number = n;
        return v;
    }
    static Value ofText(const QString &t)
    {
        Value v;
        v.kind = Text;
        v.text = t;
        return v;
    }
    static Value ofBoolean(bool b)
    {
        Value v;
        v.kind = Boolean;
        v.number = b ? 1 : 0;
        return v;
    }
    static Value ofError(const QString &e)
    {
        Value v;
        v.kind = Error;
        v.text = e;
        return v;
    }
};

// Thrown with an error value, which the formula then gives.
struct ErrorValue
{
    QString text;
};

const QDate kSerialEpoch(1899, 12, 30);

Value fromCell(const QVariant &value)
{
    if (!value.isValid())
        return Value();
    switch (value.userType()) {
    case QMetaType::Bool:
        return Value::ofBoolean(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return Value::ofNumber(value.toDouble());
    case QMetaType::QDate:
        return Value::ofNumber(double(kSerialEpoch.daysTo(value.toDate())));
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        return Value::ofNumber(double(kSerialEpoch.daysTo(moment.date()))
                               + moment.time().msecsSinceStartOfDay() / 86400000.0);
    }
    default:
        break;
    }
    const QString text = value.toString();
    if (errorTexts().contains(text))
        return Value::ofError(text);
    // A formula's empty text is text: it counts, and is no zero.
    return Value::ofText(text);
}

// Fifteen significant digits, as spreadsheets keep: 0.1 * 3 is 0.3.
double significant(double n)
{
    if (n == 0 || !std::isfinite(n))
        return n;
    return QString::number(n, 'g', 15).toDouble();
}

// Two numbers equal but for the last bits of the fifteen digits kept, as
// spreadsheets compare them: 0.1 * 3 is 0.3.
bool nearlyEqual(double a, double b)
{
    if (a == b)
        return true;
    return std::abs(a - b) < std::abs(a) * (1.0 / (16777216.0 * 16777216.0));
}

// A sum or difference whose operands cancel but for that noise is zero.
double cancelled(double result, double a, double b)
{
    return nearlyEqual(a, -b) ? 0.0 : result;
}

// A number joined to text, as spreadsheets write it: fifteen significant
// digits, whole numbers below 2^53 in full, exponent form only from
// 1E+15 and below 1E-14 ("x"&0.00001 is "x0.00001", not C's "x1e-05").
QString numberText(double n)
{
    if (n == std::trunc(n) && std::abs(n) < 9007199254740992.0)
        return QString::number(qlonglong(n));
    n = significant(n);
    if (n == std::trunc(n) && std::abs(n) < 9007199254740992.0)
        return QString::number(qlonglong(n));
    const int exponent = int(std::floor(std::log10(std::abs(n))));
    if (exponent <= -15 || exponent >= 15) {
        QString text = QString::number(n, 'E', 14);
        const int e = text.indexOf(QLatin1Char('E'));
        QString mantissa = text.left(e);
        if (mantissa.contains(QLatin1Char('.'))) {
            while (mantissa.endsWith(QLatin1Char('0')))
                mantissa.chop(1);
            if (mantissa.endsWith(QLatin1Char('.')))
                mantissa.chop(1);
        }
        return mantissa + text.mid(e);
    }
    QString text = QString::number(n, 'f', std::max(0, 14 - exponent));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// Text read as a number where a number is wanted: the forms typing reads
// ("1,000", "50%", "$5", "2027-03-01"), in the locale the program runs in.
std::optional<double> numberInText(const QString &text)
{
    const std::optional<ZorTableRecTextNumber> number = zorTableRecNumberFromText(text, QLocale());
    if (!number)
        return std::nullopt;
    return number->value;
}

// Texts in the order of the locale's collation, case aside, as
// spreadsheets sort them ("été" before "f", "{" before "a"); equal only
// when they are the same text but for case.
int collate(const QString &a, const QString &b)
{
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return 0;
    static thread_local QCollator collator = [] {
        QCollator c{QLocale()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int order = collator.compare(a, b);
    if (order != 0)
        return order < 0 ? -1 : 1;
    const int fallback = a.compare(b, Qt::CaseInsensitive);
    return fallback < 0 ? -1 : 1;
}

class Evaluator
{
public:
    Evaluator(const QString &sheet, const ZorTableRecFormulaCells &cells)
        : m_sheet(sheet)
        , m_cells(cells)
        , m_numberBooleans(cells.booleansAreNumbers())
    {
    }

    Value evaluate(const Node &node)
    {
        Value value = evaluateNode(node);
        if (m_numberBooleans && value.kind == Value::Boolean)
            value.kind = Value::Number;
        return value;
    }

    Value evaluateNode(const Node &node)
    {
        switch (node.kind) {
        case Node::Number:
            return Value::ofNumber(node.number);
        case Node::Text:
            return Value::ofText(node.text);
        case Node::Boolean:
            return Value::ofBoolean(node.number != 0);
        case Node::Error:
            return Value::ofError(node.text);
        case Node::Empty:
            return Value();
        case Node::Reference:
            return reference(node);
        case Node::Negate: {
            const double n = number(scalar(evaluate(node.children.at(0))));
            return Value::ofNumber(node.count % 2 ? -n : n);
        }
        case Node::Percent: {
            double n = number(scalar(evaluate(node.children.at(0))));
            for (int i = 0; i < node.count && n != 0; ++i)
                n /= 100;
            return Value::ofNumber(n);
        }
        case Node::Binary:
            return binary(node);
        case Node::Call:
            return call(node);
        }
        throw NotComputed();
    }

    // A range where one value is wanted: its only cell.
    Value scalar(const Value &value)
    {
        if (value.kind != Value::Range)
            return value;
        if (value.cells.width() != 1 || value.cells.height() != 1)
            throw ErrorValue{kWrongValue};
        return cell(value.sheet, value.cells.top(), value.cells.left());
    }

private:
    Value reference(const Node &node)
    {
        QString sheet = m_sheet;
        if (!node.sheet.isEmpty()) {
            sheet = m_cells.sheetNamed(node.sheet);
            if (sheet.isEmpty())
                throw ErrorValue{kBadReference};
        }
        QRect cells = node.cells;
        if (cells.left() < 0) {
            cells.setLeft(0);
            cells.setRight(std::max(0, m_cells.columnCount(sheet) - 1));
        }
        if (cells.top() < 0) {
            cells.setTop(0);
            cells.setBottom(std::max(0, m_cells.rowCount(sheet) - 1));
        }
        Value value;
        value.kind = Value::Range;
        value.sheet = sheet;
        value.cells = cells;
        return value;
    }

    Value cell(const QString &sheet, int row, int column) const
    {
        if (row >= m_cells.rowCount(sheet) || column >= m_cells.columnCount(sheet))
            return Value();
        const std::optional<QVariant> value = m_cells.value(sheet, row, column);
        if (!value)
            throw NotComputed();
        return fromCell(*value);
    }

    // Every cell of a range that holds something, in reading order.
    void forEachCell(const Value &range, const std::function<void(const Value &)> &visit) const
    {
        const int bottom = std::min(range.cells.bottom(), m_cells.rowCount(range.sheet) - 1);
        const int right = std::min(range.cells.right(), m_cells.columnCount(range.sheet) - 1);
        if (bottom >= range.cells.top() && right >= range.cells.left()
            && !m_cells.mayRead(qint64(bottom - range.cells.top() + 1) * (right - range.cells.left() + 1)))
            throw NotComputed();
        for (int r = range.cells.top(); r <= bottom; ++r) {
            for (int c = range.cells.left(); c <= right; ++c) {
                const Value value = cell(range.sheet, r, c);
                if (value.kind != Value::Empty)
                    visit(value);
            }
        }
    }

    static double number(const Value &value)
    {
        switch (value.kind) {
        case Value::Empty:
            return 0;
        case Value::Number:
        case Value::Boolean:
            return value.number;
        case Value::Error:
            throw ErrorValue{value.text};
        case Value::Text: {
            const std::optional<double> n = numberInText(value.text);
            if (!n)
                throw ErrorValue{kWrongValue};
            return *n;
        }
        case Value::Range:
            break;
        }
        throw ErrorValue{kWrongValue};
    }

    static QString text(const Value &value)
    {
        switch (value.kind) {
        case Value::Number:
            return numberText(value.number);
        case Value::Boolean:
            return value.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case Value::Error:
            throw ErrorValue{value.text};
        default:
            return value.text;
        }
    }

    static bool logical(const Value &value)
    {
        if (value.kind == Value::Text) {
            if (value.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
                return true;
            if (value.text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
                return false;
            const std::optional<double> n = numberInText(value.text);
            if (!n)
                throw ErrorValue{kWrongValue};
            return *n != 0;
        }
        return number(value) != 0;
    }

    // Numbers < texts < booleans; an empty cell takes the other side's kind.
    static int compare(Value a, Value b)
    {
        if (a.kind == Value::Error)
            throw ErrorValue{a.text};
        if (b.kind == Value::Error)
            throw ErrorValue{b.text};
        const auto emptyAs = [](Value *empty, const Value &other) {
            if (empty->kind != Value::Empty)
                return;
            if (other.kind == Value::Text)
                *empty = Value::ofText(QString());
            else if (other.kind == Value::Boolean)
                *empty = Value::ofBoolean(false);
            else
                *empty = Value::ofNumber(0);
        };
        emptyAs(&a, b);
        emptyAs(&b, a);
        const auto rank = [](Value::Kind kind) { return kind == Value::Number ? 0 : kind == Value::Text ? 1 : 2; };
        if (rank(a.kind) != rank(b.kind))
            return rank(a.kind) < rank(b.kind) ? -1 : 1;
        if (a.kind == Value::Text)
            return collate(a.text, b.text);
        if (nearlyEqual(a.number, b.number))
            return 0;
        return a.number < b.number ? -1 : 1;
    }

    // A run of operators of one precedence, left to right.
    // A run of operators of one precedence, left to right: the first
    // error met is the value.
    Value binary(const Node &node)
    {
        Value left = scalar(evaluate(node.children.at(0)));
        for (int i = 0; i < node.ops.size(); ++i) {
            left = operate(node.ops.at(i), left, scalar(evaluate(node.children.at(size_t(i) + 1))));
            if (m_numberBooleans && left.kind == Value::Boolean)
                left.kind = Value::Number;
        }
        return left;
    }

    static Value operate(const QString &op, const Value &left, const Value &right)
    {
        if (op == QLatin1String("&"))
            return Value::ofText(text(left) + text(right));
        if (op == QLatin1String("=") || op == QLatin1String("<>") || op.startsWith(QLatin1Char('<'))
            || op.startsWith(QLatin1Char('>'))) {
            const int order = compare(left, right);
            if (op == QLatin1String("="))
                return Value::ofBoolean(order == 0);
            if (op == QLatin1String("<>"))
                return Value::ofBoolean(order != 0);
            if (op == QLatin1String("<"))
                return Value::ofBoolean(order < 0);
            if (op == QLatin1String(">"))
                return Value::ofBoolean(order > 0);
            if (op == QLatin1String("<="))
                return Value::ofBoolean(order <= 0);
            return Value::ofBoolean(order >= 0);
        }
        const double a = number(left);
        const double b = number(right);
        double result = 0;
        if (op == QLatin1String("+")) {
            result = cancelled(a + b, a, b);
        } else if (op == QLatin1String("-")) {
            result = cancelled(a - b, a, -b);
        } else if (op == QLatin1String("*")) {
            result = a * b;
        } else if (op == QLatin1String("/")) {
            if (b == 0)
                throw ErrorValue{kDivisionByZero};
            result = a / b;
        } else {
            if (a == 0 && b < 0)
                throw ErrorValue{kDivisionByZero};
            // An odd root of a negative number is negative: (-8)^(1/3) is -2.
            const double inverse = 1 / b;
            if (a < 0 && b != std::trunc(b) && std::abs(inverse - std::round(inverse)) < 1e-12
                && std::fmod(std::round(inverse), 2) != 0)
                result = -std::pow(-a, b);
            else
                result = std::pow(a, b);
        }
        if (!std::isfinite(result))
            throw ErrorValue{kBadNumber};
        return Value::ofNumber(result);
    }

    // The numbers of the arguments: in ranges only number cells count (an
    // error stops); typed arguments are read as numbers.
    QVector<double> numbers(const std::vector<Value> &arguments) const
    {
        QVector<double> out;
        for (const Value &argument : arguments) {
            if (argument.kind == Value::Range) {
                forEachCell(argument, [&out](const Value &value) {
                    if (value.kind == Value::Error)
                        throw ErrorValue{value.text};
                    if (value.kind == Value::Number)
                        out << value.number;
                });
            } else if (argument.kind == Value::Text) {
                // Text typed into the arguments, as LibreOffice takes it.
                throw ErrorValue{kWrongValue};
            } else if (argument.kind != Value::Empty) {
                out << number(argument);
            }
        }
        return out;
    }

    // What COUNT (numbers) or COUNTA (anything but an empty cell) counts:
    // an error is a value like another, counted by COUNTA, left out by
    // COUNT. Of a range COUNT counts the number cells; a lone argument,
    // a cell too, counts when it is a number, a boolean or, typed in the
    // formula, a number's text.
    int countOf(const Node &node, bool all)
    {
        int total = 0;
        for (const Node &child : node.children) {
            Value argument;
            try {
                argument = evaluate(child);
                if (argument.kind == Value::Range && argument.cells.width() == 1 && argument.cells.height() == 1) {
                    const Value single = scalar(argument);
                    if (all)
                        total += single.kind != Value::Empty ? 1 : 0;
                    else
                        total += single.kind == Value::Number || single.kind == Value::Boolean ? 1 : 0;
                    continue;
                }
            } catch (const ErrorValue &) {
                total += all ? 1 : 0;
                continue;
            }
            if (argument.kind == Value::Range) {
                forEachCell(argument, [&](const Value &value) {
                    if (all || value.kind == Value::Number)
                        ++total;
                });
            } else if (all) {
                total += child.kind != Node::Empty ? 1 : 0;
            } else if (argument.kind == Value::Number || argument.kind == Value::Boolean) {
                ++total;
            } else if (argument.kind == Value::Text) {
                total += numberInText(argument.text) ? 1 : 0;
            }
        }
        return total;
    }

    Value call(const Node &node)
    {
        const QString &name = node.text;
        const auto count = int(node.children.size());
        const auto need = [count](int least, int most) {
            if (count < least || count > most)
                throw NotComputed();
        };
        if (name == QLatin1String("IF")) {
            need(2, 3);
            const bool condition = logical(scalar(evaluate(node.children.at(0))));
            if (!condition && count < 3)
                return Value::ofBoolean(false);
            // The chosen argument itself, a reference too, as its reader
            // takes it: SUM(IF(…,A1:A3)) sums the range, AND ignores a
            // text cell chosen.
            const Node &chosen = node.children.at(condition ? 1 : 2);
            return chosen.kind == Node::Empty ? Value::ofNumber(0) : evaluate(chosen);
        }
        if (name == QLatin1String("COUNT") || name == QLatin1String("COUNTA")) {
            need(1, 255);
            return Value::ofNumber(countOf(node, name == QLatin1String("COUNTA")));
        }
        std::vector<Value> arguments;
        for (const Node &child : node.children)
            arguments.push_back(evaluate(child));
        if (name == QLatin1String("SUM") || name == QLatin1String("PRODUCT")) {
            need(1, 255);
            const bool product = name == QLatin1String("PRODUCT");
            const QVector<double> values = numbers(arguments);
            double result = product && !values.isEmpty() ? 1 : 0;
            for (const double v : values)
                result = product ? result * v : result + v;
            return Value::ofNumber(result);
        }
        if (name == QLatin1String("AVERAGE")) {
            need(1, 255);
            const QVector<double> values = numbers(arguments);
            if (values.isEmpty())
                throw ErrorValue{kDivisionByZero};
            double sum = 0;
            for (const double v : values)
                sum += v;
            return Value::ofNumber(sum / values.size());
        }
        if (name == QLatin1String("MIN") || name == QLatin1String("MAX")) {
            need(1, 255);
            const QVector<double> values = numbers(arguments);
            if (values.isEmpty())
                return Value::ofNumber(0);
            const bool least = name == QLatin1String("MIN");
            return Value::ofNumber(least ? *std::min_element(values.cbegin(), values.cend())
                                         : *std::max_element(values.cbegin(), values.cend()));
        }
        if (name == QLatin1String("AND") || name == QLatin1String("OR")) {
            need(1, 255);
            const bool all = name == QLatin1String("AND");
            int seen = 0;
            bool result = all;
            for (const Value &argument : arguments) {
                if (argument.kind == Value::Text)
                    throw ErrorValue{kWrongValue};
                const auto take = [&](bool v) {
                    ++seen;
                    result = all ? result && v : result || v;
                };
                if (argument.kind == Value::Range) {
                    forEachCell(argument, [&](const Value &value) {
                        if (value.kind == Value::Error)
                            throw ErrorValue{value.text};
                        if (value.kind == Value::Number || value.kind == Value::Boolean)
                            take(value.number != 0);
                    });
                } else {
                    take(logical(argument));
                }
            }
            if (seen == 0)
                throw ErrorValue{kWrongValue};
            return Value::ofBoolean(result);
        }
        if (name == QLatin1String("NOT")) {
            need(1, 1);
            return Value::ofBoolean(!logical(scalar(arguments.at(0))));
        }
        if (name == QLatin1String("ABS")) {
            need(1, 1);
            return Value::ofNumber(std::abs(number(scalar(arguments.at(0)))));
        }
        if (name == QLatin1String("ROUND") || name == QLatin1String("ROUNDUP") || name == QLatin1String("ROUNDDOWN")) {
            need(2, 2);
            const double value = number(scalar(arguments.at(0)));
            const double digits = std::trunc(number(scalar(arguments.at(1))));
            if (digits > 308)
                return Value::ofNumber(value);
            if (digits < -308)
                return Value::ofNumber(0);
            const double scale = std::pow(10.0, digits);
            // The scaled value at fifteen digits first: 2.675 is 267.5 there.
            const double scaled = significant(value * scale);
            double rounded = 0;
            if (name == QLatin1String("ROUND"))
                rounded = std::round(scaled);
            else if (name == QLatin1String("ROUNDUP"))
                rounded = scaled < 0 ? std::floor(scaled) : std::ceil(scaled);
            else
                rounded = std::trunc(scaled);
            return Value::ofNumber(rounded / scale);
        }
        // A function this evaluator does not know may still be one a
        // spreadsheet program knows.
        throw NotComputed();
    }

    QString m_sheet;
    const ZorTableRecFormulaCells &m_cells;
    const bool m_numberBooleans;
};

} // namespace

bool zorTableRecIsFormulaError(const QVariant &value)
{
    return value.userType() == QMetaType::QString && errorTexts().contains(value.toString());
}

std::optional<QVariant> zorTableRecEvaluateFormula(const QString &formula, const QString &sheet,
                                                   const ZorTableRecFormulaCells &cells)
{
    try {
        if (formula.size() > kMaxFormulaLength)
            throw NotComputed();
        const QVector<Token> tokens = tokenize(formula);
        const Node tree = Parser(tokens).parse();
        Evaluator evaluator(sheet, cells);
        Value value;
        try {
            value = evaluator.evaluate(tree);
            // A range as a result is an array, which this evaluator does not make.
            if (value.kind == Value::Range && (value.cells.width() != 1 || value.cells.height() != 1))
                throw NotComputed();
            value = evaluator.scalar(value);
        } catch (const ErrorValue &error) {
            value = Value::ofError(error.text);
        }
        switch (value.kind) {
        case Value::Empty:
            return QVariant(0.0);
        case Value::Number:
            return std::isfinite(value.number) ? QVariant(significant(value.number)) : QVariant(kBadNumber);
        case Value::Boolean:
            return QVariant(value.number != 0);
        case Value::Text:
        case Value::Error:
            // Never a null text: the empty text is a value too.
            return QVariant(value.text.isNull() ? QString(QLatin1String("")) : value.text);
        case Value::Range:
            break;
        }
    } catch (const NotComputed &) {
    }
    return std::nullopt;
}
