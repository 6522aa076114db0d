#pragma once

// Pages with known paragraphs, drawn with QPainter from a seed: documents of
// one or two columns (a heading, wrapped paragraphs, sometimes an indented
// first line) and screens (form rows of a label and a value, a wrapped
// description, buttons). The same seed draws the same pages everywhere: the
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
    const int pitch = metrics.height() * choices.between(110, 150) / 100;
    const int spacing = metrics.height() * choices.between(60, 140) / 100;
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

inline Page screen(Choices &choices, const QSize &size)
{
    Page page;
    QPainter painter;
    const bool dark = choices.chance(40);
    openPage(page, painter, size, dark ? QColor(40, 42, 48) : QColor(246, 246, 246),
             dark ? QColor(220, 220, 220) : QColor(30, 30, 30));
    Pen pen{ &painter, &page };
    const int pixelSize = choices.between(12, 18);
    const QFont font = fontOf(choices, pixelSize);
    const QFontMetrics metrics(font);
    int paragraph = 0;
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
    int x = left;
    for (int b = 0; b < choices.between(2, 3) && y + metrics.height() < size.height(); ++b) {
        const QString label = words(choices, 1);
        painter.drawRect(x - 10, y - 6, metrics.horizontalAdvance(label) + 20, metrics.height() + 12);
        pen.draw(font, x, y, label, paragraph++);
        x += metrics.horizontalAdvance(label) + choices.between(40, 80);
    }
    return page;
}

// Page `index` of the sequence `seed`: documents and screens in turn.
inline Page page(quint32 seed, int index)
{
    Choices choices(seed * 7919u + quint32(index));
    if (index % 3 == 2)
        return screen(choices, QSize(choices.between(500, 1000), choices.between(360, 640)));
    return document(choices, QSize(choices.between(600, 1200), choices.between(500, 1100)));
}

} // namespace ZorOcrParagraphPages
