#pragma once

// What a text pin shows: its HTML or plain text laid out in one document,
// the text and background colours taken from the HTML's leading style (or
// the text-pin settings and the theme), and the selection mode. Presses
// that do not land on text, wheel turns, other keys and the context menu
// stay with the pin, so it still moves, zooms and closes as usual.

#include <QColor>
#include <QGraphicsTextItem>

class QTextCursor;

// A colour written in a style declaration: CSS notation (#rgb, #rrggbb,
// #rrggbbaa, rgb(), rgba(), names); invalid when it is none of them.
QColor parseStyleColor(const QString &value);
// The style of the HTML's first styled tag when that tag is a div, pre or
// span; every "&quot" becomes a blank. Empty otherwise.
QString leadingStyleOfHtml(const QString &html);
// The values of the "color" and "background-color" declarations of a style;
// each needs its closing ";".
QString styleDeclarationColor(const QString &style);
QString styleDeclarationBackground(const QString &style);

class PinGraphicsTextItem : public QGraphicsTextItem
{
    Q_OBJECT
public:
    explicit PinGraphicsTextItem(QGraphicsItem *parent = nullptr);

    void setHtmlText(const QString &html) { m_htmlText = html; }
    QString htmlText() const { return m_htmlText; }
    void setPlainTextSource(const QString &text) { m_plainText = text; }
    QString plainTextSource() const { return m_plainText; }
    double padding() const { return m_padding; }
    void setPadding(double padding) { m_padding = padding; }
    QColor backgroundColor() const { return m_backgroundColor; }
    bool isHtmlMode() const { return m_htmlMode; }

    // Shows the HTML (true) or the plain text and decides the colours. HTML
    // over the rich-text budget (zorrichtextbudget.h) shows as its plain
    // text, and isHtmlMode() is then false; plain text with a run too long
    // to wrap in time gets places to wrap, which copies leave out.
    void applyContent(bool html);
    // Lets every block wrap at the text width, preformatted ones too.
    void enableTextWrapping();
    void setTextSelectable(bool on);
    bool isTextSelectable() const;
    // True when the point (item coordinates) is on no text or on blanks only.
    bool isHitSpace(const QPointF &point) const;
    // Whether a press at that point starts a selection rather than going to
    // the pin (which routes the pointer by this answer); a button the pin's
    // mouse settings bind to adjusting the pin always goes to the pin.
    bool takesPress(const QPointF &point, bool buttonAdjustsPin) const;
    bool isPressed() const { return m_pressed; }
    void setPressed(bool pressed) { m_pressed = pressed; }
    void clearSelection();
    // The selection, or everything when nothing is selected, to the clipboard.
    void copyForCopyKey();
    void copySelection(bool withHtml);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;

private:
    void applyColors(const QString &style);
    // What the cursor's selection copies: the text's own characters.
    QString copiedText(const QTextCursor &cursor) const;
    void copyText(const QTextCursor &cursor, bool withHtml);

    double m_padding = 8.0;
    QColor m_backgroundColor;
    bool m_htmlMode = false;
    QString m_htmlText;
    QString m_plainText;
    // The plain text as the document takes it, lines ended by "\n", and
    // whether what shows differs from it (places to wrap, marks left out).
    QString m_shownFrom;
    bool m_shownDiffers = false;
    bool m_pressed = false;
};
