// The automatic mosaic item on a real scene: a detection run on the worker
// pool with fixed OCR text, the default selection and its undo step, clicks
// on the mask, stale runs, saving, and the picture of the overlay.

#include "annotationcanvas.h"
#include "automosaictestpicture.h"
#include "automosaicactions.h"
#include "automosaiccolors.h"
#include "automosaicgenerateditem.h"
#include "edititemautomosaic.h"
#include "markautomosaicconfig.h"
#include "sceneexport.h"
#include "scananimationitem.h"
#include "trigeredititemunredo.h"
#include "zorsettings.h"
#include "zorstreamtypes.h"
#include "zorstyletheme.h"
#include "zortesttime.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsPixmapItem>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTest>

using Type = ZorMosaicObjDet::Object::Type;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
const QRect kPhoneText(150, 220, 220, 30);
// The phone number, both avatars and the names beside them.
const QList<int> kDefaultSelection{Type::Phone, Type::Nickname, Type::Nickname, Type::Avatar, Type::Avatar};

QFont phoneFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    return font;
}

// A chat: two identical avatars with a name beside each, and a phone number.
QImage chatPicture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawAvatarPhoto(painter, QRect(20, 30, 48, 48));
    drawAvatarPhoto(painter, QRect(20, 120, 48, 48));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(80, 46), QStringLiteral("Alice"));
    painter.drawText(QPoint(80, 136), QStringLiteral("Alice"));
    painter.setFont(phoneFont());
    painter.drawText(kPhoneText, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tel 13812345678"));
    return image;
}

// What the OCR engine reports for the phone line, character by character.
QJsonDocument phoneText()
{
    const QString text = QStringLiteral("Tel 13812345678");
    const QFontMetricsF metrics(phoneFont());
    QJsonArray left, centre, right;
    for (int i = 0; i < text.size(); ++i) {
        const double l = metrics.horizontalAdvance(text.left(i));
        const double r = metrics.horizontalAdvance(text.left(i + 1));
        left.append(l);
        centre.append((l + r) / 2);
        right.append(r);
    }
    const double x = kPhoneText.x(), y = kPhoneText.y(), w = metrics.horizontalAdvance(text), h = kPhoneText.height();
    const QJsonArray box{QJsonArray{x, y}, QJsonArray{x + w, y}, QJsonArray{x + w, y + h}, QJsonArray{x, y + h}};
    const QJsonObject line{{"text", text}, {"box", box}, {"leftPos", left}, {"centerPos", centre}, {"rightPos", right}};
    return QJsonDocument(QJsonObject{{"blocks", QJsonArray{QJsonObject{{"box", box}, {"textLines", QJsonArray{line}}}}}});
}

struct ChatCanvas : AnnotationCanvas
{
    ChatCanvas() : AnnotationCanvas(TrigerGraphicEditManage::CanvasType::PinWindow)
    {
        const QPixmap pixmap = QPixmap::fromImage(chatPicture());
        scene->setProperty("SceneRect", QRectF(0, 0, kWidth, kHeight));
        scene->setSourcePixmap(pixmap);
        background = scene->addPixmap(pixmap);
        background->setZValue(-1);
    }
    QImage render(int flags)
    {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        scene->setPaintFlags(flags);
        QPainter painter(&image);
        scene->render(&painter, QRectF(0, 0, kWidth, kHeight), QRectF(0, 0, kWidth, kHeight));
        painter.end();
        scene->setPaintFlags(0);
        return image;
    }
    TrigerEditItemUnredo *unredo() const { return session->unredo(); }
    QGraphicsPixmapItem *background = nullptr;
};

QList<int> enabledKinds(const EditItemAutoMosaic *item)
{
    QList<int> kinds;
    for (int i = 0; i < item->states().size() && i < item->cachedObjects().size(); ++i) {
        if (item->states()[i].enabled)
            kinds.append(item->cachedObjects()[i].type);
    }
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

QRectF firstRectOf(const EditItemAutoMosaic *item, int kind)
{
    for (const auto &object : item->cachedObjects()) {
        if (object.type == kind)
            return object.rect;
    }
    return QRectF();
}

int generatedItems(const EditItemAutoMosaic *item)
{
    int count = 0;
    for (const AutoMosaicState &state : item->states())
        count += state.generatedItem ? 1 : 0;
    return count;
}

} // namespace

