#include "zorlatex2mathml.h"

#include <QHash>
#include <QPair>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <new>
#include <vector>

namespace {

// Deeper MathML than this is refused rather than walked recursively.
constexpr int kMaxDepth = 1000;

struct Element
{
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    std::vector<Element> children;

    QString attribute(const char *key) const { return attributes.value(QLatin1String(key)).toString(); }
};

bool readTree(const QString &mathml, Element &root)
{
    QXmlStreamReader xml(mathml);
    std::vector<Element *> stack;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (int(stack.size()) >= kMaxDepth)
                return false;
            if (stack.empty()) {
                root = Element{xml.name().toString(), xml.attributes(), QString(), {}};
                stack.push_back(&root);
            } else {
                stack.back()->children.push_back(Element{xml.name().toString(), xml.attributes(), QString(), {}});
                stack.push_back(&stack.back()->children.back());
            }
        } else if (xml.isEndElement()) {
            if (stack.empty())
                return false;
            stack.pop_back();
        } else if (xml.isCharacters() && !stack.empty()) {
            stack.back()->text += xml.text();
        }
    }
    return !xml.hasError() && root.name == QLatin1String("math");
}

// The element a group of one stands for (`{\int}` is the integral itself).
const Element &unwrapped(const Element &e)
{
    const Element *one = &e;
    while (one->name == QLatin1String("mrow") && one->children.size() == 1)
        one = &one->children.front();
    return *one;
}

bool isLargeOperator(const Element &element)
{
    static const QString operators = QStringLiteral("∑∏∐⋃⋂⋁⋀⨁⨂⨀⨄⨆∫∬∭∮∯∰⨌");
    const Element &e = unwrapped(element);
    return e.name == QLatin1String("mo") && e.text.trimmed().size() == 1 && operators.contains(e.text.trimmed());
}

bool isScripts(const Element &e)
{
    return e.name == QLatin1String("msub") || e.name == QLatin1String("msup") || e.name == QLatin1String("msubsup");
}

// Scripts on an empty group (`{}_2F_3`): the scripts before what follows.
bool isPrescript(const Element &e)
{
    return isScripts(e) && e.children.size() >= 2 && e.children.front().name == QLatin1String("mrow")
        && e.children.front().children.empty();
}

class OmmlWriter
{
public:
    explicit OmmlWriter(QXmlStreamWriter &xml) : m_xml(xml) {}

    void writeChildren(const Element &e) { writeChildren(e, 0, e.children.size()); }

    // A large operator takes the siblings after it as its operand, up to a
    // relation or separator, as Word's own n-ary objects do; a second one
    // right after it (\int\int) is its operand with the rest as its own.
    void writeChildren(const Element &e, size_t from, size_t to)
    {
        for (size_t i = from; i < to; ++i) {
            const Element &child = e.children[i];
            if (isPrescript(child) && i + 1 < to) {
                writePrescript(child, e.children[i + 1]);
                ++i;
                continue;
            }
            if (!isNary(child)) {
                write(child);
                continue;
            }
            size_t end = i + 1;
            while (end < to && !endsOperand(e.children[end]))
                ++end;
            writeNary(child, i + 1, end, e);
            i = end - 1;
        }
    }

