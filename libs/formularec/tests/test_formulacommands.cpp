// Every command and environment the typesetter takes, each in a small
// formula from its own tables, through every conversion; each output read
// back by the program a user pastes it into: the Typst compiler and
// asciimath2tex (third_party/npm), pandoc for Word math and MathML. The read
// LaTeX is typeset again and its structure (fractions, scripts, accents and
// where they sit, delimiters, negation, matrix shape) compared with the
// original's. Commands a target has no form for are listed in kNoForm, the
// fallback docs/components.md names.
#include "mathml/zorlatex2mathml.h"
#include "tex/texparser_p.h"
#include "zorformulatext.h"
#include "zortesttime.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using tex::AtomKind;
using tex::AtomPtr;

enum Target { Typst, AsciiMath, Word, MathML };

struct NoForm
{
    Target target;
    const char *command;
};

// Commands with no form of their own in a target; what they become instead
// is listed in docs/components.md. Their output must still be read without error
// and hold no command name.
const NoForm kNoForm[] = {
    {AsciiMath, "\\binom"}, {AsciiMath, "\\dbinom"}, {AsciiMath, "\\tbinom"},
    {AsciiMath, "\\boxed"}, {AsciiMath, "\\colorbox"},
    {AsciiMath, "\\phantom"}, {AsciiMath, "\\vphantom"}, {AsciiMath, "\\hphantom"},
    {AsciiMath, "\\&"},
    {AsciiMath, "\\choose"}, {AsciiMath, "\\atop"}, {AsciiMath, "\\mathstrut"}, {AsciiMath, "\\genfrac"},
};

// What pandoc 2.17 does not read back from Word math or MathML, although
// the output holds it (each is checked in the output itself in
// test_formulaconversions): strikes, phantoms, a brace or arc under a
// formula (read with the formula over it).
const NoForm kReaderLimits[] = {
    {Word, "\\cancel"}, {MathML, "\\cancel"},
    {Word, "\\phantom"}, {Word, "\\vphantom"}, {Word, "\\hphantom"}, {Word, "\\smash"},
    {MathML, "\\vphantom"}, {MathML, "\\hphantom"}, {MathML, "\\smash"},
    {Word, "\\underbrace"}, {Word, "\\underparen"}, {Word, "\\underarc"},
    // asciimath2tex reads an upright word that names a function as that
    // function (`sin` as \\sin): the same letters, upright.
    {AsciiMath, "\\rm"},
};

enum Typesetter { Refused = 4 };

struct Outstanding
{
    const char *source;
    int target; // a Target, or Refused for every target
    const char *why;
};

// Formulas of the corpora that a target does not give back yet, each with
// why: the row is skipped with that reason, so it is seen, not hidden.
const Outstanding kOutstanding[] = {
    {"math_tests[1])", Refused, "\\hspace{-0.2} has no unit: matplotlib's own form, an error in LaTeX"},
    {"math_tests[9])", Refused, "\\hspace{ 0.5 } has no unit: matplotlib's own form, an error in LaTeX"},
    {"math_tests[72])", Refused, "\\hspace{-0.2} has no unit: matplotlib's own form, an error in LaTeX"},
    {"math_tests[69])", Refused, "\\AA is a text accent, which LaTeX refuses in math"},
    {"mmltt19)", AsciiMath, "asciimath2tex reads ... as \\ldots"},
    {"math_tests[81])", Word, "pandoc 2.17 reads scripts on a \\left...\\right group as scripts on its closing bracket"},
    {"math_tests[81])", MathML, "pandoc 2.17 reads scripts on a \\left...\\right group as scripts on its closing bracket"},
};

// The reason the row is outstanding for `target`, or nothing.
QString outstanding(const QString &rowName, int target)
{
    for (const Outstanding &entry : kOutstanding) {
        if ((entry.target == target || entry.target == Refused) && rowName.endsWith(QLatin1String(entry.source)))
            return QString::fromUtf8(entry.why);
    }
    return QString();
}

bool pandocCannotRead(Target target, const QString &command)
{
    for (const NoForm &entry : kReaderLimits) {
        if (entry.target == target && command == QLatin1String(entry.command))
            return true;
    }
    return false;
}

bool hasNoForm(Target target, const QString &command)
{
    for (const NoForm &entry : kNoForm) {
        if (entry.target == target && command == QLatin1String(entry.command))
            return true;
    }
    return false;
}

QString hex(char32_t c)
{
    return QString::number(uint(c), 16);
}

