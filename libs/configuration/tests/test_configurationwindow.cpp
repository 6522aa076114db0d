#include "configitemwidget.h"
#include "configurationwindow.h"
#include "confwidgetlanguage.h"
#include "keysequenceedit.h"
#include "kvconfmanage.h"

#include "conftestsupport.h"
#include "fakeglobalshortcut.h"

#include <zorbelicon.h>
#include <zordialoganswer.h>
#include <zormsgbox.h>
#include <zorlocalstorage.h>
#include <zorstyletheme.h>

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace KvConf;

// The settings window over a registry of its own: page list, page layout,
// placement, closing, retranslation and how it looks in both themes.
class TestConfigurationWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageList();
    void pageBuild();
    void flatPageAndNoRestoreButton();
    void switchToView();
    void placement_data();
    void placement();
    void closeWritesPlacementAndSettings();
    void reopensWhereItWas();
    void escapeCloses();
    void retranslatesInPlace();
    void restoreAsks_data();
    void restoreAsks();
    void render_data();
    void render();

private:
    void declareShowcase();
    QStringList pageNames(ConfigurationWindow *window) const;
    ConfigurationWindow *open();

    std::unique_ptr<ManualStore> m;
    std::unique_ptr<KvConfManage> m_registry;
    ConfStorage *m_previous = nullptr;
    QTemporaryDir m_localDir;
    FakeGlobalShortcut m_hotKey;
    qint32 m_quality = 90;
    bool m_sound = true;
    bool m_autoRun = false;
    QColor m_color;
    QFont m_font;
    QKeySequence m_keys;
    QString m_format;
    qint32 m_mode = 0;
    qint32 m_flags = 0;
    qint32 m_mouse = 0;
    QString m_language;
    QString m_path;
    qint32 m_pinSize = 0;
};

void TestConfigurationWindow::initTestCase()
{
    ZorbelIcon::Init();
    LocalStorage.init(m_localDir.filePath("LocalStorage.data"));
    m_hotKey.refused << "Ctrl+Alt+X";
}

void TestConfigurationWindow::init()
{
    m = std::make_unique<ManualStore>();
    m_previous = ConfStorage::mInstance;
    ConfStorage::mInstance = &m->store;
    m_registry = std::make_unique<KvConfManage>();
    // The language switch announces itself on the program's registry.
    connect(KvConfManage::instance(), &KvConfManage::sigLanguageChange, m_registry.get(),
            &KvConfManage::sigLanguageChange);
    ConfigurationWindow::mIconMap.clear();
    for (const char *key : {"ConfigurationWindowNormalPosition", "ConfigurationWindowNormalSize",
                               "ConfigurationWindowScreen", "ConfigurationWindowMaximized",
                               "ConfigurationWindowGeometry"})
        LocalStorage.remove(key);
}

void TestConfigurationWindow::cleanup()
{
    delete ConfigurationWindow::instance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ConfStorage::mInstance = m_previous;
    m_registry.reset();
    m.reset();
}

void TestConfigurationWindow::declareShowcase()
{
    m_quality = 90;
    m_sound = true;
    m_autoRun = false;
    m_color = QColor();
    m_font = QFont("DejaVu Sans");
    m_font.setPixelSize(14);
    m_keys = QKeySequence("Ctrl+Alt+A");
    m_hotKey.setShortcut(m_keys);
    m_format = "png";
    m_mode = 1;
    m_flags = 5;
    m_mouse = 0x08000000 | 2;
    m_language = "auto";
    m_pinSize = 0;
    KvConfManage &r = *m_registry;
    r.addConfInt32WithCombobox("Theme", {"Light", "Dark", "Follow the system"}, &m_mode, "General", "Theme", "");
    r.addConfLanguage("Language", &m_language, "General", "Language", "");
    r.addConfAutoRun("Start at login", &m_autoRun, "General", "AutoRun", "");
    r.addConfQString("Save folder", &m_path, "General", "SavePath", "");
    ConfItem *quality = r.addConfInt32("Image quality", &m_quality, "General", "Quality", "");
    quality->params["MaxValue"] = 100;
    r.addConfBool("Play capture sound", &m_sound, "General", "Sound", "");
    r.addConfQColor("Text colour", &m_color, "General", "TextColor", "");
    r.addConfQFont("Text font", &m_font, "General", "Font", "");
    ConfItem *keys = r.addConfQKeySequence("Capture region", &m_keys, "General", "Hotkey", "Capture");
    keys->params["Shortcut"] = QVariant::fromValue(static_cast<ZorGlobalShortcut *>(&m_hotKey));
    r.addConfStrWithCombobox("Image format", {"png", "jpg", "webp"}, &m_format, "General", "Hotkey", "Format");
    ConfParams flags;
    flags.className = "General";
    flags.name = "Mouse";
    flags.subName = "Buttons";
    flags.label = "Toolbar buttons";
    flags.params["MultiSelect"] = "Flags";
    flags.params["ItemTextList"] = QVariant::fromValue(QList<const char *>{"Copy", "Save", "Pin"});
    flags.params["ItemValueList"] = QVariant::fromValue(QList<int>{1, 2, 4});
    r.addConfInt32WithCombobox(&m_flags, flags);
    r.addConfMouseAction("Close pin", &m_mouse, 1, "General", "Mouse", "Close");
    r.addConfInt32("Pin size", &m_pinSize, "Pin", "Size", "");
    // A page whose rows have no editor yet stays out of the list.
    r.addConfQString("Hidden", &m_path, "Later", "Path", "");
    r.setIconMap({{"General", QChar(0xE725)}, {"Pin", QChar(0xE71B)}});
    m->store.set<qint32>("General.Quality", 80);
}

