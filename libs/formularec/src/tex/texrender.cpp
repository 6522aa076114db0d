#include "zortex.h"
#include "zorformulatext.h"

#include "texbox_p.h"
#include "texlayout_p.h"
#include "texmathfont_p.h"
#include "texparser_p.h"

#include <QFile>

#include <cmath>

namespace tex {

TeXRender::TeXRender(std::shared_ptr<Box> box, float insets) : m_box(std::move(box)), m_insets(insets) {}

TeXRender::~TeXRender() = default;

int TeXRender::getWidth() const
{
    return int(std::ceil(m_box->width + 2 * m_insets));
}

int TeXRender::getHeight() const
{
    return int(std::ceil(m_box->height + m_box->depth + 2 * m_insets));
}

float TeXRender::getBaseline() const
{
    return float(m_insets + m_box->height);
}

void TeXRender::draw(Graphics2D &g, int x, int y) const
{
    const quint32 saved = g.getColor();
    g.setColor(m_foreground);
    m_box->draw(g, x + m_insets, y + m_insets + m_box->height);
    g.setColor(saved);
}

bool LaTeX::init(const std::string &root)
{
    if (MathFont::instance())
        return true;
    QFile file(QStringLiteral(":/") + QString::fromStdString(root) + QStringLiteral("/latinmodern-math.otf"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return MathFont::load(file.readAll());
}

bool LaTeX::isInited()
{
    return MathFont::instance() != nullptr;
}

TeXRender *LaTeX::parse(const std::wstring &latex, int width, float textSize, float lineSpace, quint32 foreground)
{
    Q_UNUSED(width);
    const MathFont *font = MathFont::instance();
    if (!font || !(textSize > 0) || !std::isfinite(textSize) || latex.size() > size_t(kFormulaMaxLength))
        return nullptr;
    try {
        const AtomPtr root = parseMath(QString::fromStdWString(latex));
        if (!root)
            return nullptr;
        MathLayout layout(*font, textSize, lineSpace);
        BoxPtr box = layout.layoutFormula(root);
        if (!std::isfinite(box->width) || !std::isfinite(box->height) || !std::isfinite(box->depth))
            return nullptr;
        auto *render = new TeXRender(box, textSize / 10);
        render->setForeground(foreground);
        return render;
    } catch (...) {
        return nullptr;
    }
}

} // namespace tex