    void write(const Element &e)
    {
        const QString &n = e.name;
        if (n == QLatin1String("mi") || n == QLatin1String("mn") || n == QLatin1String("mo")
            || n == QLatin1String("mtext")) {
            writeRun(e);
        } else if (n == QLatin1String("mphantom") || n == QLatin1String("mpadded")) {
            writePhantom(e);
        } else if (n == QLatin1String("mrow") || n == QLatin1String("mstyle") || n == QLatin1String("mtd")
                   || n == QLatin1String("math")) {
            if (isFencedRow(e))
                writeDelimited(e);
            else
                writeChildren(e);
        } else if (n == QLatin1String("msup") || n == QLatin1String("msub") || n == QLatin1String("msubsup")) {
            writeScripts(e);
        } else if (n == QLatin1String("munder") || n == QLatin1String("mover") || n == QLatin1String("munderover")) {
            writeUnderOver(e);
        } else if (n == QLatin1String("mfrac")) {
            start("f");
            if (e.attribute("linethickness") == QLatin1String("0")) {
                start("fPr");
                valued("type", QStringLiteral("noBar"));
                end();
            }
            argument("num", e, 0);
            argument("den", e, 1);
            end();
        } else if (n == QLatin1String("msqrt") || n == QLatin1String("mroot")) {
            start("rad");
            if (n == QLatin1String("msqrt")) {
                start("radPr");
                valued("degHide", QStringLiteral("1"));
                end();
                start("deg");
                end();
                start("e");
                writeChildren(e);
                end();
            } else {
                argument("deg", e, 1);
                argument("e", e, 0);
            }
            end();
        } else if (n == QLatin1String("mtable")) {
            start("m");
            for (const Element &row : e.children) {
                start("mr");
                for (const Element &cell : row.children) {
                    start("e");
                    write(cell);
                    end();
                }
                end();
            }
            end();
        } else if (n == QLatin1String("mspace")) {
            writeSpace(e);
        } else if (n == QLatin1String("menclose")) {
            start("borderBox");
            if (e.attribute("notation").contains(QLatin1String("strike"))) {
                // A stroke through the formula, without the box around it.
                start("borderBoxPr");
                for (const char *side : {"hideTop", "hideBot", "hideLeft", "hideRight", "strikeBLTR"})
                    valued(side, QStringLiteral("1"));
                end();
            }
            start("e");
            writeChildren(e);
            end();
            end();
        }
    }

private:
    void start(const char *name) { m_xml.writeStartElement(QStringLiteral("m:") + QLatin1String(name)); }
    void end() { m_xml.writeEndElement(); }
    void valued(const char *name, const QString &value)
    {
        m_xml.writeEmptyElement(QStringLiteral("m:") + QLatin1String(name));
        m_xml.writeAttribute(QStringLiteral("m:val"), value);
    }
    void argument(const char *name, const Element &e, size_t index)
    {
        start(name);
        if (index < e.children.size() && !isEmptyGroup(e.children[index]))
            write(e.children[index]);
        else
            writeBlank();
        end();
    }

    static bool isEmptyGroup(const Element &e)
    {
        return e.name == QLatin1String("mrow") && e.children.empty();
    }

    // What stands in an argument LaTeX leaves empty (`{}_2`, `\frac{}{x}`):
    // one blank, which LibreOffice draws as nothing where it draws an empty
    // argument as a placeholder box.
    void writeBlank()
    {
        start("r");
        m_xml.writeStartElement(QStringLiteral("m:t"));
        m_xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        m_xml.writeCharacters(QStringLiteral(" "));
        m_xml.writeEndElement();
        end();
    }

    // A phantom is laid out and hidden; a padded one (\vphantom, \hphantom,
    // \smash around its content) also drops its width or its height.
    void writePhantom(const Element &e)
    {
        const bool padded = e.name == QLatin1String("mpadded");
        const bool hidden = !padded || (e.children.size() == 1 && e.children.front().name == QLatin1String("mphantom"));
        start("phant");
        start("phantPr");
        if (hidden)
            valued("show", QStringLiteral("0"));
        if (padded && e.attribute("width") == QLatin1String("0"))
            valued("zeroWid", QStringLiteral("1"));
        if (padded && e.attribute("height") == QLatin1String("0")) {
            valued("zeroAsc", QStringLiteral("1"));
            valued("zeroDesc", QStringLiteral("1"));
        }
        end();
        start("e");
        const Element &content = padded && hidden ? e.children.front() : e;
        writeChildren(content);
        end();
        end();
    }

