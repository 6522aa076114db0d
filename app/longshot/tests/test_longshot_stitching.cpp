// The stitcher over frames cut from a rendered page: the stitched long image
// must equal the page, pixel for pixel, whichever way the region scrolled.

#include "zorlogcapture.h"
#include "zorlongimage.h"
#include "zorlongshottestpage.h"
#include "zorstitching.h"
#include "zorstitching_p.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTransform>
#include <QtTest>

#include <algorithm>

using namespace ZorLongShotTestPage;

namespace {

constexpr int kFrameHeight = 400;

const QImage &page()
{
    static const QImage rendered = renderPage(600, 5000, 3);
    return rendered;
}

// Sideways content: the page turned so that its top is on the left.
QImage sideways(const QImage &image)
{
    return image.transformed(QTransform().rotate(-90), Qt::FastTransformation);
}

// Window tops of a scroll session: forward from 2000 to the end of the page,
// back to its start, forward again, in uneven steps of 1 … 140 rows.
QVector<int> sessionTops()
{
    static const int steps[] = {37, 120, 5, 1, 140, 90, 64, 13, 133, 2, 71};
    QVector<int> tops{2000};
    int i = 0;
    const auto walk = [&](int target) {
        while (tops.last() != target) {
            const int step = steps[i++ % int(std::size(steps))];
            tops << (target > tops.last() ? std::min(tops.last() + step, target) : std::max(tops.last() - step, target));
        }
    };
    walk(5000 - kFrameHeight);
    walk(0);
    walk(1000);
    return tops;
}

} // namespace

class TestZorStitching : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scrollSession_data();
    void scrollSession();
    void numberedLines_data();
    void numberedLines();
    void repeatedLinesFollowTheLastStep_data();
    void repeatedLinesFollowTheLastStep();
    void firstFrame_data();
    void firstFrame();
    void sameFrameAddsNothing();
    void lengthLimit();
    void failures();
    void refusedPieceIsNoGrowth();
    void mixedFrameFormats();
    void crop();
    void matchOnly();
};

void TestZorStitching::scrollSession_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("header");
    QTest::addColumn<int>("footer");
    QTest::addColumn<QString>("artifact");
    QTest::newRow("vertical") << true << 0 << 0 << QStringLiteral("longshot_stitched_page.png");
    QTest::newRow("vertical, sticky bars") << true << 56 << 40 << QStringLiteral("longshot_stitched_sticky_page.png");
    QTest::newRow("horizontal") << false << 0 << 0 << QString();
    QTest::newRow("horizontal, sticky bars") << false << 56 << 40 << QString();
}

void TestZorStitching::scrollSession()
{
    QFETCH(bool, vertical);
    QFETCH(int, header);
    QFETCH(int, footer);
    QFETCH(QString, artifact);
    const auto screen = [vertical](const QImage &image) { return vertical ? image : sideways(image); };

    ZorStitching stitching(vertical ? ZorStitchingDirection::Vertical : ZorStitchingDirection::Horizontal);
    const QVector<int> tops = sessionTops();
    int firstTop = tops.first();
    int lastTop = tops.first();
    for (int i = 0; i < tops.size(); ++i) {
        const int top = tops[i];
        QImage frame = screen(frameAt(page(), top, kFrameHeight, header, footer));
        int expected = NoNewContent;
        if (i > 0 && top > lastTop)
            expected = AddedAtTail;
        else if (i > 0 && top < firstTop)
            expected = AddedAtHead;
        firstTop = std::min(firstTop, top);
        lastTop = std::max(lastTop, top);

        const int result = stitching.tryAddImage(frame, ZorStitching::NoHint, 2000000, false);
        QVERIFY2(result == expected,
                 qPrintable(QStringLiteral("frame %1 at %2: %3, expected %4").arg(i).arg(top).arg(result).arg(expected)));
        QCOMPARE(stitching.frameOffset, top - firstTop);
        QCOMPARE(stitching.getLogicalImageLength(), qint64(lastTop + kFrameHeight - firstTop));
    }

    const int length = int(stitching.getLogicalImageLength());
    QCOMPARE(length, 5000);
    const QImage stitched = stitching.getLogicalImageSlice(0, length);
    const QImage source = screen(frameAt(page(), 0, length, header, footer));
    QCOMPARE(stitching.getLogicalImageSize(), source.size());
    if (!artifact.isEmpty())
        QVERIFY(stitched.save(artifactPath(artifact)));
    QVERIFY(stitched == source);
}

