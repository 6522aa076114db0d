// ZorFocusUtils without a window system: the calls fail until the platform
// layer registers a back end, then they reach it.
#include "zorfocusutils.h"

#include <QtTest>

namespace {

class RecordingBackend : public ZorFocusBackend
{
public:
    bool focus = false;
    bool paste = false;
    int calls = 0;
    bool hasSystemInputFocus() override { return ++calls, focus; }
    bool pasteToFocusedInput() override { return ++calls, paste; }
};

} // namespace

class TestZorFocusUtils : public QObject
{
    Q_OBJECT
private slots:
    void failsWithoutBackend();
    void answersOfTheBackend_data();
    void answersOfTheBackend();
    void cleanup() { ZorFocusUtils::setBackend(nullptr); }
};

void TestZorFocusUtils::failsWithoutBackend()
{
    QTest::ignoreMessage(QtWarningMsg, "[ZorFocusUtils::hasSystemInputFocus] No platform back end registered");
    QVERIFY(!ZorFocusUtils::hasSystemInputFocus());
    QTest::ignoreMessage(QtWarningMsg, "[ZorFocusUtils::pasteToFocusedInput] No platform back end registered");
    QVERIFY(!ZorFocusUtils::pasteToFocusedInput());
}

void TestZorFocusUtils::answersOfTheBackend_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("success") << true;
    QTest::newRow("failure") << false;
}

void TestZorFocusUtils::answersOfTheBackend()
{
    QFETCH(bool, answer);
    auto backend = std::make_shared<RecordingBackend>();
    backend->focus = answer;
    backend->paste = answer;
    ZorFocusUtils::setBackend(backend);
    QCOMPARE(ZorFocusUtils::hasSystemInputFocus(), answer);
    QCOMPARE(ZorFocusUtils::pasteToFocusedInput(), answer);
    QCOMPARE(backend->calls, 2);

    ZorFocusUtils::setBackend(nullptr);
    QTest::ignoreMessage(QtWarningMsg, "[ZorFocusUtils::pasteToFocusedInput] No platform back end registered");
    QVERIFY(!ZorFocusUtils::pasteToFocusedInput());
    QCOMPARE(backend->calls, 2);
}

QTEST_GUILESS_MAIN(TestZorFocusUtils)
#include "test_zorfocusutils.moc"
