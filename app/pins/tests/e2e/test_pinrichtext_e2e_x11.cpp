// Rich text another program put on the clipboard, nested tens of thousands
// of elements deep around one character, tables nested in tables (written
// or made up by the reader for cells that close their rows), or naming a
// FIFO or a device as a picture, pinned with the pin hot key as a user does:
// the program answers other starts within a second all along, the pin shows
// the text, and a start that brings the stored pin back is as quick to
// answer as one without it. Plain text of characters carrying thousands of
// combining marks, or of marks on nothing, pinned the same way shows at once,
// and the pin's Ctrl+C gives back the very bytes that were pinned.
#include "pinclipboardx11.h"
#include "pine2ex11.h"
#include "zoranswersallalong_x11.h"
#include "zorcalltime.h"
#include "zorcapturedesktop_x11.h"
#include "zorhostilerichtext.h"
#include "zorprogramhome.h"
#include "zortesttime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>

using namespace ZorCaptureDesktop;
using namespace PinE2e;

namespace {

// A start on the program's home: the milliseconds from starting it to its
// first answer to another start, asked as soon as it listens.
int startToAnswerMs(RunningZorbel &zorbel, const QByteArray &display, QString *told)
{
    QElapsedTimer timer;
    timer.start();
    const QString socket = zorInstanceSocket(zorbel.home());
    if (!zorbel.start(display) || !waitFor([&] { return QFileInfo::exists(socket); }, 30000)) {
        *told = QStringLiteral("did not start: ") + zorbel.log();
        return -1;
    }
    // A start that comes while the program is still starting is told
    // nothing yet: asked again until the answer comes.
    if (!QTest::qWaitFor([&] { return zorbel.answerMs(told) >= 0; }, zorTestCeiling(30000)))
        return -1;
    return int(timer.elapsed());
}

// An orderly quit by signal, waited for as a user would before starting
// again; false when it does not end.
bool quitBySignal(RunningZorbel &zorbel)
{
    if (::kill(pid_t(zorbel.processId()), SIGTERM) != 0)
        return false;
    const QString socket = zorInstanceSocket(zorbel.home());
    return waitFor([&] { return !zorbel.isRunning() && !QFileInfo::exists(socket); }, 20000);
}

// The quicker of two starts: one start's time is noisy on a shared machine.
int quickerStartToAnswerMs(RunningZorbel &zorbel, const QByteArray &display, QString *told)
{
    int best = -1;
    for (int i = 0; i < 2; ++i) {
        const int ms = startToAnswerMs(zorbel, display, told);
        if (ms < 0)
            return -1;
        if (!quitBySignal(zorbel)) {
            *told = QStringLiteral("did not end on SIGTERM: ") + zorbel.log();
            return -1;
        }
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

// The pin key pressed with the clipboard offered, the program asked all
// along (while the pin is made and for a while after): the pin it made.
AnswersAllAlong pinByHotKey(const RunningZorbel &zorbel, const QByteArray &display)
{
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+2")});
    return answersAllAlong(
        zorbel,
        [&] {
            const QStringList pins = pinWindows(display);
            return pins.isEmpty() ? QString() : pins.first();
        },
        QStringLiteral("the hot key"));
}

QByteArray nestedHtml(int depth)
{
    return "<html><body>" + QByteArray("<div>").repeated(depth) + "x" + QByteArray("</div>").repeated(depth)
        + "</body></html>";
}

} // namespace

class TestPinRichTextE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deeplyNestedRichText_data();
    void deeplyNestedRichText();
    void combiningMarksShowAndCopyBack_data();
    void combiningMarksShowAndCopyBack();
};

void TestPinRichTextE2eX11::deeplyNestedRichText_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("name");
    QTest::newRow("30,000 nested elements") << nestedHtml(30000) << QStringLiteral("30000");
    QTest::newRow("100,000 nested elements") << nestedHtml(100000) << QStringLiteral("100000");
    const auto tables = [](int levels) {
        return QByteArray("<table><tr><td>").repeated(levels) + "x" + QByteArray("</td></tr></table>").repeated(levels);
    };
    QTest::newRow("tables nested 20 deep") << tables(20) << QStringLiteral("tables20");
    QTest::newRow("tables nested 4 deep, laid out") << tables(4) << QStringLiteral("tables4");
    QTest::newRow("cells closing their rows, 5,000 times") << QByteArray("<td></tr>").repeated(5000) + "x"
                                                         << QStringLiteral("cellrows");
    static QTemporaryDir folder;
    const QString fifo = QDir(folder.path()).filePath(QStringLiteral("fifo.png"));
    if (!QFileInfo::exists(fifo))
        ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    QTest::newRow("an image of a FIFO") << ("<p>see <img src=\"" + fifo.toUtf8() + "\"> here</p>")
                                      << QStringLiteral("fifo");
    QTest::newRow("an image of a device") << QByteArray("<p>see <img src=\"/dev/zero\"> here</p>")
                                        << QStringLiteral("device");
}