class TestAutoMosaicItem : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void detectionRun();
    void defaultSelectionOff();
    void setMosaicWithoutChange();
    void matching_data();
    void matching();
    void clickUndoRedo();
    void undoAutomaticSelection();
    void staleRunIgnored();
    void emptyPictureEndsRun();
    void resultReusedOnSameRect();
    void saveAndLoad();
    void rgbaColours_data();
    void rgbaColours();
    void maskColoursFollowTheTheme();
    void render();

private:
    EditItemAutoMosaic *detect(ChatCanvas &canvas);
};

void TestAutoMosaicItem::initTestCase()
{
    initQVariantUtils();
    TrigerGraphicEditManage::initConfig();
}

void TestAutoMosaicItem::init()
{
    gSet.markAutoProcessPrivacyMosaic = true;
    MarkAutoMosaicConfigApp.setMosaicMode(0);
    MarkAutoMosaicConfigApp.setMosaicStrength(5);
    MarkAutoMosaicConfigApp.setSyncEnabled(true);
    EditItemAutoMosaic::setTextSource([](const QImage &) { return phoneText(); });
}

void TestAutoMosaicItem::cleanup() { EditItemAutoMosaic::setTextSource({}); }

EditItemAutoMosaic *TestAutoMosaicItem::detect(ChatCanvas &canvas)
{
    AutoMosaicManager manager(canvas.session);
    EditItemAutoMosaic *item = manager.ensureManagerItem();
    if (!item)
        return nullptr;
    item->ensureDetection(true);
    if (!QTest::qWaitFor([item] { return item->isDetectionCompleted(); }, 20000))
        return nullptr;
    return item;
}

void TestAutoMosaicItem::detectionRun()
{
    ChatCanvas canvas;
    AutoMosaicManager manager(canvas.session);
    EditItemAutoMosaic *item = manager.ensureManagerItem();
    QVERIFY(item);
    QCOMPARE(manager.ensureManagerItem(), item);
    item->ensureDetection(true);
    // The objects are built on the worker pool; the animation runs meanwhile.
    QVERIFY(item->isDetecting());
    QVERIFY(item->scanItem() && item->scanItem()->isVisible() && item->scanItem()->isAnimating());
    QCOMPARE(item->scanItem()->zValue(), EditItemAutoMosaic::kScanZValue);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(item->isDetectionCompleted(), 20000);
    QVERIFY(!item->isDetecting());
    QVERIFY(!item->scanItem());
    QCOMPARE(item->detectionRect(), QRectF(0, 0, kWidth, kHeight));
    QCOMPARE(enabledKinds(item), kDefaultSelection);
    QCOMPARE(generatedItems(item), 5);
    QVERIFY(item->isMaskVisible());
    QCOMPARE(item->maskItem()->zValue(), EditItemAutoMosaic::kMaskZValue);
    QVERIFY(!item->maskItem()->isInteractive()); // the tips come first
    // The creation and the automatic selection: two steps.
    QCOMPARE(canvas.unredo()->count(), 2);
    // Both avatars share one id, so one click takes both.
    const QVector<ZorMosaicObjects::CachedObject> objects = item->cachedObjects();
    int avatarId = -1;
    for (const auto &object : objects) {
        if (object.type == Type::Avatar) {
            QVERIFY(avatarId < 0 || avatarId == object.id);
            avatarId = object.id;
        }
    }
}

void TestAutoMosaicItem::defaultSelectionOff()
{
    gSet.markAutoProcessPrivacyMosaic = false;
    ChatCanvas canvas;
    EditItemAutoMosaic *item = detect(canvas);
    QVERIFY(item);
    QVERIFY(!item->hasEnabledMosaicState());
    QCOMPARE(canvas.unredo()->count(), 1);
    QCOMPARE(generatedItems(item), 0);
}

