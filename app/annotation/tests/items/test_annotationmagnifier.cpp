#include "actionsbar.h"
#include "annotationcanvas.h"
#include "btnactiongroup.h"
#include "editctrlcheckbox.h"
#include "editctrlsizectrl.h"
#include "edititemmagnifier.h"
#include "edititemmeta.h"
#include "linestylepickers.h"
#include "magnifieractions.h"
#include "magnifierchilditems.h"
#include "markgeometryconfig.h"
#include "markmagnifierconfig.h"
#include "sceneexport.h"
#include "trigeredititemunredo.h"
#include "trigereditviewport.h"
#include "zorsettings.h"
#include "zortesttime.h"

#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QPainter>
#include <QtTest>

// The magnifier: lens, link, source outline, wheel, rebuild and its option bar.
class TestAnnotationMagnifier : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void newMagnifierTakesTheToolSettings();
    void lensDragThreshold_data();
    void lensDragThreshold();
    void linkVisibility_data();
    void linkVisibility();
    void wheelSteps_data();
    void wheelSteps();
    void rebuiltMagnifierKeepsItsLook();
    void lensShowsOnlyWhatLiesBelow();
    void doubleClickRunsTheViewAction_data();
    void doubleClickRunsTheViewAction();
    void optionBarShowsAFreshStore();
    void linkTypeListHidesTheLenses();
    void renderMagnifiers();

private:
    EditItemMagnifier *draw(AnnotationCanvas &canvas, const QRectF &source);
};

namespace {

// A canvas picture: stripes and a label, so that a lens shows a visible enlargement.
QPixmap stripedPicture(const QSize &size)
{
    QPixmap picture(size);
    picture.fill(QColor(246, 247, 249));
    QPainter painter(&picture);
    for (int x = 0; x < size.width(); x += 16)
        painter.fillRect(QRect(x, 0, 8, size.height()), QColor(94, 145, 230));
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    painter.drawText(QRect(20, 20, 200, 20), Qt::AlignLeft, QStringLiteral("Zorbel 1.0"));
    return picture;
}

void sendWheel(QGraphicsScene *scene, QGraphicsItem *item, int delta, Qt::KeyboardModifiers modifiers,
               bool *accepted)
{
    QGraphicsSceneWheelEvent event(QEvent::GraphicsSceneWheel);
    event.setDelta(delta);
    event.setModifiers(modifiers);
    event.setPos(item->boundingRect().center());
    event.setScenePos(item->mapToScene(event.pos()));
    event.setAccepted(false);
    scene->sendEvent(item, &event);
    *accepted = event.isAccepted();
}

// A view with the capture's double-click action, counting its runs.
class ActionView : public QGraphicsView, public TrigerEditViewPort
{
public:
    bool editItemFocusedAtPress() const override { return false; }
    void connectUndoRedo(QObject *, std::function<void()>, std::function<void()>) override {}
    bool runLeftDoubleClickAction() override
    {
        ++runs;
        return true;
    }
    int runs = 0;
};

} // namespace

void TestAnnotationMagnifier::initTestCase()
{
    TrigerGraphicEditManage::initConfig();
    gSet.markUseTheSameColorForAllTools = false;
}

void TestAnnotationMagnifier::init()
{
    MarkMagnifierConfig &config = MarkMagnifierConfigApp;
    config.setPenWidth(2);
    config.setPathMode(3);
    config.setRectRoundRadius(0);
    config.setEraserMark(true);
    config.setShowShadow(false);
    config.setStrokeColor(QColor(255, 15, 0));
    config.setMagnificationValue(1.5);
    config.setZoomType(1);
    config.setLinkType(0);
}

EditItemMagnifier *TestAnnotationMagnifier::draw(AnnotationCanvas &canvas, const QRectF &source)
{
    // Each edit is its own undo step, however quickly the test makes them.
    canvas.session->unredo()->setClock([time = qint64(0)]() mutable { return time += 5000; });
    canvas.session->onEditBtnSelected(QStringLiteral("Magnifier"));
    canvas.drag({source.topLeft(), source.center(), source.bottomRight()});
    return dynamic_cast<EditItemMagnifier *>(canvas.session->getFocusEditItem());
}

