#include "zorocrimage_p.h"
#include "zorocrlayout_p.h"
#include "zorocrmodels.h"
#include "zorocrobject.h"
#include "zorocrrefine_p.h"
#include "zorocrparagraphsamples.h"
#include "zorocrtestpages.h"
#include "zorocrtesttext.h"
#include "zorocrtestwidgetscreens.h"
#include "zortesttime.h"

#include <QtTest>

using namespace ZorOcr;

// The paragraph model the build puts beside the OCR models: its metadata,
// and how it groups into paragraphs the lines of pages it was not trained on
// (drawn pages of seed 2, where scripts/make-paragraph-model.py trains on
// seed 1 and picks its threshold on seed 3; pictures of real widgets), as
// pairs of lines found in one paragraph against pairs that are.
class TestZorOcrParagraphModel : public QObject
{
    Q_OBJECT
private slots:
    void shipsBesideTheOcrModels();
    void groupsHeldOutPages_data();
    void groupsHeldOutPages();
    void laysAWrappedMessageOutAsOneLeftBlock_data();
    void laysAWrappedMessageOutAsOneLeftBlock();
    void keepsHeadingsApart_data();
    void keepsHeadingsApart();
    void readsTwoColumnsInColumnOrder_data();
    void readsTwoColumnsInColumnOrder();
    void keepsListRowsOfADesktopApart_data();
    void keepsListRowsOfADesktopApart();
};

namespace {

const QString kModel = QStringLiteral(ZOR_TEST_MODEL_DIR "/paragraph_recognition.onnx");

QString detectionModel()
{
    return ZorOcrTestText::modelPath(getModelParams(QStringLiteral("en-us")).detModelFileName);
}

// A whole request's parameters with the shipped paragraph model.
ZorOcrParams requestParams()
{
    ZorOcrParams params;
    const ModelParams files = getModelParams(QStringLiteral("en-us"));
    params.lang = QStringLiteral("en-us");
    params.detParams.modelPath = ZorOcrTestText::modelPath(files.detModelFileName);
    params.recParams.modelPath = ZorOcrTestText::modelPath(files.recModelFileName);
    params.paragraphParams.modelPath = kModel;
    return params;
}

} // namespace

void TestZorOcrParagraphModel::shipsBesideTheOcrModels()
{
    QVERIFY2(QFileInfo(kModel).isFile(), qPrintable(kModel));
    const ZorOcrParagraphSamples::Sample sample =
        ZorOcrParagraphSamples::read(ZorOcrParagraphPages::page(2, 0), detectionModel());
    QVERIFY(sample.graph.edges.size() > 0);
    ParagraphModelParams params;
    params.modelPath = kModel;
    const ParagraphOnnxResult result = RunParagraphOnnx(sample.graph, params);
    QCOMPARE(result.edgeScores.size(), sample.graph.edges.size());
    QVERIFY(result.hasClusteringThreshold);
    QVERIFY(result.clusteringThreshold > 0.0f && result.clusteringThreshold < 1.0f);
    QVERIFY(result.outputIsProbability);
    for (float score : result.edgeScores)
        QVERIFY(score >= 0.0f && score <= 1.0f);
}

void TestZorOcrParagraphModel::groupsHeldOutPages_data()
{
    QTest::addColumn<int>("kind"); // 0 drawn documents, 1 drawn screens, 2 pictures of widgets
    QTest::addColumn<double>("precision");
    QTest::addColumn<double>("recall");
    // Paragraphs a short space apart stay apart (a message box's two labels,
    // a text view's paragraphs) and a wrapped paragraph stays whole.
    QTest::newRow("documents") << 0 << 0.95 << 0.95;
    QTest::newRow("screens") << 1 << 0.95 << 0.95;
    QTest::newRow("widget screens") << 2 << 0.95 << 0.95;
}

