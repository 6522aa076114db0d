// The mosaic and eraser tools on a real canvas: their brushes, the
// smart-erase fill and what becomes of it across moves, reloads and z
// changes, restoring by the saved kind, and what an eraser hides.

#include "annotationcanvas.h"
#include "edititemeraser.h"
#include "edititemgeometry.h"
#include "edititemmosaic.h"
#include "markeraserconfig.h"
#include "markgeometryconfig.h"
#include "markmosaicconfig.h"
#include "serialformat.h"
#include "watermarkconfig.h"
#include "watermarkitem.h"
#include "sceneexport.h"
#include "zorstreamtypes.h"
#include "zorsettings.h"

#include <QBuffer>
#include <QGraphicsPixmapItem>
#include <QPainter>
#include <QtTest>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// One-pixel black and white squares: any averaging shows at once.
QImage checkerboard()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    return image;
}

QImage textOnWhite()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(40, 40, 320, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Secret 1234"));
    painter.fillRect(QRect(0, 200, kWidth, 100), QColor(40, 120, 200));
    return image;
}

// A canvas showing a picture below its annotations, as a capture does.
struct PictureCanvas : AnnotationCanvas
{
    explicit PictureCanvas(const QImage &picture)
    {
        scene->setProperty("SceneRect", QRectF(0, 0, kWidth, kHeight));
        background = scene->addPixmap(QPixmap::fromImage(picture));
        background->setZValue(-1);
    }
    QImage render(int flags = QPainterFlag::kExportFlags)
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
    QGraphicsPixmapItem *background = nullptr;
};

int redPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > c.green() + 60 && c.red() > c.blue() + 60)
                ++count;
        }
    }
    return count;
}

int darkPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                ++count;
        }
    }
    return count;
}

QByteArray saved(TrigerGraphicEditManage *session)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    session->saveAllEditItemToFile(&buffer);
    return buffer.data();
}

void load(TrigerGraphicEditManage *session, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(session->loadAllEditItemFromFile(&buffer));
}

template <typename Item>
Item *onlyItem(TrigerGraphicEditManage *session)
{
    const QList<EditItem *> items = session->editItems();
    return items.size() == 1 ? dynamic_cast<Item *>(items.first()) : nullptr;
}

QList<QPointF> strokeAcross(double y, double from, double to)
{
    QList<QPointF> points;
    for (double x = from; x <= to; x += 6)
        points << QPointF(x, y);
    return points;
}

} // namespace

class TestAnnotationMosaic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void accessors_data();
    void accessors();
    void brushPerMode_data();
    void brushPerMode();
    void mosaicStrokeShowsBlocks();
    void smartEraseRectangleKeptAcrossMoveAndReload();
    void smartEraseStrokeNeverShowsPlaceholder();
    void failedFillCoversWithMosaic();
    void reloadFollowsSavedKind_data();
    void reloadFollowsSavedKind();
    void eraserHidesEarlierAnnotationsOnly();
    void eraserClearsTransparentCanvas();
    void eraserReEditing_data();
    void eraserReEditing();
    void renderTools();
};

void TestAnnotationMosaic::initTestCase()
{
    initQVariantUtils();
    TrigerGraphicEditManage::initConfig();
}

void TestAnnotationMosaic::init()
{
    MarkMosaicConfigApp.setPathMode(1);
    MarkMosaicConfigApp.setMosaicMode(MarkMosaicConfig::MosaicMode);
    MarkMosaicConfigApp.setMosaicStrength(5);
    MarkMosaicConfigApp.setBlurStrength(10);
    MarkMosaicConfigApp.setPenWidth(12);
    MarkEraserConfigApp.setPathMode(1);
    MarkEraserConfigApp.setPenWidth(12);
    gSet.markEraserReEditing = false;
}

void TestAnnotationMosaic::accessors_data()
{
    QTest::addColumn<QVariant>("mode");
    QTest::addColumn<QVariant>("strength");
    QTest::addColumn<int>("expectedMode");
    QTest::addColumn<double>("expectedStrength");
    QTest::newRow("typed") << QVariant(1) << QVariant(7.5) << 1 << 7.5;
    QTest::newRow("digits in strings") << QVariant(QStringLiteral("2")) << QVariant(QStringLiteral("12")) << 2 << 12.0;
    QTest::newRow("other number types") << QVariant(2.0) << QVariant(9) << 2 << 9.0;
    QTest::newRow("not numbers") << QVariant(QStringLiteral("x")) << QVariant(QStringLiteral("y")) << 0 << 0.0;
    QTest::newRow("absent") << QVariant() << QVariant() << 0 << 0.0;
}

