#pragma once

// Documents the long-screenshot tests and benchmarks scroll over: a tall page
// of text paragraphs, rules, pictures and a list whose rows repeat the same
// layout (where stitchers go wrong), rendered with QPainter in real fonts.
// Everything is a function of the arguments, so every run sees the same page.

#include <QDir>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QStringList>

namespace ZorLongShotTestPage {

inline QString sentence(QRandomGenerator &random)
{
    static const QStringList words = {
        QStringLiteral("capture"), QStringLiteral("window"),  QStringLiteral("scroll"),   QStringLiteral("frame"),
        QStringLiteral("stitch"),  QStringLiteral("pixel"),   QStringLiteral("settings"), QStringLiteral("image"),
        QStringLiteral("the"),     QStringLiteral("a"),       QStringLiteral("of"),       QStringLiteral("region"),
        QStringLiteral("quickly"), QStringLiteral("markdown"), QStringLiteral("export"),  QStringLiteral("pin"),
        QStringLiteral("toolbar"), QStringLiteral("99"),      QStringLiteral("2026"),     QStringLiteral("editor")};
    QStringList line;
    const int count = 6 + int(random.bounded(9));
    for (int i = 0; i < count; ++i)
        line << words.at(int(random.bounded(words.size())));
    return line.join(QLatin1Char(' '));
}

// A list of identical rows but for a running number.
inline int paintList(QPainter &painter, int top, int width, int rows, int firstNumber)
{
    const int rowHeight = 44;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    painter.setFont(font);
    for (int i = 0; i < rows; ++i) {
        const int y = top + i * rowHeight;
        painter.fillRect(QRect(24, y + 8, 28, 28), QColor(70, 130, 200));
        painter.setPen(QColor(40, 40, 40));
        painter.drawText(QRect(64, y, width - 140, rowHeight), Qt::AlignVCenter,
                         QStringLiteral("Notification settings entry"));
        painter.drawText(QRect(width - 70, y, 60, rowHeight), Qt::AlignVCenter | Qt::AlignRight,
                         QString::number(firstNumber + i));
        painter.setPen(QColor(215, 215, 215));
        painter.drawLine(16, y + rowHeight - 1, width - 16, y + rowHeight - 1);
    }
    return top + rows * rowHeight;
}

inline int paintPicture(QPainter &painter, int top, int width, QRandomGenerator &random)
{
    const int height = 120 + int(random.bounded(80));
    const QRect box(40, top, width - 80, height);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, QColor::fromHsv(int(random.bounded(360)), 120, 230));
    gradient.setColorAt(1, QColor::fromHsv(int(random.bounded(360)), 200, 120));
    painter.fillRect(box, gradient);
    painter.save();
    painter.setClipRect(box);
    painter.setPen(QPen(QColor(255, 255, 255), 3));
    for (int i = 0; i < 5; ++i) {
        const int size = 20 + int(random.bounded(40));
        painter.drawEllipse(QPoint(box.left() + int(random.bounded(box.width())), top + int(random.bounded(height))),
                            size, size);
    }
    painter.restore();
    return top + height + 16;
}

// A page of the given size; seed picks the text and pictures.
inline QImage renderPage(int width, int height, quint32 seed = 7)
{
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(QColor(252, 252, 250));
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QRandomGenerator random(seed);
    QFont body(QStringLiteral("DejaVu Serif"));
    body.setPixelSize(16);
    QFont heading(QStringLiteral("DejaVu Sans"));
    heading.setPixelSize(24);
    heading.setBold(true);

    int y = 12;
    int section = 0;
    int listNumber = 1;
    while (y < height) {
        painter.setFont(heading);
        painter.setPen(QColor(20, 30, 60));
        painter.drawText(QRect(24, y, width - 48, 34), Qt::AlignVCenter,
                         QStringLiteral("Section %1: %2").arg(++section).arg(sentence(random).left(30)));
        y += 42;
        painter.setFont(body);
        painter.setPen(QColor(30, 30, 30));
        const int lines = 4 + int(random.bounded(6));
        for (int i = 0; i < lines; ++i, y += 22)
            painter.drawText(QRect(24 + (i == 0 ? 24 : 0), y, width - 48, 22), Qt::AlignVCenter, sentence(random));
        y += 10;
        painter.fillRect(QRect(24, y, width - 48, 2), QColor(190, 190, 200));
        y += 14;
        switch (section % 3) {
        case 0:
            y = paintPicture(painter, y, width, random);
            break;
        case 1:
            y = paintList(painter, y, width, 6 + int(random.bounded(6)), listNumber);
            listNumber += 20;
            break;
        default:
            break;
        }
    }
    return page;
}

// A terminal's scroll-back: lines of one monospace pattern (a printf format
// taking the line number, e.g. "Line %03d The quick brown fox %03d") for the
// numbers 1 … lines, lineHeight pixels apart, dark on white below a 2-pixel
// border. Successive lines differ in their digits only.
inline QImage renderNumberedLines(int width, int lines, int lineHeight, const char *pattern)
{
    QImage page(width, 2 + lines * lineHeight + 2, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(lineHeight - 2);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines; ++i) {
        const int n = i + 1;
        painter.drawText(QRect(4, 2 + i * lineHeight, width - 8, lineHeight), Qt::AlignVCenter,
                         QString::asprintf(pattern, n, n));
    }
    return page;
}

// Rows top … top + height - 1 of the page, with a fixed header and footer
// painted over its first and last rows, as a page with sticky bars shows.
inline QImage frameAt(const QImage &page, int top, int height, int header = 0, int footer = 0)
{
    QImage frame = page.copy(0, top, page.width(), height);
    QPainter painter(&frame);
    if (header > 0) {
        painter.fillRect(QRect(0, 0, frame.width(), header), QColor(36, 41, 47));
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        painter.drawText(QRect(16, 0, frame.width(), header), Qt::AlignVCenter, QStringLiteral("Zorbel Docs  |  Guide"));
    }
    if (footer > 0) {
        const QRect bar(0, frame.height() - footer, frame.width(), footer);
        painter.fillRect(bar, QColor(230, 236, 245));
        painter.setPen(QColor(60, 60, 60));
        painter.drawText(bar.adjusted(16, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("Accept cookies  [OK]"));
    }
    return frame;
}

// Adds up to ±amplitude to every channel, the same for a given seed.
inline QImage withNoise(const QImage &frame, int amplitude, quint32 seed)
{
    QImage noisy = frame.convertToFormat(QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < noisy.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(noisy.scanLine(y));
        for (int x = 0; x < noisy.width(); ++x) {
            const auto jitter = [&](int value) {
                return qBound(0, value + int(random.bounded(2 * amplitude + 1)) - amplitude, 255);
            };
            line[x] = qRgb(jitter(qRed(line[x])), jitter(qGreen(line[x])), jitter(qBlue(line[x])));
        }
    }
    return noisy;
}

// Where a test writes the pictures it renders for people to look at.
inline QString artifactPath(const QString &name)
{
    QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

} // namespace ZorLongShotTestPage