void TestAnnotationMagnifier::newMagnifierTakesTheToolSettings()
{
    AnnotationCanvas canvas;
    const int before = canvas.session->unredo()->count();
    EditItemMagnifier *magnifier = draw(canvas, QRectF(100, 100, 60, 40));
    QVERIFY(magnifier);
    QVERIFY(magnifier->isCreated());
    QCOMPARE(canvas.session->unredo()->count(), before + 1);
    QCOMPARE(magnifier->getParamsPathMode(), int(EditItemCustomShape::EllipseMode));
    QCOMPARE(magnifier->getParamsPen().widthF(), 2.0);
    QCOMPARE(magnifier->getParamsPen().color(), QColor(255, 15, 0));
    QCOMPARE(magnifier->magnification(), 1.5);
    QCOMPARE(magnifier->zoomType(), 1);
    QCOMPARE(magnifier->linkType(), 0);
    QVERIFY(magnifier->eraseMarks());
    QVERIFY(!magnifier->showShadow());
    QCOMPARE(magnifier->lensRect(), QRectF(85, 90, 90, 60));
    // The first save belongs to the creation, with nothing left pending.
    QCOMPARE(magnifier->getParams(QStringLiteral("MagnifierRect")).toRectF(), QRectF(85, 90, 90, 60));
    QVERIFY(magnifier->pendingChanges().isEmpty());
    // The lens covers the source centre, so the link waits until it is dragged away.
    QVERIFY(!magnifier->linkItem()->isVisible());
    QVERIFY(magnifier->borderItem()->isVisible());
}

void TestAnnotationMagnifier::lensDragThreshold_data()
{
    QTest::addColumn<QPointF>("move");
    QTest::addColumn<bool>("dragged");
    QTest::newRow("2+1 stays") << QPointF(2, 1) << false;
    QTest::newRow("3+0 stays") << QPointF(3, 0) << false;
    QTest::newRow("2+2 drags") << QPointF(2, 2) << true;
    QTest::newRow("-120+0 drags") << QPointF(-120, 0) << true;
}

void TestAnnotationMagnifier::lensDragThreshold()
{
    QFETCH(QPointF, move);
    QFETCH(bool, dragged);
    AnnotationCanvas canvas;
    EditItemMagnifier *magnifier = draw(canvas, QRectF(100, 100, 60, 40));
    QVERIFY(magnifier);
    // Away from the source area: a press there would move the source.
    const QRectF lens(220, 150, 90, 60);
    magnifier->restoreParams({{QStringLiteral("MagnifierRect"), lens}});
    const int records = canvas.session->unredo()->count();
    const QPointF press = lens.center();
    canvas.drag({press, press + move});
    QCOMPARE(magnifier->lensRect(), dragged ? lens.translated(move) : lens);
    QCOMPARE(canvas.session->unredo()->count(), records + (dragged ? 1 : 0));
    if (dragged) {
        QCOMPARE(magnifier->getParams(QStringLiteral("MagnifierRect")).toRectF(), lens.translated(move));
        canvas.session->unredo()->undo();
        QCOMPARE(magnifier->lensRect(), lens);
    }
}

void TestAnnotationMagnifier::linkVisibility_data()
{
    QTest::addColumn<int>("linkType");
    QTest::addColumn<int>("pathMode");
    QTest::addColumn<QRectF>("lens");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("linkMode");
    // The source area is (100, 100, 60, 40), centre (130, 120).
    const QRectF away(250, 150, 90, 60);
    const QRectF overlapNotCentre(140, 60, 90, 60);
    const QRectF cornerOverCentre(125, 115, 90, 60);
    const QRectF containsSource(90, 90, 120, 80);
    QTest::newRow("line away") << 0 << 3 << away << true << 1;
    QTest::newRow("dot line away") << 1 << 3 << away << true << 2;
    QTest::newRow("shape away") << 2 << 3 << away << true << 3;
    QTest::newRow("hide away") << 3 << 3 << away << false << 0;
    QTest::newRow("line overlapping beside the centre") << 0 << 2 << overlapNotCentre << true << 1;
    QTest::newRow("shape overlapping") << 2 << 2 << overlapNotCentre << false << 0;
    QTest::newRow("line, rectangle over the centre") << 0 << 2 << cornerOverCentre << false << 0;
    // The ellipse's corner misses the centre the rectangle covers.
    QTest::newRow("line, ellipse beside the centre") << 0 << 3 << cornerOverCentre << true << 1;
    QTest::newRow("line, lens around the source") << 0 << 2 << containsSource << false << 0;
}

