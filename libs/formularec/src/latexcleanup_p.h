#pragma once

#include "zorformularec_export.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Nesting the recursive readers of this library follow at most; deeper input
// is refused instead of running the stack out.
constexpr int kLatexMaxNesting = 200;

enum class LatexTokenKind : qint32 {
    ControlWord,
    ControlSymbol,
    GroupOpen,
    GroupClose,
    Whitespace,
    LineBreak,
    Comment,
    VerbatimText,
    Character,
};

struct LatexToken
{
    LatexTokenKind kind = LatexTokenKind::Character;
    QString text;
};

enum LatexArgumentMode : qint32 {
    MathArgument = 0,
    TextArgument = 1,
    RawArgument = 2,
    VerbatimArgument = 3,
};

struct LatexCommandSpec
{
    QVector<int> arguments;
    QVector<int> optionalArguments;
    bool starred = false;
};

class ZORFORMULAREC_TESTS_EXPORT LatexLexer
{
public:
    static QVector<LatexToken> tokenize(const QString &latex);
    static bool isControlWordLetter(QChar c);
};

class ZORFORMULAREC_TESTS_EXPORT LatexCommandMetadata
{
public:
    static bool find(const QString &name, LatexCommandSpec &spec);
};

class ZORFORMULAREC_TESTS_EXPORT LatexWhitespaceNormalizer
{
public:
    static QString normalize(const QString &latex);
};

// The text of \text{...} split at its unescaped "$": text and math pieces
// by turns, text first (`\text{$i$ odd}` gives "", "i", " odd"). Empty when
// the text holds no "$"; an even count of pieces means one "$" is unpaired.
QStringList splitTextAndMath(const QString &text);
