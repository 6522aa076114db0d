// The onboarding tutorial end to end: a first start of the real program opens
// the window on its screenshot lesson; the user takes a screenshot with the
// hot key, the lesson completes, Continue moves on and Escape closes. The
// run's events reach a local statistics server, and the used feature is on
// disk once the program has ended.

#include "tutorialwindow_x11.h"
#include "zorteststatistics.h"

#include <QSettings>
#include <QtTest>

#include <csignal>

using namespace ZorCaptureDesktop;

namespace {

// How many pixels of the rectangle have the colour of a filled accent button:
// clearly blue, unlike the page and its text.
int accentPixels(const QImage &screen, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour = QColor::fromRgb(screen.pixel(x, y));
            count += colour.blue() > 180 && colour.blue() - colour.red() > 80 ? 1 : 0;
        }
    }
    return count;
}

// Pixels of the annotation red the demonstrations draw marks in.
int redPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = QColor::fromRgb(image.pixel(x, y));
            count += colour.red() > 200 && colour.green() < 100 && colour.blue() < 110 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class TestTutorialX11 : public QObject
{
    Q_OBJECT

private:
    ZorTestStatistics m_statistics;

    bool received(const QByteArray &event) const
    {
        for (const ZorTestHttpRequest &request : m_statistics.requests()) {
            if (request.body.contains("\"" + event + "\""))
                return true;
        }
        return false;
    }
    bool receivedWith(const QByteArray &event, const QByteArray &property) const
    {
        for (const ZorTestHttpRequest &request : m_statistics.requests()) {
            if (request.body.contains("\"" + event + "\"") && request.body.contains(property))
                return true;
        }
        return false;
    }
    int countReceived(const QByteArray &event) const
    {
        int count = 0;
        for (const ZorTestHttpRequest &request : m_statistics.requests())
            count += request.body.count("\"" + event + "\"");
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The program inherits these: statistics go to the local server,
        // fonts measure at 96 dpi.
        QVERIFY(m_statistics.listen());
        qputenv("QT_FONT_DPI", "96");
    }

    void firstRunLesson()
    {
        const QByteArray display = qgetenv("DISPLAY");
        QVERIFY(!display.isEmpty());
        PatternWindow pattern(display);
        RunningZorbel zorbel;
        QString window;
        QVERIFY2(startFirstRun(display, pattern, zorbel, window), qPrintable(zorbel.log()));
        QVERIFY2(!zorbel.log(-1).contains(QLatin1String("onboarding window is not available")), qPrintable(zorbel.log()));
        QVERIFY2(waitFor([&] { return received("onboarding_v2_started"); }, 20000), qPrintable(zorbel.log()));
        const QRect frame = windowGeometry(display, window);
        QVERIFY2(frame.width() >= 924 && frame.height() >= 614, qPrintable(QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height())));
        saveTutorialArtifact(pattern.rootImage(), QStringLiteral("tutorial_x11_lesson0.png"));

        // Continue sits at the footer's left, 48 px in and 48 px up; on an
        // open lesson it is a link (accent text only), not yet a filled button.
        const QPoint continuePoint(frame.left() + 48 + 24, frame.bottom() - 48);
        const QRect continueArea(frame.left() + 48, frame.bottom() - 60, 60, 24);
        const int filled = continueArea.width() * continueArea.height() * 2 / 3;
        QVERIFY(accentPixels(pattern.rootImage(), continueArea) < filled / 2);

        // The lesson's task: a screenshot by the hot key, beside the window.
        const QRect selection(30, 120, 110, 90);
        putOldTextOnClipboard(display);
        QVERIFY2(!openCaptureByHotKey(display, pattern, 1).isEmpty(), qPrintable(zorbel.log()));
        QVERIFY2(selectAreaInCapture(display, pattern, selection), qPrintable(zorbel.log()));
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY(!waitForClipboardPng(display).isNull());
        QVERIFY(waitFor([&] { return pattern.overlayWindows().isEmpty(); }, 5000));

        // The lesson completes: Continue becomes the filled "Enter next step".
        QVERIFY2(waitFor([&] { return accentPixels(pattern.rootImage(), continueArea) > filled; }, 10000),
                 qPrintable(zorbel.log()));
        QVERIFY2(waitFor([&] { return receivedWith("onboarding_v2_feature_practiced", "screen_capture"); }, 10000),
                 qPrintable(zorbel.log()));
        saveTutorialArtifact(pattern.rootImage(), QStringLiteral("tutorial_x11_lesson0_done.png"));

        run(display, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(continuePoint.x()), QString::number(continuePoint.y()),
             QStringLiteral("click"), QStringLiteral("1")});
        QVERIFY2(waitFor([&] { return received("onboarding_v2_lesson_advanced"); }, 10000), qPrintable(zorbel.log()));
        // Lesson 2 is still open: its Continue is a link again.
        QVERIFY(waitFor([&] { return accentPixels(pattern.rootImage(), continueArea) < filled / 2; }, 5000));
        saveTutorialArtifact(pattern.rootImage(), QStringLiteral("tutorial_x11_lesson1.png"));

        run(display, QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        QVERIFY2(waitFor([&] { return findTutorialWindow(display).isEmpty(); }, 10000), qPrintable(zorbel.log()));
        QVERIFY2(waitFor([&] { return receivedWith("onboarding_v2_exited", "dismissed"); }, 10000),
                 qPrintable(zorbel.log()));

        // The used feature outlives the program.
        QVERIFY(::kill(pid_t(zorbel.processId()), SIGTERM) == 0);
        QVERIFY(waitFor([&] { return !zorbel.isRunning(); }, 15000));
        QDirIterator it(zorbel.home(), {QStringLiteral("LocalStorage.data")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(it.hasNext());
        QSettings store(it.next(), QSettings::IniFormat);
        const QByteArray bits = store.value(QStringLiteral("Tutorial/UsedFeatures")).toByteArray();
        QVERIFY2(!bits.isEmpty() && (bits.at(0) & 1), bits.toHex().constData());
    }

    // The fourth lesson of a first run plays its demonstration: the cursor
    // presses the shape tool, the option bar comes in, a rectangle and then
    // a circle are dragged out, so the demonstration column keeps changing.
    void shapeLessonPlays()
    {
        // What the program before sent may still be on its way.
        QVERIFY(m_statistics.beginCase());
        const QByteArray display = qgetenv("DISPLAY");
        PatternWindow pattern(display);
        RunningZorbel zorbel;
        QString window;
        QVERIFY2(startFirstRun(display, pattern, zorbel, window), qPrintable(zorbel.log()));
        QVERIFY2(waitFor([&] { return countReceived("onboarding_v2_step_viewed") >= 1; }, 20000),
                 qPrintable(zorbel.log()));
        const QRect frame = windowGeometry(display, window);
        const QPoint continuePoint(frame.left() + 48 + 24, frame.bottom() - 48);
        for (int lesson = 2; lesson <= 4; ++lesson) {
            run(display, QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(continuePoint.x()), QString::number(continuePoint.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
            QVERIFY2(waitFor([&] { return countReceived("onboarding_v2_step_viewed") >= lesson; }, 10000),
                     qPrintable(QStringLiteral("lesson %1\n").arg(lesson) + zorbel.log()));
        }
        QVERIFY2(receivedWith("onboarding_v2_step_viewed", "mark_shape"), qPrintable(zorbel.log()));
        // Away from the window, so no hover state changes between the grabs.
        run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1"), QStringLiteral("1")});

        // The demonstration sits in the right half, below the title bar.
        const QRect column(frame.center().x(), frame.top() + 48, frame.width() / 2 - 8, frame.height() - 120);
        // It plays: a later picture of it differs from the first.
        const QImage first = pattern.rootImage().copy(column);
        QImage second;
        const bool plays = waitFor([&] { return (second = pattern.rootImage().copy(column)) != first; }, 10000);
        saveTutorialArtifact(first, QStringLiteral("tutorial_x11_shape_lesson_a.png"));
        saveTutorialArtifact(second, QStringLiteral("tutorial_x11_shape_lesson_b.png"));
        QVERIFY2(plays, "the shape lesson's demonstration stands still");

        // Within one loop the rectangle is dragged out in the annotation red:
        // far more red than the colour swatch of the option bar alone.
        QImage drawn;
        QVERIFY(waitFor([&] { return redPixels(drawn = pattern.rootImage().copy(column)) > 800; }, 10000));
        saveTutorialArtifact(drawn, QStringLiteral("tutorial_x11_shape_lesson_drawn.png"));

        QVERIFY(::kill(pid_t(zorbel.processId()), SIGTERM) == 0);
        QVERIFY(waitFor([&] { return !zorbel.isRunning(); }, 15000));
    }

};

QTEST_GUILESS_MAIN(TestTutorialX11)
#include "test_tutorial_x11.moc"
