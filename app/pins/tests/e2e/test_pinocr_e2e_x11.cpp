// Picture pins' text end to end, as a user drives it: a picture of a text
// window copied and pinned from the clipboard is recognised on its own; on
// the pin, Ctrl+A then Ctrl+C puts the recognised text on the clipboard
// (the settings file lets that copy skip the result window); a drag over a
// word selects just that word without moving the pin; the pointer resting
// on a line of a pinned desktop has that line read for the user and the rest
// unasked in the background, and Ctrl+A, Ctrl+C copy it all; Escape on the pin's
// menu closes the menu only; the result window a pin opens comes up above
// the pin, active; Escape in the recognition window of a capture made while
// a pin was active closes that window only, with or without the pin's close
// question; a 300 dpi page pinned from a file and copied at once with
// Ctrl+A, Ctrl+C puts its text on the clipboard, with a wait mark on the pin
// until then.
#include "pinclipboardx11.h"
#include "pine2ex11.h"
#include "zorocrtestpages.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace ZorCaptureDesktop;
using namespace PinE2e;

namespace {

const QString kLine = QStringLiteral("Hello Zorbel 2026");
const QSize kPicture(640, 200);
const QRect kTextArea(0, 36, 640, 164);
// "Show dialog when": screenshot and all text, not the selected text.
const QByteArray kCopyDirectly = R"({"System.Text Recognition.CopyTextConfirmation": {"v": 5, "t": 1700000000}})";

QFont textFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    return font;
}

// A text editor's window: a title bar over black text on white.
QByteArray textWindowPng()
{
    QImage image(kPicture, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, kPicture.width(), 36), QColor(0xe4, 0xe6, 0xeb));
    painter.setFont(textFont());
    painter.setPen(Qt::black);
    painter.drawText(kTextArea, Qt::AlignCenter, kLine);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString squeezed(QString text)
{
    return text.remove(QLatin1Char(' ')).trimmed();
}

// The share of the truth's lines found, blanks aside, in the text read.
double shareOfLinesRead(const QString &text, const QStringList &truth)
{
    const QString read = squeezed(text).remove(QLatin1Char('\n'));
    int found = 0;
    for (const QString &line : truth)
        found += read.contains(squeezed(line)) ? 1 : 0;
    return truth.isEmpty() ? 0.0 : double(found) / truth.size();
}

// Pixels of a selection's colour in an area of the black-on-white page:
// none once the selection has gone.
int selectedPixels(const QImage &screen, const QRect &area)
{
    int selected = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = screen.pixelColor(x, y);
            const int r = pixel.red(), g = pixel.green(), b = pixel.blue();
            selected += std::max({r, g, b}) - std::min({r, g, b}) > 60 ? 1 : 0;
        }
    }
    return selected;
}

// Pixels of the wait mark's box (the loading label's grey) in an area.
int waitMarkPixels(const QImage &screen, const QRect &area)
{
    const QRgb grey = qRgb(64, 64, 64);
    int count = 0;
    const QRect inside = area.intersected(screen.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += (screen.pixel(x, y) & 0xffffff) == (grey & 0xffffff) ? 1 : 0;
    }
    return count;
}

void keys(const QByteArray &display, const QString &combo)
{
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), combo});
}

// Where a word of the line lies in the picture, from the edge of its first
// character to the edge of its last.
QRect wordInPicture(const QString &word)
{
    const QFontMetrics metrics(textFont());
    const int start = kLine.indexOf(word);
    const QRect line = metrics.boundingRect(kTextArea, Qt::AlignCenter, kLine);
    const int left = line.left() + metrics.horizontalAdvance(kLine.left(start));
    return QRect(left, line.top(), metrics.horizontalAdvance(word), line.height());
}

void clickAt(const QByteArray &display, const QPoint &at, int button)
{
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("sleep"),
         QStringLiteral("0.2"), QStringLiteral("click"), QString::number(button)});
}

