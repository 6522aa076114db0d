// The text of picture pins, with the build's recognition models on a
// rendered text picture: the layer over the picture, Ctrl+A and the copy
// (through the result window when "Show dialog when" asks), a picture
// without text, the dropped late answer of a replaced request, boxes of a
// ratio 2 picture, the reasons that hide the layer, the stored result with
// its highlight marks after a restart, the bubble menu's close question and
// the layer's drag picture. Renders pin-kinds-ocr-*.png, the highlights in
// both themes at ratios 1 and 2.
#include "ocrconfirmeddialog.h"
#include "ocrlanguageconfig.h"
#include "ocrtextblockitem.h"
#include "ocrtextlayeritem.h"
#include "pindatabase.h"
#include "pintesthome.h"
#include "pintestinput.h"
#include "pintestrenders.h"
#include "zordialoganswer.h"
#include "zormsgbox.h"
#include "pinwindowmanager.h"
#include "pinwindowpixmap.h"
#include "scaleopacityindicateitem.h"
#include "zorfileutils.h"
#include "zorlogcapture.h"
#include "zortestthreads.h"
#include "confstorage.h"
#include "zorbubblemenu.h"
#include "zorfloattextlayeritem.h"
#include "zormodelrunner.h"
#include "zorocrobject.h"
#include "zorsettings.h"
#include "zorstreamtypes.h"
#include "zortesttime.h"
#include "zorloading.h"
#include "zorocrtestpages.h"
#include "zorocrprofile_p.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <sched.h>

#include <mutex>

namespace {

const QString kLine = QStringLiteral("Hello Zorbel 2026");

QPixmap textPicture(double ratio = 1.0)
{
    const QSize size(int(600 * ratio), int(120 * ratio));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(40 * ratio));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, kLine);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// A picture of that many lines of text, unique to `seed`: the background
// runner reads each picture once.
QPixmap linesPicture(int lines, const QString &seed)
{
    QImage image(QSize(900, 30 + lines * 34), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines; ++i)
        painter.drawText(QPointF(20, 44 + i * 34), QStringLiteral("%1 line %2 of the page").arg(seed).arg(i + 1));
    painter.end();
    return QPixmap::fromImage(image);
}

QString squeezed(QString text)
{
    return text.remove(QLatin1Char(' ')).trimmed();
}

// The share of the truth's lines found, blanks aside, in the text read.
double shareOfLinesRead(const QString &text, const QStringList &truth)
{
    const QString read = squeezed(text).remove(QLatin1Char('\n'));
    int found = 0;
    for (const QString &line : truth)
        found += read.contains(squeezed(line)) ? 1 : 0;
    return truth.isEmpty() ? 0.0 : double(found) / truth.size();
}

PinWindowManager *startManager()
{
    auto *manager = new PinWindowManager;
    PinWindowRoute::registerInstance(manager);
    return manager;
}

// The global point of a scene point of the pin.
QPoint globalAt(PinWindowPixmap *pin, const QPointF &scenePos)
{
    return pin->view()->viewport()->mapToGlobal(pin->view()->mapFromScene(scenePos));
}

// The scene rectangle of the layer's first line.
QRectF firstLine(PinWindowPixmap *pin)
{
    const OcrTextLayerItem *layer = pin->textLayer()->recognitionItem();
    return layer->blockItems().first()->lineItems().first()->sceneBoundingRect();
}

// The pointer comes over the middle of the first line, no button down.
void hoverOverFirstLine(PinWindowPixmap *pin)
{
    sendMouse(pin, QEvent::MouseMove, globalAt(pin, firstLine(pin).center()), Qt::NoButton, Qt::NoButton);
}

// The pin found its lines on its own; the lines found and no request running.
bool linesFound(PinWindowPixmap *pin)
{
    return QTest::qWaitFor([pin] { return !pin->isRecognising(); }, zorTestCeiling(60000)) && pin->getOcrState() == 2
           && pin->textLayer();
}

// The first word highlighted, as the user marks it; the pin's marks then.
QJsonObject markFirstWord(PinWindowPixmap *pin)
{
    OcrTextLayerItem *layer = pin->textLayer()->recognitionItem();
    layer->blockItems().first()->lineItems().first()->setHighlight(0, 4, HighlightMask, QColor(0xff, 0xd0, 0x40));
    layer->highlightDataChangedCallback();
    return pin->getOcrTextHighlightData();
}

// The program starts again with its one stored pin; that pin, restored.
PinWindowPixmap *restartWithTheStoredPin()
{
    PinWindowRoute::release();
    PinDataQuery::release();
    PinWindowManager *manager = startManager();
    manager->initPinWindow();
    return manager->pinWindows().size() == 1 ? qobject_cast<PinWindowPixmap *>(manager->pinWindows().first()) : nullptr;
}

// Its lines found, and their text read as the pointer first comes over them.
bool recognised(PinWindowPixmap *pin)
{
    if (!linesFound(pin))
        return false;
    if (pin->isTextUnread())
        hoverOverFirstLine(pin);
    return QTest::qWaitFor([pin] { return !pin->isReadingText(); }, zorTestCeiling(60000)) && pin->getOcrState() == 2
           && !pin->isTextUnread();
}

// The picture with its text layer, drawn at that ratio.
QImage renderLayer(PinWindowPixmap *pin, double ratio)
{
    QGraphicsScene *scene = pin->textLayer()->GraphicItem()->scene();
    const QRectF area = pin->textLayer()->GraphicItem()->parentItem()->sceneBoundingRect();
    QImage image((area.size() * ratio).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene->render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    painter.end();
    return image;
}

// A pin of the text picture at that ratio; it recognises its text on its own.
PinWindowPixmap *textPinAt(double ratio)
{
    auto *pin = PinWindowPixmap::fromQPixmap(textPicture(ratio), nullptr);
    PinWindowManager::manager()->registerPinWindow(pin, false);
    return pin;
}

void saveArtifact(PinWindowPixmap *pin, const QString &name)
{
    saveRenderArtifact(renderLayer(pin, 2), name);
}

} // namespace

class TestPinOcr : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void recognisedLayerSelectAllAndCopy();
    void ownReadingLeavesTheTextToItsFirstUse();
    void pointerOverANewPinFindsTheReadingReady_data();
    void pointerOverANewPinFindsTheReadingReady();
    void dragOverUnreadTextThenCopyAtOnce();
    void pointerOverABlockReadsItFirst();
    void pointerOverALongBlockReadsItsLinesFirst();
    void selectedTextGoesThroughTheWindowWhenAsked();
    void windowOfThePinsReadingNamesItsLanguage();
    void copiedTipFollowsTheClipboard_data();
    void copiedTipFollowsTheClipboard();
    void selectionRenders_data() { addThemeRatioRows(); }
    void selectionRenders();
    void recognitionWaitsUntilThePinRests();
    void userOnAPinStillReadingReadsItNow_data();
    void userOnAPinStillReadingReadsItNow();
    void ownRecognitionRunsLowOnTwoThreads();
    void restAfterThePointersPartIsReadLowOnOneThread();
    void useWaitingForTheRestReadsItForTheUser_data();
    void useWaitingForTheRestReadsItForTheUser();
    void readingsOfAFirstUseShareOnePicture();
    void samePictureIsReadOnce();
    void pictureWithoutText();
    void missingPictureFileReadsThePictureOnScreen();
    void lateAnswerOfAReplacedRequestIsDropped();
    void ratioTwoBoxesAreHalved();
    void hideReasons_data();
    void hideReasons();
    void restartKeepsTheStoredResult_data();
    void restartKeepsTheStoredResult();
    void readTextIsHeldOnce();
    void highlightRenders_data() { addThemeRatioRows(); }
    void highlightRenders();
    void bubbleMenuCloseQuestion_data();
    void bubbleMenuCloseQuestion();
    void dragPicture_data();
    void dragPicture();