// A letter of a math alphabet back to its plain letter: readers write
// alphabets their own way, and the alphabet commands are checked apart.
char32_t plainLetter(char32_t c)
{
    static const QHash<char32_t, char32_t> map = [] {
        QHash<char32_t, char32_t> m;
        const tex::MathAlphabet alphabets[] = {tex::MathAlphabet::Italic, tex::MathAlphabet::Bold,
                                               tex::MathAlphabet::BoldItalic, tex::MathAlphabet::DoubleStruck,
                                               tex::MathAlphabet::Script, tex::MathAlphabet::Fraktur,
                                               tex::MathAlphabet::SansSerif, tex::MathAlphabet::Monospace};
        for (tex::MathAlphabet a : alphabets) {
            for (char32_t base = 0x20; base < 0x400; ++base) {
                const char32_t mapped = tex::mapToAlphabet(base, a);
                if (mapped != base && !m.contains(mapped))
                    m.insert(mapped, base);
            }
        }
        return m;
    }();
    // Italic capital Greek and the double-struck italic letters of \exponentialE and its like.
    if (c >= 0x1D6E2 && c <= 0x1D6FA)
        return 0x391 + (c - 0x1D6E2);
    if (c == 0x1D6A4 || c == 0x1D6A5)
        return c == 0x1D6A4 ? 0x131 : 0x237; // dotless i and j
    static const QHash<char32_t, char32_t> doubleStruck = {{0x2145, 'D'}, {0x2146, 'd'}, {0x2147, 'e'}, {0x2148, 'i'},
                                                            {0x2149, 'j'}};
    return doubleStruck.value(c, map.value(c, c));
}

// The same symbol under the names readers give it.
char32_t sameSymbol(char32_t c)
{
    switch (c) {
    case '-': return 0x2212;
    case '*': return 0x2217;
    case 0x2223: return '|'; // \mid
    case 0x2016: return 0x2225; // \| and \parallel
    case 0x3C: return 0x27E8;
    case 0x3E: return 0x27E9;
    case 0x2329: return 0x27E8;
    case 0x232A: return 0x27E9;
    case 0x20D7: return 0x2192;
    case 0x20D6: return 0x2190;
    case 0x20E1: return 0x2194;
    case 0x2C6: return 0x302;
    case '^': return 0x302;
    case 0x2DC: return 0x303;
    case '~': return 0x303;
    case 0xAF: return 0x304;
    case 0x2D9: return 0x307;
    case 0xA8: return 0x308;
    case 0xB4: return 0x301;
    case '`': return 0x300;
    case 0x2D8: return 0x306;
    case 0x2C7: return 0x30C;
    case 0x2DA: return 0x30A;
    case 0x2300: return 0x2205; // \varnothing and \emptyset
    case 0xB7: return 0x22C5; // \cdotp and \cdot
    default: return c;
    }
}

