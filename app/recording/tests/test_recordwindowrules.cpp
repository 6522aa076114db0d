// The recording window's rules on fixed screens: even frame sides, the
// toolbar's overlap and its place beside the area, the two-phase progress
// and the progress dialog.
#include "quickexportprogressdialog.h"
#include "recordingsavepath.h"
#include "recordwindowgeometry.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace RecordWindowRules;

class TestRecordWindowRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void evenRect_data();
    void evenRect();
    void toolbarOverlap_data();
    void toolbarOverlap();
    void toolbarBeside_data();
    void toolbarBeside();
    void dialogPlace_data();
    void dialogPlace();
    void savePath_data();
    void savePath();
    void progress_data();
    void progress();
    void progressDialog();
};

void TestRecordWindowRules::evenRect_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("expected");
    const QRect screen(0, 0, 1280, 720);
    QTest::newRow("even stays") << QRect(100, 100, 300, 200) << screen << QRect(100, 100, 300, 200);
    QTest::newRow("odd width grows right") << QRect(100, 100, 301, 200) << screen << QRect(100, 100, 302, 200);
    QTest::newRow("at the right edge grows left")
        << QRect(979, 100, 301, 200) << screen << QRect(978, 100, 302, 200);
    QTest::newRow("as wide as the screen grows right anyway")
        << QRect(0, 0, 1279, 720) << QRect(0, 0, 1279, 720) << QRect(0, 0, 1280, 720);
    QTest::newRow("odd height at the bottom grows up")
        << QRect(10, 519, 200, 201) << screen << QRect(10, 518, 200, 202);
    QTest::newRow("no screen grows right and down") << QRect(5, 5, 11, 13) << QRect() << QRect(5, 5, 12, 14);
    QTest::newRow("second screen's right edge")
        << QRect(2259, 0, 301, 100) << QRect(1280, 0, 1280, 1024) << QRect(2258, 0, 302, 100);
}

void TestRecordWindowRules::evenRect()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, screen);
    QFETCH(QRect, expected);
    QCOMPARE(evenRecordRect(rect, screen), expected);
}

void TestRecordWindowRules::toolbarOverlap_data()
{
    QTest::addColumn<QRect>("toolbar");
    QTest::addColumn<bool>("overlaps");
    // The recording area is (100,100) 400x300: its bottom row is y = 399.
    QTest::newRow("under the area") << QRect(100, 410, 300, 40) << false;
    QTest::newRow("inside") << QRect(150, 300, 300, 40) << true;
    QTest::newRow("half of its height inside") << QRect(150, 380, 300, 40) << false;
    QTest::newRow("more than half inside") << QRect(150, 379, 300, 40) << true;
    QTest::newRow("beside") << QRect(510, 200, 300, 40) << false;
}

void TestRecordWindowRules::toolbarOverlap()
{
    QFETCH(QRect, toolbar);
    QFETCH(bool, overlaps);
    QCOMPARE(toolbarOverlaps(toolbar, QRect(100, 100, 400, 300)), overlaps);
}

void TestRecordWindowRules::toolbarBeside_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QPoint>("topLeft");
    const QSize bar(400, 40);
    QTest::newRow("below") << QRect(300, 100, 400, 300) << true << QPoint(299, 412);
    QTest::newRow("above when the bottom is full") << QRect(300, 400, 400, 300) << true << QPoint(299, 348);
    QTest::newRow("slid into the screen") << QRect(0, 100, 200, 300) << true << QPoint(0, 412);
    QTest::newRow("right when the height is full") << QRect(0, 0, 800, 720) << true << QPoint(812, 339);
    QTest::newRow("nowhere on a full screen") << QRect(0, 0, 1280, 720) << false << QPoint();
}

void TestRecordWindowRules::toolbarBeside()
{
    QFETCH(QRect, area);
    QFETCH(bool, fits);
    QFETCH(QPoint, topLeft);
    const QRect screen(0, 0, 1280, 720);
    const std::optional<QPoint> at = toolbarBesideRect(QSize(400, 40), area, screen, 12);
    QCOMPARE(at.has_value(), fits);
    if (!fits)
        return;
    QCOMPARE(*at, topLeft);
    const QRect placed(*at, QSize(400, 40));
    QVERIFY(screen.contains(placed));
    QVERIFY(!placed.intersects(area));
}