private:
    PinWindowPixmap *recognisedPin();
};

void TestPinOcr::initTestCase()
{
    initQVariantUtils();
    InitConfManage();
    ZorOcr::LanguageConfigParams params;
    params.buildInModelPath = QStringLiteral(ZOR_OCR_MODEL_DIR);
    params.downloadModelPath = QDir::home().filePath(QStringLiteral("OcrModel"));
    params.langPackDownloadUrl = QStringList{QStringLiteral("http://127.0.0.1:9/ZorOcrBin/")};
    qApp->setProperty("AppLanguage", QStringLiteral("en-us"));
    ZorOcr::LanguageConfig::Init(params, QStringLiteral("follow_software,en-us,zh-cn,ko-kr"));
    ZorOcr::LanguageConfig::getInstance()->setDefaultLanguage(QStringLiteral("en-us"));
    LocalStorage.set(QStringLiteral("Ocr.SuccessToast.ShowToast"), false);
}

void TestPinOcr::init()
{
    gSet.pinDefalutTextSelectable = true;
    gSet.systemOcrLanguage = QStringLiteral("en-us");
    gSet.systemCopyTextConfirmation = 1;
    gSet.pinPosition = 2;
    startManager();
}

void TestPinOcr::cleanup()
{
    PinWindowRoute::release();
    PinDataQuery::release();
    QFile::remove(getPinWindowDatabaseFilePath());
    QDir data(getAppDataPath(DataDir));
    for (const QString &name : data.entryList(QDir::Files))
        data.remove(name);
}

PinWindowPixmap *TestPinOcr::recognisedPin()
{
    auto *pin = PinWindowPixmap::fromQPixmap(textPicture(), nullptr);
    PinWindowManager::manager()->registerPinWindow(pin, false);
    return pin;
}

void TestPinOcr::recognisedLayerSelectAllAndCopy()
{
    PinWindowPixmap *pin = recognisedPin();
    QVERIFY(pin->isRecognising());
    QCOMPARE(pin->getOcrState(), 1);
    QVERIFY(recognised(pin));
    QVERIFY(pin->textLayer());
    QVERIFY(pin->textLayer()->GraphicItem()->isVisible());
    QCOMPARE(squeezed(pin->textLayer()->getAllText(ZorOcr::Auto)), squeezed(kLine));
    QVERIFY(pin->windowData().getJsonObject(QString::fromLatin1(PinWindowPixmap::kOcrTextJson)).contains("blocks"));
    QCOMPARE(squeezed(pin->pixmapPinData()->value(QStringLiteral("OcrResult")).toString()), squeezed(kLine));

    QApplication::clipboard()->setText(QStringLiteral("old"));
    QVERIFY(pin->selectAllText());
    QVERIFY(pin->textLayer()->hasSelectedText());
    saveArtifact(pin, QStringLiteral("pin-kinds-ocr-selected.png"));
    pin->onDefaultCopy();
    QCOMPARE(squeezed(QApplication::clipboard()->text()), squeezed(kLine));
}

void TestPinOcr::ownReadingLeavesTheTextToItsFirstUse()
{
    PinWindowPixmap *pin = recognisedPin();
    QVERIFY(linesFound(pin));
    QVERIFY(pin->textLayer()->GraphicItem()->isVisible());
    // The line is there to select on; its text is not read yet.
    const QString before = pin->textLayer()->getAllText(ZorOcr::Auto);
    QVERIFY2(before.trimmed().isEmpty(), qPrintable(QStringLiteral("read in the background: \"%1\"").arg(before)));
    QVERIFY(pin->pixmapPinData()->value(QStringLiteral("OcrResult")).toString().isEmpty());
    // The pointer coming over it reads it.
    hoverOverFirstLine(pin);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(squeezed(pin->textLayer() ? pin->textLayer()->getAllText(ZorOcr::Auto) : QString()),
                              squeezed(kLine), 60000);
    QCOMPARE(squeezed(pin->pixmapPinData()->value(QStringLiteral("OcrResult")).toString()), squeezed(kLine));
    QCOMPARE(pin->getOcrState(), 2);
}

void TestPinOcr::pointerOverANewPinFindsTheReadingReady_data()
{
    QTest::addColumn<bool>("pointerOver");
    QTest::newRow("pointer over the pin") << true;
    QTest::newRow("pointer elsewhere") << false;
}

// With the pointer over a new pin, the recognition model is made ready as
// its lines are found: the text under the pointer then comes without
// waiting for the model. A pin away from the pointer leaves it for its
// first use.
void TestPinOcr::pointerOverANewPinFindsTheReadingReady()
{
    QFETCH(bool, pointerOver);
    ZorModelRunner::getInstance()->releaseSessions();
    ZorLogCapture log;
    PinWindowPixmap *pin = recognisedPin();
    ZOR_TRY_VERIFY(pin->isVisible());
    const QRect frame = pin->frameGeometry();
    QCursor::setPos(pointerOver ? frame.center() : frame.bottomRight() + QPoint(40, 40));
    QVERIFY(linesFound(pin));
    const QString ready = QStringLiteral("Recognition model ready for the first reading");
    (void)QTest::qWaitFor([&log, &ready] { return log.count(ready) > 0; }, zorTestCeiling(pointerOver ? 10000 : 1000));
    const int readied = log.count(ready);
    log.clear();
    hoverOverFirstLine(pin);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(squeezed(pin->textLayer() ? pin->textLayer()->getAllText(ZorOcr::Auto) : QString()),
                              squeezed(kLine), 60000);
    // Sessions the reading under the pointer had to make first.
    QCOMPARE(log.count(QStringLiteral("Creating new ONNX Runtime session")), pointerOver ? 0 : 1);
    QCOMPARE(readied, pointerOver ? 1 : 0);
}

void TestPinOcr::dragOverUnreadTextThenCopyAtOnce()
{
    PinWindowPixmap *pin = recognisedPin();
    QVERIFY(linesFound(pin));
    QApplication::clipboard()->setText(QStringLiteral("old"));
    // Over the whole line and copied at once, before its text can be read.
    const QRectF line = firstLine(pin);
    const QPoint from = globalAt(pin, QPointF(line.left() + 1, line.center().y()));
    const QPoint to = globalAt(pin, QPointF(line.right() - 1, line.center().y()));
    const QPoint pinAt = pin->pos();
    drag(pin, from, to);
    pin->onDefaultCopy();
    ZOR_TRY_COMPARE_WITH_TIMEOUT(squeezed(QApplication::clipboard()->text()), squeezed(kLine), 60000);
    // The drag selected text and did not move the pin; the selection stands over the read text.
    QCOMPARE(pin->pos(), pinAt);
    QVERIFY(pin->textLayer()->hasSelectedText());
    QCOMPARE(squeezed(pin->textLayer()->getSelectedText(ZorOcr::Auto)), squeezed(kLine));
    // The copy closed the menu the read selection opened.
    QVERIFY(!pin->textLayer()->recognitionItem()->isBubbleMenuOpen());
}

