// Translation of picture pins against a translation service stub on
// 127.0.0.1 that really reads the sent picture and paints the translation
// into it: the translated picture in place of the pin's picture with the
// translated text over it, the stored blocks and file, asking again, a new
// language, errors and empty answers, a write cut off mid-way, the size
// limits, the restore after a restart and the translation window's cached
// result. Renders pin-kinds-translate-*.png.
#include "pindatabase.h"
#include "pinhooks.h"
#include "pintesthome.h"
#include "pintestinput.h"
#include "zorformularecdialog.h"
#include "pinwindowmanager.h"
#include "pinwindowpixmap.h"
#include "zordialoganswer.h"
#include "zormsgbox.h"
#include "zorfakejwtprovider.h"
#include "zorfileutils.h"
#include "zorfloattextlayeritem.h"
#include "zorsettings.h"
#include "zorstreamtypes.h"
#include "zorstyletheme.h"
#include "zortesthttpserver.h"
#include "zortranslatedialog.h"
#include "zortranslatelanguage.h"
#include "ocrlanguageconfig.h"
#include "scaleopacityindicateitem.h"
#include "zortesttime.h"

#include <zornetwork.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPainter>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

const QString kLine = QStringLiteral("Hello Zorbel 2026");
const QString kTranslated = QStringLiteral("Hallo Zorbel 2026");
constexpr int kWidth = 600;
constexpr int kHeight = 120;

QFont lineFont(double ratio)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(40 * ratio));
    return font;
}

// A line of text as a text window shows it, in the theme's colours.
QPixmap textPicture(double ratio, bool dark)
{
    const QSize size(int(kWidth * ratio), int(kHeight * ratio));
    QImage image(size, QImage::Format_RGB32);
    image.fill(dark ? QColor(0x27, 0x27, 0x27) : Qt::white);
    QPainter painter(&image);
    painter.setFont(lineFont(ratio));
    painter.setPen(dark ? Qt::white : Qt::black);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, kLine);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The service: the line's box in the sent picture is painted over in the
// picture's own background and the translation written there.
QByteArray translatedAnswer(const QByteArray &requestBody, bool withBlocks)
{
    const QJsonObject request = QJsonDocument::fromJson(requestBody).object();
    QImage image = QImage::fromData(QByteArray::fromBase64(request.value("content").toString().toLatin1()));
    const double ratio = double(image.height()) / kHeight;
    const QFontMetrics metrics(lineFont(ratio));
    QRect box = metrics.boundingRect(kLine);
    box.moveCenter(image.rect().center());
    const QColor background = image.pixelColor(2, 2);
    QPainter painter(&image);
    // The block a service reports is the region it painted over: the source
    // line and the translation's ink, which, drawn centred by its advance,
    // may reach a pixel or two past the line's box.
    const QPoint origin((image.width() - metrics.horizontalAdvance(kTranslated)) / 2,
                        (image.height() - metrics.height()) / 2 + metrics.ascent());
    box = (box | metrics.boundingRect(kTranslated).translated(origin)).adjusted(-4, -4, 4, 4);
    painter.fillRect(box, background);
    painter.setFont(lineFont(ratio));
    painter.setPen(background.lightness() > 128 ? QColor(0xc0, 0x20, 0x20) : QColor(0xff, 0xa0, 0x60));
    painter.drawText(image.rect(), Qt::AlignCenter, kTranslated);
    painter.end();
    QJsonArray texts;
    if (withBlocks) {
        const QString pos = QStringLiteral("%1,%2;%3,%2;%3,%4;%1,%4")
                                .arg(box.left())
                                .arg(box.top())
                                .arg(box.right())
                                .arg(box.bottom());
        texts.append(QJsonObject{{"pos", pos}, {"source", kLine}, {"target", kTranslated}});
    }
    return QJsonDocument(QJsonObject{{"renderImage", QString::fromLatin1(png(image).toBase64())},
                                     {"translateTexts", texts}})
        .toJson();
}

PinWindowManager *startManager()
{
    auto *manager = new PinWindowManager;
    PinWindowRoute::registerInstance(manager);
    return manager;
}

