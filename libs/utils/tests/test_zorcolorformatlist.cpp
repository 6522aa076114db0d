#include "zorcolorformatlist.h"

#include <QVariant>
#include <QtTest>

namespace {
QStringList names(const QList<ColorFormatItem> &items)
{
    QStringList result;
    for (const ColorFormatItem &item : items)
        result << item.name;
    return result;
}
const QStringList kDefaultNames{"RGB", "BGR", "HEX", "#HEX", "HSV", "HSL"};
} // namespace

class TestZorColorFormatList : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void escapedColonInName();
    void roundTrip_data();
    void roundTrip();
    void firstEnabled();
    void cycling_data();
    void cycling();
    void travelsInVariants();
};

void TestZorColorFormatList::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expectedNames");
    QTest::addColumn<QList<bool>>("enabled");
    QTest::newRow("empty") << "" << kDefaultNames << QList<bool>{true, false, false, true, false, false};
    QTest::newRow("only separator") << ";" << kDefaultNames << QList<bool>{true, false, false, true, false, false};
    QTest::newRow("blanks between") << " ; ;  " << kDefaultNames << QList<bool>{true, false, false, true, false, false};
    QTest::newRow("two items") << "1:RGB:rgb(%Re, %Gr, %Bl);0:BGR:bgr(%Bl, %Gr, %Re)" << QStringList{"RGB", "BGR"}
                               << QList<bool>{true, false};
    QTest::newRow("flag true is not 1") << "true:A:%Re" << QStringList{"A"} << QList<bool>{false};
    QTest::newRow("empty pattern dropped") << "1:A:;1:B:%Re" << QStringList{"B"} << QList<bool>{true};
    QTest::newRow("empty name dropped, defaults") << "1::%Re" << kDefaultNames
                                                  << QList<bool>{true, false, false, true, false, false};
    QTest::newRow("one colon dropped") << "1:A;1:B:x" << QStringList{"B"} << QList<bool>{true};
    QTest::newRow("item of 4096 characters kept")
        << "1:A:" + QString(4092, QLatin1Char('x')) + ";1:B:x" << QStringList{"A", "B"} << QList<bool>{true, true};
    QTest::newRow("longer item dropped")
        << "1:A:" + QString(4093, QLatin1Char('x')) + ";1:B:x" << QStringList{"B"} << QList<bool>{true};
    // Ten megabytes in one item, each character pair an escape to undo.
    QString huge = QStringLiteral("1:A:");
    huge.reserve(10 << 20);
    while (huge.size() < (10 << 20))
        huge += QLatin1String("\\;");
    QTest::newRow("10 MB item dropped, defaults") << huge << kDefaultNames
                                                  << QList<bool>{true, false, false, true, false, false};
}

void TestZorColorFormatList::parse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expectedNames);
    QFETCH(QList<bool>, enabled);
    const QList<ColorFormatItem> items = ZorColorFormatManager::parseFromString(text);
    QCOMPARE(names(items), expectedNames);
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(items.at(i).enabled, enabled.at(i));
}

void TestZorColorFormatList::escapedColonInName()
{
    const QList<ColorFormatItem> items = ZorColorFormatManager::parseFromString("1:a\\:b:x:y");
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().name, QString("a:b"));
    QCOMPARE(items.first().pattern, QString("x:y"));
}

void TestZorColorFormatList::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("separators") << "a;b:c" << "x:;y";
    QTest::newRow("backslashes") << "\\" << "a\\;b\\\\:c\\";
    QTest::newRow("backslash runs before separators") << "\\\\;\\:" << "\\\\\\;x\\y\\";
    QTest::newRow("percent") << "%Re" << "%%Re%";
}

void TestZorColorFormatList::roundTrip()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    const QList<ColorFormatItem> items{{false, name, pattern}, {true, "B", "%Bl"}};
    const QString text = ZorColorFormatManager::serializeToString(items);
    QCOMPARE(ZorColorFormatManager::parseFromString(text), items);
    QCOMPARE(ZorColorFormatManager::serializeToString({}), QString());
}

void TestZorColorFormatList::firstEnabled()
{
    QCOMPARE(ZorColorFormatManager::getFirstEnabledFormat({}).name, QString("RGB"));
    const QList<ColorFormatItem> disabled{{false, "A", "x"}, {false, "B", "y"}};
    QCOMPARE(ZorColorFormatManager::getFirstEnabledFormat(disabled).name, QString("A"));
    QCOMPARE(names(ZorColorFormatManager::getEnabledFormats(ZorColorFormatManager::getDefaultFormats())),
             QStringList({"RGB", "#HEX"}));
}

void TestZorColorFormatList::cycling_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("expected");
    QTest::newRow("A to C") << "A" << "C";
    QTest::newRow("C wraps to A") << "C" << "A";
    QTest::newRow("disabled B to C") << "B" << "C";
    QTest::newRow("unknown to first enabled") << "Z" << "A";
}

void TestZorColorFormatList::cycling()
{
    QFETCH(QString, from);
    QFETCH(QString, expected);
    const QList<ColorFormatItem> items{{true, "A", "a"}, {false, "B", "b"}, {true, "C", "c"}};
    QCOMPARE(ZorColorFormatManager::getNextEnabledFormat(items, {true, from, "p"}).name, expected);
}

void TestZorColorFormatList::travelsInVariants()
{
    const ColorFormatItem alone{true, "A", "given"};
    const QList<ColorFormatItem> single{{true, "A", "listed"}, {false, "B", "b"}};
    // With no other enabled item the given item itself comes back.
    QCOMPARE(ZorColorFormatManager::getNextEnabledFormat(single, alone).pattern, QString("given"));
    QCOMPARE(ZorColorFormatManager::getNextEnabledFormat({}, alone).pattern, QString("given"));

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QVariant::fromValue(alone);
    }
    QDataStream in(bytes);
    QVariant restored;
    in >> restored;
    QCOMPARE(restored.value<ColorFormatItem>(), alone);
    QCOMPARE(QMetaType::type("ColorFormatItem"), qMetaTypeId<ColorFormatItem>());
}

QTEST_MAIN(TestZorColorFormatList)
#include "test_zorcolorformatlist.moc"
