#include "annotationtestitem.h"
#include "trigeredititemunredo.h"
#include "trigergraphicscene.h"
#include "zortesttime.h"

#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QRegularExpression>
#include <QtTest>

// The parameter model and the item base on one session.
class TestEditItemParams : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void settingValues_data();
    void settingValues();
    void firstCommitAddsPosAndZValue();
    void restoreKeepsInvalidValues();
    void projectiveTransformIsNotApplied();
    void itemIdsArePatternedAndUnique();
    void setItemSize_data();
    void setItemSize();
    void opacityByWheel_data();
    void opacityByWheel();
    void deletingTwiceRecordsOnce();

private:
    QGraphicsView *mView = nullptr;
    TrigerGraphicScene *mScene = nullptr;
    TrigerGraphicEditManage *mSession = nullptr;
};

void TestEditItemParams::init()
{
    mView = new QGraphicsView;
    mScene = new TrigerGraphicScene(false, mView);
    mView->setScene(mScene);
    mSession = new TrigerGraphicEditManage(QRectF(0, 0, 400, 300), mView, TrigerGraphicEditManage::CanvasType::PinWindow);
    mScene->addItem(mSession);
}

void TestEditItemParams::cleanup()
{
    delete mSession;
    delete mView;
}

void TestEditItemParams::settingValues_data()
{
    QTest::addColumn<QVariant>("committed");
    QTest::addColumn<QVariant>("pendingBefore");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("direct");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QVariant>("effective");
    const QVariant red = QColor(Qt::red);
    const QVariant blue = QColor(Qt::blue);
    const QVariant green = QColor(Qt::green);
    QTest::newRow("equal value makes no pending entry") << red << QVariant() << red << false << false << red;
    QTest::newRow("new value is pending") << red << QVariant() << blue << false << true << blue;
    QTest::newRow("direct value is committed") << red << QVariant() << blue << true << false << blue;
    QTest::newRow("direct value drops a pending one") << red << green << blue << true << false << blue;
    QTest::newRow("first value is pending") << QVariant() << QVariant() << red << false << true << red;
}

void TestEditItemParams::settingValues()
{
    QFETCH(QVariant, committed);
    QFETCH(QVariant, pendingBefore);
    QFETCH(QVariant, value);
    QFETCH(bool, direct);
    QFETCH(bool, pending);
    QFETCH(QVariant, effective);
    AnnotationTestItem item(mSession, QPointF());
    item.commitParams();
    if (committed.isValid())
        item.setParams(QStringLiteral("Color"), committed, true);
    if (pendingBefore.isValid())
        item.setParams(QStringLiteral("Color"), pendingBefore);
    item.setParams(QStringLiteral("Color"), value, direct);
    QCOMPARE(item.pendingChanges().contains(QStringLiteral("Color")), pending);
    QCOMPARE(item.getParams(QStringLiteral("Color")), effective);
    const QMap<QString, QVariant> old = item.commitParams();
    QCOMPARE(old.contains(QStringLiteral("Color")), pending);
}

void TestEditItemParams::firstCommitAddsPosAndZValue()
{
    AnnotationTestItem item(mSession, QPointF(5, 6));
    item.setZValue(70);
    const QMap<QString, QVariant> old = item.commitParams();
    QCOMPARE(old.keys(), (QStringList{"EditTypeName", "ItemID", "Pos", "ZValue"}));
    QVERIFY(!old.value("Pos").isValid() && !old.value("ZValue").isValid());
    QCOMPARE(item.getParamsPos(), QPointF(5, 6));
    QCOMPARE(item.getParamsZValue(), 70.0);
    item.setZValue(71);
    QVERIFY(item.commitParams().isEmpty());   // added once only
}

void TestEditItemParams::restoreKeepsInvalidValues()
{
    AnnotationTestItem item(mSession, QPointF());
    item.setColor(Qt::red);
    item.commitParams();
    const QMap<QString, QVariant> previous = item.restoreParams({{QStringLiteral("Color"), QVariant()}});
    QCOMPARE(previous.value("Color"), QVariant(QColor(Qt::red)));
    QVERIFY(!item.hasParams("Color"));
    QCOMPARE(item.color(), QColor(Qt::black));
    QCOMPARE(item.lastChange, EditItemParams::ParamsRestored);
}