// A terminal's lines differ only in their numbers: the stitched image must be
// the scroll-back itself, every line once, however many lines a step moved
// and whichever way the session went.
void TestZorStitching::numberedLines_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("lineHeight");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("backward");
    const QString both = QStringLiteral("Line %03d The quick brown fox %03d");
    const QString leading = QStringLiteral("Line %03d The quick brown fox");
    for (int step : {1, 3, 5, 20}) {
        QTest::addRow("13 px lines, %d forward", step) << both << 13 << step << false;
        QTest::addRow("13 px lines, %d back", step) << both << 13 << step << true;
        QTest::addRow("13 px lines, number first, %d forward", step) << leading << 13 << step << false;
    }
    for (int step : {1, 3, 5, 14}) {
        QTest::addRow("20 px lines, %d forward", step) << both << 20 << step << false;
        QTest::addRow("20 px lines, %d back", step) << both << 20 << step << true;
    }
}

void TestZorStitching::numberedLines()
{
    QFETCH(QString, pattern);
    QFETCH(int, lineHeight);
    QFETCH(int, step);
    QFETCH(bool, backward);
    constexpr int kTerminalFrame = 599;
    const QImage lines = renderNumberedLines(497, 200, lineHeight, pattern.toLatin1().constData());
    const int lastTop = lines.height() - kTerminalFrame;
    QVector<int> tops;
    for (int top = 0; top < lastTop; top += step * lineHeight)
        tops << top;
    tops << lastTop;
    if (backward)
        std::reverse(tops.begin(), tops.end());

    ZorStitching stitching(ZorStitchingDirection::Vertical);
    for (int i = 0; i < tops.size(); ++i) {
        QImage frame = lines.copy(0, tops[i], lines.width(), kTerminalFrame);
        const int result = stitching.tryAddImage(frame, ZorStitching::NoHint, 2000000, false);
        const int expected = i == 0 ? NoNewContent : backward ? AddedAtHead : AddedAtTail;
        QVERIFY2(result == expected, qPrintable(QStringLiteral("frame %1 at %2: %3, expected %4")
                                                    .arg(i)
                                                    .arg(tops[i])
                                                    .arg(result)
                                                    .arg(expected)));
    }
    QCOMPARE(stitching.getLogicalImageLength(), qint64(lines.height()));
    const QImage stitched = stitching.getLogicalImageSlice(0, lines.height());
    if (step == 5 && !backward && pattern.endsWith(QLatin1String("%03d")))
        QVERIFY(stitched.save(artifactPath(QStringLiteral("longshot_stitched_numbered_%1px.png").arg(lineHeight))));
    QVERIFY(stitched == lines);
}

void TestZorStitching::repeatedLinesFollowTheLastStep_data()
{
    QTest::addColumn<int>("repeated");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("hint");
    for (int repeated : {40, 44, 46})
        for (int step : {3, 5, 7}) {
            QTest::addRow("%d repeated, %d, no hint", repeated, step) << repeated << step << int(ZorStitching::NoHint);
            QTest::addRow("%d repeated, %d, scrolled down", repeated, step)
                << repeated << step << int(ZorStitching::ScrolledDown);
        }
}

