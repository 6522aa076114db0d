#include "zoreventfilter.h"
#include "zorshellslots.h"
#include "zortesttime.h"

#include <QCoreApplication>
#include <QFileOpenEvent>
#include <QInputMethodEvent>
#include <QtTest>

namespace {

// Sits behind the filter under test and counts what still gets through.
class QuitProbe : public QObject
{
public:
    int quits = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Quit)
            ++quits;
        return false;
    }
};

} // namespace

class TestZorEventFilter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void quitWhileLongScreenshot_data();
    void quitWhileLongScreenshot();
    void fileOpen_data();
    void fileOpen();
    void imeCheckerRunsOnceAndStops();
    void imeCheckerStopsWhenRaised();

private:
    QuitProbe m_probe;
    ZorEventFilter *m_filter = nullptr;
    bool m_longShot = false;
    int m_quitRoads = 0;
    QStringList m_urls;
    int m_raises = 0;
    bool m_raiseAnswer = false;
};

void TestZorEventFilter::initTestCase()
{
    qApp->installEventFilter(&m_probe);
    m_filter = new ZorEventFilter(qApp);
    qApp->installEventFilter(m_filter);
    shellSlots().hasLongShotWidget = [this] { return m_longShot; };
    shellSlots().onUrlHandler = [this](const QString &url) { m_urls << url; };
    shellSlots().quit = [this] { ++m_quitRoads; };
    ImeWindowChecker::setRaiseFunction([this] {
        ++m_raises;
        return m_raiseAnswer;
    });
}

void TestZorEventFilter::cleanup()
{
    m_urls.clear();
    m_raises = 0;
    m_probe.quits = 0;
    m_quitRoads = 0;
}

void TestZorEventFilter::quitWhileLongScreenshot_data()
{
    QTest::addColumn<bool>("longShot");
    QTest::addColumn<int>("quitRoads");
    // Qt's own end of the event loop is never let through: the program's
    // quit ends it, under its watchdog.
    QTest::newRow("long screenshot open") << true << 0;
    QTest::newRow("no long screenshot") << false << 1;
}

void TestZorEventFilter::quitWhileLongScreenshot()
{
    QFETCH(bool, longShot);
    QFETCH(int, quitRoads);
    m_longShot = longShot;
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    QCOMPARE(m_probe.quits, 0);
    QCOMPARE(m_quitRoads, quitRoads);
    m_longShot = false;
}

void TestZorEventFilter::fileOpen_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QStringList>("handled");
    QTest::newRow("scheme url") << QUrl(QStringLiteral("zorbel://login?code=1"))
                                << QStringList{"zorbel://login?code=1"};
    QTest::newRow("local file") << QUrl::fromLocalFile(QStringLiteral("/tmp/a b.png"))
                                << QStringList{"file:///tmp/a b.png"};
    QTest::newRow("empty") << QUrl() << QStringList();
}

void TestZorEventFilter::fileOpen()
{
    QFETCH(QUrl, url);
    QFETCH(QStringList, handled);
    QFileOpenEvent event(url);
    QCoreApplication::sendEvent(qApp, &event);
    QCOMPARE(m_urls, handled);
}

// A burst of input-method events starts one checker; without a candidate
// window it gives up after 51 ticks, and the next event starts a new one.
void TestZorEventFilter::imeCheckerRunsOnceAndStops()
{
    m_raiseAnswer = false;
    QInputMethodEvent event;
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendEvent(qApp, &event);
    QPointer<ImeWindowChecker> checker = ImeWindowChecker::running();
    QVERIFY(checker);
    QCOMPARE(checker->interval(), 30);
    QVERIFY(checker->isActive());
    checker->stop(); // ticks are driven by hand below
    for (int tick = 1; tick <= 51; ++tick) {
        QCOMPARE(ImeWindowChecker::running(), checker.data());
        checker->check();
    }
    QCOMPARE(m_raises, 51);
    QVERIFY(!ImeWindowChecker::running());
    ZOR_TRY_VERIFY(!checker);
    QCoreApplication::sendEvent(qApp, &event);
    QVERIFY(ImeWindowChecker::running());
    ImeWindowChecker::running()->check();
    ImeWindowChecker::running()->stop();
}

void TestZorEventFilter::imeCheckerStopsWhenRaised()
{
    delete ImeWindowChecker::running();
    m_raiseAnswer = true;
    QInputMethodEvent event;
    QCoreApplication::sendEvent(qApp, &event);
    QPointer<ImeWindowChecker> checker = ImeWindowChecker::running();
    QVERIFY(checker);
    ZOR_TRY_VERIFY(!checker);
    QCOMPARE(m_raises, 1);
    QVERIFY(!ImeWindowChecker::running());
}

QTEST_MAIN(TestZorEventFilter)
#include "test_zoreventfilter.moc"
