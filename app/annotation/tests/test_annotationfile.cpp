#include "annotationcanvas.h"
#include "edititemgeometry.h"
#include "markgeometryconfig.h"
#include "trigeredititemunredo.h"
#include "zorboundedreader.h"
#include "zorstreamtypes.h"

#include <QBuffer>
#include <QTemporaryDir>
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
    void goldenOneShapeFile();

private:
    static QByteArray save(TrigerGraphicEditManage *session);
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
    QTest::qWait(1050);
    high->setParamsPathMode(3);
    first.session->unredo()->commitEditChange(high);
    const QByteArray bytes = save(first.session);

    AnnotationCanvas second;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(second.session->loadAllEditItemFromFile(&buffer));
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
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(!canvas.session->loadAllEditItemFromFile(&buffer));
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
