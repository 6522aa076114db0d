#include "zorcontrast.h"

#include <QtTest>

class TestZorContrast : public QObject
{
    Q_OBJECT
private slots:
    void ratios_data();
    void ratios();
    void shades_data();
    void shades();
    void readableColourKept();
    void unreachableGivesExtreme();
};

void TestZorContrast::ratios_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("expected");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("same") << QColor("#3388ff") << QColor("#3388ff") << 1.0;
    QTest::newRow("white on main") << QColor(Qt::white) << QColor("#3388ff") << 3.44;
    QTest::newRow("order free") << QColor("#3388ff") << QColor(Qt::white) << 3.44;
    QTest::newRow("grey on near white") << QColor("#71717a") << QColor("#f5f5f5") << 4.43;
}

void TestZorContrast::ratios()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, expected);
    QVERIFY2(qAbs(ZorContrast::ratio(a, b) - expected) < 0.01, qPrintable(QString::number(ZorContrast::ratio(a, b))));
}

// Main colours a user may pick, each against what it is drawn with in both
// themes: white text on it, and it as text on light and on dark backgrounds.
void TestZorContrast::shades_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("other");
    const QStringList mains = {"#3388ff", "#0485f7", "#f56c6c", "#e6a23c", "#4caf50", "#ffeb3b",
                               "#e0f0ff", "#fafafa", "#0a1a40", "#202020", "#000000", "#ff00ff"};
    const QStringList others = {"#ffffff", "#f5f5f5", "#1b1b1b", "#373737", "#111111"};
    for (const QString &main : mains) {
        for (const QString &other : others)
            QTest::addRow("%s with %s", qPrintable(main), qPrintable(other)) << QColor(main) << QColor(other);
    }
}

void TestZorContrast::shades()
{
    QFETCH(QColor, color);
    QFETCH(QColor, other);
    // As written to a style sheet: whole 8-bit channels.
    const QColor shade(ZorContrast::readableShade(color, other).name());
    QVERIFY2(ZorContrast::ratio(shade, other) >= ZorContrast::kTextMinimum,
             qPrintable(QStringLiteral("%1 on %2 is %3").arg(shade.name(), other.name())
                            .arg(ZorContrast::ratio(shade, other))));
    // The same hue, unless the shade had to reach black or white.
    const QColor hsl = shade.toHsl();
    if (color.hslSaturation() > 40 && hsl.lightness() > 20 && hsl.lightness() < 235)
        QVERIFY2(qAbs(hsl.hslHue() - color.toHsl().hslHue()) <= 4, qPrintable(shade.name()));
}

void TestZorContrast::readableColourKept()
{
    const QColor dark("#1a4f99");
    QCOMPARE(ZorContrast::readableShade(dark, QColor(Qt::white)), dark);
    QCOMPARE(ZorContrast::readableShade(dark, QVector<QColor>{}), dark);
    const QColor translucent(51, 136, 255, 100);
    QCOMPARE(ZorContrast::readableShade(translucent, QColor(Qt::white)).alpha(), 100);
}

void TestZorContrast::unreachableGivesExtreme()
{
    // Mid grey next to both black and white reaches 4.5 with neither shade.
    const QColor shade =
        ZorContrast::readableShade(QColor("#808080"), QVector<QColor>{QColor(Qt::white), QColor(Qt::black)});
    QVERIFY(shade == QColor(Qt::black) || shade == QColor(Qt::white));
    // Several backgrounds: the shade reads on each.
    const QVector<QColor> lights = {QColor("#ffffff"), QColor("#f5f5f5"), QColor("#ebebeb")};
    const QColor text = ZorContrast::readableShade(QColor("#3388ff"), lights);
    for (const QColor &light : lights)
        QVERIFY(ZorContrast::ratio(text, light) >= ZorContrast::kTextMinimum);
}

QTEST_APPLESS_MAIN(TestZorContrast)
#include "test_zorcontrast.moc"
