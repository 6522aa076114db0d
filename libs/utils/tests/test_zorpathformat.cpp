#include "zorpathformat.h"

#include <QStandardPaths>
#include <QtTest>

namespace {

const QDateTime kNow(QDate(2024, 5, 6), QTime(14, 3, 9, 250));

// A variable function knowing exactly the given names; none at all when
// the map holds the key "<none>".
ZorPathVarFunc varFuncFor(const QVariantMap &vars)
{
    if (vars.contains(QStringLiteral("<none>")))
        return {};
    return [vars](QString name, bool *known) {
        *known = vars.contains(name);
        return vars.value(name).toString();
    };
}

} // namespace

class TestZorPathFormat : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void expand_data();
    void expand();
    void errorTextUntouchedOnSuccess();
    void folderVariableKeepsSlashes();
    void onlyDocumentedVariables_data();
    void onlyDocumentedVariables();
    void builtInValuesStayInTheirFolder_data();
    void builtInValuesStayInTheirFolder();
    void timestamps();
    void uuidv7IncreasesWithinOneMillisecond();
    void uuidv7AfterClockSteps();
};

void TestZorPathFormat::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    ZorPathFormatDetail::setClockForTests([] { return kNow; });
}

void TestZorPathFormat::cleanupTestCase() { ZorPathFormatDetail::setClockForTests({}); }

void TestZorPathFormat::expand_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantMap>("vars");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("error");
    const QVariantMap none{{"<none>", true}};
    const QVariantMap empty;
    const QString stamp = QStringLiteral("Zorbel_2024-05-06_14-03-09.png");
    auto title = [](const QString &t) { return QVariantMap{{"title", t}}; };

    QTest::newRow("empty template") << "" << none << stamp << "";
    QTest::newRow("folder only") << "/shots/" << none << "/shots/" + stamp << "";
    QTest::newRow("no dot gets .png") << "/shots/name" << none << "/shots/name.png" << "";
    QTest::newRow("trailing dot gets png") << "/shots/name." << none << "/shots/name.png" << "";
    QTest::newRow("extension kept") << "/shots/name.jpg" << none << "/shots/name.jpg" << "";
    QTest::newRow("dot only in folder") << "/my.shots/name" << none << "/my.shots/name.png" << "";
    QTest::newRow("dots in folder and name") << "/my.shots/name.jpg" << none << "/my.shots/name.jpg" << "";
    QTest::newRow("dot in a folder variable's name") << "%title%/name" << title("a.b") << "a.b/name.png" << "";
    QTest::newRow("double percent") << "a%%b.png" << none << "a%b.png" << "";
    QTest::newRow("double dollar") << "a$$b.png" << none << "a$b.png" << "";
    QTest::newRow("date with colon") << "$HH:mm$.png" << none << "1403.png" << "";
    QTest::newRow("percent inside date is text") << "$yyyy%$.png" << none << "2024%.png" << "";
    QTest::newRow("unclosed dollar") << "$yyyy.png" << none << "" << "Unclosed dollar sign ('$') in formatted path.";
    QTest::newRow("unclosed percent") << "%title.png" << none << ""
                                      << "Unclosed percent sign ('%') in formatted path.";
    QTest::newRow("unknown variable") << "%NoSuchVariable_Zorbel%.png" << empty << ""
                                      << "Variable 'NoSuchVariable_Zorbel' not found.";
    QTest::newRow("title, function knows nothing") << "%title%.png" << empty << "unknown.png" << "";
    QTest::newRow("title without function") << "%title%.png" << none << "Zorbel.png" << "";
    QTest::newRow("empty title falls back to process")
        << "%title%.png" << QVariantMap{{"title", ""}, {"process", "firefox"}} << "firefox.png" << "";
    QTest::newRow("process falls back to title") << "%process%.png" << title("Doc") << "Doc.png" << "";
    QTest::newRow("title cut to 3") << "%title#3%.png" << title("Hello World") << "Hel.png" << "";
    QTest::newRow("title cut, not a number") << "x%title#abc%.png" << title("Hello") << "x.png" << "";
    QTest::newRow("title shorter than the cut") << "%title#30%.png" << title("Hi") << "Hi.png" << "";
    QTest::newRow("slash and colon become dashes") << "%title%.png" << title("a/b:c") << "a-b-c.png" << "";
    QTest::newRow("ampersand keeps slash") << "%title&%.png" << title("a/b:c") << "a/b-c.png" << "";
    QTest::newRow("bang drops last suffix") << "%title!%.png" << title("my.file.name") << "my.file.png" << "";
    QTest::newRow("all modifiers") << "%title&!#4%.png" << title("ab/cdef.txt") << "ab/c.png" << "";
    QTest::newRow("os") << "%os%.png" << none << "linux.png" << "";
    QTest::newRow("width from caller") << "%width%x%height%.png" << QVariantMap{{"width", 640}, {"height", 480}}
                                       << "640x480.png" << "";
    QTest::newRow("built-in width") << "%width%.png" << none << "0.png" << "";
    QTest::newRow("forbidden characters removed") << "a*b?c<d>e|f\".png" << none << "abcdef.png" << "";
    // Outside values never step out of the chosen folder.
    QTest::newRow("title with parent steps") << "/shots/%title&%.png" << title("../../etc/passwd")
                                             << "/shots/--/--/etc/passwd.png" << "";
    QTest::newRow("title absolute") << "/shots/%title&%.png" << title("/etc/cron.d/x")
                                    << "/shots/etc/cron.d/x.png" << "";
    QTest::newRow("title is dot dot") << "/shots/%title%/x.png" << title("..") << "/shots/--/x.png" << "";
    QTest::newRow("backslash steps") << "/shots/%title&%.png" << title("..\\..\\x") << "/shots/--/--/x.png" << "";
    QTest::newRow("title is three dots") << "/shots/%title%/x.png" << title("...") << "/shots/---/x.png" << "";
    QTest::newRow("title dot beside a dot") << "/shots/.%title%/x.png" << title(".") << "/shots/.-/x.png" << "";
    QTest::newRow("path title with dot steps") << "/shots/%title&%.png" << title("a/./b/..") << "/shots/a/-/b/--.png"
                                               << "";
    QTest::newRow("title cut to dots") << "/shots/%title!#2%/x.png" << title("..x.y") << "/shots/--/x.png" << "";
    QTest::newRow("dots inside a name stay") << "/shots/%title%.png" << title("v1..2") << "/shots/v1..2.png" << "";
}

