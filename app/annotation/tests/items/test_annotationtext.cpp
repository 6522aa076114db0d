#include "annotationcanvas.h"
#include "confstorage.h"
#include "edititemtext.h"
#include "marktextconfig.h"
#include "trigeredititemunredo.h"
#include "zorsettings.h"

#include <QClipboard>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

// The Text tool's box and its settings record.
class TestAnnotationText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void emptyBoxLeavesNoUndoRecord();
    void typedTextIsRecorded();
    void pressRightAfterCreationIsIgnored();
    void pixelFontIsReadAsPoints();
    void pointerTogglesAndRestores();
    void ctrlWheelOpacity_data();
    void ctrlWheelOpacity();
    void htmlPasteIsPlain();
    void inputMethodPreeditAndCommit();
    void altArrowAccelerates();
    void storedSizeIsRepaired_data();
    void storedSizeIsRepaired();
    void familyStaysOnThisDevice();

private:
    EditItemText *newBox(AnnotationCanvas &canvas, const QPointF &at);
};

void TestAnnotationText::initTestCase()
{
    TrigerGraphicEditManage::initConfig();
    gSet.markTextAutoLineWrap = 0;
}

void TestAnnotationText::init()
{
    MarkTextConfigApp.setFamily(QStringLiteral("DejaVu Sans"));
    MarkTextConfigApp.setSize(30);
    MarkTextConfigApp.setBackground(false);
    MarkTextConfigApp.setBackgroundOpacity(100);
}

EditItemText *TestAnnotationText::newBox(AnnotationCanvas &canvas, const QPointF &at)
{
    canvas.session->onEditBtnSelected(QStringLiteral("Text"));
    auto *box = dynamic_cast<EditItemText *>(canvas.session->createNewEditItem(at));
    box->setFocus();
    return box;
}

void TestAnnotationText::emptyBoxLeavesNoUndoRecord()
{
    AnnotationCanvas canvas;
    EditItemText *box = newBox(canvas, QPointF(100, 100));
    QVERIFY(box->hasFocus());
    const int before = canvas.session->unredo()->count();
    canvas.key(Qt::Key_Escape);
    QVERIFY(box->isDeleted());
    QCOMPARE(before, 0);
    QCOMPARE(canvas.session->unredo()->count(), 0);
}

void TestAnnotationText::typedTextIsRecorded()
{
    AnnotationCanvas canvas;
    EditItemText *box = newBox(canvas, QPointF(100, 100));
    QTest::keyClicks(&canvas.view, QStringLiteral("Zorbel"));
    QCOMPARE(box->getParams(QStringLiteral("Text")).toString(), QStringLiteral("Zorbel"));
    canvas.key(Qt::Key_Escape);
    QVERIFY(!box->isDeleted());
    QVERIFY(!box->hasFocus());
    QCOMPARE(canvas.session->unredo()->count(), 1);
    // The box is 30 points: a 20-point layout at scale 1.5.
    QVERIFY(qAbs(box->getItemSize() - 30) < 0.01);
    QVERIFY(qAbs(box->font().pointSizeF() - 20) < 0.01);
}

void TestAnnotationText::pressRightAfterCreationIsIgnored()
{
    AnnotationCanvas canvas;
    EditItemText *box = newBox(canvas, QPointF(100, 100));
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setScenePos(box->mapToScene(box->textRect().center()));
    press.setPos(box->textRect().center());
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    press.setAccepted(true);
    canvas.scene->sendEvent(box, &press);
    QVERIFY(!press.isAccepted());
}

void TestAnnotationText::pixelFontIsReadAsPoints()
{
    AnnotationCanvas canvas;
    EditItemText *box = newBox(canvas, QPointF(100, 100));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    box->setFont(font);
    QVERIFY(qAbs(box->getItemSize() - 40) < 0.01);
    QVERIFY(qAbs(box->transform().m11() - 2) < 0.01);
}

void TestAnnotationText::pointerTogglesAndRestores()
{
    AnnotationCanvas canvas;
    EditItemText *box = newBox(canvas, QPointF(100, 100));
    QTest::keyClicks(&canvas.view, QStringLiteral("Zorbel"));
    QVERIFY(!box->hasArrow());
    box->toggleArrow();
    QVERIFY(box->hasArrow());
    const QFontMetricsF metrics(box->font());
    const QPointF tip = box->arrowPos();
    QVERIFY(qAbs(tip.x() - (box->document()->idealWidth() + 2 * metrics.height())) < 0.01);
    box->toggleArrow();
    QVERIFY(!box->hasArrow());
    box->toggleArrow();
    QCOMPARE(box->arrowPos(), tip);
}

void TestAnnotationText::ctrlWheelOpacity_data()
{
    QTest::addColumn<bool>("background");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("expected");
    QTest::newRow("no background") << false << 50.0 << 120 << false << 50.0;
    QTest::newRow("down a step") << true << 50.0 << -120 << true << 45.0;
    QTest::newRow("at the top") << true << 100.0 << 120 << false << 100.0;
    QTest::newRow("at the bottom") << true << 0.0 << -120 << false << 0.0;
}