void TestPinOcr::pointerOverABlockReadsItFirst()
{
    // A page of lines at the top left and one line far below on the right.
    QImage image(QSize(1200, 800), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < 12; ++i)
        painter.drawText(QPointF(20, 44 + i * 34), QStringLiteral("Alpha line %1 of the first page").arg(i + 1));
    painter.drawText(QPointF(800, 740), QStringLiteral("Beta 2026"));
    painter.end();
    auto *pin = PinWindowPixmap::fromQPixmap(QPixmap::fromImage(image), nullptr);
    PinWindowManager::manager()->registerPinWindow(pin, false);
    QVERIFY(linesFound(pin));
    const OcrTextLayerItem *layer = pin->textLayer()->recognitionItem();
    QVERIFY(layer->blockItems().size() >= 2);
    const OcrTextLineItem *beta = layer->blockItems().last()->lineItems().last();
    QVERIFY(beta->getAllText().isEmpty());
    sendMouse(pin, QEvent::MouseMove, globalAt(pin, beta->sceneBoundingRect().center()), Qt::NoButton, Qt::NoButton);
    const auto betaRead = [pin] {
        return pin->textLayer() && pin->textLayer()->getAllText(ZorOcr::Auto).contains(QStringLiteral("Beta"));
    };
    QVERIFY(QTest::qWaitFor(betaRead, 60000));
    // The pointer's block came first: the page above is still being read.
    QVERIFY(pin->isTextUnread());
    QVERIFY(!pin->textLayer()->getAllText(ZorOcr::Auto).contains(QStringLiteral("Alpha")));
    QVERIFY(QTest::qWaitFor([pin] { return !pin->isTextUnread() && !pin->isReadingText(); }, zorTestCeiling(60000)));
    const QString text = pin->textLayer()->getAllText(ZorOcr::Auto);
    QVERIFY2(text.contains(QStringLiteral("Alpha line 12")) && text.contains(QStringLiteral("Beta 2026")), qPrintable(text));
}

// A column of a dense page is one block of many lines: the line under the
// pointer comes first, the rest after.
void TestPinOcr::pointerOverALongBlockReadsItsLinesFirst()
{
    // Lines come together in blocks with the paragraph model, which the
    // engine finds beside the program only: the build puts this test in a
    // folder with the models beside it.
    const QString models = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("model"));
    QVERIFY2(QFileInfo::exists(QDir(models).filePath(QStringLiteral("paragraph_recognition.onnx"))), qPrintable(models));
    QImage image(QSize(520, 800), QImage::Format_RGB32);
    image.fill(QColor(252, 252, 250));
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(17);
    painter.setFont(font);
    painter.setPen(QColor(25, 25, 25));
    const QFontMetrics metrics(font);
    const QStringList words = QStringLiteral("the window shows a report of last week with notes about the project budget "
                                             "and the meeting plan for next month while the team reviews every item")
                                  .split(' ');
    for (int row = 0; row < 30; ++row) {
        QStringList line;
        for (int k = 0; k < 9; ++k)
            line << words.at((row * 7 + k * 3) % words.size());
        QString text = line.join(' ');
        while (metrics.horizontalAdvance(text) > 460)
            text.chop(text.size() - text.lastIndexOf(' '));
        painter.drawText(20, 8 + metrics.ascent() + row * 24, text);
    }
    painter.end();
    auto *pin = PinWindowPixmap::fromQPixmap(QPixmap::fromImage(image), nullptr);
    PinWindowManager::manager()->registerPinWindow(pin, false);
    QVERIFY(linesFound(pin));
    const auto longestBlock = [pin] {
        const OcrTextLayerItem *layer = pin->textLayer()->recognitionItem();
        const OcrTextBlockItem *column = layer->blockItems().first();
        for (const OcrTextBlockItem *block : layer->blockItems())
            column = block->lineItems().size() > column->lineItems().size() ? block : column;
        return column;
    };
    const OcrTextBlockItem *column = longestBlock();
    QVERIFY2(column->lineItems().size() >= 20, qPrintable(QStringLiteral("%1 lines in the longest of %2 blocks")
                                                              .arg(column->lineItems().size())
                                                              .arg(pin->textLayer()->recognitionItem()->blockItems().size())));
    const int lines = column->lineItems().size();
    const QPointF middle = column->lineItems().at(lines / 2)->sceneBoundingRect().center();
    sendMouse(pin, QEvent::MouseMove, globalAt(pin, middle), Qt::NoButton, Qt::NoButton);
    const auto someRead = [pin] {
        return pin->textLayer() && !pin->textLayer()->getAllText(ZorOcr::Auto).trimmed().isEmpty();
    };
    QVERIFY(QTest::qWaitFor(someRead, 60000));
    // The line under the pointer first: the column's first and last wait.
    column = longestBlock();
    QVERIFY(!column->lineItems().at(lines / 2)->getAllText().isEmpty());
    QVERIFY2(column->lineItems().first()->getAllText().isEmpty() && column->lineItems().last()->getAllText().isEmpty(),
             qPrintable(pin->textLayer()->getAllText(ZorOcr::Auto)));
    QVERIFY(QTest::qWaitFor([pin] { return !pin->isTextUnread() && !pin->isReadingText(); }, zorTestCeiling(60000)));
    column = longestBlock();
    QCOMPARE(column->lineItems().size(), lines);
    for (const OcrTextLineItem *line : column->lineItems())
        QVERIFY(!line->getAllText().isEmpty());
}

void TestPinOcr::selectedTextGoesThroughTheWindowWhenAsked()
{
    gSet.systemCopyTextConfirmation = PinWindowPixmap::kConfirmSelectedText;
    PinWindowPixmap *pin = recognisedPin();
    QVERIFY(recognised(pin));
    QApplication::clipboard()->setText(QStringLiteral("old"));
    QVERIFY(pin->selectAllText());
    pin->onDefaultCopy();
    OcrConfirmedDialog *window = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        window = window ? window : qobject_cast<OcrConfirmedDialog *>(top);
    QVERIFY(window);
    QCOMPARE(squeezed(window->textEdit()->toPlainText()), squeezed(kLine));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("old"));
    window->close();
}

// The window opened over the pin's own reading names the language it shows,
// also when the reading carries no language of the configuration.
void TestPinOcr::windowOfThePinsReadingNamesItsLanguage()
{
    gSet.systemCopyTextConfirmation = PinWindowPixmap::kConfirmAllText;
    PinWindowPixmap *pin = recognisedPin();
    QVERIFY(recognised(pin));
    pin->copyFloatAllText();
    OcrConfirmedDialog *window = nullptr;
    ZOR_TRY_VERIFY((window = [] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<OcrConfirmedDialog *>(top))
                return dialog;
        }
        return static_cast<OcrConfirmedDialog *>(nullptr);
    }()));
    QPushButton *language = nullptr;
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (button->text().startsWith(QStringLiteral("Recognition Language:")))
            language = button;
    }
    QVERIFY(language);
    const QString name = language->text().mid(QStringLiteral("Recognition Language:").size()).trimmed();
    QVERIFY2(!name.isEmpty(), qPrintable(language->text()));
    QCOMPARE(name, ZorOcr::LanguageConfig::getInstance()->getDefaultLanguageInfo().languageName());
    window->close();
}

void TestPinOcr::copiedTipFollowsTheClipboard_data()
{
    QTest::addColumn<int>("confirmation"); // "Show dialog when"
    QTest::addColumn<QString>("command");  // "copy" (Ctrl+C) or "copyOcrText" (Shift+C)
    QTest::addColumn<bool>("copied");
    QTest::addColumn<QString>("tip");
    const int ask = PinWindowPixmap::kConfirmSelectedText;
    QTest::newRow("copy through the window") << ask << "copy" << false << "";
    QTest::newRow("copy directly") << 0 << "copy" << true << "Copied";
    QTest::newRow("detected text through the window") << ask << "copyOcrText" << false << "";
    QTest::newRow("detected text directly") << 0 << "copyOcrText" << true << "Copy Detected Text";
}