void TestZorPathFormat::expand()
{
    QFETCH(QString, format);
    QFETCH(QVariantMap, vars);
    QFETCH(QString, expected);
    QFETCH(QString, error);
    QString message;
    QCOMPARE(parseFormattedPath(format, varFuncFor(vars), &message), expected);
    QCOMPARE(message, error);
}

void TestZorPathFormat::errorTextUntouchedOnSuccess()
{
    QString message = QStringLiteral("before");
    QVERIFY(!parseFormattedPath(QStringLiteral("x.png"), {}, &message).isEmpty());
    QCOMPARE(message, QStringLiteral("before"));
    QVERIFY(parseFormattedPath(QStringLiteral("%x"), {}, nullptr).isEmpty());
}

void TestZorPathFormat::folderVariableKeepsSlashes()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QVERIFY(desktop.contains(QLatin1Char('/')));
    QCOMPARE(parseFormattedPath(QStringLiteral("%MYDESKTOP%/a.png")), desktop + QStringLiteral("/a.png"));
    QCOMPARE(parseFormattedPath(QStringLiteral("%mydesktop%/a.png")), desktop + QStringLiteral("/a.png"));
}

void TestZorPathFormat::onlyDocumentedVariables_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("set variable") << "ZORBEL_TEMPLATE_TEST";
    QTest::newRow("home") << "HOME";
    QTest::newRow("path") << "PATH";
}