// Between numbered lines, a run of identical lines: several moves explain
// the frames that show its start, and the one of the steps before is right.
void TestZorStitching::repeatedLinesFollowTheLastStep()
{
    QFETCH(int, repeated);
    QFETCH(int, step);
    QFETCH(int, hint);
    constexpr int kLineHeight = 13;
    constexpr int kTerminalFrame = 599;
    const QImage numbered = renderNumberedLines(497, 120, kLineHeight, "Line %03d The quick brown fox %03d");
    const QImage same = renderNumberedLines(497, repeated, kLineHeight, "The quick brown fox jumps");
    const int split = 2 + 60 * kLineHeight;
    QImage lines(497, numbered.height() + repeated * kLineHeight, QImage::Format_RGB32);
    {
        QPainter painter(&lines);
        painter.drawImage(0, 0, numbered.copy(0, 0, 497, split));
        painter.drawImage(0, split, same.copy(0, 2, 497, repeated * kLineHeight));
        painter.drawImage(0, split + repeated * kLineHeight, numbered.copy(0, split, 497, numbered.height() - split));
    }
    const int lastTop = lines.height() - kTerminalFrame;
    QVector<int> tops;
    for (int top = 0; top < lastTop; top += step * kLineHeight)
        tops << top;
    tops << lastTop;

    ZorStitching stitching(ZorStitchingDirection::Vertical);
    for (int i = 0; i < tops.size(); ++i) {
        QImage frame = lines.copy(0, tops[i], lines.width(), kTerminalFrame);
        stitching.tryAddImage(frame, ZorStitching::ImageDirection(hint), 2000000, false);
        QVERIFY2(stitching.frameOffset == tops[i],
                 qPrintable(QStringLiteral("frame %1 at %2 placed at %3")
                                .arg(i)
                                .arg(tops[i])
                                .arg(stitching.frameOffset)));
    }
    QCOMPARE(stitching.getLogicalImageLength(), qint64(lines.height()));
    QVERIFY(stitching.getLogicalImageSlice(0, lines.height()) == lines);
}

void TestZorStitching::firstFrame_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::newRow("vertical") << true;
    QTest::newRow("horizontal") << false;
}

void TestZorStitching::firstFrame()
{
    QFETCH(bool, vertical);
    ZorStitching stitching(vertical ? ZorStitchingDirection::Vertical : ZorStitchingDirection::Horizontal);
    QCOMPARE(stitching.getLogicalImageSize(), QSize(-1, -1));
    QCOMPARE(stitching.getLogicalImageLength(), qint64(0));
    QVERIFY(stitching.getLogicalImageSlice(0, 1).isNull());

    QImage frame = page().copy(0, 0, 600, 350);
    QCOMPARE(stitching.tryAddImage(frame, ZorStitching::NoHint, 2000000, false), int(NoNewContent));
    QCOMPARE(stitching.getLogicalImageLength(), qint64(vertical ? 350 : 600));
    QCOMPARE(stitching.getLogicalImageSize(), QSize(600, 350));
    QCOMPARE(stitching.getLogicalImageSlice(0, int(stitching.getLogicalImageLength())), frame);
    QVERIFY(stitching.getLogicalImageSlice(0, int(stitching.getLogicalImageLength()) + 1).isNull());
}

void TestZorStitching::sameFrameAddsNothing()
{
    ZorStitching stitching(ZorStitchingDirection::Vertical);
    QImage first = frameAt(page(), 1000, kFrameHeight);
    QImage second = frameAt(page(), 1100, kFrameHeight);
    stitching.tryAddImage(first, ZorStitching::NoHint, 2000000, false);
    QCOMPARE(stitching.tryAddImage(second, ZorStitching::NoHint, 2000000, false), int(AddedAtTail));
    QCOMPARE(stitching.tryAddImage(second, ZorStitching::NoHint, 2000000, false), int(NoNewContent));
    QCOMPARE(stitching.frameOffset, 100);
    QCOMPARE(stitching.getLogicalImageLength(), qint64(500));
}

