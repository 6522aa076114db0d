// The translation window in image mode against a local service: recognised
// blocks (canned here) become the v3 image request, the merged result shows
// as a translated image beside the texts, later language changes send texts
// only, and every local or service failure reaches the error page.

#include "zorimagetranslateresultwidget.h"
#include "zortranslatedialog.h"
#include "zortranslatelanguage.h"
#include "zortranslaterecognizer.h"
#include "translatedialogtestsupport.h"
#include "translatetestartifacts.h"
#include "translatetestsupport.h"
#include "zorhostilerichtext.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <zorbelicon.h>
#include <zoriconbutton.h>
#include <zorlocalstorage.h>
#include <zornetwork.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

void saveRender(QWidget *widget, const QString &name)
{
    const QString path = translateTestArtifact(name);
    if (!path.isEmpty())
        widget->grab().save(path);
}

} // namespace

class TestTranslateDialogImage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void imageRequestAndResult();
    void languageChangeSendsTextsOnly();
    void failedPatchKeepsItsImage();
    void editedTextRetranslatedAsText();
    void tallImageInSegments();
    void failures_data();
    void failures();
    void segmentsOfHeight_data();
    void segmentsOfHeight();
    void requestTimeoutOfBlocks_data();
    void requestTimeoutOfBlocks();
    void hostileMarks_data();
    void hostileMarks();

private:
    ZorTranslateDialog *open(const QImage &image, const QString &fallback = QString(), bool withModels = true);
    QJsonObject body(int index) const;

    QTemporaryDir m_storage;
    ZorTestHttpServer m_server;
    std::function<ZorTestHttpResponse(const ZorTestHttpRequest &)> m_reply;
    QPointer<ZorTranslateDialog> m_dialog;
    QList<ZorOcr::TextBlockList> m_canned; // one list per segment, in order
    QString m_recognitionError;
    QList<QSize> m_segmentSizes;
};

void TestTranslateDialogImage::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    ZorbelIcon::Init();
    LocalStorage.init(m_storage.filePath(QStringLiteral("local.ini")));
    setTranslateLanguageList(defaultTranslateLanguageCodes());
    QVERIFY(m_server.listen());
    m_server.setHandler([this](const ZorTestHttpRequest &request) { return m_reply(request); });
    registerAiTranslationEndpoints(m_server.url());
    TranslateSegmentRecognizer::setFactory(
        [this](const QImage &image, const ZorOcr::ZorOcrParams &, QObject *parent) -> TranslateSegmentRecognizer * {
            m_segmentSizes << image.size();
            const ZorOcr::TextBlockList blocks = m_canned.isEmpty() ? ZorOcr::TextBlockList() : m_canned.takeFirst();
            return new CannedRecognizer(blocks, m_recognitionError, parent);
        });
}

void TestTranslateDialogImage::init()
{
    m_server.clearRequests();
    m_segmentSizes.clear();
    m_recognitionError.clear();
    m_canned = {blockList({textBlock(QRectF(20, 20, 400, 60), QStringLiteral("Hello world")),
                                      textBlock(QRectF(20, 110, 200, 60), QStringLiteral("12345"))})};
    m_reply = [](const ZorTestHttpRequest &) {
        return ZorTestHttpResponse::json(
            v3Answer({okBlock("part-0-block-0", "text", "Hello world", "你好，世界"),
                      okBlock("part-0-block-1", "image", "12345", "一二三四五")}));
    };
}

void TestTranslateDialogImage::cleanup()
{
    if (m_dialog)
        m_dialog->close();
    ZOR_TRY_VERIFY(!m_dialog);
}

ZorTranslateDialog *TestTranslateDialogImage::open(const QImage &image, const QString &fallback, bool withModels)
{
    ZorTranslateDialog::ImageParams params;
    params.image = image;
    params.targetLanguage = QStringLiteral("zh-cn");
    params.fallbackLanguage = fallback;
    if (withModels) {
        params.ocrParams.detParams.modelPath = QStringLiteral("det.onnx");
        params.ocrParams.recParams.modelPath = QStringLiteral("rec.onnx");
    }
    m_dialog = new ZorTranslateDialog(params);
    m_dialog->show();
    return m_dialog;
}

QJsonObject TestTranslateDialogImage::body(int index) const
{
    return QJsonDocument::fromJson(m_server.requests().value(index).body).object();
}

