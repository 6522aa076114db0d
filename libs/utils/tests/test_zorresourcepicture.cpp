#include "zorimageplugins.h"
#include "zorresourcepicture.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

class TestZorResourcePicture : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void formatOf_data();
    void formatOf();
    void readsByContent_data();
    void readsByContent();
    void unknownBytesGiveNullPicture_data();
    void unknownBytesGiveNullPicture();
    void svgFitsSizeAsked();
    void iconDrawsAtEachSize();
    void pixmapForScreen_data();
    void pixmapForScreen();

private:
    QString write(const QString &name, const QByteArray &bytes);
    QTemporaryDir m_dir;
};

namespace {

const char kSvg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
                    "<rect width=\"20\" height=\"10\" fill=\"#ff0000\"/></svg>";

// A 6 x 4 blue PNG, written out here: Qt's PNG writer would ask every
// installed plug-in whether it writes PNG.
QByteArray pngBytes()
{
    static const char png[] = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d"
                              "\x49\x48\x44\x52\x00\x00\x00\x06\x00\x00"
                              "\x00\x04\x08\x06\x00\x00\x00\xad\x04\x4e\x43\x00"
                              "\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63"
                              "\x60\x60\xf8\xff\x1f\x3b\xa6\x9a\x04\x00\x27\xbb"
                              "\x2f\xd1\xb6\xd3\x73\x6d\x00\x00\x00\x00"
                              "\x49\x45\x4e\x44\xae\x42\x60\x82";
    return QByteArray(png, sizeof(png) - 1);
}

// The image plug-ins loaded so far other than the SVG one, which the SVG
// rows load by name.
QStringList pluginsBesideSvg()
{
    QStringList others = ZorImagePlugins::loaded();
    others.removeAll(QStringLiteral("libqsvg.so"));
    return others;
}

} // namespace

void TestZorResourcePicture::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestZorResourcePicture::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

void TestZorResourcePicture::formatOf_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << QByteArray("png");
    QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10) << QByteArray("jpeg");
    QTest::newRow("webp") << QByteArray("RIFF\x24\0\0\0WEBPVP8 ", 16) << QByteArray("webp");
    QTest::newRow("riff but wave") << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) << QByteArray();
    QTest::newRow("gif87a") << QByteArray("GIF87a\x01\0\x01\0", 10) << QByteArray("gif");
    QTest::newRow("gif89a") << QByteArray("GIF89a\x01\0\x01\0", 10) << QByteArray("gif");
    QTest::newRow("bmp") << QByteArray("BM\x46\0\0\0\0\0\0\0\x36\0\0\0", 14) << QByteArray("bmp");
    QTest::newRow("two letters BM") << QByteArray("BM") << QByteArray();
    QTest::newRow("svg element") << QByteArray(kSvg) << QByteArray("svg");
    QTest::newRow("xml declaration") << QByteArray("<?xml version=\"1.0\"?>\n<svg/>") << QByteArray("svg");
    QTest::newRow("byte order mark and blanks") << QByteArray("\xEF\xBB\xBF \r\n\t<svg/>") << QByteArray("svg");
    QTest::newRow("gzip") << QByteArray("\x1F\x8B\x08\0\0\0\0\0", 8) << QByteArray("svgz");
    QTest::newRow("html") << QByteArray("<html><body/></html>") << QByteArray();
    QTest::newRow("plain text") << QByteArray("hello") << QByteArray();
    QTest::newRow("nothing") << QByteArray() << QByteArray();
    QTest::newRow("truncated png") << QByteArray("\x89PN", 3) << QByteArray();
}

void TestZorResourcePicture::formatOf()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, format);
    QCOMPARE(ZorResourcePicture::formatOf(head), format);
}

void TestZorResourcePicture::readsByContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("plugin");
    // Names without an ending, or with a wrong one: the bytes decide.
    QTest::newRow("png, no ending") << pngBytes() << "tile" << QSize(6, 4) << QString();
    QTest::newRow("png named webp") << pngBytes() << "tile.webp" << QSize(6, 4) << QString();
    QTest::newRow("svg, no ending") << QByteArray(kSvg) << "arrow" << QSize(20, 10) << "libqsvg.so";
    QTest::newRow("svg named webp") << QByteArray(kSvg) << "arrow.webp" << QSize(20, 10) << "libqsvg.so";
}

