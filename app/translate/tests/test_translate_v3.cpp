// The AI translation exchange: tall images cut into strips, request items
// and bodies from recognised blocks, response checks and the merge.

#include "zorsplitimage.h"
#include "zortranslatedialog.h"
#include "zortranslatev3.h"

#include <QJsonDocument>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

namespace {

QJsonObject textBlock(const QString &id, const QString &text, int direction = 0)
{
    return {{"id", id}, {"type", "text"}, {"text", text}, {"sourceText", text}, {"textDirection", direction},
            {"box", QJsonArray{QJsonArray{1, 2}, QJsonArray{3, 4}}}};
}

QJsonObject patchBlock(const QString &id, const QString &image)
{
    return {{"id", id}, {"type", "image"}, {"sourceText", "12"}, {"image", image}, {"textDirection", 0},
            {"box", QJsonArray{QJsonArray{5, 6}}}};
}

QJsonObject answer(const QString &id, const QString &type, const QString &status, const QString &source,
                   const QString &translated, const QString &error = QString())
{
    QJsonObject block{{"id", id}, {"type", type}, {"status", status}};
    if (!source.isNull())
        block.insert(QStringLiteral("sourceText"), source);
    if (!translated.isNull())
        block.insert(QStringLiteral("translatedText"), translated);
    if (!error.isNull())
        block.insert(QStringLiteral("errorMessage"), error);
    return block;
}

QJsonObject response(const QJsonArray &blocks)
{
    return {{"version", "v3"}, {"srcLang", "en"}, {"dstLang", "de"}, {"blocks", blocks}};
}

// A busy page (every row differs from the next) with a quiet white band
// of 12 rows around each of gaps.
QImage page(int height, const QVector<int> &gaps)
{
    QImage image(300, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        bool inGap = false;
        for (int gap : gaps)
            inGap = inGap || (y >= gap - 6 && y < gap + 6);
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = inGap ? qRgb(255, 255, 255) : qRgb(random.bounded(256), random.bounded(256), 0);
    }
    return image;
}

} // namespace

class TestTranslateV3 : public QObject
{
    Q_OBJECT

private slots:
    void sizeCheck_data();
    void sizeCheck();
    void split_data();
    void split();
    void requestItems_data();
    void requestItems();
    void bodies();
    void timeouts_data();
    void timeouts();
    void validate_data();
    void validate();
    void mergeJoinsParagraphs();
    void mergeKeepsRequestGeometry();
    void failedPatchStaysAPatch();
};

void TestTranslateV3::sizeCheck_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("problem");
    const QString high = QStringLiteral("The current image is over 30000 pixels high and cannot be translated.");
    const QString wide = QStringLiteral("The current image is over 8000 pixels wide and cannot be translated.");
    QTest::newRow("limits pass") << QSize(8000, 30000) << "";
    QTest::newRow("30001 high") << QSize(100, 30001) << high;
    QTest::newRow("8001 wide") << QSize(8001, 100) << wide;
    QTest::newRow("both, height first") << QSize(8001, 30001) << high;
}

void TestTranslateV3::sizeCheck()
{
    QFETCH(QSize, size);
    QFETCH(QString, problem);
    QCOMPARE(ZorTranslateDialog::imageSizeProblem(size), problem);
}

void TestTranslateV3::split_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<QVector<int>>("gaps");
    QTest::addColumn<QVector<int>>("cuts");

    QTest::newRow("3999 rows, no cut") << 3999 << QVector<int>{} << QVector<int>{};
    QTest::newRow("4000 rows, no cut") << 4000 << QVector<int>{} << QVector<int>{};
    QTest::newRow("gap after the nominal cut") << 9000 << QVector<int>{4150, 8100} << QVector<int>{4150, 8100};
    QTest::newRow("gap before the nominal cut") << 5000 << QVector<int>{3820} << QVector<int>{3820};
    QTest::newRow("gap out of reach") << 5000 << QVector<int>{3500} << QVector<int>{};
}

void TestTranslateV3::split()
{
    QFETCH(int, height);
    QFETCH(QVector<int>, gaps);
    QFETCH(QVector<int>, cuts);
    const QImage image = page(height, gaps);
    const QVector<QImage> strips = SplitImage(image, SplitDirection::Vertical, 4000, 0.05);
    if (QTest::currentDataTag() == QByteArray("gap out of reach")) {
        // No quiet row within 200 rows: the cut still lies within reach.
        QCOMPARE(strips.size(), 2);
        QVERIFY(qAbs(strips.first().height() - 4000) <= 200);
    } else {
        // Each cut lands inside its quiet gap, within a few rows of its middle.
        QCOMPARE(strips.size(), cuts.isEmpty() ? 0 : cuts.size() + 1);
        int cut = 0;
        for (int i = 0; i < cuts.size(); ++i) {
            cut += strips.at(i).height();
            QVERIFY2(qAbs(cut - cuts.at(i)) <= 6, qPrintable(QString::number(cut)));
        }
    }
    // Strips stack back into the image exactly.
    if (strips.isEmpty())
        return;
    QImage stacked(image.size(), image.format());
    QPainter painter(&stacked);
    int top = 0;
    for (const QImage &strip : strips) {
        QCOMPARE(strip.width(), image.width());
        painter.drawImage(0, top, strip);
        top += strip.height();
    }
    painter.end();
    QCOMPARE(top, image.height());
    QCOMPARE(stacked, image);
    QVERIFY(SplitImage(image, SplitDirection::Horizontal, 4000, 0.05).isEmpty());
    QVERIFY(SplitImage(QImage(), SplitDirection::Vertical, 4000, 0.05).isEmpty());
}