void TestTranslateDialogImage::imageRequestAndResult()
{
    ZorTranslateDialog *dialog = open(pageImage(600, 200), QStringLiteral("en-us"));
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    QVERIFY(dialog->isImageMode());
    QCOMPARE(dialog->page(), ZorTranslateDialog::Page::Waiting);
    ZOR_TRY_COMPARE(finished.count(), 1);
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests().first().path(), QByteArray("/api2/ai/translate/image"));

    // A readable block travels as text, a digits-only one as a JPEG patch.
    const QJsonObject sent = body(0);
    QCOMPARE(sent.value("version").toString(), QStringLiteral("v3"));
    QCOMPARE(sent.value("sourceLang").toString(), QStringLiteral("auto"));
    QCOMPARE(sent.value("targetLang").toString(), QStringLiteral("zh-cn"));
    QCOMPARE(sent.value("backupLang").toString(), QStringLiteral("en-us"));
    const QJsonArray items = sent.value("blocks").toArray();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).toObject(),
             (QJsonObject{{"id", "part-0-block-0"}, {"type", "text"}, {"text", "Hello world"}}));
    const QJsonObject patch = items.at(1).toObject();
    QCOMPARE(patch.value("type").toString(), QStringLiteral("image"));
    QCOMPARE(patch.keys(), (QStringList{"id", "image", "type"}));
    const QImage patchImage =
        QImage::fromData(QByteArray::fromBase64(patch.value("image").toString().toLatin1()), "JPEG");
    QCOMPARE(patchImage.size(), QSize(200, 60));

    QCOMPARE(dialog->page(), ZorTranslateDialog::Page::Content);
    const QJsonObject result = finished.first().first().toJsonObject();
    QCOMPARE(result.value("coordinateSpace").toString(), QStringLiteral("logical"));
    QCOMPARE(result.value("sourceText").toString(), QStringLiteral("Hello world\n12345"));
    QCOMPARE(result.value("translatedText").toString(), QStringLiteral("你好，世界\n一二三四五"));
    QCOMPARE(dialog->findChild<QTextEdit *>(QStringLiteral("translatedTextEdit"))->toPlainText(),
             QStringLiteral("你好，世界\n一二三四五"));
    ImageTranslateResultWidget *view = dialog->imageResultView();
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->blockList().size(), 2);
    QVERIFY(dialog->width() >= ZorTranslateDialog::scaledSize(ZorTranslateDialog::minimumImageSize(),
                                                              dialog->pixelRatio()).width());

    // The translated rendering goes on the clipboard, not the source.
    dialog->findChild<ZorIconButton *>(QStringLiteral("imageTranslationCopyButton"))->click();
    const QImage copied = QApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(600, 200));
    QVERIFY(copied.convertToFormat(QImage::Format_RGB32) != pageImage(600, 200));
    saveRender(dialog, QStringLiteral("translate-dialog-image-result.png"));
    const QString copiedPath = translateTestArtifact(QStringLiteral("translate-dialog-image-copied.png"));
    if (!copiedPath.isEmpty())
        copied.save(copiedPath);
}

void TestTranslateDialogImage::languageChangeSendsTextsOnly()
{
    ZorTranslateDialog *dialog = open(pageImage(600, 200), QStringLiteral("en-us"));
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    ZOR_TRY_COMPARE(finished.count(), 1);
    m_reply = [](const ZorTestHttpRequest &) {
        return ZorTestHttpResponse::json(v3Answer({okBlock("part-0-block-0", "text", "Hello world", "Hallo Welt"),
                                                   okBlock("part-0-block-1", "text", "12345", "12345")},
                                                  QStringLiteral("de-de")));
    };
    auto *target = dialog->findChild<QComboBox *>(QStringLiteral("targetLanguageComboBox"));
    target->setCurrentIndex(target->findData(QStringLiteral("de-de")));
    ZOR_TRY_COMPARE(finished.count(), 2);
    QCOMPARE(m_server.requests().size(), 2);
    QCOMPARE(m_server.requests().at(1).path(), QByteArray("/api2/ai/translate/image"));
    // No recognition again, no patch again, and no fallback for a picked language.
    QCOMPARE(m_segmentSizes.size(), 1);
    const QJsonObject sent = body(1);
    QVERIFY(!sent.contains("backupLang"));
    QCOMPARE(sent.value("targetLang").toString(), QStringLiteral("de-de"));
    QCOMPARE(sent.value("blocks").toArray(),
             (QJsonArray{QJsonObject{{"id", "part-0-block-0"}, {"type", "text"}, {"text", "Hello world"}},
                         QJsonObject{{"id", "part-0-block-1"}, {"type", "text"}, {"text", "12345"}}}));
    QCOMPARE(dialog->page(), ZorTranslateDialog::Page::Content);
    QCOMPARE(dialog->findChild<QTextEdit *>(QStringLiteral("translatedTextEdit"))->toPlainText(),
             QStringLiteral("Hallo Welt\n12345"));
}

