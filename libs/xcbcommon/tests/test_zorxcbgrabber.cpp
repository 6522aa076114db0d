#include "zorprivatexvfb.h"
#include "zorxcbgrabber_x11.h"
#include "zortestmemoryceiling.h"
#include "zortesttime.h"

#include <QtTest>

#include <thread>

Q_DECLARE_METATYPE(ZorXcbScreenGrabber::Method)

namespace {

// A mapped window of one colour over the root, on the grabber's connection.
xcb_window_t showColour(ZorXcbScreenGrabber &grabber, const QRect &r, uint32_t pixel)
{
    xcb_connection_t *c = grabber.connection().get();
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, grabber.connection().root(), int16_t(r.x()), int16_t(r.y()),
                      uint16_t(r.width()), uint16_t(r.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, window);
    xcb_flush(c);
    return window;
}

// Whether a System V shared-memory segment is mapped into the process.
bool mapsSharedSegment()
{
    QFile file(QStringLiteral("/proc/self/maps"));
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("SYSV");
}

} // namespace

class TestZorXcbGrabber : public QObject
{
    Q_OBJECT
private slots:
    void methodsAgree();
    void outsideRootIsNull();
    void offRootGrabKeepsSharedMemory_data();
    void offRootGrabKeepsSharedMemory();
    void paddedRowsOf16BitScreen_data();
    void paddedRowsOf16BitScreen();
    void reusedFrameBuffers();
    void preparedGrabReadsTheScreen_data();
    void preparedGrabReadsTheScreen();
    void grabsTheRootAsItIsNow_data();
    void grabsTheRootAsItIsNow();
    void preparedGrabHoldsNoMemory_data();
    void preparedGrabHoldsNoMemory();
    void lentSegments_data();
    void lentSegments();
    void segmentMappedAhead();
};

namespace {

// Every pixel of a 32-bit image opaque: the server's padding byte was set.
bool allOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const uint32_t *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((row[x] >> 24) != 0xff)
                return false;
        }
    }
    return true;
}

} // namespace

void TestZorXcbGrabber::preparedGrabHoldsNoMemory_data()
{
    QTest::addColumn<ZorXcbScreenGrabber::Method>("method");
    QTest::addColumn<bool>("reuse");
    for (const auto method : {ZorXcbScreenGrabber::Method::Auto, ZorXcbScreenGrabber::Method::GetImage}) {
        const char *way = method == ZorXcbScreenGrabber::Method::Auto ? "shared memory" : "GetImage";
        QTest::addRow("%s, buffers reused", way) << method << true;
        QTest::addRow("%s, buffers not reused", way) << method << false;
    }
}