void TestPinOcr::copiedTipFollowsTheClipboard()
{
    QFETCH(int, confirmation);
    QFETCH(QString, command);
    QFETCH(bool, copied);
    QFETCH(QString, tip);
    gSet.systemCopyTextConfirmation = confirmation;
    PinWindowPixmap *pin = recognisedPin();
    QVERIFY(recognised(pin));
    QApplication::clipboard()->setText(QStringLiteral("old"));
    QVERIFY(pin->selectAllText());
    pin->indicator()->clearTips();
    if (command == QLatin1String("copy"))
        pin->actionCopy()->trigger();
    else
        pin->copyOcrText();
    QCOMPARE(QApplication::clipboard()->text() != QLatin1String("old"), copied);
    QCOMPARE(pin->indicator()->tipText(), tip);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<OcrConfirmedDialog *>(top))
            window->close();
    }
}

void TestPinOcr::selectionRenders()
{
    QFETCH(int, theme);
    QFETCH(double, ratio);
    applyRenderTheme(theme);
    PinWindowPixmap *pin = textPinAt(ratio);
    QVERIFY(recognised(pin));
    // A double click on "Zorbel", as a user selects a word.
    OcrTextLayerItem *layer = pin->textLayer()->recognitionItem();
    OcrTextLineItem *line = layer->blockItems().first()->lineItems().first();
    QVERIFY(layer->selectWordAt(line->mapToScene(line->boundingRect().center())));
    pin->textLayer()->closeBubbleMenu();
    QCOMPARE(pin->textLayer()->getSelectedText(ZorOcr::Auto), QStringLiteral("Zorbel"));
    const QImage image = pin->grab().toImage();
    QVERIFY(saveRenderArtifact(image, "pin-text-selection-" + renderSuffix(ratio) + ".png"));
    // The selection tints the word blue, the rest of the picture stays
    // white. Only the picture is counted: the frame around it takes the
    // accent blue while the pin is the active window, which depends on the
    // platform and on the windows shown before, not on the selection. The
    // grab is at the screen's ratio, whatever the picture's.
    const double grabRatio = image.devicePixelRatio();
    const QWidget *viewport = pin->view()->viewport();
    const auto inGrab = [viewport, pin, grabRatio](const QRect &inViewport) {
        const QRectF inPin(viewport->mapTo(pin, inViewport.topLeft()), inViewport.size());
        return QRect((inPin.topLeft() * grabRatio).toPoint(), (inPin.size() * grabRatio).toSize());
    };
    const QRect picture = inGrab(viewport->rect());
    // A pixel's margin: the tint's antialiased edge.
    const QRect word =
        inGrab(pin->view()->mapFromScene(line->getSelectedTextSceneRect()).boundingRect()).adjusted(-1, -1, 1, 1);
    int inWord = 0;
    int outside = 0;
    for (int y = picture.top(); y <= picture.bottom(); ++y)
        for (int x = picture.left(); x <= picture.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 200 && c.red() < 200)
                ++(word.contains(x, y) ? inWord : outside);
        }
    // The word's ink takes about a third of its box.
    const int wordArea = word.width() * word.height();
    QVERIFY2(inWord > wordArea / 2, qPrintable(QStringLiteral("%1 of %2 pixels of the word's box tinted").arg(inWord).arg(wordArea)));
    QVERIFY2(outside == 0, qPrintable(QStringLiteral("%1 tinted pixels outside the word").arg(outside)));
}

void TestPinOcr::recognitionWaitsUntilThePinRests()
{
    PinWindowPixmap *pin = textPinAt(1.0);
    const auto requests = [pin] { return pin->findChildren<ZorOcr::ZorOcrObject *>().size(); };
    // Scheduled at once, so the menu says "Detecting Text", but not yet running.
    QCOMPARE(pin->getOcrState(), 1);
    QCOMPARE(requests(), 0);
    // Moved for twice the rest it waits for: nothing runs while the moves
    // come closer than the rest. A busy machine may hold this test longer
    // than the rest between two moves; the pin has rested then, and may
    // start reading.
    QElapsedTimer moving;
    moving.start();
    int closeMoves = 0;
    while (moving.elapsed() < 2 * PinWindowPixmap::kIdleBeforeRecognitionMs) {
        pin->enterMoveOrResize();
        QElapsedTimer sinceMove;
        sinceMove.start();
        // A pause at a user's pace of moves.
        QTest::qWait(50);
        const int started = requests();
        if (sinceMove.elapsed() >= PinWindowPixmap::kIdleBeforeRecognitionMs)
            break;
        QVERIFY2(started == 0, qPrintable(QStringLiteral("a reading started %1 ms after a move").arg(sinceMove.elapsed())));
        ++closeMoves;
    }
    QVERIFY2(closeMoves > 0, "the machine held the test longer than the pin's rest after every move");
    QVERIFY(recognised(pin));
    QCOMPARE(squeezed(pin->textLayer()->getAllText(ZorOcr::Auto)), squeezed(kLine));
}

void TestPinOcr::userOnAPinStillReadingReadsItNow_data()
{
    QTest::addColumn<bool>("ownReadingRuns"); // the pin's own reading started before the user came
    QTest::addColumn<bool>("pointer");        // the pointer moved over it; otherwise Ctrl+A, Ctrl+C
    QTest::addColumn<int>("seed");            // a page of its own: the background keeps what it read
    QTest::newRow("Ctrl+A, Ctrl+C at once") << false << false << 1;
    QTest::newRow("Ctrl+A, Ctrl+C as its own reading runs") << true << false << 2;
    QTest::newRow("pointer as its own reading runs") << true << true << 3;
}