void TestAnnotationMosaic::accessors()
{
    QFETCH(QVariant, mode);
    QFETCH(QVariant, strength);
    QFETCH(int, expectedMode);
    QFETCH(double, expectedStrength);
    AnnotationCanvas canvas;
    QMap<QString, QVariant> params{{QStringLiteral("EditTypeName"), QStringLiteral("Mosaic")}};
    if (mode.isValid())
        params.insert(QStringLiteral("MosaicMode"), mode);
    if (strength.isValid())
        params.insert(QStringLiteral("MosaicStrength"), strength);
    EditItemRectMosaic rect(params, canvas.session);
    QCOMPARE(EditItemMosaicGetMode(&rect), expectedMode);
    QCOMPARE(EditItemMosaicGetStrength(&rect), expectedStrength);
    EditItemMosaicCustom stroke(params, canvas.session);
    QCOMPARE(EditItemMosaicGetMode(&stroke), expectedMode);
    QCOMPARE(EditItemMosaicGetStrength(&stroke), expectedStrength);
    QCOMPARE(EditItemMosaicGetBlurStrength(&stroke), 0.0);
    // A setter leaves a pending change that the getter already reads.
    EditItemMosaicSetBlurStrength(&stroke, 4);
    QCOMPARE(EditItemMosaicGetBlurStrength(&stroke), 4.0);
    QVERIFY(stroke.pendingChanges().contains(QStringLiteral("BlurStrength")));
}

void TestAnnotationMosaic::brushPerMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("strength");
    QTest::addColumn<bool>("focus");
    QTest::addColumn<int>("style");
    QTest::addColumn<QTransform>("transform");
    QTest::newRow("mosaic unfocused") << 0 << 5.0 << false << int(Qt::TexturePattern)
                                      << QTransform(5, 0, 0, 5, 40, 30);
    QTest::newRow("mosaic focused") << 0 << 5.0 << true << int(Qt::TexturePattern) << QTransform::fromScale(5, 5);
    // A blur of 5 works at half size: the brush scales it back up.
    QTest::newRow("blur unfocused") << 1 << 5.0 << false << int(Qt::TexturePattern)
                                    << QTransform(2, 0, 0, 2, 40, 30);
    QTest::newRow("unknown mode blurs") << 7 << 5.0 << false << int(Qt::TexturePattern)
                                        << QTransform(2, 0, 0, 2, 40, 30);
    QTest::newRow("light blur unfocused") << 1 << 2.0 << false << int(Qt::TexturePattern)
                                          << QTransform::fromTranslate(40, 30);
    QTest::newRow("smart erase placeholder") << 2 << 5.0 << false << int(Qt::SolidPattern) << QTransform();
    QTest::newRow("block below 1") << 0 << 0.5 << false << int(Qt::NoBrush) << QTransform();
    QTest::newRow("blur of 0") << 1 << 0.0 << false << int(Qt::NoBrush) << QTransform();
}

void TestAnnotationMosaic::brushPerMode()
{
    QFETCH(int, mode);
    QFETCH(double, strength);
    QFETCH(bool, focus);
    QFETCH(int, style);
    QFETCH(QTransform, transform);
    PictureCanvas canvas(checkerboard());
    BrushParams params;
    params.mode = mode;
    params.mosaicStrength = strength;
    params.blurStrength = strength;
    params.rect = QRectF(40, 30, 100, 50);
    params.zValue = 65537;
    params.hasFocus = focus;
    const QBrush brush = EditItemMosaicGetDrawBrush(params, canvas.scene);
    QCOMPARE(int(brush.style()), style);
    if (style == Qt::SolidPattern)
        QCOMPARE(brush.color(), QColor(255, 0, 0, 128));
    if (style == Qt::TexturePattern)
        QCOMPARE(brush.transform(), transform);
    // A scene of another kind gives nothing.
    QGraphicsScene plain;
    QCOMPARE(EditItemMosaicGetDrawBrush(params, &plain).style(), Qt::NoBrush);
}

