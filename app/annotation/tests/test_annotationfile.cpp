#include "annotationcanvas.h"
#include "edititemgeometry.h"
#include "markgeometryconfig.h"
#include "marktextconfig.h"
#include "sceneexport.h"
#include "trigeredititemunredo.h"
#include "watermarkconfig.h"
#include "watermarkitem.h"
#include "zorboundedreader.h"
#include "zorstreamtypes.h"
#include "zortesttime.h"

#include <QBuffer>
#include <QDir>
#include <QGraphicsPixmapItem>
#include <QPainter>
#include <QTemporaryDir>
#include <QPen>
#include <QtTest>

// Saving and loading all annotations of a canvas, also from damaged and
// hostile bytes.
class TestAnnotationFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void roundTripKeepsItemsAndHistory();
    void legacyEditTypeLoads();
    void damagedStreamsLeaveCanvas_data();
    void damagedStreamsLeaveCanvas();
    void failedLoadNeverSavesOverTheFile();
    void unopenableFileIsKept_data();
    void unopenableFileIsKept();
    void everyToolSurvivesTheFile_data();
    void everyToolSurvivesTheFile();
    void goldenOneShapeFile();

private:
    static QByteArray save(TrigerGraphicEditManage *session);
    static bool load(TrigerGraphicEditManage *session, QByteArray bytes);
    static QByteArray withStacking(const QVariant &stacking, bool inHistory);
    static QByteArray withParam(const QString &key, const QVariant &value, bool inHistory);
    static QByteArray validFile();
    EditItemGeometry *addShape(AnnotationCanvas &canvas, const QRectF &rect);
};

void TestAnnotationFile::initTestCase()
{
    initQVariantUtils();
    TrigerGraphicEditManage::initConfig();
    markGeometryConfig().setPathMode(2);
}

QByteArray TestAnnotationFile::save(TrigerGraphicEditManage *session)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    session->saveAllEditItemToFile(&buffer);
    return buffer.data();
}

bool TestAnnotationFile::load(TrigerGraphicEditManage *session, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return session->loadAllEditItemFromFile(&buffer);
}

// A file of one shape, its stacking value given in its entry or in its
// history's one step.
QByteArray TestAnnotationFile::withStacking(const QVariant &stacking, bool inHistory)
{
    return withParam(QStringLiteral("ZValue"), stacking, inHistory);
}

// A shape whose key holds value, or a whole shape and a history step that
// sets key to value.
QByteArray TestAnnotationFile::withParam(const QString &key, const QVariant &value, bool inHistory)
{
    QVariantMap shape{{"EditTypeName", "Geometry"},
                      {"ItemID", "Geometry.1"},
                      {"PathMode", 2},
                      {"SelectionRect", QRectF(0, 0, 40, 20)},
                      {"ZValue", 65537.0}};
    if (!inHistory)
        shape.insert(key, value);
    EditItemOperate step;
    step.itemID = QStringLiteral("Geometry.1");
    step.kind = EditItemOperate::Change;
    step.params = {{key, value}};
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint32(1);
    ZorBoundedReader::writeVariantMap(out, shape);
    if (inHistory)
        out << quint32(1) << step << qint32(0);
    else
        out << quint32(0) << qint32(-1);
    return bytes;
}

EditItemGeometry *TestAnnotationFile::addShape(AnnotationCanvas &canvas, const QRectF &rect)
{
    canvas.session->onEditBtnSelected(QStringLiteral("Geometry"));
    return dynamic_cast<EditItemGeometry *>(canvas.session->createNewEditItem(rect));
}

QByteArray TestAnnotationFile::validFile()
{
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(QStringLiteral("Geometry"));
    canvas.session->createNewEditItem(QRectF(10, 10, 50, 30));
    canvas.session->createNewEditItem(QRectF(100, 40, 60, 60));
    return save(canvas.session);
}

