#include "annotationcanvas.h"
#include "edititemarrow.h"
#include "edititembrokenline.h"
#include "edititemtext.h"
#include "embedtextpaths.h"
#include "marklineconfigs.h"
#include "marktextconfig.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

// Every tool of lines, pencil and text drawn on a picture like a
// screenshot, once with the arrow focused and once as exported.
class TestAnnotationToolsRender : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void renderTools();

private:
    QTemporaryDir mDir;
};

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

QPixmap screenshotLikePicture()
{
    QPixmap picture(kWidth, kHeight);
    picture.fill(QColor(246, 247, 249));
    QPainter painter(&picture);
    painter.fillRect(QRect(0, 0, kWidth, 28), QColor(52, 58, 70));
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    painter.drawText(QRect(12, 0, 300, 28), Qt::AlignVCenter, QStringLiteral("Quarterly report - Editor"));
    painter.fillRect(QRect(0, 28, 130, kHeight - 28), QColor(228, 232, 238));
    painter.setPen(QColor(60, 60, 60));
    for (int i = 0; i < 9; ++i)
        painter.drawText(QRect(14, 44 + i * 28, 110, 20), Qt::AlignVCenter, QStringLiteral("Section %1").arg(i + 1));
    for (int i = 0; i < 10; ++i)
        painter.fillRect(QRect(150, 48 + i * 18, 220 + (i * 53) % 200, 7), QColor(170, 176, 186));
    painter.fillRect(QRect(420, 240, 190, 130), QColor(94, 145, 230));
    painter.fillRect(QRect(440, 300, 30, 60), QColor(106, 172, 97));
    painter.fillRect(QRect(490, 270, 30, 90), QColor(227, 195, 99));
    painter.fillRect(QRect(540, 320, 30, 40), Qt::white);
    return picture;
}

void click(AnnotationCanvas &canvas, const QPointF &at, Qt::MouseButton button = Qt::LeftButton)
{
    canvas.mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    canvas.mouse(QEvent::MouseButtonPress, at, button, button);
    canvas.mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

EditItemLine *focusedLine(AnnotationCanvas &canvas)
{
    return dynamic_cast<EditItemLine *>(canvas.session->getFocusEditItem());
}

} // namespace

void TestAnnotationToolsRender::initTestCase()
{
    LocalStorage.init(mDir.filePath(QStringLiteral("local.ini")));
    TrigerGraphicEditManage::initConfig();
    gSet.markTextAutoLineWrap = 0;
    MarkTextConfigApp.setFamily(QStringLiteral("DejaVu Sans"));
}