// A stroke over a one-pixel checkerboard: blocks of one colour under it.
void TestAnnotationMosaic::mosaicStrokeShowsBlocks()
{
    PictureCanvas canvas(checkerboard());
    MarkMosaicConfigApp.setPenWidth(30);
    canvas.session->onEditBtnSelected(QStringLiteral("Mosaic"));
    canvas.drag(strokeAcross(150, 50, 350));
    auto *item = onlyItem<EditItemMosaicCustom>(canvas.session);
    QVERIFY(item);
    QCOMPARE(int(item->brush().style()), int(Qt::TexturePattern));
    const QImage image = canvas.render();
    // Inside one 5-pixel block (anchored at the item's rectangle) neighbours agree.
    const QPointF origin = item->boundingRect().topLeft();
    const int bx = int(origin.x()) + 5 * 20 + 1;
    const int by = int(origin.y()) + 5 * ((150 - int(origin.y())) / 5) + 1;
    QCOMPARE(image.pixel(bx, by), image.pixel(bx + 1, by));
    QCOMPARE(image.pixel(bx, by), image.pixel(bx + 1, by + 1));
    // Away from the stroke the checkerboard is untouched.
    QVERIFY(image.pixel(60, 260) != image.pixel(61, 260));
}

void TestAnnotationMosaic::smartEraseRectangleKeptAcrossMoveAndReload()
{
    PictureCanvas canvas(textOnWhite());
    MarkMosaicConfigApp.setPathMode(2);
    MarkMosaicConfigApp.setMosaicMode(MarkMosaicConfig::SmartEraseMode);
    canvas.session->onEditBtnSelected(QStringLiteral("Mosaic"));
    canvas.session->createNewEditItem(QRectF(36, 40, 250, 60));
    auto *item = onlyItem<EditItemRectMosaic>(canvas.session);
    QVERIFY(item);
    QVERIFY(item->inpainted());
    const QRect text(40, 48, 240, 44);
    QImage image = canvas.render();
    QCOMPARE(darkPixels(image, text), 0);
    QCOMPARE(redPixels(image, text), 0);

    // A move shows the placeholder while the button is down, the fill after.
    const QPointF grab(150, 70);
    canvas.mouse(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    canvas.mouse(QEvent::MouseMove, grab + QPointF(0, 45), Qt::NoButton, Qt::LeftButton);
    QVERIFY(!item->inpainted());
    QCOMPARE(item->brush().color(), QColor(255, 0, 0, 128));
    canvas.mouse(QEvent::MouseButtonRelease, grab + QPointF(0, 45), Qt::LeftButton, Qt::NoButton);
    QVERIFY(item->inpainted());
    image = canvas.render();
    QCOMPARE(redPixels(image, QRect(0, 0, kWidth, 200)), 0);
    // The text shows again where the rectangle left.
    QVERIFY(darkPixels(image, QRect(40, 50, 240, 30)) > 0);

    // Reloaded elsewhere: the fill is made again, the same way.
    PictureCanvas second(textOnWhite());
    load(second.session, saved(canvas.session));
    auto *loaded = onlyItem<EditItemRectMosaic>(second.session);
    QVERIFY(loaded);
    const QImage reloaded = second.render();
    QCOMPARE(redPixels(reloaded, QRect(0, 0, kWidth, 200)), 0);
    QCOMPARE(reloaded, image);
}

// The stroke's fill is remade whenever its brush is rebuilt: after a z
// change of the item or of one below it, and after a reload.
void TestAnnotationMosaic::smartEraseStrokeNeverShowsPlaceholder()
{
    PictureCanvas canvas(textOnWhite());
    MarkMosaicConfigApp.setMosaicMode(MarkMosaicConfig::SmartEraseMode);
    MarkMosaicConfigApp.setPenWidth(40);
    canvas.session->onEditBtnSelected(QStringLiteral("Mosaic"));
    canvas.drag(strokeAcross(70, 40, 290));
    auto *item = onlyItem<EditItemMosaicCustom>(canvas.session);
    QVERIFY(item);
    const QRect text(40, 52, 250, 36);
    QImage image = canvas.render();
    QCOMPARE(redPixels(image, text), 0);
    QCOMPARE(darkPixels(image, text), 0);

    item->onItemBehindZValueChanged();
    item->setFocus();
    item->clearFocus();
    image = canvas.render();
    QCOMPARE(redPixels(image, text), 0);
    QCOMPARE(darkPixels(image, text), 0);

    PictureCanvas second(textOnWhite());
    load(second.session, saved(canvas.session));
    image = second.render();
    QCOMPARE(redPixels(image, text), 0);
    QCOMPARE(darkPixels(image, text), 0);
}

// Over a busy picture filling the whole item there is no source to fill
// from: the area is covered with mosaic instead of showing through.
void TestAnnotationMosaic::failedFillCoversWithMosaic()
{
    PictureCanvas canvas(checkerboard());
    MarkMosaicConfigApp.setPathMode(2);
    MarkMosaicConfigApp.setMosaicMode(MarkMosaicConfig::SmartEraseMode);
    MarkMosaicConfigApp.setMosaicStrength(6);
    canvas.session->onEditBtnSelected(QStringLiteral("Mosaic"));
    canvas.session->createNewEditItem(QRectF(0, 0, kWidth, kHeight));
    auto *item = onlyItem<EditItemRectMosaic>(canvas.session);
    QVERIFY(item);
    // Unfocused, the item's own rectangle is the whole picture.
    canvas.scene->setFocusItem(nullptr);
    QCOMPARE(item->boundingRect(), QRectF(0, 0, kWidth, kHeight));
    QCOMPARE(int(item->brush().style()), int(Qt::TexturePattern));
    const QImage image = canvas.render();
    QCOMPARE(redPixels(image, QRect(0, 0, kWidth, kHeight)), 0);
    // Inside one block of 6: one colour, where the picture alternates.
    QCOMPARE(image.pixel(121, 121), image.pixel(122, 121));
    QCOMPARE(image.pixel(121, 121), image.pixel(122, 122));
}

void TestAnnotationMosaic::reloadFollowsSavedKind_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<int>("savedMode");
    QTest::addColumn<int>("modeAtLoad");
    QTest::addColumn<bool>("rectangle");
    QTest::newRow("mosaic rectangle") << "Mosaic" << 2 << 1 << true;
    QTest::newRow("mosaic stroke") << "Mosaic" << 1 << 2 << false;
    QTest::newRow("eraser rectangle") << "Eraser" << 2 << 1 << true;
    QTest::newRow("eraser stroke") << "Eraser" << 1 << 2 << false;
}

