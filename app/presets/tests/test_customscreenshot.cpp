// The custom screenshot window with its parameters editor and preset
// selector: what Start asks of the command object (a recording starter) or
// of a capture view (a fake view with the view's public slots), and how the
// editor and the selector report changes.

#include "customscreenshot.h"
#include "presettesthelpers.h"
#include "screenshotparameters.h"
#include "screenshotpresetselect.h"
#include "zortestscreens.h"
#include "zw2dropdownselectpopup.h"
#include "zw2iconbutton.h"
#include "zw2numberinput.h"
#include "zw2pushbutton.h"
#include "zw2switchtoggle.h"
#include "zortesttime.h"

#include <QDataStream>
#include <QPainter>
#include <QSettings>
#include <QTextDocument>

using ZorWidget2::NumberInput;
using ZorWidget2::SwitchToggle;
using PresetTest::parameters;

namespace {

QStringList gCalls;

void recordStarts()
{
    CustomScreenshotStarter starter;
    starter.delayScreenShot = [](double seconds, bool hasPos, int x, int y, int hasSize, int w, int h, double radius,
                                 double ratio) {
        gCalls << QStringLiteral("delayScreenShot(%1, %2, %3, %4, %5, %6, %7, %8, %9)")
                      .arg(seconds).arg(hasPos).arg(x).arg(y).arg(hasSize).arg(w).arg(h).arg(radius).arg(ratio);
        return true;
    };
    starter.delayScreenShotWithTips = [](double seconds, QRect rect, QSize size, double ratio, QRect anchor) {
        gCalls << QStringLiteral("delayScreenShotWithTips(%1, %2,%3 %4x%5, %6x%7, %8, %9)")
                      .arg(seconds).arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())
                      .arg(size.width()).arg(size.height()).arg(ratio).arg(anchor.isNull() ? "null" : "set");
    };
    CustomScreenshot::registerStarter(starter);
}

// The capture view as the bound window reaches it: by slot name.
class FakeView : public QWidget
{
    Q_OBJECT
public:
    QRect selection{10, 20, 100, 50};
    QStringList calls;

public Q_SLOTS:
    QRect getShotScreenRect() const { return selection; }
    void setShotScreenRect(QRect rect)
    {
        selection = rect;
        calls << QStringLiteral("setShotScreenRect(%1,%2 %3x%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }
    void setShotRectRatio(double ratio) { calls << QStringLiteral("setShotRectRatio(%1)").arg(ratio); }
};

template <typename T> T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    return found;
}

QByteArray areaEntry(const QRectF &rect)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << QVariantMap{{QStringLiteral("rect"), rect}, {QStringLiteral("SelectMode"), QStringLiteral("rect")}};
    return data;
}

} // namespace

class TestCustomScreenshot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void lockedRatioFollows_data();
    void lockedRatioFollows();
    void swapInvertsTheRatio();
    void setParametersNeverEmits();
    void delayItems();
    void positionOnlyShowsOnes();

    void selectorEntries_data();
    void selectorEntries();
    void selectorSignals();

    void firstStartDefaults();
    void startAsksTheCommandObject_data();
    void startAsksTheCommandObject();
    void startStoresTheParameters();
    void boundWindowAdjustsTheView_data();
    void boundWindowAdjustsTheView();
    void presetAppliedAndClearedByEdits();
    void lastShotArea();
    void titlesShowTheirTags();
    void escapeCloses();
    void render_data();
    void render();

private:
    QTemporaryDir m_home;
};

void TestCustomScreenshot::initTestCase()
{
    QVERIFY(m_home.isValid());
    PresetTest::setUp(m_home);
    ZorTestScreens::install({QRect(0, 0, 1920, 1080)});
    recordStarts();
}

void TestCustomScreenshot::init()
{
    gCalls.clear();
    QFile::remove(CustomScreenshotSettings::filePath());
    PresetShotRects().restoreDefaults();
    CustomScreenshot::registerLastShotAreaSource({});
}