void TestTranslateDialogImage::failedPatchKeepsItsImage()
{
    m_reply = [](const ZorTestHttpRequest &) {
        return ZorTestHttpResponse::json(
            v3Answer({okBlock("part-0-block-0", "text", "Hello world", "你好，世界"),
                      QJsonObject{{"id", "part-0-block-1"}, {"type", "image"}, {"status", "error"},
                                  {"errorMessage", "unreadable"}}}));
    };
    // The second block is one local recognition could not read at all.
    m_canned = {blockList({textBlock(QRectF(20, 20, 400, 60), QStringLiteral("Hello world")),
                           textBlock(QRectF(20, 110, 200, 60), QString())})};
    ZorTranslateDialog *dialog = open(pageImage(600, 200));
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    QSignalSpy failed(dialog, &ZorTranslateDialog::sigTranslateError);
    ZOR_TRY_COMPARE(finished.count(), 1);
    auto *target = dialog->findChild<QComboBox *>(QStringLiteral("targetLanguageComboBox"));
    target->setCurrentIndex(target->findData(QStringLiteral("ja-jp")));
    ZOR_TRY_COMPARE(m_server.requests().size(), 2);
    ZOR_TRY_COMPARE(finished.count(), 2);
    // The block the service could not read is sent again as its patch,
    // never as an empty text block that every later request would refuse.
    QCOMPARE(failed.count(), 0);
    const QJsonArray items = body(1).value("blocks").toArray();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(1).toObject().value("type").toString(), QStringLiteral("image"));
    QVERIFY(!items.at(1).toObject().value("image").toString().isEmpty());
}

// An edited recognised text goes to the text service; the translated image
// keeps what it shows and the result keeps its blocks.
void TestTranslateDialogImage::editedTextRetranslatedAsText()
{
    ZorTranslateDialog *dialog = open(pageImage(600, 200));
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    ZOR_TRY_COMPARE(finished.count(), 1);
    m_reply = [](const ZorTestHttpRequest &) {
        return ZorTestHttpResponse::json(
            QJsonDocument(QJsonObject{{"result", QStringLiteral("早上好")}, {"srcLang", "en"}, {"dstLang", "zh-cn"}})
                .toJson());
    };
    dialog->findChild<QTextEdit *>(QStringLiteral("sourceTextEdit"))->setPlainText(QStringLiteral("Good morning"));
    auto *retranslate = dialog->findChild<QAbstractButton *>(QStringLiteral("retranslateButton"));
    QVERIFY(retranslate->isVisible());
    retranslate->click();
    ZOR_TRY_COMPARE(finished.count(), 2);
    QCOMPARE(m_server.requests().at(1).path(), QByteArray("/api2/ai/translate/text"));
    QCOMPARE(body(1).value("text").toString(), QStringLiteral("Good morning"));
    const QJsonObject result = finished.at(1).first().toJsonObject();
    QCOMPARE(result.value("translatedText").toString(), QStringLiteral("早上好"));
    QCOMPARE(result.value("sourceText").toString(), QStringLiteral("Good morning"));
    QCOMPARE(result.value("blocks").toArray().size(), 2);
    QCOMPARE(dialog->findChild<QTextEdit *>(QStringLiteral("translatedTextEdit"))->toPlainText(),
             QStringLiteral("早上好"));
    QCOMPARE(dialog->imageResultView()->blockList().size(), 2);
}

