#include "zorqssexpander.h"
#include "zorstyletheme.h"
#include "zortesttime.h"

#include <QApplication>
#include <QDirIterator>
#include <QMenu>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace ZorStyle::Detail;

namespace {
int g_loadingLines = 0;
int g_loadedLines = 0;
QtMessageHandler g_previousHandler = nullptr;

void countingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == QLatin1String("[ZorStyleTheme::realLoadMainQss] Loading main QSS"))
        ++g_loadingLines;
    else if (message == QLatin1String("[ZorStyleTheme::realLoadMainQss] Main QSS loaded"))
        ++g_loadedLines;
    g_previousHandler(type, context, message);
}
} // namespace

class TestZorQssDialect : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void expansion_data();
    void expansion();
    void systemLines();
    void modeLines_data();
    void modeLines();
    void pixelRatioVariable();
    void overrideStylesOnceWithoutSignal();
    void commonSheetOnlyForWindows();
    void fileReading();
    void mainSheetReloadIsDebounced();
    void menuPreparation();
    void everySheetNamesKnownVariables_data();
    void everySheetNamesKnownVariables();
    void layoutSpacingScaledOnce();
    void ptToPx();

private:
    ZorStyleTheme *theme = nullptr;
    QMap<QString, QString> vars{{"ColorFg0", "#111111"}, {"ColorBg1Border", "#dddddd"}};
};

void TestZorQssDialect::init()
{
    theme = ZorStyleTheme::instance();
    theme->setThemeMode(ZorStyleTheme::Dark);
}

void TestZorQssDialect::expansion_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sca at 1") << "a: sca(6)px;" << 1.0 << "a: 6px;";
    QTest::newRow("16pt at 1") << "a: 16pt;" << 1.0 << "a: 15px;";
    QTest::newRow("8pt rounds up at 1") << "a: 8pt;" << 1.0 << "a: 8px;";
    QTest::newRow("11pt at 1") << "a: 11pt;" << 1.0 << "a: 10px;";
    QTest::newRow("12pt at 2") << "a: 12pt;" << 2.0 << "a: 23px;";
    QTest::newRow("sca at 2") << "a: sca(3)px;" << 2.0 << "a: 6px;";
    QTest::newRow("sca 1 at 1.25") << "a: sca(1)px;" << 1.25 << "a: 1px;";
    QTest::newRow("sca 2 at 1.25") << "a: sca(2)px;" << 1.25 << "a: 3px;";
    QTest::newRow("12pt at 1.25") << "a: 12pt;" << 1.25 << "a: 14px;";
    QTest::newRow("negative sca stays") << "a: sca(-15)px;" << 2.0 << "a: sca(-15)px;";
    QTest::newRow("fractional sca stays") << "a: sca(1.5)px;" << 2.0 << "a: sca(1.5)px;";
    QTest::newRow("huge number reads 0") << "a: sca(99999999999)px;" << 2.0 << "a: 0px;";
    QTest::newRow("one variable") << "color: var(ColorFg0);" << 1.0 << "color: #111111;";
    QTest::newRow("two variables on a line") << "border: 1px solid var(ColorBg1Border); color: var(ColorFg0);" << 1.0
                                             << "border: 1px solid var(ColorBg1Border); color: var(ColorFg0);";
    QTest::newRow("unknown variable stays") << "color: var(Nope);" << 1.0 << "color: var(Nope);";
    // "1pt" elsewhere in the sheet must not eat the tail of "21pt".
    QTest::newRow("21pt beside 1pt at 2") << "a: 1pt;\nb: 21pt;" << 2.0 << "a: 2px;\nb: 39px;";
    QTest::newRow("21pt beside 1pt at 1.25") << "b: 21pt; a: 1pt;" << 1.25 << "b: 25px; a: 1px;";
    QTest::newRow("sca beside 1pt") << "a: 1pt; b: sca(11)px;" << 2.0 << "a: 2px; b: 22px;";
}

void TestZorQssDialect::expansion()
{
    QFETCH(QString, input);
    QFETCH(double, ratio);
    QFETCH(QString, expected);
    QCOMPARE(expandQss(input, ratio, vars, true), expected);
}

void TestZorQssDialect::systemLines()
{
    const QString sheet = "QMenu {\n  icon-size: sca(24)px;/*sys#win*/\n  icon-size: sca(16)px;/*sys#mac*/\n}";
    QCOMPARE(expandQss(sheet, 2.0, vars, true), QString("QMenu {\n\n  icon-size: 32px;/*sys#mac*/\n}"));
}

void TestZorQssDialect::modeLines_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("expected");
    QTest::newRow("light drops dark lines") << false << "a {\n  background: #b9b9b9;/*mode#light*/\n\n}";
    QTest::newRow("dark drops light lines") << true << "a {\n\n  background: #555555;/*mode#dark*/\n}";
}

void TestZorQssDialect::modeLines()
{
    QFETCH(bool, dark);
    QFETCH(QString, expected);
    const QString sheet = "a {\n  background: #b9b9b9;/*mode#light*/\n  background: #555555;/*mode#dark*/\n}";
    QCOMPARE(expandQss(sheet, 1.0, vars, dark), expected);
}

void TestZorQssDialect::pixelRatioVariable()
{
    theme->handleQss("x", 1.5);
    QCOMPARE(theme->currentVarMap().value("PixelRatio"), QString("1.500"));
    QCOMPARE(theme->handleQss("r: var(PixelRatio);", 1.25), QString("r: 1.250;"));
}

