#include "pingraphicstextitem.h"

#include "clipboardoutput.h"
#include "csscolorparser.h"
#include "zoroutsideresources.h"
#include "zorrichtextbudget.h"
#include "zorsettings.h"
#include "zorstyletheme.h"

#include <QAbstractTextDocumentLayout>
#include <QCursor>
#include <QGraphicsSceneEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>

namespace {

bool isDarkTheme()
{
    return ZorStyleTheme::instance()->themeMode == ZorStyleTheme::Dark;
}

QColor fallbackTextColor()
{
    if (gSet.pinTextColor.isValid())
        return gSet.pinTextColor;
    return isDarkTheme() ? QColor(Qt::white) : QColor(Qt::black);
}

QColor fallbackBackgroundColor()
{
    if (gSet.pinTextBackgroudColor.isValid())
        return gSet.pinTextBackgroudColor;
    return isDarkTheme() ? QColor(39, 39, 39) : QColor(Qt::white);
}

} // namespace

QColor parseStyleColor(const QString &value)
{
    const CSSColorParser::Color css = CSSColorParser::parse(value.trimmed());
    if (!css.isValid())
        return QColor();
    return QColor(css.r, css.g, css.b, qBound(0, qRound(css.a * 255), 255));
}

QString leadingStyleOfHtml(const QString &html)
{
    static const QRegularExpression styledTag(QStringLiteral("<([\\w]*)[^>]* style=\"([^>]*)\"[^>]*>"));
    const QRegularExpressionMatch match = styledTag.match(html);
    if (!match.hasMatch())
        return QString();
    const QString tag = match.captured(1);
    if (tag != QLatin1String("div") && tag != QLatin1String("pre") && tag != QLatin1String("span"))
        return QString();
    return match.captured(2).replace(QStringLiteral("&quot"), QStringLiteral(" "));
}

QString styleDeclarationColor(const QString &style)
{
    static const QRegularExpression color(QStringLiteral("(^|;)\\s*color\\s*:\\s*([^;]*);"));
    return color.match(style).captured(2);
}

QString styleDeclarationBackground(const QString &style)
{
    static const QRegularExpression background(QStringLiteral("background-color\\s*:\\s*([^;]*);"));
    return background.match(style).captured(1);
}

PinGraphicsTextItem::PinGraphicsTextItem(QGraphicsItem *parent)
    : QGraphicsTextItem(parent)
{
    // The pin shows outside text: its document loads no file the text names.
    setDocument(new ZorOutsideTextDocument(this));
    setAcceptHoverEvents(true);
}

void PinGraphicsTextItem::applyContent(bool html)
{
    // HTML over the budget is never given to the document: its plain text
    // shows instead.
    const bool fits = ZorRichTextBudget::fitsLayout(m_htmlText);
    m_htmlMode = html && fits;
    m_shownDiffers = false;
    // Images the HTML names show only when the HTML holds them (a data:
    // address); no file and no address is read (ZorOutsideTextDocument).
    if (m_htmlMode && !m_htmlText.isEmpty()) {
        setHtml(m_htmlText);
        enableTextWrapping();
        QString style = leadingStyleOfHtml(m_htmlText);
        if (style.isEmpty())
            style = m_htmlText;
        applyColors(style);
        return;
    }
    if (!m_htmlText.isEmpty() && m_plainText.isEmpty()) {
        if (fits) {
            setHtml(m_htmlText);
            m_plainText = toPlainText();
        } else {
            m_plainText = ZorRichTextBudget::plainText(m_htmlText);
        }
    }
    setHtml(QString());
    document()->clear();
    // A character with more marks than layout takes in time shows with the
    // first few, and a run too long to wrap in time gets places to wrap:
    // for display only, the copies give back the text itself.
    // The document makes a line of each "\r\n" and "\r" as of "\n".
    m_shownFrom = QString(m_plainText)
                      .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QString shown = ZorRichTextBudget::withLineBreakChances(ZorRichTextBudget::withFewMarks(m_shownFrom));
    m_shownDiffers = shown != m_shownFrom;
    setPlainText(shown);
    setDefaultTextColor(fallbackTextColor());
    m_backgroundColor = fallbackBackgroundColor();
}

