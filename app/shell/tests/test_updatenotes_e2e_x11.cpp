// Release notes the update service sends, nested tens of thousands of
// levels deep or far too long, shown by the real program in its update
// window as it finds the update by itself: the program answers other starts
// within a second all along, the window comes up, and notes over the
// rich-text budget are shown as plain text while ordinary ones keep their
// format.

#include "zorcapturedesktop_x11.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>

using namespace ZorCaptureDesktop;

namespace {

QString visibleUpdateWindow(const QByteArray &display)
{
    const QStringList found = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                       QStringLiteral("--name"), QStringLiteral("^Zorbel Update$")}))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return found.isEmpty() ? QString() : found.first();
}

// The lines of the program's log about the update, for a failure's message.
QString updateLines(const RunningZorbel &zorbel)
{
    QStringList lines;
    for (const QString &line : zorbel.log(-1).split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("Upgrade")) || line.contains(QLatin1String("Update")))
            lines << line.left(300);
    }
    return lines.join(QLatin1Char('\n'));
}

void saveShot(const QImage &screen, const QRect &area, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty() || screen.isNull())
        return;
    QDir().mkpath(folder);
    screen.copy(area.isEmpty() ? screen.rect() : area.adjusted(-10, -10, 10, 10)).save(QDir(folder).filePath(name));
}

} // namespace

class TestUpdateNotesE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void notesKeepTheProgramAnswering_data();
    void notesKeepTheProgramAnswering();
};

void TestUpdateNotesE2eX11::notesKeepTheProgramAnswering_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<bool>("formatted");
    const auto nested = [](int depth) {
        return QStringLiteral("<div>\n") + QStringLiteral("<div>").repeated(depth) + QLatin1Char('x')
            + QStringLiteral("</div>").repeated(depth) + QStringLiteral("\n</div>");
    };
    QTest::newRow("ordinary notes") << QStringLiteral("## What's new\n\n- **Scrolling capture** keeps the header\n"
                                                      "- Pins remember their *opacity*\n\n> Thanks for the reports")
                                    << true;
    QTest::newRow("30,000 nested elements") << nested(30000) << false;
    QTest::newRow("100,000 nested elements") << nested(100000) << false;
    QTest::newRow("30,000 nested emphases")
        << QStringLiteral("*_").repeated(30000) + QLatin1Char('x') + QStringLiteral("_*").repeated(30000) << false;
    QTest::newRow("a megabyte of notes") << QStringLiteral("- a line of the notes with *emphasis*\n").repeated(28000)
                                         << false;
}

void TestUpdateNotesE2eX11::notesKeepTheProgramAnswering()
{
    QFETCH(QString, notes);
    QFETCH(bool, formatted);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);

    // The update service offers a newer version with these notes; its
    // answer waits until the test has seen the program answer.
    const QByteArray offer = QJsonDocument(QJsonArray{QJsonObject{
                                               {"version", "99.0"},
                                               {"desc", notes},
                                               {"direct_md5", "00"},
                                               {"direct_url", QJsonArray{"http://127.0.0.1:9/99.0.zip"}}}})
                                 .toJson(QJsonDocument::Compact);
    ZorTestHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([offer](const ZorTestHttpRequest &request) {
        if (!request.path().startsWith("/api/check/"))
            return ZorTestHttpResponse::json("{}");
        ZorTestHttpResponse response = ZorTestHttpResponse::json(offer);
        response.held = true;
        return response;
    });

    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("ZORBEL_UPDATE_URL"), server.url());
    // "Update Popups": a version found is shown, not installed.
    QVERIFY(zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"),
                                    R"({"System.Update.UpgradeMode": {"v": 2, "t": 1700000000}})"}}));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(waitFor([&] { return server.heldCount() == 1; }, 20000), qPrintable(zorbel.log()));
    QString told;
    QVERIFY2(zorbel.answerMs(&told) >= 0, qPrintable(told));

    // Answering all along: while the window is made and for a while after.
    server.releaseHeld();
    QElapsedTimer since;
    since.start();
    QString window;
    int longest = 0;
    while (since.elapsed() < zorTestCeiling(4000) || (window.isEmpty() && since.elapsed() < zorTestCeiling(20000))) {
        const int ms = zorbel.answerMs(&told);
        QVERIFY2(ms >= 0, qPrintable(QStringLiteral("%1 s after the notes came the program did not answer: %2")
                                         .arg(since.elapsed() / 1000.0)
                                         .arg(told)));
        longest = std::max(longest, ms);
        QVERIFY2(ms < zorTestCeiling(1000), qPrintable(QStringLiteral("an answer took %1 ms, %2 s after the notes came")
                                           .arg(ms)
                                           .arg(since.elapsed() / 1000.0)));
        if (window.isEmpty())
            window = visibleUpdateWindow(display);
        // The service (on this thread) writes its answer meanwhile.
        waitWithEvents(20);
    }
    qInfo("longest answer %d ms", longest);
    QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("the update window never showed\n") + updateLines(zorbel)));
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    saveShot(settledRootImage(pattern), windowGeometry(display, window), QStringLiteral("update-notes-%1.png").arg(tag));

    // The program says which notes it showed as plain text.
    const bool plain = zorbel.log(-1).contains(QLatin1String("[UpdateWindow] release notes of"));
    QVERIFY2(plain == !formatted, qPrintable(updateLines(zorbel)));

    // The window still takes the user's keys: Escape closes it.
    // On a busy machine the window manager may hand it the focus late: the
    // key goes once it has it.
    run(display, QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), window});
    QVERIFY2(waitFor([&] {
                 return QString::fromLatin1(run(display, QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}))
                            .trimmed()
                        == window;
             }, 10000),
             "the update window never took the focus");
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY2(waitFor([&] { return visibleUpdateWindow(display).isEmpty(); }, 10000), qPrintable(zorbel.log()));
    QVERIFY2(zorbel.answerMs(&told) >= 0, qPrintable(told));
}

QTEST_MAIN(TestUpdateNotesE2eX11)
#include "test_updatenotes_e2e_x11.moc"
