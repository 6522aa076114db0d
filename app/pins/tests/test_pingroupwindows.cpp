// The group windows on the offscreen platform: the switcher in both modes,
// the management window's editor, order and removal rules, and the renders
// of the group windows, dialogs and the selection's mark and menu.
#include "confstorage.h"
#include "pingraphicview.h"
#include "pingroup.h"
#include "pingroupdialogs.h"
#include "pingroupwindows.h"
#include "pintesthome.h"
#include "pinwindowmanager.h"
#include "pinwindowpixmap.h"
#include "zorbelicon.h"
#include "zorcolorbuttons.h"
#include "zorfileutils.h"
#include "zorsettings.h"
#include "zorstyletheme.h"
#include "zortesttime.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {

QJsonObject group(const QString &id, const QString &name, int index, const QString &color = QString())
{
    QJsonObject object{{"id", id}, {"name", name}, {"index", index}};
    if (!color.isEmpty())
        object.insert("color", color);
    return object;
}

QString artifacts()
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(folder);
    return folder;
}

void saveRender(QWidget *widget, const QString &name)
{
    QCoreApplication::processEvents();
    widget->grab().save(artifacts() + QStringLiteral("/pin-store-%1.png").arg(name));
}

QStringList rowIds(QListWidget *list)
{
    QStringList ids;
    for (int i = 0; i < list->count(); ++i)
        ids << list->item(i)->data(Qt::UserRole).toString();
    return ids;
}

} // namespace

class TestPinGroupWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void switcherCountdownAppliesAfterOneSecond();
    void switcherHoldModeWaitsForTheModifier();
    void switcherEscapeCancels();
    void managerShowsTheDefaultGroupAsFixed();
    void managerAppliesNamesAndColours();
    void managerDragOrderIsSavedAtOnce();
    void managerRemovesWithMove();
    void renders_data();
    void renders();

private:
    PinWindowManager *manager() const { return PinWindowManager::manager(); }
    PinGroupManage &groups() const { return manager()->pinGroupManage(); }
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
};

void TestPinGroupWindows::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    ZorbelIcon::Init();
    PinGroupWindow::setModifierReaderForTests([this] { return m_modifiers; });
}

void TestPinGroupWindows::init()
{
    m_modifiers = Qt::NoModifier;
    ConfStorage::mInstance = new ConfStorage;
    const QString file = QDir(getAppDataPath(TempDir)).filePath(QStringLiteral("windows-config.json"));
    QFile::remove(file);
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    const qint64 t = QDateTime::currentSecsSinceEpoch() - 100;
    out.write(QJsonDocument(QJsonObject{
                                {"PinGroup.a", QJsonObject{{"t", t}, {"v", group("a", "Work", 1, "fffa030f")}}},
                                {"PinGroup.b", QJsonObject{{"t", t}, {"v", group("b", "Reading", 2)}}},
                            })
                  .toJson());
    out.close();
    ConfStorage::instance()->mLocalSaveFile = file;
    PinWindowRoute::registerInstance(new PinWindowManager);
    ConfStorage::instance()->loadLocalConfFile();
    groups().afterConfLoad();
}

void TestPinGroupWindows::cleanup()
{
    setPinGroupPixelRatioForTests(0);
    // Deleting a window deletes the popups it owns: keep guarded pointers.
    QList<QPointer<QWidget>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<PinGroupWindow *>(widget) || qobject_cast<PinGroupManageWindow *>(widget))
            windows << widget;
    }
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
    PinWindowRoute::release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete ConfStorage::mInstance;
    ConfStorage::mInstance = nullptr;
    QFile::remove(getPinWindowDatabaseFilePath());
}

void TestPinGroupWindows::switcherCountdownAppliesAfterOneSecond()
{
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    manager()->triggerPinGroupSwitch();
    auto *switcher = qobject_cast<PinGroupWindow *>(manager()->groupSwitchWindow());
    QVERIFY(switcher);
    QVERIFY(switcher->isCountdownMode());
    QVERIFY(switcher->progress()->isVisibleTo(switcher));
    QCOMPARE(switcher->list()->currentRow(), 1);
    manager()->triggerPinGroupSwitch();
    QCOMPARE(manager()->groupSwitchWindow(), switcher);
    QCOMPARE(switcher->list()->currentRow(), 2);
    // Real time, not scaled: the countdown's own second; before it is out
    // nothing is applied, which only a check that came in time tells.
    QTest::qWait(600);
    QVERIFY2(groups().currentId() == QLatin1String("default") || sinceFirst.elapsed() >= 1000,
             "the switch came before the countdown was out");
    ZOR_TRY_COMPARE_WITH_TIMEOUT(groups().currentId(), QStringLiteral("b"), 2000);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!manager()->groupSwitchWindow(), 2000);
    // After it closed, the next trigger opens a new switcher one on.
    manager()->triggerPinGroupSwitch();
    QVERIFY(manager()->groupSwitchWindow());
    QCOMPARE(qobject_cast<PinGroupWindow *>(manager()->groupSwitchWindow())->list()->currentRow(), 0);
}

