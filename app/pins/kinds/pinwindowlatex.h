#pragma once

// The formula pin: text that looks like LaTeX, typeset by the formula
// renderer on white. Its menu saves the formula as SVG, copies it as MathML
// or as LaTeX, and opens it as a Word document.

#include "pinwindow.h"
#include "pinwindowrouteentry.h"

#include <QGraphicsItem>
#include <QObject>
#include <QPointer>

#include <functional>

class ZorFormulaRender;

// Whether text may be a LaTeX formula: a backslash command, a sub- or
// superscript, or "$" delimiters; prose, paths and identifiers are not.
bool isLatexLike(const QString &text);
// The formula without its outer "$$" and "$" delimiters.
QString stripLatexDelimiters(const QString &latex);

class PinGraphicsLatexItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    PinGraphicsLatexItem(ZorFormulaRender *renderer, QGraphicsItem *parent = nullptr);
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    ZorFormulaRender *getFormulaRender() const { return m_renderer; }
    void updatePixelRatio(double) {}

public Q_SLOTS:
    void invalidateBoundingRect();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    ZorFormulaRender *m_renderer = nullptr;
};

class PinWindowLatex : public PinWindow
{
    Q_OBJECT
public:
    static constexpr int kMargin = 10;
    static constexpr int kMaxLength = 1999;

    PinWindowLatex(const QString &html, const QString &latex);
    explicit PinWindowLatex(PinDataItem &row);
    ~PinWindowLatex() override;

    static PinWindowRouteEntry pinWindowRouteEntry();
    static PinWindowLatex *fromQMimeData(const QMimeData *mime);
    static PinWindowLatex *fromDataItem(PinDataItem &row);
    // The save dialog of "Save as SVG": the chosen path, empty when
    // cancelled. Tests answer it.
    using SvgPathAsker = std::function<QString(const QString &suggestion)>;
    static void setSvgPathAskerForTests(SvgPathAsker asker);
    using DocumentOpener = std::function<bool(const QString &path)>;
    static void setDocumentOpenerForTests(DocumentOpener opener);
    // Where a Word document of the pin is written before it is opened.
    static QString docxPath();

    Q_INVOKABLE QString pinType() const override { return QStringLiteral("Latex"); }
    PinGraphicsLatexItem *formulaItem() const { return m_item; }
    void addTypeSpMenu(QContextMenuEvent *event, QMenu *menu) override;
    QAction *actionCopyAsMathML();
    QAction *actionCopyAsLatexCode();
    QAction *actionOpenDocx();
    QAction *actionSaveAsSvg();
    // The size of the pin for a formula of that size at that ratio.
    static QSize pinSizeFor(const QSizeF &formula, double ratio);

    void copyAsMathML();
    // True when the document was written (and handed to the opener).
    bool openDocx();
    // True when the file was written.
    bool saveAsSvg();

protected:
    QMimeData *getSpecificMimeData(QMouseEvent *event, QPixmap *pixmap) override;

private:
    void init();

    PinGraphicsLatexItem *m_item = nullptr;
    QPointer<QAction> m_mathml;
    QPointer<QAction> m_latex;
    QPointer<QAction> m_docx;
    QPointer<QAction> m_svg;
    ZorFormulaRender *m_renderer = nullptr;
};
