// The factors QT_SCREEN_SCALE_FACTORS names screens by, as Qt reads them:
// a monitor plugged in after the start takes the one given its name.

#include "zornamedscreenfactors_p.h"

#include <QtTest>

using Factors = QMap<QString, qreal>;
Q_DECLARE_METATYPE(Factors)

class TestZorNamedScreenFactors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheNamedFactors_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<Factors>("expected");
        QTest::newRow("two outputs") << QStringLiteral("DUMMY0=1;DUMMY1=2")
                                     << Factors{{QStringLiteral("DUMMY0"), 1.0}, {QStringLiteral("DUMMY1"), 2.0}};
        QTest::newRow("fractions") << QStringLiteral("eDP-1=1.25;HDMI-1=1.75")
                                   << Factors{{QStringLiteral("eDP-1"), 1.25}, {QStringLiteral("HDMI-1"), 1.75}};
        QTest::newRow("an empty entry and a trailing semicolon")
            << QStringLiteral(";DP-2=1.5;") << Factors{{QStringLiteral("DP-2"), 1.5}};
        // Factors by screen order name no monitor.
        QTest::newRow("by order") << QStringLiteral("1;2") << Factors{};
        QTest::newRow("by order and by name") << QStringLiteral("2;DP-1=1.5") << Factors{{QStringLiteral("DP-1"), 1.5}};
        QTest::newRow("no factor") << QStringLiteral("DP-1=") << Factors{};
        QTest::newRow("not a number") << QStringLiteral("DP-1=big;DP-2=2") << Factors{{QStringLiteral("DP-2"), 2.0}};
        QTest::newRow("zero and below") << QStringLiteral("DP-1=0;DP-2=-1") << Factors{};
        QTest::newRow("no name") << QStringLiteral("=2") << Factors{};
        QTest::newRow("the name up to the last equals sign")
            << QStringLiteral("odd=name=1.5") << Factors{{QStringLiteral("odd=name"), 1.5}};
        QTest::newRow("the later of one name") << QStringLiteral("DP-1=2;DP-1=1.5") << Factors{{QStringLiteral("DP-1"), 1.5}};
        QTest::newRow("nothing") << QString() << Factors{};
    }

    void readsTheNamedFactors()
    {
        QFETCH(QString, list);
        QFETCH(Factors, expected);
        QCOMPARE(zorNamedScreenFactors(list), expected);
    }
};

QTEST_GUILESS_MAIN(TestZorNamedScreenFactors)
#include "test_zornamedscreenfactors.moc"