void TestAnnotationMagnifier::linkVisibility()
{
    QFETCH(int, linkType);
    QFETCH(int, pathMode);
    QFETCH(QRectF, lens);
    QFETCH(bool, visible);
    QFETCH(int, linkMode);
    MarkMagnifierConfigApp.setPathMode(pathMode);
    AnnotationCanvas canvas;
    EditItemMagnifier *magnifier = draw(canvas, QRectF(100, 100, 60, 40));
    QVERIFY(magnifier);
    magnifier->restoreParams({{QStringLiteral("LinkType"), linkType}, {QStringLiteral("MagnifierRect"), lens}});
    QCOMPARE(magnifier->lensRect(), lens);
    QCOMPARE(magnifier->linkItem()->isVisible(), visible);
    QCOMPARE(magnifier->linkItem()->renderParams().linkMode, linkMode);
    // The border draws the dashed outline for every type but "Shape".
    QCOMPARE(magnifier->borderItem()->drawsDashedBorder(), linkType != 2);
}

void TestAnnotationMagnifier::wheelSteps_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("expected");
    QTest::newRow("up") << 1.5 << 120 << 0 << true << 1.6;
    QTest::newRow("down") << 1.5 << -120 << 0 << true << 1.4;
    QTest::newRow("up at 8") << 8.0 << 120 << 0 << true << 8.0;
    QTest::newRow("up near 8") << 7.95 << 120 << 0 << true << 8.0;
    QTest::newRow("down at 1") << 1.0 << -120 << 0 << true << 1.0;
    QTest::newRow("down to 1") << 1.1 << -120 << 0 << true << 1.0;
    QTest::newRow("shift left alone") << 1.5 << 120 << int(Qt::ShiftModifier) << false << 1.5;
    QTest::newRow("alt left alone") << 1.5 << 120 << int(Qt::AltModifier) << false << 1.5;
}

void TestAnnotationMagnifier::wheelSteps()
{
    QFETCH(double, start);
    QFETCH(int, delta);
    QFETCH(int, modifiers);
    QFETCH(bool, accepted);
    QFETCH(double, expected);
    MarkMagnifierConfigApp.setMagnificationValue(start);
    AnnotationCanvas canvas;
    EditItemMagnifier *magnifier = draw(canvas, QRectF(100, 100, 40, 30));
    QVERIFY(magnifier);
    QCOMPARE(magnifier->magnification(), start);
    const QPointF centre = magnifier->lensRect().center();
    const int records = canvas.session->unredo()->count();
    bool wasAccepted = false;
    sendWheel(canvas.scene, magnifier, delta, Qt::KeyboardModifiers(modifiers), &wasAccepted);
    QCOMPARE(wasAccepted, accepted);
    QCOMPARE(magnifier->magnification(), expected);
    QCOMPARE(magnifier->lensRect().size(), QSizeF(40, 30) * expected);
    QCOMPARE(magnifier->lensRect().center(), centre);
    // Every step that changed the magnification is one record.
    QCOMPARE(canvas.session->unredo()->count(), records + (expected != start ? 1 : 0));
    if (accepted) {
        QCOMPARE(MarkMagnifierConfigApp.magnificationValue, expected);
        QCOMPARE(magnifier->getParams(QStringLiteral("MagnificationValue")).toDouble(), expected);
    }
}

