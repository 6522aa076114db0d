// The tiled long image: placement, cropping and slicing against a plain
// one-piece model, with the tile invariants checked after every step.

#include "zorlogcapture.h"
#include "zorlongimage.h"
#include "zorlongimagetile.h"

#include <QGuiApplication>
#include <QTransform>
#include <QtTest>

#include <climits>
#include <cstring>

namespace {

constexpr int kWidth = 50;
// 500 rows of 50 ARGB32 pixels.
constexpr int kSmallBudget = 500 * kWidth * 4;

struct Step
{
    enum Kind { Contact, RemoveHead, RemoveTail } kind;
    long long index = 0; // contact start, or the count / length to keep
    int rows = 0;
    int width = kWidth;
    QImage::Format format = QImage::Format_ARGB32;
};
using Steps = QVector<Step>;

Step contact(long long index, int rows, int width = kWidth, QImage::Format format = QImage::Format_ARGB32)
{
    return {Step::Contact, index, rows, width, format};
}
Step removeHead(long long count) { return {Step::RemoveHead, count}; }
Step removeTail(long long length) { return {Step::RemoveTail, length}; }

// Rows that say which contact wrote them and which of its rows they are.
QImage stamped(int width, int rows, int stamp, QImage::Format format)
{
    QImage image(width, rows, QImage::Format_ARGB32);
    for (int y = 0; y < rows; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgba(stamp * 37 % 256, y % 256, (y / 256 + x) % 256, 255 - stamp % 7);
    }
    return image.convertToFormat(format);
}

// What a long image must hold, kept in one piece: overwrite, append, prepend.
class Model
{
public:
    void contact(const QImage &image, long long index)
    {
        if (image.width() != kWidth || image.depth() != 32)
            return;
        if (content.isNull()) {
            if (index < 1)
                content = image.copy();
            return;
        }
        if (index > content.height() || (index < 0 && image.height() < -index))
            return;
        if (index < 0) {
            content = joined(image.copy(0, 0, kWidth, int(-index)), content);
            index = 0;
        }
        const int end = std::max(content.height(), int(index) + image.height());
        QImage result(kWidth, end, content.format());
        for (int y = 0; y < end; ++y) {
            const bool fromImage = y >= index && y < index + image.height();
            std::memcpy(result.scanLine(y),
                        fromImage ? image.constScanLine(int(y - index)) : content.constScanLine(y),
                        std::size_t(result.bytesPerLine()));
        }
        content = result;
    }
    void keep(long long from, long long to)
    {
        from = std::max(from, 0LL);
        to = std::min(to, (long long)content.height());
        content = to > from ? content.copy(0, int(from), kWidth, int(to - from)) : QImage();
    }
    long long length() const { return content.isNull() ? 0 : content.height(); }
    QImage content;

private:
    static QImage joined(const QImage &top, const QImage &bottom)
    {
        QImage result(kWidth, top.height() + bottom.height(), bottom.format());
        for (int y = 0; y < result.height(); ++y)
            std::memcpy(result.scanLine(y), y < top.height() ? top.constScanLine(y) : bottom.constScanLine(y - top.height()),
                        std::size_t(result.bytesPerLine()));
        return result;
    }
};

// Tiles in order, contiguous from 0, none empty, all alike and within the
// row budget; the length is where the last one ends.
QString invariantBroken(const ZorLongImage &image, qint64 fixedSize)
{
    long long next = 0;
    for (int i = 0; i < image.tileCount(); ++i) {
        const ZorLongImageTile *tile = image.tileAt(i);
        const QImage pixels = tile->getImage();
        const QImage first = image.tileAt(0)->getImage();
        if (tile->getStartIndex() != next)
            return QStringLiteral("tile %1 starts at %2, not %3").arg(i).arg(tile->getStartIndex()).arg(next);
        if (tile->getSize() < 1 || pixels.width() != fixedSize)
            return QStringLiteral("tile %1 is empty or of another width").arg(i);
        if (pixels.format() != first.format() || pixels.bytesPerLine() != first.bytesPerLine())
            return QStringLiteral("tile %1 differs in format").arg(i);
        if (tile->getSize() > image.getTileMaxHeight())
            return QStringLiteral("tile %1 holds %2 rows").arg(i).arg(tile->getSize());
        next = tile->getTileEndIndex();
    }
    if (image.size() != next)
        return QStringLiteral("length %1, tiles end at %2").arg(image.size()).arg(next);
    return QString();
}

QImage rotatedByQt(const QImage &image, int degrees)
{
    return image.transformed(QTransform().rotate(degrees), Qt::FastTransformation);
}

} // namespace