void TestAnnotationFile::roundTripKeepsItemsAndHistory()
{
    AnnotationCanvas first;
    EditItemGeometry *low = addShape(first, QRectF(10, 10, 50, 30));
    EditItemGeometry *high = addShape(first, QRectF(30, 20, 80, 40));
    // A pause past the one-second window in which changes merge.
    zorTestPause(1050);
    high->setParamsPathMode(3);
    first.session->unredo()->commitEditChange(high);
    const QByteArray bytes = save(first.session);

    AnnotationCanvas second;
    QVERIFY(load(second.session, bytes));
    const QList<EditItem *> items = second.session->editItems();
    QCOMPARE(items.size(), 2);
    EditItem *lowCopy = second.session->findEditItemWithID(low->getParamsItemID());
    EditItem *highCopy = second.session->findEditItemWithID(high->getParamsItemID());
    QVERIFY(lowCopy && highCopy);
    QVERIFY(lowCopy->graphicsItem()->zValue() < highCopy->graphicsItem()->zValue());
    QCOMPARE(lowCopy->dumpSaveParams(), low->dumpSaveParams());
    QCOMPARE(highCopy->dumpSaveParams(), high->dumpSaveParams());
    // New items land above the loaded ones.
    QVERIFY(second.scene->genEditZValue() > highCopy->graphicsItem()->zValue());
    // Undo steps back through the saved history.
    TrigerEditItemUnredo *unredo = second.session->unredo();
    QCOMPARE(unredo->count(), 3);
    unredo->undo();
    QCOMPARE(highCopy->getParams(QStringLiteral("PathMode")).toInt(), 2);
    unredo->undo();
    QVERIFY(!second.session->findEditItemWithID(high->getParamsItemID()));
}

void TestAnnotationFile::legacyEditTypeLoads()
{
    QVariantMap item{{"EditType", 2},
                     {"ItemID", "old.1"},
                     {"PathMode", 3},
                     {"SelectionRect", QRectF(0, 0, 40, 20)},
                     {"Pen", QPen(Qt::red, 4)},
                     {"ZValue", 65540.0}};
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << quint32(1);
        ZorBoundedReader::writeVariantMap(out, item);
        out << quint32(0) << qint32(-1);
    }
    AnnotationCanvas canvas;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(canvas.session->loadAllEditItemFromFile(&buffer));
    QCOMPARE(canvas.session->editItems().size(), 1);
    EditItem *loaded = canvas.session->editItems().first();
    QCOMPARE(loaded->getParamsEditTypeName(), QStringLiteral("Geometry"));
    QVERIFY(!loaded->dumpSaveParams().contains(QStringLiteral("EditType")));
}