// A page pinned and used before its own reading (the lines alone, in the
// background, at the lowest priority on one thread) has found its lines:
// the pointer over it or Ctrl+A takes the reading to the user's priority
// and threads; Ctrl+C after Ctrl+A waits for the text with the wait mark
// on the pin, and copies the text, not the picture.
void TestPinOcr::userOnAPinStillReadingReadsItNow()
{
    QFETCH(bool, ownReadingRuns);
    QFETCH(bool, pointer);
    QFETCH(int, seed);
    const ZorOcrTestPages::Page page = ZorOcrTestPages::documentPage({ QStringLiteral("DejaVu Sans"), 10, 1, 300 }, seed);
    ZorLogCapture log;
    auto *pin = PinWindowPixmap::fromQPixmap(QPixmap::fromImage(page.image), nullptr);
    PinWindowManager::manager()->registerPinWindow(pin, false);
    ZOR_TRY_VERIFY(pin->isVisible());
    if (ownReadingRuns)
        ZOR_TRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("background: true")) == 1, 20000);
    QVERIFY2(pin->getOcrState() == 1, "the lines were found before the user came");
    QApplication::clipboard()->setText(QStringLiteral("old"));
    log.clear();
    const QHash<int, ZorTestThreads::ThreadState> before = ZorTestThreads::states();
    QHash<int, ZorTestThreads::ThreadState> during;
    const auto sample = [&during] {
        const QHash<int, ZorTestThreads::ThreadState> now = ZorTestThreads::states();
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            during.insert(it.key(), it.value());
    };
    QImage waiting;
    if (pointer) {
        sendMouse(pin, QEvent::MouseMove, pin->getContentRect().center(), Qt::NoButton, Qt::NoButton);
        // The lines for the user: the text under the pointer is read on its rest there.
        QVERIFY(zorWaitFor([&] {
            sample();
            return pin->getOcrState() != 1;
        }, 60000, "the lines found"));
        QCOMPARE(pin->getOcrState(), 2);
    } else {
        const bool selected = pin->selectAllText();
        pin->actionCopy()->trigger();
        const QMimeData *copied = QApplication::clipboard()->mimeData();
        QVERIFY2(selected && copied->formats() == QStringList{ QStringLiteral("text/plain") }
                     && copied->text() == QLatin1String("old"),
                 qPrintable(QStringLiteral("Ctrl+A %1; Ctrl+C put on the clipboard: %2 (\"%3\")")
                                .arg(selected ? "selected" : "selected nothing", copied->formats().join(", "),
                                     copied->text())));
        QVERIFY(zorWaitFor([&] {
            sample();
            const auto *mark = pin->findChild<LoadingLabel *>();
            if (waiting.isNull() && mark && mark->isVisible())
                waiting = pin->grab().toImage();
            return QApplication::clipboard()->text() != QLatin1String("old");
        }, 60000, "the text on the clipboard"));
        QVERIFY2(!waiting.isNull(), "no wait mark on the pin while the copy waited");
        saveRenderArtifact(waiting, QStringLiteral("pin-text-wait-mark.png"));
        const double share = shareOfLinesRead(QApplication::clipboard()->text(), page.truth);
        QVERIFY2(share >= 0.9, qPrintable(QStringLiteral("%1 of the page's lines on the clipboard:\n%2")
                                              .arg(share)
                                              .arg(QApplication::clipboard()->text())));
        QVERIFY2(!pin->findChild<LoadingLabel *>(), "the wait mark stayed");
        QVERIFY(pin->textLayer() && pin->textLayer()->hasSelectedText());
    }
    // The user's reading ran at the user's priority, on the user's threads.
    QCOMPARE(log.count(QStringLiteral("background: true")), 0);
    QVERIFY2(log.count(QStringLiteral("background: false")) >= 1,
             qPrintable(QStringLiteral("no reading at the user's priority: ")
                        + log.lines().filter(QStringLiteral("OCR task")).join('\n')));
    QStringList working;
    int normal = 0;
    for (auto it = during.cbegin(); it != during.cend(); ++it) {
        if (it.key() == int(QCoreApplication::applicationPid()) || it.value().ticks - before.value(it.key()).ticks < 5)
            continue;
        const bool lowest = it.value().nice == 19 || it.value().policy == SCHED_IDLE;
        working << QStringLiteral("nice %1 policy %2").arg(it.value().nice).arg(it.value().policy);
        normal += lowest ? 0 : 1;
    }
    // At least one: on a busy machine the pool's workers wake late, and the
    // calling thread may take every piece of the run before they do, so how
    // many threads got work says nothing of the pool (its size is the model
    // runner's test's concern).
    const QString seen = QStringLiteral("%1 threads worked: %2").arg(working.size()).arg(working.join(", "));
    QVERIFY2(normal >= 1, qPrintable(seen));
}

void TestPinOcr::ownRecognitionRunsLowOnTwoThreads()
{
    auto *pin = PinWindowPixmap::fromQPixmap(linesPicture(24, QStringLiteral("Threads")), nullptr);
    PinWindowManager::manager()->registerPinWindow(pin, false);
    QVERIFY(QTest::qWaitFor([pin] { return pin->isSourceSaved(); }, zorTestCeiling(10000)));
    QVERIFY(QTest::qWaitFor([pin] { return !pin->findChildren<ZorOcr::ZorOcrObject *>().isEmpty(); }, zorTestCeiling(10000)));
    const QHash<int, ZorTestThreads::ThreadState> before = ZorTestThreads::states();
    // Sampled as it runs, so a thread that ends before the reading does is seen too.
    QHash<int, ZorTestThreads::ThreadState> during;
    const auto sampled = [&] {
        const QHash<int, ZorTestThreads::ThreadState> now = ZorTestThreads::states();
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            during.insert(it.key(), it.value());
        return !pin->isRecognising();
    };
    ZOR_TRY_VERIFY_WITH_TIMEOUT(sampled(), 60000);
    QCOMPARE(pin->getOcrState(), 2);
    // Threads that worked for 50 ms or more, this test's own GUI thread aside.
    QStringList working;
    bool allLowest = true;
    for (auto it = during.cbegin(); it != during.cend(); ++it) {
        if (it.key() == int(QCoreApplication::applicationPid()))
            continue;
        if (it.value().ticks - before.value(it.key()).ticks < 5)
            continue;
        working << QStringLiteral("nice %1 policy %2").arg(it.value().nice).arg(it.value().policy);
        allLowest = allLowest && it.value().nice == 19 && it.value().policy == SCHED_IDLE;
    }
    const QString seen = QStringLiteral("%1 threads worked: %2").arg(working.size()).arg(working.join(", "));
    QVERIFY2(!working.isEmpty() && working.size() <= 2, qPrintable(seen));
    QVERIFY2(allLowest, qPrintable(seen));
}

namespace {

// The threads the engine's recognition runs on, as its stages report them
// from the thread that ran each: per thread, its runs and whether it was a
// background one and the threads its calls may use.
class RecognitionThreads
{
public:
    struct Thread
    {
        int runs = 0;
        bool background = false;
        int callThreads = 0;
    };
    RecognitionThreads()
    {
        ZorOcr::setStageSink([this](const ZorOcr::StageTime &time) {
            if (QByteArray(time.stage) != "recognition: batches")
                return;
            const std::lock_guard<std::mutex> lock(m_mutex);
            Thread &thread = m_threads[QThread::currentThreadId()];
            thread.runs += 1;
            thread.background = ZorModelRunner::isBackgroundThread();
            thread.callThreads = ZorModelRunner::threadCount();
        });
    }
    ~RecognitionThreads() { ZorOcr::setStageSink({}); }
    void clear()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_threads.clear();
    }
    QList<Thread> threads() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads.values();
    }
    QString toString() const
    {
        QStringList seen;
        for (const Thread &thread : threads())
            seen << QStringLiteral("%1 runs, %2, calls of %3 threads")
                        .arg(thread.runs)
                        .arg(thread.background ? "background" : "foreground")
                        .arg(thread.callThreads);
        return QStringLiteral("recognition ran on %1 threads: %2").arg(seen.size()).arg(seen.join("; "));
    }

private:
    mutable std::mutex m_mutex;
    QHash<Qt::HANDLE, Thread> m_threads;
};

// The "OCR task started" lines of the log, as the runners wrote them.
QStringList startedTasks(const ZorLogCapture &log)
{
    return log.lines().filter(QStringLiteral("OCR task started"));
}

} // namespace

// The pointer's line is read for the user; the rest of the text follows for
// a use that may come, which nobody waits for yet: on the background runner,
// at the lowest priority, one thread working.
void TestPinOcr::restAfterThePointersPartIsReadLowOnOneThread()
{
    auto *pin = PinWindowPixmap::fromQPixmap(linesPicture(40, QStringLiteral("Rest")), nullptr);
    PinWindowManager::manager()->registerPinWindow(pin, false);
    QVERIFY(linesFound(pin));
    ZorLogCapture log;
    RecognitionThreads recognition;
    hoverOverFirstLine(pin);
    QVERIFY(zorWaitFor([pin] { return pin->textLayer() && !pin->textLayer()->getAllText(ZorOcr::Auto).trimmed().isEmpty(); },
                       60000, "the pointer's line read"));
    // The pointer's line ran for the user; what runs from here is the rest
    // (its first lines may have run already: they count among none).
    recognition.clear();
    QVERIFY(zorWaitFor([pin] { return !pin->isTextUnread() && !pin->isReadingText(); }, 120000,
                       "the rest of the text read"));
    const QStringList tasks = startedTasks(log);
    QVERIFY2(tasks.size() == 2 && tasks.first().contains(QStringLiteral("background: false"))
                 && tasks.last().contains(QStringLiteral("background: true")),
             qPrintable(tasks.join('\n')));
    const QList<RecognitionThreads::Thread> threads = recognition.threads();
    QVERIFY2(threads.size() == 1 && threads.first().background && threads.first().callThreads == 1
                 && threads.first().runs >= 20,
             qPrintable(recognition.toString()));
    const QString text = pin->textLayer()->getAllText(ZorOcr::Auto);
    QVERIFY2(text.contains(QStringLiteral("Rest line 1 of")) && text.contains(QStringLiteral("Rest line 40 of")),
             qPrintable(text));
}