void TestAnnotationText::ctrlWheelOpacity()
{
    QFETCH(bool, background);
    QFETCH(double, opacity);
    QFETCH(int, delta);
    QFETCH(bool, accepted);
    QFETCH(double, expected);
    MarkTextConfigApp.setBackground(background);
    MarkTextConfigApp.setBackgroundOpacity(opacity);
    AnnotationCanvas canvas;
    EditItemText *box = newBox(canvas, QPointF(100, 100));
    QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
    wheel.setDelta(delta);
    wheel.setModifiers(Qt::ControlModifier);
    wheel.setAccepted(false);
    box->onCtrlWheelEvent(&wheel);
    QCOMPARE(wheel.isAccepted(), accepted);
    QCOMPARE(box->getParams(QStringLiteral("BackgroundOpacity")).toDouble(), expected);
}

void TestAnnotationText::htmlPasteIsPlain()
{
    AnnotationCanvas canvas;
    EditItemText *box = newBox(canvas, QPointF(100, 100));
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>bold</b> <span style='color:blue'>blue</span>"));
    mime->setText(QStringLiteral("bold blue"));
    QApplication::clipboard()->setMimeData(mime);
    canvas.key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->toPlainText(), QStringLiteral("bold blue"));
    QVERIFY(!box->document()->toHtml().contains(QStringLiteral("#0000ff")));
    // Copy hands the selection over as plain text.
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    canvas.key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("bold"));
    canvas.key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(box->toPlainText(), QStringLiteral(" blue"));
}

void TestAnnotationText::inputMethodPreeditAndCommit()
{
    AnnotationCanvas canvas;
    EditItemText *box = newBox(canvas, QPointF(100, 100));
    QInputMethodEvent preedit(QStringLiteral("zor"), {});
    QApplication::sendEvent(canvas.scene, &preedit);
    QCOMPARE(box->getParams(QStringLiteral("Text")).toString(), QString());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("Zorbel"));
    QApplication::sendEvent(canvas.scene, &commit);
    QCOMPARE(box->getParams(QStringLiteral("Text")).toString(), QStringLiteral("Zorbel"));
}

void TestAnnotationText::altArrowAccelerates()
{
    qint64 now = 1000;
    EditItemText::setMoveClock([&now] { return now; });
    AnnotationCanvas canvas;
    EditItemText *box = newBox(canvas, QPointF(100, 100));
    QTest::keyClicks(&canvas.view, QStringLiteral("Z"));
    const double expected[] = {1, 1.1, 1.21};
    double x = box->pos().x();
    for (double step : expected) {
        canvas.key(Qt::Key_Right, Qt::AltModifier);
        QVERIFY(qAbs(box->pos().x() - x - step) < 1e-9);
        x = box->pos().x();
        now += 50;
    }
    for (int i = 0; i < 60; ++i) {
        canvas.key(Qt::Key_Right, Qt::AltModifier);
        now += 10;
    }
    x = box->pos().x();
    canvas.key(Qt::Key_Right, Qt::AltModifier);
    QVERIFY(qAbs(box->pos().x() - x - 30) < 1e-9);
    now += 100;
    x = box->pos().x();
    canvas.key(Qt::Key_Left, Qt::AltModifier);
    QVERIFY(qAbs(box->pos().x() - x + 1) < 1e-9);
    QCOMPARE(box->getParamsPos(), box->pos());
    EditItemText::setMoveClock([] { return QDateTime::currentMSecsSinceEpoch(); });
}

void TestAnnotationText::storedSizeIsRepaired_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("expected");
    QTest::newRow("120 becomes 72") << 120.0 << 5.0 << 72.0;
    QTest::newRow("below the minimum becomes 30") << 2.0 << 10.0 << 30.0;
    QTest::newRow("100 stays") << 100.0 << 5.0 << 100.0;
    QTest::newRow("a usual size stays") << 24.0 << 10.0 << 24.0;
}

void TestAnnotationText::storedSizeIsRepaired()
{
    QFETCH(double, stored);
    QFETCH(double, minimum);
    QFETCH(double, expected);
    MarkTextConfigApp.setSize(stored);
    MarkTextConfigApp.repairSize(minimum);
    QCOMPARE(MarkTextConfigApp.size, expected);
    QCOMPARE(ConfStorage::instance()->get<double>(QStringLiteral("MarkBar.Text.Size")), expected);
}

void TestAnnotationText::familyStaysOnThisDevice()
{
    const auto *store = ConfStorage::instance();
    QVERIFY(store->mConfMetas.value(QStringLiteral("MarkBar.Text.Family")).flags & ConfStorage::LocalOnlyFlag);
    QVERIFY(store->mConfValues.contains(QStringLiteral("MarkBar.Text.Blod")));
    QCOMPARE(MarkTextConfig().blod, true);
    QCOMPARE(MarkTextConfig().ownColor, QColor(0xFF, 0x0F, 0x00));
}

QTEST_MAIN(TestAnnotationText)
#include "test_annotationtext.moc"
