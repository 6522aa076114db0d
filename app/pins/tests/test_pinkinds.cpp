// The pin kinds on the offscreen platform: which kind the manager makes of
// mime data, the colour pin's parsing, swatch and copies, and every kind
// coming back after a restart.
#include "pindatabase.h"
#include "pintesthome.h"
#include "pinwindowcolor.h"
#include "pinwindowfile.h"
#include "pinwindowmanager.h"
#include "pinwindowtext.h"
#include "pinwindowwinroi.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"
#include "zortesttime.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QContextMenuEvent>
#include <QGraphicsScene>
#include <QMenu>
#include <QMimeData>
#include <QGraphicsSimpleTextItem>
#include <QtTest>

namespace {

PinWindowManager *startManager()
{
    auto *manager = new PinWindowManager;
    PinWindowRoute::registerInstance(manager);
    return manager;
}

QString typeOf(QWidget *pin)
{
    auto *window = qobject_cast<PinWindow *>(pin);
    return window ? window->pinType() : QString();
}

std::unique_ptr<QMimeData> textMime(const QString &text)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setText(text);
    return mime;
}

} // namespace

class TestPinKinds : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void registryOrder();
    void kindChoice_data();
    void kindChoice();
    void longTextQuestion_data();
    void longTextQuestion();
    void colorParsing_data();
    void colorParsing();
    void colorSwatchLayout();
    void colorCopyMenu();
    void colorKeepsItsRatioAfterRestart();
    void everyKindComesBack();
    void textStyleRefreshIsCoalesced();
    void fileGrid_data();
    void fileGrid();
    void fileListText();
    void fileRatioKeptOnRestore();
    void fileMenu();
    void windowRegionData_data();
    void windowRegionData();

private:
    QTemporaryDir m_files;
};

void TestPinKinds::initTestCase()
{
    initQVariantUtils();
}

void TestPinKinds::init()
{
    gSet.pinPosition = 2;
    gSet.pinActionOnRepeatPin = 3;
    gSet.pinSupportedType = 31;
    gSet.pinMaxHistoryCount = 100;
    gSet.pinTextLongTextWarning = true;
    startManager();
}

void TestPinKinds::cleanup()
{
    PinWindowRoute::release();
    PinWindowText::setLongTextConfirmForTests({});
    QFile::remove(getPinWindowDatabaseFilePath());
    QDir data(getAppDataPath(DataDir));
    for (const QString &name : data.entryList(QDir::Files))
        data.remove(name);
}

void TestPinKinds::registryOrder()
{
    QStringList names;
    QList<int> flags;
    for (const PinWindowRouteEntry &entry : PinWindowManager::manager()->routeEntries()) {
        names << entry.typeName;
        flags << entry.kindFlag;
        QVERIFY(entry.fromQMimeData && entry.fromDataItem);
    }
    QCOMPARE(names, (QStringList{"DynamicImage", "Image", "Color", "File", "Latex", "Text"}));
    QCOMPARE(flags, (QList<int>{1, 1, 8, 4, 16, 2}));
}

void TestPinKinds::kindChoice_data()
{
    // format: "text", "urls" (file names below the test folder, or a
    // fixture), "code/file-list" or "windowRoi".
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("kind");
    QTest::newRow("hex") << "text" << "#3388ff" << "Color";
    QTest::newRow("named, mixed case") << "text" << "RoyalBlue" << "Color";
    QTest::newRow("css rgb") << "text" << "rgb(51, 136, 255)" << "Color";
    QTest::newRow("three numbers") << "text" << "51,136,255" << "Color";
    QTest::newRow("four numbers") << "text" << "51,136,255,128" << "Color";
    QTest::newRow("two numbers") << "text" << "51,136" << "Text";
    QTest::newRow("above 255") << "text" << "51,136,256" << "Text";
    QTest::newRow("not numbers") << "text" << "a,b,c" << "Text";
    QTest::newRow("prose with a number") << "text" << "x = 3 apples" << "Text";
    QTest::newRow("fraction") << "text" << "\\frac{a}{b}" << "Latex";
    QTest::newRow("two files") << "urls" << "a.txt,b.txt" << "File";
    QTest::newRow("file list") << "code/file-list" << "a.txt" << "File";
    QTest::newRow("file list of a bare path") << "code/file-list" << "/bare/path.txt" << "";
    QTest::newRow("three-frame gif") << "urls" << ":three-frames.gif" << "DynamicImage";
    QTest::newRow("window region") << "windowRoi" << "10,20,300,200" << "";
}