void TestAnnotationMosaic::reloadFollowsSavedKind()
{
    QFETCH(QString, tool);
    QFETCH(int, savedMode);
    QFETCH(int, modeAtLoad);
    QFETCH(bool, rectangle);
    auto setMode = [&](int mode) {
        if (tool == QLatin1String("Mosaic"))
            MarkMosaicConfigApp.setPathMode(mode);
        else
            MarkEraserConfigApp.setPathMode(mode);
    };
    PictureCanvas canvas(textOnWhite());
    setMode(savedMode);
    canvas.session->onEditBtnSelected(tool);
    canvas.drag(strokeAcross(120, 50, 200));
    QCOMPARE(canvas.session->editItems().size(), 1);
    const QByteArray bytes = saved(canvas.session);
    setMode(modeAtLoad);
    PictureCanvas second(textOnWhite());
    load(second.session, bytes);
    QCOMPARE(second.session->editItems().size(), 1);
    EditItem *item = second.session->editItems().first();
    QCOMPARE(dynamic_cast<EditItemCustomShape *>(item) != nullptr, rectangle);
    QCOMPARE(dynamic_cast<EditItemCustom *>(item) != nullptr, !rectangle);
}

// An eraser shows the picture as captured over the annotation drawn before
// it; a shape drawn after it stays on top.
void TestAnnotationMosaic::eraserHidesEarlierAnnotationsOnly()
{
    PictureCanvas canvas(textOnWhite());
    MarkGeometryConfigApp.setPathMode(2);
    MarkGeometryConfigApp.setFilling(true);
    canvas.session->onEditBtnSelected(QStringLiteral("Geometry"));
    canvas.session->createNewEditItem(QRectF(200, 120, 120, 60));
    MarkEraserConfigApp.setPathMode(2);
    canvas.session->onEditBtnSelected(QStringLiteral("Eraser"));
    canvas.session->createNewEditItem(QRectF(190, 110, 80, 80));
    canvas.session->onEditBtnSelected(QStringLiteral("Geometry"));
    canvas.session->createNewEditItem(QRectF(230, 150, 20, 20));
    canvas.scene->setFocusItem(nullptr);
    const QImage image = canvas.render();
    const QImage picture = textOnWhite();
    // Erased: the picture itself; beside the eraser: the earlier shape.
    QCOMPARE(image.pixel(210, 130), picture.pixel(210, 130));
    QVERIFY(redPixels(image, QRect(290, 130, 20, 20)) > 0);
    // The later shape lies over the eraser.
    QVERIFY(redPixels(image, QRect(235, 155, 10, 10)) == 100);
}