void TestPinOcr::useWaitingForTheRestReadsItForTheUser_data()
{
    QTest::addColumn<bool>("selectAll"); // Ctrl+A, Ctrl+C; otherwise the pointer over an unread line
    QTest::addColumn<int>("seed");
    QTest::newRow("Ctrl+A, Ctrl+C") << true << 1;
    QTest::newRow("pointer over an unread line") << false << 2;
}

// A use that waits for text the unasked reading of the rest has not given
// yet takes it to the user's priority and threads: the text comes in the
// user's time, whatever the machine leaves the background.
void TestPinOcr::useWaitingForTheRestReadsItForTheUser()
{
    QFETCH(bool, selectAll);
    QFETCH(int, seed);
    const ZorOcrTestPages::Page page = ZorOcrTestPages::documentPage({ QStringLiteral("DejaVu Sans"), 10, 1, 300 }, seed);
    auto *pin = PinWindowPixmap::fromQPixmap(QPixmap::fromImage(page.image), nullptr);
    PinWindowManager::manager()->registerPinWindow(pin, false);
    QVERIFY(linesFound(pin));
    hoverOverFirstLine(pin);
    QVERIFY(zorWaitFor([pin] { return pin->isReadingTextUnasked(); }, 60000, "the rest read unasked"));
    ZorLogCapture log;
    QApplication::clipboard()->setText(QStringLiteral("old"));
    if (selectAll) {
        QVERIFY(pin->selectAllText());
        pin->actionCopy()->trigger();
        QVERIFY(zorWaitFor([] { return QApplication::clipboard()->text() != QLatin1String("old"); }, 60000,
                           "the text on the clipboard"));
        const double share = shareOfLinesRead(QApplication::clipboard()->text(), page.truth);
        QVERIFY2(share >= 0.9, qPrintable(QStringLiteral("%1 of the page's lines on the clipboard").arg(share)));
    } else {
        // The page's last line, far from the first, is not read yet.
        const OcrTextLayerItem *layer = pin->textLayer()->recognitionItem();
        const OcrTextLineItem *last = layer->blockItems().last()->lineItems().last();
        QVERIFY(last->getAllText().isEmpty());
        const QPointF at = last->sceneBoundingRect().center();
        // Off the text, then onto the line.
        sendMouse(pin, QEvent::MouseMove, globalAt(pin, QPointF(2, 2)), Qt::NoButton, Qt::NoButton);
        sendMouse(pin, QEvent::MouseMove, globalAt(pin, at), Qt::NoButton, Qt::NoButton);
        QVERIFY(zorWaitFor([pin] {
            const OcrTextLayerItem *now = pin->textLayer() ? pin->textLayer()->recognitionItem() : nullptr;
            return now && !now->blockItems().last()->lineItems().last()->getAllText().isEmpty();
        }, 60000, "the line under the pointer read"));
    }
    const QStringList tasks = startedTasks(log);
    QVERIFY2(!tasks.isEmpty() && tasks.first().contains(QStringLiteral("background: false")), qPrintable(tasks.join('\n')));
}

// The readings of a pin's first use (its lines, the text under the pointer,
// the rest) read one picture, made once in the engine's own format: none
// decodes the saved file or converts the picture again. The picture goes
// once the readings have rested.
void TestPinOcr::readingsOfAFirstUseShareOnePicture()
{
    const QPixmap picture = linesPicture(6, QStringLiteral("Shared"));
    auto *pin = PinWindowPixmap::fromQPixmap(picture, nullptr);
    PinWindowManager::manager()->registerPinWindow(pin, false);
    ZorLogCapture log;
    QVERIFY(zorWaitFor([pin] { return pin->isSourceSaved(); }, 20000, "the source saved"));
    QVERIFY(linesFound(pin));
    hoverOverFirstLine(pin);
    QVERIFY(zorWaitFor([pin] { return !pin->isTextUnread() && !pin->isReadingText(); }, 60000, "all text read"));
    const QStringList made = log.lines().filter(QStringLiteral("OCR object created"));
    QVERIFY2(made.size() >= 3, qPrintable(made.join('\n')));
    const QString engineBytes = QStringLiteral("imageBytes: %1 ").arg(qint64(picture.width()) * picture.height() * 3);
    for (const QString &line : made)
        QVERIFY2(line.contains(engineBytes), qPrintable(QStringLiteral("not in the engine's format: ") + line));
    const QImage first = pin->recognitionPicture();
    QCOMPARE(pin->recognitionPicture().constBits(), first.constBits());
    QCOMPARE(first.format(), QImage::Format_RGB888);
    QCOMPARE(first.size(), picture.size());
    QVERIFY(zorWaitFor([pin] { return !pin->holdsRecognitionPicture(); },
                       4 * PinWindowPixmap::kRecognitionPictureKeptMs, "the picture let go"));
}

void TestPinOcr::samePictureIsReadOnce()
{
    const QPixmap picture = linesPicture(2, QStringLiteral("Once"));
    ZorLogCapture capture;
    auto pinOf = [&picture] {
        auto *pin = PinWindowPixmap::fromQPixmap(picture, nullptr);
        PinWindowManager::manager()->registerPinWindow(pin, false);
        return pin;
    };
    PinWindowPixmap *first = pinOf();
    PinWindowPixmap *second = pinOf();
    QVERIFY(recognised(first));
    QVERIFY(recognised(second));
    const QString text = first->textLayer()->getAllText(ZorOcr::Auto);
    QVERIFY(text.contains(QStringLiteral("Once line 2")));
    QCOMPARE(second->textLayer()->getAllText(ZorOcr::Auto), text);
    first->closePinNoConfirm();
    second->closePinNoConfirm();
    // Pinned again once the first pins have gone.
    PinWindowPixmap *again = pinOf();
    QVERIFY(recognised(again));
    QCOMPARE(again->textLayer()->getAllText(ZorOcr::Auto), text);
    // The background found the lines once (mode 1: the lines alone); each
    // pin read them on first use.
    const QStringList found = capture.lines().filter(QStringLiteral("OCR task started")).filter(QStringLiteral("mode: 1 "));
    QCOMPARE(found.filter(QStringLiteral("background: true")).size(), 1);
}

void TestPinOcr::pictureWithoutText()
{
    QPixmap blank(300, 120);
    blank.fill(Qt::white);
    auto *pin = PinWindowPixmap::fromQPixmap(blank, nullptr);
    PinWindowManager::manager()->registerPinWindow(pin, false);
    QVERIFY(QTest::qWaitFor([pin] { return !pin->isRecognising(); }, zorTestCeiling(60000)));
    QCOMPARE(pin->getOcrState(), 3);
    QVERIFY(!pin->textLayer());
    QApplication::clipboard()->setText(QStringLiteral("old"));
    pin->copyOcrText();
    pin->setTextSelectable(true);
    QVERIFY(!pin->isRecognising());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("old"));
}