void TestAutoMosaicItem::setMosaicWithoutChange()
{
    ChatCanvas canvas;
    EditItemAutoMosaic *item = detect(canvas);
    QVERIFY(item);
    item->setClock([] { return qint64(1234); });
    const int steps = canvas.unredo()->count();
    const QRectF avatar = firstRectOf(item, Type::Avatar);
    item->setMosaic({avatar}, true);
    item->setMosaic({}, false);
    item->setMosaic({QRectF(1000, 1000, 10, 10)}, true);
    QCOMPARE(canvas.unredo()->count(), steps);
    QVERIFY(!item->pendingChanges().contains(EditItemAutoMosaic::kStateMarkerKey));
    // Off for a rectangle no state has: a new, disabled state and a step.
    item->setMosaic({QRectF(300, 10, 30, 30)}, false);
    QCOMPARE(canvas.unredo()->count(), steps + 1);
    QCOMPARE(item->states().last().rect, QRectF(300, 10, 30, 30));
    QVERIFY(!item->states().last().enabled);
    QCOMPARE(item->getParams(EditItemAutoMosaic::kStateMarkerKey).toLongLong(), qint64(1234));
}

void TestAutoMosaicItem::matching_data()
{
    QTest::addColumn<double>("overlap");
    QTest::addColumn<bool>("same");
    QTest::newRow("92 % of each") << 92.0 << true;
    QTest::newRow("91 %") << 91.0 << false;
}

void TestAutoMosaicItem::matching()
{
    QFETCH(double, overlap);
    QFETCH(bool, same);
    QCOMPARE(EditItemAutoMosaic::isSameRect(QRectF(0, 0, 100, 10), QRectF(100 - overlap, 0, 100, 10)), same);
}

void TestAutoMosaicItem::clickUndoRedo()
{
    ChatCanvas canvas;
    EditItemAutoMosaic *item = detect(canvas);
    QVERIFY(item);
    ZorMosaicObjDetGraphicItem *mask = item->maskItem();
    mask->skipTipsAndEnableInteraction();
    const QRectF avatar = firstRectOf(item, Type::Avatar);
    const int steps = canvas.unredo()->count();
    // A click on one avatar switches both off (Sync).
    mask->hoverAt(avatar.center());
    QCOMPARE(mask->hoveredRects().size(), 2);
    mask->pressAt(avatar.center());
    mask->release();
    QCOMPARE(enabledKinds(item), (QList<int>{Type::Phone, Type::Nickname, Type::Nickname}));
    QCOMPARE(canvas.unredo()->count(), steps + 1);
    QCOMPARE(generatedItems(item), 3);
    item->hideMask();
    canvas.unredo()->undo();
    QCOMPARE(enabledKinds(item), kDefaultSelection);
    QVERIFY(item->isMaskVisible());
    QVERIFY(item->maskItem()->isInteractive());
    QCOMPARE(generatedItems(item), 5);
    canvas.unredo()->redo();
    QCOMPARE(enabledKinds(item), (QList<int>{Type::Phone, Type::Nickname, Type::Nickname}));
}

void TestAutoMosaicItem::undoAutomaticSelection()
{
    ChatCanvas canvas;
    EditItemAutoMosaic *item = detect(canvas);
    QVERIFY(item);
    const int objects = item->cachedObjects().size();
    canvas.unredo()->undo();
    QVERIFY(!item->hasEnabledMosaicState());
    QCOMPARE(item->cachedObjects().size(), objects);
    QVERIFY(item->isMaskVisible());
    canvas.unredo()->redo();
    QCOMPARE(enabledKinds(item), kDefaultSelection);
}