void TestAnnotationFile::damagedStreamsLeaveCanvas_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray valid = validFile();
    QTest::newRow("empty") << QByteArray();
    for (int cut : {3, 20, valid.size() / 2, valid.size() - 5, valid.size() - 1})
        QTest::newRow(qPrintable(QStringLiteral("cut at %1").arg(cut))) << valid.left(cut);
    QTest::newRow("huge entry count") << QByteArray::fromHex("7fffffff00000000");
    QTest::newRow("huge map size") << QByteArray::fromHex("00000001" "7ffffff0");
    QTest::newRow("huge history count") << QByteArray::fromHex("00000000" "7fffffff");
    // A map holding a variant of an unknown user type.
    QByteArray unknown;
    {
        QDataStream out(&unknown, QIODevice::WriteOnly);
        out << quint32(1) << quint32(1) << QStringLiteral("X") << quint32(QMetaType::User) << qint8(0)
            << "NoSuchType" << quint32(5);
        out << quint32(0) << qint32(-1);
    }
    QTest::newRow("unknown user type") << unknown;
    QByteArray nanTransform;
    {
        QDataStream out(&nanTransform, QIODevice::WriteOnly);
        out << quint32(1) << quint32(1) << QStringLiteral("Transform") << quint32(QMetaType::QTransform) << qint8(0);
        for (int i = 0; i < 9; ++i)
            out << (i == 4 ? qQNaN() : 1.0);
        out << quint32(0) << qint32(-1);
    }
    QTest::newRow("NaN transform") << nanTransform;
    QByteArray hugePath;
    {
        QDataStream out(&hugePath, QIODevice::WriteOnly);
        out << quint32(1) << quint32(1) << QStringLiteral("Path") << quint32(QMetaType::User) << qint8(0)
            << "QPainterPath" << qint32(0x7ffffff0);
        out << quint32(0) << qint32(-1);
    }
    QTest::newRow("painter path of a huge size") << hugePath;
    QByteArray dashes;
    {
        QDataStream out(&dashes, QIODevice::WriteOnly);
        out << quint32(1) << quint32(1) << QStringLiteral("Pen") << quint32(QMetaType::QPen) << qint8(0);
        out << quint16(Qt::CustomDashLine) << false << 2.0 << quint8(Qt::SolidPattern) << QColor(Qt::red)
            << QTransform() << 2.0 << quint32(0x3fffffff);
        out << quint32(0) << qint32(-1);
    }
    QTest::newRow("pen with a huge dash count") << dashes;
    QByteArray nanPoint;
    {
        QDataStream out(&nanPoint, QIODevice::WriteOnly);
        out << quint32(1);
        ZorBoundedReader::writeVariantMap(
            out, {{"EditTypeName", "Arrow"}, {"PtList", QVariant::fromValue(QVector<QPointF>{{1, 2}, {qQNaN(), 3}})}});
        out << quint32(0) << qint32(-1);
    }
    QTest::newRow("line through a NaN point") << nanPoint;
    QTest::newRow("NaN stacking") << withStacking(qQNaN(), false);
    QTest::newRow("infinite stacking") << withStacking(qInf(), false);
    QTest::newRow("stacking of minus infinity") << withStacking(-qInf(), false);
    QTest::newRow("stacking \"inf\" as text") << withStacking(QStringLiteral("inf"), false);
    QTest::newRow("NaN stacking in the history") << withStacking(qQNaN(), true);
    QTest::newRow("infinite stacking in the history") << withStacking(qInf(), true);
    QTest::newRow("NaN position") << withParam("Pos", QPointF(qQNaN(), 4), false);
    QTest::newRow("infinite position in the history") << withParam("Pos", QPointF(3, -qInf()), true);
    QTest::newRow("NaN rectangle") << withParam("SelectionRect", QRectF(0, 0, qQNaN(), 20), false);
    QTest::newRow("infinite rectangle in the history") << withParam("SelectionRect", QRectF(qInf(), 0, 40, 20), true);
    QTest::newRow("infinite size") << withParam("Size", QSizeF(qInf(), 2), false);
    QTest::newRow("NaN line") << withParam("Line", QLineF(0, 0, qQNaN(), 1), false);
    QPen nanPen(Qt::red);
    nanPen.setWidthF(qQNaN());
    QTest::newRow("pen of NaN width") << withParam("Pen", nanPen, false);
    QTest::newRow("pen of NaN width in the history") << withParam("Pen", nanPen, true);
    // Qt writes a pen of infinite width as one of width 1: the bytes by hand.
    QByteArray infinitePen;
    {
        QDataStream out(&infinitePen, QIODevice::WriteOnly);
        out << quint32(1) << quint32(1) << QStringLiteral("Pen") << quint32(QMetaType::QPen) << qint8(0);
        out << quint16(Qt::SolidLine) << false << qInf() << quint8(Qt::SolidPattern) << QColor(Qt::red)
            << QTransform() << 2.0 << quint32(0) << 0.0 << false;
        out << quint32(0) << qint32(-1);
    }
    QTest::newRow("pen of infinite width") << infinitePen;
    QTest::newRow("infinite stroke width") << withParam("StrokeWidth", qInf(), false);
}

// A damaged file reads as a failure and the canvas keeps what it showed:
// emptying it first made the next save overwrite the user's file.
void TestAnnotationFile::damagedStreamsLeaveCanvas()
{
    QFETCH(QByteArray, bytes);
    AnnotationCanvas canvas;
    EditItemGeometry *shape = addShape(canvas, QRectF(5, 5, 40, 40));
    const QString id = shape->getParamsItemID();
    const QByteArray before = save(canvas.session);
    QVERIFY(!load(canvas.session, bytes));
    QCOMPARE(canvas.session->editItems().size(), 1);
    QVERIFY(canvas.session->findEditItemWithID(id));
    QCOMPARE(canvas.session->unredo()->count(), 1);
    QCOMPARE(save(canvas.session), before);
}