PinWindowPixmap *newPin(const QPixmap &picture)
{
    auto *pin = PinWindowPixmap::fromQPixmap(picture, nullptr);
    PinWindowManager::manager()->registerPinWindow(pin, false);
    return pin;
}

bool translated(PinWindowPixmap *pin)
{
    return QTest::qWaitFor([pin] { return pin->getTranslateState() != 1; }, zorTestCeiling(20000));
}

QString translationFile(PinWindowPixmap *pin)
{
    return pin->getSaveFilePath(QStringLiteral("translate"));
}

void saveRender(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    QVERIFY(image.save(QDir(folder).filePath(name)));
}

QList<ZorTranslateDialog *> translationWindows()
{
    QList<ZorTranslateDialog *> windows;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<ZorTranslateDialog *>(top))
            windows << dialog;
    }
    return windows;
}

// Lowers the file size limit of this process while it lives: a write past
// it stops short, as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit lowered = m_before;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_before); }

private:
    rlimit m_before{};
};

} // namespace

class TestPinTrans : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void imageToImage_data();
    void imageToImage();
    void askingAgainSendsNothing();
    void newLanguageDropsTheOldTranslationFirst();
    void failedAndEmptyAnswers_data();
    void failedAndEmptyAnswers();
    void writeCutOffLeavesNoFile();
    void sizeLimits_data();
    void sizeLimits();
    void restartKeepsTheTranslation_data();
    void restartKeepsTheTranslation();
    void damagedTranslationKeepsThePin();
    void imageToTextWindowAndItsCachedResult();
    void routeTranslatesAPin();
    void menuEntries();
    void formulaRecognitionOpensItsWindow();

private:
    int imageRequests() const;

    ZorTestHttpServer m_server;
    bool m_withBlocks = true;
    int m_status = 200;
    QList<int> m_features;
};

void TestPinTrans::initTestCase()
{
    initQVariantUtils();
    InitConfManage();
    QVERIFY(m_server.listen());
    m_server.setHandler([this](const ZorTestHttpRequest &request) {
        if (m_status != 200)
            return ZorTestHttpResponse::json(R"({"message": "busy"})", m_status);
        return ZorTestHttpResponse::json(translatedAnswer(request.body, m_withBlocks));
    });
    ZorNetwork *network = ZorNetwork::instance();
    network->registerFetchJWTInterface([](QObject *parent) { return new ZorFakeJwtProvider(parent); });
    network->registerEndpoint(QStringLiteral("TranslateImage"),
                              {m_server.url(QStringLiteral("/api2/tr/translate/image")), true, {}, {}});
    network->registerEndpoint(QStringLiteral("TranslateImageAI"),
                              {m_server.url(QStringLiteral("/api2/ai/translate/image")), true, {}, {}});
    ZorOcr::LanguageConfigParams params;
    params.buildInModelPath = QStringLiteral(ZOR_OCR_MODEL_DIR);
    params.downloadModelPath = QDir::home().filePath(QStringLiteral("OcrModel"));
    params.langPackDownloadUrl = QStringList{QStringLiteral("http://127.0.0.1:9/ZorOcrBin/")};
    qApp->setProperty("AppLanguage", QStringLiteral("en-us"));
    ZorOcr::LanguageConfig::Init(params, QStringLiteral("follow_software,en-us,zh-cn"));
    ZorOcr::LanguageConfig::getInstance()->setDefaultLanguage(QStringLiteral("en-us"));
    pinHooks().featureUsed = [this](int feature) { m_features << feature; };
    setTranslateLanguageList(defaultTranslateLanguageCodes());
}

void TestPinTrans::init()
{
    gSet.pinDefalutTextSelectable = false;
    gSet.systemOcrLanguage = QStringLiteral("en-us");
    gSet.systemTranslationMode = 2;
    gSet.systemTranslateLanguage = QStringLiteral("de-de");
    gSet.systemTranslateKey.clear();
    gSet.pinPosition = 2;
    m_withBlocks = true;
    m_status = 200;
    m_features.clear();
    m_server.clearRequests();
    ZorStyleTheme::instance()->themeMode = ZorStyleTheme::Light;
    startManager();
}

