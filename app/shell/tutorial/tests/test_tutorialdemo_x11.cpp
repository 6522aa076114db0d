// A first start of the real program shows the screenshot lesson with its
// demonstration playing: the demonstration column of the onboarding window
// changes from one moment to the next, while the lesson text beside it holds
// still.

#include "tutorialwindow_x11.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QtTest>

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

} // namespace

class TestTutorialDemoX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // No statistics leave the machine; fonts measure at 96 dpi.
        for (const char *name : {"ZORBEL_STAT_INTL_URL", "ZORBEL_STAT_CN_URL"})
            qputenv(name, "http://127.0.0.1:9/");
        qputenv("QT_FONT_DPI", "96");
    }

    void firstLessonDemonstrationPlays()
    {
        const QByteArray display = qgetenv("DISPLAY");
        QVERIFY(!display.isEmpty());
        PatternWindow pattern(display);
        QVERIFY(pattern.show());
        pattern.lowerToBottom();
        RunningZorbel zorbel;
        zorbel.setFirstRun(true);
        QVERIFY(zorbel.start(display));

        QString window;
        QVERIFY2(waitFor([&] { return !(window = findTutorialWindow(display)).isEmpty(); }, 60000), qPrintable(zorbel.log()));
        QImage first;
        QVERIFY2(waitFor([&] { return !(first = grab(window)).isNull() && first.width() >= 924; }, 10000),
                 qPrintable(zorbel.log()));
        // The window fits itself to its pages once shown; wait until its
        // size and the lesson's title and description (the task line below
        // them may spin) hold still.
        const QRect title(24, 60, first.width() / 2 - 96, 170);
        QVERIFY(waitFor(
            [&] {
                const QImage previous = first;
                waitWithEvents(300);
                first = grab(window);
                return first.size() == previous.size() && changedPixels(previous, first, title) == 0;
            },
            10000));

        // The demonstration stands in the right half of the lesson page, the
        // lesson's title and text in the left.
        const QRect column(first.width() / 2, 60, first.width() / 2 - 24, first.height() - 180);
        QImage second;
        int changed = 0;
        // The longest still moment of the loop is 1.2 s, so of three grabs
        // 700 ms apart at least two consecutive ones differ.
        for (int attempt = 0; attempt < 2 && changed == 0; ++attempt) {
            if (attempt > 0)
                first = second;
            waitWithEvents(700);
            second = grab(window);
            QCOMPARE(second.size(), first.size());
            changed = changedPixels(first, second, column);
        }
        saveTutorialArtifact(first, QStringLiteral("tutorial-demo-x11-first.png"));
        saveTutorialArtifact(second, QStringLiteral("tutorial-demo-x11-second.png"));
        QVERIFY2(changed > 200, qPrintable(QStringLiteral("%1 pixels changed in the demonstration column").arg(changed)));
        QCOMPARE(changedPixels(first, second, title), 0);
    }
};

QTEST_MAIN(TestTutorialDemoX11)
#include "test_tutorialdemo_x11.moc"