// The pin's saved picture file is gone (deleted by the user or a cleaner):
// recognition reads the picture the pin shows instead of nothing.
void TestPinOcr::missingPictureFileReadsThePictureOnScreen()
{
    const QPixmap picture = linesPicture(1, QStringLiteral("missing"));
    auto *pin = PinWindowPixmap::fromQPixmap(picture, nullptr);
    PinWindowManager::manager()->registerPinWindow(pin, false);
    QVERIFY(QTest::qWaitFor([pin] { return pin->isSourceSaved(); }, zorTestCeiling(20000)));
    QVERIFY(QTest::qWaitFor([pin] { return !pin->isRecognising(); }, zorTestCeiling(60000)));
    const QString png = pin->getSaveFilePath(QStringLiteral("png"));
    QVERIFY(QFile::remove(png));
    ZorLogCapture log;
    const QImage read = pin->sourceImageForRecognition();
    QCOMPARE(read.size(), picture.size());
    // The fallback is written down, so a report shows why a reading used the
    // picture on screen.
    QCOMPARE(log.count(QStringLiteral("[PinWindowPixmap::sourcePixmapForRecognition] Failed to load source image, "
                                      "fallback to current pixmap")),
             1);
    pin->detectText(getOcrLanguageInfo());
    QVERIFY(recognised(pin));
    QCOMPARE(squeezed(pin->textLayer()->getAllText(ZorOcr::Auto)), squeezed(QStringLiteral("missing line 1 of the page")));
}

void TestPinOcr::lateAnswerOfAReplacedRequestIsDropped()
{
    PinWindowPixmap *pin = recognisedPin();
    QVERIFY(recognised(pin));
    const QString before = pin->textLayer()->getAllText(ZorOcr::Auto);
    pin->detectText(getOcrLanguageInfo());
    QVERIFY(pin->isRecognising());
    // An answer queued by a request the pin has since replaced.
    ZorOcr::ZorOcrParams params;
    QPointer<ZorOcr::ZorOcrObject> stale = new ZorOcr::ZorOcrObject(QImage(), params, ZorOcr::DetLayoutRec, pin);
    QVERIFY(connect(stale, SIGNAL(sigZorOcrRecFinished()), pin, SLOT(onOcrFinish())));
    emit stale->sigZorOcrRecFinished();
    QVERIFY(pin->isRecognising());
    QCOMPARE(pin->getOcrState(), 1);
    ZOR_TRY_VERIFY(stale.isNull());
    QVERIFY(recognised(pin));
    QCOMPARE(pin->textLayer()->getAllText(ZorOcr::Auto), before);
}

void TestPinOcr::ratioTwoBoxesAreHalved()
{
    PinWindowPixmap *single = recognisedPin();
    QVERIFY(recognised(single));
    auto *doubled = PinWindowPixmap::fromQPixmap(textPicture(2.0), nullptr);
    PinWindowManager::manager()->registerPinWindow(doubled, false);
    QVERIFY(recognised(doubled));
    const QRectF one = single->ocrResult().blocks.first().boundingRect();
    const QRectF two = doubled->ocrResult().blocks.first().boundingRect();
    // The same text drawn twice as large lies in the same logical place.
    QVERIFY2(qAbs(one.center().x() - two.center().x()) < 6 && qAbs(one.center().y() - two.center().y()) < 6,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4")
                            .arg(one.center().x()).arg(one.center().y()).arg(two.center().x()).arg(two.center().y())));
    QVERIFY(two.right() <= 600);
}

void TestPinOcr::hideReasons_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("selectableInThumbnail");
    QTest::newRow("text selection off") << QString::fromLatin1(PinWindowPixmap::kHideOcrLayerManual) << false;
    QTest::newRow("annotation mode") << QString::fromLatin1(PinWindowPixmap::kHideOcrLayerMark) << false;
    QTest::newRow("thumbnail mode") << QString::fromLatin1(PinWindowPixmap::kHideOcrLayerRoiMode) << false;
    QTest::newRow("thumbnail mode, text selectable there") << QString() << true;
    QTest::newRow("thumbnail by a drawn region") << QString::fromLatin1(PinWindowPixmap::kHideOcrLayerRoiMode) << false;
}

void TestPinOcr::hideReasons()
{
    QFETCH(QString, reason);
    QFETCH(bool, selectableInThumbnail);
    const bool drawn = QByteArray(QTest::currentDataTag()).contains("drawn");
    gSet.pinTextSelectableInRoiMode = selectableInThumbnail;
    PinWindowPixmap *pin = recognisedPin();
    QVERIFY(recognised(pin));
    auto apply = [pin, reason, drawn](bool on) {
        if (reason == QLatin1String(PinWindowPixmap::kHideOcrLayerManual)) {
            pin->setTextSelectable(!on);
        } else if (reason == QLatin1String(PinWindowPixmap::kHideOcrLayerMark)) {
            pin->setMarkEnable(on);
        } else if (on && drawn) {
            // A right drag draws the region the thumbnail shows.
            const QPoint from = pin->getContentRect().topLeft() + QPoint(10, 10);
            drag(pin, from, from + QPoint(120, 60), Qt::RightButton);
            QVERIFY(pin->isDisplayRoiMode());
        } else {
            pin->setDisplayMode(on ? 1 : 0, pin->geometry().center());
        }
    };
    apply(true);
    gSet.pinTextSelectableInRoiMode = false;
    if (reason.isEmpty()) {
        QVERIFY(pin->isDisplayRoiMode());
        QVERIFY(pin->hideOcrLayerReasons().isEmpty());
        QVERIFY(pin->textLayer()->GraphicItem()->isVisible());
        return;
    }
    QCOMPARE(pin->hideOcrLayerReasons(), QStringList{reason});
    QVERIFY(!pin->textLayer()->GraphicItem()->isVisible());
    QVERIFY(!pin->selectAllText());
    // A second reason keeps it hidden when the first one goes.
    pin->addHideOcrLayerReason(QStringLiteral("other"), true);
    apply(false);
    QVERIFY(!pin->textLayer()->GraphicItem()->isVisible());
    pin->addHideOcrLayerReason(QStringLiteral("other"), false);
    QVERIFY(pin->textLayer()->GraphicItem()->isVisible());
    QVERIFY(pin->selectAllText());
}

void TestPinOcr::restartKeepsTheStoredResult_data()
{
    QTest::addColumn<QString>("languageAfterRestart");
    QTest::addColumn<bool>("corrupt");
    QTest::addColumn<bool>("recognisesAgain");
    QTest::newRow("same language") << QStringLiteral("en-us") << false << false;
    QTest::newRow("another language") << QStringLiteral("zh-cn") << false << true;
    QTest::newRow("unreadable result") << QStringLiteral("en-us") << true << true;
}

