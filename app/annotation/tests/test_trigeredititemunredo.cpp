#include "annotationtestitem.h"
#include "trigeredititemunredo.h"
#include "trigergraphicscene.h"
#include "zorboundedreader.h"
#include "zortesttime.h"

#include <QBuffer>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QtTest>

// The undo history of a session, on a clock the test moves.
class TestTrigerEditItemUnredo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void mergeWindow_data();
    void mergeWindow();
    void creationAndChangeUndoAsOne();
    void twoItemsNeverMerge();
    void batchUndoesAsOne();
    void commitAfterUndoDropsRedoTail();
    void customOperations();
    void deletionOfUnrecordedItemCanBeUndone();
    void goldenHistoryBytes();
    void storedIndexIsClamped_data();
    void storedIndexIsClamped();

private:
    AnnotationTestItem *newItem(const QPointF &pos = QPointF());
    QByteArray dumpHistory() const;

    QGraphicsView *mView = nullptr;
    TrigerGraphicScene *mScene = nullptr;
    TrigerGraphicEditManage *mSession = nullptr;
    TrigerEditItemUnredo *mUnredo = nullptr;
    qint64 mNow = 1000000;
};

void TestTrigerEditItemUnredo::initTestCase()
{
    AnnotationTestItem::registerAsTool();
}

void TestTrigerEditItemUnredo::init()
{
    mView = new QGraphicsView;
    mScene = new TrigerGraphicScene(false, mView);
    mView->setScene(mScene);
    mSession = new TrigerGraphicEditManage(QRectF(0, 0, 400, 300), mView, TrigerGraphicEditManage::CanvasType::PinWindow);
    mScene->addItem(mSession);
    mUnredo = mSession->unredo();
    mUnredo->setClock([this] { return mNow; });
}

void TestTrigerEditItemUnredo::cleanup()
{
    delete mSession;
    delete mView;
}

AnnotationTestItem *TestTrigerEditItemUnredo::newItem(const QPointF &pos)
{
    auto *item = new AnnotationTestItem(mSession, pos);
    mSession->afterNewItem(item);
    mUnredo->commitEditNew(item);
    return item;
}

QByteArray TestTrigerEditItemUnredo::dumpHistory() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    mUnredo->dumpToDataStream(stream);
    return bytes;
}

void TestTrigerEditItemUnredo::mergeWindow_data()
{
    QTest::addColumn<qint64>("gap");
    QTest::addColumn<int>("steps");
    QTest::newRow("400 ms merge") << qint64(400) << 1;
    QTest::newRow("999 ms merge") << qint64(999) << 1;
    QTest::newRow("1000 ms splits") << qint64(1000) << 2;
}

void TestTrigerEditItemUnredo::mergeWindow()
{
    QFETCH(qint64, gap);
    QFETCH(int, steps);
    AnnotationTestItem *item = newItem();
    mNow += 5000;
    item->setColor(Qt::red);
    mUnredo->commitEditChange(item);
    mNow += gap;
    item->setColor(Qt::blue);
    mUnredo->commitEditChange(item);
    QCOMPARE(mUnredo->count(), 1 + steps);
    mUnredo->undo();
    // One undo returns to the state before the first change of a merged run.
    QCOMPARE(item->color(), steps == 1 ? QColor(Qt::black) : QColor(Qt::red));
    mUnredo->redo();
    QCOMPARE(item->color(), QColor(Qt::blue));
}

void TestTrigerEditItemUnredo::creationAndChangeUndoAsOne()
{
    AnnotationTestItem *item = newItem(QPointF(10, 10));
    const QString id = item->getParamsItemID();
    mNow += 300;
    item->moveTo(QPointF(50, 60));
    mUnredo->commitEditChange(item);
    QCOMPARE(mUnredo->count(), 1);
    mUnredo->undo();
    QVERIFY(!mSession->findEditItemWithID(id));
    QVERIFY(mUnredo->redoEnable());
    mUnredo->redo();
    EditItem *again = mSession->findEditItemWithID(id);
    QVERIFY(again);
    QCOMPARE(again->graphicsItem()->pos(), QPointF(50, 60));
}