void TestZorStitching::lengthLimit()
{
    ZorStitching stitching(ZorStitchingDirection::Vertical);
    QImage first = frameAt(page(), 0, kFrameHeight);
    QImage second = frameAt(page(), 100, kFrameHeight);
    stitching.tryAddImage(first, ZorStitching::NoHint, 0, false);
    stitching.tryAddImage(second, ZorStitching::NoHint, 0, false);
    QCOMPARE(stitching.getLogicalImageLength(), qint64(500));

    // 10 rows short of the limit, a frame that would add 20 is refused and
    // changes nothing, not even the frame matched against.
    QImage tooFar = frameAt(page(), 120, kFrameHeight);
    QCOMPARE(stitching.tryAddImage(tooFar, ZorStitching::NoHint, 510, false), int(LengthLimitReached));
    QCOMPARE(stitching.getLogicalImageLength(), qint64(500));
    QCOMPARE(stitching.frameOffset, 100);
    QImage near = frameAt(page(), 105, kFrameHeight);
    QCOMPARE(stitching.tryAddImage(near, ZorStitching::NoHint, 510, false), int(AddedAtTail));
    QCOMPARE(stitching.getLogicalImageLength(), qint64(505));

    // An unmatched frame: failed below the limit, limit reached at it or
    // when the caller already hit it.
    QImage unrelated = frameAt(page(), 3000, kFrameHeight);
    QCOMPARE(stitching.tryAddImage(unrelated, ZorStitching::NoHint, 506, false), int(MatchFailed));
    QCOMPARE(stitching.tryAddImage(unrelated, ZorStitching::NoHint, 505, false), int(LengthLimitReached));
    QCOMPARE(stitching.tryAddImage(unrelated, ZorStitching::NoHint, 0, false), int(MatchFailed));
    QCOMPARE(stitching.tryAddImage(unrelated, ZorStitching::NoHint, 2000000, true), int(LengthLimitReached));
    QCOMPARE(stitching.getLogicalImageLength(), qint64(505));
}

void TestZorStitching::failures()
{
    ZorStitching stitching(ZorStitchingDirection::Vertical);
    QImage first = frameAt(page(), 0, kFrameHeight);
    stitching.tryAddImage(first, ZorStitching::NoHint, 2000000, false);

    QImage narrower = page().copy(0, 50, 500, kFrameHeight);
    QCOMPARE(stitching.tryAddImage(narrower, ZorStitching::NoHint, 2000000, false), int(MatchFailed));
    QImage shorter = page().copy(0, 50, 600, kFrameHeight - 1);
    QCOMPARE(stitching.tryAddImage(shorter, ZorStitching::NoHint, 2000000, false), int(MatchFailed));

    ZorLogCapture log;
    QImage null;
    QCOMPARE(stitching.tryAddImage(null, ZorStitching::NoHint, 2000000, false), int(MatchFailed));
    QCOMPARE(log.count(QStringLiteral("[QImage2MatGray] 错误：图像无效")), 1);
    QCOMPARE(stitching.getLogicalImageLength(), qint64(kFrameHeight));
}

// A piece the long image refuses (here: it would leave a gap after rows
// dropped behind the stitcher's back) is a failed match: nothing grew, and
// the place and matching base stay on the last accepted frame.
void TestZorStitching::refusedPieceIsNoGrowth()
{
    ZorStitching stitching(ZorStitchingDirection::Vertical);
    for (int top : {0, 100}) {
        QImage frame = frameAt(page(), top, kFrameHeight);
        stitching.tryAddImage(frame, ZorStitching::NoHint, 2000000, false);
    }
    QCOMPARE(stitching.frameOffset, 100);
    stitching.getLogicalImage()->removeTail(300);

    QImage ahead = frameAt(page(), 200, kFrameHeight);
    ZorLogCapture log;
    QCOMPARE(stitching.tryAddImage(ahead, ZorStitching::NoHint, 2000000, false), int(MatchFailed));
    QVERIFY(log.count(QStringLiteral("[ZorLongImage::contactImage] Gap is not allowed")) > 0);
    QCOMPARE(stitching.frameOffset, 100);
    QCOMPARE(stitching.getLogicalImageLength(), qint64(300));

    // Matched against the frame at 100, the same frame appends right at the end.
    QImage same = frameAt(page(), 100, kFrameHeight);
    QCOMPARE(stitching.tryAddImage(same, ZorStitching::NoHint, 2000000, false), int(AddedAtTail));
    QCOMPARE(stitching.getLogicalImageLength(), qint64(500));
    QVERIFY(stitching.getLogicalImageSlice(0, 500) == page().copy(0, 0, 600, 500));
}