void TestTranslateDialogImage::tallImageInSegments()
{
    const QImage tall = pageImage(300, 4500);
    m_canned = {blockList({textBlock(QRectF(20, 20, 260, 60), QStringLiteral("Hello world"))}),
                blockList({textBlock(QRectF(10, 30, 200, 40), QStringLiteral("Good night"))})};
    m_reply = [](const ZorTestHttpRequest &) {
        return ZorTestHttpResponse::json(v3Answer({okBlock("part-0-block-0", "text", "Hello world", "你好，世界"),
                                                   okBlock("part-1-block-0", "text", "Good night", "晚安")}));
    };
    ZorTranslateDialog *dialog = open(tall);
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    ZOR_TRY_COMPARE(finished.count(), 1);
    QCOMPARE(m_segmentSizes.size(), 2);
    QCOMPARE(m_segmentSizes.at(0).height() + m_segmentSizes.at(1).height(), 4500);
    // The second segment's block sits below the first segment in the image.
    const QJsonArray blocks = dialog->translationBlocks();
    QCOMPARE(blocks.size(), 2);
    QCOMPARE(blocks.at(1).toObject().value("id").toString(), QStringLiteral("part-1-block-0"));
    const double top = blocks.at(1).toObject().value("box").toArray().at(0).toArray().at(1).toDouble();
    QCOMPARE(top, double(m_segmentSizes.at(0).height() + 30));
}

void TestTranslateDialogImage::failures_data()
{
    QTest::addColumn<QString>("recognitionError");
    QTest::addColumn<bool>("withModels");
    QTest::addColumn<bool>("noBlocks");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("render");
    const QString kUnreadable = QStringLiteral("The translation service sent an answer Zorbel cannot read. Select "
                                               "Retry to ask again; if this keeps happening, update Zorbel.");
    QTest::newRow("no models") << "" << false << false << QByteArray()
                               << "Translation failed: OCR model is not available for image translation." << "";
    QTest::newRow("recognition failed") << "Detection failed: model file is broken" << true << false << QByteArray()
                                        << "Translation failed: Detection failed: model file is broken" << "";
    QTest::newRow("no text") << "" << true << true << QByteArray()
                             << "Translation failed: No text regions were detected in the image." << "";
    QTest::newRow("not v3") << "" << true << false
                            << QByteArray(R"({"version":"v2","srcLang":"en","dstLang":"zh-cn","blocks":[]})")
                            << kUnreadable
                            << "translate-dialog-image-error.png";
    QTest::newRow("block missing")
        << "" << true << false
        << v3Answer({okBlock("part-0-block-0", "text", "Hello world", "你好，世界")})
        << kUnreadable
        << "";
}

void TestTranslateDialogImage::failures()
{
    QFETCH(QString, recognitionError);
    QFETCH(bool, withModels);
    QFETCH(bool, noBlocks);
    QFETCH(QByteArray, answer);
    QFETCH(QString, shown);
    QFETCH(QString, render);
    m_recognitionError = recognitionError;
    if (noBlocks)
        m_canned.clear();
    if (!answer.isEmpty())
        m_reply = [answer](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json(answer); };
    ZorTranslateDialog *dialog = open(pageImage(600, 200), QString(), withModels);
    ZOR_TRY_COMPARE(dialog->page(), ZorTranslateDialog::Page::Error);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("errorTextLabel"))->text(), shown);
    QCOMPARE(m_server.requests().size(), answer.isEmpty() ? 0 : 1);
    if (!render.isEmpty())
        saveRender(dialog, render);
}

void TestTranslateDialogImage::segmentsOfHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("split");
    QTest::newRow("3999 rows") << 3999 << false;
    QTest::newRow("4000 rows") << 4000 << true;
    QTest::newRow("9000 rows") << 9000 << true;
}

void TestTranslateDialogImage::segmentsOfHeight()
{
    QFETCH(int, height);
    QFETCH(bool, split);
    QImage image(200, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < height; y += 50)
        painter.fillRect(10, y + 10, 180, 20, QColor(y % 255, 40, 90));
    painter.end();
    const QVector<QImage> segments = ZorTranslateDialog::splitImageIntoSegments(image);
    QVERIFY(!segments.isEmpty());
    if (!split) {
        QCOMPARE(segments.size(), 1);
        return;
    }
    // Stacked back in order they are the image, row for row.
    QImage stacked(image.size(), image.format());
    QPainter stack(&stacked);
    int y = 0;
    for (const QImage &segment : segments) {
        stack.drawImage(0, y, segment);
        y += segment.height();
    }
    stack.end();
    QCOMPARE(y, height);
    QCOMPARE(stacked, image);
}

void TestTranslateDialogImage::requestTimeoutOfBlocks_data()
{
    QTest::addColumn<int>("blockCount");
    QTest::addColumn<int>("timeout");
    QTest::newRow("one block") << 1 << 60000;
    QTest::newRow("two blocks") << 2 << 120000;
    QTest::newRow("eleven blocks, at most ten minutes") << 11 << 600000;
}