void TestTranslateV3::requestItems_data()
{
    QTest::addColumn<QJsonArray>("blocks");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("items");

    QTest::newRow("text and digits patch") << QJsonArray{textBlock("part-0-block-0", "Hello"), patchBlock("part-0-block-1", "/9j/")}
                                           << "" << 2;
    QTest::newRow("text from the text key")
        << QJsonArray{QJsonObject{{"id", "a"}, {"type", "text"}, {"text", "Hi"}}} << "" << 1;
    QTest::newRow("no id") << QJsonArray{textBlock("", "Hello")} << "OCR block id is empty." << 0;
    QTest::newRow("empty text") << QJsonArray{textBlock("a", "")} << "OCR text block is empty." << 0;
    QTest::newRow("patch without image") << QJsonArray{patchBlock("a", "")} << "OCR image region is empty." << 0;
    QTest::newRow("other type") << QJsonArray{QJsonObject{{"id", "a"}, {"type", "table"}}} << "OCR block type is invalid."
                                << 0;
    QTest::newRow("nothing") << QJsonArray{} << "No text regions were detected in the image." << 0;
}

void TestTranslateV3::requestItems()
{
    QFETCH(QJsonArray, blocks);
    QFETCH(QString, error);
    QFETCH(int, items);
    const TranslateV3::ImageRequest request = TranslateV3::buildImageRequest(blocks);
    QCOMPARE(request.error, error);
    if (!error.isEmpty())
        return;
    QCOMPARE(request.items.size(), items);
    QCOMPARE(request.blocks.size(), items);
    for (const QJsonValue &item : request.items) {
        const QJsonObject object = item.toObject();
        const QString type = object.value("type").toString();
        QCOMPARE(object.keys(), (QStringList{"id", type, "type"}));
    }
    const QJsonObject first = request.blocks.first().toObject();
    QCOMPARE(first.value("text"), first.value("sourceText"));
    QVERIFY(!first.contains("image"));
}

void TestTranslateV3::bodies()
{
    const QJsonArray items{QJsonObject{{"id", "part-0-block-0"}, {"type", "text"}, {"text", "Hello"}}};
    QJsonObject body = QJsonDocument::fromJson(TranslateV3::imageRequestBody(items, "auto", "zh-cn", "en-us")).object();
    QCOMPARE(body, (QJsonObject{{"version", "v3"}, {"blocks", items}, {"sourceLang", "auto"}, {"targetLang", "zh-cn"},
                                {"backupLang", "en-us"}}));
    body = QJsonDocument::fromJson(TranslateV3::imageRequestBody(items, "auto", "zh-cn", "")).object();
    QVERIFY(!body.contains("backupLang"));
    const QByteArray text = TranslateV3::textRequestBody("Hello world", "en-us", "zh-cn", "");
    QVERIFY(text.contains("\n    \"sourceLang\""));
    QCOMPARE(QJsonDocument::fromJson(text).object(),
             (QJsonObject{{"text", "Hello world"}, {"sourceLang", "en-us"}, {"targetLang", "zh-cn"}}));
}

void TestTranslateV3::timeouts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("timeout");
    QTest::newRow("one") << 1 << 60000;
    QTest::newRow("two") << 2 << 120000;
    QTest::newRow("ten") << 10 << 600000;
    QTest::newRow("eleven") << 11 << 600000;
}

void TestTranslateV3::timeouts()
{
    QFETCH(int, count);
    QFETCH(int, timeout);
    QCOMPARE(TranslateV3::imageRequestTimeout(count), timeout);
}

void TestTranslateV3::validate_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("error");

    const QJsonObject okText = answer("t", "text", "ok", QString(), "Hallo");
    const QJsonObject okPatch = answer("p", "image", "ok", "12", "zwölf");
    QTest::newRow("good") << response({okText, okPatch}) << "";
    QJsonObject fromData{{"version", "v3"}, {"srcLang", "en"}, {"dstLang", "de"}, {"blocks", QJsonArray{}},
                         {"data", QJsonObject{{"blocks", QJsonArray{okText, okPatch}}}}};
    QTest::newRow("blocks under data") << fromData << "";
    QJsonObject old = response({okText, okPatch});
    old.insert("version", "v2");
    QTest::newRow("version") << old << "Response version is not v3.";
    QJsonObject noLang = response({okText, okPatch});
    noLang.insert("dstLang", "");
    QTest::newRow("language") << noLang << "Response language information is incomplete.";
    QTest::newRow("count") << response({okText}) << "Response block count does not match the request.";
    QTest::newRow("unknown id") << response({okText, answer("x", "image", "ok", "1", "2")})
                                << "Response contains an unknown block id.";
    QTest::newRow("duplicate id") << response({okText, okText}) << "Response contains a duplicate block id.";
    QTest::newRow("type") << response({okText, answer("p", "text", "ok", "12", "z")})
                          << "Response block type does not match the request.";
    QTest::newRow("status") << response({okText, answer("p", "image", "done", "12", "z")})
                            << "Response block status is invalid.";
    QTest::newRow("failed with a message") << response({okText, answer("p", "image", "error", "", "", "unreadable")})
                                           << "";
    QTest::newRow("failed without a message") << response({okText, answer("p", "image", "error", "", "", "")})
                                              << "A failed response block is missing an error message.";
    QTest::newRow("patch without source") << response({okText, answer("p", "image", "ok", "", "z")})
                                          << "A successful image response block is missing source text.";
    QTest::newRow("no translation") << response({okText, answer("p", "image", "ok", "12", "")})
                                    << "A successful response block is missing translated text.";
}