void TestCustomScreenshot::cleanup()
{
    if (CustomScreenshot *window = CustomScreenshot::standaloneWindow())
        delete window;
}

void TestCustomScreenshot::lockedRatioFollows_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<double>("typed");
    QTest::addColumn<QSize>("size");
    QTest::newRow("width 1000") << QStringLiteral("widthInput") << 1000.0 << QSize(1000, 750);
    QTest::newRow("width 1 never gives height 0") << QStringLiteral("widthInput") << 1.0 << QSize(1, 1);
    QTest::newRow("height 300") << QStringLiteral("heightInput") << 300.0 << QSize(400, 300);
    QTest::newRow("height at the top is capped") << QStringLiteral("heightInput") << 99999.0 << QSize(99999, 99999);
}

void TestCustomScreenshot::lockedRatioFollows()
{
    QFETCH(QString, input);
    QFETCH(double, typed);
    QFETCH(QSize, size);
    ScreenshotParameters editor;
    editor.setParameters(parameters(false, {}, true, QSize(800, 600), true, 0));
    QSignalSpy changed(&editor, &ScreenshotParameters::sigParametersChanged);
    editor.findChild<NumberInput *>(input)->setValue(typed);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(editor.parameters().size, size);
    QCOMPARE(changed.first().first().value<PresetShotRect>().size, size);
}

void TestCustomScreenshot::swapInvertsTheRatio()
{
    ScreenshotParameters editor;
    editor.setParameters(parameters(false, {}, true, QSize(800, 600), true, 0));
    QSignalSpy changed(&editor, &ScreenshotParameters::sigParametersChanged);
    editor.findChild<ZorWidget2::IconButton *>(QStringLiteral("swapButton"))->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(editor.parameters().size, QSize(600, 800));
    editor.findChild<NumberInput *>(QStringLiteral("widthInput"))->setValue(300);
    QCOMPARE(editor.parameters().size, QSize(300, 400));
}

void TestCustomScreenshot::setParametersNeverEmits()
{
    ScreenshotParameters editor;
    QSignalSpy changed(&editor, &ScreenshotParameters::sigParametersChanged);
    const PresetShotRect everything = parameters(true, QPoint(-5, 7), true, QSize(640, 480), true, 2500);
    editor.setParameters(everything);
    editor.setParameters(parameters(false, {}, false, QSize(-1, -1), false, 0));
    editor.setParameters(everything);
    QCOMPARE(changed.count(), 0);
    QVERIFY(ScreenshotPresetsEqual(editor.parameters(), everything));
    // A ratio without a size is shown off and reported off.
    editor.setParameters(parameters(true, {}, false, QSize(4, 3), true, 0));
    QVERIFY(!editor.findChild<SwitchToggle *>(QStringLiteral("ratioSwitch"))->isChecked());
    QVERIFY(!editor.parameters().isFixedRatio);
}

void TestCustomScreenshot::delayItems()
{
    ScreenshotParameters editor;
    editor.setParameters(parameters(false, {}, true, QSize(10, 10), false, 2500));
    auto *select = editor.findChild<ZorWidget2::DropdownSelect *>(QStringLiteral("delaySelect"));
    QCOMPARE(select->displayText(), QStringLiteral("2.5 s"));
    QCOMPARE(editor.selectedDelayMs(), 2500);
    // The popup lists the odd delay between 1 s and 3 s.
    QStringList texts;
    for (int i = 0; i < 9; ++i) {
        select->setValue(0);
        select->popup()->activateIndex(i);
        texts << select->displayText();
    }
    QCOMPARE(texts, QStringList({"No delay", "0.5 s", "1 s", "2.5 s", "3 s", "5 s", "10 s", "30 s", "60 s"}));
    editor.setDelayVisible(false);
    QCOMPARE(editor.parameters().delayMs, 0);
    QVERIFY(editor.preferredHeight() < QSize(editor.sizeHint()).height() + 1);
}

