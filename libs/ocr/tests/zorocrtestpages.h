#pragma once

// Test and benchmark pages drawn with QPainter, with the text a reader
// should give back in reading order.

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStringList>
#include <QVector>

#include <cmath>

namespace ZorOcrTestPages {

struct Page
{
    QImage image;
    QStringList truth; // lines in reading order
    QVector<QRect> lineRects; // where drawn, each truth line's ink (advance by ascent and descent)
};

inline QStringList wrap(const QString &text, const QFontMetrics &metrics, int width)
{
    QStringList lines;
    QString current;
    for (const QString &word : text.split(' ', Qt::SkipEmptyParts)) {
        const QString candidate = current.isEmpty() ? word : current + ' ' + word;
        if (metrics.horizontalAdvance(candidate) > width && !current.isEmpty()) {
            lines << current;
            current = word;
        } else {
            current = candidate;
        }
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}

struct TwoColumnStyle
{
    QSize size{ 1200, 1600 };
    QString family = QStringLiteral("DejaVu Serif");
    int pixelSize = 22;
    int gutter = 60;
    int margin = 60;
};

// Title across the top, two columns of wrapped paragraphs, a centred footer.
inline Page twoColumnPage(const QString &title, const QStringList &leftParagraphs, const QStringList &rightParagraphs,
                          const QString &footer, const TwoColumnStyle &style = TwoColumnStyle())
{
    Page page;
    page.image = QImage(style.size, QImage::Format_RGB888);
    page.image.fill(QColor(252, 252, 250));
    QPainter painter(&page.image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(25, 25, 25));
    QFont titleFont(style.family);
    titleFont.setPixelSize(style.pixelSize * 2);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    const QFontMetrics titleMetrics(titleFont);
    int y = style.margin + titleMetrics.ascent();
    painter.drawText((style.size.width() - titleMetrics.horizontalAdvance(title)) / 2, y, title);
    page.truth << title;
    y += titleMetrics.descent() + style.pixelSize * 2;

    QFont body(style.family);
    body.setPixelSize(style.pixelSize);
    painter.setFont(body);
    const QFontMetrics metrics(body);
    const int columnWidth = (style.size.width() - 2 * style.margin - style.gutter) / 2;
    const int lineStep = int(metrics.height() * 1.35);
    int bottom = y;
    const QList<QStringList> columns{ leftParagraphs, rightParagraphs };
    for (int c = 0; c < 2; ++c) {
        const int x = style.margin + c * (columnWidth + style.gutter);
        int line = y + metrics.ascent();
        for (const QString &paragraph : columns.at(c)) {
            for (const QString &text : wrap(paragraph, metrics, columnWidth)) {
                painter.drawText(x, line, text);
                page.truth << text;
                line += lineStep;
            }
            line += lineStep / 2;
        }
        bottom = std::max(bottom, line);
    }
    QFont small(style.family);
    small.setPixelSize(style.pixelSize * 3 / 4);
    painter.setFont(small);
    const QFontMetrics smallMetrics(small);
    painter.drawText((style.size.width() - smallMetrics.horizontalAdvance(footer)) / 2,
                     std::min(style.size.height() - style.margin / 2, bottom + style.pixelSize * 2), footer);
    page.truth << footer;
    return page;
}

struct PanelStyle
{
    QSize size{ 3840, 2160 };
    QString family = QStringLiteral("DejaVu Sans");
    int pixelSize = 12;
    int panelWidth = 600;
    int gutter = 40;
    int rowsPerPanel = 0; // 0: down to the bottom
};

// A large desktop in small type: side-by-side panels (lists, sidebars,
// settings) of short lines at the row pitch of a list view, divided by rules.
// Truth goes panel by panel, top to bottom; `seed` varies the texts.
inline Page panelScreen(const PanelStyle &style, int seed = 0)
{
    const QStringList words = QStringLiteral(
        "capture pin window region screen text copy save share translate open close print edit view help "
        "settings shortcut delay pointer format folder recent history toolbar colour marker arrow report "
        "photo notes upload image opacity rotate scroll record display monitor clipboard export")
                                  .split(' ');
    Page page;
    page.image = QImage(style.size, QImage::Format_RGB888);
    page.image.fill(QColor(250, 250, 250));
    QPainter painter(&page.image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(style.family);
    font.setPixelSize(style.pixelSize);
    painter.setFont(font);
    const int pitch = style.pixelSize * 5 / 3;
    const int columnStep = style.panelWidth + style.gutter;
    int k = seed * 11;
    for (int x = style.gutter; x + style.panelWidth <= style.size.width(); x += columnStep) {
        painter.setPen(QColor(200, 200, 200));
        if (x > style.gutter)
            painter.drawLine(x - style.gutter / 2, pitch, x - style.gutter / 2, style.size.height() - pitch);
        painter.setPen(QColor(20, 20, 20));
        const int rows = style.rowsPerPanel > 0 ? style.rowsPerPanel : style.size.height() / pitch;
        for (int y = 2 * pitch, row = 0; y < style.size.height() - pitch && row < rows; y += pitch, ++row) {
            QStringList text;
            for (int w = 0; w < 1 + (k * 5) % 7; ++w)
                text << words.at((k * 7 + w * 3) % words.size());
            if (k % 4 == 0)
                text << QString::number(k * 37 % 1000);
            ++k;
            const QString line = text.join(' ');
            painter.drawText(x, y, line);
            page.truth << line;
            const QFontMetrics metrics(font);
            page.lineRects << QRect(x, y - metrics.ascent(), metrics.horizontalAdvance(line),
                                    metrics.ascent() + metrics.descent());
        }
    }
    return page;
}

struct DocumentStyle
{
    QString family = QStringLiteral("DejaVu Serif");
    int pointSize = 10;
    int columns = 1;
    int dpi = 300;
};

// A printed page scanned at `style.dpi` (A4: 2479x3508 at 300 dpi): a
// heading, then entries as a manual page has them (an option line, its
// description wrapped under it, indented) and prose with numbers, in one or
// two columns down to the bottom margin. Truth: the lines, column by column.
inline Page documentPage(const DocumentStyle &style, int seed = 0)
{
    const QStringList options{
        QStringLiteral("-A, --catenate"),         QStringLiteral("-b, --number-nonblank"),
        QStringLiteral("-vkpf"),                  QStringLiteral("-s, --squeeze-blank"),
        QStringLiteral("-T, --show-tabs"),        QStringLiteral("--width=80"),
        QStringLiteral("-n, --number"),           QStringLiteral("-u (ignored)"),
        QStringLiteral("--help, -h"),             QStringLiteral("-o FILE, --output=FILE"),
    };
    const QStringList sentences{
        QStringLiteral("Write each file to standard output, e.g. this one, in the order given."),
        QStringLiteral("The exit status is 0 on success and 1 or 2 on failure."),
        QStringLiteral("Lines longer than 1,000 characters are folded at the last blank."),
        QStringLiteral("With no file, or when a file is -, read standard input instead."),
        QStringLiteral("Options may be combined: -vkpf is the same as -v -k -p -f."),
        QStringLiteral("See /usr/share/doc/notes/README for 12 examples and 3 tables."),
        QStringLiteral("A value of O (the letter) is not the same as 0 (the digit)."),
        QStringLiteral("Numbers such as 2,048 or 65,536 keep their commas, i.e. groups."),
        QStringLiteral("Report faults at the address in the manual; version 4.10 fixed 7 of them."),
        QStringLiteral("Display $ at the end of each line, and ^I for each tab character."),
    };
    const int width = int(std::lround(210.0 / 25.4 * style.dpi));
    const int height = int(std::lround(297.0 / 25.4 * style.dpi));
    Page page;
    page.image = QImage(width, height, QImage::Format_RGB888);
    page.image.fill(QColor(255, 255, 255));
    QPainter painter(&page.image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(0, 0, 0));
    const int pixelSize = int(std::lround(style.pointSize * style.dpi / 72.0));
    const int margin = style.dpi; // an inch
    const int gutter = style.dpi / 3;
    QFont heading(style.family);
    heading.setPixelSize(pixelSize * 3 / 2);
    heading.setBold(true);
    painter.setFont(heading);
    const QFontMetrics headingMetrics(heading);
    const QString title = QStringLiteral("NOTES(%1)  User Commands").arg(seed + 1);
    int top = margin + headingMetrics.ascent();
    painter.drawText(margin, top, title);
    page.truth << title;
    top += headingMetrics.descent() + pixelSize * 2;

    QFont body(style.family);
    body.setPixelSize(pixelSize);
    painter.setFont(body);
    const QFontMetrics metrics(body);
    const int lineStep = int(metrics.height() * 1.25);
    const int columnWidth = (width - 2 * margin - (style.columns - 1) * gutter) / style.columns;
    const int indent = pixelSize * 3;
    int k = seed * 7;
    for (int c = 0; c < style.columns; ++c) {
        const int x = margin + c * (columnWidth + gutter);
        int y = top + metrics.ascent();
        while (true) {
            // An option and its description, or a paragraph of prose.
            QStringList lines;
            int lineIndent = 0;
            if (k % 3 != 2) {
                lines << options.at(k % options.size());
                const QString description = sentences.at((k * 3) % sentences.size()) + QLatin1Char(' ')
                    + sentences.at((k * 3 + 1) % sentences.size());
                lines += wrap(description, metrics, columnWidth - indent);
                lineIndent = indent;
            } else {
                QStringList text;
                for (int s = 0; s < 3; ++s)
                    text << sentences.at((k + s * 4) % sentences.size());
                lines = wrap(text.join(QLatin1Char(' ')), metrics, columnWidth);
            }
            if (y + (lines.size() - 1) * lineStep > height - margin)
                break;
            ++k;
            for (int i = 0; i < lines.size(); ++i) {
                painter.drawText(x + (i > 0 ? lineIndent : 0), y, lines.at(i));
                page.truth << lines.at(i);
                y += lineStep;
            }
            y += lineStep / 2;
        }
    }
    return page;
}

} // namespace ZorOcrTestPages