void TestPinTrans::cleanup()
{
    for (ZorTranslateDialog *window : translationWindows())
        delete window;
    PinWindowRoute::release();
    PinDataQuery::release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QFile::remove(getPinWindowDatabaseFilePath());
    QDir data(getAppDataPath(DataDir));
    for (const QString &name : data.entryList(QDir::Files))
        data.remove(name);
}

int TestPinTrans::imageRequests() const
{
    int count = 0;
    for (const ZorTestHttpRequest &request : m_server.requests())
        count += request.path() == "/api2/tr/translate/image";
    return count;
}

void TestPinTrans::imageToImage_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("dark");
    QTest::newRow("light-r1") << 1.0 << false;
    QTest::newRow("dark-r1") << 1.0 << true;
    QTest::newRow("light-r2") << 2.0 << false;
    QTest::newRow("dark-r2") << 2.0 << true;
}

void TestPinTrans::imageToImage()
{
    QFETCH(double, ratio);
    QFETCH(bool, dark);
    ZorStyleTheme::instance()->themeMode = dark ? ZorStyleTheme::Dark : ZorStyleTheme::Light;
    PinWindowPixmap *pin = newPin(textPicture(ratio, dark));
    const QImage before = pin->displayedPixmap().toImage();
    QCOMPARE(pin->getTranslateState(), 0);
    QVERIFY(!pin->isTranslateState());

    pin->translate(true);
    QCOMPARE(pin->getTranslateState(), 1);
    QVERIFY(pin->isTranslateState());
    QVERIFY(translated(pin));
    QCOMPARE(imageRequests(), 1);
    const QJsonObject sent = QJsonDocument::fromJson(m_server.requests().first().body).object();
    QCOMPARE(sent.value("to").toString(), QStringLiteral("de-de"));
    QCOMPARE(sent.value("from").toString(), QStringLiteral("auto"));

    QCOMPARE(pin->getTranslateState(), 2);
    QVERIFY(QFileInfo(translationFile(pin)).size() > 0);
    QCOMPARE(m_features, QList<int>{PinWindowPixmap::kImageTranslationFeature});
    // The translated picture, at the picture's size and ratio, in its place.
    const QImage shown = pin->displayedPixmap().toImage();
    QCOMPARE(shown.size(), before.size());
    QCOMPARE(pin->displayedPixmap().devicePixelRatio(), ratio);
    QVERIFY(shown != before);
    // Its blocks in the pin's logical pixels, stored and laid over it.
    const QJsonObject stored = pin->windowData().getJsonObject(QString::fromLatin1(PinWindowPixmap::kTranslateJson));
    QCOMPARE(stored.value("lang").toString(), QStringLiteral("de-de"));
    QCOMPARE(stored.value("coordinateSpace").toString(), QStringLiteral("logical"));
    QCOMPARE(stored.value("blocks").toArray().size(), 1);
    ZorFloatTextLayerItem *layer = pin->textLayer();
    QVERIFY(layer);
    QVERIFY(!layer->isRecognitionLayer());
    QVERIFY(layer->GraphicItem()->isVisible());
    QCOMPARE(layer->getAllText(ZorOcr::Auto), kTranslated);
    const QRectF box = layer->GraphicItem()->childrenBoundingRect();
    QVERIFY2(box.right() <= kWidth && box.bottom() <= kHeight && box.center().x() > kWidth / 2 - 20
                 && box.center().x() < kWidth / 2 + 20,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
    QVERIFY(pin->actionTranslate()->isChecked());

    QVERIFY(pin->selectAllText());
    const QImage render = [pin] {
        pin->show();
        if (!QTest::qWaitForWindowExposed(pin))
            qWarning() << "the pin was not exposed";
        // After the "Translating..." tip has gone.
        if (!QTest::qWaitFor([pin] { return !pin->indicator() || !pin->indicator()->isVisible(); },
                             zorTestCeiling(kZorTestWaitMs)))
            qWarning() << "the tip stayed";
        return pin->view()->grab().toImage();
    }();
    saveRender(render, QStringLiteral("pin-kinds-translate-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));

    pin->translate(false);
    QVERIFY(!pin->isTranslateState());
    QCOMPARE(pin->displayedPixmap().toImage(), before);
    QVERIFY(!pin->actionTranslate()->isChecked());
    QVERIFY(!pin->textLayer() || pin->textLayer()->isRecognitionLayer());
}

void TestPinTrans::askingAgainSendsNothing()
{
    PinWindowPixmap *pin = newPin(textPicture(1, false));
    pin->translate(true);
    QVERIFY(translated(pin));
    pin->translate(false);
    // The language used last, even after the setting changed.
    gSet.systemTranslateLanguage = QStringLiteral("fr-fr");
    pin->translate(true);
    QCOMPARE(pin->getTranslateState(), 2);
    QVERIFY(pin->isTranslateState());
    QCOMPARE(pin->textLayer()->getAllText(ZorOcr::Auto), kTranslated);
    pin->translateTo(QStringLiteral("de-de"));
    // A pause: no second picture goes out.
    zorTestPause(200);
    QCOMPARE(imageRequests(), 1);
}

void TestPinTrans::newLanguageDropsTheOldTranslationFirst()
{
    PinWindowPixmap *pin = newPin(textPicture(1, false));
    pin->translate(true);
    QVERIFY(translated(pin));
    const QString file = translationFile(pin);
    QVERIFY(QFileInfo::exists(file));
    m_status = 503;
    pin->translateTo(QStringLiteral("fr-fr"));
    // Gone before the answer: a failed request leaves no stale translation.
    QCOMPARE(pin->getTranslateState(), 1);
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!pin->windowData().contains(QString::fromLatin1(PinWindowPixmap::kTranslateJson)));
    QVERIFY(translated(pin));
    QCOMPARE(imageRequests(), 2);
    QCOMPARE(QJsonDocument::fromJson(m_server.requests().last().body).object().value("to").toString(),
             QStringLiteral("fr-fr"));
    QCOMPARE(pin->getTranslateState(), 0);
    QVERIFY(!pin->isTranslateState());
    QVERIFY(!QFileInfo::exists(file));
}

void TestPinTrans::failedAndEmptyAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("withBlocks");
    QTest::addColumn<int>("state");
    QTest::newRow("service error") << 500 << true << 0;
    QTest::newRow("nothing to translate") << 200 << false << 3;
}

void TestPinTrans::failedAndEmptyAnswers()
{
    QFETCH(int, status);
    QFETCH(bool, withBlocks);
    QFETCH(int, state);
    m_status = status;
    m_withBlocks = withBlocks;
    PinWindowPixmap *pin = newPin(textPicture(1, false));
    const QImage before = pin->displayedPixmap().toImage();
    pin->translate(true);
    QVERIFY(translated(pin));
    QCOMPARE(pin->getTranslateState(), state);
    QVERIFY(!pin->isTranslateState());
    QVERIFY(!QFileInfo::exists(translationFile(pin)));
    QCOMPARE(pin->displayedPixmap().toImage(), before);
    QVERIFY(m_features.isEmpty());
    // Asking again: an error is asked again, an empty result is not.
    m_status = 200;
    m_withBlocks = true;
    pin->translate(true);
    if (state == 3) {
        QCOMPARE(pin->getTranslateState(), 3);
        QCOMPARE(imageRequests(), 1);
        return;
    }
    QVERIFY(translated(pin));
    QCOMPARE(pin->getTranslateState(), 2);
    QCOMPARE(imageRequests(), 2);
}

void TestPinTrans::writeCutOffLeavesNoFile()
{
    // A picture of noise: its PNG is far larger than the limit below.
    QImage noise(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y * 31) % 253, (x + y * 17) % 255));
    }
    PinWindowPixmap *pin = newPin(QPixmap::fromImage(noise));
    QVERIFY(QTest::qWaitFor([pin] { return pin->isSourceSaved(); }, zorTestCeiling(10000)));
    {
        const FileSizeLimit limit(64 * 1024);
        pin->translate(true);
        QVERIFY(translated(pin));
    }
    QVERIFY2(!QFileInfo::exists(translationFile(pin)),
             qPrintable(QStringLiteral("a torn file of %1 bytes").arg(QFileInfo(translationFile(pin)).size())));
    QCOMPARE(pin->getTranslateState(), 0);
    QVERIFY(!pin->isTranslateState());
    QVERIFY(m_features.isEmpty());
    // Nothing stale blocks the next try.
    pin->translate(true);
    QVERIFY(translated(pin));
    QCOMPARE(pin->getTranslateState(), 2);
    QVERIFY(QImage(translationFile(pin)).size() == noise.size());
}

