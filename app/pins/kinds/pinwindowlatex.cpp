#include "pinwindowlatex.h"

#include "clipboardoutput.h"
#include "pingraphicview.h"
#include "trigergraphicscene.h"
#include "zorformularender.h"
#include "zorformulatext.h"
#include "zorlatex2mathml.h"
#include "zorpixelratio.h"
#include "zorsavefile.h"
#include "zorstartedprogram.h"
#include "zortoastsmessage.h"

#include <QAction>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsSceneContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <cmath>

namespace {

PinWindowLatex::SvgPathAsker &svgAsker()
{
    static PinWindowLatex::SvgPathAsker asker;
    return asker;
}

PinWindowLatex::DocumentOpener &documentOpener()
{
    static PinWindowLatex::DocumentOpener opener;
    return opener;
}

void toast(ZorToastsMessage::MessageType type, const QString &message, int duration)
{
    ZorToastsMessage::Params params;
    params.type = type;
    params.message = message;
    params.duration = duration;
    ZorToastsMessage::showMessage(params);
}

} // namespace

bool isLatexLike(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    // "$...$" and "$$...$$" with something inside.
    static const QRegularExpression dollars(QStringLiteral("^\\$\\$?[^$]+\\$?\\$$"));
    if (dollars.match(s).hasMatch())
        return true;
    // A Windows path or a network share is not a formula.
    static const QRegularExpression path(QStringLiteral("^([A-Za-z]:\\\\|\\\\\\\\)"));
    if (path.match(s).hasMatch())
        return false;
    static const QRegularExpression command(QStringLiteral("\\\\[A-Za-z]+"));
    if (command.match(s).hasMatch())
        return true;
    // A braced sub- or superscript: x^{2}, a_{ij}.
    static const QRegularExpression braced(QStringLiteral("[\\^_]\\{[^}]*\\}"));
    if (braced.match(s).hasMatch())
        return true;
    // A bare superscript in an expression of math characters and no words:
    // a^2+b^2=c^2, but not "x = 3 apples" or snake_case names.
    static const QRegularExpression expression(QStringLiteral("^[A-Za-z0-9+\\-*/=^_(){}\\[\\]., ]+$"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    return s.contains(QLatin1Char('^')) && expression.match(s).hasMatch() && !word.match(s).hasMatch();
}

QString stripLatexDelimiters(const QString &latex)
{
    QString s = latex.trimmed();
    if (s.size() >= 4 && s.startsWith(QLatin1String("$$")) && s.endsWith(QLatin1String("$$")))
        s = s.mid(2, s.size() - 4).trimmed();
    else if (s.size() >= 2 && s.startsWith(QLatin1String("$$")) && s.endsWith(QLatin1String("$$")))
        s.clear();
    if (s.size() >= 2 && s.startsWith(QLatin1Char('$')) && s.endsWith(QLatin1Char('$')))
        s = s.mid(1, s.size() - 2).trimmed();
    else if (s == QLatin1String("$"))
        s.clear();
    return s;
}

PinGraphicsLatexItem::PinGraphicsLatexItem(ZorFormulaRender *renderer, QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , m_renderer(renderer)
{
    // By name: the formula library loads with the first formula.
    if (m_renderer)
        connect(m_renderer, SIGNAL(sigLatexFormulaChanged()), this, SLOT(invalidateBoundingRect()));
}

QRectF PinGraphicsLatexItem::boundingRect() const
{
    if (!m_renderer)
        return QRectF();
    const QSize size = m_renderer->renderSize();
    return size.isValid() ? QRectF(QPointF(0, 0), size) : QRectF();
}

void PinGraphicsLatexItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_renderer)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->fillRect(boundingRect(), Qt::white);
    painter->setPen(Qt::black);
    m_renderer->render(painter);
    painter->restore();
}

void PinGraphicsLatexItem::invalidateBoundingRect()
{
    prepareGeometryChange();
    update();
}

void PinGraphicsLatexItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    event->ignore();
}

PinWindowLatex::PinWindowLatex(const QString &html, const QString &latex)
{
    setMimeHtml(html);
    setMimeText(latex);
    init();
}

PinWindowLatex::PinWindowLatex(PinDataItem &row)
{
    initWithPinDataItem(row);
    if (!loadError().isEmpty())
        return;
    init();
    if (loadError().isEmpty())
        afterInitWithPinDataItem();
}