// The image request's time-out grows a minute per block, read while the
// request is at the service: nothing waits for it to run out.
void TestTranslateDialogImage::requestTimeoutOfBlocks()
{
    QFETCH(int, blockCount);
    QFETCH(int, timeout);
    QList<ZorOcr::TextBlock> blocks;
    QJsonArray answers;
    for (int i = 0; i < blockCount; ++i) {
        const QString text = QStringLiteral("Line %1").arg(i);
        blocks << textBlock(QRectF(20, 20 + 30 * i, 200, 24), text);
        answers.append(okBlock(QStringLiteral("part-0-block-%1").arg(i), "text", text, text));
    }
    m_canned = {blockList(blocks)};
    int timeoutAtService = 0;
    m_reply = [this, answers, &timeoutAtService](const ZorTestHttpRequest &) {
        timeoutAtService = m_dialog->lastRequestTimeout();
        return ZorTestHttpResponse::json(v3Answer(answers));
    };
    ZorTranslateDialog *dialog = open(pageImage(600, 400));
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    ZOR_TRY_COMPARE(finished.count(), 1);
    QCOMPARE(body(0).value("blocks").toArray().size(), blockCount);
    QCOMPARE(timeoutAtService, timeout);
}

QTEST_MAIN(TestTranslateDialogImage)
#include "test_translate_dialog_image.moc"

// The service's words are laid out, fitted and made selectable on the GUI
// thread: marks piled on one character stay within the layout's time, and a
// block's selection copies the words as they came.
void TestTranslateDialogImage::hostileMarks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("direction");
    for (const ZorHostileRichText &row : zorHostileRichTexts()) {
        if (row.kind != ZorHostileRichText::Plain)
            continue;
        for (const int direction : {0, 1}) {
            QTest::addRow("%s, %s", row.name, direction == 1 ? "in columns" : "in lines")
                << row.text << direction;
        }
    }
}

void TestTranslateDialogImage::hostileMarks()
{
    QFETCH(QString, text);
    QFETCH(int, direction);
    m_reply = [text, direction](const ZorTestHttpRequest &) {
        QJsonObject first = okBlock("part-0-block-0", "text", "Hello world", text);
        first.insert("textDirection", direction);
        return ZorTestHttpResponse::json(v3Answer({first, okBlock("part-0-block-1", "image", "12345", "一二三四五")}));
    };
    ZorHostileTextShowing showing;
    ZorTranslateDialog *dialog = open(pageImage(600, 200), QStringLiteral("en-us"));
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kZorHostileTextShowsWithinMs);
    ImageTranslateResultWidget *view = dialog->imageResultView();
    QVERIFY(view);
    const QImage shown = view->grab().toImage();
    const QString fault = showing.fault(QStringLiteral("the image translation of %1 characters").arg(text.size()));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(!shown.isNull());
    QCOMPARE(view->blockList().first().translatedText, text);
    saveRender(dialog, QStringLiteral("translate-dialog-image-marks-%1.png").arg(QTest::currentDataTag())
                           .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]+")), QStringLiteral("-")));

    // A double click on a character of the block, the largest drawn (the
    // smallest may take less than a pixel of the view), selects the whole
    // block, which copies as it came.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const ZorImageView::TextSelectionData &selection = view->currentTextSelectionData();
    int region = -1;
    double largest = 0;
    for (int i = 0; i < selection.regions.size(); ++i) {
        const QRectF bounds = selection.regions.at(i).polygon.boundingRect();
        if (selection.regions.at(i).blockIndex == 0 && bounds.width() * bounds.height() > largest) {
            region = i;
            largest = bounds.width() * bounds.height();
        }
    }
    // Marks on nothing in a line take no width: there is nothing to select.
    if (region < 0) {
        QVERIFY(direction == 0 && !text.at(0).isLetter());
        return;
    }
    QString expected = direction == 1 ? text.simplified() : text;
    while (expected.endsWith(QLatin1Char('\n')))
        expected.chop(1); // an empty last line has nothing to select
    QString copied;
    ZOR_TRY_VERIFY2(
        [&] {
            const QPoint at = view->mapFromScene(
                view->currentTextSelectionData().regions.value(region).polygon.boundingRect().center());
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            copied = view->selectedText();
            return copied == expected;
        }(),
        QStringLiteral("%1 of %2 characters copied").arg(copied.size()).arg(text.size()));
}
