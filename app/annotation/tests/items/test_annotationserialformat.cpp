// Badge numbers in their five formats, the fitted number font and the
// pointer kinds of a badge.

#include "serialformat.h"
#include "zorsettings.h"

#include <QGuiApplication>
#include <QtTest>

class TestAnnotationSerialFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numberText_data();
    void numberText();
    void examples();
    void fittedFont_data();
    void fittedFont();
    void pointer_data();
    void pointer();
};

void TestAnnotationSerialFormat::numberText_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("decimal 0") << 0 << 0 << "0";
    QTest::newRow("decimal -3") << -3 << 0 << "-3";
    QTest::newRow("unknown format is decimal") << 12 << 9 << "12";
    QTest::newRow("roman 3999") << 3999 << 1 << "MMMCMXCIX";
    QTest::newRow("roman 4000") << 4000 << 1 << "MMMM";
    QTest::newRow("roman 0") << 0 << 1 << "";
    QTest::newRow("roman -3") << -3 << 1 << "";
    QTest::newRow("letters 1") << 1 << 2 << "a";
    QTest::newRow("letters 26") << 26 << 2 << "z";
    QTest::newRow("letters 27") << 27 << 2 << "aa";
    QTest::newRow("letters 52") << 52 << 2 << "az";
    QTest::newRow("letters 53") << 53 << 2 << "ba";
    QTest::newRow("letters 702") << 702 << 2 << "zz";
    QTest::newRow("letters 703") << 703 << 2 << "aaa";
    QTest::newRow("letters 0") << 0 << 2 << "";
    QTest::newRow("capitals 28") << 28 << 3 << "AB";
    QTest::newRow("chinese 0") << 0 << 4 << "零";
    QTest::newRow("chinese 10") << 10 << 4 << "十";
    QTest::newRow("chinese 15") << 15 << 4 << "十五";
    QTest::newRow("chinese 20") << 20 << 4 << "二十";
    QTest::newRow("chinese 101") << 101 << 4 << "一百零一";
    QTest::newRow("chinese 105") << 105 << 4 << "一百零五";
    QTest::newRow("chinese 1010") << 1010 << 4 << "一千零一十";
    QTest::newRow("chinese 10001") << 10001 << 4 << "一万零一";
    QTest::newRow("chinese 100000") << 100000 << 4 << "十万";
    QTest::newRow("chinese 1010000") << 1010000 << 4 << "一百零一万";
    QTest::newRow("chinese 10000000") << 10000000 << 4 << "一千万";
    QTest::newRow("chinese 100120000") << 100120000 << 4 << "一亿零一十二万";
    // Below zero: the sign word before the reading of the absolute value.
    QTest::newRow("chinese -3") << -3 << 4 << "负三";
    QTest::newRow("chinese -20") << -20 << 4 << "负二十";
}

void TestAnnotationSerialFormat::numberText()
{
    QFETCH(int, number);
    QFETCH(int, type);
    QFETCH(QString, text);
    QCOMPARE(NumberToSerialType(number, type), text);
}

void TestAnnotationSerialFormat::examples()
{
    QCOMPARE(SerialTypeExample(0), QStringLiteral("1.2.3"));
    QCOMPARE(SerialTypeExample(1), QStringLiteral("I.II.III"));
    QCOMPARE(SerialTypeExample(4), QStringLiteral("一.二."));
    QCOMPARE(SerialTypeExample(7), QStringLiteral("1.2.3"));
    QCOMPARE(GetSerialOutlineWidth(10), 2.0);
}

void TestAnnotationSerialFormat::fittedFont_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("fitsAboveOne");
    QTest::newRow("one digit") << "8" << 20.0 << true;
    QTest::newRow("long roman number in a tiny badge") << NumberToSerialType(3888, 1) << 0.5 << false;
}

// The largest pixel size whose text fits the square of side 2·s, by bisection; 1 when none fits.
void TestAnnotationSerialFormat::fittedFont()
{
    QFETCH(QString, text);
    QFETCH(double, size);
    QFETCH(bool, fitsAboveOne);
    gSet.markSerialTextSizeLevel = 1;
    QFont font(QStringLiteral("DejaVu Sans"));
    QRectF rect;
    GenSerialPath(size, text, QPointF(), QPointF(), rect, font, 12, false, nullptr, 0);
    const int fitted = font.pixelSize();
    QCOMPARE(fitted > 1, fitsAboveOne);
    if (!fitsAboveOne)
        return;
    QRect bounds = QFontMetrics(font).boundingRect(text);
    QVERIFY(bounds.width() <= 2 * size && bounds.height() <= 2 * size);
    font.setPixelSize(fitted + 1);
    bounds = QFontMetrics(font).boundingRect(text);
    QVERIFY(bounds.width() > 2 * size || bounds.height() > 2 * size);
}

void TestAnnotationSerialFormat::pointer_data()
{
    QTest::addColumn<QPointF>("target");
    QTest::addColumn<int>("headType");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<double>("minimumReach");
    QTest::newRow("target at the centre") << QPointF(0, 0) << 12 << false << 0.0;
    // Inside 2R a pulled-out triangle whatever the head type asks for.
    QTest::newRow("short pointer") << QPointF(0.5, 0) << 12 << true << 0.4;
    QTest::newRow("long pointer line") << QPointF(200, 0) << 12 << true << 199.0;
    QTest::newRow("pulled-out triangle asked for") << QPointF(200, 0) << 13 << true << 199.0;
}

void TestAnnotationSerialFormat::pointer()
{
    QFETCH(QPointF, target);
    QFETCH(int, headType);
    QFETCH(bool, drawn);
    QFETCH(double, minimumReach);
    QFont font(QStringLiteral("DejaVu Sans"));
    QRectF rect;
    QPainterPath pointer;
    const QPainterPath shape = GenSerialPath(10, QStringLiteral("1"), QPointF(), target, rect, font, headType, false,
                                             &pointer, 0);
    QCOMPARE(rect, shape.boundingRect());
    QVERIFY(qAbs(rect.width() - 2 * 10 * std::sqrt(2.0)) < 0.01);
    QCOMPARE(!pointer.isEmpty(), drawn);
    if (drawn)
        QVERIFY(pointer.boundingRect().right() >= minimumReach);
    // Without an output path the pointer joins the shape.
    const QPainterPath joined = GenSerialPath(10, QStringLiteral("1"), QPointF(), target, rect, font, headType, false,
                                              nullptr, 0);
    QCOMPARE(joined.boundingRect().right() > shape.boundingRect().right() + 1, drawn && minimumReach > 20);
}

QTEST_MAIN(TestAnnotationSerialFormat)
#include "test_annotationserialformat.moc"
