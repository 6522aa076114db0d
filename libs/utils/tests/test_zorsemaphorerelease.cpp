// QSemaphore::release as the programs run it (zorsemaphorerelease.h): it
// writes the semaphore once, whatever waits on it; waiters of every kind
// still get their tokens; Qt GUI's image conversions reach it and still
// convert.

#include "zorsemaphorerelease.h"
#include "zortesttime.h"

#include <QImage>
#include <QSemaphore>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The semaphore stepped through, and what becomes of its word once the
// tokens are out.
volatile quint64 *gWord = nullptr;
quint32 gLowOut = 0;
quint64 gStandIn = 0;
volatile sig_atomic_t gStoodIn = 0;

// After every instruction of the stepped thread: once the low half shows the
// tokens, a waiter may have taken them and returned, and its next frame
// writes where the semaphore was.
void afterInstruction(int)
{
    if (!gStoodIn && quint32(*gWord) == gLowOut) {
        *gWord = gStandIn;
        gStoodIn = 1;
    }
}

// The trap flag: a SIGTRAP after each instruction of this thread.
void setTrapFlag(bool on)
{
    if (on)
        asm volatile("pushfq; orq $0x100, (%%rsp); popfq" ::: "memory", "cc");
    else
        asm volatile("pushfq; andq $~0x100, (%%rsp); popfq" ::: "memory", "cc");
}

// release(n) one instruction at a time on a semaphore whose word is `state`;
// the stand-in takes the word's place as soon as the tokens are out. Returns
// the word as release left it.
quint64 releaseStepped(quint64 state, int n, quint64 standIn, bool *tokensSeen)
{
    QSemaphore semaphore;
    gWord = reinterpret_cast<volatile quint64 *>(&semaphore);
    *gWord = state;
    gLowOut = quint32(state) + quint32(n);
    gStandIn = standIn;
    gStoodIn = 0;
    struct sigaction step;
    struct sigaction before;
    std::memset(&step, 0, sizeof(step));
    step.sa_handler = afterInstruction;
    sigemptyset(&step.sa_mask);
    sigaction(SIGTRAP, &step, &before);
    setTrapFlag(true);
    semaphore.release(n);
    setTrapFlag(false);
    sigaction(SIGTRAP, &before, nullptr);
    const quint64 left = *gWord;
    *tokensSeen = gStoodIn;
    // Nothing waits on it really: back to an idle word before it goes.
    *gWord = 0;
    gWord = nullptr;
    return left;
}

constexpr quint64 kWakeAll = quint64(1) << 63;

quint64 word(quint32 tokens, quint32 waiters, bool wakeAll)
{
    return (wakeAll ? kWakeAll : 0) | (quint64(tokens + waiters) << 32) | tokens;
}

} // namespace

class TestZorSemaphoreRelease : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void programsOwnCopy();
    void writesOnce_data();
    void writesOnce();
    void waitersGetTheirTokens_data();
    void waitersGetTheirTokens();
    void imageConversionsConvert();
};

void TestZorSemaphoreRelease::programsOwnCopy()
{
    // What Qt GUI's pool threads call is the copy linked into this program.
    QVERIFY(zorSemaphoreReleaseIsOurs());
}

void TestZorSemaphoreRelease::writesOnce_data()
{
    QTest::addColumn<quint64>("state");
    QTest::addColumn<int>("n");
    QTest::addColumn<quint64>("standIn");
    // Stack words a waiter's next frame leaves where the semaphore was:
    // canaries (random, half of them with bit 63 set), a negative number,
    // a pointer, zero.
    const QList<QPair<const char *, quint64>> standIns{{"canary", Q_UINT64_C(0xc3a5c85c97cb3127)},
                                                       {"negative", quint64(-2)},
                                                       {"pointer", Q_UINT64_C(0x00007ffd1234abc0)},
                                                       {"zero", 0}};
    struct State {
        const char *name;
        quint64 word;
        int n;
    };
    const State states[] = {
        {"one waiter for one token", word(0, 1, false), 1},
        {"one waiter for three tokens", word(0, 1, true), 3},
        {"three waiters, one token", word(0, 3, true), 1},
        {"tokens left, a waiter for more", word(2, 1, true), 1},
        {"single and multi-token waiters", word(0, 2, true), 2},
        {"tokens left, nobody waits", word(5, 0, false), 2},
        {"empty, nobody waits", word(0, 0, false), 1},
    };
    for (const State &state : states) {
        for (const auto &standIn : standIns)
            QTest::addRow("%s, %s", state.name, standIn.first) << state.word << state.n << standIn.second;
    }
}

void TestZorSemaphoreRelease::writesOnce()
{
    QFETCH(quint64, state);
    QFETCH(int, n);
    QFETCH(quint64, standIn);
    bool tokensSeen = false;
    const quint64 left = releaseStepped(state, n, standIn, &tokensSeen);
    QVERIFY(tokensSeen);
    QCOMPARE(QString::number(left, 16), QString::number(standIn, 16));
}

void TestZorSemaphoreRelease::waitersGetTheirTokens_data()
{
    QTest::addColumn<int>("producers");
    QTest::addColumn<int>("perRelease");
    QTest::addColumn<int>("perAcquire");
    QTest::addColumn<bool>("timed");
    for (int producers : {1, 4}) {
        for (int perRelease : {1, 2}) {
            for (int perAcquire : {1, 3}) {
                for (bool timed : {false, true})
                    QTest::addRow("%d producers, %d a release, %d an acquire%s", producers, perRelease, perAcquire,
                                  timed ? ", timed" : "")
                        << producers << perRelease << perAcquire << timed;
            }
        }
    }
}

void TestZorSemaphoreRelease::waitersGetTheirTokens()
{
    QFETCH(int, producers);
    QFETCH(int, perRelease);
    QFETCH(int, perAcquire);
    QFETCH(bool, timed);
    // Each round a semaphore on this thread's stack, as Qt's conversions
    // keep theirs; the producers hand out exactly what is taken.
    constexpr int kRounds = 200;
    const int taken = producers * perRelease * perAcquire * 2;
    for (int round = 0; round < kRounds; ++round) {
        QSemaphore semaphore;
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p) {
            threads.emplace_back([&semaphore, perRelease, releases = taken / producers / perRelease] {
                for (int i = 0; i < releases; ++i)
                    semaphore.release(perRelease);
            });
        }
        bool all = true;
        for (int got = 0; got < taken; got += perAcquire) {
            if (timed)
                all = all && semaphore.tryAcquire(perAcquire, zorTestCeiling(15000));
            else
                semaphore.acquire(perAcquire);
        }
        for (std::thread &thread : threads)
            thread.join();
        QVERIFY2(all, qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(semaphore.available(), 0);
    }
}

void TestZorSemaphoreRelease::imageConversionsConvert()
{
    // Large enough for Qt to convert it on its pool threads, in segments
    // that each release the caller's semaphore.
    QImage source(1600, 1200, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(source.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            line[x] = qPremultiply(qRgba(x & 0xff, y & 0xff, (x + y) & 0xff, 0x40 + ((x ^ y) & 0x7f)));
    }
    for (int round = 0; round < 20; ++round) {
        const QImage converted = source.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(converted.size(), source.size());
        for (const QPoint &at : {QPoint(0, 0), QPoint(799, 599), QPoint(1599, 1199), QPoint(1234, 17)})
            QCOMPARE(converted.pixel(at), qUnpremultiply(source.pixel(at)));
    }
}

QTEST_GUILESS_MAIN(TestZorSemaphoreRelease)
#include "test_zorsemaphorerelease.moc"