void TestPinKinds::kindChoice()
{
    QFETCH(QString, format);
    QFETCH(QString, payload);
    QFETCH(QString, kind);
    QMimeData mime;
    QList<QUrl> urls;
    const bool files = format == QLatin1String("urls") || (format == QLatin1String("code/file-list") && !payload.startsWith(QLatin1Char('/')));
    for (const QString &name : files ? payload.split(QLatin1Char(',')) : QStringList()) {
        if (name.startsWith(QLatin1Char(':'))) {
            urls << QUrl::fromLocalFile(QStringLiteral(ZOR_PIN_TEST_DATA "/") + name.mid(1));
            continue;
        }
        QFile file(m_files.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("content");
        urls << QUrl::fromLocalFile(file.fileName());
    }
    if (format == QLatin1String("text"))
        mime.setText(payload);
    else if (format == QLatin1String("urls"))
        mime.setUrls(urls);
    else if (format == QLatin1String("code/file-list"))
        mime.setData(format, payload.startsWith(QLatin1Char('/')) ? payload.toUtf8() : urls.first().toEncoded());
    else
        mime.setData(format, payload.toLatin1());
    QCOMPARE(typeOf(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime)), kind);
}

void TestPinKinds::longTextQuestion_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("pinned");
    QTest::newRow("2048: no question") << 2048 << false << false << true;
    QTest::newRow("2049 declined") << 2049 << false << true << false;
    QTest::newRow("2049 agreed") << 2049 << true << true << true;
}

void TestPinKinds::longTextQuestion()
{
    QFETCH(int, length);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, pinned);
    int askedLength = -1;
    PinWindowText::setLongTextConfirmForTests([&](int n, bool *) {
        askedLength = n;
        return answer;
    });
    const auto mime = textMime(QString(length, QLatin1Char('a')));
    QWidget *pin = PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get());
    QCOMPARE(askedLength >= 0, asked);
    if (asked)
        QCOMPARE(askedLength, length);
    QCOMPARE(typeOf(pin) == QLatin1String("Text"), pinned);
}

void TestPinKinds::colorParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::newRow("hex") << "#3388ff" << QColor(0x33, 0x88, 0xff);
    QTest::newRow("short hex") << "#38f" << QColor(0x33, 0x88, 0xff);
    QTest::newRow("name") << "RoyalBlue" << QColor(65, 105, 225);
    QTest::newRow("rgba") << "rgba(51, 136, 255, 0.5)" << QColor(51, 136, 255, 128);
    QTest::newRow("three numbers") << "51,136,255" << QColor(51, 136, 255);
    QTest::newRow("alpha") << "51,136,255,128" << QColor(51, 136, 255, 128);
    QTest::newRow("empty parts dropped") << "51,,136,255" << QColor(51, 136, 255);
    QTest::newRow("five numbers") << "1,2,3,4,5" << QColor();
    QTest::newRow("negative") << "-1,2,3" << QColor();
}

void TestPinKinds::colorParsing()
{
    QFETCH(QString, text);
    QFETCH(QColor, color);
    const QColor parsed = parsePinColorText(text);
    QCOMPARE(parsed.isValid(), color.isValid());
    if (color.isValid())
        QCOMPARE(parsed.rgba(), color.rgba());
}

void TestPinKinds::colorSwatchLayout()
{
    const QColor color(51, 136, 255, 128);
    QGraphicsColorItem one(QStringLiteral("51,136,255,128"), color, 1.0);
    QGraphicsColorItem two(QStringLiteral("51,136,255,128"), color, 2.0);
    QCOMPARE(two.boundingRect().width(), one.boundingRect().width() * 2);
    QCOMPARE(two.boundingRect().height(), one.boundingRect().height() * 2);
    // The bar is 20 high and 12 wider than the wider text.
    QCOMPARE(one.childItems().size(), 3);
    const QStringList lines = QGraphicsColorItem::describe(QColor(0x33, 0x88, 0xff)).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.last().contains(QLatin1String("3388")));
}

void TestPinKinds::colorCopyMenu()
{
    const auto mime = textMime(QStringLiteral("#3388ff"));
    auto *pin = qobject_cast<PinWindowColor *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
    QVERIFY(pin);
    const QList<QAction *> actions = pin->colorItem()->getMenuList();
    QCOMPARE(actions.size(), 7);
    QCOMPARE(pin->colorItem()->getMenuList(), actions);
    QAction *hash = actions.last();
    QCOMPARE(hash->text(), QStringLiteral("Copy HEX:   #3388FF"));
    hash->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("#3388FF"));
    // The pin's own menu carries the seven entries between separators.
    QMenu menu;
    menu.addAction(QStringLiteral("first"));
    pin->addTypeSpMenu(nullptr, &menu);
    QCOMPARE(menu.actions().size(), 1 + 1 + 7 + 1);
    QVERIFY(menu.actions().first()->isSeparator());
    QVERIFY(menu.actions().last()->isSeparator());
}