// The structure of a typeset formula as text.
class Shape
{
public:
    // `wordsAsLetters` for readers that write an operator name as its letters.
    static QString of(const AtomPtr &atom, bool wordsAsLetters = false)
    {
        Shape shape;
        shape.m_wordsAsLetters = wordsAsLetters;
        shape.add(atom);
        return shape.m_out;
    }

private:
    void symbol(char32_t c)
    {
        c = sameSymbol(plainLetter(c));
        // A negated relation is the relation struck through.
        const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D);
        if (decomposed.size() == 2 && decomposed.at(1) == QChar(0x338)) {
            m_out += QStringLiteral("not{") + decomposed.at(0) + QLatin1Char('}');
            return;
        }
        if (c == '|' && m_out.endsWith(QLatin1Char('|'))) {
            // Two bars are a double bar.
            m_out.chop(1);
            c = 0x2225;
        }
        if (c != 0)
            m_out += QString::fromUcs4(&c, 1);
    }
    void list(const tex::AtomList &atoms)
    {
        for (const AtomPtr &atom : atoms)
            add(atom);
    }
    void scripts(const AtomPtr &atom)
    {
        if (atom->kind == AtomKind::Stack && atom->flags == 1) {
            m_out += QStringLiteral("not{");
            add(atom->first);
            m_out += QLatin1Char('}');
            return;
        }
        if (atom->kind == AtomKind::Stack && atom->flags == 2) {
            m_out += QStringLiteral("cancel{");
            add(atom->first);
            m_out += QLatin1Char('}');
            return;
        }
        if (const AtomPtr mark = atom->third ? nullptr : single(atom->second); mark && isMark(mark->codePoint)) {
            // A mark set over its base is that accent.
            add(std::make_shared<tex::Atom>(accentOf(atom->first, mark->codePoint)));
            return;
        }
        if (const AtomPtr mark = atom->third ? nullptr : single(atom->second); mark && (mark->codePoint == 0x23DC || mark->codePoint == 0x23DE)) {
            // An arc or brace set over its base is that decoration.
            m_out += QStringLiteral("over%1%2{").arg(mark->codePoint == 0x23DC ? 3 : 1).arg(hex(mark->codePoint));
            add(atom->first);
            m_out += QLatin1Char('}');
            return;
        }
        if (const AtomPtr mark = atom->second ? nullptr : single(atom->third);
            mark && (mark->codePoint == 0x23DD || mark->codePoint == 0x23DF || mark->codePoint == 0x2190 || mark->codePoint == 0x2192)) {
            // An arc, brace or arrow set under its base is that decoration.
            const int kind = mark->codePoint == 0x23DD ? 3 : mark->codePoint == 0x23DF ? 1 : 2;
            m_out += QStringLiteral("under%1%2{").arg(kind).arg(hex(mark->codePoint));
            add(atom->first);
            m_out += QLatin1Char('}');
            return;
        }
        if (const AtomPtr degree = atom->third ? nullptr : single(atom->second);
            degree && degree->codePoint == 0x2218 && !unwrappedNonEmpty(atom->first)) {
            // A ring raised on nothing is the degree sign.
            symbol(0xB0);
            return;
        }
        if (atom->kind == AtomKind::Scripts && !unwrappedNonEmpty(atom->second) && !unwrappedNonEmpty(atom->third)) {
            // Empty scripts are none: pandoc writes an operator of Word math without limits as "\\int_{}^{}".
            add(atom->first);
            return;
        }
        const AtomPtr inner = unwrapped(atom->first);
        const bool innerStack = inner && (inner->kind == AtomKind::Stack || inner->kind == AtomKind::Scripts) && inner->flags == 0;
        if (innerStack && ((atom->third && !atom->second && inner->second && !inner->third)
                           || (atom->second && !atom->third && inner->third && !inner->second))) {
            // A label under a stack with a label over it, or over one with a label under it: one stack.
            tex::Atom merged = *inner;
            (atom->third ? merged.third : merged.second) = atom->third ? atom->third : atom->second;
            add(std::make_shared<tex::Atom>(merged));
            return;
        }
        m_out += QStringLiteral("scripts{");
        add(atom->first);
        m_out += QStringLiteral("}_{");
        add(atom->third);
        m_out += QStringLiteral("}^{");
        add(atom->second);
        m_out += QLatin1Char('}');
    }
    void add(const AtomPtr &atom)
    {
        if (!atom)
            return;
        switch (atom->kind) {
        case AtomKind::Symbol:
        case AtomKind::LargeOp:
        case AtomKind::Middle:
            symbol(atom->codePoint);
            break;
        case AtomKind::Text:
        case AtomKind::Function:
            // An empty text draws nothing, as an empty group.
            if (atom->text.isEmpty())
                break;
            if (atom->text.size() == 1 && !atom->text.at(0).isLetterOrNumber()) {
                // A quoted sign is that sign.
                symbol(atom->text.at(0).unicode());
                break;
            }
            if (m_wordsAsLetters)
                m_out += QString(atom->text).remove(QRegularExpression(QStringLiteral("[\\s\\x{2009}]")));
            else
                m_out += QStringLiteral("word{") + QString(atom->text).remove(QRegularExpression(QStringLiteral("[\\s\\x{2009}]")))
                    + QLatin1Char('}');
            break;
        case AtomKind::List:
        case AtomKind::Color:
        case AtomKind::Tag:
            list(atom->list);
            if (atom->kind == AtomKind::Tag)
                m_out += m_wordsAsLetters ? atom->text : QStringLiteral("word{") + atom->text + QLatin1Char('}');
            break;
        case AtomKind::LineBreak:
            m_out += QStringLiteral("\\\\");
            break;
        case AtomKind::Style:
        case AtomKind::Space:
            break;
        case AtomKind::Fraction:
            symbol(atom->left);
            // pandoc reads a fraction without a rule as one with it; the writers' rule is checked apart.
            m_out += atom->rule || m_wordsAsLetters ? QStringLiteral("frac{") : QStringLiteral("stack{");
            add(atom->first);
            m_out += QStringLiteral("}{");
            add(atom->second);
            m_out += QLatin1Char('}');
            symbol(atom->right);
            break;
        case AtomKind::Radical:
            m_out += QStringLiteral("root{");
            add(atom->second);
            m_out += QStringLiteral("}{");
            add(atom->first);
            m_out += QLatin1Char('}');
            break;
        case AtomKind::Scripts:
        case AtomKind::Stack:
            scripts(atom);
            break;
        case AtomKind::Fenced:
            symbol(atom->left);
            list(atom->list);
            symbol(atom->right);
            break;
        case AtomKind::BigDelim:
            // Sizes are checked on the outputs themselves; readers drop them.
            symbol(atom->codePoint);
            break;
        case AtomKind::Accent:
            if (atom->codePoint == 0x304) {
                // A bar accent is read as an overline.
                m_out += QStringLiteral("over00{");
                add(atom->first);
                m_out += QLatin1Char('}');
                break;
            }
            m_out += QStringLiteral("accent") + hex(sameSymbol(atom->codePoint)) + QLatin1Char('{');
            add(atom->first);
            m_out += QLatin1Char('}');
            break;
        case AtomKind::OverUnder:
            m_out += (atom->above ? QStringLiteral("over") : QStringLiteral("under"))
                + QString::number(int(atom->overUnder)) + hex(atom->codePoint) + QLatin1Char('{');
            add(atom->first);
            m_out += QLatin1Char('}');
            break;
        case AtomKind::Array: {
            if (!atom->rows.empty() && atom->rows.front().size() == 1) {
                // One column of lines is the same as lines, in its brackets if it has them
                // ("\\left[\\begin{matrix}" reads back as "\\begin{bmatrix}").
                symbol(atom->left);
                for (size_t i = 0; i < atom->rows.size(); ++i) {
                    if (i > 0)
                        m_out += QStringLiteral("\\\\");
                    for (const AtomPtr &cell : atom->rows[i])
                        add(cell);
                }
                symbol(atom->right);
                break;
            }
            symbol(atom->left);
            const size_t columns = atom->rows.empty() ? 0 : atom->rows.front().size();
            m_out += QStringLiteral("array%1x%2{").arg(atom->rows.size()).arg(columns);
            for (const auto &row : atom->rows) {
                for (const AtomPtr &cell : row) {
                    add(cell);
                    m_out += QLatin1Char('&');
                }
            }
            m_out += QLatin1Char('}');
            symbol(atom->right);
            break;
        }
        case AtomKind::Boxed:
            m_out += QStringLiteral("box{");
            list(atom->list);
            m_out += QLatin1Char('}');
            break;
        case AtomKind::Phantom:
            if (atom->text == QLatin1String("smash"))
                list(atom->list);
            else
                m_out += QStringLiteral("phantom");
            break;
        }
    }

    static bool unwrappedNonEmpty(const AtomPtr &atom)
    {
        const AtomPtr one = unwrapped(atom);
        return one && !(one->kind == AtomKind::List && one->list.empty());
    }
    static AtomPtr unwrapped(AtomPtr atom)
    {
        while (atom && atom->kind == AtomKind::List && atom->list.size() == 1 && atom->cls == tex::AtomClass::Ord)
            atom = atom->list.front();
        return atom;
    }
    // The one symbol of an atom, through groups around it.
    static AtomPtr single(const AtomPtr &atom)
    {
        const AtomPtr one = unwrapped(atom);
        return one && one->kind == AtomKind::Symbol ? one : nullptr;
    }
    // The accent a spacing mark stands for; pandoc reads a tilde as \sim.
    static char32_t markOf(char32_t c)
    {
        return c == 0x223C ? char32_t(0x303) : sameSymbol(c);
    }
    static bool isMark(char32_t c)
    {
        const char32_t mark = markOf(c);
        return (mark >= 0x300 && mark <= 0x36F) || mark == 0x20DB || mark == 0x20DC || mark == 0x2190 || mark == 0x2192
            || mark == 0x2194;
    }
    static tex::Atom accentOf(const AtomPtr &base, char32_t mark)
    {
        tex::Atom accent(AtomKind::Accent);
        accent.codePoint = markOf(mark);
        accent.first = base;
        return accent;
    }

    QString m_out;
    bool m_wordsAsLetters = false;
};