QStringList visibleWindows(const QByteArray &display, const QString &by, const QString &pattern)
{
    return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), by, pattern}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList visibleWindowsNamed(const QByteArray &display, const QString &pattern)
{
    return visibleWindows(display, QStringLiteral("--name"), pattern);
}

// A root window property of window ids, as the window manager keeps it.
QList<quint32> rootWindowList(const QByteArray &display, const QString &property)
{
    const QString text = QString::fromLatin1(run(display, QStringLiteral("xprop"), {QStringLiteral("-root"), property}));
    QList<quint32> ids;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("0x[0-9a-fA-F]+")).globalMatch(text);
    while (it.hasNext())
        ids.append(it.next().captured(0).mid(2).toUInt(nullptr, 16));
    return ids;
}

// A running program with a pin of the text window pinned from the
// clipboard, recognised and focused; its window, empty when it failed.
struct TextPin
{
    PatternWindow pattern;
    RunningZorbel zorbel;
    QString pin;
    QRect window;
    // The picture's top-left corner on the screen: the pin centres it.
    QPoint content;

    explicit TextPin(const QByteArray &display) : pattern(display) {}

    bool open(const QByteArray &display, const QByteArray &config)
    {
        if (!pattern.show())
            return false;
        pattern.lowerToBottom();
        QMap<QString, QByteArray> files;
        if (!config.isEmpty())
            files.insert(QStringLiteral("Config/ZorbelConfig.json"), config);
        if (!zorbel.start(display, files) || !zorbel.waitUntilReady())
            return false;
        ClipboardOwner owner;
        if (!owner.offer(display, "image/png", textWindowPng()))
            return false;
        if (!zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromClipBoard()")}))
            return false;
        pin = waitForNewPin(display, {});
        owner.stop();
        if (pin.isEmpty() || !waitForPinShown(display, pin))
            return false;
        window = windowGeometry(display, pin);
        content = window.topLeft() + QPoint((window.width() - kPicture.width()) / 2,
                                            (window.height() - kPicture.height()) / 2);
        // Focus by a click on the title bar of the pictured window, away from the text.
        clickAt(display, content + QPoint(40, 18), 1);
        return true;
    }

    // Recognition runs on its own after pinning: true once Ctrl+A, Ctrl+C
    // copy the whole line. A click on the title bar clears the selection.
    bool waitUntilRecognised(const QByteArray &display)
    {
        const bool copied = waitFor(
            [&] {
                // Tried again until the reading has given the lines.
                keys(display, QStringLiteral("ctrl+a"));
                keys(display, QStringLiteral("ctrl+c"));
                return waitFor([&] { return squeezed(clipboardText(display)) == squeezed(kLine); }, 700);
            },
            60000);
        // Away from the focusing click: when the text was read before it, the
        // two clicks at one spot would be a double click, which closes the pin.
        clickAt(display, content + QPoint(160, 18), 1);
        return waitFor([&] { return selectedPixels(pattern.rootImage(), QRect(content, kPicture).adjusted(4, 4, -4, -4)) == 0; }, 10000)
               && copied;
    }
};

} // namespace

class TestPinOcrE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void selectAllAndCopyRecognisedText();
    void dragOverWordCopiesThatWord();
    void dragAndCopyAsSoonAsTheLinesAreFound();
    void pagePinnedFromAFileCopiesItsTextAtOnce();
    void desktopListRowsStayLinesOnTheClipboard_data();
    void desktopListRowsStayLinesOnTheClipboard();
    void pointerOverALineReadsTheRestUnasked();
    void escapeClosesOnlyTheMenu();
    void recognitionWindowOpensAbovePin();
    void escapeInCaptureRecognitionLeavesThePin_data();
    void escapeInCaptureRecognitionLeavesThePin();
};

void TestPinOcrE2eX11::selectAllAndCopyRecognisedText()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    TextPin text(display);
    QVERIFY2(text.open(display, kCopyDirectly), qPrintable(text.zorbel.log()));
    const bool copied = text.waitUntilRecognised(display);
    saveArtifact(text.pattern.rootImage(), text.window.adjusted(-10, -10, 10, 10),
                 QStringLiteral("pin-kinds-ocr-e2e.png"));
    QVERIFY2(copied, qPrintable(clipboardText(display) + QLatin1Char('\n') + text.zorbel.log()));
}