void PinGraphicsTextItem::applyColors(const QString &style)
{
    const QColor text = parseStyleColor(styleDeclarationColor(style));
    setDefaultTextColor(text.isValid() ? text : fallbackTextColor());
    const QColor background = parseStyleColor(styleDeclarationBackground(style));
    m_backgroundColor = background.isValid() ? background : fallbackBackgroundColor();
}

void PinGraphicsTextItem::enableTextWrapping()
{
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDefaultTextOption(option);
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (!format.nonBreakableLines())
            continue;
        format.setNonBreakableLines(false);
        QTextCursor cursor(block);
        cursor.setBlockFormat(format);
    }
}

void PinGraphicsTextItem::setTextSelectable(bool on)
{
    if (on) {
        setTextInteractionFlags(Qt::TextBrowserInteraction);
        setCursor(Qt::IBeamCursor);
        return;
    }
    setTextInteractionFlags(Qt::NoTextInteraction);
    clearSelection();
    setCursor(Qt::ArrowCursor);
}

bool PinGraphicsTextItem::isTextSelectable() const
{
    return (textInteractionFlags() & Qt::TextBrowserInteraction) == Qt::TextBrowserInteraction;
}

bool PinGraphicsTextItem::isHitSpace(const QPointF &point) const
{
    const int position = document()->documentLayout()->hitTest(point, Qt::ExactHit);
    if (position < 0)
        return true;
    const int count = document()->characterCount();
    for (int i = position - 1; i <= position + 1; ++i) {
        if (i < 0 || i > count - 1)
            continue;
        if (!document()->characterAt(i).isSpace())
            return false;
    }
    return true;
}

bool PinGraphicsTextItem::takesPress(const QPointF &point, bool buttonAdjustsPin) const
{
    return isTextSelectable() && !buttonAdjustsPin && !isHitSpace(point);
}

void PinGraphicsTextItem::clearSelection()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    cursor.clearSelection();
    setTextCursor(cursor);
}

QString PinGraphicsTextItem::copiedText(const QTextCursor &cursor) const
{
    if (!m_shownDiffers)
        return QTextDocumentFragment(cursor).toPlainText();
    // The pinned text's own characters, its blocks' ends as the lines they were.
    const QString raw = document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const int from = std::min(cursor.selectionStart(), int(raw.size()));
    const int to = std::min(cursor.selectionEnd(), int(raw.size()));
    QString text = ZorRichTextBudget::copiedText(m_shownFrom, raw, from, to);
    // As the document's plain text gives them.
    text.replace(QChar::Nbsp, QLatin1Char(' ')).replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void PinGraphicsTextItem::copyText(const QTextCursor &cursor, bool withHtml)
{
    // The HTML of text given places to wrap or with marks left out is that
    // text in the pin's font: the plain text says it all.
    if (withHtml && !m_shownDiffers)
        ClipSetText(copiedText(cursor), QTextDocumentFragment(cursor).toHtml());
    else
        ClipSetText(copiedText(cursor));
}

void PinGraphicsTextItem::copyForCopyKey()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::Document);
    copyText(cursor, !m_htmlText.isEmpty());
}

void PinGraphicsTextItem::copySelection(bool withHtml)
{
    copyText(textCursor(), withHtml);
}

void PinGraphicsTextItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    QStyleOptionGraphicsItem plain(*option);
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QGraphicsTextItem::paint(painter, &plain, widget);
}

void PinGraphicsTextItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    event->ignore();
}

void PinGraphicsTextItem::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copyForCopyKey();
        event->accept();
        return;
    }
    event->ignore();
}

void PinGraphicsTextItem::keyReleaseEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        QGraphicsTextItem::keyReleaseEvent(event);
        return;
    }
    event->ignore();
}

void PinGraphicsTextItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    if (isTextSelectable() && !isHitSpace(event->pos())) {
        setCursor(Qt::IBeamCursor);
        QGraphicsTextItem::hoverMoveEvent(event);
        return;
    }
    unsetCursor();
}

QVariant PinGraphicsTextItem::inputMethodQuery(Qt::InputMethodQuery) const
{
    return QVariant(false);
}

void PinGraphicsTextItem::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    event->ignore();
}