void TestAnnotationMosaic::eraserClearsTransparentCanvas()
{
    AnnotationCanvas canvas;
    canvas.scene->setProperty("SceneRect", QRectF(0, 0, kWidth, kHeight));
    canvas.scene->setTransparentBackground(true);
    MarkGeometryConfigApp.setPathMode(2);
    MarkGeometryConfigApp.setFilling(true);
    canvas.session->onEditBtnSelected(QStringLiteral("Geometry"));
    canvas.session->createNewEditItem(QRectF(50, 50, 200, 100));
    MarkEraserConfigApp.setPenWidth(20);
    canvas.session->onEditBtnSelected(QStringLiteral("Eraser"));
    canvas.drag(strokeAcross(100, 30, 270));
    canvas.scene->setFocusItem(nullptr);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    canvas.scene->render(&painter, QRectF(0, 0, kWidth, kHeight), QRectF(0, 0, kWidth, kHeight));
    painter.end();
    QCOMPARE(qAlpha(image.pixel(150, 100)), 0);
    QCOMPARE(qAlpha(image.pixel(150, 70)), 255);
}

void TestAnnotationMosaic::eraserReEditing_data()
{
    QTest::addColumn<bool>("setting");
    QTest::addColumn<int>("pathMode");
    QTest::addColumn<bool>("reEditable");
    QTest::newRow("rectangle, setting on") << true << 2 << true;
    QTest::newRow("rectangle, setting off") << false << 2 << false;
    QTest::newRow("ellipse, setting on") << true << 3 << false;
}

void TestAnnotationMosaic::eraserReEditing()
{
    QFETCH(bool, setting);
    QFETCH(int, pathMode);
    QFETCH(bool, reEditable);
    gSet.markEraserReEditing = setting;
    MarkEraserConfigApp.setPathMode(pathMode);
    PictureCanvas canvas(textOnWhite());
    auto *item = new EditItemRectEraser(QPointF(20, 20), canvas.session);
    item->setEndPoint(QPointF(80, 80));
    QCOMPARE(item->supportReOperate(), reEditable);
}