void TestPinOcrE2eX11::dragOverWordCopiesThatWord()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    TextPin text(display);
    QVERIFY2(text.open(display, kCopyDirectly), qPrintable(text.zorbel.log()));
    QVERIFY2(text.waitUntilRecognised(display), qPrintable(clipboardText(display) + QLatin1Char('\n') + text.zorbel.log()));
    const QRect before = windowGeometry(display, text.pin);

    // From inside the first character of the word to inside its last.
    const QRect word = wordInPicture(QStringLiteral("Zorbel")).translated(text.content);
    const int y = word.center().y();
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(word.left() + 4), QString::number(y),
         QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousedown"), QStringLiteral("1"),
         QStringLiteral("mousemove"), QString::number(word.center().x()), QString::number(y),
         QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("mousemove"),
         QString::number(word.right() - 4), QString::number(y), QStringLiteral("sleep"), QStringLiteral("0.2"),
         QStringLiteral("mouseup"), QStringLiteral("1")});
    saveArtifact(settledRootImage(text.pattern), text.window.adjusted(-10, -10, 10, 60),
                 QStringLiteral("pin-text-drag-select-e2e.png"));
    keys(display, QStringLiteral("ctrl+c"));
    const bool copied = waitFor([&] { return clipboardText(display).trimmed() == QLatin1String("Zorbel"); }, 5000);
    QVERIFY2(copied, qPrintable(QStringLiteral("clipboard: \"%1\"").arg(clipboardText(display))));
    QCOMPARE(windowGeometry(display, text.pin), before);
}

void TestPinOcrE2eX11::dragAndCopyAsSoonAsTheLinesAreFound()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    TextPin text(display);
    QVERIFY2(text.open(display, kCopyDirectly), qPrintable(text.zorbel.log()));
    putOldTextOnClipboard(display);
    // The pin's own reading has answered: its lines are there to select on.
    QVERIFY2(waitFor([&] { return text.zorbel.log(-1).contains(QLatin1String("OCR task finished")); }, 60000),
             qPrintable(text.zorbel.log()));
    // A pause: the lines reach the pin from the reading's thread, with
    // nothing on the screen to show it.
    zorTestPause(300);
    const QRect before = windowGeometry(display, text.pin);
    const QRect word = wordInPicture(QStringLiteral("Zorbel")).translated(text.content);
    const int y = word.center().y();
    // The drag and the copy in one go, as fast as a hand does them.
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(word.left() + 4), QString::number(y),
         QStringLiteral("sleep"), QStringLiteral("0.05"), QStringLiteral("mousedown"), QStringLiteral("1"),
         QStringLiteral("mousemove"), QString::number(word.center().x()), QString::number(y),
         QStringLiteral("mousemove"), QString::number(word.right() - 4), QString::number(y),
         QStringLiteral("sleep"), QStringLiteral("0.05"), QStringLiteral("mouseup"), QStringLiteral("1"),
         QStringLiteral("key"), QStringLiteral("ctrl+c")});
    QElapsedTimer copying;
    copying.start();
    const bool copied = waitFor([&] { return clipboardText(display).trimmed() == QLatin1String("Zorbel"); }, 20000);
    saveArtifact(text.pattern.rootImage(), text.window.adjusted(-10, -10, 10, 60),
                 QStringLiteral("pin-text-drag-at-once-e2e.png"));
    QVERIFY2(copied, qPrintable(QStringLiteral("clipboard: \"%1\"\n%2").arg(clipboardText(display), text.zorbel.log())));
    qInfo("the word on the clipboard %lld ms after the copy", copying.elapsed());
    QCOMPARE(windowGeometry(display, text.pin), before);
}

