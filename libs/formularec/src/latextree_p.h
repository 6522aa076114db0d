#pragma once

#include "zorformularec_export.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

enum class LatexNodeKind : qint32 {
    Sequence,
    Literal,
    Text,
    Command,
    Fraction,
    Sqrt,
    Scripts,
    Group,
    LeftRight,
    Environment,
    CommandWithArgs,
};

struct LatexNode
{
    explicit LatexNode(LatexNodeKind k = LatexNodeKind::Sequence, QString t = QString())
        : kind(k), text(std::move(t)) {}

    LatexNodeKind kind;
    QString text;
    QVector<LatexNode> children;
    QVector<LatexNode> args;
    QVector<QVector<LatexNode>> rows;
    bool hasSup = false;
    bool hasSub = false;
    QSharedPointer<LatexNode> sup;
    QSharedPointer<LatexNode> sub;
};

struct LatexCursor
{
    QString text;
    int position = 0;
    // Nesting of the reader at this point; past the limit the rest is skipped
    // and `tooDeep` tells the converters to give up.
    int depth = 0;
    bool tooDeep = false;
};

// Separates the two delimiters of a LeftRight node's text.
constexpr QChar kLatexDelimiterSeparator = QChar(0x1F);

ZORFORMULAREC_TESTS_EXPORT LatexCursor FormulaPrepareLatex(QString latex);
ZORFORMULAREC_TESTS_EXPORT LatexNode parseLatexTree(LatexCursor &cursor);
ZORFORMULAREC_TESTS_EXPORT QString FormulaTidyLines(QString text);

QString joinPieces(const QStringList &pieces);
// A script's operand as the Typst and AsciiMath writers put it after "^" or
// "_": one letter or digit bare, anything else in parentheses.
QString scriptOperand(const QString &written);
bool isAlignLikeEnvironment(const QString &name);
// \xrightarrow and the other arrows over and under their labels.
bool isExtensibleArrow(const QString &name);
// Percent of the normal size for \big, \Bigl… ; 0 for other names.
int bigDelimiterSize(const QString &name);
// The one character for `symbol` struck through (≠ for =), or empty.
QString negatedSymbol(const QString &symbol);
// The character the typesetter draws for a symbol or large operator name; empty when it knows none.
QString typesetterSymbol(const QString &name);
// The character a one-symbol argument stands for ("=" or "\in"); empty for any other.
QString typesetterSymbolOf(const LatexNode &node);
QString nodePlainText(const LatexNode &node);

// The shared front end and tidy pass around one writer; empty text when the
// input is longer or nests deeper than the reader allows, or memory runs out.
QString convertLatexWith(const QString &latex, QString (*writer)(const LatexNode &));

// Whether a script base is of several parts (`{xyz}^k`, `\frac{1}{2}_0`),
// which a reader of Typst or AsciiMath would script only the last part of.
bool isCompoundScriptBase(const LatexNode &node);

// Writes a Scripts node's base, then "_" and the subscript, then "^" and the superscript.
QString writeScripts(const LatexNode &node, QString (*writer)(const LatexNode &));

// Splits a LeftRight node's text into its two delimiters (both empty without \right).
void splitLeftRightDelimiters(const QString &text, QString &left, QString &right);