void TestPinTrans::sizeLimits_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("image to image, 8000 wide") << 2 << QSize(8000, 30) << true;
    QTest::newRow("image to image, 8001 wide") << 2 << QSize(8001, 30) << false;
    QTest::newRow("image to image, 30001 high") << 2 << QSize(30, 30001) << false;
    QTest::newRow("image to text, 8000 wide") << 1 << QSize(8000, 30) << true;
    QTest::newRow("image to text, 8001 wide") << 1 << QSize(8001, 30) << false;
    QTest::newRow("image to text, 30000 high") << 1 << QSize(30, 30000) << true;
}

void TestPinTrans::sizeLimits()
{
    QFETCH(int, mode);
    QFETCH(QSize, size);
    QFETCH(bool, accepted);
    gSet.systemTranslationMode = mode;
    QPixmap picture(size);
    picture.fill(Qt::white);
    PinWindowPixmap *pin = newPin(picture);
    bool warned = false;
    zorAnswerNextDialog([&warned](QDialog *dialog) {
        warned = qobject_cast<ZorMsgBox *>(dialog) != nullptr;
        dialog->reject();
    }, 2000);
    pin->translate(true);
    if (!accepted)
        ZOR_TRY_VERIFY(warned);
    if (mode == 2) {
        QVERIFY(translated(pin));
        QCOMPARE(imageRequests(), accepted ? 1 : 0);
    } else if (accepted) {
        ZOR_TRY_COMPARE(translationWindows().size(), 1);
    } else {
        QCOMPARE(translationWindows().size(), 0);
    }
    QCOMPARE(warned, !accepted);
}