void TestEditItemParams::projectiveTransformIsNotApplied()
{
    QMap<QString, QVariant> params{{"EditTypeName", "Pencil"},
                                   {"ItemID", "Pencil.1"},
                                   {"Pos", QPointF(3, 4)},
                                   {"ZValue", 65540.0},
                                   {"Transform", QTransform(1, 0, 0.01, 0, 1, 0, 0, 0, 1)}};
    AnnotationTestItem item(params, mSession);
    QVERIFY(item.transform().isIdentity());
    QVERIFY(item.hasParams("Transform"));
    QCOMPARE(item.pos(), QPointF(3, 4));
    QCOMPARE(item.zValue(), 65540.0);
    QCOMPARE(item.lastChange, EditItemParams::ParamsLoaded);
}

void TestEditItemParams::itemIdsArePatternedAndUnique()
{
    const QRegularExpression pattern(QStringLiteral("^Pencil\\.[0-9a-f]{32}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        AnnotationTestItem item(mSession, QPointF());
        const QString id = item.getParamsItemID();
        QVERIFY2(pattern.match(id).hasMatch(), qPrintable(id));
        QVERIFY(!seen.contains(id));
        seen.insert(id);
    }
    QCOMPARE(EditItem::editTypeNameFromLegacyId(9), QStringLiteral("Image"));
    QTest::ignoreMessage(QtCriticalMsg, "unexpect conf type:  11");
    QVERIFY(EditItem::editTypeNameFromLegacyId(11).isEmpty());
}

void TestEditItemParams::setItemSize_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("minSize");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("callbacks");
    QTest::newRow("grows") << 1.0 << 0.0 << 40.0 << 40.0 << 1;
    QTest::newRow("within 0.01 unchanged") << 1.0 << 0.0 << 20.005 << 20.0 << 0;
    QTest::newRow("held at the minimum") << 1.0 << 15.0 << 5.0 << 15.0 << 1;
    // A collapsed item scales from its base size instead of dividing by zero.
    QTest::newRow("from zero size") << 0.0 << 0.0 << 30.0 << 30.0 << 1;
}

void TestEditItemParams::setItemSize()
{
    QFETCH(double, scale);
    QFETCH(double, minSize);
    QFETCH(double, size);
    QFETCH(double, expected);
    QFETCH(int, callbacks);
    AnnotationTestItem item(mSession, QPointF());
    item.setTransform(QTransform::fromScale(scale, scale));
    item.setMinSize(minSize);
    int called = 0;
    item.setSizeCallback([&called](double) { ++called; });
    item.setItemSize(size, QPointF(10, 5));
    QVERIFY(qIsFinite(item.transform().m11()));
    QCOMPARE(item.getItemSize(), expected);
    QCOMPARE(called, callbacks);
}

void TestEditItemParams::opacityByWheel_data()
{
    QTest::addColumn<int>("alpha");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("percent");
    QTest::newRow("opaque up stays") << 255 << 120 << false << 100;
    QTest::newRow("opaque down") << 255 << -120 << true << 95;
    QTest::newRow("held at the minimum") << 26 << -120 << false << 10;
    QTest::newRow("no delta") << 128 << 0 << false << 50;
}

void TestEditItemParams::opacityByWheel()
{
    QFETCH(int, alpha);
    QFETCH(int, delta);
    QFETCH(bool, changed);
    QFETCH(int, percent);
    AnnotationTestItem item(mSession, QPointF());
    QColor color(10, 20, 30, alpha);
    QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
    wheel.setDelta(delta);
    QCOMPARE(item.adjustColorOpacityByWheel(&wheel, color, 10, 100, 5), changed);
    QCOMPARE(qRound(color.alphaF() * 100), percent);
}

void TestEditItemParams::deletingTwiceRecordsOnce()
{
    AnnotationTestItem::registerAsTool();
    auto *item = new AnnotationTestItem(mSession, QPointF());
    mSession->unredo()->commitEditNew(item);
    item->deleteThisItem();
    item->deleteThisItem();
    QCOMPARE(mSession->unredo()->count(), 2);
    QVERIFY(!item->isVisible());
    ZOR_TRY_VERIFY(mSession->editItems().isEmpty());
}

QTEST_MAIN(TestEditItemParams)
#include "test_edititemparams.moc"