void TestCustomScreenshot::positionOnlyShowsOnes()
{
    ScreenshotParameters editor;
    editor.setParameters(parameters(true, QPoint(3, 4), false, QSize(-1, -1), false, 0));
    auto *width = editor.findChild<NumberInput *>(QStringLiteral("widthInput"));
    auto *height = editor.findChild<NumberInput *>(QStringLiteral("heightInput"));
    QCOMPARE(width->value(), 1.0);
    QCOMPARE(height->value(), 1.0);
    QVERIFY(!width->isEnabledTo(&editor) && !height->isEnabledTo(&editor));
    QVERIFY(editor.findChild<NumberInput *>(QStringLiteral("xInput"))->isEnabledTo(&editor));
}

void TestCustomScreenshot::selectorEntries_data()
{
    QTest::addColumn<int>("presets");
    QTest::addColumn<bool>("lastArea");
    QTest::addColumn<int>("entries");
    QTest::newRow("nothing") << 0 << false << 2;
    QTest::newRow("last area only") << 0 << true << 3;
    QTest::newRow("presets") << 3 << false << 2 + 1 + 3;
    QTest::newRow("presets and last area") << 3 << true << 3 + 1 + 3;
}

void TestCustomScreenshot::selectorEntries()
{
    QFETCH(int, presets);
    QFETCH(bool, lastArea);
    QFETCH(int, entries);
    ScreenshotPresetSelect select;
    QList<PresetShotRect> list;
    for (int i = 0; i < presets; ++i)
        list << PresetTest::preset(QStringLiteral("P%1").arg(i), QSize(10 + i, 10));
    QSignalSpy chosen(&select, &ScreenshotPresetSelect::sigPresetSelected);
    select.setPresets(list, lastArea);
    QCOMPARE(select.value(), qulonglong(0));
    QCOMPARE(select.displayText(), QStringLiteral("Presets..."));
    QCOMPARE(select.optionCount(), presets);
    QCOMPARE(chosen.count(), 0);
    QSignalSpy last(&select, &ScreenshotPresetSelect::sigLastShotAreaRequested);
    QSignalSpy add(&select, &ScreenshotPresetSelect::sigAddPresetRequested);
    QSignalSpy manage(&select, &ScreenshotPresetSelect::sigManagePresetsRequested);
    // Every entry but the separator answers; a row past the last answers nothing.
    for (int i = 0; i <= entries; ++i)
        select.popup()->activateIndex(i);
    QCOMPARE(last.count() + add.count() + manage.count() + chosen.count(), entries - (presets ? 1 : 0));
    QCOMPARE(last.count(), int(lastArea));
    QCOMPARE(select.size(), QSize(qRound(120 * select.PixelRatio()), qRound(24 * select.PixelRatio())));
    QCOMPARE(select.objectName(), QStringLiteral("customScreenshotPresetSelect"));
}

void TestCustomScreenshot::selectorSignals()
{
    ScreenshotPresetSelect select;
    select.setPresets({PresetTest::preset("A", {1, 1}), PresetTest::preset("B", {2, 2}), PresetTest::preset("C", {3, 3})},
                      true);
    QSignalSpy last(&select, &ScreenshotPresetSelect::sigLastShotAreaRequested);
    QSignalSpy add(&select, &ScreenshotPresetSelect::sigAddPresetRequested);
    QSignalSpy manage(&select, &ScreenshotPresetSelect::sigManagePresetsRequested);
    QSignalSpy chosen(&select, &ScreenshotPresetSelect::sigPresetSelected);
    // Entries: last area, add, manage, separator, A, B, C.
    select.popup()->activateIndex(6);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toInt(), 2);
    select.popup()->activateIndex(2);
    QCOMPARE(manage.count(), 1);
    QCOMPARE(select.displayText(), QStringLiteral("C"));
    select.popup()->activateIndex(6);
    QCOMPARE(chosen.count(), 1);
    select.popup()->activateIndex(0);
    select.popup()->activateIndex(1);
    QCOMPARE(last.count(), 1);
    QCOMPARE(add.count(), 1);
    QCOMPARE(select.value(), qulonglong(3));
    select.clearPresetSelection();
    QCOMPARE(select.displayText(), QStringLiteral("Presets..."));
    select.clearPresetSelection();
    QCOMPARE(chosen.count(), 1);
}

