#include "zorformularender.h"

#include "zorformulatext.h"
#include "zortex.h"

#include <QCoreApplication>
#include <QPainter>
#include <QRegExp>
#include <QSvgGenerator>

#include <exception>

namespace {

// Whether the typesetter's fonts and tables are loaded; retried by the next
// renderer while it is not.
struct MicroTexManager
{
    static bool s_initialized;
};
bool MicroTexManager::s_initialized = false;

void initialiseKit()
{
    if (MicroTexManager::s_initialized)
        return;
    try {
        if (tex::LaTeX::init("MicroTex/res"))
            MicroTexManager::s_initialized = true;
    } catch (const std::exception &) {
    }
}

bool isLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0x80 && c.isLetter());
}

// One pass that drops blanks the typesetter ignores, keeps them inside text
// commands and between a command word and a following letter, and removes
// \nonumber and \notag.
QString normalise(const QString &text)
{
    static const QStringList textCommands = {QStringLiteral("text"),    QStringLiteral("mbox"),
                                             QStringLiteral("textnormal"), QStringLiteral("textrm"),
                                             QStringLiteral("textit"),  QStringLiteral("textbf"),
                                             QStringLiteral("operatorname")};
    QString out;
    out.reserve(text.size());
    int depth = 0;
    int textDepth = -1;
    bool pendingText = false;
    bool afterWord = false;
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ')) {
            int j = i;
            while (j < n && text.at(j) == QLatin1Char(' '))
                ++j;
            if (j >= n)
                break;
            // In text a blank is a word space, before a closing brace too
            // ("\text{for all } x").
            if (textDepth > 0) {
                if (!out.endsWith(QLatin1Char(' ')))
                    out += QLatin1Char(' ');
            } else if (afterWord && isLetter(text.at(j))) {
                out += QLatin1Char(' ');
            }
            i = j;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= n) {
                out += c;
                afterWord = false;
                ++i;
                continue;
            }
            const QChar next = text.at(i + 1);
            if (isLetter(next)) {
                int j = i + 1;
                while (j < n && isLetter(text.at(j)))
                    ++j;
                const QString name = text.mid(i + 1, j - i - 1);
                i = j;
                if (name == QLatin1String("nonumber") || name == QLatin1String("notag")) {
                    afterWord = false;
                    continue;
                }
                out += QLatin1Char('\\') + name;
                afterWord = true;
                pendingText = textCommands.contains(name);
                continue;
            }
            out += c;
            out += next;
            if (next != QLatin1Char(' '))
                pendingText = false;
            afterWord = false;
            i += 2;
            continue;
        }
        out += c;
        if (c == QLatin1Char('{')) {
            ++depth;
            if (pendingText) {
                textDepth = depth;
                pendingText = false;
            }
            afterWord = false;
        } else if (c == QLatin1Char('}')) {
            if (textDepth == depth)
                textDepth = -1;
            depth = std::max(0, depth - 1);
            pendingText = false;
            afterWord = false;
        } else if (c == QLatin1Char('[') || c == QLatin1Char(']') || (c == QLatin1Char('*') && afterWord)) {
            // An optional argument or the star of \operatorname* still
            // leads to the text argument.
            afterWord = false;
        } else {
            pendingText = false;
            afterWord = false;
        }
        ++i;
    }
    return out;
}

// The name after the first `marker` of a line; false when unterminated or empty.
bool environmentName(const QString &line, const QString &marker, QString &name)
{
    const int start = line.indexOf(marker) + marker.size();
    const int end = line.indexOf(QLatin1Char('}'), start);
    if (end < 0)
        return false;
    name = line.mid(start, end - start);
    return !name.isEmpty();
}