    // A sized delimiter (\biggl) keeps its size as the run's font size:
    // Word math is 11 pt, in half points.
    void writeDelimiterSize(const Element &e)
    {
        const QString minsize = e.attribute("minsize");
        if (e.name != QLatin1String("mo") || !minsize.endsWith(QLatin1String("em")))
            return;
        bool ok = false;
        const double em = minsize.chopped(2).toDouble(&ok);
        if (!ok || em <= 1)
            return;
        m_xml.writeStartElement(QStringLiteral("w:rPr"));
        m_xml.writeAttribute(QStringLiteral("xmlns:w"), QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main"));
        m_xml.writeEmptyElement(QStringLiteral("w:sz"));
        m_xml.writeAttribute(QStringLiteral("w:val"), QString::number(qRound(22 * em)));
        m_xml.writeEndElement();
    }

    void writeRun(const Element &e)
    {
        // Blanks inside text are part of it ("for all x"); around symbols
        // they are layout.
        const bool isText = e.name == QLatin1String("mtext");
        const QString text = isText ? e.text : e.text.trimmed();
        if (text.trimmed().isEmpty())
            return;
        start("r");
        QString script;
        QString style;
        runStyle(e, text, script, style);
        if (isText || !script.isEmpty() || !style.isEmpty()) {
            start("rPr");
            if (isText)
                m_xml.writeEmptyElement(QStringLiteral("m:nor"));
            if (!script.isEmpty())
                valued("scr", script);
            if (!style.isEmpty())
                valued("sty", style);
            end();
        }
        writeDelimiterSize(e);
        m_xml.writeStartElement(QStringLiteral("m:t"));
        if (text != text.trimmed())
            m_xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        m_xml.writeCharacters(text);
        m_xml.writeEndElement();
        end();
    }

    // Word keeps spacing as space characters in a run: em spaces for
    // quads, the narrower Unicode spaces below that.
    void writeSpace(const Element &e)
    {
        QString width = e.attribute("width").trimmed();
        if (!width.endsWith(QLatin1String("em")))
            return;
        width.chop(2);
        bool ok = false;
        const double em = width.toDouble(&ok);
        if (!ok || em <= 0.05 || em > 100)
            return;
        QString text;
        double left = em;
        for (; left >= 0.95; left -= 1.0)
            text += QChar(0x2003);
        if (left >= 0.45)
            text += QChar(0x2002);
        else if (left >= 0.3)
            text += QChar(0x2004);
        else if (left >= 0.2)
            text += QChar(0x2005);
        else if (left >= 0.1)
            text += QChar(0x2009);
        if (text.isEmpty())
            return;
        start("r");
        m_xml.writeStartElement(QStringLiteral("m:t"));
        m_xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        m_xml.writeCharacters(text);
        m_xml.writeEndElement();
        end();
    }

    // OMML's script (m:scr) and style (m:sty) for MathML's mathvariant.
    static void runStyle(const Element &e, const QString &text, QString &script, QString &style)
    {
        static const QHash<QString, QPair<QString, QString>> variants = {
            {QStringLiteral("normal"), {QString(), QStringLiteral("p")}},
            {QStringLiteral("bold"), {QString(), QStringLiteral("b")}},
            {QStringLiteral("italic"), {QString(), QStringLiteral("i")}},
            {QStringLiteral("bold-italic"), {QString(), QStringLiteral("bi")}},
            {QStringLiteral("double-struck"), {QStringLiteral("double-struck"), QStringLiteral("p")}},
            {QStringLiteral("script"), {QStringLiteral("script"), QStringLiteral("p")}},
            {QStringLiteral("bold-script"), {QStringLiteral("script"), QStringLiteral("b")}},
            {QStringLiteral("fraktur"), {QStringLiteral("fraktur"), QStringLiteral("p")}},
            {QStringLiteral("bold-fraktur"), {QStringLiteral("fraktur"), QStringLiteral("b")}},
            {QStringLiteral("sans-serif"), {QStringLiteral("sans-serif"), QStringLiteral("p")}},
            {QStringLiteral("bold-sans-serif"), {QStringLiteral("sans-serif"), QStringLiteral("b")}},
            {QStringLiteral("sans-serif-italic"), {QStringLiteral("sans-serif"), QStringLiteral("i")}},
            {QStringLiteral("monospace"), {QStringLiteral("monospace"), QStringLiteral("p")}},
        };
        const auto variant = variants.constFind(e.attribute("mathvariant"));
        if (variant != variants.constEnd()) {
            script = variant->first;
            style = variant->second;
        } else if (e.name == QLatin1String("mi") && text.size() > 1) {
            style = QStringLiteral("p");
        }
    }

    static bool isFence(const Element &e) { return e.name == QLatin1String("mo") && e.attribute("fence") == QLatin1String("true"); }
    static bool isFencedRow(const Element &e)
    {
        return e.children.size() >= 2 && isFence(e.children.front()) && isFence(e.children.back());
    }

    void writeDelimited(const Element &e)
    {
        start("d");
        start("dPr");
        valued("begChr", e.children.front().text.trimmed());
        valued("endChr", e.children.back().text.trimmed());
        // \middle delimiters separate the parts, each in an m:e of its own.
        QString separator;
        for (size_t i = 1; i + 1 < e.children.size(); ++i) {
            if (isSeparator(e.children[i]) && separator.isEmpty())
                separator = e.children[i].text.trimmed();
        }
        if (!separator.isEmpty())
            valued("sepChr", separator);
        end();
        start("e");
        for (size_t i = 1; i + 1 < e.children.size(); ++i) {
            if (isSeparator(e.children[i])) {
                end();
                start("e");
            } else {
                write(e.children[i]);
            }
        }
        end();
        end();
    }

    static bool isSeparator(const Element &e)
    {
        return e.name == QLatin1String("mo") && e.attribute("separator") == QLatin1String("true");
    }

    // Word's prescript object: `scripts`' subscript and superscript before `base`.
    void writePrescript(const Element &scripts, const Element &base)
    {
        const bool both = scripts.name == QLatin1String("msubsup");
        const bool sup = scripts.name == QLatin1String("msup");
        start("sPre");
        if (sup) {
            start("sub");
            writeBlank();
            end();
            argument("sup", scripts, 1);
        } else {
            argument("sub", scripts, 1);
            if (both) {
                argument("sup", scripts, 2);
            } else {
                start("sup");
                writeBlank();
                end();
            }
        }
        start("e");
        write(base);
        end();
        end();
    }

    // The n-ary `e` (a large operator, bare or with limits) over the operand
    // `row.children[from, to)`.
    void writeNary(const Element &e, size_t from, size_t to, const Element &row)
    {
        const QString &n = e.name;
        const bool bare = isLargeOperator(e);
        const bool limitsUnderOver = n == QLatin1String("munder") || n == QLatin1String("mover")
            || n == QLatin1String("munderover");
        const bool both = n == QLatin1String("msubsup") || n == QLatin1String("munderover");
        const bool onlyUpper = n == QLatin1String("msup") || n == QLatin1String("mover");
        const int sub = bare || onlyUpper ? -1 : 1;
        const int sup = bare ? -1 : both ? 2 : onlyUpper ? 1 : -1;
        const Element &op = unwrapped(bare ? e : e.children.front());
        start("nary");
        start("naryPr");
        valued("chr", op.text.trimmed());
        valued("limLoc", limitsUnderOver ? QStringLiteral("undOvr") : QStringLiteral("subSup"));
        if (sub < 0)
            valued("subHide", QStringLiteral("1"));
        if (sup < 0)
            valued("supHide", QStringLiteral("1"));
        end();
        start("sub");
        if (sub >= 0 && size_t(sub) < e.children.size())
            write(e.children[size_t(sub)]);
        end();
        start("sup");
        if (sup >= 0 && size_t(sup) < e.children.size())
            write(e.children[size_t(sup)]);
        end();
        start("e");
        if (from < to)
            writeChildren(row, from, to);
        else
            writeBlank();
        end();
        end();
    }

    static bool isNary(const Element &e)
    {
        if (isLargeOperator(e))
            return true;
        static const QStringList scripted = {QStringLiteral("msub"), QStringLiteral("msup"), QStringLiteral("msubsup"),
                                             QStringLiteral("munder"), QStringLiteral("mover"),
                                             QStringLiteral("munderover")};
        return scripted.contains(e.name) && !e.children.empty() && isLargeOperator(e.children.front());
    }

    static bool endsOperand(const Element &e)
    {
        static const QString stops = QStringLiteral("=<>≤≥≠≈≡∼≃≅∝→←↔⇒⇐⇔∈∉⊂⊃⊆⊇,;");
        const QString text = e.text.trimmed();
        return e.name == QLatin1String("mo") && text.size() == 1 && stops.contains(text);
    }

    void writeScripts(const Element &e)
    {
        if (e.children.empty())
            return;
        const bool both = e.name == QLatin1String("msubsup");
        const bool sup = e.name == QLatin1String("msup");
        if (isLargeOperator(e.children.front())) {
            writeNary(e, 0, 0, e);
            return;
        }
        start(both ? "sSubSup" : sup ? "sSup" : "sSub");
        argument("e", e, 0);
        if (both) {
            argument("sub", e, 1);
            argument("sup", e, 2);
        } else {
            argument(sup ? "sup" : "sub", e, 1);
        }
        end();
    }

    void writeUnderOver(const Element &e)
    {
        if (e.children.empty())
            return;
        const bool over = e.name == QLatin1String("mover");
        const bool both = e.name == QLatin1String("munderover");
        if (isLargeOperator(e.children.front())) {
            writeNary(e, 0, 0, e);
            return;
        }
        const Element *mark = e.children.size() > 1 ? &e.children[1] : nullptr;
        const QString markText = mark && mark->name == QLatin1String("mo") ? mark->text.trimmed() : QString();
        if (!both && (markText == QStringLiteral("¯") || markText == QLatin1String("_"))) {
            start("bar");
            start("barPr");
            valued("pos", over ? QStringLiteral("top") : QStringLiteral("bot"));
            end();
            argument("e", e, 0);
            end();
            return;
        }
        // Braces and brackets over or under a formula are Word's grouping
        // character; a label on them is a limit around that group.
        static const QString groupMarks = QStringLiteral("⏞⏟⏜⏝⎴⎵");
        if (!both && markText.size() == 1 && groupMarks.contains(markText)) {
            start("groupChr");
            start("groupChrPr");
            valued("chr", markText);
            valued("pos", over ? QStringLiteral("top") : QStringLiteral("bot"));
            valued("vertJc", over ? QStringLiteral("bot") : QStringLiteral("top"));
            end();
            argument("e", e, 0);
            end();
            return;
        }
        if (over && e.attribute("accent") == QLatin1String("true") && !markText.isEmpty()) {
            start("acc");
            start("accPr");
            valued("chr", markText);
            end();
            argument("e", e, 0);
            end();
            return;
        }
        if (both) {
            start("limUpp");
            start("e");
            start("limLow");
            argument("e", e, 0);
            argument("lim", e, 1);
            end();
            end();
            argument("lim", e, 2);
            end();
            return;
        }
        start(over ? "limUpp" : "limLow");
        argument("e", e, 0);
        argument("lim", e, 1);
        end();
    }

    QXmlStreamWriter &m_xml;
};

} // namespace

QString MathML2OMML(const QString &mathml)
{
    try {
        Element root;
        if (mathml.trimmed().isEmpty() || !readTree(mathml, root))
            return QString();
        QString out;
        QXmlStreamWriter xml(&out);
        xml.writeStartElement(QStringLiteral("m:oMath"));
        xml.writeAttribute(QStringLiteral("xmlns:m"),
                           QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/math"));
        OmmlWriter(xml).write(root);
        xml.writeEndElement();
        return out;
    } catch (const std::bad_alloc &) {
        return QString();
    }
}