PinWindowLatex::~PinWindowLatex()
{
    delete m_renderer;
}

void PinWindowLatex::setSvgPathAskerForTests(SvgPathAsker asker)
{
    svgAsker() = std::move(asker);
}

void PinWindowLatex::setDocumentOpenerForTests(DocumentOpener opener)
{
    documentOpener() = std::move(opener);
}

PinWindowRouteEntry PinWindowLatex::pinWindowRouteEntry()
{
    PinWindowRouteEntry entry;
    entry.typeName = QStringLiteral("Latex");
    entry.kindFlag = 16;
    entry.priority = 3.0;
    entry.fromQMimeData = [](const QMimeData *mime, bool *) -> PinWindow * { return fromQMimeData(mime); };
    entry.fromDataItem = [](PinDataItem &row) -> PinWindow * { return fromDataItem(row); };
    return entry;
}

PinWindowLatex *PinWindowLatex::fromQMimeData(const QMimeData *mime)
{
    if (!mime || !mime->hasText())
        return nullptr;
    const QString text = mime->text();
    if (text.isEmpty() || text.size() > kMaxLength || !isLatexLike(text))
        return nullptr;
    {
        ZorFormulaRender probe;
        if (!probe.setLatexFormula(text) || !probe.getTeXRender())
            return nullptr;
    }
    auto *pin = new PinWindowLatex(mime->hasHtml() ? mime->html() : QString(), text);
    if (pin->loadError().isEmpty())
        return pin;
    pin->setNoStore(true);
    delete pin;
    return nullptr;
}

PinWindowLatex *PinWindowLatex::fromDataItem(PinDataItem &row)
{
    return static_cast<PinWindowLatex *>(restoredOrNull(new PinWindowLatex(row), row));
}

QSize PinWindowLatex::pinSizeFor(const QSizeF &formula, double ratio)
{
    const double m = ratio * kMargin;
    const QRectF rect(-m, -m, ratio * formula.width() + 2 * m, ratio * formula.height() + 2 * m);
    const int left = qRound(rect.left());
    const int top = qRound(rect.top());
    return QSize(qRound(rect.right()) - left, qRound(rect.bottom()) - top);
}

void PinWindowLatex::init()
{
    dataItem().setType(QStringLiteral("Latex"));
    m_renderer = new ZorFormulaRender(nullptr);
    if (!m_renderer->setLatexFormula(mimeText())) {
        delete m_renderer;
        m_renderer = nullptr;
        // A formula too long for this program is kept as it was stored.
        const QString tooLong = FormulaLengthError(mimeText());
        setLoadError(tooLong.isEmpty() ? QStringLiteral("setLatexFormula failed") : tooLong, !tooLong.isEmpty());
        return;
    }
    if (!m_renderer->getTeXRender()) {
        delete m_renderer;
        m_renderer = nullptr;
        setLoadError(QStringLiteral("TeXRender creation failed"));
        return;
    }
    m_item = new PinGraphicsLatexItem(m_renderer);
    const double ratio = getPixelRatio(static_cast<QWidget *>(this));
    m_item->setScale(ratio);
    m_item->setPos(ratio * kMargin, ratio * kMargin);
    const QSize size = pinSizeFor(m_item->boundingRect().size(), ratio);
    if (windowData().contains(QString::fromLatin1(kSrcGeometry)))
        changePinSize(size);
    else
        initWithSizeAndCapPos(size, nullptr);
    view()->graphicScene()->addItem(m_item);
    view()->graphicScene()->setBackgroundBrush(Qt::white);
}

void PinWindowLatex::addTypeSpMenu(QContextMenuEvent *, QMenu *menu)
{
    QAction *anchor = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    for (QAction *action : {actionSaveAsSvg(), actionCopyAsMathML(), actionCopyAsLatexCode(), actionOpenDocx()})
        rightMenuAddAction(menu, action, anchor);
    menu->addSeparator();
}

QAction *PinWindowLatex::actionCopyAsMathML()
{
    if (!m_mathml) {
        m_mathml = new QAction(tr("Copy as MathML formula"), this);
        connect(m_mathml, &QAction::triggered, this, &PinWindowLatex::copyAsMathML);
    }
    return m_mathml;
}

