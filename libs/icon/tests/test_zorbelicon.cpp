#include "zorbelicon.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QFontDatabase>
#include <QRawFont>
#include <QtTest>

#include <cmath>

class TestZorbelIcon : public QObject
{
    Q_OBJECT
private slots:
    void nameIsEmptyBeforeInit();
    void initRegistersFamily();
    void tableMatchesCommittedFile();
    void everyRowHasAGlyphInTheFont();
    void everyRowHasAnOutline();
    void telltaleBar();
    void rescalingDoublesAndHalves();
    void unknownCodePointWarnsEveryTime();
    void fillRules();
    void nullAndBadSizes();
    void pixmapIsCentred();
    void iconDrawnAtDevicePixels_data();
    void iconDrawnAtDevicePixels();
    void contactSheet();
};

void TestZorbelIcon::nameIsEmptyBeforeInit()
{
    QCOMPARE(ZorbelIcon::IconFontName(), QString());
}

void TestZorbelIcon::initRegistersFamily()
{
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Loaded ZorbelIconfont with font ID: \\d+  Font names: \\(\"ZorbelIconfont\"\\)$"));
    ZorbelIcon::Init();
    QCOMPARE(ZorbelIcon::IconFontName(), QString("ZorbelIconfont"));
    QCOMPARE(ZorbelIcon::IconFont().family(), QString("ZorbelIconfont"));
    QCOMPARE(ZorbelIcon::IconFont().hintingPreference(), QFont::PreferNoHinting);
}

void TestZorbelIcon::tableMatchesCommittedFile()
{
    QFile file(ZOR_ICON_TABLE_FILE);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QMap<ushort, QString> committed;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList fields = line.split('\t');
        QCOMPARE(fields.size(), 3);
        committed.insert(fields.at(0).toUShort(nullptr, 16), fields.at(1));
    }
    QCOMPARE(committed.size(), 284);
    QCOMPARE(ZorbelIcon::GlyphCount(), committed.size());
    for (int row = 0; row < ZorbelIcon::GlyphCount(); ++row)
        QCOMPARE(ZorbelIcon::GlyphName(row), committed.value(ZorbelIcon::GlyphCode(row).unicode()));
    // The names other parts of the program know the glyphs by.
    QCOMPARE(committed.value(0xE607), QString("Copy"));
    QCOMPARE(committed.value(0xE65C), QString("More"));
    QCOMPARE(committed.value(0xF408), QString("autoScroll"));
    QCOMPARE(committed.value(0xE6B6), QString("IconPremissionMircophone"));
}

void TestZorbelIcon::everyRowHasAGlyphInTheFont()
{
    const QRawFont font(ZorbelIcon::FontBytes(), 64);
    QVERIFY(font.isValid());
    QCOMPARE(font.familyName(), QString("ZorbelIconfont"));
    QCOMPARE(font.styleName(), QString("Regular"));
    QCOMPARE(font.unitsPerEm(), 1024.0);
    for (int row = 0; row < ZorbelIcon::GlyphCount(); ++row) {
        const QChar code = ZorbelIcon::GlyphCode(row);
        QVERIFY2(font.supportsCharacter(code), qPrintable(ZorbelIcon::GlyphName(row)));
        const QVector<quint32> glyphs = font.glyphIndexesForString(QString(code));
        QVERIFY2(glyphs.size() == 1 && glyphs.first() != 0, qPrintable(ZorbelIcon::GlyphName(row)));
        QVERIFY2(!font.pathForGlyph(glyphs.first()).isEmpty(), qPrintable(ZorbelIcon::GlyphName(row)));
    }
    QVERIFY(!font.supportsCharacter(QChar(0xE000)));
}

void TestZorbelIcon::everyRowHasAnOutline()
{
    for (int row = 0; row < ZorbelIcon::GlyphCount(); ++row) {
        const QChar code = ZorbelIcon::GlyphCode(row);
        QVERIFY(getFontPathByChar(code));
        const QRectF bounds = getZorbelIconFontPath(code, 1024).boundingRect();
        QVERIFY2(!bounds.isEmpty(), qPrintable(ZorbelIcon::GlyphName(row)));
        QVERIFY2(QRectF(-1, -1, 1026, 1026).contains(bounds), qPrintable(ZorbelIcon::GlyphName(row)));
    }
}

void TestZorbelIcon::telltaleBar()
{
    QCOMPARE(QString(getFontPathByChar(QChar(0xE6C6))),
             QString("M768 480a32 32 0 0 1 0 64H256a32 32 0 0 1 0-64h512z"));
    const QRectF bounds = getZorbelIconFontPath(QChar(0xE6C6), 16).boundingRect();
    QVERIFY(qAbs(bounds.left() - 3.5) < 1e-6);
    QVERIFY(qAbs(bounds.right() - 12.5) < 1e-6);
    QVERIFY(qAbs(bounds.top() - 7.5) < 1e-6);
    QVERIFY(qAbs(bounds.bottom() - 8.5) < 1e-6);
}