namespace {

// The program started over the pattern with copies that skip the result
// window, "old" on the clipboard, and `image` saved in `folder` and pinned
// from there: the pin's window, active (the keys go to it without the
// pointer coming over it), or nothing when a step failed.
QString pinFromFile(const QByteArray &display, PatternWindow &pattern, RunningZorbel &zorbel,
                    const QTemporaryDir &folder, const QImage &image)
{
    const QString file = folder.filePath(QStringLiteral("picture.png"));
    if (!image.save(file)
        || !startOnPattern(display, pattern, zorbel, { { QStringLiteral("Config/ZorbelConfig.json"), kCopyDirectly } }))
        return QString();
    putOldTextOnClipboard(display);
    if (!zorbel.secondStart({ QStringLiteral("-r"), QStringLiteral("zorbel.pinFromFiles([\"%1\"])").arg(file) }))
        return QString();
    const QString pin = waitForNewPin(display, {});
    if (!pin.isEmpty())
        run(display, QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), pin });
    return pin;
}

} // namespace

// The pointer comes to rest on a line of a pinned desktop: that line is read
// for the user, the rest of the text after it unasked, on the background
// runner (one thread at the lowest priority), and Ctrl+A, Ctrl+C then copy
// all of it.
void TestPinOcrE2eX11::pointerOverALineReadsTheRestUnasked()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    ZorOcrTestPages::PanelStyle style;
    style.size = QSize(900, 480);
    style.pixelSize = 14;
    style.panelWidth = 420;
    const ZorOcrTestPages::Page page = ZorOcrTestPages::panelScreen(style);
    QTemporaryDir folder;
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    const QString pin = pinFromFile(display, pattern, zorbel, folder, page.image);
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    // The pin's own reading has found the lines.
    QVERIFY2(waitFor([&] { return zorbel.log(-1).contains(QLatin1String("OCR task finished")); }, 60000),
             qPrintable(zorbel.log()));
    zorTestPause(300);
    const QRect window = windowGeometry(display, pin);
    const QPoint content = window.topLeft()
                           + QPoint((window.width() - page.image.width()) / 2, (window.height() - page.image.height()) / 2);
    const QPoint line = content + page.lineRects.first().center();
    run(display, QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QString::number(line.x()), QString::number(line.y()) });
    const auto started = [&zorbel](const char *background) {
        return zorbel.log(-1)
            .split(QLatin1Char('\n'))
            .filter(QStringLiteral("OCR task started"))
            .filter(QStringLiteral("mode: 2 "))
            .filter(QString::fromLatin1(background))
            .size();
    };
    QVERIFY2(waitFor([&] { return started("background: true") >= 1; }, 60000), qPrintable(zorbel.log()));
    QVERIFY2(started("background: false") == 1, qPrintable(zorbel.log()));
    // Copied once all is read: the copy does not take the reading over.
    QVERIFY2(waitFor([&] { return zorbel.log(-1).count(QLatin1String("OCR task finished")) >= 3; }, 90000),
             qPrintable(zorbel.log()));
    keys(display, QStringLiteral("ctrl+a"));
    keys(display, QStringLiteral("ctrl+c"));
    QString text;
    QVERIFY2(waitFor([&] { return (text = clipboardText(display)) != QLatin1String("old"); }, 60000),
             qPrintable(zorbel.log()));
    saveArtifact(pattern.rootImage(), window, QStringLiteral("pin-text-rest-unasked-e2e.png"));
    QVERIFY2(shareOfLinesRead(text, page.truth) >= 0.9, qPrintable(text));
    QCOMPARE(started("background: false"), 1);
}

// A desktop's panels of list rows in small type pinned from a file, its text
// copied by Ctrl+A, Ctrl+C (the selection's rows) and by Shift+C (Detect
// Text And Copy: the result window with the text by paragraphs, copied there
// with Ctrl+C): a row that ends with room after it for a long word, against
// its panel's widest row, ends a line of the clipboard's text, never runs on
// into the row under it.
void TestPinOcrE2eX11::desktopListRowsStayLinesOnTheClipboard_data()
{
    QTest::addColumn<QStringList>("combos");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("pixelSize");
    for (const QSize &size : { QSize(1300, 720), QSize(1950, 1080) }) {
        const int pixelSize = size.width() > 1300 ? 18 : 12;
        QTest::addRow("Ctrl+A, Ctrl+C, %d px", pixelSize) << QStringList{ "ctrl+a", "ctrl+c" } << size << pixelSize;
        QTest::addRow("Shift+C, %d px", pixelSize) << QStringList{ "shift+c" } << size << pixelSize;
    }
}