QStringList TestConfigurationWindow::pageNames(ConfigurationWindow *window) const
{
    auto *list = window->findChild<QListView *>("configList");
    QStringList names;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        names << list->model()->index(row, 0).data(Qt::UserRole + 1).toString();
    return names;
}

ConfigurationWindow *TestConfigurationWindow::open()
{
    return m_registry->ShowWindow(QString());
}

void TestConfigurationWindow::pageList()
{
    declareShowcase();
    ConfigurationWindow *window = open();
    QCOMPARE(ConfigurationWindow::instance(), window);
    QCOMPARE(pageNames(window), (QStringList{"General", "Pin"}));
    QCOMPARE(window->currentPageName(), QString("General"));
    QCOMPARE(window, m_registry->ShowWindow(QString()));
}

void TestConfigurationWindow::pageBuild()
{
    declareShowcase();
    ConfigurationWindow *window = open();
    // Ungrouped rows first under the page name, then groups in order of first appearance.
    QStringList headings;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->property("ClassLabel").toString() == "normal" && label->isVisibleTo(window))
            headings << label->property("SourceText").toString();
    }
    QCOMPARE(headings, (QStringList{"General", "Hotkey", "Mouse"}));
    QList<QGroupBox *> boxes;
    for (QGroupBox *box : window->findChildren<QGroupBox *>("ConfigGroupBox")) {
        if (box->isVisibleTo(window))
            boxes << box;
    }
    QCOMPARE(boxes.size(), 3);
    // General shows 7 rows (the string item has none): 6 separators between them.
    int lines = 0;
    for (QFrame *frame : boxes.first()->findChildren<QFrame *>()) {
        if (frame->property("class").toString() == "SplitLine")
            ++lines;
    }
    QCOMPARE(lines, 6);
    QCOMPARE(window->itemWidgets().size(), 11);
    QVERIFY(window->findChild<QPushButton *>("btnRestoreDefault")->isVisibleTo(window));
    const auto changed = [window] {
        QStringList names;
        for (ConfigItemWidget *row : window->itemWidgets()) {
            if (QWidget *label = row->getLabelWidget(); label && label->property("changed").toString() == "1")
                names << row->item()->key();
        }
        return names;
    };
    QCOMPARE(changed(), QStringList{"General.Quality"});
}

void TestConfigurationWindow::flatPageAndNoRestoreButton()
{
    declareShowcase();
    m_registry->setConfigClassFlag("Pin", MajorConfItem::FlatPage | MajorConfItem::NoRestoreDefaultButton);
    ConfigurationWindow *window = open();
    window->switchToView("Pin");
    QCOMPARE(window->currentPageName(), QString("Pin"));
    QVERIFY(!window->findChild<QPushButton *>("btnRestoreDefault")->isVisibleTo(window));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QGroupBox *> boxes = window->findChildren<QGroupBox *>("ConfigGroupBox");
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->property("NoGroupBox").toString(), QString("1"));
    QCOMPARE(boxes.first()->layout()->spacing(), 0);
    for (QLabel *label : window->findChildren<QLabel *>())
        QVERIFY(label->property("ClassLabel").toString() != "normal");
}

void TestConfigurationWindow::switchToView()
{
    declareShowcase();
    ConfigurationWindow *window = open();
    m_registry->ShowWindow("Pin");
    QCOMPARE(window->currentPageName(), QString("Pin"));
    m_registry->ShowWindow(QString());
    QCOMPARE(window->currentPageName(), QString("Pin"));
    window->switchToView("Nobody");
    QCOMPARE(window->currentPageName(), QString("General"));
}