void TestZorbelIcon::rescalingDoublesAndHalves()
{
    const QChar ch(0xE692);
    const QRectF at16 = getZorbelIconFontPath(ch, 16).boundingRect();
    const QRectF at32 = getZorbelIconFontPath(ch, 32).boundingRect();
    const QRectF again = getZorbelIconFontPath(ch, 16).boundingRect();
    QVERIFY(qAbs(at32.width() - 2 * at16.width()) < 1e-9);
    QVERIFY(qAbs(at32.left() - 2 * at16.left()) < 1e-9);
    QVERIFY(qAbs(again.width() - at16.width()) < 1e-9);
    QCOMPARE(at16, QRectF(4, 4, 8, 8));
}

void TestZorbelIcon::unknownCodePointWarnsEveryTime()
{
    for (int i = 0; i < 2; ++i) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^GetZorbelIconFontPath No path data for character:"));
        QVERIFY(getZorbelIconFontPath(QChar(0xE000), 16).isEmpty());
    }
    QVERIFY(!getFontPathByChar(QChar(0xE000)));
}

void TestZorbelIcon::fillRules()
{
    QCOMPARE(getZorbelIconFontPath(QChar(0xE6EC), 16).fillRule(), Qt::WindingFill);
    QCOMPARE(getZorbelIconFontPath(QChar(0xE6C6), 16).fillRule(), Qt::OddEvenFill);
    QCOMPARE(getZorbelIconFontPath(QChar(0xE607), 16).fillRule(), Qt::OddEvenFill);
    // The plus is two overlapping bars that must both fill their overlap.
    const QPainterPath plus = getZorbelIconFontPath(QChar(0xE6EC), 1024);
    QVERIFY(plus.contains(QPointF(512, 512)));
}

void TestZorbelIcon::nullAndBadSizes()
{
    QVERIFY(getZorbelIconFontPath(QChar(), 16).isEmpty());
    QVERIFY(getZorbelIconFontPath(QChar(0xE6C6), 0).isEmpty());
    // A refused size leaves the cached outline intact.
    QVERIFY(!getZorbelIconFontPath(QChar(0xE6C6), 16).isEmpty());
}

void TestZorbelIcon::pixmapIsCentred()
{
    const QPixmap pixmap = ZorbelIcon::Pixmap(QChar(0xE692), Qt::red, 20, QMargins(2, 2, 2, 2));
    QCOMPARE(pixmap.size(), QSize(20, 20));
    const QImage image = pixmap.toImage();
    QCOMPARE(image.pixelColor(10, 10).rgb(), QColor(Qt::red).rgb());
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(19, 19).alpha(), 0);
    QVERIFY(!ZorbelIcon::Icon(QChar(0xE692), Qt::red, 20).isNull());
}

void TestZorbelIcon::iconDrawnAtDevicePixels_data()
{
    QTest::addColumn<double>("ratio");
    QTest::newRow("ratio 1") << 1.0;
    QTest::newRow("ratio 1.5") << 1.5;
    QTest::newRow("ratio 2") << 2.0;
}

// An icon painted on a scaled surface is the glyph drawn at the surface's
// pixels, not a pixmap of points scaled up.
void TestZorbelIcon::iconDrawnAtDevicePixels()
{
    QFETCH(double, ratio);
    ZorbelIcon::Init();
    const QChar glyph(0xE692);
    const int side = int(std::lround(20 * ratio));
    QImage painted(side, side, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    painted.setDevicePixelRatio(ratio);
    QPainter painter(&painted);
    ZorbelIcon::Icon(glyph, Qt::red, 20).paint(&painter, QRect(0, 0, 20, 20));
    painter.end();
    const QImage sharp = ZorbelIcon::Pixmap(glyph, Qt::red, side).toImage().convertToFormat(painted.format());
    painted.setDevicePixelRatio(1);
    QCOMPARE(painted, sharp);
}

void TestZorbelIcon::contactSheet()
{
    // Every glyph as outline (left) and as font text (right), for a person to look at.
    const int columns = 16;
    const int rows = (ZorbelIcon::GlyphCount() + columns - 1) / columns;
    QImage sheet(columns * 64, rows * 36, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int row = 0; row < ZorbelIcon::GlyphCount(); ++row) {
        const QPoint cell((row % columns) * 64, (row / columns) * 36);
        painter.fillPath(getZorbelIconFontPath(ZorbelIcon::GlyphCode(row), 28).translated(cell + QPoint(2, 4)), Qt::black);
        painter.drawPixmap(cell + QPoint(32, 4), ZorbelIcon::Pixmap(ZorbelIcon::GlyphCode(row), Qt::darkBlue, 28));
    }
    painter.end();
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(sheet.save(QDir(folder).filePath("icon-font.png")));
}

QTEST_MAIN(TestZorbelIcon)
#include "test_zorbelicon.moc"
