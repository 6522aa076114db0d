#pragma once

// Pages with known paragraphs, drawn with QPainter from a seed: documents of
// one or two columns (a heading, wrapped paragraphs, sometimes an indented
// first line) and screens (settings forms of labels and values over a wrapped
// description, message boxes, text views, lists beside wrapped text;
// buttons). The same seed draws the same pages everywhere: the
// choices come from a xorshift sequence of their own.

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStringList>
#include <QVector>

namespace ZorOcrParagraphPages {

struct Line
{
    QRect rect;    // the text's ink area, about: advance by ascent and descent
    int paragraph; // the lines of one paragraph share it
};

struct Page
{
    QImage image;
    QVector<Line> lines;
};

class Choices
{
public:
    explicit Choices(quint32 seed) : m_state(seed * 2654435761u + 1u) {}
    quint32 next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    int between(int low, int high) { return low + int(next() % quint32(high - low + 1)); }
    bool chance(int percent) { return int(next() % 100u) < percent; }

private:
    quint32 m_state;
};

inline QString words(Choices &choices, int count)
{
    static const QStringList vocabulary = QStringLiteral(
        "the a of to and in that is for it with as on be at by this from or an are was which when your all can "
        "screen capture picture window text line page column reader record pin shortcut setting folder image "
        "recognition translate keeps every program while saves shows user moves each other before after "
        "document paragraph report review quarter result number value name file format export open close")
                                              .split(' ');
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << vocabulary.at(int(choices.next() % quint32(vocabulary.size())));
    out.first()[0] = out.first().at(0).toUpper();
    return out.join(' ');
}

struct Pen
{
    QPainter *painter;
    Page *page;
    void draw(const QFont &font, int x, int top, const QString &text, int paragraph)
    {
        painter->setFont(font);
        const QFontMetrics metrics(font);
        painter->drawText(x, top + metrics.ascent(), text);
        page->lines.append({ QRect(x, top, metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent()),
                             paragraph });
    }
};

// Wrapped paragraphs down a column from `top`; returns the bottom.
inline int column(Pen &pen, Choices &choices, const QFont &font, int left, int width, int top, int bottom,
                  int &paragraph)
{
    const QFontMetrics metrics(font);
    // From a label's single spacing to a document's loose one; between
    // paragraphs from a dialog's layout spacing (under half a line) to a
    // blank line and more.
    const int pitch = metrics.height() * choices.between(100, 135) / 100;
    const int spacing = metrics.height() * choices.between(30, 120) / 100;
    const bool indent = choices.chance(30);
    int y = top;
    while (y + pitch * 2 < bottom) {
        QStringList lines;
        QString current;
        const int wordCount = choices.between(8, 60);
        for (const QString &word : words(choices, wordCount).split(' ')) {
            const int room = width - (indent && lines.isEmpty() ? metrics.height() * 2 : 0);
            const QString candidate = current.isEmpty() ? word : current + ' ' + word;
            if (metrics.horizontalAdvance(candidate) > room && !current.isEmpty()) {
                lines << current;
                current = word;
            } else {
                current = candidate;
            }
        }
        lines << current;
        for (int i = 0; i < lines.size() && y + pitch < bottom; ++i) {
            pen.draw(font, left + (indent && i == 0 ? metrics.height() * 2 : 0), y, lines.at(i), paragraph);
            y += pitch;
        }
        ++paragraph;
        y += spacing;
    }
    return y;
}

inline QFont fontOf(Choices &choices, int pixelSize)
{
    static const QStringList families{ "DejaVu Sans", "DejaVu Serif", "Noto Sans" };
    QFont font(families.at(int(choices.next() % 3u)));
    font.setPixelSize(pixelSize);
    return font;
}

// A blank page of `paper` and a painter on it that writes in `ink`.
inline void openPage(Page &page, QPainter &painter, const QSize &size, const QColor &paper, const QColor &ink)
{
    page.image = QImage(size, QImage::Format_RGB888);
    page.image.fill(paper);
    painter.begin(&page.image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(ink);
}

inline Page document(Choices &choices, const QSize &size)
{
    Page page;
    QPainter painter;
    const bool dark = choices.chance(25);
    openPage(page, painter, size, dark ? QColor(34, 36, 42) : QColor(252, 252, 250),
             dark ? QColor(225, 225, 225) : QColor(25, 25, 25));
    Pen pen{ &painter, &page };
    const int pixelSize = choices.between(13, 24);
    const QFont body = fontOf(choices, pixelSize);
    QFont heading = body;
    heading.setPixelSize(pixelSize * choices.between(140, 200) / 100);
    heading.setBold(true);
    int paragraph = 0;
    const int margin = choices.between(30, 80);
    pen.draw(heading, margin, margin, words(choices, choices.between(2, 6)), paragraph++);
    const int top = margin + QFontMetrics(heading).height() * 2;
    const int columns = size.width() >= 900 && choices.chance(40) ? 2 : 1;
    const int gutter = pixelSize * 3;
    const int width = (size.width() - 2 * margin - (columns - 1) * gutter) / columns;
    for (int c = 0; c < columns; ++c)
        column(pen, choices, body, margin + c * (width + gutter), width, top, size.height() - margin, paragraph);
    return page;
}

// A row of buttons from `x` at `y`, each label its own paragraph.
inline void buttons(Pen &pen, Choices &choices, const QFont &font, int x, int y, int &paragraph)
{
    const QFontMetrics metrics(font);
    for (int b = 0; b < choices.between(2, 3) && y + metrics.height() < pen.page->image.height(); ++b) {
        const QString label = words(choices, 1);
        pen.painter->drawRect(x - 10, y - 6, metrics.horizontalAdvance(label) + 20, metrics.height() + 12);
        pen.draw(font, x, y, label, paragraph++);
        x += metrics.horizontalAdvance(label) + choices.between(40, 80);
    }
}

// Short lines one under another, each a paragraph of its own: the items of
// a list view, a menu or a sidebar, at the pitch of their rows.
inline int items(Pen &pen, Choices &choices, const QFont &font, int left, int top, int bottom, int &paragraph)
{
    const QFontMetrics metrics(font);
    const int pitch = metrics.height() * choices.between(120, 240) / 100;
    int y = top;
    for (int i = choices.between(4, 12); i > 0 && y + pitch < bottom; --i) {
        pen.draw(font, left, y, words(choices, choices.between(1, 3)), paragraph++);
        y += pitch;
    }
    return y;
}

// A settings page: form rows of a label and a value, a wrapped description
// and buttons.
inline void formScreen(Pen &pen, Choices &choices, const QFont &font, int &paragraph)
{
    const QSize size = pen.page->image.size();
    const QFontMetrics metrics(font);
    const int left = choices.between(20, 60);
    const int valueAt = left + choices.between(160, 260);
    int y = choices.between(20, 50);
    const int rows = choices.between(3, 7);
    for (int r = 0; r < rows && y + metrics.height() * 3 < size.height(); ++r) {
        pen.draw(font, left, y, words(choices, choices.between(1, 3)) + ':', paragraph++);
        pen.draw(font, valueAt, y, words(choices, choices.between(1, 4)), paragraph++);
        y += metrics.height() * choices.between(200, 300) / 100;
    }
    y += metrics.height();
    const int width = std::min(size.width() - 2 * left, choices.between(300, 700));
    y = column(pen, choices, font, left, width, y, std::min(size.height() - metrics.height() * 4, y + 200), paragraph);
    buttons(pen, choices, font, left, y, paragraph);
}

// A message box: a bold title, a message of wrapped paragraphs at a
// dialog's pitch, sometimes a check box's line, buttons at the bottom.
inline void dialogScreen(Pen &pen, Choices &choices, const QFont &font, int &paragraph)
{
    const QSize size = pen.page->image.size();
    const QFontMetrics metrics(font);
    QFont title = font;
    title.setPixelSize(font.pixelSize() * choices.between(110, 150) / 100);
    title.setBold(true);
    const int left = choices.between(20, 90);
    int y = choices.between(20, 50);
    pen.draw(title, left, y, words(choices, choices.between(2, 6)), paragraph++);
    y += QFontMetrics(title).height() * choices.between(150, 250) / 100;
    const int width = std::min(size.width() - left - 20, choices.between(260, 640));
    y = column(pen, choices, font, left, width, y, size.height() - metrics.height() * 5, paragraph);
    if (choices.chance(50)) {
        pen.painter->drawRect(left, y + 2, metrics.height() - 4, metrics.height() - 4);
        pen.draw(font, left + metrics.height() + 4, y, words(choices, choices.between(2, 5)), paragraph++);
        y += metrics.height() * 2;
    }
    buttons(pen, choices, font, std::max(left, size.width() - choices.between(220, 320)), y + metrics.height() / 2,
            paragraph);
}

// A window with a list down its side (items of one line) and, beside it, a
// heading over wrapped text.
inline void listScreen(Pen &pen, Choices &choices, const QFont &font, int &paragraph)
{
    const QSize size = pen.page->image.size();
    const QFontMetrics metrics(font);
    const int left = choices.between(12, 40);
    const int top = choices.between(16, 50);
    items(pen, choices, font, left, top, size.height() - 10, paragraph);
    const int pane = left + choices.between(150, 240);
    pen.painter->drawLine(pane - 16, 0, pane - 16, size.height());
    QFont heading = font;
    heading.setBold(true);
    pen.draw(heading, pane, top, words(choices, choices.between(1, 4)), paragraph++);
    const int width = std::max(120, std::min(size.width() - pane - 20, choices.between(260, 600)));
    column(pen, choices, font, pane, width, top + metrics.height() * 2, size.height() - 20, paragraph);
}

// A text view: paragraphs in a framed pane that cuts its last line off,
// often through the line, and buttons under it.
inline void viewScreen(Pen &pen, Choices &choices, const QFont &font, int &paragraph)
{
    const QSize size = pen.page->image.size();
    const QFontMetrics metrics(font);
    const int left = choices.between(10, 40);
    const int top = choices.between(10, 40);
    const int width = std::min(size.width() - 2 * left, choices.between(300, 720));
    const int bottom = size.height() - metrics.height() * choices.between(3, 5);
    const QRect pane(left - 6, top - 6, width + 12, bottom - top + 12);
    pen.painter->drawRect(pane);
    pen.painter->setClipRect(pane.adjusted(1, 1, -1, -1));
    column(pen, choices, font, left, width, top, bottom + metrics.height() * choices.between(0, 100) / 100, paragraph);
    pen.painter->setClipping(false);
    buttons(pen, choices, font, std::max(left, size.width() - choices.between(160, 320)), bottom + metrics.height(),
            paragraph);
}

inline Page screen(Choices &choices, const QSize &size)
{
    Page page;
    QPainter painter;
    const bool dark = choices.chance(40);
    openPage(page, painter, size, dark ? QColor(40, 42, 48) : QColor(246, 246, 246),
             dark ? QColor(220, 220, 220) : QColor(30, 30, 30));
    Pen pen{ &painter, &page };
    const QFont font = fontOf(choices, choices.between(12, 18));
    int paragraph = 0;
    switch (choices.between(0, 3)) {
    case 0: formScreen(pen, choices, font, paragraph); break;
    case 1: dialogScreen(pen, choices, font, paragraph); break;
    case 2: viewScreen(pen, choices, font, paragraph); break;
    default: listScreen(pen, choices, font, paragraph); break;
    }
    return page;
}

// Pages of a sequence are documents and screens in turn: two documents, then
// a screen.
inline bool isScreen(int index)
{
    return index % 3 == 2;
}

// Page `index` of the sequence `seed`.
inline Page page(quint32 seed, int index)
{
    Choices choices(seed * 7919u + quint32(index));
    if (isScreen(index))
        return screen(choices, QSize(choices.between(500, 1000), choices.between(360, 640)));
    return document(choices, QSize(choices.between(600, 1200), choices.between(500, 1100)));
}

} // namespace ZorOcrParagraphPages