// A program keeps its grabber prepared while at rest: prepared for a 4K
// screen it holds no screen-sized memory, and what grabs leave (the filled
// segment, the spare frame) goes when given back, the next grab reading
// the screen as before.
void TestZorXcbGrabber::preparedGrabHoldsNoMemory()
{
    QFETCH(ZorXcbScreenGrabber::Method, method);
    QFETCH(bool, reuse);
    ZorXcbScreenGrabber grabber(method);
    QVERIFY(grabber.isValid());
    grabber.reuseFrameBuffers(reuse);
    const xcb_window_t window = showColour(grabber, QRect(0, 0, 64, 48), 0x406080);
    ZorXcbScreenGrabber witness(ZorXcbScreenGrabber::Method::GetImage);
    ZOR_TRY_VERIFY(witness.grab(QRect(0, 0, 64, 48)).pixel(5, 5) == qRgb(0x40, 0x60, 0x80));

    const qint64 before = zorTestResidentKiB();
    QVERIFY(before > 0);
    grabber.prepare(QSize(3840, 2160)); // 32 MiB a buffer
    const qint64 grown = zorTestResidentKiB() - before;
    QVERIFY2(grown < 2048, qPrintable(QStringLiteral("%1 kB resident more after prepare()").arg(grown)));
    QCOMPARE(grabber.holdsSegment(), grabber.usesSharedMemory());
    QCOMPARE(grabber.spareFrameBuffers(), size_t(0));

    const xcb_screen_t *screen = grabber.connection().screen();
    const QRect root(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    {
        const QImage whole = grabber.grab(root);
        QCOMPARE(whole.pixel(5, 5), qRgb(0x40, 0x60, 0x80));
    }
    QCOMPARE(grabber.spareFrameBuffers(), size_t(reuse ? 1 : 0));
    grabber.giveBackMemory();
    QVERIFY(!grabber.holdsSegment());
    QVERIFY(!mapsSharedSegment());
    QCOMPARE(grabber.spareFrameBuffers(), size_t(0));

    // Given back while a frame is out: the frame keeps its pixels, and the
    // grabs after read the screen.
    const QImage held = grabber.grab(QRect(0, 0, 64, 48));
    grabber.giveBackMemory();
    grabber.prepare(root.size());
    QCOMPARE(held.pixel(5, 5), qRgb(0x40, 0x60, 0x80));
    QCOMPARE(grabber.grab(QRect(0, 0, 64, 48)), witness.grab(QRect(0, 0, 64, 48)));
    QCOMPARE(grabber.lastGrabWasShared(), method == ZorXcbScreenGrabber::Method::Auto);
    xcb_destroy_window(grabber.connection().get(), window);
    xcb_flush(grabber.connection().get());
}

void TestZorXcbGrabber::lentSegments_data()
{
    // How the lent image goes: dropped on the grabber's thread, on another
    // thread, after the grabber gave its memory back, after the grabber is
    // gone.
    QTest::addColumn<QString>("end");
    for (const char *end : {"here", "other thread", "given back", "grabber gone"})
        QTest::newRow(end) << QString::fromLatin1(end);
}

// A whole grab on the root is the segment the server wrote, no copy made,
// with every pixel opaque; one grab per monitor while the others are out
// gets a segment of its own; a segment comes back when its image goes and
// serves the next grab of its size, unless the memory was given back or the
// grabber is gone meanwhile; off the root, or with lending off, grabs copy.
void TestZorXcbGrabber::lentSegments()
{
    QFETCH(QString, end);
    auto grabber = std::make_unique<ZorXcbScreenGrabber>();
    QVERIFY(grabber->isValid());
    if (!grabber->usesSharedMemory())
        QSKIP("the server shares no memory with this process");
    grabber->reuseFrameBuffers(true);
    grabber->lendSegments(true);
    xcb_connection_t *c = grabber->connection().get();
    const xcb_window_t window = showColour(*grabber, QRect(0, 0, 64, 48), 0x406080);
    ZorXcbScreenGrabber witness(ZorXcbScreenGrabber::Method::GetImage);
    ZOR_TRY_VERIFY(witness.grab(QRect(0, 0, 64, 48)).pixel(5, 5) == qRgb(0x40, 0x60, 0x80));
    const xcb_screen_t *screen = grabber->connection().screen();
    const QRect root(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    const QRect left(0, 0, root.width() / 2, root.height());
    const QRect right(root.width() / 2, 0, root.width() - root.width() / 2, root.height());

    QImage first = grabber->grab(left);
    QVERIFY(grabber->lastGrabWasShared());
    QCOMPARE(first, witness.grab(left));
    QVERIFY(allOpaque(first));
    QCOMPARE(first.pixel(5, 5), qRgb(0x40, 0x60, 0x80));
    // Lent, not copied: nothing waits in the grabber, no frame buffer made.
    QVERIFY(!grabber->holdsSegment());
    QCOMPARE(grabber->spareFrameBuffers(), size_t(0));
    const uchar *firstSegment = first.constBits();
    QImage second = grabber->grab(right);
    QVERIFY(second.constBits() != firstSegment);
    QCOMPARE(second, witness.grab(right));
    QVERIFY(allOpaque(second));

    if (end == QLatin1String("here")) {
        first = QImage();
    } else if (end == QLatin1String("other thread")) {
        std::thread([image = std::move(first)]() mutable { image = QImage(); }).join();
    } else if (end == QLatin1String("given back")) {
        grabber->giveBackMemory();
        first = QImage();
        QVERIFY(!grabber->holdsSegment());
    } else {
        // The images keep their pixels; their segments are freed as they go.
        grabber.reset();
        QCOMPARE(first.pixel(5, 5), qRgb(0x40, 0x60, 0x80));
        QCOMPARE(second, witness.grab(right));
        first = QImage();
        QImage last = second;
        second = QImage();
        last = QImage();
        QVERIFY(!mapsSharedSegment());
        xcb_destroy_window(witness.connection().get(), window);
        xcb_flush(witness.connection().get());
        return;
    }
    QVERIFY(first.isNull());
    const bool cameBack = end != QLatin1String("given back");
    QCOMPARE(grabber->holdsSegment(), cameBack);
    const QImage again = grabber->grab(left);
    if (cameBack)
        QCOMPARE(again.constBits(), firstSegment);
    QCOMPARE(again, witness.grab(left));
    QVERIFY(allOpaque(again));
    // A small grab with only a screen-sized segment at hand copies: no
    // small picture holds that segment.
    grabber->grab(left);
    QVERIFY(grabber->holdsSegment());
    const QImage small = grabber->grab(QRect(0, 0, 16, 16));
    QCOMPARE(small.size(), QSize(16, 16));
    QCOMPARE(small.pixel(5, 5), qRgb(0x40, 0x60, 0x80));
    QVERIFY(allOpaque(small));
    QVERIFY(grabber->holdsSegment());
    // Half off the root, a grab copies into a frame of its own.
    const QRect offRoot(root.width() - 32, 0, 64, 48);
    const QImage copied = grabber->grab(offRoot);
    QCOMPARE(copied.size(), offRoot.size());
    QCOMPARE(copied.pixel(40, 5), qRgb(0, 0, 0));
    grabber->lendSegments(false);
    const QImage plain = grabber->grab(left);
    QVERIFY(plain.constBits() != again.constBits());
    QCOMPARE(plain, witness.grab(left));
    grabber->giveBackMemory();
    xcb_destroy_window(c, window);
    xcb_flush(c);
}

// Prepared, the segment holds nothing; mapped ahead as a capture starts, its
// pages come in on a thread of their own (resident without a grab), once;
// the grab then reads the screen into them, and giving back lets them go.
void TestZorXcbGrabber::segmentMappedAhead()
{
    ZorXcbScreenGrabber grabber;
    QVERIFY(grabber.isValid());
    if (!grabber.usesSharedMemory())
        QSKIP("the server shares no memory with this process");
    grabber.lendSegments(true);
    xcb_connection_t *c = grabber.connection().get();
    const xcb_window_t window = showColour(grabber, QRect(0, 0, 64, 48), 0x406080);
    ZorXcbScreenGrabber witness(ZorXcbScreenGrabber::Method::GetImage);
    ZOR_TRY_VERIFY(witness.grab(QRect(0, 0, 64, 48)).pixel(5, 5) == qRgb(0x40, 0x60, 0x80));
    const xcb_screen_t *screen = grabber.connection().screen();
    const QRect root(0, 0, screen->width_in_pixels, screen->height_in_pixels);

    const qint64 before = zorTestResidentKiB();
    grabber.mapSegmentAhead(); // no segment yet: nothing
    grabber.prepare(QSize(3840, 2160));
    QVERIFY2(zorTestResidentKiB() - before < 2048, "prepared, the segment holds no memory");
    grabber.mapSegmentAhead();
    const qint64 segmentKb = 3840 * 2160 * 4 / 1024;
    ZOR_TRY_VERIFY2(zorTestResidentKiB() - before >= segmentKb * 9 / 10,
                    qPrintable(QStringLiteral("%1 kB resident more, the segment has %2 kB")
                                   .arg(zorTestResidentKiB() - before)
                                   .arg(segmentKb)));
    grabber.mapSegmentAhead();
    QTest::qWait(50);
    QVERIFY(zorTestResidentKiB() - before < segmentKb * 11 / 10 + 2048);
    const QImage whole = grabber.grab(root);
    QCOMPARE(whole, witness.grab(root));
    QVERIFY(allOpaque(whole));
    xcb_destroy_window(c, window);
    xcb_flush(c);
}

void TestZorXcbGrabber::preparedGrabReadsTheScreen_data()
{
    QTest::addColumn<ZorXcbScreenGrabber::Method>("method");
    QTest::addColumn<bool>("reuse");
    // The size prepared, against the grab's.
    QTest::addColumn<QSize>("prepared");
    for (const auto method : {ZorXcbScreenGrabber::Method::Auto, ZorXcbScreenGrabber::Method::GetImage}) {
        const char *way = method == ZorXcbScreenGrabber::Method::Auto ? "shared memory" : "GetImage";
        for (const bool reuse : {true, false}) {
            const char *buffers = reuse ? "buffers reused" : "buffers not reused";
            QTest::addRow("%s, %s, the grab's size", way, buffers) << method << reuse << QSize(40, 30);
            QTest::addRow("%s, %s, larger", way, buffers) << method << reuse << QSize(120, 90);
            QTest::addRow("%s, %s, smaller", way, buffers) << method << reuse << QSize(4, 3);
            QTest::addRow("%s, %s, empty", way, buffers) << method << reuse << QSize();
        }
    }
}

// Made ready for a grab, the grabber still reads what the screen shows, in
// a buffer of its own (a prepared buffer of the grab's size when reused).
void TestZorXcbGrabber::preparedGrabReadsTheScreen()
{
    QFETCH(ZorXcbScreenGrabber::Method, method);
    QFETCH(bool, reuse);
    QFETCH(QSize, prepared);
    ZorXcbScreenGrabber grabber(method);
    QVERIFY(grabber.isValid());
    grabber.reuseFrameBuffers(reuse);
    xcb_connection_t *c = grabber.connection().get();
    const xcb_window_t window = showColour(grabber, QRect(0, 0, 64, 48), 0x305070);
    const QRect rect(8, 8, 40, 30);
    ZorXcbScreenGrabber witness(ZorXcbScreenGrabber::Method::GetImage);
    ZOR_TRY_VERIFY(witness.grab(rect).pixel(5, 5) == qRgb(0x30, 0x50, 0x70));

    grabber.prepare(prepared);
    const QImage grabbed = grabber.grab(rect);
    QCOMPARE(grabbed.size(), rect.size());
    QCOMPARE(grabbed, witness.grab(rect));
    QCOMPARE(grabbed.pixel(5, 5), qRgb(0x30, 0x50, 0x70));
    QCOMPARE(grabber.lastGrabWasShared(), method == ZorXcbScreenGrabber::Method::Auto);
    // Prepared again while a frame is held: the held frame keeps its pixels.
    grabber.prepare(prepared);
    QCOMPARE(grabbed.pixel(5, 5), qRgb(0x30, 0x50, 0x70));
    xcb_destroy_window(c, window);
    xcb_flush(c);
}

namespace {

// A desk of the dummy Xorg's two outputs: the root and each output's
// rectangle (null: turned off).
struct DummyDesk
{
    QSize root;
    QRect landscape;
    QRect portrait;
};

} // namespace

Q_DECLARE_METATYPE(DummyDesk)

void TestZorXcbGrabber::grabsTheRootAsItIsNow_data()
{
    QTest::addColumn<ZorXcbScreenGrabber::Method>("method");
    // The desk when the grabber is made, the desk it is changed to, and the
    // rectangles then grabbed.
    QTest::addColumn<DummyDesk>("before");
    QTest::addColumn<DummyDesk>("after");
    QTest::addColumn<QList<QRect>>("grabs");
    const QRect landscape(0, 0, 1920, 1080);
    const DummyDesk alone{QSize(1920, 1080), landscape, QRect()};
    const DummyDesk side{QSize(3000, 1920), landscape, QRect(1920, 0, 1080, 1920)};
    const DummyDesk below{QSize(1920, 3000), landscape, QRect(0, 1080, 1080, 1920)};
    const DummyDesk past{QSize(4080, 1920), landscape, QRect(3000, 0, 1080, 1920)};
    const DummyDesk small{QSize(1280, 720), QRect(0, 0, 1280, 720), QRect()};
    struct Change
    {
        const char *name;
        DummyDesk before, after;
        QList<QRect> grabs;
    };
    const QList<Change> changes{
        {"monitor added right", alone, side, {QRect(2001, 101, 301, 201), QRect(1800, 1000, 400, 300)}},
        {"monitor added below", alone, below, {QRect(101, 1201, 301, 201), QRect(900, 1000, 400, 300)}},
        {"monitor moved past the old root", side, past, {QRect(3101, 101, 301, 201), QRect(2900, 100, 200, 100)}},
        {"monitor re-moded larger", small, alone, {QRect(1501, 801, 301, 201), QRect(1200, 600, 200, 200)}},
        {"monitor removed", side, alone, {QRect(1800, 100, 200, 100), QRect(100, 100, 200, 100)}},
    };
    for (const auto method : {ZorXcbScreenGrabber::Method::Auto, ZorXcbScreenGrabber::Method::GetImage}) {
        const char *way = method == ZorXcbScreenGrabber::Method::Auto ? "shared memory" : "GetImage";
        for (const Change &change : changes)
            QTest::addRow("%s, %s", change.name, way) << method << change.before << change.after << change.grabs;
    }
}

// A grabber made on one desk and kept while RandR changes it grabs what a
// grabber made afterwards grabs: the root's pixels where the root is now,
// black beyond it, nothing wholly off it.
void TestZorXcbGrabber::grabsTheRootAsItIsNow()
{
    QFETCH(ZorXcbScreenGrabber::Method, method);
    QFETCH(DummyDesk, before);
    QFETCH(DummyDesk, after);
    QFETCH(QList<QRect>, grabs);
    static ZorPrivateXorgDummy xorg;
    if (xorg.display.isEmpty()) {
        QVERIFY2(xorg.start(), "could not start Xorg with the dummy driver (scripts/xorg-dummy.sh)");
        // One colour over the largest root of the rows, made while it is
        // that large: it stays over the smaller ones, and with the server
        // once its client has gone.
        QVERIFY(xorg.set(QSize(4080, 3000), QRect(0, 0, 1920, 1080), QRect(3000, 1080, 1080, 1920)));
        ZorXcbScreenGrabber painter(ZorXcbScreenGrabber::Method::GetImage, xorg.display.constData());
        QVERIFY(painter.isValid());
        xcb_set_close_down_mode(painter.connection().get(), XCB_CLOSE_DOWN_RETAIN_PERMANENT);
        showColour(painter, QRect(0, 0, 4080, 3000), 0x305070);
        ZOR_TRY_COMPARE(painter.grab(QRect(4000, 2900, 1, 1)).pixel(0, 0), qRgb(0x30, 0x50, 0x70));
    }
    QVERIFY(xorg.set(before.root, before.landscape, before.portrait));
    ZorXcbScreenGrabber grabber(method, xorg.display.constData());
    QVERIFY(grabber.isValid());
    grabber.reuseFrameBuffers(true);
    grabber.prepare(before.root);
    QVERIFY(!grabber.grab(QRect(QPoint(0, 0), before.root)).isNull());

    QVERIFY(xorg.set(after.root, after.landscape, after.portrait));
    ZorXcbScreenGrabber witness(ZorXcbScreenGrabber::Method::GetImage, xorg.display.constData());
    QCOMPARE(witness.connection().rootSizeNow(), after.root);
    QCOMPARE(grabber.connection().rootSizeNow(), after.root);
    const QRect root(QPoint(0, 0), after.root);
    for (const QRect &rect : grabs) {
        const QImage grabbed = grabber.grab(rect);
        const QString where = QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
        QVERIFY2(grabbed.isNull() == !root.intersects(rect), qPrintable(where));
        if (grabbed.isNull())
            continue;
        QCOMPARE(grabbed.size(), rect.size());
        QVERIFY2(grabbed == witness.grab(rect), qPrintable(where));
        for (const QPoint &p : {rect.topLeft(), rect.bottomRight(), rect.center()}) {
            const QRgb wanted = root.contains(p) ? qRgb(0x30, 0x50, 0x70) : qRgb(0, 0, 0);
            QVERIFY2(grabbed.pixel(p - rect.topLeft()) == wanted,
                     qPrintable(QStringLiteral("%1: pixel %2,%3 is %4").arg(where).arg(p.x()).arg(p.y())
                                    .arg(grabbed.pixel(p - rect.topLeft()) & 0xffffff, 6, 16)));
        }
    }
}

// Paints a known pattern on the root window and reads it back both ways.
void TestZorXcbGrabber::methodsAgree()
{
    ZorXcbScreenGrabber shared(ZorXcbScreenGrabber::Method::Auto);
    ZorXcbScreenGrabber plain(ZorXcbScreenGrabber::Method::GetImage);
    QVERIFY(shared.isValid() && plain.isValid());
    QVERIFY(!plain.usesSharedMemory());
    QVERIFY2(shared.usesSharedMemory(), "the test X server offers MIT-SHM");

    xcb_connection_t *c = plain.connection().get();
    const xcb_window_t window = showColour(plain, QRect(50, 60, 30, 20), 0x123456);

    const QRect rect(40, 50, 50, 40);
    QImage a;
    ZOR_TRY_VERIFY((a = shared.grab(rect), !a.isNull() && a.pixel(20, 20) == qRgb(0x12, 0x34, 0x56)));
    const QImage b = plain.grab(rect);
    QCOMPARE(a.size(), rect.size());
    QCOMPARE(a, b);
    QCOMPARE(qAlpha(a.pixel(0, 0)), 255);
    QCOMPARE(a.pixel(10, 10), qRgb(0x12, 0x34, 0x56));
    QVERIFY(a.pixel(9, 9) != qRgb(0x12, 0x34, 0x56));
    xcb_destroy_window(c, window);
    xcb_flush(c);
}

// With reuse on, a frame whose last copy went (here on another thread)
// lends its buffer to the next grab of that size; a frame still held keeps
// its own, and both read what the screen shows.
void TestZorXcbGrabber::reusedFrameBuffers()
{
    ZorXcbScreenGrabber grabber;
    QVERIFY(grabber.isValid());
    grabber.reuseFrameBuffers(true);
    xcb_connection_t *c = grabber.connection().get();
    const xcb_window_t window = showColour(grabber, QRect(0, 0, 64, 48), 0x204060);
    const QRect rect(8, 8, 40, 30);
    QImage first;
    ZOR_TRY_VERIFY((first = grabber.grab(rect), !first.isNull() && first.pixel(5, 5) == qRgb(0x20, 0x40, 0x60)));
    const uchar *firstBuffer = first.constBits();

    const QImage held = grabber.grab(rect);
    QVERIFY(held.constBits() != firstBuffer);
    std::thread([image = std::move(first)]() mutable { image = QImage(); }).join();
    QVERIFY(first.isNull());
    QImage reused = grabber.grab(rect);
    QCOMPARE(reused.constBits(), firstBuffer);
    QCOMPARE(reused, held);
    QCOMPARE(reused.pixel(5, 5), qRgb(0x20, 0x40, 0x60));
    QCOMPARE(qAlpha(reused.pixel(0, 0)), 255);
    // Painted on, the frame changes in its own buffer, not in a copy.
    reused.fill(Qt::red);
    QCOMPARE(reused.constBits(), firstBuffer);
    QCOMPARE(held.pixel(5, 5), qRgb(0x20, 0x40, 0x60));
    // Another size gets buffers of its own; images outlive the grabber.
    const QImage other = grabber.grab(QRect(0, 0, 16, 16));
    QCOMPARE(other.size(), QSize(16, 16));
    grabber.reuseFrameBuffers(false);
    QCOMPARE(held.pixel(5, 5), qRgb(0x20, 0x40, 0x60));
    xcb_destroy_window(c, window);
    xcb_flush(c);
}

void TestZorXcbGrabber::outsideRootIsNull()
{
    ZorXcbScreenGrabber grabber;
    QVERIFY(grabber.grab(QRect(5000, 5000, 10, 10)).isNull());
    QVERIFY(grabber.grab(QRect()).isNull());
}

// A grab of a rectangle reaching past the root gives the part on the root at
// the requested size, black beyond it, and later grabs still share memory.
void TestZorXcbGrabber::offRootGrabKeepsSharedMemory_data()
{
    QTest::addColumn<QPoint>("offset"); // of the grab from the bottom-right corner
    QTest::addColumn<bool>("onRoot");
    QTest::newRow("past the bottom right") << QPoint(-20, -20) << true;
    QTest::newRow("wholly past the bottom right") << QPoint(10, 10) << false;
}

void TestZorXcbGrabber::offRootGrabKeepsSharedMemory()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, onRoot);
    ZorXcbScreenGrabber grabber;
    QVERIFY(grabber.isValid());
    QVERIFY2(grabber.usesSharedMemory(), "the test X server offers MIT-SHM");
    const xcb_screen_t *screen = grabber.connection().screen();
    const QPoint corner(screen->width_in_pixels, screen->height_in_pixels);

    // A coloured square in the root's bottom-right corner.
    xcb_connection_t *c = grabber.connection().get();
    const xcb_window_t window = showColour(grabber, QRect(corner - QPoint(20, 20), QSize(20, 20)), 0x123456);
    const QRect inside(corner - QPoint(20, 20), QSize(20, 20));
    ZOR_TRY_COMPARE(grabber.grab(inside).pixel(5, 5), qRgb(0x12, 0x34, 0x56));

    const QRect offRoot(corner + offset, QSize(40, 40));
    const QImage image = grabber.grab(offRoot);
    QCOMPARE(!image.isNull(), onRoot);
    if (onRoot) {
        QCOMPARE(image.size(), offRoot.size());
        QCOMPARE(image.pixel(5, 5), qRgb(0x12, 0x34, 0x56));
        QCOMPARE(image.pixel(30, 30), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(5, 30), qRgb(0, 0, 0));
        QVERIFY(grabber.lastGrabWasShared());
    }

    QVERIFY(grabber.usesSharedMemory());
    QCOMPARE(grabber.grab(inside).pixel(5, 5), qRgb(0x12, 0x34, 0x56));
    QVERIFY(grabber.lastGrabWasShared());
    xcb_destroy_window(c, window);
    xcb_flush(c);
}