Q_DECLARE_METATYPE(Steps)

class TestZorLongImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void operations_data();
    void operations();
    void sideways();
    void sliceBounds();
    void sliceTooLargeForOneImage();
    void tileGrowsOnlyWhenTouching();
    void rotation_data();
    void rotation();
};

void TestZorLongImage::cleanup()
{
    setZorLongImagePresetTileMaxMemSize(134217728);
    setZorLongImageSingleImageMaxMemSize(INT_MAX);
}

void TestZorLongImage::operations_data()
{
    QTest::addColumn<int>("budget");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<QString>("logged");

    const int preset = 134217728;
    QTest::newRow("first frame, one tile") << preset << Steps{contact(0, 800)} << qint64(800) << 1 << QString();
    QTest::newRow("first frame over the budget") << kSmallBudget << Steps{contact(0, 800)} << qint64(800) << 2
                                                 << QString();
    QTest::newRow("first frame with a gap")
        << preset << Steps{contact(5, 800)} << qint64(0) << 0
        << QStringLiteral("[ZorLongImage::contactImage] Gap is not allowed when appending first image, startIndex: 5");
    QTest::newRow("first frame before 0 lands at 0") << preset << Steps{contact(-3, 800)} << qint64(800) << 1
                                                     << QString();
    QTest::newRow("append at the end") << kSmallBudget << Steps{contact(0, 400), contact(400, 300)} << qint64(700) << 2
                                       << QString();
    QTest::newRow("gap after the end")
        << kSmallBudget << Steps{contact(0, 400), contact(401, 10)} << qint64(400) << 1
        << QStringLiteral("[ZorLongImage::contactImage] Gap is not allowed, startIndex: 401  currentEndIndex: 400");
    QTest::newRow("overwrite the tail and append") << kSmallBudget << Steps{contact(0, 400), contact(300, 400)}
                                                   << qint64(700) << 2 << QString();
    QTest::newRow("overwrite across tiles") << kSmallBudget << Steps{contact(0, 1200), contact(100, 1000)}
                                            << qint64(1200) << 3 << QString();
    QTest::newRow("head grows the first tile") << kSmallBudget << Steps{contact(0, 400), contact(-50, 400)}
                                               << qint64(450) << 1 << QString();
    QTest::newRow("head before a full tile") << kSmallBudget << Steps{contact(0, 500), contact(-50, 400)}
                                             << qint64(550) << 2 << QString();
    QTest::newRow("head over several tiles") << kSmallBudget << Steps{contact(0, 450), contact(-1200, 1300)}
                                             << qint64(1650) << 4 << QString();
    QTest::newRow("head not reaching the start")
        << kSmallBudget << Steps{contact(0, 400), contact(-500, 400)} << qint64(400) << 1
        << QStringLiteral(
               "[ZorLongImage::contactImage] Head insertion must reach current start, startIndex: -500  imageHeight: 400");
    QTest::newRow("other width ignored") << kSmallBudget << Steps{contact(0, 400), contact(0, 300, kWidth + 10)}
                                         << qint64(400) << 1 << QString();
    QTest::newRow("other depth refused")
        << kSmallBudget << Steps{contact(0, 400), contact(0, 300, kWidth, QImage::Format_RGB888)} << qint64(400) << 1
        << QStringLiteral("[ZorLongImage::contactImage] Image channel mismatch, image bytesPerLine: 152  width: 50  "
                          "channel: 4");
    QTest::newRow("remove nothing") << kSmallBudget << Steps{contact(0, 800), removeHead(0), removeTail(800)}
                                    << qint64(800) << 2 << QString();
    QTest::newRow("remove head of one tile") << preset << Steps{contact(0, 800), removeHead(30)} << qint64(770) << 1
                                             << QString();
    QTest::newRow("remove head across tiles") << kSmallBudget << Steps{contact(0, 1200), removeHead(700)}
                                              << qint64(500) << 2 << QString();
    QTest::newRow("remove tail across tiles") << kSmallBudget << Steps{contact(0, 1200), removeTail(620)}
                                              << qint64(620) << 2 << QString();
    QTest::newRow("remove everything from the head") << kSmallBudget << Steps{contact(0, 800), removeHead(800)}
                                                     << qint64(0) << 0 << QString();
    QTest::newRow("remove everything from the tail") << kSmallBudget << Steps{contact(0, 800), removeTail(0)}
                                                     << qint64(0) << 0 << QString();
    QTest::newRow("grow again after emptying") << kSmallBudget << Steps{contact(0, 800), removeTail(0), contact(0, 90)}
                                               << qint64(90) << 1 << QString();
    // A scroll session in a 64 KiB budget: 327 rows a tile.
    QTest::newRow("64 KiB budget")
        << 65536
        << Steps{contact(0, 600),    contact(300, 600),   contact(750, 600),   contact(-200, 600), contact(-300, 600),
                 contact(1400, 600), removeHead(250),     contact(-150, 400),  removeTail(1700),   contact(1650, 900),
                 contact(-327, 327), contact(0, 2500),    removeHead(1000),    removeTail(1200),   contact(1000, 200)}
        << qint64(1200) << -1 << QString();
}