void TestTrigerEditItemUnredo::twoItemsNeverMerge()
{
    AnnotationTestItem *first = newItem();
    AnnotationTestItem *second = newItem();
    mNow += 5000;
    first->setColor(Qt::red);
    mUnredo->commitEditChange(first);
    mNow += 10;
    second->setColor(Qt::red);
    mUnredo->commitEditChange(second);
    QCOMPARE(mUnredo->count(), 4);
    mUnredo->undo();
    QCOMPARE(first->color(), QColor(Qt::red));
    QCOMPARE(second->color(), QColor(Qt::black));
}

void TestTrigerEditItemUnredo::batchUndoesAsOne()
{
    AnnotationTestItem *first = newItem();
    AnnotationTestItem *second = newItem();
    mNow += 5000;
    mUnredo->beginBatch();
    mUnredo->beginBatch();   // joins the open batch
    first->setColor(Qt::red);
    mUnredo->commitEditChange(first);
    first->setColor(Qt::blue);
    mUnredo->commitEditChange(first);
    second->setColor(Qt::green);
    mUnredo->commitEditChange(second);
    mUnredo->endBatch();
    QCOMPARE(mUnredo->count(), 5);
    const qint64 batch = mUnredo->operateAt(2).time;
    QVERIFY(batch < 0);
    QCOMPARE(mUnredo->operateAt(4).time, batch);
    mUnredo->undo();
    QCOMPARE(first->color(), QColor(Qt::black));
    QCOMPARE(second->color(), QColor(Qt::black));
    QCOMPARE(mUnredo->currentIndex(), 1);
    mUnredo->redo();
    QCOMPARE(first->color(), QColor(Qt::blue));
    QCOMPARE(second->color(), QColor(Qt::green));
    // The next batch takes the next number of the process-wide counter.
    mUnredo->beginBatch();
    first->setColor(Qt::red);
    mUnredo->commitEditChange(first);
    mUnredo->endBatch();
    QCOMPARE(mUnredo->operateAt(5).time, batch - 1);
}

void TestTrigerEditItemUnredo::commitAfterUndoDropsRedoTail()
{
    AnnotationTestItem *item = newItem();
    mNow += 5000;
    item->setColor(Qt::red);
    mUnredo->commitEditChange(item);
    mUnredo->undo();
    QVERIFY(mUnredo->redoEnable());
    QSignalSpy redo(mUnredo, &TrigerEditItemUnredo::sigRedoEnable);
    mNow += 5000;
    item->setColor(Qt::green);
    mUnredo->commitEditChange(item);
    QVERIFY(!mUnredo->redoEnable());
    QCOMPARE(redo.last().at(0).toBool(), false);
    QCOMPARE(mUnredo->count(), 2);
}

void TestTrigerEditItemUnredo::customOperations()
{
    int undone = 0;
    mUnredo->commitCustomOperation(QStringLiteral("strip"), {}, {});
    QCOMPARE(mUnredo->count(), 0);
    newItem();
    mNow += 5000;
    mUnredo->commitCustomOperation(QStringLiteral("strip"), [&undone] { ++undone; }, {});
    mUnredo->undo();
    QCOMPARE(undone, 1);
    mUnredo->redo();
    // Only item records are written; the index counts them alone.
    QBuffer buffer;
    buffer.setData(dumpHistory());
    QCOMPARE(buffer.data().right(4), QByteArray::fromHex("00000000"));
    mSession->clearAllEditItemPreserveCustomUnredo();
    QCOMPARE(mUnredo->count(), 1);
    QCOMPARE(mUnredo->currentIndex(), 0);
}