void TestPinOcr::restartKeepsTheStoredResult()
{
    QFETCH(QString, languageAfterRestart);
    QFETCH(bool, corrupt);
    QFETCH(bool, recognisesAgain);
    PinWindowPixmap *pin = recognisedPin();
    QVERIFY(recognised(pin));
    const QJsonObject marks = markFirstWord(pin);
    QVERIFY(!marks.isEmpty());
    saveArtifact(pin, QStringLiteral("pin-kinds-ocr-highlights.png"));
    if (corrupt)
        pin->windowData().setJsonObject(QString::fromLatin1(PinWindowPixmap::kOcrTextJson),
                                        QJsonObject{{QStringLiteral("blocks"), QStringLiteral("broken")}});
    gSet.systemOcrLanguage = languageAfterRestart;
    PinWindowPixmap *restored = restartWithTheStoredPin();
    QVERIFY(restored);
    QCOMPARE(restored->isRecognising(), recognisesAgain);
    if (recognisesAgain) {
        QVERIFY(recognised(restored));
        QVERIFY(restored->getOcrTextHighlightData().isEmpty());
        return;
    }
    QCOMPARE(restored->getOcrState(), 2);
    QVERIFY(restored->textLayer()->GraphicItem()->isVisible());
    QCOMPARE(restored->getOcrTextHighlightData(), marks);
    QCOMPARE(restored->textLayer()->exportHighlightData(), marks);
    QCOMPARE(squeezed(restored->textLayer()->getAllText(ZorOcr::Auto)), squeezed(kLine));
}

// The pin keeps its read text once: the stored document (text, positions,
// marks) is made from it when the pin's data is written, and a restored
// pin lets go of the document it read.
void TestPinOcr::readTextIsHeldOnce()
{
    const QString key = QString::fromLatin1(PinWindowPixmap::kOcrTextJson);
    PinWindowPixmap *pin = recognisedPin();
    QVERIFY(recognised(pin));
    const QJsonObject marks = markFirstWord(pin);
    QVERIFY(!marks.isEmpty());
    QVERIFY2(!pin->windowData().values().contains(key), "the read text is held a second time as a JSON document");
    QVERIFY(pin->windowData().contains(key));

    QTemporaryDir folder;
    const QString meta = folder.filePath(QStringLiteral("pin.meta"));
    QFile file(meta);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(pin->windowData().toBytes()) > 0);
    file.close();
    PinWindowData read;
    QVERIFY(read.load(meta));
    QJsonObject expected = pin->ocrResult().toJson();
    expected.insert(QStringLiteral("highlightData"), marks);
    QCOMPARE(read.getJsonObject(key), expected);
    QVERIFY(read.values().value(key).canConvert<ImageBorderParams>());

    PinWindowPixmap *restored = restartWithTheStoredPin();
    QVERIFY(restored);
    QCOMPARE(restored->getOcrState(), 2);
    QVERIFY2(!restored->windowData().values().contains(key), "the restored pin keeps the document it read");
    QCOMPARE(restored->windowData().getJsonObject(key), expected);
}

// A highlighted word over a picture of that ratio, in the theme.
void TestPinOcr::highlightRenders()
{
    QFETCH(int, theme);
    QFETCH(double, ratio);
    applyRenderTheme(theme);
    PinWindowPixmap *pin = textPinAt(ratio);
    QVERIFY(recognised(pin));
    OcrTextLayerItem *layer = pin->textLayer()->recognitionItem();
    const QColor mark(0xff, 0xd0, 0x40);
    layer->blockItems().first()->lineItems().first()->setHighlight(0, 4, HighlightMask, mark);
    layer->highlightDataChangedCallback();
    QVERIFY(!pin->getOcrTextHighlightData().isEmpty());
    const QImage image = renderLayer(pin, ratio);
    QVERIFY(saveRenderArtifact(image, "pin-kinds-ocr-highlights-" + renderSuffix(ratio) + ".png"));
    QCOMPARE(image.size(), QSize(600, 120) * ratio);
    // The mark tints the word's box: yellow with the text still dark in it.
    int tinted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() / 2; ++x) {
            const QColor c = image.pixelColor(x, y);
            tinted += c.red() > 200 && c.green() > 150 && c.blue() < 150 ? 1 : 0;
        }
    QVERIFY2(tinted > 100 * ratio * ratio, qPrintable(QString::number(tinted)));
}

void TestPinOcr::bubbleMenuCloseQuestion_data()
{
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("dontAskAgain");
    QTest::newRow("continue to show") << false << false;
    QTest::newRow("don't show again") << true << false;
    QTest::newRow("continue, don't ask again") << false << true;
}

void TestPinOcr::bubbleMenuCloseQuestion()
{
    QFETCH(bool, stop);
    QFETCH(bool, dontAskAgain);
    const QString menuKey = QStringLiteral("Pin.Image.ShowTextPopupMenu");
    const QString noAsk = QStringLiteral("BubbleMenu.CloseNoAsk");
    ConfStorage::instance()->set<bool>(menuKey, true);
    LocalStorage.remove(noAsk);
    PinWindowPixmap *pin = recognisedPin();
    QVERIFY(recognised(pin));
    bool asked = false;
    zorAnswerNextDialog([&](QDialog *dialog) {
        auto *box = qobject_cast<ZorMsgBox *>(dialog);
        asked = box != nullptr;
        if (!box)
            return;
        box->setNotAskAgainChecked(dontAskAgain);
        box->button(stop ? ZorMsgBox::Confirm : ZorMsgBox::Cancel)->click();
    });
    pin->textLayer()->recognitionItem()->bubbleMenuCloseButtonClickedCallback();
    ZOR_TRY_VERIFY(asked);
    QCOMPARE(ConfStorage::instance()->get<bool>(menuKey), !stop);
    QCOMPARE(gSet.pinImageShowTextPopupMenu, !stop);
    QCOMPARE(LocalStorage.contains(noAsk), dontAskAgain);
    if (!dontAskAgain)
        return;
    // Not asked again: no box comes within the answerer's time limit.
    asked = false;
    zorAnswerNextDialog([&](QDialog *) { asked = true; }, 500);
    pin->textLayer()->recognitionItem()->bubbleMenuCloseButtonClickedCallback();
    zorTestPause(700);
    QVERIFY(!asked);
}

void TestPinOcr::dragPicture_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("maxSize");
    QTest::newRow("short word") << QStringLiteral("abc") << 1.0 << QSize(500, 300);
    QTest::newRow("long line") << QString(400, QLatin1Char('w')) << 1.0 << QSize(500, 300);
    QTest::newRow("many lines") << QStringLiteral("a selected line\n\n").repeated(20) << 1.0 << QSize(500, 300);
    QTest::newRow("ratio 2") << QStringLiteral("line\n").repeated(40) << 2.0 << QSize(1000, 600);
}

void TestPinOcr::dragPicture()
{
    QFETCH(QString, text);
    QFETCH(double, ratio);
    QFETCH(QSize, maxSize);
    const QString family = QStringLiteral("DejaVu Sans");
    const QPixmap picture = ZorFloatTextLayerItem::dragPicture(text, ratio, family);
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
        QString name = QStringLiteral("pin-kinds-ocr-drag-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()));
        picture.save(QDir(folder).filePath(name.replace(QLatin1Char(' '), QLatin1Char('-'))));
    }
    QVERIFY(picture.width() <= maxSize.width());
    QVERIFY(picture.height() <= maxSize.height());
    QFont font(family);
    font.setPixelSize(int(16 * ratio));
    const QFontMetrics metrics(font);
    const int padding = int(10 * ratio);
    if (!text.contains(QLatin1Char('\n')) && metrics.horizontalAdvance(text) < 400)
        QCOMPARE(picture.size(), metrics.size(0, text) + QSize(2 * padding, 2 * padding));
    // Cut text fills the card to within a line or a character of its limit.
    if (text.count(QLatin1Char('\n')) > 20)
        QVERIFY(picture.height() > maxSize.height() - 2 * metrics.height());
    if (!text.contains(QLatin1Char('\n')) && text.size() > 300)
        QVERIFY(picture.width() > maxSize.width() - 2 * metrics.horizontalAdvance(QLatin1Char('w')));
}

PIN_TEST_MAIN(TestPinOcr)
#include "test_pinocr.moc"