// LaTeX a reader wrote, with the spacing and font commands our typesetter
// has no use for taken out.
QString readerLatex(QString latex)
{
    latex.remove(QRegularExpression(QStringLiteral("\\\\mspace\\{[^}]*\\}")));
    // pandoc ends an invisible right delimiter from Word with a stray backslash
    // (a "\_" after one is an underscore).
    latex.replace(QRegularExpression(QStringLiteral("\\\\right\\.\\\\(?![A-Za-z_])")), QStringLiteral("\\right."));
    // asciimath2tex passes # and $ through as the characters they are.
    latex.replace(QRegularExpression(QStringLiteral("(?<!\\\\)([#$])")), QStringLiteral("\\\\1"));
    latex.replace(QRegularExpression(QStringLiteral("\\\\operatorname\\{([^}]*)\\}")), QStringLiteral("\\text{\\1}"));
    latex.replace(QRegularExpression(QStringLiteral("\\\\mathrm\\{([^}]*)\\}")), QStringLiteral("\\text{\\1}"));
    return latex.trimmed();
}

QString npmModules()
{
    return QStringLiteral(ZORBEL_NPM_MODULES);
}

QJsonArray runNodeReader(const QString &script, const QString &package, const QStringList &inputs, QString &why)
{
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) {
        why = QStringLiteral("node is not installed (scripts/install-deps.sh installs it)");
        return {};
    }
    if (!QFileInfo::exists(npmModules() + QLatin1Char('/') + package)) {
        why = package + QStringLiteral(" is not in third_party/npm (run scripts/install-deps.sh)");
        return {};
    }
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), npmModules());
    node.setProcessEnvironment(env);
    node.start(QStringLiteral("node"), {QStringLiteral(ZORBEL_READERS_DIR "/") + script});
    node.write(QJsonDocument(QJsonArray::fromStringList(inputs)).toJson());
    node.closeWriteChannel();
    if (!node.waitForFinished(zorTestCeiling(300000)) || node.exitCode() != 0) {
        why = QString::fromUtf8(node.readAllStandardError());
        return {};
    }
    const QJsonArray out = QJsonDocument::fromJson(node.readAllStandardOutput()).array();
    if (out.size() != inputs.size())
        why = QStringLiteral("the reader answered %1 results for %2 formulas").arg(out.size()).arg(inputs.size());
    return out;
}

