// An exported picture shows the annotations only: whatever is selected,
// resized or under the pointer, no handle, focus frame or hover mark of an
// item reaches it.
#include "annotationcanvas.h"
#include "edititem.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"

#include <QGraphicsPixmapItem>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
// What an export hides (the flags the capture's copy and save use).
constexpr int kExportFlags = 0x17F;

QPixmap background()
{
    QPixmap picture(kWidth, kHeight);
    picture.fill(QColor(246, 247, 249));
    QPainter painter(&picture);
    for (int i = 0; i < 12; ++i)
        painter.fillRect(QRect(20, 20 + i * 22, 200 + (i * 37) % 150, 8), QColor(170, 176, 186));
    return picture;
}

QImage exported(AnnotationCanvas &canvas)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    canvas.scene->setPaintFlags(kExportFlags);
    {
        QPainter painter(&image);
        canvas.scene->render(&painter, QRectF(0, 0, kWidth, kHeight), QRectF(0, 0, kWidth, kHeight));
    }
    canvas.scene->setPaintFlags(0);
    return image;
}

int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    }
    return count;
}

} // namespace

class TestAnnotationExportChrome : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void exportHoldsNoChrome_data();
    void exportHoldsNoChrome();

private:
    QTemporaryDir mDir;
};

void TestAnnotationExportChrome::initTestCase()
{
    LocalStorage.init(mDir.filePath(QStringLiteral("local.ini")));
    TrigerGraphicEditManage::initConfig();
}

void TestAnnotationExportChrome::exportHoldsNoChrome_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("state");
    const char *tools[] = {"Geometry", "Arrow", "Pencil", "Marker", "Serial", "Magnifier", "Mosaic", "Text"};
    const char *states[] = {"selected", "resized", "hovered"};
    // An empty text just placed: its caret blinks on the screen only.
    QTest::newRow("Text typing") << QStringLiteral("Text") << QStringLiteral("typing");
    for (const char *tool : tools) {
        for (const char *state : states) {
            // A text being typed has no outline yet: a copy ends its editing first.
            if (qstrcmp(tool, "Text") == 0 && qstrcmp(state, "hovered") != 0)
                continue;
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(tool), QLatin1String(state))))
                << QString::fromLatin1(tool) << QString::fromLatin1(state);
        }
    }
}

void TestAnnotationExportChrome::exportHoldsNoChrome()
{
    QFETCH(QString, tool);
    QFETCH(QString, state);
    AnnotationCanvas canvas;
    auto *picture = canvas.scene->addPixmap(background());
    picture->setZValue(-1000);
    canvas.session->onEditBtnSelected(tool);
    const QPointF from(120, 90), to(260, 200);
    canvas.drag({from, (from + to) / 2, to});
    if (tool == QLatin1String("Text") && state != QLatin1String("typing")) {
        QTest::keyClicks(&canvas.view, QStringLiteral("Zorbel"));
        canvas.key(Qt::Key_Escape);
    }
    EditItem *item = canvas.session->editItems().isEmpty() ? nullptr : canvas.session->editItems().last();
    QVERIFY2(item, "the tool drew no item");
    auto *graphics = dynamic_cast<QGraphicsItem *>(item);
    QVERIFY(graphics);
    if (state == QLatin1String("typing")) {
        // Nothing typed: the export is the bare picture, no caret on it.
        const QImage typing = exported(canvas);
        canvas.scene->clearFocus();
        QCOMPARE(differingPixels(typing, exported(canvas)), 0);
        return;
    }

    const QPointF inside = graphics->mapToScene(graphics->boundingRect().center());
    if (state == QLatin1String("hovered")) {
        canvas.scene->clearFocus();
        canvas.mouse(QEvent::MouseMove, inside, Qt::NoButton, Qt::NoButton);
        canvas.mouse(QEvent::MouseMove, inside + QPointF(2, 1), Qt::NoButton, Qt::NoButton);
    } else {
        graphics->setFocus();
        if (state == QLatin1String("resized")) {
            // A drag on the far corner, as a user tries another size.
            const QPointF corner = graphics->mapToScene(graphics->boundingRect().bottomRight()) - QPointF(3, 3);
            canvas.drag({corner, corner + QPointF(10, 8), corner + QPointF(20, 15)});
            graphics->setFocus();
        }
    }
    // Other renders of the scene run meanwhile (a magnifier, a blur below):
    // they show the chrome as the screen does.
    {
        QImage lens(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&lens);
        canvas.scene->render(&painter, QRectF(0, 0, kWidth, kHeight), QRectF(0, 0, kWidth, kHeight));
    }
    const QImage chrome = exported(canvas);
    // Away from every item, nothing focused: the picture as it should be.
    canvas.scene->clearFocus();
    canvas.mouse(QEvent::MouseMove, QPointF(395, 295), Qt::NoButton, Qt::NoButton);
    const QImage plain = exported(canvas);

    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty() && QDir().mkpath(dir)) {
        QImage both(kWidth * 2 + 10, kHeight, QImage::Format_ARGB32_Premultiplied);
        both.fill(Qt::white);
        QPainter painter(&both);
        painter.drawImage(0, 0, chrome);
        painter.drawImage(kWidth + 10, 0, plain);
        painter.end();
        both.save(QDir(dir).filePath(QStringLiteral("annotation-export-%1-%2.png").arg(tool, state)));
    }
    QCOMPARE(differingPixels(chrome, plain), 0);
}

QTEST_MAIN(TestAnnotationExportChrome)
#include "test_annotationexportchrome.moc"