void TestConfigurationWindow::placement_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("hasNormal");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QRect>("earlier");
    QTest::addColumn<QRect>("expected");
    const QRect full(0, 0, 1920, 1080);
    const QRect area(0, 30, 1920, 1050);
    QTest::newRow("no screen") << QRect() << QRect() << 1.0 << false << QPointF() << QSizeF() << QRect()
                               << QRect(0, 0, 768, 600);
    QTest::newRow("default centred") << area << full << 1.0 << false << QPointF() << QSizeF() << QRect()
                                     << QRect(576, 255, 768, 600);
    QTest::newRow("stored, relative to the area") << area << full << 1.0 << true << QPointF(100, 50) << QSizeF(800, 500)
                                                  << QRect() << QRect(100, 80, 800, 500);
    QTest::newRow("stored at ratio 2") << QRect(0, 0, 3840, 2160) << QRect(0, 0, 3840, 2160) << 2.0 << true
                                       << QPointF(10, 20) << QSizeF(800, 500) << QRect() << QRect(20, 40, 1600, 1000);
    const double r = 100.068 / 96;
    QTest::newRow("fractional ratio keeps the pixel") << QRect(0, 0, 1280, 800) << QRect(0, 0, 1280, 800) << r << true
                                                      << QPointF(61 / r, 62 / r) << QSizeF(700 / r, 500 / r)
                                                      << QRect() << QRect(61, 62, 700, 500);
    QTest::newRow("oversized is cut") << area << full << 1.0 << true << QPointF(1500, 900) << QSizeF(2500, 1500)
                                      << QRect() << area;
    QTest::newRow("pushed back inside") << area << full << 1.0 << true << QPointF(1500, 900) << QSizeF(800, 500)
                                        << QRect() << QRect(1120, 580, 800, 500);
    QTest::newRow("stored screen elsewhere") << QRect(1920, 0, 1280, 800) << QRect(1920, 0, 1280, 800) << 1.0 << true
                                             << QPointF(100, 100) << QSizeF(768, 600) << QRect()
                                             << QRect(2020, 100, 768, 600);
    QTest::newRow("earlier rectangle used") << area << full << 1.0 << false << QPointF() << QSizeF()
                                            << QRect(200, 200, 700, 500) << QRect(200, 200, 700, 500);
    QTest::newRow("earlier within 8 px of the area") << area << full << 1.0 << false << QPointF() << QSizeF()
                                                     << QRect(5, 35, 1910, 1040) << QRect(576, 255, 768, 600);
    QTest::newRow("earlier within 8 px of the screen") << area << full << 1.0 << false << QPointF() << QSizeF()
                                                       << QRect(3, 3, 1914, 1074) << QRect(576, 255, 768, 600);
    QTest::newRow("earlier covers the area") << area << full << 1.0 << false << QPointF() << QSizeF()
                                             << QRect(-100, 100, 2100, 1100) << QRect(576, 255, 768, 600);
}

void TestConfigurationWindow::placement()
{
    QFETCH(QRect, available);
    QFETCH(QRect, screen);
    QFETCH(double, ratio);
    QFETCH(bool, hasNormal);
    QFETCH(QPointF, position);
    QFETCH(QSizeF, size);
    QFETCH(QRect, earlier);
    QFETCH(QRect, expected);
    ConfigurationWindow::StoredPlacement stored;
    stored.hasNormal = hasNormal;
    stored.position = position;
    if (size.isValid())
        stored.size = size;
    stored.earlier = earlier;
    QCOMPARE(ConfigurationWindow::placementRect(available, screen, ratio, stored), expected);
}

void TestConfigurationWindow::closeWritesPlacementAndSettings()
{
    declareShowcase();
    LocalStorage.set("ConfigurationWindowGeometry", QRect(1, 2, 3, 4));
    ConfigurationWindow *window = open();
    window->setGeometry(QRect(40, 60, 700, 500));
    QVERIFY(!QFile::exists(m->path()));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(ConfigurationWindow::instance(), nullptr);
    QCOMPARE(LocalStorage.get("ConfigurationWindowNormalSize").toSizeF(), QSizeF(700, 500));
    QVERIFY(LocalStorage.contains("ConfigurationWindowNormalPosition"));
    QVERIFY(LocalStorage.contains("ConfigurationWindowScreen"));
    QCOMPARE(LocalStorage.get("ConfigurationWindowMaximized").toBool(), false);
    QVERIFY(!LocalStorage.contains("ConfigurationWindowGeometry"));
    // The close asks for the save; the store's writer makes it.
    QVERIFY(m->store.waitUntilSaved(-1));
    QVERIFY(QFile::exists(m->path()));
}