// Rejects text the typesetter cannot lay out safely: a group closed that was
// never opened, unpaired or unclosed environments, a cases environment never
// ended. An escaped brace (\{, \}) is a delimiter, not a group, and brackets
// are no groups at all: intervals such as (0,1] or ]a,b[ are routine.
bool passesChecks(const QString &text)
{
    int braces = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            ++i; // the escaped character, or the second half of a line break
            continue;
        }
        if (c == QLatin1Char('{'))
            ++braces;
        else if (c == QLatin1Char('}') && --braces < 0)
            return false;
    }
    const QString begin = QStringLiteral("\\begin{");
    const QString end = QStringLiteral("\\end{");
    if (text.contains(begin) != text.contains(end))
        return false;
    static const QStringList patterns = {QStringLiteral("\\\\begin\\{([^}]*)$"), QStringLiteral("\\\\end\\{([^}]*)$"),
                                         QStringLiteral("\\\\begin\\{[^}]*(?:\\n|$)"),
                                         QStringLiteral("\\\\end\\{[^}]*(?:\\n|$)")};
    for (const QString &pattern : patterns) {
        if (QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp).indexIn(text) >= 0)
            return false;
    }
    QStringList stack;
    for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.endsWith(QLatin1String("\\begin{case")) || line.endsWith(QLatin1String("\\end{case")))
            return false;
        QString name;
        if (line.contains(begin)) {
            if (!environmentName(line, begin, name))
                return false;
            stack.append(name);
        }
        if (line.contains(end)) {
            if (!environmentName(line, end, name) || stack.isEmpty() || stack.last() != name)
                return false;
            stack.removeLast();
        }
    }
    if (!stack.isEmpty())
        return false;
    const int cases = text.indexOf(QLatin1String("\\begin{cases}"));
    return cases < 0 || text.indexOf(QLatin1String("\\end{cases}"), cases) >= 0;
}

QString escapedForSvg(QString text)
{
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    return text;
}

} // namespace

ZorFormulaRender::ZorFormulaRender(QObject *parent, const QString &latex) : QObject(parent)
{
    initialiseKit();
    setLatexFormula(latex);
}

ZorFormulaRender::~ZorFormulaRender() = default;

bool ZorFormulaRender::setLatexFormula(const QString &latex)
{
    if (latex.size() > kFormulaMaxLength)
        return false;
    try {
        const QString normalised = normalise(latex);
        if (normalised == m_latex)
            return true;
        if (normalised.isEmpty() || !passesChecks(normalised))
            return false;
        std::unique_ptr<tex::TeXRender> render(
            tex::LaTeX::parse(qStringToWString(normalised), qRound(400 * renderScale), float(20 * renderScale),
                              3.3333333f * float(renderScale), 0));
        if (!render || render->getWidth() < 1 || render->getHeight() < 1)
            return false;
        emit sigLatexFormulaAboutToChange();
        m_render = std::move(render);
        m_latex = normalised;
        emit sigLatexFormulaChanged();
        return true;
    } catch (...) {
        return false;
    }
}

QString ZorFormulaRender::latexFormula() const
{
    return m_latex;
}

bool ZorFormulaRender::refreshRender()
{
    if (m_latex.trimmed().isEmpty())
        return false;
    const QString saved = m_latex;
    m_latex.clear();
    const bool ok = setLatexFormula(saved);
    if (!ok)
        m_latex = saved;
    return ok;
}

QSize ZorFormulaRender::renderSize() const
{
    if (!m_render)
        return QSize(-1, -1);
    return QSize(m_render->getWidth(), m_render->getHeight());
}

void ZorFormulaRender::render(QPainter *painter)
{
    if (!painter || !m_render || m_render->getWidth() < 1 || m_render->getHeight() < 1)
        return;
    try {
        m_render->setForeground(painter->pen().color().rgba());
        tex::Graphics2D_qt graphics(painter);
        m_render->draw(graphics, 0, 0);
    } catch (...) {
    }
}

void ZorFormulaRender::renderToSvg(const QString &filePath) const
{
    if (!m_render)
        return;
    const int w = m_render->getWidth();
    const int h = m_render->getHeight();
    if (w < 1 || h < 1)
        return;
    try {
        QSvgGenerator generator;
        generator.setFileName(filePath);
        generator.setSize(QSize(w, h));
        generator.setViewBox(QRect(0, 0, w, h));
        generator.setTitle(QCoreApplication::translate("QObject", "LaTeX Formula"));
        generator.setDescription(QCoreApplication::translate("QObject", "Generated by Zorbel - Formula: %1")
                                     .arg(escapedForSvg(m_latex)));
        QPainter painter;
        if (!painter.begin(&generator))
            return;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::black);
        m_render->setForeground(painter.pen().color().rgba());
        tex::Graphics2D_qt_svg graphics(&painter);
        m_render->draw(graphics, 0, 0);
        painter.end();
    } catch (...) {
    }
}

tex::TeXRender *ZorFormulaRender::getTeXRender() const
{
    return m_render.get();
}

std::wstring ZorFormulaRender::qStringToWString(const QString &text) const
{
    const QVector<uint> ucs4 = text.toUcs4();
    return std::wstring(ucs4.cbegin(), ucs4.cend());
}