void TestAnnotationMagnifier::rebuiltMagnifierKeepsItsLook()
{
    AnnotationCanvas canvas;
    MarkMagnifierConfigApp.setLinkType(1);
    EditItemMagnifier *drawn = draw(canvas, QRectF(100, 100, 60, 40));
    QVERIFY(drawn);
    drawn->restoreParams({{QStringLiteral("MagnifierRect"), QRectF(250, 150, 90, 60)}});
    QMap<QString, QVariant> saved = drawn->dumpSaveParams();
    const QString id = drawn->getParamsItemID();

    // The tool's settings change before the magnifier comes back.
    MarkMagnifierConfigApp.setPathMode(2);
    MarkMagnifierConfigApp.setRectRoundRadius(10);
    MarkMagnifierConfigApp.setPenWidth(8);
    MarkMagnifierConfigApp.setStrokeColor(QColor(0, 0, 255));
    MarkMagnifierConfigApp.setMagnificationValue(3);
    MarkMagnifierConfigApp.setLinkType(3);
    MarkMagnifierConfigApp.setEraserMark(false);

    auto check = [](EditItemMagnifier *magnifier) {
        QVERIFY(magnifier);
        QVERIFY(magnifier->isCreated());
        QCOMPARE(magnifier->getParamsPathMode(), int(EditItemCustomShape::EllipseMode));
        QCOMPARE(magnifier->getParamsPen().widthF(), 2.0);
        QCOMPARE(magnifier->getParamsPen().color(), QColor(255, 15, 0));
        QVERIFY(!magnifier->hasParams(QStringLiteral("RoundRadius")));
        QCOMPARE(magnifier->magnification(), 1.5);
        QCOMPARE(magnifier->linkType(), 1);
        QVERIFY(magnifier->eraseMarks());
        QCOMPARE(magnifier->lensRect(), QRectF(250, 150, 90, 60));
        QVERIFY(magnifier->linkItem()->isVisible());
        QVERIFY(magnifier->pendingChanges().isEmpty());
    };
    saved.insert(QStringLiteral("ItemID"), EditItem::newItemID(QStringLiteral("Magnifier")));
    EditItem *copy = getEditItemMeta(QStringLiteral("Magnifier"))->createByData(saved, canvas.session);
    check(dynamic_cast<EditItemMagnifier *>(copy));
    delete copy->graphicsItem();

    drawn->deleteThisItem();
    ZOR_TRY_VERIFY(!canvas.session->findEditItemWithID(id));
    canvas.session->unredo()->undo();
    check(dynamic_cast<EditItemMagnifier *>(canvas.session->findEditItemWithID(id)));
}

void TestAnnotationMagnifier::lensShowsOnlyWhatLiesBelow()
{
    MarkMagnifierConfigApp.setEraserMark(false);
    MarkMagnifierConfigApp.setMagnificationValue(2);
    AnnotationCanvas canvas;
    auto *below = canvas.scene->addRect(QRectF(100, 100, 20, 40), Qt::NoPen, QColor(0, 160, 0));
    below->setZValue(TrigerGraphicScene::kEditZValueBase - 10);
    EditItemMagnifier *magnifier = draw(canvas, QRectF(100, 100, 40, 40));
    QVERIFY(magnifier);
    // A later annotation lies above the magnifier.
    MarkGeometryConfigApp.setFilling(true);
    MarkGeometryConfigApp.setColor(QColor(200, 0, 0));
    canvas.session->onEditBtnSelected(QStringLiteral("Geometry"));
    QVERIFY(canvas.session->createNewEditItem(QRectF(125, 100, 15, 40)));
    MarkGeometryConfigApp.setFilling(false);
    magnifier->refreshSourcePixmap();
    magnifier->restoreParams({{QStringLiteral("MagnifierRect"), QRectF(220, 60, 80, 80)}});
    const QImage lens = magnifier->getCurrentSourcePixmap().toImage();
    QCOMPARE(lens.size(), QSize(40, 40));
    QCOMPARE(lens.pixelColor(5, 20), QColor(0, 160, 0));
    // The item above the magnifier stays out of its lens.
    QVERIFY(lens.pixelColor(30, 20) != QColor(200, 0, 0));
}

void TestAnnotationMagnifier::doubleClickRunsTheViewAction_data()
{
    QTest::addColumn<bool>("actionView");
    QTest::addColumn<bool>("inLens");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("runs");
    QTest::newRow("capture-like view, lens") << true << true << true << 1;
    QTest::newRow("plain view, lens") << false << true << false << 0;
}