void TestZorLongImage::operations()
{
    QFETCH(int, budget);
    QFETCH(Steps, steps);
    QFETCH(qint64, length);
    QFETCH(int, tiles);
    QFETCH(QString, logged);

    setZorLongImagePresetTileMaxMemSize(budget);
    ZorLongImage image({4, kWidth, true});
    Model model;
    ZorLogCapture log;
    for (int i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        switch (step.kind) {
        case Step::Contact: {
            const QImage rows = stamped(step.width, step.rows, i + 1, step.format);
            image.contactImage(rows, step.index);
            model.contact(rows, step.index);
            break;
        }
        case Step::RemoveHead:
            image.removeHead(step.index);
            model.keep(step.index, model.length());
            break;
        case Step::RemoveTail:
            image.removeTail(step.index);
            model.keep(0, step.index);
            break;
        }
        const QString broken = invariantBroken(image, kWidth);
        QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(i).arg(broken)));
        QCOMPARE(image.size(), model.length());
        if (model.length() > 0)
            QVERIFY2(image.toImage(0, image.size()) == model.content, qPrintable(QStringLiteral("step %1").arg(i)));
    }
    QCOMPARE(image.size(), length);
    if (tiles >= 0)
        QCOMPARE(image.tileCount(), tiles);
    if (logged.isEmpty())
        QCOMPARE(log.lines(), QStringList());
    else
        QCOMPARE(log.count(logged), 1);
}

// Sideways images are stored turned clockwise and come out in screen
// orientation.
void TestZorLongImage::sideways()
{
    setZorLongImagePresetTileMaxMemSize(200 * 4 * 120); // 120 columns a tile
    ZorLongImage image({4, 200, false});
    const QImage frame = stamped(300, 200, 1, QImage::Format_ARGB32);
    image.contactImage(frame, 0);
    QCOMPARE(image.size(), qint64(300));
    QCOMPARE(image.tileCount(), 3);
    QCOMPARE(image.toImage(0, 300), frame);

    // Grow at both ends: 100 new columns on the left, 150 on the right.
    const QImage left = stamped(300, 200, 2, QImage::Format_ARGB32);
    const QImage right = stamped(300, 200, 3, QImage::Format_ARGB32);
    image.contactImage(left, -100);
    image.contactImage(right, 250);
    QCOMPARE(image.size(), qint64(550));
    QVERIFY(invariantBroken(image, 200).isEmpty());
    const QImage all = image.toImage(0, 550);
    QCOMPARE(all.size(), QSize(550, 200));
    QCOMPARE(all.copy(0, 0, 250, 200), left.copy(0, 0, 250, 200));
    QCOMPARE(all.copy(250, 0, 300, 200), right);
    QCOMPARE(image.toImage(10, 20), all.copy(10, 0, 10, 200));

    // A frame of another height does not fit the stored width.
    image.contactImage(stamped(300, 201, 4, QImage::Format_ARGB32), 0);
    QCOMPARE(image.size(), qint64(550));
}

void TestZorLongImage::sliceBounds()
{
    ZorLongImage image({4, kWidth, true});
    QVERIFY(image.toImage(0, 1).isNull());
    image.contactImage(stamped(kWidth, 100, 1, QImage::Format_ARGB32), 0);
    QVERIFY(image.toImage(0, 101).isNull());
    QVERIFY(image.toImage(5, 5).isNull());
    QVERIFY(image.toImage(-1, 5).isNull());
    QCOMPARE(image.toImage(99, 100).height(), 1);
    QCOMPARE(image.getTileVecIndex(-1), -1);
    QCOMPARE(image.getTileVecIndex(99), 0);
    QCOMPARE(image.getTileVecIndex(100), -1);
}