void TestZorOcrParagraphModel::groupsHeldOutPages()
{
    QFETCH(int, kind);
    QFETCH(double, precision);
    QFETCH(double, recall);
    QVector<ZorOcrParagraphPages::Page> pages;
    if (kind == 2) {
        for (int index = 0; index < 30; ++index)
            pages.append(ZorOcrTestWidgetScreens::screen(index));
    } else {
        for (int index = 0; index < 90; ++index) {
            if (ZorOcrParagraphPages::isScreen(index) == (kind == 1))
                pages.append(ZorOcrParagraphPages::page(2, index));
        }
    }
    ParagraphModelParams params;
    params.modelPath = kModel;
    ZorOcrParagraphSamples::PairCounts counts;
    const QDir artifacts(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath()));
    for (int index = 0; index < pages.size(); ++index) {
        const ZorOcrParagraphPages::Page &page = pages.at(index);
        if (index < 3)
            page.image.save(artifacts.filePath(QStringLiteral("ocr-paragraph-%1-%2.png").arg(kind).arg(index)));
        const ZorOcrParagraphSamples::Sample sample = ZorOcrParagraphSamples::read(page, detectionModel());
        if (sample.graph.edges.isEmpty())
            continue;
        const ParagraphOnnxResult result = RunParagraphOnnx(sample.graph, params);
        ZorOcrParagraphSamples::countPairs(sample.paragraphs, BuildParagraphGroups(sample.graph, result, params),
                                           counts);
    }
    qInfo("pairs in one paragraph: %lld true, %lld found, %lld both; precision %.4f, recall %.4f", counts.truePairs,
          counts.foundPairs, counts.bothPairs, counts.precision(), counts.recall());
    QVERIFY(counts.truePairs > 100);
    QVERIFY2(counts.precision() >= precision, qPrintable(QString::number(counts.precision())));
    QVERIFY2(counts.recall() >= recall, qPrintable(QString::number(counts.recall())));
}

// A message box's wrapped text, its last line short, read by the layout with
// the shipped model: all lines of a paragraph in one block, aligned left, so
// the window neither centres its lines one by one nor paints the short line
// apart.
void TestZorOcrParagraphModel::laysAWrappedMessageOutAsOneLeftBlock_data()
{
    QTest::addColumn<int>("screen"); // a message box among the widget pictures
    for (int index = 0; index < 30; index += 3)
        QTest::addRow("message box %d", index) << index;
}

void TestZorOcrParagraphModel::laysAWrappedMessageOutAsOneLeftBlock()
{
    QFETCH(int, screen);
    const ZorOcrParagraphPages::Page page = ZorOcrTestWidgetScreens::screen(screen);
    DetParams det;
    det.modelPath = detectionModel();
    const cv::Mat image = toCVMat(page.image);
    const TextBoxList boxes = ZorOcrDetSplit(image, det);
    ParagraphModelParams params;
    params.modelPath = kModel;
    const TextBlockList list = ZorOcrLayout(image, boxes, params, Horizontal);
    // The two wrapped paragraphs are the second and third of the picture.
    for (int paragraph : { 1, 2 }) {
        const QRect area = std::find_if(page.lines.begin(), page.lines.end(), [&](const ZorOcrParagraphPages::Line &l) {
                               return l.paragraph == paragraph;
                           })->rect;
        QVector<int> blocks;
        int lines = 0;
        for (int b = 0; b < list.blocks.size(); ++b) {
            for (const TextLine &line : list.blocks.at(b).textLines) {
                if (area.contains(QPolygonF(line.box).boundingRect().center().toPoint())) {
                    ++lines;
                    if (!blocks.contains(b))
                        blocks.append(b);
                }
            }
        }
        QVERIFY2(lines >= 2, qPrintable(QStringLiteral("paragraph %1: %2 lines").arg(paragraph).arg(lines)));
        QVERIFY2(blocks.size() == 1, qPrintable(QStringLiteral("paragraph %1 of %2 lines in %3 blocks")
                                                    .arg(paragraph).arg(lines).arg(blocks.size())));
        // The block may hold the neighbouring paragraph too: the grouping's
        // precision on these pictures is what groupsHeldOutPages holds.
        QCOMPARE(list.blocks.at(blocks.first()).textAlignment, int(Left));
    }
}

// Two plain headings of a one-column document, one under the other with a
// heading's space or more between them, read by the layout with the shipped
// model: two blocks, so the text gives two lines, not one joined line.
void TestZorOcrParagraphModel::keepsHeadingsApart_data()
{
    QTest::addColumn<int>("pixels"); // the headings' text size
    QTest::addColumn<int>("apart");  // from the first heading's top to the second's
    QTest::addColumn<bool>("body");  // a wrapped paragraph under each heading
    for (int pixels : { 16, 20, 26 }) {
        for (int apart : { 60, 90 }) {
            for (bool body : { false, true })
                QTest::addRow("%d px, tops %d px apart%s", pixels, apart, body ? ", with text under" : "")
                    << pixels << apart << body;
        }
    }
}