void TestPinTrans::restartKeepsTheTranslation_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("olderStore");
    QTest::newRow("r1") << 1.0 << false;
    QTest::newRow("r2") << 2.0 << false;
    QTest::newRow("r2, stored before logical corners") << 2.0 << true;
}

void TestPinTrans::restartKeepsTheTranslation()
{
    QFETCH(double, ratio);
    QFETCH(bool, olderStore);
    PinWindowPixmap *pin = newPin(textPicture(ratio, false));
    pin->translate(true);
    QVERIFY(translated(pin));
    const QImage shown = pin->displayedPixmap().toImage();
    const QJsonObject stored = pin->windowData().getJsonObject(QString::fromLatin1(PinWindowPixmap::kTranslateJson));
    const QRectF box = pin->textLayer()->GraphicItem()->childrenBoundingRect();
    if (olderStore) {
        // Corners in pixels of the sent picture, without "coordinateSpace".
        TranslateBlockList older = pin->translateResult();
        older.isLogical = false;
        for (TranslateBlock &block : older.blocks) {
            for (QPoint &point : block.points)
                point *= 2;
        }
        pin->windowData().setJsonObject(QString::fromLatin1(PinWindowPixmap::kTranslateJson), older.toJson().object());
    }
    PinWindowRoute::release();
    PinDataQuery::release();
    m_server.clearRequests();

    PinWindowManager *manager = startManager();
    manager->initPinWindow();
    QCOMPARE(manager->pinWindows().size(), 1);
    auto *restored = qobject_cast<PinWindowPixmap *>(manager->pinWindows().first());
    QVERIFY(restored);
    QVERIFY(restored->isTranslateState());
    QCOMPARE(restored->getTranslateState(), 2);
    QCOMPARE(restored->displayedPixmap().toImage(), shown);
    QVERIFY(restored->textLayer());
    QVERIFY(!restored->textLayer()->isRecognitionLayer());
    QCOMPARE(restored->textLayer()->getAllText(ZorOcr::Auto), kTranslated);
    QCOMPARE(restored->textLayer()->GraphicItem()->childrenBoundingRect(), box);
    QCOMPARE(restored->windowData().getJsonObject(QString::fromLatin1(PinWindowPixmap::kTranslateJson)), stored);
    QCOMPARE(imageRequests(), 0);
}

