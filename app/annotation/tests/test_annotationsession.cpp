#include "annotationcanvas.h"
#include "annotationtestitem.h"
#include "edititemgeometry.h"
#include "markgeometryconfig.h"
#include "trigeredititemunredo.h"
#include "zorsettings.h"
#include "zortesttime.h"

#include <QtTest>

// The edit session turning pointer and key input into annotations.
class TestAnnotationSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void geometryDragMakesOneItem();
    void altShiftDragCopiesAlongOneAxis();
    void doubleClickRemovesPressCreatedItem();
    void quickAnnotation_data();
    void quickAnnotation();
    void escapeTwice();
    void escapeThatCannotTakeTheFocusGoesOnToTheHost();
    void escapeAfterAClickWithNoToolGoesOnToTheHost();
    void tabTogglesGeometryPathMode();
};

void TestAnnotationSession::initTestCase()
{
    TrigerGraphicEditManage::initConfig();
    AnnotationTestItem::registerAsTool();
}

void TestAnnotationSession::geometryDragMakesOneItem()
{
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(QStringLiteral("Geometry"));
    canvas.drag({QPointF(50, 50), QPointF(60, 55), QPointF(150, 120)});
    QCOMPARE(canvas.session->editItems().size(), 1);
    auto *item = dynamic_cast<EditItemGeometry *>(canvas.session->editItems().first());
    QVERIFY(item);
    const QString id = item->getParamsItemID();
    QCOMPARE(item->mapRectToScene(item->getParamsSelectionRect()), QRectF(QPointF(50, 50), QPointF(150, 120)));
    QVERIFY(!item->isCreating());
    TrigerEditItemUnredo *unredo = canvas.session->unredo();
    QCOMPARE(unredo->count(), 1);
    QVERIFY(item->pendingChanges().isEmpty());
    unredo->undo();
    QVERIFY(canvas.session->editItems().isEmpty());
    unredo->redo();
    QCOMPARE(canvas.session->editItems().size(), 1);
    EditItem *again = canvas.session->findEditItemWithID(id);
    QVERIFY(again);
    QCOMPARE(again->getParams(QStringLiteral("SelectionRect")).toRectF(), QRectF(QPointF(50, 50), QPointF(150, 120)));
}

void TestAnnotationSession::altShiftDragCopiesAlongOneAxis()
{
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(QStringLiteral("Geometry"));
    canvas.session->createNewEditItem(QRectF(100, 100, 60, 40));
    QCOMPARE(canvas.session->editItems().size(), 1);
    EditItem *source = canvas.session->editItems().first();
    const Qt::KeyboardModifiers both = Qt::AltModifier | Qt::ShiftModifier;
    canvas.mouse(QEvent::MouseButtonPress, QPointF(130, 120), Qt::LeftButton, Qt::LeftButton, both);
    canvas.mouse(QEvent::MouseMove, QPointF(140.4, 123.1), Qt::NoButton, Qt::LeftButton, both);
    canvas.mouse(QEvent::MouseMove, QPointF(167.4, 132.2), Qt::NoButton, Qt::LeftButton, both);
    canvas.mouse(QEvent::MouseButtonRelease, QPointF(167.4, 132.2), Qt::LeftButton, Qt::NoButton, both);
    QCOMPARE(canvas.session->editItems().size(), 2);
    EditItem *copy = canvas.session->editItems().last();
    QVERIFY(copy->getParamsItemID() != source->getParamsItemID());
    const QRectF sourceRect = source->getParams(QStringLiteral("SelectionRect")).toRectF();
    QCOMPARE(sourceRect, QRectF(100, 100, 60, 40));
    // Whole pixels along the longer axis only; a shape moves its rectangle.
    QCOMPARE(copy->getParams(QStringLiteral("SelectionRect")).toRectF(), sourceRect.translated(27, 0));
    QVERIFY(copy->pendingChanges().isEmpty());
    canvas.session->unredo()->undo();
    QCOMPARE(canvas.session->editItems().size(), 1);
}

void TestAnnotationSession::doubleClickRemovesPressCreatedItem()
{
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(AnnotationTestItem::kToolName);
    canvas.mouse(QEvent::MouseButtonPress, QPointF(40, 40), Qt::LeftButton, Qt::LeftButton);
    canvas.mouse(QEvent::MouseButtonRelease, QPointF(40, 40), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(canvas.session->editItems().size(), 1);
    canvas.session->unredo()->commitEditNew(canvas.session->editItems().first());
    canvas.scene->setFocusItem(nullptr);
    canvas.mouse(QEvent::MouseButtonDblClick, QPointF(200, 200), Qt::LeftButton, Qt::LeftButton);
    ZOR_TRY_VERIFY(canvas.session->editItems().isEmpty());
    // The removal is an undoable step like any deletion.
    canvas.session->unredo()->undo();
    QCOMPARE(canvas.session->editItems().size(), 1);
}

void TestAnnotationSession::quickAnnotation_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("quickSetting");
    QTest::addColumn<bool>("provider");
    QTest::addColumn<bool>("itemFocused");
    QTest::addColumn<int>("items");
    QTest::newRow("all four") << int(Qt::RightButton) << 1 << true << false << 1;
    QTest::newRow("left button") << int(Qt::LeftButton) << 1 << true << false << 0;
    QTest::newRow("setting off") << int(Qt::RightButton) << 0 << true << false << 0;
    QTest::newRow("no provider") << int(Qt::RightButton) << 1 << false << false << 0;
    QTest::newRow("item had focus") << int(Qt::RightButton) << 1 << true << true << 0;
}