void TestConfigurationWindow::reopensWhereItWas()
{
    declareShowcase();
    ConfigurationWindow *window = open();
    const QRect area = window->screen()->availableGeometry();
    window->setGeometry(QRect(area.topLeft() + QPoint(30, 20), QSize(720, 520)));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window = open();
    QCOMPARE(window->geometry(), QRect(area.topLeft() + QPoint(30, 20), QSize(720, 520)));
}

void TestConfigurationWindow::escapeCloses()
{
    declareShowcase();
    QPointer<ConfigurationWindow> window = open();
    QTest::keyClick(window.data(), Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
    window = open();
    QTest::keyClick(window.data(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
}

void TestConfigurationWindow::retranslatesInPlace()
{
    declareShowcase();
    ConfigurationWindow *window = open();
    ConfigItemWidget *qualityRow = window->itemWidgets().at(3);
    QCOMPARE(qualityRow->item()->key(), QString("General.Quality"));
    auto *label = qobject_cast<QLabel *>(qualityRow->getLabelWidget());
    auto *list = window->findChild<QListView *>("configList");
    ConfWidgetLanguage::installTranslator("de-de");
    QCOMPARE(window->itemWidgets().at(3), qualityRow);
    QCOMPARE(label->text(), QString("Bildqualität"));
    QCOMPARE(list->model()->index(1, 0).data().toString(), QString("Anheften"));
    QCOMPARE(list->model()->index(0, 0).data().toString(), QString("Allgemein"));
    QCOMPARE(window->findChild<QPushButton *>("btnRestoreDefault")->text(), QString("Standard wiederherstellen"));
    ConfWidgetLanguage::installTranslator("en-us");
    QCOMPARE(label->text(), QString("Image quality"));
}

void TestConfigurationWindow::restoreAsks_data()
{
    QTest::addColumn<bool>("allPages");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("restored");
    QTest::newRow("page, No") << false << int(ZorMsgBox::Cancel) << false;
    QTest::newRow("page, Yes") << false << int(ZorMsgBox::Confirm) << true;
    QTest::newRow("all, No") << true << int(ZorMsgBox::Cancel) << false;
    QTest::newRow("all, Yes") << true << int(ZorMsgBox::Confirm) << true;
}

void TestConfigurationWindow::restoreAsks()
{
    QFETCH(bool, allPages);
    QFETCH(int, button);
    QFETCH(bool, restored);
    declareShowcase();
    m->store.set<qint32>("Pin.Size", 7);
    ConfigurationWindow *window = open();
    QString message;
    zorAnswerNextDialog([&message, button](QDialog *dialog) {
        message = dialog->findChildren<QLabel *>().isEmpty() ? QString() : QStringLiteral("asked");
        static_cast<ZorMsgBox *>(dialog)->button(ZorMsgBox::ButtonType(button))->click();
    });
    window->findChild<QPushButton *>(allPages ? "btnRestoreAllDefault" : "btnRestoreDefault")->click();
    QCOMPARE(message, QString("asked"));
    QCOMPARE(m_quality, restored ? 90 : 80);
    QCOMPARE(m_pinSize, restored && allPages ? 0 : 7);
    if (restored) {
        // The page is built again with fresh rows, none marked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (ConfigItemWidget *row : window->itemWidgets()) {
            if (QWidget *label = row->getLabelWidget())
                QCOMPARE(label->property("changed").toString(), QString("0"));
        }
    }
}

void TestConfigurationWindow::render_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("file");
    QTest::newRow("light") << int(ZorStyleTheme::Light) << "settings-window-light.png";
    QTest::newRow("dark") << int(ZorStyleTheme::Dark) << "settings-window-dark.png";
}

void TestConfigurationWindow::render()
{
    QFETCH(int, mode);
    QFETCH(QString, file);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    declareShowcase();
    // An older integer placement still reads.
    LocalStorage.set("ConfigurationWindowNormalPosition", QPoint(0, 0));
    LocalStorage.set("ConfigurationWindowNormalSize", QSize(900, 1100));
    ConfigurationWindow *window = open();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
    // Taller than the offscreen screen, so every row is in the picture.
    window->resize(900, 1180);
    QCoreApplication::processEvents();
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(folder);
    const QImage image = window->grab().toImage();
    QVERIFY(image.save(QDir(folder).filePath(file)));
    // The page list and the rows use the theme's own background.
    const QColor background = ZorStyleTheme::instance()->color(ZorStyleTheme::instance()->ColorBg0);
    QCOMPARE(image.pixelColor(image.width() / 40, image.height() - 4).name(), background.name());
}

int main(int argc, char **argv)
{
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TestConfigurationWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_configurationwindow.moc"