// A pin shown translated whose translated picture no longer decodes stays
// closed with its files, the source picture among them.
void TestPinTrans::damagedTranslationKeepsThePin()
{
    PinWindowPixmap *pin = newPin(textPicture(1.0, false));
    pin->translate(true);
    QVERIFY(translated(pin));
    QStringList files{translationFile(pin)};
    for (const QString &ext : {QStringLiteral("png"), QStringLiteral("meta")})
        files << pin->getSaveFilePath(ext);
    QVERIFY(QTest::qWaitFor([pin] { return pin->isSourceSaved(); }, zorTestCeiling(10000)));
    PinWindowRoute::release();
    PinDataQuery::release();
    QFile damaged(files.first());
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(QByteArray(2048, '\x5a'));
    damaged.close();

    PinWindowManager *manager = startManager();
    manager->initPinWindow();
    QVERIFY(manager->pinWindows().isEmpty());
    for (const QString &path : files)
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    QSqlQuery closed = PinDataQuery::query();
    QVERIFY(closed.exec(QStringLiteral("SELECT COUNT(*) FROM PinItem WHERE pinOnScreen = 0")) && closed.next());
    QCOMPARE(closed.value(0).toInt(), 1);
}

void TestPinTrans::imageToTextWindowAndItsCachedResult()
{
    gSet.systemTranslationMode = 1;
    gSet.systemEnableFallbackLanguage = true;
    gSet.systemFallbackLanguage = QStringLiteral("follow_software");
    PinWindowPixmap *pin = newPin(textPicture(1, false));
    pin->translate(true);
    QCOMPARE(translationWindows().size(), 1);
    ZorTranslateDialog *first = translationWindows().first();
    QVERIFY(first->isImageMode());
    QCOMPARE(first->targetLanguage(), QStringLiteral("de-de"));
    QCOMPARE(first->fallbackLanguage(), QStringLiteral("en-us"));
    QVERIFY(first->page() != ZorTranslateDialog::Page::Content);
    // Nothing of the pin changes in this mode.
    QVERIFY(!pin->isTranslateState());
    QCOMPARE(pin->getTranslateState(), 0);

    // The window's answer is kept with the pin.
    const QJsonArray blocks{QJsonObject{{"id", "0"},
                                        {"type", "text"},
                                        {"text", kLine},
                                        {"sourceText", kLine},
                                        {"translatedText", kTranslated},
                                        {"status", "ok"}}};
    const QJsonObject result{{"version", "v3"},  {"srcLang", "en-us"},        {"dstLang", "de-de"},
                             {"blocks", blocks}, {"sourceText", kLine},       {"translatedText", kTranslated}};
    emit first->sigTranslateFinished(result);
    QCOMPARE(pin->imageToTextResult(), result);
    delete first;

    // The same language opens on that result and sends nothing.
    m_server.clearRequests();
    pin->translate(true);
    QCOMPARE(translationWindows().size(), 1);
    ZorTranslateDialog *cached = translationWindows().first();
    QCOMPARE(cached->page(), ZorTranslateDialog::Page::Content);
    QCOMPARE(cached->translationJson().value("translatedText").toString(), kTranslated);
    // A pause: nothing goes to the server.
    zorTestPause(200);
    QVERIFY(m_server.requests().isEmpty());
    // A language picked in the window's target box serves this window only;
    // one made the default there becomes the setting (the pin binds it).
    auto *target = cached->findChild<QComboBox *>(QStringLiteral("targetLanguageComboBox"));
    QVERIFY(target);
    target->setCurrentIndex(target->findData(QStringLiteral("ja-jp")));
    QCOMPARE(gSet.systemTranslateLanguage, QStringLiteral("de-de"));
    emit cached->sigTargetLanguageChanged(QStringLiteral("ja-jp"));
    QCOMPARE(gSet.systemTranslateLanguage, QStringLiteral("ja-jp"));
    delete cached;

    // Another language, from "Translate to", starts from the bare picture
    // and without the fallback language.
    pin->translateImageToTextLanguage(QStringLiteral("fr-fr"));
    QCOMPARE(translationWindows().size(), 1);
    ZorTranslateDialog *other = translationWindows().first();
    QVERIFY(other->page() != ZorTranslateDialog::Page::Content);
    QCOMPARE(other->targetLanguage(), QStringLiteral("fr-fr"));
    QVERIFY(other->fallbackLanguage().isEmpty());
    gSet.systemEnableFallbackLanguage = false;
}

