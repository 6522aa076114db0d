// Pictures of the pin kinds for a person to look at, written to
// $ZORBEL_TEST_ARTIFACTS as pin-kinds-<kind>-<theme>-r<ratio>.png: colour
// swatches (opaque and translucent), text pins (HTML, plain and
// translated), a file grid with its total, a formula and the frames of an
// animated picture, each in both themes. The interface scale is the run's:
// 1, or 2 in test_pinkindrenders_r2. Each picture is also checked for what
// must be in it.
#include "pingraphicstextitem.h"
#include "pingraphicview.h"
#include "pintesthome.h"
#include "pintestrenders.h"
#include "pinwindowcolor.h"
#include "pinwindowdynamicpicture.h"
#include "pinwindowfile.h"
#include "pinwindowlatex.h"
#include "pinwindowmanager.h"
#include "pinwindowtext.h"
#include "zorfileutils.h"
#include "zorsettings.h"
#include "zortesttime.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QMimeData>
#include <QPainter>
#include <QtTest>

namespace {

const QString kData = QStringLiteral(ZOR_PIN_TEST_DATA);

QImage grabPin(PinWindow *pin)
{
    pin->show();
    if (!QTest::qWaitForWindowExposed(pin))
        qWarning() << "the pin was not exposed";
    return pin->view()->grab().toImage();
}

PinWindow *pinOf(const QMimeData &mime)
{
    return qobject_cast<PinWindow *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
}

// The pictures side by side on the theme's desktop, a gap around each.
QImage onDesktop(const QList<QImage> &pictures)
{
    const int gap = int(20 * getPixelRatio());
    int width = gap;
    int height = 0;
    for (const QImage &picture : pictures) {
        width += picture.width() + gap;
        height = std::max(height, picture.height());
    }
    QImage canvas(width, height + 2 * gap, QImage::Format_ARGB32);
    canvas.fill(renderDesktopColour());
    QPainter painter(&canvas);
    int x = gap;
    for (const QImage &picture : pictures) {
        painter.drawImage(x, gap, picture);
        x += picture.width() + gap;
    }
    return canvas;
}

int darkPixels(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    return dark;
}

} // namespace

class TestPinKindRenders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void colourSwatches_data() { addThemeRows(); }
    void colourSwatches();
    void textPins_data();
    void textPins();
    void translatedText_data() { addThemeRows(); }
    void translatedText();
    void fileGrid_data() { addThemeRows(); }
    void fileGrid();
    void formula_data() { addThemeRows(); }
    void formula();
    void animated_data() { addThemeRows(); }
    void animated();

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
    gSet.pinTextAdptiveDPI = true;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    gSet.pinTextFont = font;
    PinWindowRoute::registerInstance(new PinWindowManager);
    QFETCH(int, theme);
    applyRenderTheme(theme);
}

void TestPinKindRenders::cleanup()
{
    clearPinTestStore();
}

void TestPinKindRenders::colourSwatches()
{
    QMimeData opaqueText;
    opaqueText.setText(QStringLiteral("#3388ff"));
    auto *opaque = qobject_cast<PinWindowColor *>(pinOf(opaqueText));
    QMimeData translucentText;
    translucentText.setText(QStringLiteral("51,136,255,128"));
    auto *translucent = qobject_cast<PinWindowColor *>(pinOf(translucentText));
    QVERIFY(opaque && translucent);
    QCOMPARE(opaque->windowData().getDouble(QString::fromLatin1(PinWindowColor::kColorItemPixelRatio)),
             getPixelRatio());
    const QImage first = grabPin(opaque);
    const QImage second = grabPin(translucent);
    QVERIFY(saveRenderArtifact(onDesktop({first, second}), "pin-kinds-colour-" + renderSuffix() + ".png"));
    // The opaque bar is the colour; the translucent one mixes with the checkerboard.
    const QPoint inBar = QPointF(first.width() / 2.0, 10 * getPixelRatio()).toPoint();
    QCOMPARE(QColor(first.pixel(inBar)), QColor(0x33, 0x88, 0xff));
    QVERIFY(QColor(second.pixel(inBar)) != QColor(0x33, 0x88, 0xff));
    QCOMPARE(first.size(), opaque->colorItem()->boundingRect().size().toSize());
}