void TestZorOcrParagraphModel::keepsHeadingsApart()
{
    QFETCH(int, pixels);
    QFETCH(int, apart);
    QFETCH(bool, body);
    const int bodyLines = body ? 3 : 0;
    const int bodyStep = 18;
    const int sectionHeight = apart + bodyLines * bodyStep;
    QImage picture(900, 80 + 2 * sectionHeight, QImage::Format_RGB888);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    QFont heading(QStringLiteral("DejaVu Sans"));
    heading.setPixelSize(pixels);
    QFont text(QStringLiteral("DejaVu Sans"));
    text.setPixelSize(13);
    const QStringList titles{ QStringLiteral("Invoice total 4821"), QStringLiteral("Budget approved") };
    QVector<QRect> headingRects;
    for (int section = 0; section < 2; ++section) {
        const int top = 40 + section * sectionHeight;
        painter.setFont(heading);
        const QRect rect(40, top, 700, pixels + 6);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop, titles.at(section));
        headingRects << rect;
        painter.setFont(text);
        for (int line = 0; line < bodyLines; ++line)
            painter.drawText(QRect(40, top + pixels + 14 + line * bodyStep, 820, 16), Qt::AlignLeft | Qt::AlignTop,
                             QStringLiteral("the figures of the quarter were checked against the ledger and the"
                                            " bank statements line by line"));
    }
    painter.end();
    const QDir artifacts(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath()));
    picture.save(artifacts.filePath(QStringLiteral("ocr-headings-%1-%2-%3.png").arg(pixels).arg(apart).arg(body)));
    DetParams det;
    det.modelPath = detectionModel();
    const cv::Mat image = toCVMat(picture);
    const TextBoxList boxes = ZorOcrDetSplit(image, det);
    ParagraphModelParams params;
    params.modelPath = kModel;
    const TextBlockList list = ZorOcrLayout(image, boxes, params, Horizontal);
    QVector<int> blockOf;
    for (const QRect &rect : headingRects) {
        int found = -1;
        for (int b = 0; b < list.blocks.size() && found < 0; ++b) {
            for (const TextLine &line : list.blocks.at(b).textLines) {
                if (rect.contains(QPolygonF(line.box).boundingRect().center().toPoint()))
                    found = b;
            }
        }
        blockOf << found;
    }
    QVERIFY2(blockOf.at(0) >= 0 && blockOf.at(1) >= 0, "a heading was not found");
    QVERIFY2(blockOf.at(0) != blockOf.at(1), "the two headings are one block");
}

// A small two-column page read by the whole request with the shipped model:
// no paragraph joins lines across the gutter, and the text gives the title,
// the left column, the right column and the footer in that order.
void TestZorOcrParagraphModel::readsTwoColumnsInColumnOrder_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("gutter");
    QTest::newRow("22 px, wide gutter") << 22 << 60;
    QTest::newRow("18 px, narrow gutter") << 18 << 36;
}

void TestZorOcrParagraphModel::readsTwoColumnsInColumnOrder()
{
    QFETCH(int, pixelSize);
    QFETCH(int, gutter);
    ZorOcrTestPages::TwoColumnStyle style;
    style.size = QSize(1000, 620);
    style.pixelSize = pixelSize;
    style.gutter = gutter;
    const ZorOcrTestPages::Page page = ZorOcrTestPages::twoColumnPage(
        QStringLiteral("Field Notes"),
        { QStringLiteral("Morning light reached the valley late and the river stayed grey until noon."),
          QStringLiteral("Seven herons waited on the gravel bank while the water slowly rose.") },
        { QStringLiteral("Evening brought a cold wind from the north and heavy clouds over the hills."),
          QStringLiteral("Before dark the shepherds counted their flock twice and closed the gate.") },
        QStringLiteral("Page 4"), style);
    page.image.save(QDir(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath()))
                        .filePath(QStringLiteral("ocr-two-columns-%1.png").arg(pixelSize)));
    ZorOcrObject object(page.image, requestParams(), DetLayoutRec);
    QSignalSpy finished(&object, &ZorOcrObject::sigZorOcrRecFinished);
    QVERIFY2(finished.wait(zorTestCeiling(120000)), qPrintable(object.getError().toString()));
    const TextBlockList list = object.getLayoutResult();
    const double middle = style.size.width() / 2.0;
    for (const TextBlock &block : list.blocks) {
        bool left = false, right = false;
        for (const TextLine &line : block.textLines) {
            const QRectF r = QPolygonF(line.box).boundingRect();
            left = left || r.right() < middle;
            right = right || r.left() > middle;
        }
        QVERIFY2(!(left && right), qPrintable(QStringLiteral("one block on both sides of the gutter: ")
                                              + block.getConcatenatedTextInReadingOrder(true, RightToLeft)));
    }
    const QString text = list.getText(Auto, NoAction, RightToLeft).simplified();
    int from = 0;
    for (const QString &line : page.truth) {
        const int at = text.indexOf(line, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("\"%1\" not in order in: %2").arg(line, text)));
        from = at + line.size();
    }
}