void TestCustomScreenshot::firstStartDefaults()
{
    CustomScreenshot::popup();
    CustomScreenshot *window = CustomScreenshot::standaloneWindow();
    QVERIFY(window);
    QCOMPARE(window->objectName(), QStringLiteral("customScreenshotWindow"));
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(window->windowModality(), Qt::WindowModal);
    const PresetShotRect shown = window->content()->parameters()->parameters();
    QVERIFY(shown.sizeEnabled && !shown.positionEnabled && !shown.isFixedRatio);
    QCOMPARE(shown.size, QSize(500, 500));
    QCOMPARE(shown.delayMs, 0);
    // A second popup reuses the window.
    CustomScreenshot::popup();
    QCOMPARE(CustomScreenshot::standaloneWindow(), window);
    const auto buttons = window->findChildren<ZorWidget2::PushButton *>();
    QStringList names;
    for (const auto *button : buttons)
        names << button->accessibleName();
    QVERIFY(names.contains(QStringLiteral("Start custom screenshot")));
    QVERIFY(names.contains(QStringLiteral("Cancel custom screenshot")));
    // The window has exactly the content's size plus its title bar.
    QCOMPARE(window->width(), window->content()->sizeHint().width());
}

void TestCustomScreenshot::startAsksTheCommandObject_data()
{
    QTest::addColumn<PresetShotRect>("chosen");
    QTest::addColumn<QString>("call");
    QTest::newRow("half a second") << parameters(false, {}, true, QSize(800, 600), false, 500)
                                   << QStringLiteral("delayScreenShot(0.5, 0, 0, 0, 1, 800, 600, 0, -1)");
    QTest::newRow("no delay, position and ratio")
        << parameters(true, QPoint(100, 100), true, QSize(800, 600), true, 0)
        << QStringLiteral("delayScreenShot(0, 1, 100, 100, 1, 800, 600, 0, 1.33333)");
    QTest::newRow("three seconds, rectangle and ratio")
        << parameters(true, QPoint(100, 100), true, QSize(800, 600), true, 3000)
        << QStringLiteral("delayScreenShotWithTips(3, 100,100 800x600, -1x-1, 1.33333, null)");
    QTest::newRow("rectangle past the screen is fitted")
        << parameters(true, QPoint(1500, 100), true, QSize(800, 600), false, 1000)
        << QStringLiteral("delayScreenShotWithTips(1, 1879,385 41x30, -1x-1, -1, null)");
    QTest::newRow("size only with a countdown") << parameters(false, {}, true, QSize(320, 240), false, 10000)
                                                << QStringLiteral("delayScreenShotWithTips(10, 0,0 0x0, 320x240, -1, null)");
    QTest::newRow("position only, five seconds") << parameters(true, QPoint(7, 8), false, QSize(-1, -1), false, 5000)
                                                 << QStringLiteral("delayScreenShotWithTips(5, 0,0 0x0, -1x-1, -1, null)");
}

void TestCustomScreenshot::startAsksTheCommandObject()
{
    QFETCH(PresetShotRect, chosen);
    QFETCH(QString, call);
    CustomScreenshot::popup();
    QPointer<CustomScreenshot> window = CustomScreenshot::standaloneWindow();
    window->applyParameters(chosen);
    window->executeScreenshot();
    QCOMPARE(gCalls, QStringList{call});
    ZOR_TRY_VERIFY(!window);
    QVERIFY(!CustomScreenshot::standaloneWindow());
}