void TestPinOcrE2eX11::desktopListRowsStayLinesOnTheClipboard()
{
    QFETCH(QStringList, combos);
    QFETCH(QSize, size);
    QFETCH(int, pixelSize);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    ZorOcrTestPages::PanelStyle style;
    style.size = size;
    style.pixelSize = pixelSize;
    style.panelWidth = 600 * pixelSize / 12;
    style.gutter = 40 * pixelSize / 12;
    const ZorOcrTestPages::Page page = ZorOcrTestPages::panelScreen(style);
    QTemporaryDir folder;
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    const QString pin = pinFromFile(display, pattern, zorbel, folder, page.image);
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    for (const QString &combo : combos)
        keys(display, combo);
    if (combos == QStringList{ "shift+c" }) {
        QStringList windows;
        QVERIFY2(waitFor([&] { return !(windows = visibleWindowsNamed(display, QStringLiteral("Zorbel Text Recognition"))).isEmpty(); },
                         90000),
                 qPrintable(zorbel.log()));
        // Its "Copy", in the action row by the window's top-left corner,
        // pressed again until the window, read, has the text to copy.
        waitFor(
            [&] {
                clickAt(display, windowGeometry(display, windows.first()).topLeft() + QPoint(75, 95), 1);
                return waitFor(
                    [&] {
                        const QString copied = clipboardText(display);
                        return copied != QLatin1String("old") && shareOfLinesRead(copied, page.truth) >= 0.5;
                    },
                    700);
            },
            90000);
    }
    QString text;
    const bool copied = waitFor(
        [&] {
            text = clipboardText(display);
            return text != QLatin1String("old");
        },
        90000);
    saveArtifact(pattern.rootImage(), windowGeometry(display, pin),
                 QStringLiteral("pin-desktop-rows-%1-e2e.png").arg(combos.join(QLatin1Char('-'))));
    QVERIFY2(copied, qPrintable(zorbel.log()));
    QVERIFY2(shareOfLinesRead(text, page.truth) >= 0.9, qPrintable(text));
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        lines << squeezed(line);
    QFont font(style.family);
    font.setPixelSize(pixelSize);
    const int longWord = QFontMetrics(font).horizontalAdvance(QStringLiteral(" internationalisation"));
    QMap<int, int> widest; // of each panel, by its left edge
    for (const QRect &rect : page.lineRects)
        widest[rect.left()] = std::max(widest.value(rect.left()), rect.width());
    int unwrapped = 0, ending = 0;
    QStringList runOn;
    for (int row = 0; row + 1 < page.lineRects.size(); ++row) {
        const QRect rect = page.lineRects.at(row);
        if (page.lineRects.at(row + 1).left() != rect.left())
            continue; // a panel's last row
        if (widest.value(rect.left()) - rect.width() <= longWord)
            continue; // it might have been wrapped
        ++unwrapped;
        const QString end = squeezed(page.truth.at(row));
        if (std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.endsWith(end); }))
            ++ending;
        else if (runOn.size() < 5)
            runOn << page.truth.at(row);
    }
    qInfo("%d rows end with a long word's room, %d of them end a line of the %d on the clipboard", unwrapped, ending,
          int(lines.size()));
    QVERIFY(unwrapped > page.truth.size() / 4);
    QVERIFY2(ending * 100 >= unwrapped * 95, qPrintable(runOn.join(QStringLiteral(" | ")) + QStringLiteral("\n") + text));
}