void TestAnnotationToolsRender::renderTools()
{
    AnnotationCanvas canvas;
    canvas.view.resize(kWidth, kHeight);
    canvas.scene->setSceneRect(0, 0, kWidth, kHeight);
    canvas.session->setBoundRect(QRectF(0, 0, kWidth, kHeight));
    canvas.session->setEditLimitRect(QRectF(0, 0, kWidth, kHeight));
    auto *background = canvas.scene->addPixmap(screenshotLikePicture());
    background->setZValue(-1000);

    // Arrows of four shapes, one bent through its control point.
    const int shapes[] = {1, 3, 6, 9};
    for (int i = 0; i < 4; ++i) {
        MarkArrowConfigApp.setLineShape(shapes[i]);
        MarkArrowConfigApp.setPenWidth(10 + 2 * i);
        canvas.session->onEditBtnSelected(QStringLiteral("Arrow"));
        click(canvas, QPointF(160, 60 + i * 40));
        click(canvas, QPointF(300, 40 + i * 40));
    }
    auto *bent = dynamic_cast<EditItemArrow *>(focusedLine(canvas));
    QVERIFY(bent);
    bent->setParamsMidCtrlPoint(QPointF(250, 190));
    bent->commitParams();
    bent->updatePath();

    // A broken line with heads, and a filled smooth one.
    MarkBrokenLineConfigApp.setStartArrowType(2);
    MarkBrokenLineConfigApp.setEndArrowType(1);
    MarkBrokenLineConfigApp.setPenWidth(5);
    canvas.session->onEditBtnSelected(QStringLiteral("BrokenLine"));
    for (const QPointF &point : {QPointF(330, 60), QPointF(400, 120), QPointF(470, 60), QPointF(560, 130)})
        click(canvas, point);
    click(canvas, QPointF(560, 130), Qt::RightButton);
    MarkBrokenLineConfigApp.setFill(true);
    MarkBrokenLineConfigApp.setStraightCurveMode(1);
    MarkBrokenLineConfigApp.setStartArrowType(0);
    MarkBrokenLineConfigApp.setEndArrowType(0);
    gSet.markUseTheSameColorForAllTools = false;
    MarkBrokenLineConfigApp.setColor(QColor(94, 145, 230, 160));
    canvas.session->onEditBtnSelected(QStringLiteral("BrokenLine"));
    for (const QPointF &point : {QPointF(440, 160), QPointF(520, 150), QPointF(600, 200), QPointF(500, 220)})
        click(canvas, point);
    click(canvas, QPointF(500, 220), Qt::RightButton);
    gSet.markUseTheSameColorForAllTools = true;
    MarkBrokenLineConfigApp.setFill(false);
    MarkBrokenLineConfigApp.setStraightCurveMode(0);

    // A pencil stroke.
    canvas.session->onEditBtnSelected(QStringLiteral("Pencil"));
    QList<QPointF> stroke;
    for (int i = 0; i <= 40; ++i)
        stroke.append(QPointF(150 + i * 6, 330 + 25 * std::sin(i / 4.0)));
    canvas.drag(stroke);

    // Texts: outlined, and on a background with a pointer.
    canvas.session->onEditBtnSelected(QStringLiteral("Text"));
    auto *outlined = dynamic_cast<EditItemText *>(canvas.session->createNewEditItem(QPointF(250, 250)));
    outlined->setFocus();
    QTest::keyClicks(&canvas.view, QStringLiteral("Zorbel"));
    canvas.key(Qt::Key_Escape);
    MarkTextConfigApp.setBackground(true);
    MarkTextConfigApp.setBackgroundColor(QColor(255, 243, 176));
    MarkTextConfigApp.setSize(18);
    auto *boxed = dynamic_cast<EditItemText *>(canvas.session->createNewEditItem(QPointF(540, 200)));
    boxed->setFocus();
    QTest::keyClicks(&canvas.view, QStringLiteral("Look here"));
    boxed->toggleArrow();
    QVERIFY(boxed->hasArrow());
    // The pointer turned towards the chart below the box.
    boxed->restoreParams({{QStringLiteral("ArrowPos"), QPointF(20, 110)}});
    QVERIFY(boxed->hasArrow());
    canvas.key(Qt::Key_Escape);
    MarkTextConfigApp.setBackground(false);
    MarkTextConfigApp.setSize(30);

    // A comment on the first arrow, then that arrow focused.
    canvas.session->onEditBtnSelected(QStringLiteral("Arrow"));
    EditItemLine *first = nullptr;
    for (EditItem *item : canvas.session->editItems()) {
        if (item->getParamsEditTypeName() == QLatin1String("Arrow")) {
            first = dynamic_cast<EditItemLine *>(item);
            break;
        }
    }
    QVERIFY(first);
    QPointF center;
    double angle = 0;
    first->getLineCenterAndAngle(0, center, angle);
    EmbedTextParams style = first->embedTextPaths()->params();
    first->embedTextPaths()->applyInputResult(0, center, angle, style, QStringLiteral("Step 1"), false, true);
    first->setFocus();

    QImage image(kWidth, kHeight * 2 + 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        canvas.scene->render(&painter, QRectF(0, 0, kWidth, kHeight), QRectF(0, 0, kWidth, kHeight));
        painter.setPen(Qt::black);
        painter.drawText(QRect(6, kHeight, kWidth, 20), Qt::AlignVCenter, QStringLiteral("focused arrow, with handles"));
        canvas.scene->setPaintFlags(0x17F);
        canvas.scene->render(&painter, QRectF(0, kHeight + 20, kWidth, kHeight), QRectF(0, 0, kWidth, kHeight));
        canvas.scene->setPaintFlags(0);
        painter.drawText(QRect(6, 2 * kHeight + 20, kWidth, 20), Qt::AlignVCenter, QStringLiteral("exported"));
    }
    // The export differs from the focused view only by the handles.
    const QImage focused = image.copy(0, 0, kWidth, kHeight);
    const QImage exported = image.copy(0, kHeight + 20, kWidth, kHeight);
    QVERIFY(focused != exported);
    QCOMPARE(exported.pixel(10, 200), focused.pixel(10, 200));
    QVERIFY(first->hasEmbedTexts());

    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + QStringLiteral("/annotation-tools-1.png")));
    }
}

QTEST_MAIN(TestAnnotationToolsRender)
#include "test_annotationtoolsrender.moc"