void TestPinKinds::colorKeepsItsRatioAfterRestart()
{
    auto *pin = new PinWindowColor(QString(), QStringLiteral("#3388ff"), QColor(0x33, 0x88, 0xff));
    pin->windowData().setDouble(QString::fromLatin1(PinWindowColor::kColorItemPixelRatio), 2.0);
    PinWindowManager::manager()->registerPinWindow(pin, false);
    PinWindowRoute::release();
    PinDataQuery::release();

    PinWindowManager *manager = startManager();
    manager->initPinWindow();
    QCOMPARE(manager->pinWindows().size(), 1);
    auto *restored = qobject_cast<PinWindowColor *>(manager->pinWindows().first());
    QVERIFY(restored);
    QCOMPARE(restored->color(), QColor(0x33, 0x88, 0xff));
    QGraphicsColorItem doubled(QStringLiteral("#3388ff"), QColor(0x33, 0x88, 0xff), 2.0);
    QCOMPARE(restored->colorItem()->boundingRect(), doubled.boundingRect());
}

void TestPinKinds::everyKindComesBack()
{
    const QStringList texts = {QStringLiteral("#3388ff"), QStringLiteral("plain words")};
    QStringList made;
    for (const QString &text : texts) {
        const auto mime = textMime(text);
        made << typeOf(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
    }
    QCOMPARE(made, (QStringList{QStringLiteral("Color"), QStringLiteral("Text")}));
    PinWindowRoute::release();
    PinDataQuery::release();

    PinWindowManager *manager = startManager();
    manager->initPinWindow();
    QStringList restored;
    for (PinWindow *pin : manager->pinWindows())
        restored << pin->pinType();
    restored.sort();
    made.sort();
    QCOMPARE(restored, made);
}

void TestPinKinds::textStyleRefreshIsCoalesced()
{
    const auto mime = textMime(QStringLiteral("short"));
    auto *pin = qobject_cast<PinWindowText *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
    QVERIFY(pin);
    const QSize before = pin->geometry().size();
    gSet.pinTextMaxTextPadding = 30;
    PinWindowManager::manager()->refreshTextPinStyle();
    PinWindowManager::manager()->refreshTextPinStyle();
    QCOMPARE(pin->geometry().size(), before);
    ZOR_TRY_COMPARE(pin->geometry().size(), before + QSize(48, 48));
    gSet.pinTextMaxTextPadding = 6;
}

void TestPinKinds::fileGrid_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("maxSize");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cells");
    QTest::addColumn<QString>("total");
    QTest::newRow("two files, one row") << 1.0 << QSize(640, 360) << 2 << 2 << 1 << 2 << "";
    QTest::newRow("five files, all shown") << 1.0 << QSize(640, 360) << 5 << 3 << 2 << 5 << "";
    QTest::newRow("eighteen fill the grid") << 1.0 << QSize(640, 360) << 18 << 3 << 6 << 18 << "";
    QTest::newRow("twenty: seventeen and the total") << 1.0 << QSize(640, 360) << 20 << 3 << 6 << 17
                                                     << "...Total of 20 items";
    QTest::newRow("ratio 2") << 2.0 << QSize(504, 327) << 4 << 1 << 3 << 2 << "...Total of 4 items";
    QTest::newRow("narrower than half a cell") << 1.0 << QSize(100, 360) << 3 << 1 << 3 << 3 << "";
}

void TestPinKinds::fileGrid()
{
    QFETCH(double, ratio);
    QFETCH(QSize, maxSize);
    QFETCH(int, files);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, cells);
    QFETCH(QString, total);
    QList<QUrl> urls;
    for (int i = 0; i < files; ++i)
        urls << QUrl::fromLocalFile(m_files.filePath(QStringLiteral("f%1.txt").arg(i)));
    PinGraphicsFileListItem list;
    list.layoutFiles(urls, maxSize, ratio);
    QCOMPARE(list.columns(), columns);
    QCOMPARE(list.rows(), rows);
    QCOMPARE(list.cells().size(), cells);
    QCOMPARE(list.boundingRect().size(), QSizeF(columns * 250 * ratio, rows * (10 + 48) * ratio));
    QCOMPARE(list.totalLabel() ? list.totalLabel()->text() : QString(), total);
}