void TestAnnotationMagnifier::doubleClickRunsTheViewAction()
{
    QFETCH(bool, actionView);
    QFETCH(bool, inLens);
    QFETCH(bool, accepted);
    QFETCH(int, runs);
    ActionView capture;
    QGraphicsView plain;
    QGraphicsView *view = actionView ? static_cast<QGraphicsView *>(&capture) : &plain;
    auto *scene = new TrigerGraphicScene(false, view);
    scene->setSceneRect(0, 0, 400, 300);
    view->setScene(scene);
    auto *session = new TrigerGraphicEditManage(QRectF(0, 0, 400, 300), view,
                                                TrigerGraphicEditManage::CanvasType::ScreenShot);
    scene->addItem(session);
    session->setOperateEnable(true);
    session->onEditBtnSelected(QStringLiteral("Magnifier"));
    auto *magnifier = dynamic_cast<EditItemMagnifier *>(session->createNewEditItem(QRectF(100, 100, 60, 40)));
    QVERIFY(magnifier);
    magnifier->restoreParams({{QStringLiteral("MagnifierRect"), QRectF(250, 150, 90, 60)}});
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseDoubleClick);
    event.setButton(Qt::LeftButton);
    event.setButtons(Qt::LeftButton);
    event.setPos(inLens ? QPointF(295, 180) : QPointF(130, 120));
    event.setScenePos(magnifier->mapToScene(event.pos()));
    event.setAccepted(false);
    scene->sendEvent(magnifier, &event);
    QCOMPARE(event.isAccepted(), accepted);
    QCOMPARE(capture.runs, runs);
    delete session;
}

void TestAnnotationMagnifier::optionBarShowsAFreshStore()
{
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    MagnifierActions actions;
    actions.setActionsBar(&bar, 0);
    actions.loadConfig();
    QCOMPARE(actions.shapeGroup()->getSelectedMode().toInt(), 3);
    QCOMPARE(actions.penWidthCtrl()->value(), 2.0);
    QCOMPARE(actions.linkTypeComboBox()->linkType(), 0);
    QCOMPARE(actions.linkTypeComboBox()->currentText(), QStringLiteral("Line"));
    QCOMPARE(actions.magnificationCtrl()->value(), 1.5);
    QCOMPARE(actions.magnificationCtrl()->params().minimum, 1.0);
    QCOMPARE(actions.magnificationCtrl()->params().maximum, 8.0);
    QCOMPARE(actions.magnificationCtrl()->params().singleStep, 0.1);
    QVERIFY(actions.eraseMarkCheckBox()->isChecked());
    QVERIFY(actions.antiAliasCheckBox()->isChecked());
    QVERIFY(!actions.shadowCheckBox()->isChecked());
    QCOMPARE(actions.getPreEditCursor()->shape(), Qt::BitmapCursor);

    QSignalSpy updated(&actions, &EditActions::sigConfigUpdated);
    actions.antiAliasCheckBox()->click();
    QCOMPARE(MarkMagnifierConfigApp.zoomType, 0);
    actions.linkTypeComboBox()->setCurrentIndex(2);
    QCOMPARE(MarkMagnifierConfigApp.linkType, 2);
    actions.shapeGroup()->buttons().first()->click();
    QCOMPARE(MarkMagnifierConfigApp.pathMode, 2);
    QCOMPARE(updated.count(), 3);
}

void TestAnnotationMagnifier::linkTypeListHidesTheLenses()
{
    AnnotationCanvas canvas;
    EditItemMagnifier *first = draw(canvas, QRectF(40, 40, 40, 30));
    EditItemMagnifier *second = draw(canvas, QRectF(200, 150, 40, 30));
    QVERIFY(first && second);
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    QObject *created = getEditItemMeta(QStringLiteral("Magnifier"))->createActions(canvas.session);
    auto *actions = qobject_cast<MagnifierActions *>(created);
    QVERIFY(actions);
    actions->setActionsBar(&bar, 0);
    actions->linkTypeComboBox()->showPopup();
    for (EditItemMagnifier *magnifier : {first, second})
        QCOMPARE(magnifier->imageItem()->zValue(), -1.0);
    actions->linkTypeComboBox()->hidePopup();
    for (EditItemMagnifier *magnifier : {first, second})
        QCOMPARE(magnifier->imageItem()->zValue(), 1.0);
    delete actions;
}

