#include "zorlatex2mathml.h"
#include "zorformulatext.h"

#include "../tex/texparser_p.h"

#include <QHash>
#include <QXmlStreamWriter>

#include <new>

namespace {

using tex::Atom;
using tex::AtomClass;
using tex::AtomKind;
using tex::AtomPtr;
using tex::MathAlphabet;

struct Unmapped
{
    char32_t base;
    MathAlphabet alphabet;
};

// Math alphanumerics back to their letter and MathML variant.
bool unmapAlphanumeric(char32_t c, Unmapped &out)
{
    static const QHash<char32_t, Unmapped> map = [] {
        QHash<char32_t, Unmapped> m;
        const MathAlphabet alphabets[] = {MathAlphabet::Italic,       MathAlphabet::Bold,   MathAlphabet::BoldItalic,
                                          MathAlphabet::DoubleStruck, MathAlphabet::Script, MathAlphabet::Fraktur,
                                          MathAlphabet::SansSerif,    MathAlphabet::Monospace};
        std::vector<char32_t> bases;
        for (char32_t c = 'A'; c <= 'Z'; ++c)
            bases.push_back(c);
        for (char32_t c = 'a'; c <= 'z'; ++c)
            bases.push_back(c);
        for (char32_t c = '0'; c <= '9'; ++c)
            bases.push_back(c);
        for (char32_t c = 0x391; c <= 0x3C9; ++c)
            bases.push_back(c);
        for (char32_t c : {0x3F5, 0x3D1, 0x3F0, 0x3D5, 0x3F1, 0x3D6})
            bases.push_back(c);
        for (MathAlphabet a : alphabets) {
            for (char32_t c : bases) {
                const char32_t mapped = tex::mapToAlphabet(c, a);
                if (mapped != c && !m.contains(mapped))
                    m.insert(mapped, Unmapped{c, a});
            }
        }
        return m;
    }();
    const auto it = map.constFind(c);
    if (it == map.constEnd())
        return false;
    out = it.value();
    return true;
}

QString variantName(MathAlphabet alphabet)
{
    switch (alphabet) {
    case MathAlphabet::Bold: return QStringLiteral("bold");
    case MathAlphabet::BoldItalic: return QStringLiteral("bold-italic");
    case MathAlphabet::DoubleStruck: return QStringLiteral("double-struck");
    case MathAlphabet::Script: return QStringLiteral("script");
    case MathAlphabet::Fraktur: return QStringLiteral("fraktur");
    case MathAlphabet::SansSerif: return QStringLiteral("sans-serif");
    case MathAlphabet::Monospace: return QStringLiteral("monospace");
    case MathAlphabet::Upright: return QStringLiteral("normal");
    case MathAlphabet::Italic: break;
    }
    return QString();
}

QString fromCodePoint(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// The spacing form of an accent mark, as MathML and Word expect it.
char32_t spacingAccent(char32_t c)
{
    switch (c) {
    case 0x302: return '^';
    case 0x303: return '~';
    case 0x304: return 0xAF;
    case 0x20D7: return 0x2192;
    case 0x307: return 0x2D9;
    case 0x308: return 0xA8;
    case 0x301: return 0xB4;
    case 0x300: return '`';
    case 0x306: return 0x2D8;
    case 0x30C: return 0x2C7;
    case 0x30A: return 0x2DA;
    case 0x20DB: return 0x20DB;
    default: return c;
    }
}

class MathMLWriter
{
public:
    explicit MathMLWriter(QXmlStreamWriter &xml) : m_xml(xml) {}

    void writeRow(const tex::AtomList &atoms)
    {
        m_xml.writeStartElement(QStringLiteral("mrow"));
        for (size_t i = 0; i < atoms.size(); ++i) {
            // Digits in a row read as one number.
            if (isDigitSymbol(atoms[i])) {
                QString number;
                while (i < atoms.size() && (isDigitSymbol(atoms[i]) || isPointBetweenDigits(atoms, i)))
                    number += fromCodePoint(atoms[i++]->codePoint);
                --i;
                m_xml.writeTextElement(QStringLiteral("mn"), number);
                continue;
            }
            writeAtom(atoms[i]);
        }
        m_xml.writeEndElement();
    }

    void writeSpace(double em)
    {
        m_xml.writeEmptyElement(QStringLiteral("mspace"));
        m_xml.writeAttribute(QStringLiteral("width"), QString::number(em, 'g', 4) + QStringLiteral("em"));
    }

    void writeAtom(const AtomPtr &atom)
    {
        switch (atom->kind) {
        case AtomKind::Symbol:
            writeSymbol(*atom);
            break;
        case AtomKind::Text:
            if (atom->cls == AtomClass::Op)
                writeToken(QStringLiteral("mi"), atom->text, QStringLiteral("normal"));
            else
                m_xml.writeTextElement(QStringLiteral("mtext"), atom->text);
            break;
        case AtomKind::Function:
            if (atom->cls == AtomClass::Bin) {
                // \bmod is an operator between its operands: LaTeX sets 5 mu
                // on either side, which readers of an <mi> do not add. One
                // element still, as the base of scripts must be.
                m_xml.writeStartElement(QStringLiteral("mrow"));
                writeSpace(5.0 / 18);
                writeToken(QStringLiteral("mi"), atom->text, QString());
                writeSpace(5.0 / 18);
                m_xml.writeEndElement();
            } else {
                writeToken(QStringLiteral("mi"), atom->text, QString());
            }
            break;
        case AtomKind::List:
        case AtomKind::Style:
            writeRow(atom->list);
            break;
        case AtomKind::Fraction:
            writeFraction(*atom);
            break;
        case AtomKind::Radical:
            m_xml.writeStartElement(atom->second ? QStringLiteral("mroot") : QStringLiteral("msqrt"));
            writeAtom(atom->first);
            if (atom->second)
                writeAtom(atom->second);
            m_xml.writeEndElement();
            break;
        case AtomKind::Scripts:
            writeScripts(*atom);
            break;
        case AtomKind::LargeOp:
            writeToken(QStringLiteral("mo"), fromCodePoint(atom->codePoint), QString());
            break;
        case AtomKind::Fenced:
            m_xml.writeStartElement(QStringLiteral("mrow"));
            writeFence(atom->left);
            writeRow(atom->list);
            writeFence(atom->right);
            m_xml.writeEndElement();
            break;
        case AtomKind::BigDelim:
            m_xml.writeStartElement(QStringLiteral("mo"));
            m_xml.writeAttribute(QStringLiteral("minsize"), QString::number(atom->value) + QStringLiteral("em"));
            m_xml.writeCharacters(fromCodePoint(atom->codePoint));
            m_xml.writeEndElement();
            break;
        case AtomKind::Accent:
            writeOver(atom->first, spacingAccent(atom->codePoint), true);
            break;
        case AtomKind::OverUnder:
            if (atom->above)
                writeOver(atom->first, atom->overUnder == tex::OverUnderKind::Line ? char32_t(0xAF) : atom->codePoint, false);
            else
                writeUnder(atom->first, atom->overUnder == tex::OverUnderKind::Line ? char32_t('_') : atom->codePoint);
            break;
        case AtomKind::Stack:
            writeStack(*atom);
            break;
        case AtomKind::Array:
            writeArray(*atom);
            break;
        case AtomKind::Space:
            writeSpace(atom->value);
            break;
        case AtomKind::Color:
            m_xml.writeStartElement(QStringLiteral("mstyle"));
            m_xml.writeAttribute(QStringLiteral("mathcolor"), atom->color.name());
            writeRow(atom->list);
            m_xml.writeEndElement();
            break;
        case AtomKind::Boxed:
            m_xml.writeStartElement(QStringLiteral("menclose"));
            m_xml.writeAttribute(QStringLiteral("notation"), QStringLiteral("box"));
            writeRow(atom->list);
            m_xml.writeEndElement();
            break;
        case AtomKind::Phantom:
            writePhantom(*atom);
            break;
        case AtomKind::Tag:
            m_xml.writeTextElement(QStringLiteral("mtext"), atom->text);
            break;
        case AtomKind::Middle:
            m_xml.writeStartElement(QStringLiteral("mo"));
            m_xml.writeAttribute(QStringLiteral("stretchy"), QStringLiteral("true"));
            m_xml.writeAttribute(QStringLiteral("separator"), QStringLiteral("true"));
            m_xml.writeCharacters(fromCodePoint(atom->codePoint));
            m_xml.writeEndElement();
            break;
        case AtomKind::LineBreak:
            break;
        }
    }

private:
    static bool isDigitSymbol(const AtomPtr &atom)
    {
        return atom->kind == AtomKind::Symbol && atom->codePoint >= '0' && atom->codePoint <= '9';
    }
    static bool isPointBetweenDigits(const tex::AtomList &atoms, size_t i)
    {
        return atoms[i]->kind == AtomKind::Symbol && atoms[i]->codePoint == '.' && i + 1 < atoms.size()
            && isDigitSymbol(atoms[i + 1]);
    }

    void writeToken(const QString &element, const QString &text, const QString &variant)
    {
        m_xml.writeStartElement(element);
        if (!variant.isEmpty())
            m_xml.writeAttribute(QStringLiteral("mathvariant"), variant);
        m_xml.writeCharacters(text);
        m_xml.writeEndElement();
    }

    void writeSymbol(const Atom &atom)
    {
        Unmapped letter{0, MathAlphabet::Italic};
        if (unmapAlphanumeric(atom.codePoint, letter)) {
            const bool digit = letter.base >= '0' && letter.base <= '9';
            writeToken(digit ? QStringLiteral("mn") : QStringLiteral("mi"), fromCodePoint(letter.base),
                       variantName(letter.alphabet));
            return;
        }
        const QChar c = atom.codePoint < 0x10000 ? QChar(ushort(atom.codePoint)) : QChar();
        if (c.isDigit()) {
            writeToken(QStringLiteral("mn"), fromCodePoint(atom.codePoint), QString());
            return;
        }
        if (c.isLetter()) {
            const bool ascii = atom.codePoint < 0x80;
            writeToken(QStringLiteral("mi"), fromCodePoint(atom.codePoint), ascii ? QStringLiteral("normal") : QString());
            return;
        }
        if (atom.cls == AtomClass::Ord && (c.isLetterOrNumber() || atom.codePoint >= 0x2100))
            writeToken(QStringLiteral("mi"), fromCodePoint(atom.codePoint), QString());
        else
            writeToken(QStringLiteral("mo"), fromCodePoint(atom.codePoint), QString());
    }

    void writeFence(char32_t c)
    {
        m_xml.writeStartElement(QStringLiteral("mo"));
        m_xml.writeAttribute(QStringLiteral("fence"), QStringLiteral("true"));
        m_xml.writeAttribute(QStringLiteral("stretchy"), QStringLiteral("true"));
        if (c != 0)
            m_xml.writeCharacters(fromCodePoint(c));
        m_xml.writeEndElement();
    }

    // Writes `body` inside an mrow with stretchy fences when either delimiter is set.
    template <typename Body>
    void writeWithFences(char32_t left, char32_t right, Body body)
    {
        const bool fenced = left != 0 || right != 0;
        if (fenced) {
            m_xml.writeStartElement(QStringLiteral("mrow"));
            writeFence(left);
        }
        body();
        if (fenced) {
            writeFence(right);
            m_xml.writeEndElement();
        }
    }

    void writeFraction(const Atom &atom)
    {
        writeWithFences(atom.left, atom.right, [&] {
            m_xml.writeStartElement(QStringLiteral("mfrac"));
            if (!atom.rule)
                m_xml.writeAttribute(QStringLiteral("linethickness"), QStringLiteral("0"));
            if (atom.flags != 0)
                m_xml.writeAttribute(QStringLiteral("numalign"), atom.flags < 0 ? QStringLiteral("left") : QStringLiteral("right"));
            writeAtom(atom.first);
            writeAtom(atom.second);
            m_xml.writeEndElement();
        });
    }

    void writeScripts(const Atom &atom)
    {
        const Atom &nucleus = *atom.first;
        const bool limits = !nucleus.noLimits
            && (nucleus.limitsForced || tex::takesScriptsAsLimits(nucleus)
                || (nucleus.limits && (nucleus.kind == AtomKind::LargeOp || nucleus.kind == AtomKind::Function
                                       || nucleus.cls == AtomClass::Op)));
        QString element;
        if (atom.second && atom.third)
            element = limits ? QStringLiteral("munderover") : QStringLiteral("msubsup");
        else if (atom.second)
            element = limits ? QStringLiteral("mover") : QStringLiteral("msup");
        else
            element = limits ? QStringLiteral("munder") : QStringLiteral("msub");
        writeBaseWithScripts(element, atom);
    }

    // MathML takes the base, then the lower, then the upper part.
    void writeBaseWithScripts(const QString &element, const Atom &atom)
    {
        m_xml.writeStartElement(element);
        writeAtom(atom.first);
        if (atom.third)
            writeAtom(atom.third);
        if (atom.second)
            writeAtom(atom.second);
        m_xml.writeEndElement();
    }

    void writeOver(const AtomPtr &base, char32_t mark, bool accent)
    {
        m_xml.writeStartElement(QStringLiteral("mover"));
        if (accent)
            m_xml.writeAttribute(QStringLiteral("accent"), QStringLiteral("true"));
        writeAtom(base);
        writeToken(QStringLiteral("mo"), fromCodePoint(mark), QString());
        m_xml.writeEndElement();
    }

    void writeUnder(const AtomPtr &base, char32_t mark)
    {
        m_xml.writeStartElement(QStringLiteral("munder"));
        writeAtom(base);
        writeToken(QStringLiteral("mo"), fromCodePoint(mark), QString());
        m_xml.writeEndElement();
    }

    void writeStack(const Atom &atom)
    {
        if (atom.flags == 1 && atom.first->kind == AtomKind::Symbol) {
            // A relation that has a negated character of its own is written as that (≠, ∉).
            const QString negated = (fromCodePoint(atom.first->codePoint) + QChar(0x338)).normalized(QString::NormalizationForm_C);
            if (negated.size() == 1) {
                writeToken(QStringLiteral("mo"), negated, QString());
                return;
            }
        }
        if (atom.flags != 0) {
            m_xml.writeStartElement(QStringLiteral("menclose"));
            m_xml.writeAttribute(QStringLiteral("notation"), QStringLiteral("updiagonalstrike"));
            writeAtom(atom.first);
            m_xml.writeEndElement();
            return;
        }
        const QString element = atom.second && atom.third ? QStringLiteral("munderover")
            : atom.second                                   ? QStringLiteral("mover")
                                                            : QStringLiteral("munder");
        writeBaseWithScripts(element, atom);
    }

    // \phantom is laid out and not drawn; \vphantom keeps only its height,
    // \hphantom only its width; \smash is drawn without height or depth.
    void writePhantom(const Atom &atom)
    {
        const bool smash = atom.text == QLatin1String("smash");
        const bool noWidth = atom.text == QLatin1String("vphantom");
        const bool noHeight = smash || atom.text == QLatin1String("hphantom");
        if (noWidth || noHeight) {
            m_xml.writeStartElement(QStringLiteral("mpadded"));
            if (noWidth)
                m_xml.writeAttribute(QStringLiteral("width"), QStringLiteral("0"));
            if (noHeight) {
                m_xml.writeAttribute(QStringLiteral("height"), QStringLiteral("0"));
                m_xml.writeAttribute(QStringLiteral("depth"), QStringLiteral("0"));
            }
        }
        if (!smash)
            m_xml.writeStartElement(QStringLiteral("mphantom"));
        writeRow(atom.list);
        if (!smash)
            m_xml.writeEndElement();
        if (noWidth || noHeight)
            m_xml.writeEndElement();
    }

    void writeArray(const Atom &atom)
    {
        writeWithFences(atom.left, atom.right, [&] {
            m_xml.writeStartElement(QStringLiteral("mtable"));
            for (const auto &row : atom.rows) {
                m_xml.writeStartElement(QStringLiteral("mtr"));
                for (const AtomPtr &cell : row) {
                    m_xml.writeStartElement(QStringLiteral("mtd"));
                    writeAtom(cell);
                    m_xml.writeEndElement();
                }
                m_xml.writeEndElement();
            }
            m_xml.writeEndElement();
        });
    }

    QXmlStreamWriter &m_xml;
};

QString writeMathML(const QString &latex, const QString &mode)
{
    const AtomPtr root = tex::parseMath(latex);
    if (!root)
        return QString();
    // Lines split by \\ become the rows of a one-column table.
    std::vector<tex::AtomList> lines(1);
    for (const AtomPtr &atom : root->list) {
        if (atom->kind == AtomKind::LineBreak)
            lines.emplace_back();
        else
            lines.back().push_back(atom);
    }
    QString out;
    QXmlStreamWriter xml(&out);
    xml.writeStartElement(QStringLiteral("math"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.w3.org/1998/Math/MathML"));
    xml.writeAttribute(QStringLiteral("display"), mode == QLatin1String("block") ? QStringLiteral("block")
                                                                                 : QStringLiteral("inline"));
    MathMLWriter writer(xml);
    if (lines.size() == 1) {
        writer.writeRow(lines.front());
    } else {
        xml.writeStartElement(QStringLiteral("mtable"));
        for (const auto &line : lines) {
            xml.writeStartElement(QStringLiteral("mtr"));
            xml.writeStartElement(QStringLiteral("mtd"));
            writer.writeRow(line);
            xml.writeEndElement();
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    return out;
}

} // namespace

QString Latex2MathML(const QString &latex, const QString &mode)
{
    if (latex.trimmed().isEmpty() || latex.size() > kFormulaMaxLength)
        return QString();
    try {
        return writeMathML(latex, mode);
    } catch (const std::bad_alloc &) {
        return QString();
    }
}