void TestZorQssDialect::overrideStylesOnceWithoutSignal()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("w.qss");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("QWidget { color: var(ColorFg0); }\nQWidget { border: 0; }/*mode#dark*/\n");
    file.close();

    QWidget widget;
    QSignalSpy spy(theme, &ZorStyleTheme::sigThemeChanged);
    AppleStyleParams params;
    params.qssFiles = QStringList{path};
    params.pixelRatio = 1.0;
    params.addCommonQss = false;
    params.themeOverride = 1;
    theme->appleStyleTo(&widget, params);
    QCOMPARE(widget.styleSheet(), QString("\nQWidget { color: #111111; }\n\n"));
    QCOMPARE(theme->themeMode, int(ZorStyleTheme::Dark));
    QCOMPARE(spy.count(), 0);

    params.themeOverride = 0;
    theme->appleStyleTo(&widget, params);
    QCOMPARE(widget.styleSheet(), QString("\nQWidget { color: #ffffff; }\nQWidget { border: 0; }/*mode#dark*/\n"));
}

void TestZorQssDialect::commonSheetOnlyForWindows()
{
    QWidget window;
    auto *child = new QWidget(&window);
    child->setStyleSheet("untouched");
    AppleStyleParams params;
    params.pixelRatio = 1.0;
    theme->appleStyleTo(child, params);
    QCOMPARE(child->styleSheet(), QString("untouched"));

    theme->appleStyleTo(&window, params);
    QVERIFY(window.styleSheet().contains("QPushButton"));
    QVERIFY(!window.styleSheet().contains("var("));
    QVERIFY(!window.styleSheet().contains("sca("));
    QCOMPARE(theme->getCommonWindowQssPath(), QString(":/ZorStyle/CommonWindowQss"));
}

void TestZorQssDialect::fileReading()
{
    QCOMPARE(theme->handleQssFile("/nonexistent/x.qss", 1.0), QString());
    QTemporaryDir dir;
    const QString path = dir.filePath("z.qss");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("a: sca(2)px;\0garbage", 20));
    file.close();
    QCOMPARE(theme->handleQssFile(path, 2.0), QString("a: 4px;"));
    // A list with an unreadable file contributes only its line break.
    QWidget widget;
    theme->handleQssFile(&widget, QStringList{"/nonexistent/x.qss", path}, 1.0);
    QCOMPARE(widget.styleSheet(), QString("\n\na: 2px;"));
}

void TestZorQssDialect::mainSheetReloadIsDebounced()
{
    g_previousHandler = qInstallMessageHandler(countingHandler);
    g_loadingLines = g_loadedLines = 0;
    qApp->setStyleSheet(QString());
    for (int i = 0; i < 10; ++i)
        theme->loadMainQss();
    QCOMPARE(g_loadingLines, 0);
    ZOR_TRY_COMPARE(g_loadedLines, 1);
    QCOMPARE(g_loadingLines, 1);
    QVERIFY(qApp->styleSheet().contains("QMenu"));
    QVERIFY(!qApp->styleSheet().contains("sys#win"));
    qInstallMessageHandler(g_previousHandler);
}

void TestZorQssDialect::menuPreparation()
{
    QMenu menu;
    auto *sub = new QMenu(&menu);
    theme->preProcess(&menu, false);
    theme->preProcess(sub, false);
    QVERIFY(menu.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(menu.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    QVERIFY(menu.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(!menu.property("class").isValid());
    QCOMPARE(sub->property("class").toString(), QString("SecondaryMenu"));
}

void TestZorQssDialect::layoutSpacingScaledOnce()
{
    QWidget widget;
    auto *outer = new QVBoxLayout(&widget);
    outer->setSpacing(10);
    auto *inner = new QWidget(&widget);
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setSpacing(5);
    outer->addWidget(inner);
    setWidgetLayoutSpacingTo(&widget, 1.5);
    QCOMPARE(outer->spacing(), 15);
    QCOMPARE(innerLayout->spacing(), 7);
    setWidgetLayoutSpacingTo(&widget, 1.5);
    QCOMPARE(outer->spacing(), 15);
    QCOMPARE(outer->property("SourceSpacing").toInt(), 10);
}

void TestZorQssDialect::ptToPx()
{
    QCOMPARE(ZorStyleTheme::ptToPx(16, 1.0), 15);
    QCOMPARE(ZorStyleTheme::ptToPx(12, 2.0), 23);
}

void TestZorQssDialect::everySheetNamesKnownVariables_data()
{
    QTest::addColumn<QString>("path");
    const QDir root(QStringLiteral(ZORBEL_SOURCE_DIR));
    for (const char *folder : {"resources", "app", "libs"}) {
        QDirIterator it(root.filePath(QLatin1String(folder)), {QStringLiteral("*.qss")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QTest::newRow(qPrintable(root.relativeFilePath(path))) << path;
        }
    }
}

// A var(...) takes the rest of its line up to the last bracket as its name,
// so a second bracket after it on the line (another var, a sca) leaves it
// unexpanded and the declaration is dropped: every sheet expands fully in
// both modes.
void TestZorQssDialect::everySheetNamesKnownVariables()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (bool dark : {false, true}) {
        const QString out = expandQss(text, 1.0, dark ? theme->darkVarMap : theme->lightVarMap, dark);
        QStringList left;
        for (const QString &line : out.split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("var(")))
                left << line.trimmed();
        }
        QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(dark ? "dark" : "light", left.join(" | "))));
    }
}

QTEST_MAIN(TestZorQssDialect)
#include "test_zorqssdialect.moc"