void TestAnnotationFile::failedLoadNeverSavesOverTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pin.mark"));
    const QByteArray damaged = validFile().left(40);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    AnnotationCanvas canvas;
    QVERIFY(!canvas.session->loadAllEditItemFromFile(path));
    QVERIFY(!canvas.session->saveAllEditItemToFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), damaged);
    file.close();
    // Once the user draws, the canvas is theirs to save.
    addShape(canvas, QRectF(5, 5, 40, 40));
    QVERIFY(canvas.session->saveAllEditItemToFile(path));
    AnnotationCanvas reader;
    QVERIFY(reader.session->loadAllEditItemFromFile(path));
    QCOMPARE(reader.session->editItems().size(), 1);
}

void TestAnnotationFile::unopenableFileIsKept_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("no read permission") << false;
    QTest::newRow("a folder in its place") << true;
}

// A file that is there but will not open still holds the user's
// annotations: the canvas is not saved over it until the user changes it.
void TestAnnotationFile::unopenableFileIsKept()
{
    QFETCH(bool, folder);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pin.mark"));
    const QByteArray saved = validFile();
    QFile file(path);
    if (folder) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(saved);
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
        if (file.open(QIODevice::ReadOnly))
            QSKIP("this user reads files without read permission");
    }
    AnnotationCanvas canvas;
    QVERIFY(!canvas.session->loadAllEditItemFromFile(path));
    QVERIFY(!canvas.session->hasChangesWorthSaving());
    QVERIFY(!canvas.session->saveAllEditItemToFile(path));
    if (!folder) {
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), saved);
    }
    addShape(canvas, QRectF(5, 5, 40, 40));
    QVERIFY(canvas.session->hasChangesWorthSaving());
}

namespace {

enum Gesture { Drag, Clicks, ClicksAndRightClick, Typing, ToolAlone };

void click(AnnotationCanvas &canvas, const QPointF &at, Qt::MouseButton button = Qt::LeftButton)
{
    canvas.mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    canvas.mouse(QEvent::MouseButtonPress, at, button, button);
    canvas.mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

// A canvas over a picture, as a pin shows one: mosaic, spotlight and
// magnifier work on what lies below them.
struct PictureCanvas : AnnotationCanvas
{
    PictureCanvas()
    {
        QPixmap picture(400, 300);
        picture.fill(QColor(246, 247, 249));
        QPainter painter(&picture);
        for (int x = 0; x < 400; x += 16)
            painter.fillRect(QRect(x, 0, 8, 300), QColor(94, 145, 230));
        painter.fillRect(QRect(200, 150, 150, 100), QColor(227, 195, 99));
        painter.end();
        scene->addPixmap(picture)->setZValue(-1000);
    }

    QImage rendered()
    {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        scene->setPaintFlags(QPainterFlag::kExportFlags);
        scene->render(&painter, QRectF(0, 0, 400, 300), QRectF(0, 0, 400, 300));
        scene->setPaintFlags(0);
        return image;
    }
};

} // namespace

void TestAnnotationFile::everyToolSurvivesTheFile_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<int>("gesture");
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::newRow("geometry") << "Geometry" << int(Drag) << QVector<QPointF>{{40, 40}, {90, 70}, {140, 110}};
    QTest::newRow("broken line") << "BrokenLine" << int(ClicksAndRightClick)
                                 << QVector<QPointF>{{30, 200}, {120, 150}, {200, 260}};
    QTest::newRow("arrow") << "Arrow" << int(Clicks) << QVector<QPointF>{{60, 250}, {330, 40}};
    QTest::newRow("serial") << "Serial" << int(Clicks) << QVector<QPointF>{{300, 60}};
    QTest::newRow("pencil") << "Pencil" << int(Drag)
                            << QVector<QPointF>{{50, 120}, {90, 140}, {130, 110}, {170, 150}, {210, 120}};
    QTest::newRow("marker") << "Marker" << int(Drag) << QVector<QPointF>{{60, 30}, {150, 30}, {260, 30}};
    QTest::newRow("mosaic") << "Mosaic" << int(Drag) << QVector<QPointF>{{210, 160}, {260, 190}, {330, 230}};
    QTest::newRow("text") << "Text" << int(Typing) << QVector<QPointF>{{60, 80}};
    QTest::newRow("eraser") << "Eraser" << int(Drag) << QVector<QPointF>{{20, 20}, {60, 60}, {100, 90}};
    QTest::newRow("spotlight") << "HighLight" << int(Drag) << QVector<QPointF>{{220, 160}, {280, 200}, {340, 240}};
    QTest::newRow("watermark") << "Watermark" << int(ToolAlone) << QVector<QPointF>{};
    QTest::newRow("magnifier") << "Magnifier" << int(Drag) << QVector<QPointF>{{210, 160}, {230, 175}, {250, 190}};
}

