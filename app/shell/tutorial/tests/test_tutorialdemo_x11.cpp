// A first start of the real program shows the screenshot lesson with its
// demonstration playing: the demonstration column of the onboarding window
// changes from one moment to the next, while the lesson text beside it holds
// still; a click on a dot of the step progress under it jumps there; its
// first step asks for the capture key in the kit's words.

#include "tutorialwindow_x11.h"
#include "zortesseract.h"
#include "zortesttime.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ZorCaptureDesktop;

namespace {

QImage grab(const QString &window)
{
    return QGuiApplication::primaryScreen()->grabWindow(WId(window.toULongLong())).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// How many pixels of the area differ between the two pictures.
int changedPixels(const QImage &a, const QImage &b, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return count;
}

bool differs(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) > 10 || qAbs(qGreen(a) - qGreen(b)) > 10 || qAbs(qBlue(a) - qBlue(b)) > 10;
}

// Coloured (the filled track, a reached dot) rather than a grey.
bool saturated(QRgb pixel)
{
    return qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel))) - qMin(qRed(pixel), qMin(qGreen(pixel), qBlue(pixel)))
           > 60;
}

// Runs of pixels on row y between x0 and x1 that stand out from the page at
// the window's right edge; runs closer than `join` merge.
QVector<QPair<int, int>> runsOnRow(const QImage &image, int y, int x0, int x1, int join)
{
    const QRgb page = image.pixel(image.width() - 6, y);
    QVector<QPair<int, int>> runs;
    for (int x = x0; x < x1; ++x) {
        if (!differs(image.pixel(x, y), page))
            continue;
        if (!runs.isEmpty() && x - runs.last().second <= join + 1)
            runs.last().second = x;
        else
            runs.append({x, x});
    }
    return runs;
}

// The step progress under the demonstration: the row of its track and the
// centres of its dots, found from the bottom of the right column up (past
// the login switch and the step names) as the first row with a long run:
// the track between two dots.
struct StepDots
{
    int trackY = -1;
    QVector<int> centres;
};

StepDots findStepDots(const QImage &window)
{
    StepDots found;
    const int x0 = window.width() / 2;
    const int x1 = window.width() - 12;
    for (int y = window.height() - 12; y > window.height() / 2 && found.trackY < 0; --y) {
        for (const auto &run : runsOnRow(window, y, x0, x1, 0)) {
            if (run.second - run.first >= 60)
                found.trackY = y;
        }
    }
    if (found.trackY < 0)
        return found;
    // A few pixels under the track only the dots (or the current one's halo)
    // stand out; each dot, ring or disc, is one run once its inside joins.
    for (const auto &run : runsOnRow(window, found.trackY + 4, x0, x1, 8))
        found.centres.append((run.first + run.second) / 2);
    return found;
}

// The track midway between two dots is coloured once the later one is reached.
bool reached(const QImage &window, const StepDots &dots, int step)
{
    const int x = (dots.centres.at(step - 2) + dots.centres.at(step - 1)) / 2;
    for (int y = dots.trackY - 1; y <= dots.trackY + 1; ++y) {
        if (saturated(window.pixel(x, y)))
            return true;
    }
    return false;
}

// The words a person reads in the picture, by the system's OCR (tesseract),
// as sparse text: the prompt's words stand apart in their key caps.
QString readText(const QImage &image)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("text.png"));
    if (!image.save(file))
        return QString();
    QProcess tesseract;
    zorTesseractOnOneThread(tesseract);
    tesseract.start(QStringLiteral("tesseract"), {file, QStringLiteral("-"), QStringLiteral("--psm"), QStringLiteral("11")});
    if (!tesseract.waitForFinished(zorTestCeiling(30000)))
        return QString();
    return QString::fromUtf8(tesseract.readAllStandardOutput());
}

} // namespace