// Each picture is read by its own format's reader and no other plug-in is
// loaded to ask.
void TestZorResourcePicture::readsByContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QString, plugin);
    const QString path = write(name, bytes);
    QVERIFY(!path.isEmpty());
    const QImage read = ZorResourcePicture::image(path);
    QCOMPARE(read.size(), size);
    QCOMPARE(ZorResourcePicture::pixmap(path).size(), size);
    QCOMPARE(pluginsBesideSvg(), QStringList());
    if (!plugin.isEmpty())
        QVERIFY(ZorImagePlugins::loaded().contains(plugin));
}

void TestZorResourcePicture::unknownBytesGiveNullPicture_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("warning");
    QTest::newRow("text") << QByteArray("not a picture at all") << "is of no known picture format";
    QTest::newRow("empty") << QByteArray() << "is of no known picture format";
    QTest::newRow("png signature, no body") << QByteArray("\x89PNG\r\n\x1A\n", 8) << "cannot be read as";
    QTest::newRow("svg, broken") << QByteArray("<svg <<<") << "cannot be read as";
}

// Bad bytes give a null picture and say why; nothing crashes and no plug-in
// is loaded to guess.
void TestZorResourcePicture::unknownBytesGiveNullPicture()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, warning);
    const QString path = write(QStringLiteral("bad-%1").arg(QTest::currentDataTag()), bytes);
    QVERIFY(!path.isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    QVERIFY(ZorResourcePicture::image(path).isNull());
    QCOMPARE(pluginsBesideSvg(), QStringList());
}

void TestZorResourcePicture::svgFitsSizeAsked()
{
    const QString path = write(QStringLiteral("wide"), QByteArray(kSvg));
    const QImage fitted = ZorResourcePicture::image(path, QSize(80, 80));
    QCOMPARE(fitted.size(), QSize(80, 40));
    QCOMPARE(QColor(fitted.pixel(40, 20)), QColor(Qt::red));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be opened")));
    QVERIFY(ZorResourcePicture::image(m_dir.filePath(QStringLiteral("missing"))).isNull());
}

void TestZorResourcePicture::iconDrawsAtEachSize()
{
    const QString path = write(QStringLiteral("icon.webp"), QByteArray(kSvg));
    const QIcon icon = ZorResourcePicture::icon(path);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.pixmap(QSize(16, 16)).size(), QSize(16, 8));
    QCOMPARE(icon.pixmap(QSize(64, 64)).size(), QSize(64, 32));
    QVERIFY(!icon.pixmap(QSize(16, 16), QIcon::Disabled).isNull());
    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    icon.paint(&painter, canvas.rect());
    painter.end();
    QCOMPARE(QColor(canvas.pixel(20, 20)), QColor(Qt::red));
    QCOMPARE(pluginsBesideSvg(), QStringList());
}

void TestZorResourcePicture::pixmapForScreen_data()
{
    QTest::addColumn<bool>("svg");
    QTest::addColumn<QSize>("logical");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("pixels");
    // The SVG is 20 x 10 points, the PNG 6 x 4 pixels.
    QTest::newRow("SVG at its size, ratio 1") << true << QSize() << 1.0 << QSize(20, 10);
    QTest::newRow("SVG at its size, ratio 2") << true << QSize() << 2.0 << QSize(40, 20);
    QTest::newRow("SVG fitted, ratio 1.5") << true << QSize(40, 40) << 1.5 << QSize(60, 30);
    QTest::newRow("PNG fitted, ratio 2") << false << QSize(12, 12) << 2.0 << QSize(24, 16);
    QTest::newRow("no ratio counts as 1") << false << QSize(12, 12) << 0.0 << QSize(12, 8);
}

// Drawn at the screen's pixels: a picture shown at points on a screen of
// ratio 2 has twice as many pixels each way and says so.
void TestZorResourcePicture::pixmapForScreen()
{
    QFETCH(bool, svg);
    QFETCH(QSize, logical);
    QFETCH(double, ratio);
    QFETCH(QSize, pixels);
    const QString path = svg ? write(QStringLiteral("picture-svg"), QByteArray(kSvg))
                             : write(QStringLiteral("picture-png"), pngBytes());
    const QPixmap drawn = ZorResourcePicture::pixmapForScreen(path, logical, ratio);
    QCOMPARE(drawn.size(), pixels);
    QCOMPARE(drawn.devicePixelRatio(), ratio > 0 ? ratio : 1.0);
    QCOMPARE(pluginsBesideSvg(), QStringList());
}

QTEST_MAIN(TestZorResourcePicture)
#include "test_zorresourcepicture.moc"