// A long image easily outgrows what one image may hold: slicing all of it
// then fails cleanly instead of allocating or overflowing.
void TestZorLongImage::sliceTooLargeForOneImage()
{
    setZorLongImagePresetTileMaxMemSize(kWidth * 4 * 64);
    setZorLongImageSingleImageMaxMemSize(kWidth * 4 * 1000);
    ZorLongImage image({4, kWidth, true});
    for (int i = 0; i < 3; ++i)
        image.contactImage(stamped(kWidth, 500, i, QImage::Format_ARGB32), image.size());
    QCOMPARE(image.size(), qint64(1500));
    QVERIFY(image.tileCount() > 20);

    ZorLogCapture log;
    QVERIFY(image.toImage(0, 1500).isNull());
    QCOMPARE(log.count(QStringLiteral("[ZorLongImage::toImage] Range is too large for one image, startIndex: 0  "
                                      "endIndex: 1500  bytes: 300000")),
             1);
    QCOMPARE(image.toImage(200, 1200).height(), 1000);
    QCOMPARE(image.toImage(1000, 1500), stamped(kWidth, 500, 2, QImage::Format_ARGB32));
}

void TestZorLongImage::tileGrowsOnlyWhenTouching()
{
    const QImage rows = stamped(kWidth, 10, 1, QImage::Format_ARGB32);
    ZorLongImageTile tile(100, 0);
    QVERIFY(!tile.isFull());
    QVERIFY(tile.putImage(50, rows, 0, 10));
    QCOMPARE(tile.getStartIndex(), 50LL);
    QVERIFY(tile.putImage(40, rows, 0, 10)); // ends exactly at the start
    QCOMPARE(tile.getStartIndex(), 40LL);
    QCOMPARE(tile.getSize(), 20LL);
    QVERIFY(tile.putImage(60, rows, 0, 10)); // starts exactly at the end
    QCOMPARE(tile.getTileEndIndex(), 70LL);

    ZorLogCapture log;
    QVERIFY(!tile.putImage(29, rows, 0, 10));
    QCOMPARE(log.count(QStringLiteral("[ZorLongImageTile::putImage] Inserted image is completely before the tile.")), 1);
    QVERIFY(!tile.putImage(71, rows, 0, 10));
    QCOMPARE(log.count(QStringLiteral("[ZorLongImageTile::putImage] Inserted image is completely after the tile.")), 1);
    QVERIFY(!tile.putImage(-40, rows, 5, 10));
    QCOMPARE(log.count(QStringLiteral("startIndexInNewImage is out of bounds")), 1);
    QCOMPARE(tile.getSize(), 30LL);

    ZorLongImageTile small(15, 0);
    QVERIFY(small.putImage(0, rows, 0, 10));
    QVERIFY(!small.putImage(10, rows, 0, 10));
    QCOMPARE(log.count(QStringLiteral("[ZorLongImageTile::putImage] Required height exceeds maximum allowed height.")), 1);
    QCOMPARE(small.getRemainingHeight(), 5LL);
}

void TestZorLongImage::rotation_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("grey, 1 byte") << int(QImage::Format_Grayscale8);
    QTest::newRow("RGB16, 2 bytes") << int(QImage::Format_RGB16);
    QTest::newRow("RGB888, 3 bytes") << int(QImage::Format_RGB888);
    QTest::newRow("ARGB32, 4 bytes") << int(QImage::Format_ARGB32);
    QTest::newRow("RGBA64, 8 bytes") << int(QImage::Format_RGBA64);
    QTest::newRow("mono, 1 bit") << int(QImage::Format_Mono);
}

void TestZorLongImage::rotation()
{
    QFETCH(int, format);
    QImage source = stamped(37, 23, 5, QImage::Format_ARGB32).convertToFormat(QImage::Format(format));
    source.setDevicePixelRatio(2);
    const QImage clockwise = ZorLongImage::rotate90Clockwise(source);
    QCOMPARE(clockwise.size(), QSize(23, 37));
    QCOMPARE(clockwise.devicePixelRatio(), 2.0);
    QCOMPARE(clockwise.convertToFormat(QImage::Format_ARGB32),
             rotatedByQt(source, 90).convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(ZorLongImage::rotate90CounterClockwise(clockwise).convertToFormat(QImage::Format_ARGB32),
             source.convertToFormat(QImage::Format_ARGB32));
    QVERIFY(ZorLongImage::rotate90Clockwise(QImage()).isNull());
}

QTEST_MAIN(TestZorLongImage)
#include "test_longimage.moc"
