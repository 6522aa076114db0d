#pragma once

#include "zorformularec_export.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <memory>
#include <string>

class QPainter;

namespace tex {
class TeXRender;
}

// One LaTeX formula and its typeset layout: tidied, checked, laid out, and
// painted on any QPainter or written as an SVG file.
class ZORFORMULAREC_EXPORT ZorFormulaRender : public QObject
{
    Q_OBJECT
public:
    explicit ZorFormulaRender(QObject *parent = nullptr, const QString &latex = QString());
    ~ZorFormulaRender() override;

    // False, keeping the formula it had, for text it cannot typeset (and for
    // text longer than kFormulaMaxLength, which it does not try).
    bool setLatexFormula(const QString &latex);
    QString latexFormula() const;
    bool refreshRender();
    QSize renderSize() const;
    void render(QPainter *painter);
    void renderToSvg(const QString &filePath) const;
    tex::TeXRender *getTeXRender() const;

    // Multiplies layout width, text size and line spacing; set before a parse.
    double renderScale = 1.0;

Q_SIGNALS:
    void sigLatexFormulaAboutToChange();
    void sigLatexFormulaChanged();

private:
    std::wstring qStringToWString(const QString &text) const;

    QString m_latex;
    std::unique_ptr<tex::TeXRender> m_render;
};