void TestAnnotationMagnifier::renderMagnifiers()
{
    constexpr int kWidth = 480;
    constexpr int kHeight = 300;
    AnnotationCanvas canvas;
    canvas.view.resize(kWidth, kHeight);
    canvas.scene->setSceneRect(0, 0, kWidth, kHeight);
    canvas.scene->setProperty("SceneRect", QRectF(0, 0, kWidth, kHeight));
    canvas.session->setBoundRect(QRectF(0, 0, kWidth, kHeight));
    canvas.session->setEditLimitRect(QRectF(0, 0, kWidth, kHeight));
    const QPixmap picture = stripedPicture(QSize(kWidth, kHeight));
    canvas.scene->setSourcePixmap(picture);
    canvas.scene->addPixmap(picture)->setZValue(-1000);

    // An ellipse with a dot line, a rounded rectangle with shadow and an edge-to-edge link.
    MarkMagnifierConfigApp.setLinkType(1);
    MarkMagnifierConfigApp.setMagnificationValue(2);
    EditItemMagnifier *ellipse = draw(canvas, QRectF(20, 15, 80, 30));
    QVERIFY(ellipse);
    ellipse->restoreParams({{QStringLiteral("MagnifierRect"), QRectF(40, 110, 160, 60)}});
    MarkMagnifierConfigApp.setPathMode(2);
    MarkMagnifierConfigApp.setRectRoundRadius(8);
    MarkMagnifierConfigApp.setLinkType(2);
    MarkMagnifierConfigApp.setShowShadow(true);
    MarkMagnifierConfigApp.setPenWidth(4);
    MarkMagnifierConfigApp.setStrokeColor(QColor(94, 145, 230));
    EditItemMagnifier *rect = draw(canvas, QRectF(250, 30, 50, 40));
    QVERIFY(rect);
    rect->restoreParams({{QStringLiteral("MagnifierRect"), QRectF(300, 130, 150, 120)}});
    rect->setFocus();

    QImage image(kWidth, 2 * kHeight + 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        canvas.scene->render(&painter, QRectF(0, 0, kWidth, kHeight), QRectF(0, 0, kWidth, kHeight));
        painter.setPen(Qt::black);
        painter.drawText(QRect(6, kHeight, kWidth, 20), Qt::AlignVCenter, QStringLiteral("rectangle focused"));
        canvas.scene->setPaintFlags(QPainterFlag::NoMagnifierSubItems | QPainterFlag::NoItemBoard);
        canvas.scene->render(&painter, QRectF(0, kHeight + 20, kWidth, kHeight), QRectF(0, 0, kWidth, kHeight));
        canvas.scene->setPaintFlags(0);
        painter.drawText(QRect(6, 2 * kHeight + 20, kWidth, 20), Qt::AlignVCenter,
                         QStringLiteral("without magnifier sub-items"));
    }
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + QStringLiteral("/annotation-magnifier.png")));
    }
    const QImage shown = image.copy(0, 0, kWidth, kHeight);
    const QImage omitted = image.copy(0, kHeight + 20, kWidth, kHeight);
    // The lenses enlarge their sources; without sub-items the picture shows through.
    for (const QRect &lens : {QRect(70, 120, 100, 40), QRect(310, 140, 130, 100)}) {
        QVERIFY(shown.copy(lens) != omitted.copy(lens));
        QCOMPARE(omitted.copy(lens), picture.toImage().convertToFormat(omitted.format()).copy(lens));
    }
    // "Shape" keeps the solid source outline in exports.
    QCOMPARE(omitted.pixelColor(250, 50), QColor(94, 145, 230));

}

QTEST_MAIN(TestAnnotationMagnifier)
#include "test_annotationmagnifier.moc"