QAction *PinWindowLatex::actionCopyAsLatexCode()
{
    if (!m_latex) {
        m_latex = new QAction(tr("Copy as Latex Code"), this);
        connect(m_latex, &QAction::triggered, this, &PinWindowLatex::copyPlainText);
    }
    return m_latex;
}

QAction *PinWindowLatex::actionOpenDocx()
{
    if (!m_docx) {
        m_docx = new QAction(tr("Open Word Document"), this);
        connect(m_docx, &QAction::triggered, this, &PinWindowLatex::openDocx);
    }
    return m_docx;
}

QAction *PinWindowLatex::actionSaveAsSvg()
{
    if (!m_svg) {
        m_svg = new QAction(tr("Save as SVG"), this);
        connect(m_svg, &QAction::triggered, this, &PinWindowLatex::saveAsSvg);
    }
    return m_svg;
}

void PinWindowLatex::copyAsMathML()
{
    if (!m_renderer)
        return;
    const QString mathml = Latex2MathML(stripLatexDelimiters(m_renderer->latexFormula()), QStringLiteral("block"));
    if (!mathml.isEmpty())
        ClipSetText(mathml);
}

QString PinWindowLatex::docxPath()
{
    const QString folder = FormulaDocxFolder();
    return folder.isEmpty() ? QString() : QDir(folder).absoluteFilePath(QStringLiteral("formula.docx"));
}

bool PinWindowLatex::openDocx()
{
    if (!m_renderer)
        return false;
    const QString path = docxPath();
    const QString mathml = Latex2MathML(stripLatexDelimiters(m_renderer->latexFormula()), QStringLiteral("block"));
    if (mathml.isEmpty()) {
        toast(ZorToastsMessage::Warning, tr("Failed to convert LaTeX to MathML"), 3000);
        return false;
    }
    const QString omml = MathML2OMML(mathml);
    if (omml.isEmpty()) {
        toast(ZorToastsMessage::Warning, tr("Failed to convert MathML to OMML"), 3000);
        return false;
    }
    if (path.isEmpty() || !OMML2Docx({omml}, path)) {
        toast(ZorToastsMessage::Error, tr("Failed to create Word document"), 3000);
        return false;
    }
    toast(ZorToastsMessage::Success, tr("Formula generated successfully, opening document..."), 2000);
    const bool opened = documentOpener() ? documentOpener()(path)
                                         : ZorStartedProgram::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        toast(ZorToastsMessage::Warning, tr("Document saved to temp directory, but failed to open automatically"), 3000);
    return true;
}

bool PinWindowLatex::saveAsSvg()
{
    if (!m_renderer)
        return false;
    const QString suggestion = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        + QStringLiteral("/formula_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"))
        + QStringLiteral(".svg");
    QString path = svgAsker() ? svgAsker()(suggestion)
                              : QFileDialog::getSaveFileName(nullptr, tr("Save Formula as SVG"), suggestion,
                                                             tr("SVG Files (*.svg);;All Files (*.*)"));
    if (path.isEmpty())
        return false;
    if (!path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        path += QStringLiteral(".svg");
    // The renderer does not say whether it wrote the file: it writes a
    // temporary file, which must then hold the picture that replaces the
    // target whole.
    const QString name = QFileInfo(path).fileName();
    QTemporaryFile temporary(QFileInfo(path).absolutePath() + QStringLiteral("/.formula-XXXXXX.svg"));
    bool written = temporary.open();
    if (written) {
        temporary.close();
        m_renderer->renderToSvg(temporary.fileName());
        QFile rendered(temporary.fileName());
        const QByteArray svg = rendered.open(QIODevice::ReadOnly) ? rendered.readAll() : QByteArray();
        written = !svg.isEmpty() && ZorWriteFileAtomically(path, svg);
    }
    if (!written) {
        toast(ZorToastsMessage::Error, tr("Failed to save SVG: %1").arg(name), 3000);
        return false;
    }
    toast(ZorToastsMessage::Success, tr("SVG saved successfully: %1").arg(name), 2000);
    return true;
}

QMimeData *PinWindowLatex::getSpecificMimeData(QMouseEvent *, QPixmap *)
{
    auto *mime = new QMimeData;
    if (m_renderer) {
        mime->setText(m_renderer->latexFormula());
        mime->setHtml(QStringLiteral("<latex>%1</latex>").arg(m_renderer->latexFormula()));
    }
    return mime;
}