// A printed page scanned at 300 dpi, pinned from its file, and Ctrl+A,
// Ctrl+C pressed as soon as the pin shows, before its own reading found the
// lines: the copy waits for the text with a mark on the pin, then the
// clipboard holds the page's text, not the picture.
void TestPinOcrE2eX11::pagePinnedFromAFileCopiesItsTextAtOnce()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    const ZorOcrTestPages::Page page = ZorOcrTestPages::documentPage({ QStringLiteral("DejaVu Sans"), 10, 1, 300 });
    QTemporaryDir folder;
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    const QString pin = pinFromFile(display, pattern, zorbel, folder, page.image);
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    const QRect window = windowGeometry(display, pin);
    const int before = waitMarkPixels(pattern.rootImage(), window);
    keys(display, QStringLiteral("ctrl+a"));
    keys(display, QStringLiteral("ctrl+c"));
    QElapsedTimer copying;
    copying.start();
    QImage marked;
    QString text;
    const bool copied = waitFor(
        [&] {
            if (marked.isNull()) {
                const QImage screen = pattern.rootImage();
                if (waitMarkPixels(screen, window) > before + 2000)
                    marked = screen;
            }
            text = clipboardText(display);
            return text != QLatin1String("old");
        },
        90000);
    const double ms = copying.nsecsElapsed() / 1e6;
    saveArtifact(pattern.rootImage(), window, QStringLiteral("pin-page-copied-e2e.png"));
    if (!marked.isNull())
        saveArtifact(marked, window, QStringLiteral("pin-page-wait-mark-e2e.png"));
    QVERIFY2(copied, qPrintable(zorbel.log()));
    const QString targets = QString::fromLatin1(run(display, QStringLiteral("xclip"),
        { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("TARGETS"),
          QStringLiteral("-o") }));
    QVERIFY2(!targets.contains(QLatin1String("image/")),
             qPrintable(QStringLiteral("Ctrl+C copied the picture: %1\n%2").arg(targets.simplified(), text)));
    const double share = shareOfLinesRead(text, page.truth);
    QVERIFY2(share >= 0.9, qPrintable(QStringLiteral("%1 of the page's lines on the clipboard:\n%2").arg(share).arg(text)));
    QVERIFY2(!marked.isNull(), "no wait mark on the pin while the text was read");
    // The mark goes with the wait.
    QVERIFY2(waitFor([&] { return waitMarkPixels(pattern.rootImage(), window) < before + 200; }, 5000),
             "the wait mark stayed after the copy");
    qInfo("the page's text on the clipboard %.0f ms after Ctrl+C", ms);
}

void TestPinOcrE2eX11::escapeClosesOnlyTheMenu()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    TextPin text(display);
    QVERIFY2(text.open(display, QByteArray()), qPrintable(text.zorbel.log()));
    const QString pid = QString::number(text.zorbel.processId());
    const int windowsBefore = int(visibleWindows(display, QStringLiteral("--pid"), pid).size());
    clickAt(display, text.content + QPoint(100, 120), 3);
    QVERIFY2(waitFor([&] { return visibleWindows(display, QStringLiteral("--pid"), pid).size() > windowsBefore; }, 10000),
             "no menu opened");
    keys(display, QStringLiteral("Escape"));
    QVERIFY2(waitFor([&] { return visibleWindows(display, QStringLiteral("--pid"), pid).size() == windowsBefore; }, 10000),
             "the menu stayed open");
    saveArtifact(settledRootImage(text.pattern), text.window.adjusted(-200, -200, 200, 200),
                 QStringLiteral("pin-menu-escape-e2e.png"));
    // The menu gone and no other window (the close confirmation) in its place.
    const QStringList windowsAfter = visibleWindows(display, QStringLiteral("--pid"), pid);
    QVERIFY2(windowsAfter.size() == windowsBefore,
             qPrintable(QStringLiteral("%1 windows after Escape, %2 before the menu")
                            .arg(windowsAfter.size())
                            .arg(windowsBefore)));
    QVERIFY(pinWindows(display).contains(text.pin));
}