// pandoc's LaTeX for each display formula of a document.
QStringList pandocFormulas(const QString &path, const QString &format, QString &why)
{
    QProcess pandoc;
    pandoc.start(QStringLiteral("pandoc"), {QStringLiteral("-f"), format, QStringLiteral("-t"), QStringLiteral("latex"), path});
    if (!pandoc.waitForStarted(zorTestCeiling(30000))) {
        why = QStringLiteral("pandoc is not installed (scripts/install-deps.sh installs it)");
        return {};
    }
    pandoc.waitForFinished(zorTestCeiling(120000));
    QStringList formulas;
    const QString latex = QString::fromUtf8(pandoc.readAllStandardOutput());
    const QRegularExpression display(QStringLiteral("\\\\\\[(.*?)\\\\\\]"), QRegularExpression::DotMatchesEverythingOption);
    for (auto it = display.globalMatch(latex); it.hasNext();)
        formulas << it.next().captured(1);
    return formulas;
}

// The letters of a command name as a reader shows them one by one.
bool showsCommandName(const QString &command, const QString &read)
{
    QString name = command.mid(command.startsWith(QLatin1String("\\left")) ? 5 : 1);
    name.remove(QLatin1Char('*'));
    if (name.size() < 2 || !std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetter(); }))
        return false;
    QString letters = read;
    letters.remove(QRegularExpression(QStringLiteral("\\\\[A-Za-z]+|[^A-Za-z]")));
    return letters.contains(name);
}

} // namespace

class TestFormulaCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void typesetterTakesEveryCommand_data() { addSamples(); }
    void typesetterTakesEveryCommand();
    void typstCompilesTheSameFormula_data() { addSamples(); }
    void typstCompilesTheSameFormula();
    void asciiMathReadsBackTheSameFormula_data() { addSamples(); }
    void asciiMathReadsBackTheSameFormula();
    void wordReadsBackTheSameFormula_data() { addSamples(); }
    void wordReadsBackTheSameFormula();
    void mathMLReadsBackTheSameFormula_data() { addSamples(); }
    void mathMLReadsBackTheSameFormula();
    void cleanupTestCase();

private:
    void addSamples();
    void compareShape(Target target, int row, const QString &read);

    std::vector<tex::CommandSample> m_samples;
    QStringList m_typst;
    QStringList m_ascii;
    QStringList m_omml;
    QStringList m_mathml;
    QJsonArray m_typstRead;
    QString m_typstMissing;
    QJsonArray m_asciiRead;
    QString m_asciiMissing;
    QStringList m_wordRead;
    QStringList m_mathmlRead;
    QString m_pandocMissing;
    QMap<QString, int> m_failures;
};

void TestFormulaCommands::addSamples()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(m_samples.size()); ++i)
        QTest::newRow(qPrintable(m_samples[i].command)) << i;
}