void TestPinTrans::routeTranslatesAPin()
{
    // The capture's "Image to Image" pins, then asks the manager.
    QMimeData mime;
    mime.setImageData(textPicture(1, false).toImage());
    QWidget *made = PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime);
    auto *pin = qobject_cast<PinWindowPixmap *>(made);
    QVERIFY(pin);
    PinWindowRoute::instance()->translate(pin, true);
    QVERIFY(translated(pin));
    QCOMPARE(pin->getTranslateState(), 2);
    QVERIFY(pin->isTranslateState());
    PinWindowRoute::instance()->translate(pin, false);
    QVERIFY(!pin->isTranslateState());
}

void TestPinTrans::menuEntries()
{
    PinWindowPixmap *pin = newPin(textPicture(1, false));
    QStringList top;
    QStringList recognition;
    QString chosen;
    PinWindowMenu::setMenuRunnerForTests([&](QMenu *menu, const QPoint &) -> QAction * {
        top.clear();
        recognition.clear();
        for (QAction *action : menu->actions()) {
            top << action->text();
            if (action->text() == QLatin1String("Recognition")) {
                for (QAction *entry : action->menu()->actions())
                    recognition << entry->text();
            }
            if (!chosen.isEmpty() && action->menu() && action->text() == QLatin1String("Translate to")) {
                for (QAction *entry : action->menu()->actions()) {
                    if (entry->property("languageCode").toString() == chosen)
                        entry->trigger();
                }
            }
        }
        return nullptr;
    });
    const QPoint at = pin->getContentRect().center();
    auto openMenu = [pin, at] {
        sendMouse(pin, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        sendMouse(pin, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    };
    openMenu();
    QVERIFY(top.contains(QStringLiteral("Translate")));
    QVERIFY(top.indexOf(QStringLiteral("Recognition")) < top.indexOf(QStringLiteral("Translate")));
    QCOMPARE(top.indexOf(QStringLiteral("Translate to")), top.indexOf(QStringLiteral("Translate")) + 1);
    QVERIFY(recognition.contains(QStringLiteral("Formula Recognition")));
    QCOMPARE(recognition.indexOf(QStringLiteral("Formula Recognition")) + 1,
             recognition.indexOf(QStringLiteral("QR Code Recognition")));
    QVERIFY(!pin->actionTranslate()->isChecked());

    // "Translate to" in "Image to Image" translates into the chosen language.
    chosen = QStringLiteral("fr-fr");
    openMenu();
    QVERIFY(translated(pin));
    QCOMPARE(imageRequests(), 1);
    QCOMPARE(QJsonDocument::fromJson(m_server.requests().last().body).object().value("to").toString(), chosen);
    QCOMPARE(pin->translateResult().lang, chosen);
    chosen.clear();
    // The translated view has no recognition entries; the action is checked.
    openMenu();
    QVERIFY(!top.contains(QStringLiteral("Recognition")));
    QVERIFY(pin->actionTranslate()->isChecked());
    PinWindowMenu::setMenuRunnerForTests({});
}

void TestPinTrans::formulaRecognitionOpensItsWindow()
{
    PinWindowPixmap *pin = newPin(textPicture(1, false));
    pin->latexRecongnition();
    ZorFormulaRecDialog *window = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        window = window ? window : qobject_cast<ZorFormulaRecDialog *>(top);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    // Its request to close the source pin closes the pin.
    emit window->sigCloseSourcePinRequested();
    ZOR_TRY_VERIFY(!pin->isVisible());
    window->close();
}

PIN_TEST_MAIN(TestPinTrans)
#include "test_pintrans.moc"