void TestAutoMosaicItem::staleRunIgnored()
{
    ChatCanvas canvas;
    EditItemAutoMosaic::setTextSource({}); // the current run sees no text
    AutoMosaicManager manager(canvas.session);
    EditItemAutoMosaic *item = manager.ensureManagerItem();
    item->ensureDetection(true);
    QVERIFY(item->isDetecting());
    // An older run's result, with a phone number, arrives too.
    const QPixmap picture = QPixmap::fromImage(chatPicture());
    item->runMosaicDetection(item->runSerial() - 1, picture, QRectF(0, 0, kWidth, kHeight), phoneText(), {});
    ZOR_TRY_VERIFY_WITH_TIMEOUT(item->isDetectionCompleted(), 20000);
    // A pause in which the stale result comes back and changes nothing.
    zorTestPause(200);
    QCOMPARE(enabledKinds(item), (QList<int>{Type::Nickname, Type::Nickname, Type::Avatar, Type::Avatar}));
}

void TestAutoMosaicItem::emptyPictureEndsRun()
{
    ChatCanvas canvas;
    canvas.scene->setSourcePixmapProvider([] { return QPixmap(); });
    AutoMosaicManager manager(canvas.session);
    EditItemAutoMosaic *item = manager.ensureManagerItem();
    QTest::ignoreMessage(QtWarningMsg, "[EditItemAutoMosaic] No picture under the edit rectangle; detection skipped");
    item->ensureDetection(true);
    QVERIFY(!item->isDetecting());
    QVERIFY(!item->scanItem());
    const auto items = canvas.scene->items();
    QVERIFY(std::none_of(items.begin(), items.end(),
                         [](QGraphicsItem *i) { return dynamic_cast<ScanAnimationItem *>(i) != nullptr; }));
}

void TestAutoMosaicItem::resultReusedOnSameRect()
{
    ChatCanvas canvas;
    EditItemAutoMosaic *item = detect(canvas);
    QVERIFY(item);
    const int serial = item->runSerial();
    item->hideMask();
    QVERIFY(!item->needsDetection());
    item->ensureDetection(true);
    QCOMPARE(item->runSerial(), serial);
    QVERIFY(item->isMaskVisible());
    canvas.session->setEditLimitRect(QRectF(0.4, 0.4, kWidth - 0.3, kHeight));
    QVERIFY(!item->needsDetection());
    canvas.session->setEditLimitRect(QRectF(0, 0, kWidth - 1, kHeight));
    QVERIFY(item->needsDetection());
}

void TestAutoMosaicItem::saveAndLoad()
{
    ChatCanvas canvas;
    EditItemAutoMosaic *item = detect(canvas);
    QVERIFY(item);
    QMap<QString, QVariant> params = item->dumpSaveParams();
    QCOMPARE(params.value(EditItemAutoMosaic::kStateDataKey).toByteArray().size(), 4 + 33 * item->states().size());
    auto *loaded = new EditItemAutoMosaic(params, canvas.session);
    QCOMPARE(loaded->cachedObjects(), item->cachedObjects());
    QCOMPARE(enabledKinds(loaded), enabledKinds(item));
    QCOMPARE(loaded->detectionRect(), item->detectionRect());
    QCOMPARE(loaded->detectionOrigin(), item->detectionOrigin());
    QVERIFY(loaded->isDetectionCompleted());
    QVERIFY(loaded->maskItem());
    QVERIFY(!loaded->isMaskVisible());
    delete loaded;
}

void TestAutoMosaicItem::rgbaColours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("alpha on the 0..255 scale") << "rgba(4, 133, 247, 38)" << QColor(4, 133, 247, 38);
    QTest::newRow("blanks around") << "  rgba(0,0,0,127) " << QColor(0, 0, 0, 127);
    QTest::newRow("a channel over 255") << "rgba(256, 0, 0, 1)" << QColor();
    QTest::newRow("digits beyond any number") << "rgba(99999999999999999999, 0, 0, 1)" << QColor();
    QTest::newRow("style-sheet alpha is no match") << "rgba(0, 0, 0, 0.5)" << QColor();
    QTest::newRow("hex") << "#17c964" << QColor(23, 201, 100);
    QTest::newRow("name") << "white" << QColor(Qt::white);
    QTest::newRow("nothing") << "" << QColor();
}