void TestCustomScreenshot::startStoresTheParameters()
{
    const PresetShotRect chosen = parameters(true, QPoint(-4, 9), true, QSize(640, 360), true, 2500);
    CustomScreenshot::popup();
    CustomScreenshot::standaloneWindow()->applyParameters(chosen);
    CustomScreenshot::standaloneWindow()->executeScreenshot();
    {
        QSettings settings(CustomScreenshotSettings::filePath(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("sboxPoxY")).toInt(), 9);
        QCOMPARE(settings.value(QStringLiteral("sboxDelay")).toDouble(), 2.5);
    }
    ZOR_TRY_VERIFY(!CustomScreenshot::standaloneWindow());
    CustomScreenshot::popup();
    QVERIFY(ScreenshotPresetsEqual(CustomScreenshot::standaloneWindow()->content()->parameters()->parameters(), chosen));
}

void TestCustomScreenshot::boundWindowAdjustsTheView_data()
{
    QTest::addColumn<PresetShotRect>("chosen");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("size only keeps the top-left") << parameters(false, {}, true, QSize(300, 200), false, 3000)
                                                  << QStringList{"setShotScreenRect(10,20 300x200)", "setShotRectRatio(-1)"};
    QTest::newRow("position moves it") << parameters(true, QPoint(500, 400), false, QSize(-1, -1), false, 0)
                                       << QStringList{"setShotScreenRect(500,400 100x50)", "setShotRectRatio(-1)"};
    QTest::newRow("fitted with ratio") << parameters(true, QPoint(1700, 0), true, QSize(400, 200), true, 0)
                                       << QStringList{"setShotScreenRect(1879,90 41x20)", "setShotRectRatio(2)"};
}

void TestCustomScreenshot::boundWindowAdjustsTheView()
{
    QFETCH(PresetShotRect, chosen);
    QFETCH(QStringList, calls);
    FakeView view;
    QPointer<CustomScreenshot> window = new CustomScreenshot(&view);
    QVERIFY(!CustomScreenshot::standaloneWindow());
    // It starts from the view's selection, without the delay row.
    const PresetShotRect initial = window->content()->parameters()->parameters();
    QVERIFY(initial.positionEnabled && initial.sizeEnabled);
    QCOMPARE(QRect(initial.position, initial.size), QRect(10, 20, 100, 50));
    QVERIFY(!window->content()->parameters()->isDelayVisible());
    window->applyParameters(chosen);
    window->executeScreenshot();
    QCOMPARE(view.calls, calls);
    QVERIFY(gCalls.isEmpty());
    ZOR_TRY_VERIFY(!window);
    QVERIFY(!QFile::exists(CustomScreenshotSettings::filePath()));
}

void TestCustomScreenshot::presetAppliedAndClearedByEdits()
{
    PresetShotRects().setRects({PresetTest::preset("Wide", QSize(1600, 400), true), PresetTest::preset("Tall", QSize(300, 900))});
    CustomScreenshot::popup();
    CustomScreenshot *window = CustomScreenshot::standaloneWindow();
    ScreenshotPresetSelect *select = window->content()->presetSelect();
    QCOMPARE(window->presets().size(), 2);
    // Entries: add, manage, separator, Wide, Tall.
    select->popup()->activateIndex(3);
    QCOMPARE(window->content()->parameters()->parameters().size, QSize(1600, 400));
    QCOMPARE(select->displayText(), QStringLiteral("Wide"));
    window->content()->parameters()->findChild<NumberInput *>(QStringLiteral("widthInput"))->setValue(800);
    QCOMPARE(window->content()->parameters()->parameters().size, QSize(800, 200));
    QCOMPARE(select->value(), qulonglong(0));
    select->popup()->activateIndex(3);
    QCOMPARE(window->content()->parameters()->parameters().size, QSize(1600, 400));
    window->onPresetSelected(7);
    QCOMPARE(window->content()->parameters()->parameters().size, QSize(1600, 400));
}