// Every tool of this set on a screenshot-like picture.
void TestAnnotationMosaic::renderTools()
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    {
        picture.fill(QColor(245, 246, 248));
        QPainter painter(&picture);
        painter.fillRect(QRect(0, 0, kWidth, 28), QColor(52, 73, 94));
        painter.setPen(Qt::white);
        painter.drawText(QRect(10, 0, 300, 28), Qt::AlignVCenter, QStringLiteral("Inbox - Messages"));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(16);
        painter.setFont(font);
        const QStringList lines{QStringLiteral("From: alice@example.org"), QStringLiteral("Card: 4111 1111 1111 1111"),
                                QStringLiteral("Phone: +1 555 0100"), QStringLiteral("Password: hunter2")};
        for (int i = 0; i < lines.size(); ++i) {
            painter.setPen(QColor(30, 30, 30));
            painter.drawText(QPointF(20, 60 + i * 34), lines.at(i));
        }
        for (int i = 0; i < 8; ++i)
            painter.fillRect(QRect(300, 50 + i * 20, 80, 12), QColor::fromHsv(i * 40, 160, 220));
        painter.setBrush(QColor(231, 76, 60));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRect(20, 200, 70, 70));
    }
    PictureCanvas canvas(picture);
    MarkMosaicConfigApp.setPenWidth(22);
    MarkMosaicConfigApp.setMosaicStrength(8);
    canvas.session->onEditBtnSelected(QStringLiteral("Mosaic"));
    canvas.drag(strokeAcross(55, 70, 230));
    MarkMosaicConfigApp.setMosaicMode(MarkMosaicConfig::BlurMode);
    canvas.drag(strokeAcross(89, 60, 260));
    MarkMosaicConfigApp.setPathMode(2);
    MarkMosaicConfigApp.setMosaicMode(MarkMosaicConfig::SmartEraseMode);
    canvas.session->createNewEditItem(QRectF(16, 115, 180, 24));
    MarkMosaicConfigApp.setMosaicMode(MarkMosaicConfig::MosaicMode);
    MarkMosaicConfigApp.setMosaicStrength(10);
    canvas.session->createNewEditItem(QRectF(296, 46, 90, 90));
    MarkGeometryConfigApp.setPathMode(2);
    MarkGeometryConfigApp.setFilling(false);
    canvas.session->onEditBtnSelected(QStringLiteral("Geometry"));
    canvas.session->createNewEditItem(QRectF(110, 190, 150, 80));
    MarkEraserConfigApp.setPenWidth(16);
    canvas.session->onEditBtnSelected(QStringLiteral("Eraser"));
    canvas.drag(strokeAcross(230, 90, 280));
    // A tiled watermark under every annotation.
    WatermarkConfigApp.setText(QStringLiteral("Zorbel $yyyy$"));
    WatermarkConfigApp.setFontFamily(QStringLiteral("DejaVu Sans"));
    WatermarkConfigApp.setPosition(WatermarkItem::Tile);
    WatermarkConfigApp.setOpacity(30);
    canvas.session->setEditLimitRect(QRectF(0, 0, kWidth, kHeight));
    canvas.session->onEditBtnSelected(QStringLiteral("Watermark"));
    QVERIFY(WatermarkItem::getRelateItem(canvas.session, true));
    canvas.scene->setFocusItem(nullptr);
    const QImage scene = canvas.render();
    // Below the badges: a watermark placed once in the bottom-right corner.
    AnnotationCanvas placedCanvas;
    placedCanvas.scene->setBackgroundBrush(QColor(245, 246, 248));
    placedCanvas.session->setEditLimitRect(QRectF(0, 0, kWidth, 60));
    WatermarkConfigApp.setPosition(WatermarkItem::BottomRight);
    WatermarkConfigApp.setOpacity(80);
    WatermarkConfigApp.setOutline(true);
    placedCanvas.session->onEditBtnSelected(QStringLiteral("Watermark"));
    QVERIFY(WatermarkItem::getRelateItem(placedCanvas.session, true));
    QImage placed(kWidth, 60, QImage::Format_ARGB32);
    {
        QPainter placedPainter(&placed);
        placedCanvas.scene->render(&placedPainter, QRectF(0, 0, kWidth, 60), QRectF(0, 0, kWidth, 60));
    }
    WatermarkConfigApp.setText(QString());
    WatermarkConfigApp.setOutline(false);
    QCOMPARE(redPixels(scene, QRect(16, 115, 180, 24)), 0);
    // Below the canvas: the badges in every style, then in every number format.
    QImage image(kWidth, kHeight + 190, QImage::Format_ARGB32);
    image.fill(QColor(245, 246, 248));
    QPainter painter(&image);
    painter.drawImage(0, 0, scene);
    painter.drawImage(0, kHeight + 130, placed);
    QFont font(QStringLiteral("DejaVu Sans"));
    for (int style = 0; style <= 5; ++style) {
        const QPointF centre(30 + style * 64, kHeight + 32);
        const QPointF target = style == 0 ? QPointF(0, 0) : style == 1 ? QPointF(0, 24) : QPointF();
        QRectF rect;
        QPainterPath pointer;
        const QString text = NumberToSerialType(style + 1, 0);
        const QPainterPath shape = GenSerialPath(12, text, centre, centre + target, rect, font, 12, false, &pointer, style);
        PaintSerial(12, &painter, shape, QColor(216, 74, 47), style, text, rect, font, QStringLiteral("auto"), Qt::white,
                    pointer);
    }
    for (int type = 0; type <= 4; ++type) {
        const QPointF centre(30 + type * 78, kHeight + 96);
        QRectF rect;
        const QString text = NumberToSerialType(type == 4 ? 20 : 28, type);
        const QPainterPath shape = GenSerialPath(14, text, centre, centre, rect, font, 12, false, nullptr, 0);
        PaintSerial(14, &painter, shape, QColor(40, 120, 200), 0, text, rect, font, QStringLiteral("auto"), Qt::white,
                    QPainterPath());
    }
    painter.end();
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + QStringLiteral("/annotation-tools-2.png")));
    }
}

QTEST_MAIN(TestAnnotationMosaic)
#include "test_annotationmosaic.moc"