void TestPinRichTextE2eX11::deeplyNestedRichText()
{
    QFETCH(QByteArray, html);
    QFETCH(QString, name);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    QVERIFY(quitBySignal(zorbel));
    QString told;
    const int without = quickerStartToAnswerMs(zorbel, display, &told);
    QVERIFY2(without > 0, qPrintable(told));

    QVERIFY2(startToAnswerMs(zorbel, display, &told) > 0, qPrintable(told));
    ClipboardOwner owner;
    QVERIFY(owner.offer(display, "text/html", html));
    const AnswersAllAlong along = pinByHotKey(zorbel, display);
    QVERIFY2(along.fault.isEmpty(), qPrintable(along.fault));
    const QString pin = along.found;
    const int longest = along.longestMs;
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    owner.stop();
    const QRect frame = windowGeometry(display, pin);
    QVERIFY2(frame.width() < 2000 && frame.height() < 2000, qPrintable(QStringLiteral("pin of %1 x %2")
                                                                            .arg(frame.width())
                                                                            .arg(frame.height())));
    saveArtifact(pattern.rootImage(), frame.adjusted(-20, -20, 20, 20),
                 QStringLiteral("pin-richtext-e2e-%1.png").arg(name));
    const QString database = zorbel.home() + QStringLiteral("/data/Zorbel/Data/PinWindowd.sqlite");
    QVERIFY2(waitFor([&] { return onScreenRows(database) == 1; }, 10000), qPrintable(zorbel.log()));

    // The stored pin does not make a start slower.
    QVERIFY2(quitBySignal(zorbel), "the program did not end on SIGTERM");
    const int with = quickerStartToAnswerMs(zorbel, display, &told);
    QVERIFY2(with > 0, qPrintable(told));
    qInfo("start to answer: %d ms without the pin, %d ms with it; longest answer %d ms", without, with, longest);
    // Laid out as rich text, the pin held every start for seconds; twice
    // the start without it, and half a second more, is a busy machine's noise.
    QVERIFY2(with < 2 * without + 500,
             qPrintable(QStringLiteral("%1 ms with the pin, %2 ms without").arg(with).arg(without)));
    QVERIFY2(startToAnswerMs(zorbel, display, &told) > 0, qPrintable(told));
    QVERIFY2(!waitForPin(display).isEmpty(), qPrintable(zorbel.log()));
    QCOMPARE(onScreenRows(database), 1);
}

void TestPinRichTextE2eX11::combiningMarksShowAndCopyBack_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("name");
    const QString acute(200000, QChar(0x0301));
    QTest::newRow("200,000 marks on nothing") << acute.toUtf8() << QStringLiteral("nothing");
    QTest::newRow("200,000 marks on a letter") << (QStringLiteral("a") + acute).toUtf8() << QStringLiteral("letter");
    const uint mixed[] = {0x0301, 0x05B0, 0x093C, 0x20DD, 0x3099, 0x1AB0, 0x1D167, 0xE0100};
    QString zalgo;
    for (const char letter : {'Z', 'a', 'l', 'g', 'o'}) {
        zalgo += QLatin1Char(letter);
        for (int i = 0; i < 40000; ++i)
            zalgo += QString::fromUcs4(&mixed[i % 8], 1);
    }
    QTest::newRow("Zalgo, 5 letters of 40,000 mixed marks") << zalgo.toUtf8() << QStringLiteral("zalgo");
}

void TestPinRichTextE2eX11::combiningMarksShowAndCopyBack()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, name);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    // The user said once not to be asked about long text again.
    const QMap<QString, QByteArray> config{
        {QStringLiteral("Config/ZorbelConfig.json"), QByteArray(R"({"Pin.Text.longTextWarning": {"v": false, "t": 1700000000}})")}};
    QVERIFY2(startOnPattern(display, pattern, zorbel, config), qPrintable(zorbel.log()));
    ClipboardOwner owner;
    QVERIFY(owner.offer(display, "UTF8_STRING", text));
    // The program's GUI thread: what it spends from the key to the pin shown
    // and answering after.
    const ZorCallTime gui(zorbel.processId());
    const AnswersAllAlong along = pinByHotKey(zorbel, display);
    QVERIFY2(along.fault.isEmpty(), qPrintable(along.fault));
    const QString pin = along.found;
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    QVERIFY2(waitForPinShown(display, pin), qPrintable(zorbel.log()));
    const ZorCallTime::Spent spent = gui.spent();
    owner.stop();
    qInfo("the pin of %d bytes: the GUI thread %s; longest answer %d ms", int(text.size()), qPrintable(spent.text()),
          along.longestMs);
    QVERIFY2(spent.readable && spent.runningMs < kZorHostileTextLayoutCpuMs, qPrintable(spent.text()));
    const QRect frame = windowGeometry(display, pin);
    QVERIFY2(frame.width() < 2000 && frame.height() < 2000, qPrintable(QStringLiteral("pin of %1 x %2")
                                                                            .arg(frame.width())
                                                                            .arg(frame.height())));
    saveArtifact(pattern.rootImage(), frame.adjusted(-20, -20, 20, 20), QStringLiteral("pin-marks-e2e-%1.png").arg(name));

    // Ctrl+C on the pin (the clipboard's owner is gone): the bytes that were
    // pinned, every mark.
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(frame.center().x()), QString::number(frame.center().y()),
         QStringLiteral("click"), QStringLiteral("1")});
    QVERIFY2(waitForActive(display, pin), qPrintable(zorbel.log()));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+c")});
    QByteArray copied;
    const auto copiedBack = [&] {
        copied = run(display, QStringLiteral("xclip"),
                     {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                      QStringLiteral("UTF8_STRING"), QStringLiteral("-o")});
        return copied == text;
    };
    QVERIFY2(waitFor(copiedBack, 10000),
             qPrintable(QStringLiteral("%1 bytes copied of %2\n").arg(copied.size()).arg(text.size()) + zorbel.log()));
}

QTEST_MAIN(TestPinRichTextE2eX11)
#include "test_pinrichtext_e2e_x11.moc"