// One item of each tool, drawn as a user draws it, comes back from the file
// with its history and looks the same. (The automatic mosaic has a test of
// its own: it needs a detection run.)
void TestAnnotationFile::everyToolSurvivesTheFile()
{
    QFETCH(QString, tool);
    QFETCH(int, gesture);
    QFETCH(QVector<QPointF>, points);
    MarkTextConfigApp.setFamily(QStringLiteral("DejaVu Sans"));
    PictureCanvas first;
    first.session->onEditBtnSelected(tool);
    switch (gesture) {
    case Drag:
        first.drag(points.toList());
        break;
    case Clicks:
    case ClicksAndRightClick:
        for (const QPointF &point : points)
            click(first, point);
        if (gesture == ClicksAndRightClick)
            click(first, points.last(), Qt::RightButton);
        break;
    case Typing:
        click(first, points.first());
        QTest::keyClicks(&first.view, QStringLiteral("Zorbel"));
        first.key(Qt::Key_Escape);
        break;
    case ToolAlone:
        // The watermark's option bar makes it as soon as the tool is chosen.
        WatermarkConfigApp.setText(QStringLiteral("Zorbel"));
        WatermarkConfigApp.setFontFamily(QStringLiteral("DejaVu Sans"));
        QVERIFY(WatermarkItem::getRelateItem(first.session, true));
        break;
    }
    first.session->exitEditMode();
    QCOMPARE(first.session->editItems().size(), 1);
    QCOMPARE(first.session->editItems().first()->getParamsEditTypeName(), tool);
    const QByteArray bytes = save(first.session);

    PictureCanvas second;
    QVERIFY(load(second.session, bytes));
    QCOMPARE(second.session->editItems().size(), 1);
    QCOMPARE(second.session->unredo()->count(), first.session->unredo()->count());
    QCOMPARE(save(second.session), bytes);
    const QImage drawn = first.rendered();
    const QImage restored = second.rendered();
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty()) {
        QDir().mkpath(artifacts);
        QImage pair(800, 300, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&pair);
        painter.drawImage(0, 0, drawn);
        painter.drawImage(400, 0, restored);
        painter.end();
        pair.save(QDir(artifacts).filePath(QStringLiteral("annotation-file-%1.png").arg(tool)));
    }
    QCOMPARE(restored, drawn);
}

void TestAnnotationFile::goldenOneShapeFile()
{
    AnnotationCanvas canvas;
    QMap<QString, QVariant> params{{"EditTypeName", "Geometry"},
                                   {"ItemID", "Geometry.0"},
                                   {"PathMode", 2},
                                   {"SelectionRect", QRectF(1, 2, 3, 4)},
                                   {"ZValue", 65537.0}};
    QVERIFY(canvas.session->addItemByData(params));
    const QByteArray expected = QByteArray::fromHex(
        "00000001" "00000005"                                         // one map of five entries
        "0000000c005a00560061006c00750065" "0000000600" "40f0001000000000"   // "ZValue": 65537.0
        "0000001a00530065006c0065006300740069006f006e0052006500630074"       // "SelectionRect"
        "0000001400" "3ff0000000000000" "4000000000000000" "4008000000000000" "4010000000000000"
        "000000100050006100740068004d006f00640065" "0000000200" "00000002"   // "PathMode": 2
        "0000000c004900740065006d00490044" "0000000a00"                      // "ItemID"
        "0000001400470065006f006d0065007400720079002e0030"                   // "Geometry.0"
        "0000001800450064006900740054007900700065004e0061006d0065" "0000000a00"  // "EditTypeName"
        "000000100047006500" "6f006d0065007400720079"                        // "Geometry"
        "00000000" "ffffffff");                                              // empty history, index -1
    QCOMPARE(save(canvas.session).toHex(), expected.toHex());
}

QTEST_MAIN(TestAnnotationFile)
#include "test_annotationfile.moc"