class TestTutorialDemoX11 : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PatternWindow> m_pattern;
    std::unique_ptr<RunningZorbel> m_zorbel;
    QByteArray m_display;
    QString m_window;
    QImage m_settled;

    // The lesson's title and description.
    QRect titleArea() const { return QRect(24, 60, m_settled.width() / 2 - 96, 170); }

    void clickInWindow(const QPoint &point)
    {
        const QPoint at = windowGeometry(m_display, m_window).topLeft() + point;
        run(m_display, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // No statistics leave the machine; fonts measure at 96 dpi.
        for (const char *name : {"ZORBEL_STAT_INTL_URL", "ZORBEL_STAT_CN_URL"})
            qputenv(name, "http://127.0.0.1:9/");
        qputenv("QT_FONT_DPI", "96");
        m_display = qgetenv("DISPLAY");
        QVERIFY(!m_display.isEmpty());
        m_pattern.reset(new PatternWindow(m_display));
        m_zorbel.reset(new RunningZorbel);
        QVERIFY2(startFirstRun(m_display, *m_pattern, *m_zorbel, m_window), qPrintable(m_zorbel->log()));
        QVERIFY2(waitFor([&] { return !(m_settled = grab(m_window)).isNull() && m_settled.width() >= 924; }, 10000),
                 qPrintable(m_zorbel->log()));
        // The window fits itself to its pages once shown; wait until its
        // size and the lesson's title and description (the task line below
        // them may spin) hold still.
        QVERIFY(waitFor(
            [&] {
                const QImage previous = m_settled;
                waitWithEvents(300);
                m_settled = grab(m_window);
                return m_settled.size() == previous.size() && changedPixels(previous, m_settled, titleArea()) == 0;
            },
            10000));
    }

    void cleanupTestCase()
    {
        m_zorbel.reset();
        m_pattern.reset();
    }

    void firstLessonDemonstrationPlays()
    {
        // The demonstration stands in the right half of the lesson page, the
        // lesson's title and text in the left.
        QImage first = m_settled;
        const QRect column(first.width() / 2, 60, first.width() / 2 - 24, first.height() - 180);
        QImage second;
        int changed = 0;
        // The longest still moment of the loop is 1.2 s, so of three grabs
        // 700 ms apart at least two consecutive ones differ.
        for (int attempt = 0; attempt < 2 && changed == 0; ++attempt) {
            if (attempt > 0)
                first = second;
            waitWithEvents(700);
            second = grab(m_window);
            QCOMPARE(second.size(), first.size());
            changed = changedPixels(first, second, column);
        }
        saveTutorialArtifact(first, QStringLiteral("tutorial-demo-x11-first.png"));
        saveTutorialArtifact(second, QStringLiteral("tutorial-demo-x11-second.png"));
        QVERIFY2(changed > 200, qPrintable(QStringLiteral("%1 pixels changed in the demonstration column").arg(changed)));
        QCOMPARE(changedPixels(first, second, titleArea()), 0);
    }

    void stepDotJumpsTheDemonstration()
    {
        const QImage before = grab(m_window);
        saveTutorialArtifact(before, QStringLiteral("tutorial-demo-x11-dots.png"));
        const StepDots dots = findStepDots(before);
        QVERIFY2(dots.trackY >= 0, "no step track under the demonstration");
        QCOMPARE(dots.centres.size(), 4);

        // The last dot: the demonstration jumps to its last step.
        clickInWindow(QPoint(dots.centres.at(3), dots.trackY));
        QImage shot;
        QVERIFY(waitFor([&] { return reached(shot = grab(m_window), dots, 4); }, 1000));
        saveTutorialArtifact(shot, QStringLiteral("tutorial-demo-x11-dot-4.png"));

        // Then the second: back to it at once, where playing on would have
        // passed the whole first step (over a second) on the way.
        clickInWindow(QPoint(dots.centres.at(1), dots.trackY));
        QVERIFY(waitFor(
            [&] {
                shot = grab(m_window);
                return reached(shot, dots, 2) && !reached(shot, dots, 3);
            },
            800));
        saveTutorialArtifact(shot, QStringLiteral("tutorial-demo-x11-dot-2.png"));
    }

    void firstStepAsksForTheCaptureKey()
    {
        const StepDots dots = findStepDots(grab(m_window));
        QCOMPARE(dots.centres.size(), 4);
        // Back to the start: the prompt stands alone for most of a second.
        clickInWindow(QPoint(dots.centres.at(0), dots.trackY));
        waitWithEvents(150);
        const QImage shot = grab(m_window);
        saveTutorialArtifact(shot, QStringLiteral("tutorial-demo-x11-prompt.png"));
        const QRect column(shot.width() / 2, 60, shot.width() / 2 - 24, shot.height() - 180);
        const QString text = readText(shot.copy(column));
        QString words = text.simplified();
        words.remove(QLatin1Char(' '));
        // The Linux default in the kit's words, not a Command or Windows key.
        QVERIFY2(words.contains(QLatin1String("Super+1")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Press")) && text.contains(QLatin1String("capture")), qPrintable(text));
    }
};

QTEST_MAIN(TestTutorialDemoX11)
#include "test_tutorialdemo_x11.moc"