void TestPinKinds::fileListText()
{
    const QByteArray bytes = QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")).toEncoded() + "\n\n   "
        + QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt")).toEncoded() + "   \n/tmp/c.txt\n"
        + QByteArray(1, '\0') + QUrl::fromLocalFile(QStringLiteral("/tmp/d.txt")).toEncoded();
    QCOMPARE(PinWindowFile::parseCodeFileList(bytes),
             (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")),
                          QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt"))}));
}

void TestPinKinds::fileRatioKeptOnRestore()
{
    QList<QUrl> urls;
    for (int i = 0; i < 5; ++i)
        urls << QUrl::fromLocalFile(m_files.filePath(QStringLiteral("g%1.txt").arg(i)));
    auto *pin = new PinWindowFile(urls);
    // As made on a 1920 by 1080 screen: five files in three columns and two rows.
    pin->windowData().setSize(QString::fromLatin1(PinWindowFile::kFileListMaxSzie), QSize(640, 360));
    const QRect src = pin->windowData().getRect(QString::fromLatin1(PinWindowBase::kSrcGeometry));
    pin->windowData().setRect(QString::fromLatin1(PinWindowBase::kSrcGeometry), QRect(src.topLeft(), QSize(750, 116)));
    QCOMPARE(pin->windowData().getDouble(QString::fromLatin1(PinWindowFile::kFileItemPixelRatio)), 1.0);
    PinWindowManager::manager()->registerPinWindow(pin, false);
    PinWindowRoute::release();
    PinDataQuery::release();

    PinWindowManager *manager = startManager();
    manager->initPinWindow();
    QCOMPARE(manager->pinWindows().size(), 1);
    auto *restored = qobject_cast<PinWindowFile *>(manager->pinWindows().first());
    QVERIFY(restored);
    QCOMPARE(restored->urls(), urls);
    // Not min(750 / 250, 116 / 58) = 2: the grid keeps its size.
    QCOMPARE(restored->windowData().getDouble(QString::fromLatin1(PinWindowFile::kFileItemPixelRatio)), 1.0);
    QCOMPARE(restored->listItem()->columns(), 3);
    QCOMPARE(restored->listItem()->rows(), 2);
    QCOMPARE(restored->listItem()->boundingRect().size(), QSizeF(750, 116));
}

void TestPinKinds::fileMenu()
{
    const QString one = m_files.filePath(QStringLiteral("only.txt"));
    QFile(one).open(QIODevice::WriteOnly);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(one)});
    auto *pin = qobject_cast<PinWindowFile *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
    QVERIFY(pin);
    pin->show();
    QVERIFY(QTest::qWaitForWindowExposed(pin));
    QUrl opened;
    QString revealed;
    PinWindowFile::setOpenerForTests([&](const QUrl &url) {
        opened = url;
        return true;
    });
    PinWindowFile::setRevealerForTests([&](const QString &path) { revealed = path; });
    auto entries = [pin](const QPoint &global) {
        QMenu menu;
        menu.addAction(QStringLiteral("common"));
        QContextMenuEvent event(QContextMenuEvent::Mouse, pin->mapFromGlobal(global), global);
        pin->addTypeSpMenu(&event, &menu);
        QStringList texts;
        for (QAction *action : menu.actions())
            texts << action->text();
        return texts;
    };
    const QRect content = pin->getContentRect();
    QCOMPARE(entries(content.topLeft() + QPoint(20, 20)),
             (QStringList{QStringLiteral("Open"), QStringLiteral("Copy File"), QStringLiteral("Copy File Path"),
                          QStringLiteral("Reveal in Explorer View"), QString(), QStringLiteral("common")}));
    pin->actionOpen()->trigger();
    QCOMPARE(opened, QUrl::fromLocalFile(one));
    pin->actionCopyAll()->trigger();
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    QCOMPARE(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(one)});
    QCOMPARE(copied->data(QStringLiteral("x-special/gnome-copied-files")),
             QByteArray("copy\n") + QUrl::fromLocalFile(one).toEncoded());
    pin->actionCopyAllFilePath()->trigger();
    QCOMPARE(QApplication::clipboard()->text(), one);
    pin->actionRevealInExplorerView()->trigger();
    QCOMPARE(revealed, one);
    PinWindowFile::setOpenerForTests({});
    PinWindowFile::setRevealerForTests({});
}

void TestPinKinds::windowRegionData_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QRect>("region");
    QTest::newRow("region") << QByteArray("100,50,640,480") << QRect(100, 50, 640, 480);
    QTest::newRow("negative origin") << QByteArray("-20,-10,5,5") << QRect(-20, -10, 5, 5);
    QTest::newRow("three numbers") << QByteArray("1,2,3") << QRect();
    QTest::newRow("not a number") << QByteArray("1,2,3,x") << QRect();
}

void TestPinKinds::windowRegionData()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QRect, region);
    QMimeData mime;
    mime.setData(QStringLiteral("windowRoi"), bytes);
    QCOMPARE(PinWindowWinRoi::regionOfMimeData(&mime), region);
    if (region.isValid()) {
        std::unique_ptr<QMimeData> made(PinWindowWinRoi::createMimeData(region));
        QCOMPARE(made->data(QStringLiteral("windowRoi")), bytes);
    }
    // The kind is not registered: the manager has no entry of that name.
    for (const PinWindowRouteEntry &entry : PinWindowManager::manager()->routeEntries())
        QVERIFY(entry.typeName != QLatin1String("WinRoi"));
}

PIN_TEST_MAIN(TestPinKinds)
#include "test_pinkinds.moc"