void TestRecordWindowRules::dialogPlace_data()
{
    QTest::addColumn<QSize>("dialog");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QList<QRect>>("bars");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("no toolbar: centred") << QSize(400, 200) << QRect(80, 80, 360, 280) << QList<QRect>() << QPoint(440, 300);
    QTest::newRow("toolbar across the centre: under it")
        << QSize(400, 200) << QRect(80, 80, 360, 280) << QList<QRect>{QRect(0, 350, 900, 50)} << QPoint(440, 400);
    QTest::newRow("too tall for either side: centred, over it")
        << QSize(400, 500) << QRect(80, 80, 360, 280) << QList<QRect>{QRect(0, 350, 1280, 50)} << QPoint(440, 150);
    QTest::newRow("larger than the screen: its top left on screen")
        << QSize(1400, 900) << QRect(80, 80, 360, 280) << QList<QRect>() << QPoint(0, 0);
}

void TestRecordWindowRules::dialogPlace()
{
    QFETCH(QSize, dialog);
    QFETCH(QRect, frame);
    QFETCH(QList<QRect>, bars);
    QFETCH(QPoint, expected);
    const QRect screen(0, 0, 1280, 800);
    const QPoint at = RecordWindowRules::dialogPosition(dialog, screen, frame, bars);
    QCOMPARE(at, expected);
    if (dialog.width() <= screen.width() && dialog.height() <= screen.height())
        QVERIFY(screen.contains(QRect(at, dialog)));
}

void TestRecordWindowRules::savePath_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the proposed folder") << QStringList{"Desktop", "shots"} << "shots/clip.mp4" << "shots/clip.mp4";
    QTest::newRow("no such folder: the desktop") << QStringList{"Desktop", "Videos"} << "gone/clip.mp4" << "Desktop/clip.mp4";
    QTest::newRow("no desktop: the videos folder") << QStringList{"Videos"} << "Desktop/clip.mp4" << "Videos/clip.mp4";
    QTest::newRow("neither: home") << QStringList() << "Desktop/clip.mp4" << "clip.mp4";
    QTest::newRow("a bare name") << QStringList() << "clip.mp4" << "clip.mp4";
}

// The save dialogs' folder with a home of the test's own.
void TestRecordWindowRules::savePath()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, proposed);
    QFETCH(QString, expected);
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    for (const QString &folder : folders)
        QVERIFY(QDir(home.path()).mkpath(folder));
    const QString given = QDir::isAbsolutePath(proposed) || !proposed.contains(QLatin1Char('/')) ? proposed
                                                                                                 : home.filePath(proposed);
    const QString got = RecordingSavePath(given);
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    QCOMPARE(got, home.filePath(expected));
}

void TestRecordWindowRules::progress_data()
{
    QTest::addColumn<int>("phase"); // 0 finalising, 1 export
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("percent");
    QTest::newRow("finalising starts at 0") << 0 << 0 << 0;
    QTest::newRow("finalising 50") << 0 << 50 << 22;
    QTest::newRow("finalising done") << 0 << 100 << 45;
    QTest::newRow("export starts at 45") << 1 << 0 << 45;
    QTest::newRow("export 50") << 1 << 50 << 72;
    QTest::newRow("export done") << 1 << 100 << 100;
    QTest::newRow("export 150 shows 100") << 1 << 150 << 100;
    QTest::newRow("export -5 shows 45") << 1 << -5 << 45;
}

void TestRecordWindowRules::progress()
{
    QFETCH(int, phase);
    QFETCH(int, progress);
    QFETCH(int, percent);
    QCOMPARE(phase == 0 ? finalizingPercent(progress) : exportPercent(progress), percent);
}

void TestRecordWindowRules::progressDialog()
{
    QuickExportProgressDialog dialog;
    QCOMPARE(dialog.size(), QSize(523, 118));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Exporting..."));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    QCOMPARE(dialog.labelText(), QStringLiteral("Finalizing recording (0%)"));
    QCOMPARE(dialog.minimizeButton()->text(), QStringLiteral("Minimize"));
    dialog.updateProgress(130, QStringLiteral("Merging video and audio"));
    QCOMPARE(dialog.percent(), 100);
    QCOMPARE(dialog.labelText(), QStringLiteral("Merging video and audio (100%)"));
    dialog.updateProgress(-3, QStringLiteral("Copying video"));
    QCOMPARE(dialog.percent(), 0);
    QCOMPARE(dialog.labelText(), QStringLiteral("Copying video (0%)"));
}

QTEST_MAIN(TestRecordWindowRules)
#include "test_recordwindowrules.moc"