void TestCustomScreenshot::lastShotArea()
{
    CustomScreenshot::popup();
    CustomScreenshot *window = CustomScreenshot::standaloneWindow();
    // No history: the entry is not offered and asking changes nothing.
    QCOMPARE(window->content()->presetSelect()->optionCount(), 5);
    window->showLastShotArea();
    QCOMPARE(window->content()->parameters()->parameters().size, QSize(500, 500));

    CustomScreenshot::registerLastShotAreaSource([] { return areaEntry(QRectF(30.4, 40.6, 200, 100)); });
    window->reloadPresets();
    window->content()->presetSelect()->popup()->activateIndex(0);
    const PresetShotRect shown = window->content()->parameters()->parameters();
    QVERIFY(shown.positionEnabled && shown.sizeEnabled && !shown.isFixedRatio);
    // Relative to the whole desktop's top-left, which is (0, 0) here.
    QCOMPARE(QRect(shown.position, shown.size), QRectF(30.4, 40.6, 200, 100).toRect());
}

void TestCustomScreenshot::titlesShowTheirTags()
{
    PresetShotRect tagged = PresetTest::preset(QStringLiteral("<b>x</b>"), QSize(10, 10));
    tagged.description = QStringLiteral("<i>y</i>");
    ScreenshotPresetSelect select;
    select.setPresets({tagged}, false);
    select.popup()->activateIndex(3);
    QCOMPARE(select.displayText(), QStringLiteral("<b>x</b>"));
    QTextDocument tip;
    tip.setHtml(PlainTextToolTip(tagged.description));
    QCOMPARE(tip.toPlainText(), QStringLiteral("<i>y</i>"));
}

void TestCustomScreenshot::escapeCloses()
{
    CustomScreenshot::popup();
    QPointer<CustomScreenshot> window = CustomScreenshot::standaloneWindow();
    QTest::keyClick(window.data(), Qt::Key_Escape);
    ZOR_TRY_VERIFY(!window);
    QVERIFY(gCalls.isEmpty());
}

void TestCustomScreenshot::render_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("custom-screenshot-light.png") << false;
    QTest::newRow("custom-screenshot-dark.png") << true;
}

void TestCustomScreenshot::render()
{
    QFETCH(bool, dark);
    ZorWidget2::ThemeControl::instance()->setThemeMode(dark ? ZorWidget2::ThemeControl::Dark
                                                            : ZorWidget2::ThemeControl::Light);
    PresetShotRects().setRects({PresetTest::preset("Banner", QSize(1500, 500), true),
                                PresetTest::preset("<b>Tagged</b>", QSize(640, 480))});
    CustomScreenshot::registerLastShotAreaSource([] { return areaEntry(QRectF(0, 0, 10, 10)); });
    CustomScreenshot::popup();
    CustomScreenshot *window = CustomScreenshot::standaloneWindow();
    window->applyParameters(parameters(true, QPoint(120, 80), true, QSize(1280, 720), true, 3000));
    window->move(40, 40);
    ZOR_TRY_COMPARE(window->pos(), QPoint(40, 40));
    ScreenshotPresetSelect *select = window->content()->presetSelect();
    select->openPopup(false);
    ZOR_TRY_VERIFY(select->popup()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(select->popup(), zorTestCeiling(kZorTestWaitMs)));
    // The popup is a window of its own: both are drawn on one picture.
    const QRect windowRect = window->frameGeometry();
    const QRect popupRect = select->popup()->geometry();
    const QRect all = windowRect.united(popupRect).adjusted(-8, -8, 8, 8);
    QImage image(all.size(), QImage::Format_ARGB32);
    image.fill(dark ? QColor(40, 44, 52) : QColor(226, 230, 236));
    QPainter painter(&image);
    painter.drawPixmap(windowRect.topLeft() - all.topLeft(), window->grab());
    painter.drawPixmap(popupRect.topLeft() - all.topLeft(), select->popup()->grab());
    painter.end();
    PresetTest::saveArtifact(image, QString::fromLatin1(QTest::currentDataTag()));
    select->popup()->hide();
    ZorWidget2::ThemeControl::instance()->setThemeMode(ZorWidget2::ThemeControl::Light);
}

QTEST_MAIN(TestCustomScreenshot)
#include "test_customscreenshot.moc"