// A desktop's panels of list rows (file lists, sidebars, settings) in small
// type at ratios 1, 1.5 and 2, read by the whole request with the shipped
// model: a row that ends with room after it for a long word, against the
// panel's widest row, was not wrapped, so the row under it is not its
// paragraph's next line and the text gives the two as two lines. Two rows
// the engine takes for a short paragraph of their own (the upper the wider
// and near the width of the lower one's words) are the one way such a row
// stays joined: at most one in a hundred.
void TestZorOcrParagraphModel::keepsListRowsOfADesktopApart_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("seed");
    QTest::newRow("ratio 1, 12 px") << QSize(1300, 720) << 12 << QStringLiteral("DejaVu Sans") << 0;
    QTest::newRow("ratio 1, 13 px Noto") << QSize(1300, 720) << 13 << QStringLiteral("Noto Sans") << 1;
    QTest::newRow("ratio 1.5, 18 px") << QSize(1950, 1080) << 18 << QStringLiteral("DejaVu Sans") << 2;
    QTest::newRow("ratio 2, 24 px Noto") << QSize(2600, 1440) << 24 << QStringLiteral("Noto Sans") << 3;
    QTest::newRow("4K at ratio 1, 12 px") << QSize(3840, 2160) << 12 << QStringLiteral("DejaVu Sans") << 0;
}

void TestZorOcrParagraphModel::keepsListRowsOfADesktopApart()
{
    QFETCH(QSize, size);
    QFETCH(int, pixelSize);
    QFETCH(QString, family);
    QFETCH(int, seed);
    ZorOcrTestPages::PanelStyle style;
    style.size = size;
    style.pixelSize = pixelSize;
    style.family = family;
    style.panelWidth = 600 * pixelSize / 12;
    style.gutter = 40 * pixelSize / 12;
    const ZorOcrTestPages::Page page = ZorOcrTestPages::panelScreen(style, seed);
    QCOMPARE(page.lineRects.size(), page.truth.size());
    page.image.save(QDir(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath()))
                        .filePath(QStringLiteral("ocr-desktop-rows-%1x%2-%3.png").arg(size.width()).arg(size.height()).arg(pixelSize)));
    ZorOcrObject object(page.image, requestParams(), DetLayout);
    QSignalSpy finished(&object, &ZorOcrObject::sigZorOcrLayoutFinished);
    QVERIFY2(finished.wait(zorTestCeiling(120000)), qPrintable(object.getError().toString()));
    const TextBlockList list = object.getLayoutResult();
    // The block of each row: the one whose line's centre lies on the row.
    QVector<int> blockOf(page.truth.size(), -1);
    for (int b = 0; b < list.blocks.size(); ++b) {
        for (const TextLine &line : list.blocks.at(b).textLines) {
            const QPoint centre = QPolygonF(line.box).boundingRect().center().toPoint();
            for (int row = 0; row < page.lineRects.size(); ++row) {
                if (page.lineRects.at(row).adjusted(0, -2, 0, 2).contains(centre))
                    blockOf[row] = b;
            }
        }
    }
    QFont font(family);
    font.setPixelSize(pixelSize);
    const int longWord = QFontMetrics(font).horizontalAdvance(QStringLiteral(" internationalisation"));
    int found = 0, unwrapped = 0, joined = 0;
    QStringList joinedRows;
    for (int row = 0; row < page.lineRects.size(); ++row) {
        const QRect rect = page.lineRects.at(row);
        found += blockOf.at(row) >= 0;
        const int next = row + 1;
        if (next >= page.lineRects.size() || page.lineRects.at(next).left() != rect.left())
            continue; // the panel's last row
        int widest = 0;
        for (const QRect &other : page.lineRects) {
            if (other.left() == rect.left())
                widest = std::max(widest, other.width());
        }
        if (widest - rect.width() <= longWord)
            continue; // it might have been wrapped
        ++unwrapped;
        if (blockOf.at(row) >= 0 && blockOf.at(row) == blockOf.at(next)) {
            ++joined;
            if (joinedRows.size() < 5)
                joinedRows << page.truth.at(row) + QStringLiteral(" / ") + page.truth.at(next);
        }
    }
    qInfo("%d rows, %d found, %d blocks; %d rows end with a long word's room, %d of them joined to the row under",
          int(page.truth.size()), found, int(list.blocks.size()), unwrapped, joined);
    QVERIFY2(found >= page.truth.size() * 95 / 100, qPrintable(QString::number(found)));
    QVERIFY(unwrapped > page.truth.size() / 4);
    QVERIFY2(joined * 100 <= unwrapped, qPrintable(joinedRows.join(QStringLiteral("\n"))));
}

QTEST_MAIN(TestZorOcrParagraphModel)
#include "test_zorocrparagraphmodel.moc"