void TestTranslateV3::validate()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QString, error);
    const QJsonArray requested{textBlock("t", "Hello"), patchBlock("p", "/9j/")};
    QString message;
    QCOMPARE(TranslateV3::validateV3Response(reply, requested, &message), error.isEmpty());
    QCOMPARE(message, error);
    TranslateV3::validateV3Response(reply, requested, nullptr);
}

void TestTranslateV3::mergeJoinsParagraphs()
{
    const QJsonArray requested{textBlock("a", "a", 0), textBlock("b", "b", 1), textBlock("c", "c", 1)};
    const QJsonObject merged = TranslateV3::mergeV3Response(
        response({answer("a", "text", "ok", "a", "A"), answer("b", "text", "ok", "b", "B"),
                  answer("c", "text", "ok", "c", "C")}),
        requested);
    QCOMPARE(merged.value("sourceText").toString(), QStringLiteral("a\n\nb\nc"));
    QCOMPARE(merged.value("translatedText").toString(), QStringLiteral("A\n\nB\nC"));
    QCOMPARE(merged.value("coordinateSpace").toString(), QStringLiteral("logical"));

    const QJsonObject back = TranslateV3::mergeV3Response(
        response({answer("a", "text", "ok", "a", "A"), answer("b", "text", "ok", "b", "B")}),
        QJsonArray{textBlock("a", "a", 1), textBlock("b", "b", 0)});
    QCOMPARE(back.value("sourceText").toString(), QStringLiteral("a\nb"));
}

void TestTranslateV3::mergeKeepsRequestGeometry()
{
    QJsonObject reply = answer("a", "text", "ok", QString(), QString());
    reply.insert("srcText", "from srcText");
    reply.insert("targetText", "Ziel");
    reply.insert("box", QJsonArray{QJsonArray{9, 9}});
    reply.insert("textAlignment", 2);
    QJsonObject requested = textBlock("a", "a");
    requested.remove("sourceText");
    requested.insert("textAlignment", 1);
    requested.insert("pt0", "1,1");
    requested.insert("foregroundColor", QJsonValue::Null);
    const QJsonObject merged = TranslateV3::mergeV3Response(response({reply}), QJsonArray{requested});
    const QJsonObject block = merged.value("blocks").toArray().first().toObject();
    QCOMPARE(block.value("box"), requested.value("box"));
    QCOMPARE(block.value("pt0").toString(), QStringLiteral("1,1"));
    QCOMPARE(block.value("textAlignment").toInt(), 2);
    QCOMPARE(block.value("sourceText").toString(), QStringLiteral("from srcText"));
    QCOMPARE(block.value("translatedText").toString(), QStringLiteral("Ziel"));
    QCOMPARE(block.value("type").toString(), QStringLiteral("text"));
    QVERIFY(!block.contains("image"));
}

void TestTranslateV3::failedPatchStaysAPatch()
{
    const QJsonArray requested{textBlock("t", "Hello"), patchBlock("p", "/9j/"),
                               QJsonObject{{"id", "q"}, {"type", "image"}, {"textDirection", 0}}};
    const QJsonObject merged = TranslateV3::mergeV3Response(
        response({answer("t", "text", "ok", QString(), "Hallo"), answer("p", "image", "error", "", "", "unreadable"),
                  answer("q", "image", "error", "", "", "unreadable")}),
        requested);
    const QJsonArray next = TranslateV3::blocksAfterResult(merged.value("blocks").toArray(), requested);
    QCOMPARE(next.size(), 2);
    QCOMPARE(next.at(0).toObject().value("type").toString(), QStringLiteral("text"));
    QCOMPARE(next.at(0).toObject().value("text").toString(), QStringLiteral("Hello"));
    QCOMPARE(next.at(1).toObject(), patchBlock("p", "/9j/"));
    // A later language change can still send every block.
    const TranslateV3::ImageRequest again = TranslateV3::buildImageRequest(next);
    QCOMPARE(again.error, QString());
    QCOMPARE(again.items.size(), 2);
}

QTEST_MAIN(TestTranslateV3)
#include "test_translate_v3.moc"
