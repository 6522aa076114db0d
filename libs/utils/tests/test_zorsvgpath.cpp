#include "zorsvgpath.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

using Elements = QVector<QPair<int, QPointF>>;

Elements elementsOf(const QPainterPath &path)
{
    Elements result;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        result.append({int(e.type), QPointF(e.x, e.y)});
    }
    return result;
}

constexpr int Move = QPainterPath::MoveToElement;
constexpr int Line = QPainterPath::LineToElement;
constexpr int Curve = QPainterPath::CurveToElement;
constexpr int CurveData = QPainterPath::CurveToDataElement;

} // namespace

class TestZorSvgPath : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void halfCircleArc();
    void keepsExistingPath();
    void elementLimit();
    void fuzzNeverCrashes();
};

void TestZorSvgPath::parse_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<Elements>("elements");
    QTest::newRow("implicit line after move") << "M10 10 20 20" << true
                                              << Elements{{Move, {10, 10}}, {Line, {20, 20}}};
    QTest::newRow("relative and close") << "m10 10 l5 0 z" << true
                                        << Elements{{Move, {10, 10}}, {Line, {15, 10}}, {Line, {10, 10}}};
    QTest::newRow("too few numbers") << "M0 0L10" << false << Elements{{Move, {0, 0}}};
    QTest::newRow("second comma") << "M0,0,,10,10" << false << Elements{{Move, {0, 0}}};
    QTest::newRow("sign separates") << "M0-5" << true << Elements{{Move, {0, -5}}};
    QTest::newRow("point separates") << "M.5.5" << true << Elements{{Move, {0.5, 0.5}}};
    QTest::newRow("beyond float range") << "M5 0 1e39 0" << true << Elements{{Move, {5, 0}}, {Line, {0, 0}}};
    QTest::newRow("exponent") << "M1e2 2.5E-1" << true << Elements{{Move, {100, 0.25}}};
    QTest::newRow("long decimal") << "M1.234567891 0" << true << Elements{{Move, {1.234567891, 0}}};
    QTest::newRow("lone sign and point") << "M- ." << true << Elements{{Move, {0, 0}}};
    QTest::newRow("unknown letter alone") << "X" << true << Elements{};
    QTest::newRow("unknown letter with number") << "X 1" << false << Elements{};
    QTest::newRow("zero radius arc") << "M0 0 A0 10 0 0 1 20 0" << true << Elements{{Move, {0, 0}}};
    QTest::newRow("empty") << "" << true << Elements{};
    QTest::newRow("one space") << " " << true << Elements{};
    QTest::newRow("horizontal vertical") << "M1 1H5V7h-2v-3" << true
                                         << Elements{{Move, {1, 1}}, {Line, {5, 1}}, {Line, {5, 7}}, {Line, {3, 7}}, {Line, {3, 4}}};
    QTest::newRow("smooth cubic reflects") << "M0 0C0 10 10 10 10 0S20 -10 20 0" << true
                                           << Elements{{Move, {0, 0}}, {Curve, {0, 10}}, {CurveData, {10, 10}}, {CurveData, {10, 0}},
                                                       {Curve, {10, -10}}, {CurveData, {20, -10}}, {CurveData, {20, 0}}};
    QTest::newRow("smooth cubic without cubic") << "M0 0S20 -10 20 0" << true
                                                << Elements{{Move, {0, 0}}, {Curve, {0, 0}}, {CurveData, {20, -10}}, {CurveData, {20, 0}}};
    QTest::newRow("smooth quadratic reflects") << "M0 0Q5 10 10 0T20 0" << true
                                               << Elements{{Move, {0, 0}}, {Curve, {10.0 / 3, 20.0 / 3}}, {CurveData, {20.0 / 3, 20.0 / 3}},
                                                           {CurveData, {10, 0}}, {Curve, {40.0 / 3, -20.0 / 3}},
                                                           {CurveData, {50.0 / 3, -20.0 / 3}}, {CurveData, {20, 0}}};
    QTest::newRow("bad arc flag") << "M0 0a10 10 0 2 1 20 0" << false << Elements{{Move, {0, 0}}};
}

void TestZorSvgPath::parse()
{
    QFETCH(QString, data);
    QFETCH(bool, ok);
    QFETCH(Elements, elements);
    QPainterPath path;
    QCOMPARE(ParsePathDataFast(QStringRef(&data), path), ok);
    const Elements actual = elementsOf(path);
    QCOMPARE(actual.size(), elements.size());
    for (int i = 0; i < actual.size(); ++i) {
        QCOMPARE(actual.at(i).first, elements.at(i).first);
        QVERIFY2(qAbs(actual.at(i).second.x() - elements.at(i).second.x()) < 1e-9
                     && qAbs(actual.at(i).second.y() - elements.at(i).second.y()) < 1e-9,
                 qPrintable(QString("element %1").arg(i)));
    }
}

void TestZorSvgPath::halfCircleArc()
{
    const QString data = "M0 0 A10 10 0 0 1 20 0";
    QPainterPath path;
    QVERIFY(ParsePathDataFast(QStringRef(&data), path));
    QCOMPARE(path.elementCount(), 1 + 2 * 3);
    QCOMPARE(path.currentPosition(), QPointF(20, 0));
    // Sweep flag 1 runs clockwise on screen: through (10, -10).
    const QRectF bounds = path.boundingRect();
    QVERIFY(qAbs(bounds.top() + 10) < 0.01);
    QVERIFY(qAbs(bounds.bottom()) < 0.01);
    // Packed flags: 1, 1, then 10.
    const QString packed = "M0 0a10 10 0 1110 20";
    QPainterPath other;
    QVERIFY(ParsePathDataFast(QStringRef(&packed), other));
    QCOMPARE(other.currentPosition(), QPointF(10, 20));
}

void TestZorSvgPath::keepsExistingPath()
{
    QPainterPath path;
    path.addRect(0, 0, 1, 1);
    const int before = path.elementCount();
    const QString data = "M5 5L6 6";
    QVERIFY(ParsePathDataFast(QStringRef(&data), path));
    QCOMPARE(path.elementCount(), before + 2);
}

void TestZorSvgPath::elementLimit()
{
    QString data = "M0 0";
    for (int i = 1; i <= 0x7FFF; ++i)
        data += QString(" L%1 0").arg(i);
    QPainterPath path;
    QVERIFY(!ParsePathDataFast(QStringRef(&data), path));
    QCOMPARE(path.elementCount(), 0x7FFF + 1);
}

void TestZorSvgPath::fuzzNeverCrashes()
{
    const QString alphabet = "MmLlHhVvCcSsQqTtAaZzX0123456789.,-+eE \t";
    QRandomGenerator rng(12345);
    for (int round = 0; round < 3000; ++round) {
        QString data;
        const int length = rng.bounded(64);
        for (int i = 0; i < length; ++i)
            data += alphabet.at(rng.bounded(alphabet.size()));
        QPainterPath path;
        ParsePathDataFast(QStringRef(&data), path);
        QVERIFY(path.elementCount() <= 0x7FFF + 1);
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            QVERIFY(qIsFinite(e.x) && qIsFinite(e.y));
        }
    }
}

QTEST_MAIN(TestZorSvgPath)
#include "test_zorsvgpath.moc"