// An item loaded without history has no record; its deletion still has to
// be undoable, or the user loses it for good.
void TestTrigerEditItemUnredo::deletionOfUnrecordedItemCanBeUndone()
{
    QMap<QString, QVariant> params{{"EditTypeName", "Pencil"},
                                   {"ItemID", "Pencil.0123456789abcdef0123456789abcdef"},
                                   {"Pos", QPointF(7, 8)},
                                   {"ZValue", 65600.0},
                                   {"Color", QColor(Qt::red)}};
    EditItem *item = mSession->addItemByData(params);
    QVERIFY(item);
    item->deleteThisItem();
    ZOR_TRY_VERIFY(mSession->editItems().isEmpty());
    QVERIFY(mUnredo->undoEnable());
    mUnredo->undo();
    auto *back = dynamic_cast<AnnotationTestItem *>(
        mSession->findEditItemWithID(QStringLiteral("Pencil.0123456789abcdef0123456789abcdef")));
    QVERIFY(back);
    QCOMPARE(back->color(), QColor(Qt::red));
    QCOMPARE(back->pos(), QPointF(7, 8));
}

void TestTrigerEditItemUnredo::goldenHistoryBytes()
{
    EditItemOperate created;
    created.kind = EditItemOperate::New;
    created.itemID = QStringLiteral("A.1");
    created.time = 1000;
    EditItemOperate changed;
    changed.kind = EditItemOperate::Change;
    changed.itemID = QStringLiteral("A.1");
    changed.params = {{QStringLiteral("b"), 2}, {QStringLiteral("a"), 1}};
    changed.time = 3000;
    mUnredo->replaceHistory({created, changed}, 1);
    const QByteArray expected = QByteArray::fromHex(
        "00000002"                                   // two records
        "000000060041002e0031" "00000000"             // "A.1", no parameters
        "00000000000003e8" "00000000"                 // time 1000, new
        "000000060041002e0031" "00000002"             // "A.1", two parameters, greatest key first
        "000000020062" "0000000200" "00000002"        // "b": int 2
        "000000020061" "0000000200" "00000001"        // "a": int 1
        "0000000000000bb8" "00000001"                 // time 3000, change
        "00000001");                                  // index 1
    QCOMPARE(dumpHistory().toHex(), expected.toHex());
}

void TestTrigerEditItemUnredo::storedIndexIsClamped_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("kindOfSecond");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("index");
    QTest::newRow("-5 becomes -1") << -5 << 1 << 2 << -1;
    QTest::newRow("-1 stays") << -1 << 1 << 2 << -1;
    QTest::newRow("1 stays") << 1 << 1 << 2 << 1;
    QTest::newRow("9 becomes the last") << 9 << 1 << 2 << 1;
    QTest::newRow("unknown kind dropped") << 1 << 7 << 1 << 0;
    QTest::newRow("custom kind dropped") << 1 << 3 << 1 << 0;
}

void TestTrigerEditItemUnredo::storedIndexIsClamped()
{
    QFETCH(int, stored);
    QFETCH(int, kindOfSecond);
    QFETCH(int, records);
    QFETCH(int, index);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << quint32(2);
        out << QStringLiteral("A.1") << quint32(0) << qint64(1000) << qint32(0);
        out << QStringLiteral("A.1") << quint32(0) << qint64(3000) << qint32(kindOfSecond);
        out << qint32(stored);
    }
    ZorBoundedReader::ZorBoundedStream stream(bytes);
    QVector<EditItemOperate> history;
    int read = -7;
    QVERIFY(TrigerEditItemUnredo::readFromStream(stream, &history, &read));
    QCOMPARE(history.size(), records);
    QCOMPARE(read, index);
    mUnredo->replaceHistory(history, read);
    // Redo never reaches past the records, undo never below the first.
    for (int i = 0; i < 4; ++i)
        mUnredo->redo();
    QCOMPARE(mUnredo->currentIndex(), records - 1);
    for (int i = 0; i < 4; ++i)
        mUnredo->undo();
    QCOMPARE(mUnredo->currentIndex(), -1);
}

QTEST_MAIN(TestTrigerEditItemUnredo)
#include "test_trigeredititemunredo.moc"