void TestPinGroupWindows::switcherHoldModeWaitsForTheModifier()
{
    m_modifiers = Qt::ControlModifier;
    manager()->triggerPinGroupSwitch();
    manager()->triggerPinGroupSwitch();
    auto *switcher = qobject_cast<PinGroupWindow *>(manager()->groupSwitchWindow());
    QVERIFY(!switcher->isCountdownMode());
    QVERIFY(!switcher->progress()->isVisibleTo(switcher));
    // Held, it waits for the modifier however long: only time shows it.
    zorTestPause(1200);
    QCOMPARE(groups().currentId(), QStringLiteral("default"));
    // Escape while Control is held does not cancel.
    QKeyEvent escape(QEvent::KeyRelease, Qt::Key_Escape, Qt::ControlModifier);
    QCoreApplication::sendEvent(switcher, &escape);
    QCOMPARE(manager()->groupSwitchWindow(), switcher);
    m_modifiers = Qt::NoModifier;
    // As X11 reports it: the state still holds Control, which the release of
    // Control itself takes away.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    QCoreApplication::sendEvent(switcher, &release);
    QCOMPARE(groups().currentId(), QStringLiteral("b"));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!manager()->groupSwitchWindow(), 2000);
}

void TestPinGroupWindows::switcherEscapeCancels()
{
    manager()->triggerPinGroupSwitch();
    auto *switcher = qobject_cast<PinGroupWindow *>(manager()->groupSwitchWindow());
    QKeyEvent escape(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(switcher, &escape);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!manager()->groupSwitchWindow(), 2000);
    // No switch comes later either, which only time can show.
    zorTestPause(1100);
    QCOMPARE(groups().currentId(), QStringLiteral("default"));
}

void TestPinGroupWindows::managerShowsTheDefaultGroupAsFixed()
{
    PinGroupManageWindow::popup();
    PinGroupManageWindow *window = PinGroupManageWindow::current();
    QVERIFY(window);
    PinGroupManageWindow::popup();
    QCOMPARE(PinGroupManageWindow::current(), window);
    QCOMPARE(rowIds(window->list()), QStringList({"default", "a", "b"}));
    QCOMPARE(window->list()->currentRow(), 0);
    QVERIFY(!window->removeButton()->isVisibleTo(window));
    QVERIFY(window->defaultNote()->isVisibleTo(window));
    window->list()->setCurrentRow(1);
    QVERIFY(window->removeButton()->isVisibleTo(window));
    QVERIFY(!window->defaultNote()->isVisibleTo(window));
    QCOMPARE(window->nameEdit()->text(), QStringLiteral("Work"));
    QVERIFY(window->colorBox()->isChecked());
}

void TestPinGroupWindows::managerAppliesNamesAndColours()
{
    PinGroupManageWindow::popup();
    PinGroupManageWindow *window = PinGroupManageWindow::current();
    window->list()->setCurrentRow(1);
    window->nameEdit()->setText(QStringLiteral("Reading"));
    window->applyButton()->click();
    QCOMPARE(window->errorLabel()->text(), QStringLiteral("Group name already exists"));
    QCOMPARE(groups().getGroupByID("a")->name(), QStringLiteral("Work"));
    window->nameEdit()->clear();
    QVERIFY(!window->applyButton()->isEnabled());
    window->nameEdit()->setText(QStringLiteral(" Work "));
    window->colorBox()->setChecked(false);
    window->applyButton()->click();
    QCOMPARE(groups().getGroupByID("a")->name(), QStringLiteral(" Work "));
    QVERIFY(!groups().getGroupByID("a")->color().isValid());
    QCOMPARE(window->list()->item(1)->text(), QStringLiteral(" Work          "));
}

void TestPinGroupWindows::managerDragOrderIsSavedAtOnce()
{
    PinGroupManageWindow::popup();
    PinGroupManageWindow *window = PinGroupManageWindow::current();
    ConfStorage::instance()->mChanged = false;
    QVERIFY(window->list()->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0));
    QCOMPARE(rowIds(window->list()), QStringList({"b", "default", "a"}));
    QStringList order;
    for (PinGroup *g : groups().groups())
        order << g->id();
    QCOMPARE(order, QStringList({"b", "default", "a"}));
    QVERIFY(ConfStorage::instance()->mChanged);
    const QJsonObject saved = ConfStorage::instance()->dumpConf(ConfStorage::DumpLocal);
    QCOMPARE(saved.value("PinGroup.b").toObject().value("v").toObject().value("index").toInt(), 0);
}