void TestAnnotationSession::quickAnnotation()
{
    QFETCH(int, button);
    QFETCH(int, quickSetting);
    QFETCH(bool, provider);
    QFETCH(bool, itemFocused);
    QFETCH(int, items);
    const int saved = gSet.markQuicklySetMarkRect;
    gSet.markQuicklySetMarkRect = quickSetting;
    AnnotationCanvas canvas(TrigerGraphicEditManage::CanvasType::ScreenShot, [itemFocused] { return itemFocused; });
    canvas.session->onEditBtnSelected(QStringLiteral("Geometry"));
    if (provider)
        canvas.session->setAutoMarkRectFunc([](const QPointF &) { return QRectF(20, 30, 100, 50); });
    const auto b = Qt::MouseButton(button);
    canvas.mouse(QEvent::MouseButtonPress, QPointF(60, 60), b, b);
    canvas.mouse(QEvent::MouseButtonRelease, QPointF(60, 60), b, Qt::NoButton);
    gSet.markQuicklySetMarkRect = saved;
    QCOMPARE(canvas.session->editItems().size(), items);
    if (items) {
        auto *shape = dynamic_cast<EditItemCustomShape *>(canvas.session->editItems().first());
        QCOMPARE(shape->getSelectionRect(), QRectF(20, 30, 100, 50));
        QCOMPARE(canvas.session->unredo()->count(), 1);
    }
}

void TestAnnotationSession::escapeTwice()
{
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(QStringLiteral("Geometry"));
    canvas.session->createNewEditItem(QRectF(100, 100, 60, 40));
    QVERIFY(canvas.scene->focusItem());
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(canvas.scene, &first);
    QVERIFY(first.isAccepted());
    QVERIFY(!canvas.scene->focusItem());
    // With nothing focused the key goes on to the host.
    QKeyEvent second(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(canvas.scene, &second);
    QVERIFY(!second.isAccepted());
    QCOMPARE(canvas.session->editItems().size(), 1);
}

// In a scene that is not active (its window shown again while Qt counted
// it focused) a click leaves the session a focus that cannot be taken away:
// Escape is then the host's, which closes a capture.
void TestAnnotationSession::escapeThatCannotTakeTheFocusGoesOnToTheHost()
{
    AnnotationCanvas canvas;
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(canvas.scene, &deactivate);
    QVERIFY(!canvas.scene->isActive());
    canvas.mouse(QEvent::MouseButtonPress, QPointF(200, 150), Qt::LeftButton, Qt::LeftButton);
    canvas.mouse(QEvent::MouseButtonRelease, QPointF(200, 150), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(canvas.scene->focusItem(), static_cast<QGraphicsItem *>(canvas.session));
    for (int press = 0; press < 2; ++press) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(canvas.scene, &escape);
        QVERIFY2(!escape.isAccepted(), qPrintable(QStringLiteral("press %1").arg(press + 1)));
    }
}

// With no tool chosen a click is no edit (in a capture it moves the
// selection), yet Qt gives the session the click focus: Escape pressed
// before the host takes that focus back is the host's, which closes a
// capture, and the focus goes all the same.
void TestAnnotationSession::escapeAfterAClickWithNoToolGoesOnToTheHost()
{
    AnnotationCanvas canvas;
    QVERIFY(canvas.scene->isActive());
    canvas.mouse(QEvent::MouseButtonPress, QPointF(200, 150), Qt::LeftButton, Qt::LeftButton);
    canvas.mouse(QEvent::MouseButtonRelease, QPointF(200, 150), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(canvas.scene->focusItem(), static_cast<QGraphicsItem *>(canvas.session));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(canvas.scene, &escape);
    QVERIFY2(!escape.isAccepted(), "the session took Escape for an edit that is not there");
    QVERIFY(!canvas.scene->focusItem());
    // With a tool chosen the session's focus is the edit's: Escape leaves it.
    canvas.session->onEditBtnSelected(QStringLiteral("Geometry"));
    canvas.mouse(QEvent::MouseButtonPress, QPointF(300, 250), Qt::LeftButton, Qt::LeftButton);
    canvas.mouse(QEvent::MouseButtonRelease, QPointF(300, 250), Qt::LeftButton, Qt::NoButton);
    QVERIFY(canvas.scene->focusItem());
    QKeyEvent leave(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(canvas.scene, &leave);
    QVERIFY(leave.isAccepted());
}

void TestAnnotationSession::tabTogglesGeometryPathMode()
{
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(QStringLiteral("Geometry"));
    canvas.session->createNewEditItem(QRectF(100, 100, 60, 40));
    auto *shape = dynamic_cast<EditItemCustomShape *>(canvas.session->editItems().first());
    const int before = markGeometryConfig().pathMode;
    canvas.key(Qt::Key_Tab);
    QCOMPARE(markGeometryConfig().pathMode, before == 3 ? 2 : 3);
    QCOMPARE(shape->getParamsPathMode(), markGeometryConfig().pathMode);
    canvas.key(Qt::Key_Tab);
    QCOMPARE(markGeometryConfig().pathMode, before);
    // The changes are undo steps of the item (merged, within one second).
    canvas.session->unredo()->undo();
    QVERIFY(canvas.session->editItems().isEmpty() || shape->getParamsPathMode() == before);
}

QTEST_MAIN(TestAnnotationSession)
#include "test_annotationsession.moc"