void TestZorPathFormat::onlyDocumentedVariables()
{
    // The environment never reaches a file name through an unknown name.
    QFETCH(QString, name);
    qputenv("ZORBEL_TEMPLATE_TEST", "value");
    QString message;
    QCOMPARE(parseFormattedPath("x%" + name + "%.png", {}, &message), QString());
    QCOMPARE(message, QStringLiteral("Variable '%1' not found.").arg(name));
    bool known = true;
    QVERIFY(defaultVarFunc(name, &known).isEmpty());
    QVERIFY(!known);
    qunsetenv("ZORBEL_TEMPLATE_TEST");
}

void TestZorPathFormat::builtInValuesStayInTheirFolder_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QByteArray("tester") << "/shots/tester/x.png";
    QTest::newRow("dot") << QByteArray(".") << "/shots/-/x.png";
    QTest::newRow("dot dot") << QByteArray("..") << "/shots/--/x.png";
    QTest::newRow("slashed steps") << QByteArray("../..") << "/shots/..-../x.png";
}

void TestZorPathFormat::builtInValuesStayInTheirFolder()
{
    QFETCH(QByteArray, user);
    QFETCH(QString, expected);
    const bool wasSet = qEnvironmentVariableIsSet("USERNAME");
    const QByteArray before = qgetenv("USERNAME");
    qputenv("USERNAME", user);
    bool known = false;
    QCOMPARE(defaultVarFunc(QStringLiteral("username"), &known), QString::fromLatin1(user));
    QVERIFY(known);
    QCOMPARE(parseFormattedPath(QStringLiteral("/shots/%USERNAME%/x.png")), expected);
    if (wasSet)
        qputenv("USERNAME", before);
    else
        qunsetenv("USERNAME");
}

void TestZorPathFormat::timestamps()
{
    bool known = false;
    QCOMPARE(defaultVarFunc(QStringLiteral("timestampS"), &known), QString::number(kNow.toSecsSinceEpoch()));
    QCOMPARE(defaultVarFunc(QStringLiteral("timestampMS"), &known), QString::number(kNow.toMSecsSinceEpoch()));
    const QString uuid = defaultVarFunc(QStringLiteral("uuid"), &known);
    QCOMPARE(uuid.size(), 36);
    QVERIFY(!uuid.startsWith(QLatin1Char('{')));
}

void TestZorPathFormat::uuidv7IncreasesWithinOneMillisecond()
{
    bool known = false;
    const QString timeHex = QStringLiteral("%1").arg(kNow.toMSecsSinceEpoch(), 12, 16, QLatin1Char('0'));
    QString previous;
    for (int i = 0; i < 2000; ++i) {
        const QString id = defaultVarFunc(QStringLiteral("uuidv7"), &known);
        QVERIFY(known);
        QCOMPARE(id.size(), 36);
        QCOMPARE(id.at(14), QLatin1Char('7'));
        QVERIFY(QStringLiteral("89ab").contains(id.at(19)));
        QCOMPARE(QString(id).remove(QLatin1Char('-')).left(12), timeHex);
        QVERIFY2(id > previous, qPrintable(previous + " then " + id));
        previous = id;
    }
}

void TestZorPathFormat::uuidv7AfterClockSteps()
{
    bool known = false;
    QDateTime clock = kNow.addSecs(100);
    ZorPathFormatDetail::setClockForTests([&clock] { return clock; });
    const QString first = defaultVarFunc(QStringLiteral("uuidv7"), &known);
    clock = clock.addMSecs(-5000); // a small step back keeps the order
    const QString second = defaultVarFunc(QStringLiteral("uuidv7"), &known);
    QVERIFY(second > first);
    clock = clock.addMSecs(-20000); // a large one starts again from the clock
    const QString third = defaultVarFunc(QStringLiteral("uuidv7"), &known);
    QVERIFY(third < first);
    clock = clock.addMSecs(30000);
    QVERIFY(defaultVarFunc(QStringLiteral("uuidv7"), &known) > second);
    ZorPathFormatDetail::setClockForTests([] { return kNow; });
}

QTEST_GUILESS_MAIN(TestZorPathFormat)
#include "test_zorpathformat.moc"