// Grabs may come back with or without alpha; every frame is stitched in the
// first one's format, so the long image stays one piece.
void TestZorStitching::mixedFrameFormats()
{
    ZorStitching stitching(ZorStitchingDirection::Vertical);
    int i = 0;
    for (int top : {0, 120, 240, 180, 360, 500}) {
        QImage frame = frameAt(page(), top, kFrameHeight);
        if (i++ % 2)
            frame = frame.convertToFormat(QImage::Format_ARGB32);
        stitching.tryAddImage(frame, ZorStitching::NoHint, 2000000, false);
    }
    QCOMPARE(stitching.getLogicalImageLength(), qint64(900));
    const QImage stitched = stitching.getLogicalImageSlice(0, 900);
    QCOMPARE(stitched.format(), QImage::Format_RGB32);
    QVERIFY(stitched == page().copy(0, 0, 600, 900));
}

void TestZorStitching::crop()
{
    ZorStitching stitching(ZorStitchingDirection::Vertical);
    for (int top : {0, 150, 300}) {
        QImage frame = frameAt(page(), top, kFrameHeight);
        stitching.tryAddImage(frame, ZorStitching::NoHint, 2000000, false);
    }
    QCOMPARE(stitching.getLogicalImageLength(), qint64(700));
    const QImage before = stitching.getLogicalImageSlice(0, 700);

    QVERIFY(stitching.cropLogicalImageToRange(0, 700));
    QCOMPARE(stitching.getLogicalImageSlice(0, 700), before);
    QVERIFY(!stitching.cropLogicalImageToRange(5, 5));
    QVERIFY(!stitching.cropLogicalImageToRange(0, 701));
    QVERIFY(!stitching.cropLogicalImageToRange(-1, 100));

    QVERIFY(stitching.cropLogicalImageToRange(120, 610));
    QCOMPARE(stitching.getLogicalImageLength(), qint64(490));
    QCOMPARE(stitching.getLogicalImageSlice(0, 490), before.copy(0, 120, 600, 490));
    QCOMPARE(stitching.frameOffset, 300);

    // The window then sets the matching frame and its place itself.
    stitching.setBaseFromImageKeepStitched(frameAt(page(), 200, kFrameHeight));
    stitching.frameOffset = 80;
    QImage next = frameAt(page(), 260, kFrameHeight);
    QCOMPARE(stitching.tryAddImage(next, ZorStitching::NoHint, 2000000, false), int(AddedAtTail));
    QCOMPARE(stitching.getLogicalImageSlice(0, 540), page().copy(0, 120, 600, 540));
}

void TestZorStitching::matchOnly()
{
    ZorStitchingPrivate matcher;
    matcher.baseFrame = QImage2MatGray(frameAt(page(), 500, kFrameHeight), false);
    cv::Mat moved = QImage2MatGray(frameAt(page(), 530, kFrameHeight), false);
    QCOMPARE(moved.cols, 512);
    QCOMPARE(moved.rows, kFrameHeight);
    int shift = 0;
    QVERIFY(matcher.matchImage(moved, &shift, false));
    QCOMPARE(shift, 30);
    QVERIFY(matcher.matchImage(moved, nullptr, true));
    QVERIFY(matcher.baseFrame.data == moved.data);
    cv::Mat unrelated = QImage2MatGray(frameAt(page(), 4000, kFrameHeight), false);
    QVERIFY(!matcher.matchImage(unrelated, &shift, true));
    QCOMPARE(shift, 0);
    QVERIFY(matcher.baseFrame.data == moved.data);
}

QTEST_MAIN(TestZorStitching)
#include "test_longshot_stitching.moc"