// On a 16-bit screen a row of odd width is padded to a 32-bit boundary: a grab
// that took rows as tightly packed would shift each row by a pixel more.
void TestZorXcbGrabber::paddedRowsOf16BitScreen_data()
{
    QTest::addColumn<ZorXcbScreenGrabber::Method>("method");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("shared memory, whole screen") << ZorXcbScreenGrabber::Method::Auto << QRect(0, 0, 321, 241);
    QTest::newRow("shared memory, odd part") << ZorXcbScreenGrabber::Method::Auto << QRect(91, 31, 51, 60);
    QTest::newRow("GetImage, whole screen") << ZorXcbScreenGrabber::Method::GetImage << QRect(0, 0, 321, 241);
    QTest::newRow("GetImage, odd part") << ZorXcbScreenGrabber::Method::GetImage << QRect(91, 31, 51, 60);
}

void TestZorXcbGrabber::paddedRowsOf16BitScreen()
{
    QFETCH(ZorXcbScreenGrabber::Method, method);
    QFETCH(QRect, rect);
    ZorPrivateXvfb server;
    QVERIFY(server.start("321x241x16"));
    ZorXcbScreenGrabber grabber(method, server.display.constData());
    QVERIFY(grabber.isValid());
    QCOMPARE(grabber.usesSharedMemory(), method == ZorXcbScreenGrabber::Method::Auto);

    // A red block (RGB565 0xf800) on a blue screen.
    xcb_connection_t *c = grabber.connection().get();
    const xcb_window_t root = grabber.connection().root();
    const uint32_t blue[] = {0x001f, 1};
    const uint32_t red[] = {0xf800, 1};
    const QRect block(101, 41, 31, 40);
    const auto window = [&](const QRect &r, const uint32_t *values) {
        const xcb_window_t id = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, root, int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()),
                          uint16_t(r.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, id);
    };
    window(QRect(0, 0, 321, 241), blue);
    window(block, red);
    xcb_flush(c);

    const QPoint corner = block.bottomRight() - rect.topLeft();
    QImage image;
    ZOR_TRY_VERIFY((image = grabber.grab(rect), !image.isNull() && image.pixel(corner) == qRgb(255, 0, 0)));
    QCOMPARE(grabber.lastGrabWasShared(), method == ZorXcbScreenGrabber::Method::Auto);
    QCOMPARE(image.size(), rect.size());
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        image.save(folder + QStringLiteral("/xcbgrabber-16bit-%1x%2-%3.png")
                                .arg(rect.width())
                                .arg(rect.height())
                                .arg(method == ZorXcbScreenGrabber::Method::Auto ? "shm" : "getimage"));
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) {
            const QRgb expected = block.contains(rect.topLeft() + QPoint(x, y)) ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
            if (image.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(image.pixel(x, y), 8, 16)));
        }
    }
}

QTEST_GUILESS_MAIN(TestZorXcbGrabber)
#include "test_zorxcbgrabber.moc"
