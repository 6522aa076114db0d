#include "zorwindownotify.h"

#include <QtTest>

namespace {

struct Desktop
{
    std::optional<QVector<ZorWindowEntry>> windows = QVector<ZorWindowEntry>{};
    QHash<qint64, QString> paths;
    int pathLookups = 0;
};

class FakeWindows final : public ZorWindowSource
{
public:
    explicit FakeWindows(Desktop *desktop) : m_desktop(desktop) {}
    std::optional<QVector<ZorWindowEntry>> windowsFrontToBack() override { return m_desktop->windows; }
    QString processPath(qint64 pid) override
    {
        ++m_desktop->pathLookups;
        return m_desktop->paths.value(pid);
    }

private:
    Desktop *m_desktop;
};

} // namespace

class TestZorWindowNotify : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void changes_data();
    void changes();
    void nameIsAfterLastSlash();
    void unreadablePathStillChangesProcess();
    void missingListChangesNothing();

private:
    Desktop m_desktop;
};

void TestZorWindowNotify::init()
{
    m_desktop = Desktop();
    m_desktop.paths = {{10, QStringLiteral("/usr/bin/editor")}, {20, QStringLiteral("/opt/term/bin/term")}};
    m_desktop.windows = QVector<ZorWindowEntry>{{0, 1, 10}};
    ZorWindowNotify::setWindowSource(std::make_unique<FakeWindows>(&m_desktop));
}

void TestZorWindowNotify::cleanup()
{
    delete ZorWindowNotify::instance();
    ZorWindowNotify::setWindowSource(nullptr);
}

using Entries = QVector<ZorWindowEntry>;
Q_DECLARE_METATYPE(Entries)

void TestZorWindowNotify::changes_data()
{
    QTest::addColumn<Entries>("next");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("lookups"); // path lookups after the first poll

    QTest::newRow("same window") << Entries{{0, 1, 10}} << QStringList{} << "/usr/bin/editor" << 0;
    QTest::newRow("other window of same process")
        << Entries{{0, 2, 10}} << QStringList{"window"} << "/usr/bin/editor" << 0;
    QTest::newRow("window of another process")
        << Entries{{0, 3, 20}} << QStringList{"window", "process"} << "/opt/term/bin/term" << 1;
    QTest::newRow("only other layers") << Entries{{25, 4, 20}, {3, 5, 20}} << QStringList{"window", "process"} << ""
                                       << 0;
    QTest::newRow("zero ids are skipped")
        << Entries{{0, 0, 20}, {0, 6, 0}, {0, 7, 20}} << QStringList{"window", "process"} << "/opt/term/bin/term" << 1;
}

void TestZorWindowNotify::changes()
{
    QFETCH(Entries, next);
    QFETCH(QStringList, expected);
    QFETCH(QString, path);
    QFETCH(int, lookups);

    ZorWindowNotify *notify = ZorWindowNotify::instance();
    QCOMPARE(notify->activeProcessPath(), QStringLiteral("/usr/bin/editor"));
    const int before = m_desktop.pathLookups;

    QStringList seen;
    QString pathAtProcessSignal;
    connect(notify, &ZorWindowNotify::activeWindowChanged, this, [&] { seen << "window"; });
    connect(notify, &ZorWindowNotify::activeProcessChanged, this, [&] {
        seen << "process";
        pathAtProcessSignal = notify->activeProcessPath();
    });
    m_desktop.windows = next;
    notify->refreshActiveWindow();
    QCOMPARE(seen, expected);
    QCOMPARE(notify->activeProcessPath(), path);
    QCOMPARE(m_desktop.pathLookups - before, lookups);
    if (seen.contains("process"))
        QCOMPARE(pathAtProcessSignal, path);

    // A second poll of the same desktop says nothing.
    seen.clear();
    notify->refreshActiveWindow();
    QVERIFY(seen.isEmpty());
}

void TestZorWindowNotify::nameIsAfterLastSlash()
{
    QCOMPARE(ZorWindowNotify::instance()->activeProcessName(), QStringLiteral("editor"));
    QCOMPARE(ZorWindowNotify::instance()->activeProcessId(), qint64(10));
    QCOMPARE(ZorWindowNotify::instance()->activeWindowId(), quint64(1));
}

void TestZorWindowNotify::unreadablePathStillChangesProcess()
{
    ZorWindowNotify *notify = ZorWindowNotify::instance();
    QSignalSpy process(notify, &ZorWindowNotify::activeProcessChanged);
    m_desktop.windows = Entries{{0, 9, 99}};
    notify->refreshActiveWindow();
    QCOMPARE(process.count(), 1);
    QCOMPARE(notify->activeProcessId(), qint64(99));
    QVERIFY(notify->activeProcessPath().isEmpty());
    QVERIFY(notify->activeProcessName().isEmpty());
}

void TestZorWindowNotify::missingListChangesNothing()
{
    ZorWindowNotify *notify = ZorWindowNotify::instance();
    QSignalSpy window(notify, &ZorWindowNotify::activeWindowChanged);
    m_desktop.windows.reset();
    notify->refreshActiveWindow();
    QCOMPARE(window.count(), 0);
    QCOMPARE(notify->activeWindowId(), quint64(1));
}

QTEST_GUILESS_MAIN(TestZorWindowNotify)
#include "test_zorwindownotify.moc"