void TestPinGroupWindows::managerRemovesWithMove()
{
    manager()->switchGroup("a");
    const QPoint at(100, 100);
    QImage image(80, 60, QImage::Format_ARGB32);
    image.fill(Qt::red);
    auto *pin = PinWindowPixmap::fromQPixmap(QPixmap::fromImage(image), &at);
    manager()->registerPinWindow(pin, false);
    const QString source = pin->getSaveFilePath(QStringLiteral("png"));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(QFile::exists(source), 15000);
    const int id = pin->dataItem().ID();
    RemoveConfirmDialog dialog("a", nullptr);
    QCOMPARE(dialog.groupsBox()->count(), 2);
    QCOMPARE(dialog.groupsBox()->itemData(0).toString(), QStringLiteral("default"));
    dialog.moveBox()->setChecked(true);
    dialog.confirmButton()->click();
    QVERIFY(!groups().getGroupByID("a"));
    QCOMPARE(groups().currentId(), QStringLiteral("default"));
    QVERIFY(manager()->findPinWindowByID(id));
}

void TestPinGroupWindows::renders_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<double>("ratio");
    QTest::newRow("light-r1") << 0 << 1.0;
    QTest::newRow("dark-r1") << 1 << 1.0;
    QTest::newRow("light-r2") << 0 << 2.0;
    QTest::newRow("dark-r2") << 1 << 2.0;
}

void TestPinGroupWindows::renders()
{
    QFETCH(int, theme);
    QFETCH(double, ratio);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    setPinGroupPixelRatioForTests(ratio);

    for (bool hold : {false, true}) {
        m_modifiers = hold ? Qt::ControlModifier : Qt::NoModifier;
        manager()->triggerPinGroupSwitch();
        auto *switcher = qobject_cast<PinGroupWindow *>(manager()->groupSwitchWindow());
        QVERIFY(switcher);
        ZOR_TRY_VERIFY(switcher->isVisible());
        QCoreApplication::sendPostedEvents();
        saveRender(switcher, QStringLiteral("switcher-%1-%2").arg(hold ? "hold" : "countdown", tag));
        delete switcher;
    }
    m_modifiers = Qt::NoModifier;

    PinGroupManageWindow::popup();
    PinGroupManageWindow *window = PinGroupManageWindow::current();
    window->list()->setCurrentRow(1);
    saveRender(window, QStringLiteral("manage-%1").arg(tag));
    delete window;

    PinGroupCreateDialog create(nullptr, true);
    create.nameEdit()->setText(QStringLiteral("Reading"));
    create.createGroup();
    create.show();
    saveRender(&create, QStringLiteral("create-dialog-%1").arg(tag));
    RemoveConfirmDialog remove("a", nullptr);
    remove.show();
    saveRender(&remove, QStringLiteral("remove-dialog-%1").arg(tag));
    ClearConfirmDialog clear("b", nullptr);
    clear.show();
    saveRender(&clear, QStringLiteral("clear-dialog-%1").arg(tag));

    // The selection's mark on two pins, and its menu.
    QList<PinWindowPixmap *> pins;
    for (int i = 0; i < 2; ++i) {
        const QPoint at(60 + 260 * i, 80);
        QImage image(200, 120, QImage::Format_ARGB32);
        image.fill(i ? QColor(90, 160, 90) : QColor(200, 200, 210));
        auto *pin = PinWindowPixmap::fromQPixmap(QPixmap::fromImage(image), &at);
        manager()->registerPinWindow(pin, true);
        pin->show();
        manager()->mutilSelect().togglePinWindow(pin);
        pins << pin;
    }
    saveRender(pins.first(), QStringLiteral("selected-pin-%1").arg(tag));
    QMenu *menu = manager()->mutilSelect().createMutilSelectMenu(pins.first());
    ZorStyleTheme::instance()->preProcess(menu, false);
    menu->adjustSize();
    saveRender(menu, QStringLiteral("selection-menu-%1").arg(tag));
    delete menu;
    manager()->mutilSelect().clear();
    for (PinWindowPixmap *pin : pins)
        pin->destoryPinNoConfirm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

PIN_TEST_MAIN(TestPinGroupWindows)
#include "test_pingroupwindows.moc"