void TestPinKindRenders::textPins_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("kind");
    const QString html = QStringLiteral(
        "<div style=\"color: #d4d4d4; background-color: #1e1e1e;\"><b>int</b> main() {<br>&nbsp;&nbsp;return "
        "<span style=\"color:#b5cea8;\">0</span>;<br>}</div>");
    for (int theme : {int(ZorStyleTheme::Light), int(ZorStyleTheme::Dark)}) {
        const char *name = theme == ZorStyleTheme::Light ? "light" : "dark";
        QTest::addRow("html %s", name) << theme << html << "html";
        QTest::addRow("plain %s", name) << theme << QString() << "plain";
    }
}

void TestPinKindRenders::textPins()
{
    QFETCH(int, theme);
    QFETCH(QString, html);
    QFETCH(QString, kind);
    QMimeData mime;
    if (!html.isEmpty())
        mime.setHtml(html);
    mime.setText(QStringLiteral("The quick brown fox jumps over the lazy dog.\nA second line of plain text."));
    auto *pin = qobject_cast<PinWindowText *>(pinOf(mime));
    QVERIFY(pin);
    const QImage image = grabPin(pin);
    QVERIFY(saveRenderArtifact(image, "pin-kinds-text-" + kind + "-" + renderSuffix() + ".png"));
    // The pasted colours stand whatever the theme; plain text takes the theme's.
    const QColor corner = image.pixelColor(2, 2);
    if (!html.isEmpty())
        QCOMPARE(corner, QColor(0x1e, 0x1e, 0x1e));
    else
        QCOMPARE(corner, theme == ZorStyleTheme::Dark ? QColor(39, 39, 39) : QColor(Qt::white));
    // The text grows with the interface scale.
    QVERIFY(image.height() >= int(2 * 16 * getPixelRatio()));
}

void TestPinKindRenders::translatedText()
{
    QMimeData mime;
    mime.setText(QStringLiteral("Good morning"));
    auto *pin = qobject_cast<PinWindowText *>(pinOf(mime));
    QVERIFY(pin);
    pin->windowData().setString(QString::fromLatin1(PinWindowText::kTranslatedText), QStringLiteral("Guten Morgen"));
    pin->setTextDisplayMode(PinWindowText::Translated);
    QCOMPARE(pin->textItem()->toPlainText(), QStringLiteral("Guten Morgen"));
    QVERIFY(saveRenderArtifact(grabPin(pin), "pin-kinds-text-translated-" + renderSuffix() + ".png"));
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
    QMimeData mime;
    mime.setUrls(urls);
    auto *pin = qobject_cast<PinWindowFile *>(pinOf(mime));
    QVERIFY(pin);
    QVERIFY(pin->listItem()->totalLabel());
    const QImage image = grabPin(pin);
    QVERIFY(saveRenderArtifact(image, "pin-kinds-file-grid-" + renderSuffix() + ".png"));
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
    QVERIFY(darkPixels(image) > 500 * getPixelRatio() * getPixelRatio());
}

void TestPinKindRenders::formula()
{
    QMimeData mime;
    mime.setText(QStringLiteral("x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}"));
    auto *pin = qobject_cast<PinWindowLatex *>(pinOf(mime));
    QVERIFY(pin);
    const QImage image = grabPin(pin);
    QVERIFY(saveRenderArtifact(image, "pin-kinds-formula-" + renderSuffix() + ".png"));
    QVERIFY(darkPixels(image) > 100 * getPixelRatio() * getPixelRatio());
}

// The three frames the pin shows in turn, left to right.
void TestPinKindRenders::animated()
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(kData + QStringLiteral("/three-frames.gif"))});
    auto *pin = qobject_cast<PinWindowDynamicPicture *>(pinOf(mime));
    QVERIFY(pin);
    pin->show();
    QVERIFY(QTest::qWaitForWindowExposed(pin));
    pin->item()->pause();
    QList<QImage> frames;
    for (int frame = 0; frame < 3; ++frame) {
        ZOR_TRY_COMPARE(pin->item()->currentFrame(), frame);
        frames << grabPin(pin);
        pin->item()->stepNextFrame();
    }
    QVERIFY(saveRenderArtifact(onDesktop(frames), "pin-kinds-animated-" + renderSuffix() + ".png"));
    QVERIFY(frames[0] != frames[1] && frames[1] != frames[2]);
    QCOMPARE(frames[0].size(), pin->item()->currentImage().size());
}

PIN_TEST_MAIN(TestPinKindRenders)
#include "test_pinkindrenders.moc"