void TestPinOcrE2eX11::recognitionWindowOpensAbovePin()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    TextPin text(display);
    // The default "Show dialog when": copying selected text opens the result window.
    QVERIFY2(text.open(display, QByteArray()), qPrintable(text.zorbel.log()));
    QString result;
    const bool opened = waitFor(
        [&] {
            // Tried again until the reading has given the lines.
            keys(display, QStringLiteral("ctrl+a"));
            keys(display, QStringLiteral("shift+c"));
            return waitFor(
                [&] {
                    const QStringList found = visibleWindowsNamed(display, QStringLiteral("Text Recognition"));
                    result = found.isEmpty() ? QString() : found.first();
                    return !result.isEmpty();
                },
                1000);
        },
        60000);
    QVERIFY2(opened, qPrintable(text.zorbel.log()));
    QVERIFY2(waitForActive(display, result), qPrintable(text.zorbel.log()));
    const QList<quint32> stacking = rootWindowList(display, QStringLiteral("_NET_CLIENT_LIST_STACKING"));
    const int pinAt = stacking.indexOf(text.pin.toUInt());
    const int resultAt = stacking.indexOf(result.toUInt());
    QVERIFY2(pinAt >= 0 && resultAt >= 0, qPrintable(QStringLiteral("%1 %2").arg(pinAt).arg(resultAt)));
    QVERIFY2(resultAt > pinAt, qPrintable(QStringLiteral("result window at %1, below the pin at %2")
                                              .arg(resultAt)
                                              .arg(pinAt)));
    const QList<quint32> active = rootWindowList(display, QStringLiteral("_NET_ACTIVE_WINDOW"));
    QCOMPARE(active.value(0), result.toUInt());
}

void TestPinOcrE2eX11::escapeInCaptureRecognitionLeavesThePin_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::newRow("close question on") << QByteArray();
    // As after "Don't ask again": a close would take the pin at once.
    QTest::newRow("close question off") << QByteArray(R"({"Pin.ConfirmationFlags": {"v": 0, "t": 1700000000}})");
}

void TestPinOcrE2eX11::escapeInCaptureRecognitionLeavesThePin()
{
    QFETCH(QByteArray, config);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    TextPin text(display);
    // The pin is active after its click; the capture starts from it.
    QVERIFY2(text.open(display, config) && waitForActive(display, text.pin), qPrintable(text.zorbel.log()));
    const QString pid = QString::number(text.zorbel.processId());
    const QStringList windowsBefore = visibleWindows(display, QStringLiteral("--pid"), pid);
    const QRect line = wordInPicture(kLine).translated(text.content).adjusted(-30, -20, 30, 20);
    QVERIFY2(dragByHotKey(display, text.pattern, line), qPrintable(text.zorbel.log()));
    keys(display, QStringLiteral("shift+c"));
    QString result;
    QVERIFY2(waitFor(
                 [&] {
                     const QStringList found = visibleWindowsNamed(display, QStringLiteral("Text Recognition"));
                     result = found.isEmpty() ? QString() : found.first();
                     return !result.isEmpty();
                 },
                 60000),
             qPrintable(text.zorbel.log()));
    QVERIFY2(waitForActive(display, result), qPrintable(text.zorbel.log()));
    keys(display, QStringLiteral("Escape"));
    QVERIFY2(waitFor([&] { return visibleWindowsNamed(display, QStringLiteral("Text Recognition")).isEmpty(); }, 5000),
             "the recognition window stayed open");
    saveArtifact(settledRootImage(text.pattern), text.window.adjusted(-200, -200, 200, 200),
                 QStringLiteral("pin-capture-recognition-escape-e2e.png"));
    // No other window (the pin's close question) in the recognition window's place.
    const QStringList windowsAfter = visibleWindows(display, QStringLiteral("--pid"), pid);
    QVERIFY2(windowsAfter.size() == windowsBefore.size(),
             qPrintable(QStringLiteral("%1 windows after Escape, %2 before the capture")
                            .arg(windowsAfter.size())
                            .arg(windowsBefore.size())));
    QVERIFY2(pinWindows(display).contains(text.pin), "Escape in the recognition window closed the pin");
}

QTEST_MAIN(TestPinOcrE2eX11)
#include "test_pinocr_e2e_x11.moc"