// Formulas other programs wrote, with their sources, read through every
// target like the command samples.
std::vector<tex::CommandSample> outsideFormulas(const QString &fileName)
{
    std::vector<tex::CommandSample> formulas;
    QFile file(QStringLiteral(ZORBEL_TEST_DATA_DIR "/") + fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return formulas;
    const QString prefix = QFileInfo(fileName).baseName().section(QLatin1Char('_'), 0, 0);
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const int tab = line.indexOf(QLatin1Char('\t'));
        if (line.startsWith(QLatin1Char('#')) || tab < 0)
            continue;
        const QString source = line.left(tab);
        formulas.push_back({QStringLiteral("%1 %2 (%3)").arg(prefix).arg(formulas.size() + 1).arg(source.section(QLatin1Char(','), -1).trimmed()),
                            line.mid(tab + 1)});
    }
    return formulas;
}

void TestFormulaCommands::initTestCase()
{
    m_samples = tex::commandSamples();
    QVERIFY(m_samples.size() > 300);
    const std::vector<tex::CommandSample> outside = outsideFormulas(QStringLiteral("outside_formulas.tsv"));
    QVERIFY(outside.size() >= 30);
    m_samples.insert(m_samples.end(), outside.begin(), outside.end());
    const std::vector<tex::CommandSample> matplotlib = outsideFormulas(QStringLiteral("matplotlib_formulas.tsv"));
    QVERIFY(matplotlib.size() >= 90);
    m_samples.insert(m_samples.end(), matplotlib.begin(), matplotlib.end());
    QStringList omml;
    QString html;
    for (const tex::CommandSample &sample : m_samples) {
        m_typst << FormulaLatexToTypst(sample.formula);
        m_ascii << FormulaLatexToAsciiMath(sample.formula);
        const QString mathml = Latex2MathML(sample.formula, QStringLiteral("block"));
        m_mathml << mathml;
        m_omml << MathML2OMML(mathml);
        // A formula without Word math fails its own row; a stand-in keeps
        // the others in their paragraphs.
        omml << (m_omml.last().isEmpty() ? MathML2OMML(Latex2MathML(QStringLiteral("?"), QStringLiteral("block")))
                                         : m_omml.last());
        html += QStringLiteral("<p>") + (mathml.isEmpty() ? QStringLiteral("<math display=\"block\"><mi>?</mi></math>") : mathml)
            + QStringLiteral("</p>\n");
    }
    m_typstRead = runNodeReader(QStringLiteral("typst_read.js"), QStringLiteral("@myriaddreamin/typst-ts-node-compiler"),
                                m_typst, m_typstMissing);
    m_asciiRead = runNodeReader(QStringLiteral("asciimath_read.js"), QStringLiteral("asciimath2tex"), m_ascii, m_asciiMissing);

    QTemporaryDir dir;
    const QString docx = dir.filePath(QStringLiteral("commands.docx"));
    QVERIFY(OMML2Docx(omml, docx));
    const QString htmlPath = dir.filePath(QStringLiteral("commands.html"));
    QFile file(htmlPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<html><body>\n%1</body></html>\n").arg(html).toUtf8());
    file.close();
    m_wordRead = pandocFormulas(docx, QStringLiteral("docx"), m_pandocMissing);
    m_mathmlRead = pandocFormulas(htmlPath, QStringLiteral("html"), m_pandocMissing);
    if (m_pandocMissing.isEmpty()) {
        QCOMPARE(m_wordRead.size(), int(m_samples.size()));
        QCOMPARE(m_mathmlRead.size(), int(m_samples.size()));
    }
}

// How many commands fail per target, so a change is seen as a count.
void TestFormulaCommands::cleanupTestCase()
{
    for (auto it = m_failures.cbegin(); it != m_failures.cend(); ++it)
        qInfo("%s: %d of %d commands fail", qPrintable(it.key()), it.value(), int(m_samples.size()));
}

void TestFormulaCommands::typesetterTakesEveryCommand()
{
    QFETCH(int, row);
    if (const QString why = outstanding(m_samples[row].command, Refused); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QString &formula = m_samples[row].formula;
    const bool ok = tex::parseMath(formula) != nullptr;
    if (!ok)
        ++m_failures[QStringLiteral("typesetter")];
    QVERIFY2(ok, qPrintable(formula));
}

void TestFormulaCommands::compareShape(Target target, int row, const QString &read)
{
    static const char *const names[] = {"Typst", "AsciiMath", "Word", "MathML"};
    const QString &command = m_samples[row].command;
    const QString &formula = m_samples[row].formula;
    const AtomPtr original = tex::parseMath(formula);
    QVERIFY2(original, qPrintable(formula));
    const AtomPtr back = tex::parseMath(readerLatex(read));
    const bool named = showsCommandName(command, read) && !showsCommandName(command, Shape::of(original));
    // pandoc writes operator names as letters and reads fractions without a
    // rule as with one; the writers keep both, checked in the outputs.
    const bool pandoc = target == Word || target == MathML;
    const QString shape = back ? Shape::of(back, pandoc) : QString();
    const QString expected = Shape::of(original, pandoc);
    // A listed fallback or what pandoc cannot read still keeps its negation;
    // a formula from outside is held to what the commands in it have.
    QStringList commands = {command};
    for (auto it = QRegularExpression(QStringLiteral("\\\\[A-Za-z]+")).globalMatch(formula); it.hasNext();)
        commands << it.next().captured(0);
    const bool whole = std::none_of(commands.cbegin(), commands.cend(), [target](const QString &name) {
        return hasNoForm(target, name) || pandocCannotRead(target, name);
    });
    const bool same = whole ? shape == expected : expected.count(QStringLiteral("not{")) == shape.count(QStringLiteral("not{"));
    if (named || (target == AsciiMath && !back) || !same)
        ++m_failures[QLatin1String(names[target])];
    QVERIFY2(!named, qPrintable(QStringLiteral("%1 read back as %2").arg(formula, read)));
    if (target == AsciiMath)
        QVERIFY2(back, qPrintable(QStringLiteral("%1 read back as %2, which does not typeset").arg(formula, read)));
    QVERIFY2(same, qPrintable(QStringLiteral("%1 read back as %2: %3 for %4").arg(formula, read, shape, expected)));
}

void TestFormulaCommands::typstCompilesTheSameFormula()
{
    QFETCH(int, row);
    if (const QString why = outstanding(m_samples[row].command, Typst); !why.isEmpty())
        QSKIP(qPrintable(why));
    if (!m_typstMissing.isEmpty())
        QSKIP(qPrintable(m_typstMissing));
    const QString &formula = m_samples[row].formula;
    const AtomPtr original = tex::parseMath(formula);
    QVERIFY2(original, qPrintable(formula));
    const QJsonObject read = m_typstRead.at(row).toObject();
    const QString repr = read.value(QStringLiteral("repr")).toString();
    const bool compiled = read.value(QStringLiteral("ok")).toBool();
    // Each symbol and each structure of the LaTeX shows in the compiled
    // formula; no command name does.
    QStringList missing;
    std::function<void(const AtomPtr &)> expect = [&](const AtomPtr &atom) {
        if (!atom)
            return;
        const auto needs = [&](const QString &part) {
            if (!repr.contains(part))
                missing << part;
        };
        const auto symbol = [&](char32_t drawn) {
            const char32_t c = plainLetter(drawn);
            // Typst writes primes as their count.
            if (repr.contains(QString::fromUcs4(&drawn, 1)) || (drawn == 0x2032 && repr.contains(QStringLiteral("primes("))))
                return;
            if (c > 0x7F || QStringLiteral("|/").contains(QChar(ushort(c))))
                needs(QString::fromUcs4(&c, 1));
        };
        switch (atom->kind) {
        case AtomKind::Symbol:
        case AtomKind::LargeOp:
            symbol(atom->codePoint);
            break;
        case AtomKind::Fraction:
            // Two rows without a rule or delimiters are a matrix without delimiters in Typst.
            needs(atom->rule ? QStringLiteral("frac(") : atom->left ? QStringLiteral("binom(") : QStringLiteral("mat("));
            break;
        case AtomKind::Radical:
            needs(QStringLiteral("root("));
            break;
        case AtomKind::Scripts:
            // A brace's label is the brace's own annotation in Typst.
            needs(atom->first && tex::takesScriptsAsLimits(*atom->first) && atom->first->overUnder == tex::OverUnderKind::Brace
                      ? QStringLiteral("annotation:")
                      : QStringLiteral("attach("));
            if (atom->first && atom->first->limitsForced)
                needs(QStringLiteral("limits("));
            break;
        case AtomKind::Stack:
            if (atom->flags == 0) {
                // An arrow over its labels stretches to them; other stacks set marks above and below.
                needs(atom->wide ? QStringLiteral("stretch(") : QStringLiteral("limits("));
                symbol(atom->first && atom->first->kind == AtomKind::Symbol ? atom->first->codePoint : 0);
            } else if (atom->flags == 2) {
                needs(QStringLiteral("cancel("));
            }
            break;
        case AtomKind::Accent: {
            needs(QStringLiteral("accent("));
            const char32_t mark = sameSymbol(atom->codePoint);
            needs(QStringLiteral("\\u{") + hex(mark == 0x2192 ? 0x20D7 : mark == 0x2190 ? 0x20D6 : mark == 0x2194 ? 0x20E1 : mark)
                  + QLatin1Char('}'));
            break;
        }
        case AtomKind::OverUnder: {
            static const char *const kinds[] = {"line(", "brace(", "", "paren("};
            if (atom->overUnder == tex::OverUnderKind::Arrow)
                symbol(atom->codePoint);
            else
                needs((atom->above ? QStringLiteral("over") : QStringLiteral("under")) + QLatin1String(kinds[int(atom->overUnder)]));
            break;
        }
        case AtomKind::BigDelim:
            needs(QStringLiteral("size:"));
            symbol(atom->codePoint);
            break;
        case AtomKind::Array:
            if (atom->text.endsWith(QLatin1String("matrix")) || atom->text == QLatin1String("array"))
                needs(QStringLiteral("mat("));
            else if (atom->text.endsWith(QLatin1String("cases")))
                needs(QStringLiteral("cases("));
            break;
        case AtomKind::Boxed:
            needs(QStringLiteral("box("));
            break;
        case AtomKind::Function:
        case AtomKind::Text:
            needs(QString(atom->text).replace(QChar(0x2009), QLatin1Char(' ')).split(QLatin1Char(' ')).first());
            break;
        default:
            break;
        }
        for (const AtomPtr &child : atom->list)
            expect(child);
        for (const AtomPtr &child : {atom->first, atom->second, atom->third})
            expect(child);
        for (const auto &cells : atom->rows) {
            for (const AtomPtr &cell : cells)
                expect(cell);
        }
    };
    if (compiled)
        expect(original);
    // Typst's repr names its own functions; what the formula shows is in brackets.
    QString shown;
    const QRegularExpression content(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    for (auto it = content.globalMatch(repr); it.hasNext();)
        shown += it.next().captured(1);
    const bool named = compiled && showsCommandName(m_samples[row].command, shown)
        && !showsCommandName(m_samples[row].command, Shape::of(original));
    if (hasNoForm(Typst, m_samples[row].command))
        missing.clear();
    if (!compiled || named || !missing.isEmpty())
        ++m_failures[QStringLiteral("Typst")];
    QVERIFY2(compiled, qPrintable(m_typst[row] + QStringLiteral(": ") + read.value(QStringLiteral("error")).toString()));
    QVERIFY2(!named, qPrintable(m_typst[row] + QStringLiteral(" compiles to ") + repr));
    QVERIFY2(missing.isEmpty(), qPrintable(m_typst[row] + QStringLiteral(" compiles to ") + repr + QStringLiteral(" without ")
                                           + missing.join(QStringLiteral(", "))));
}

void TestFormulaCommands::asciiMathReadsBackTheSameFormula()
{
    QFETCH(int, row);
    if (const QString why = outstanding(m_samples[row].command, AsciiMath); !why.isEmpty())
        QSKIP(qPrintable(why));
    if (!m_asciiMissing.isEmpty())
        QSKIP(qPrintable(m_asciiMissing));
    // "Copy all" writes one formula per line.
    if (m_ascii[row].contains(QLatin1Char('\n')))
        ++m_failures[QStringLiteral("AsciiMath lines")];
    QVERIFY2(!m_ascii[row].contains(QLatin1Char('\n')), qPrintable(m_ascii[row]));
    compareShape(AsciiMath, row, m_asciiRead.at(row).toString());
}

void TestFormulaCommands::wordReadsBackTheSameFormula()
{
    QFETCH(int, row);
    if (const QString why = outstanding(m_samples[row].command, Word); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY2(!m_omml[row].isEmpty(), "the formula gave no Word math");
    if (!m_pandocMissing.isEmpty())
        QSKIP(qPrintable(m_pandocMissing));
    compareShape(Word, row, m_wordRead.value(row));
}

void TestFormulaCommands::mathMLReadsBackTheSameFormula()
{
    QFETCH(int, row);
    if (const QString why = outstanding(m_samples[row].command, MathML); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY2(!m_mathml[row].isEmpty(), "the formula gave no MathML");
    if (!m_pandocMissing.isEmpty())
        QSKIP(qPrintable(m_pandocMissing));
    compareShape(MathML, row, m_mathmlRead.value(row));
}

QTEST_GUILESS_MAIN(TestFormulaCommands)
#include "test_formulacommands.moc"
