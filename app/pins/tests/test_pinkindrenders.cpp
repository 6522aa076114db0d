// Pictures of the pin kinds for a person to look at, written to
// $ZORBEL_TEST_ARTIFACTS as pin-kinds-*.png: colour swatches (opaque and
// translucent, ratio 1 and 2), text pins (HTML and plain, light and dark,
// translated), a file grid with its total and a formula. Each picture is
// also checked for what must be in it.
#include "pingraphicstextitem.h"
#include "pingraphicview.h"
#include "pintesthome.h"
#include "pinwindowcolor.h"
#include "pinwindowfile.h"
#include "pinwindowlatex.h"
#include "pinwindowmanager.h"
#include "pinwindowtext.h"
#include "zorfileutils.h"
#include "zorsettings.h"
#include "zorstyletheme.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QMimeData>
#include <QPainter>
#include <QtTest>

namespace {

void saveRender(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(image.save(QDir(folder).filePath(name)));
}

QImage grabPin(PinWindow *pin)
{
    pin->show();
    if (!QTest::qWaitForWindowExposed(pin))
        qWarning() << "the pin was not exposed";
    return pin->view()->grab().toImage();
}

} // namespace

class TestPinKindRenders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void colourSwatches_data();
    void colourSwatches();
    void textPins_data();
    void textPins();
    void translatedText();
    void fileGrid();
    void formula();

private:
    QTemporaryDir m_files;
};

void TestPinKindRenders::initTestCase()
{
    initQVariantUtils();
}

void TestPinKindRenders::init()
{
    gSet.pinPosition = 2;
    gSet.pinSupportedType = 31;
    gSet.pinActionOnRepeatPin = 3;
    gSet.pinTextAdptiveDPI = false;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    gSet.pinTextFont = font;
    PinWindowRoute::registerInstance(new PinWindowManager);
}

void TestPinKindRenders::cleanup()
{
    PinWindowRoute::release();
    QFile::remove(getPinWindowDatabaseFilePath());
    QDir data(getAppDataPath(DataDir));
    for (const QString &name : data.entryList(QDir::Files))
        data.remove(name);
}

void TestPinKindRenders::colourSwatches_data()
{
    QTest::addColumn<double>("ratio");
    QTest::newRow("r1") << 1.0;
    QTest::newRow("r2") << 2.0;
}

void TestPinKindRenders::colourSwatches()
{
    QFETCH(double, ratio);
    QGraphicsScene scene;
    scene.setBackgroundBrush(Qt::lightGray);
    auto *opaque = new QGraphicsColorItem(QStringLiteral("#3388ff"), QColor(0x33, 0x88, 0xff), ratio);
    auto *translucent = new QGraphicsColorItem(QStringLiteral("51,136,255,128"), QColor(51, 136, 255, 128), ratio);
    scene.addItem(opaque);
    scene.addItem(translucent);
    translucent->setPos(opaque->boundingRect().width() + 20 * ratio, 0);
    const QRectF area = scene.itemsBoundingRect().adjusted(-10, -10, 10, 10);
    QImage image(area.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    painter.end();
    saveRender(image, QStringLiteral("pin-kinds-colour-r%1.png").arg(int(ratio)));
    // The opaque bar is the colour; the translucent one mixes with the checkerboard.
    const QPoint inOpaque = QPointF(opaque->boundingRect().width() / 2 + 10, 10 * ratio + 10).toPoint();
    QCOMPARE(QColor(image.pixel(inOpaque)), QColor(0x33, 0x88, 0xff));
    const QPoint inTranslucent = inOpaque + QPointF(opaque->boundingRect().width() + 20 * ratio, 0).toPoint();
    QVERIFY(QColor(image.pixel(inTranslucent)) != QColor(0x33, 0x88, 0xff));
}

void TestPinKindRenders::textPins_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("name");
    const QString html = QStringLiteral(
        "<div style=\"color: #d4d4d4; background-color: #1e1e1e;\"><b>int</b> main() {<br>&nbsp;&nbsp;return "
        "<span style=\"color:#b5cea8;\">0</span>;<br>}</div>");
    QTest::newRow("html light") << html << int(ZorStyleTheme::Light) << "pin-kinds-text-html-light.png";
    QTest::newRow("plain light") << QString() << int(ZorStyleTheme::Light) << "pin-kinds-text-plain-light.png";
    QTest::newRow("plain dark") << QString() << int(ZorStyleTheme::Dark) << "pin-kinds-text-plain-dark.png";
}

void TestPinKindRenders::textPins()
{
    QFETCH(QString, html);
    QFETCH(int, theme);
    QFETCH(QString, name);
    ZorStyleTheme::instance()->themeMode = theme;
    QMimeData mime;
    if (!html.isEmpty())
        mime.setHtml(html);
    mime.setText(QStringLiteral("The quick brown fox jumps over the lazy dog.\nA second line of plain text."));
    auto *pin = qobject_cast<PinWindowText *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
    QVERIFY(pin);
    const QImage image = grabPin(pin);
    saveRender(image, name);
    const QColor corner = image.pixelColor(2, 2);
    if (!html.isEmpty())
        QCOMPARE(corner, QColor(0x1e, 0x1e, 0x1e));
    else
        QCOMPARE(corner, theme == ZorStyleTheme::Dark ? QColor(39, 39, 39) : QColor(Qt::white));
}

void TestPinKindRenders::translatedText()
{
    ZorStyleTheme::instance()->themeMode = ZorStyleTheme::Light;
    QMimeData mime;
    mime.setText(QStringLiteral("Good morning"));
    auto *pin = qobject_cast<PinWindowText *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
    QVERIFY(pin);
    pin->windowData().setString(QString::fromLatin1(PinWindowText::kTranslatedText), QStringLiteral("Guten Morgen"));
    pin->setTextDisplayMode(PinWindowText::Translated);
    QCOMPARE(pin->textItem()->toPlainText(), QStringLiteral("Guten Morgen"));
    saveRender(grabPin(pin), QStringLiteral("pin-kinds-text-translated.png"));
}

void TestPinKindRenders::fileGrid()
{
    QList<QUrl> urls;
    for (int i = 0; i < 20; ++i) {
        QFile file(m_files.filePath(QStringLiteral("report-%1.%2").arg(i).arg(i % 3 == 0 ? "pdf" : "txt")));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(1000 * (i + 1), 'x'));
        urls << QUrl::fromLocalFile(file.fileName());
    }
    QFile longName(m_files.filePath(QString(80, QLatin1Char('n')) + QStringLiteral(".txt")));
    longName.open(QIODevice::WriteOnly);
    urls.prepend(QUrl::fromLocalFile(longName.fileName()));
    auto *pin = new PinWindowFile(urls);
    PinWindowManager::manager()->registerPinWindow(pin, false);
    QVERIFY(pin->listItem()->totalLabel());
    saveRender(grabPin(pin), QStringLiteral("pin-kinds-file-grid.png"));
}

void TestPinKindRenders::formula()
{
    QMimeData mime;
    mime.setText(QStringLiteral("x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}"));
    auto *pin = qobject_cast<PinWindowLatex *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
    QVERIFY(pin);
    const QImage image = grabPin(pin);
    saveRender(image, QStringLiteral("pin-kinds-formula.png"));
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    QVERIFY(dark > 100);
}

PIN_TEST_MAIN(TestPinKindRenders)
#include "test_pinkindrenders.moc"