void TestAutoMosaicItem::rgbaColours()
{
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QCOMPARE(parseRgbaColor(text), colour);
}

void TestAutoMosaicItem::maskColoursFollowTheTheme()
{
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    const int mode = theme->themeMode;
    theme->setThemeMode(ZorStyleTheme::Dark);
    QCOMPARE(resolveThemeColor(QStringLiteral("#FFFFFF")), QColor(Qt::white));
    QCOMPARE(resolveThemeColor(QStringLiteral("danger/danger")), QColor(0xdb, 0x3b, 0x3e));
    QVERIFY(!resolveThemeColor(QStringLiteral("no/such-token")).isValid());
    theme->setThemeMode(ZorStyleTheme::Light);
    QCOMPARE(resolveThemeColor(QStringLiteral("danger/danger")), QColor(0xff, 0x38, 0x3c));

    ChatCanvas canvas;
    EditItemAutoMosaic *item = detect(canvas);
    QVERIFY(item);
    const ZorMosaicObjDetGraphicItem::Params &style = item->maskItem()->style();
    QCOMPARE(style.hasMosaicFillColor, QColor(23, 201, 100, 38));
    QCOMPARE(style.noMosaicBorderColor, QColor(0xff, 0x38, 0x3c));
    QCOMPARE(style.neutralBorderColor, QColor(0x04, 0x85, 0xf7));
    QCOMPARE(style.tipsBackgroundColor, QColor(0, 0, 0, 127));
    QCOMPARE(style.tipsTextColor, QColor(Qt::white));
    QCOMPARE(style.borderWidth, 1.0);
    QCOMPARE(style.tipsRadiusRatio, 0.9);
    theme->setThemeMode(ZorStyleTheme::ThemeMode(mode));
}

void TestAutoMosaicItem::render()
{
    ChatCanvas canvas;
    EditItemAutoMosaic *item = detect(canvas);
    QVERIFY(item);
    // Overlay: the tips phase, then a hovered selection.
    const QImage tips = canvas.render(0);
    item->maskItem()->skipTipsAndEnableInteraction();
    item->maskItem()->hoverAt(firstRectOf(item, Type::Avatar).center());
    const QImage hovered = canvas.render(0);
    // The export, after the capture hid the mask.
    item->hideMask();
    const QImage exported = canvas.render(QPainterFlag::kExportFlags);
    // No mask tint: plain white stays white.
    QCOMPARE(exported.pixelColor(380, 10), QColor(Qt::white));
    const QRect phone = firstRectOf(item, Type::Phone).toAlignedRect();
    QVERIFY(exported.copy(phone) != chatPicture().convertToFormat(QImage::Format_ARGB32).copy(phone));
    // A frame of the scan animation, halfway through its sweep.
    ScanAnimationItem scan({QRectF(0, 0, kWidth, kHeight), 1.0, QColor(51, 136, 255), Qt::white,
                            QStringLiteral("Detecting...")});
    scan.stopAnimation();
    for (int i = 0; i < 60; ++i)
        scan.tick();
    QImage frame = chatPicture().convertToFormat(QImage::Format_ARGB32);
    {
        QPainter painter(&frame);
        scan.paint(&painter, nullptr, nullptr);
    }

    QImage sheet(kWidth * 2 + 10, kHeight * 2 + 10, QImage::Format_ARGB32);
    sheet.fill(QColor(60, 60, 60));
    QPainter painter(&sheet);
    painter.drawImage(0, 0, tips);
    painter.drawImage(kWidth + 10, 0, hovered);
    painter.drawImage(0, kHeight + 10, frame);
    painter.drawImage(kWidth + 10, kHeight + 10, exported);
    painter.end();
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(sheet.save(dir + QStringLiteral("/annotation-automosaic.png")));
    }
}

QTEST_MAIN(TestAutoMosaicItem)
#include "test_automosaicitem.moc"
