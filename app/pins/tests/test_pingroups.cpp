// Pin groups against a real settings file and pin store in a private home:
// the registry (load, order, colours, current group, actions), the pin
// manager's group operations on open pins and rows, and the create dialog.
#include "confstorage.h"
#include "pindatabase.h"
#include "pindataitem.h"
#include "pingroup.h"
#include "pingroupdialogs.h"
#include "pintesthome.h"
#include "pinwindowmanager.h"
#include "pinwindowpixmap.h"
#include "zorcolorbuttons.h"
#include "zorcolordesc.h"
#include "zorfileutils.h"
#include "zorsettings.h"
#include "zortesttime.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QRegularExpression>
#include <QtTest>

namespace {

QPixmap picture(int w, int h, QRgb seed)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(seed);
    return QPixmap::fromImage(image);
}

QJsonObject group(const QString &id, const QString &name, int index = -1, const QString &color = QString())
{
    QJsonObject object{{"id", id}, {"name", name}};
    if (index >= 0)
        object.insert("index", index);
    if (!color.isEmpty())
        object.insert("color", color);
    return object;
}

int scalar(const QString &sql)
{
    QSqlQuery query = PinDataQuery::query();
    if (!query.exec(sql) || !query.next())
        return -1;
    return query.value(0).toInt();
}

QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A new pin writes its picture in the background; a pin reopened before
// that would find no picture.
void waitForSource(PinWindowBase *pin)
{
    const QString path = pin->getSaveFilePath(QStringLiteral("png"));
    (void)zorWaitFor([&path] { return QFile::exists(path); }, kZorTestWaitMs, QStringLiteral("the pin's picture ") + path);
}

// Answers the next create dialog once it runs.
void answerCreateDialog(const std::function<void(PinGroupCreateDialog *)> &answer)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        PinGroupCreateDialog *dialog = PinGroupCreateDialog::running();
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        answer(dialog);
    });
    poll->start(10);
}

} // namespace

class TestPinGroups : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void noFileGivesTheDefaultGroup();
    void storedIndicesKeepOrderAndNewGroupGoesLast();
    void setGroupRangeSavesOnlyChanges();
    void nonHexColourIsATransparentDot();
    void unknownStoredCurrentFallsBackToDefault();
    void recordWithoutIdOrNameIsIgnored();
    void actionTextAndCurrentMarks();
    void groupsStayOutOfExport();
    void currentColourFollowsTheGroup();

    void switchingClosesAndReopensWithoutHistory();
    void switchingWhileHiddenShowsFirst();
    void removingCurrentWithTargetOpensMovedPins();
    void removingWithoutTargetDeletesRowsAndFiles();
    void removingWithUnknownTargetKeepsRowsReachable();
    void removedElsewhereFallsBackToDefault();
    void movingAnOpenPinAwayClosesIt();
    void countsComeFromTheStore();
    void moveMenuDisablesTheCurrentGroup();

    void createDialogRefusesEmptyAndDuplicateNames();
    void createDialogKeepsBlanksAndSwitches();
    void secondPopUpRejectsTheFirst();

private:
    void start(const QJsonObject &file = QJsonObject());
    QJsonObject entry(const QJsonValue &value) const;
    PinWindowPixmap *makePin(const QPoint &at, QRgb seed);
    PinWindowManager *manager() const { return PinWindowManager::manager(); }
    PinGroupManage &groups() const { return manager()->pinGroupManage(); }
    QString m_configPath;
};

void TestPinGroups::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_configPath = QDir(getAppDataPath(TempDir)).filePath(QStringLiteral("groups-config.json"));
}

void TestPinGroups::init()
{
    gSet.pinPosition = 0;
    gSet.pinActionOnRepeatPin = 3;
    gSet.pinRestoreUnclosedOnStartup = true;
    gSet.appearanceThemeColor = QColor(0x33, 0x88, 0xff);
    QFile::remove(m_configPath);
    LocalStorage.remove(QStringLiteral("HideAllPinWindow"));
}

void TestPinGroups::cleanup()
{
    PinWindowRoute::release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete ConfStorage::mInstance;
    ConfStorage::mInstance = nullptr;
    QFile::remove(getPinWindowDatabaseFilePath());
    QDir data(getAppDataPath(DataDir));
    for (const QString &name : data.entryList(QDir::Files))
        data.remove(name);
}

QJsonObject TestPinGroups::entry(const QJsonValue &value) const
{
    return QJsonObject{{"t", QDateTime::currentSecsSinceEpoch() - 100}, {"v", value}};
}

// A fresh store reads the settings file, then the program's start-up order:
// the manager (and its registry) first, then the file, then afterConfLoad.
void TestPinGroups::start(const QJsonObject &file)
{
    if (!file.isEmpty()) {
        QFile out(m_configPath);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(file).toJson());
    }
    ConfStorage::mInstance = new ConfStorage;
    ConfStorage::instance()->mLocalSaveFile = m_configPath;
    PinWindowRoute::registerInstance(new PinWindowManager);
    ConfStorage::instance()->loadLocalConfFile();
    groups().afterConfLoad();
}

PinWindowPixmap *TestPinGroups::makePin(const QPoint &at, QRgb seed)
{
    auto *pin = PinWindowPixmap::fromQPixmap(picture(120, 80, seed), &at);
    manager()->registerPinWindow(pin, false);
    waitForSource(pin);
    return pin;
}

void TestPinGroups::noFileGivesTheDefaultGroup()
{
    start();
    QCOMPARE(groups().groups().size(), 1);
    PinGroup *only = groups().groups().first();
    QCOMPARE(only->id(), QStringLiteral("default"));
    QCOMPARE(only->name(), QCoreApplication::translate("QObject", "Default Group"));
    QCOMPARE(only->index(), 0);
    QVERIFY(!only->color().isValid());
    QCOMPARE(groups().currentGroup(), only);
    QCOMPARE(PinWindowManager::currentGroupId(), QStringLiteral("default"));
}

void TestPinGroups::storedIndicesKeepOrderAndNewGroupGoesLast()
{
    start({{"PinGroup.b", entry(group("b", "B", 3))}, {"PinGroup.a", entry(group("a", "A", 1))}});
    QStringList ids;
    for (PinGroup *g : groups().groups())
        ids << g->id();
    QCOMPARE(ids, QStringList({"default", "a", "b"}));
    ConfStorage::instance()->createDynamicConf("PinGroup.c", group("c", "C"), nullptr);
    QCOMPARE(groups().getGroupByID("c")->index(), 4);
    QCOMPARE(groups().groups().last()->id(), QStringLiteral("c"));
}

void TestPinGroups::setGroupRangeSavesOnlyChanges()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    start({{"PinGroup.a", entry(group("a", "A", 0))},
           {"PinGroup.b", entry(group("b", "B", 1))},
           {"PinGroup.c", entry(group("c", "C", 2))},
           {"PinGroup.default", QJsonObject{{"d", now - 50}}}});
    QCOMPARE(groups().groups().size(), 3);
    ConfStorage *store = ConfStorage::instance();
    store->mChanged = false;
    groups().setGroupRange({"b", "a"});
    QCOMPARE(groups().getGroupByID("b")->index(), 0);
    QCOMPARE(groups().getGroupByID("a")->index(), 1);
    QCOMPARE(groups().getGroupByID("c")->index(), 3);
    QVERIFY(store->mChanged);
    const QJsonObject saved = store->dumpConf(ConfStorage::DumpLocal);
    QCOMPARE(saved.value("PinGroup.b").toObject().value("v").toObject().value("index").toInt(), 0);
    QCOMPARE(saved.value("PinGroup.a").toObject().value("v").toObject().value("index").toInt(), 1);
    QCOMPARE(saved.value("PinGroup.c").toObject().value("v").toObject().value("index").toInt(), 3);
    store->mChanged = false;
    groups().setGroupRange({"b", "a"});
    QVERIFY(!store->mChanged);
}

void TestPinGroups::nonHexColourIsATransparentDot()
{
    start({{"PinGroup.z", entry(group("z", "Z", 1, "zz"))}});
    PinGroup *z = groups().getGroupByID("z");
    QVERIFY(z->color().isValid());
    QCOMPARE(z->color().rgba(), 0u);
    const QList<QAction *> actions = groups().genActions(this);
    QAction *action = actions.last();
    QVERIFY(!action->icon().isNull());
    QCOMPARE(iconImage(action->icon()), iconImage(ColorDotMenuIcon(QColor::fromRgba(0), false)));
    qDeleteAll(actions);
}

void TestPinGroups::unknownStoredCurrentFallsBackToDefault()
{
    start({{"PinGroup.Config.CurrentID", entry("x")}});
    QCOMPARE(groups().currentGroup()->id(), QStringLiteral("default"));
    QCOMPARE(groups().currentId(), QStringLiteral("default"));
}

void TestPinGroups::recordWithoutIdOrNameIsIgnored()
{
    // Taken, such a record would replace the group now and be refused at
    // the next start: the group keeps what it had.
    start({{"PinGroup.default", entry(QJsonObject{{"name", "Renamed"}})},
           {"PinGroup.a", entry(group("a", "A", 1))},
           {"PinGroup.nameless", entry(QJsonObject{{"id", "nameless"}})}});
    ConfStorage *store = ConfStorage::instance();
    QCOMPARE(store->get<QJsonObject>("PinGroup.default").value("id").toString(), QStringLiteral("default"));
    QCOMPARE(groups().groups().size(), 2);
    QVERIFY(!store->mConfMetas.contains("PinGroup.nameless"));
    QVERIFY(!store->dumpConf(ConfStorage::DumpLocal).contains("PinGroup.nameless"));
}

void TestPinGroups::actionTextAndCurrentMarks()
{
    start({{"PinGroup.r", entry(group("r", "Red", 1, "fffa030f"))}});
    PinGroup *red = groups().getGroupByID("r");
    red->onScreenCount = 3;
    red->totalCount = 12;
    QCOMPARE(red->actionText(), QStringLiteral("Red\t   3/12"));

    // The current group without a colour: a checked entry.
    QList<QAction *> actions = groups().genActions(this);
    QVERIFY(actions.first()->isCheckable() && actions.first()->isChecked());
    QVERIFY(!actions.last()->isCheckable());
    QCOMPARE(iconImage(actions.last()->icon()), iconImage(ColorDotMenuIcon(QColor(250, 3, 15), false)));
    qDeleteAll(actions);

    // The current group with a colour: the ringed dot, not checkable.
    manager()->switchGroup("r");
    actions = groups().genActions(this);
    QVERIFY(!actions.last()->isCheckable());
    QCOMPARE(iconImage(actions.last()->icon()), iconImage(ColorDotMenuIcon(QColor(250, 3, 15), true)));
    QVERIFY(!actions.first()->isChecked());
    qDeleteAll(actions);
}

void TestPinGroups::groupsStayOutOfExport()
{
    start();
    ConfStorage::instance()->createDynamicConf("PinGroup.e", group("e", "E"), nullptr);
    manager()->switchGroup("e");
    const QJsonObject exported = ConfStorage::instance()->dumpConf(ConfStorage::DumpExport);
    const QJsonObject synced = ConfStorage::instance()->dumpConf(ConfStorage::DumpSync);
    for (const QString &key : {QStringLiteral("PinGroup.e"), QStringLiteral("PinGroup.Config.CurrentID")}) {
        QVERIFY2(!exported.contains(key), qPrintable(key));
        QVERIFY2(!synced.contains(key), qPrintable(key));
    }
    QVERIFY(ConfStorage::instance()->dumpConf(ConfStorage::DumpLocal).contains("PinGroup.e"));
}

void TestPinGroups::currentColourFollowsTheGroup()
{
    start({{"PinGroup.g", entry(group("g", "G", 1, "ff72cc57"))}});
    manager()->refreshPinGroupColor();
    QCOMPARE(gSet.accentColor, QColor(0x33, 0x88, 0xff));
    manager()->switchGroup("g");
    QCOMPARE(gSet.accentColor, QColor(114, 204, 87));
    gSet.appearanceThemeColor = QColor(1, 2, 3);
    manager()->refreshPinGroupColor();
    QCOMPARE(gSet.accentColor, QColor(114, 204, 87));
    manager()->switchGroup("default");
    QCOMPARE(gSet.accentColor, QColor(1, 2, 3));
}

void TestPinGroups::switchingClosesAndReopensWithoutHistory()
{
    start();
    ConfStorage::instance()->createDynamicConf("PinGroup.b", group("b", "B"), nullptr);
    const int p1 = makePin({100, 100}, qRgb(10, 0, 0))->dataItem().ID();
    const int p2 = makePin({300, 100}, qRgb(20, 0, 0))->dataItem().ID();
    manager()->switchGroup("b");
    QCOMPARE(manager()->pinWindows().size(), 0);
    QCOMPARE(scalar("SELECT COUNT(*) FROM PinItem WHERE pinOnScreen = 0"), 0);
    const int p3 = makePin({100, 300}, qRgb(30, 0, 0))->dataItem().ID();
    manager()->switchGroup("default");
    QList<int> open;
    for (PinWindow *pin : manager()->pinWindows())
        open << pin->dataItem().ID();
    std::sort(open.begin(), open.end());
    QCOMPARE(open, QList<int>({p1, p2}));
    QCOMPARE(scalar(QStringLiteral("SELECT pinOnScreen FROM PinItem WHERE id = %1").arg(p3)), 1);
    QCOMPARE(scalar("SELECT COUNT(*) FROM PinItem WHERE pinOnScreen = 0"), 0);
}

void TestPinGroups::switchingWhileHiddenShowsFirst()
{
    start();
    ConfStorage::instance()->createDynamicConf("PinGroup.b", group("b", "B"), nullptr);
    makePin({100, 100}, qRgb(10, 0, 0));
    manager()->hideAllPinWindow(true, {});
    QVERIFY(manager()->isHideAllPinWindow());
    manager()->switchGroup("b");
    QVERIFY(!manager()->isHideAllPinWindow());
    manager()->switchGroup("default");
    QCOMPARE(manager()->pinWindows().size(), 1);
    QVERIFY(manager()->pinWindows().first()->isVisible());
}

void TestPinGroups::removingCurrentWithTargetOpensMovedPins()
{
    start();
    ConfStorage::instance()->createDynamicConf("PinGroup.b", group("b", "B"), nullptr);
    manager()->switchGroup("b");
    const int moved = makePin({100, 100}, qRgb(10, 0, 0))->dataItem().ID();
    manager()->removeGroup("b", "default");
    QCOMPARE(groups().currentGroup()->id(), QStringLiteral("default"));
    QVERIFY(!groups().getGroupByID("b"));
    QVERIFY(manager()->findPinWindowByID(moved));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PinItem WHERE \"group\" = 'b'")), 0);
}

void TestPinGroups::removingWithoutTargetDeletesRowsAndFiles()
{
    start();
    ConfStorage::instance()->createDynamicConf("PinGroup.b", group("b", "B"), nullptr);
    manager()->switchGroup("b");
    PinWindowPixmap *closed = makePin({100, 100}, qRgb(10, 0, 0));
    makePin({300, 100}, qRgb(20, 0, 0));
    closed->closePinNoConfirm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    manager()->switchGroup("default");
    const int filesBefore = int(QDir(getAppDataPath(DataDir)).entryList(QDir::Files).size());
    QVERIFY(filesBefore > 1);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PinItem WHERE \"group\" = 'b'")), 2);
    manager()->removeGroup("b", QString());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PinItem WHERE \"group\" = 'b'")), 0);
    const QStringList left = QDir(getAppDataPath(DataDir)).entryList(QDir::Files).filter(QRegularExpression("^(?!PinWindowd\\.sqlite)"));
    QVERIFY2(left.isEmpty(), qPrintable(left.join(',')));
    QVERIFY(!groups().getGroupByID("b"));
}

void TestPinGroups::removingWithUnknownTargetKeepsRowsReachable()
{
    start();
    ConfStorage::instance()->createDynamicConf("PinGroup.b", group("b", "B"), nullptr);
    manager()->switchGroup("b");
    const int id = makePin({100, 100}, qRgb(10, 0, 0))->dataItem().ID();
    manager()->switchGroup("default");
    manager()->removeGroup("b", "gone");
    // The rows would otherwise stay under "b", which no group has any more.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PinItem WHERE \"group\" = 'b'")), 0);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PinItem WHERE \"group\" = 'default'")), 1);
    QVERIFY(manager()->findPinWindowByID(id));
}

void TestPinGroups::removedElsewhereFallsBackToDefault()
{
    start();
    ConfStorage::instance()->createDynamicConf("PinGroup.b", group("b", "B"), nullptr);
    manager()->switchGroup("b");
    const int id = makePin({100, 100}, qRgb(10, 0, 0))->dataItem().ID();
    // An import or a sync removes the current group's key.
    ConfStorage::instance()->removeDynamicConf("PinGroup.b");
    QVERIFY(groups().currentGroup());
    QCOMPARE(groups().currentGroup()->id(), QStringLiteral("default"));
    QCOMPARE(PinWindowManager::currentGroupId(), QStringLiteral("default"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PinItem WHERE \"group\" = 'b'")), 0);
    QVERIFY(manager()->findPinWindowByID(id));
    QCOMPARE(groups().genActions(this).size(), 1);
}

void TestPinGroups::movingAnOpenPinAwayClosesIt()
{
    start();
    ConfStorage::instance()->createDynamicConf("PinGroup.b", group("b", "B"), nullptr);
    const int id = makePin({100, 100}, qRgb(10, 0, 0))->dataItem().ID();
    manager()->movePinToGroup(id, "b");
    QVERIFY(!manager()->findPinWindowByID(id));
    QCOMPARE(scalar(QStringLiteral("SELECT pinOnScreen FROM PinItem WHERE id = %1").arg(id)), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PinItem WHERE \"group\" = 'b'")), 1);
    manager()->switchGroup("b");
    QVERIFY(manager()->findPinWindowByID(id));
}

void TestPinGroups::countsComeFromTheStore()
{
    start();
    ConfStorage::instance()->createDynamicConf("PinGroup.b", group("b", "B"), nullptr);
    for (int i = 0; i < 5; ++i) {
        PinDataItem row;
        row.setType(QStringLiteral("Image"));
        row.setDevice(QStringLiteral("host"));
        row.setPos(QPoint(1, 2));
        row.setSaveBasename(QStringLiteral("row%1").arg(i));
        row.setPinOnScreen(i < 2);
        row.setGroup(QStringLiteral("b"));
        row.create();
    }
    manager()->statisticsGroup();
    PinGroup *b = groups().getGroupByID("b");
    QCOMPARE(b->totalCount, 5);
    QCOMPARE(b->onScreenCount, 2);
    QCOMPARE(groups().getGroupByID("default")->totalCount, 0);
}

void TestPinGroups::moveMenuDisablesTheCurrentGroup()
{
    start();
    ConfStorage::instance()->createDynamicConf("PinGroup.b", group("b", "B"), nullptr);
    PinWindowPixmap *pin = makePin({100, 100}, qRgb(10, 0, 0));
    const int id = pin->dataItem().ID();
    QMenu menu;
    manager()->fillMoveToGroupMenu(&menu, pin);
    QMenu *groupsMenu = menu.actions().first()->menu();
    QVERIFY(groupsMenu);
    const QList<QAction *> entries = groupsMenu->actions();
    QCOMPARE(entries.size(), 4);   // two groups, a separator, "Move to new group"
    QVERIFY(!entries[0]->isEnabled());
    QVERIFY(entries[1]->isEnabled());
    QCOMPARE(entries[3]->text(), QStringLiteral("Move to new group"));
    entries[1]->trigger();
    QVERIFY(!manager()->findPinWindowByID(id));
    QCOMPARE(scalar(QStringLiteral("SELECT \"group\" = 'b' FROM PinItem WHERE id = %1").arg(id)), 1);
}

void TestPinGroups::createDialogRefusesEmptyAndDuplicateNames()
{
    start();
    PinGroupCreateDialog dialog(nullptr, true);
    dialog.show();
    QVERIFY(!dialog.createButton()->isEnabled());
    QTest::keyClick(dialog.nameEdit(), Qt::Key_Return);
    QCOMPARE(dialog.errorLabel()->text(), QStringLiteral("Group name can't be empty"));
    QCOMPARE(dialog.errorLabel()->property("ErrorLabel").toString(), QStringLiteral("1"));
    QTest::keyClicks(dialog.nameEdit(), QCoreApplication::translate("QObject", "Default Group"));
    QVERIFY(dialog.errorLabel()->text().isEmpty());
    QVERIFY(dialog.createButton()->isEnabled());
    dialog.createButton()->click();
    QCOMPARE(dialog.errorLabel()->text(), QStringLiteral("Group name already exists"));
    QCOMPARE(groups().groups().size(), 1);
    // Letter case makes another name.
    dialog.nameEdit()->setText(QStringLiteral("default group"));
    dialog.createButton()->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(groups().groups().size(), 2);
    QVERIFY(!groups().getGroupByID(dialog.newGroupId())->color().isValid());
}

void TestPinGroups::createDialogKeepsBlanksAndSwitches()
{
    start();
    makePin({100, 100}, qRgb(10, 0, 0));
    answerCreateDialog([](PinGroupCreateDialog *dialog) {
        dialog->nameEdit()->setText(QStringLiteral("  "));
        dialog->colorBox()->setChecked(true);
        dialog->colorButton()->setColor(QColor(114, 204, 87));
        dialog->switchBox()->setChecked(true);
        dialog->createButton()->click();
    });
    QString id;
    QCOMPARE(PinGroupCreateDialog::popUp(nullptr, &id), 1);
    PinGroup *created = groups().getGroupByID(id);
    QVERIFY(created);
    QCOMPARE(created->name(), QStringLiteral("  "));
    QCOMPARE(created->color(), QColor(114, 204, 87));
    QCOMPARE(groups().currentGroup(), created);
    QCOMPARE(manager()->pinWindows().size(), 0);
    bool hex = false;
    id.toLongLong(&hex, 16);
    QVERIFY(hex);
}

void TestPinGroups::secondPopUpRejectsTheFirst()
{
    start();
    int firstResult = -1;
    QString firstId = QStringLiteral("unset");
    answerCreateDialog([&](PinGroupCreateDialog *) {
        answerCreateDialog([](PinGroupCreateDialog *second) {
            second->nameEdit()->setText(QStringLiteral("Second"));
            second->createButton()->click();
        });
        QString secondId;
        QCOMPARE(PinGroupCreateDialog::popUp(nullptr, &secondId), 1);
        QVERIFY(!secondId.isEmpty());
    });
    firstResult = PinGroupCreateDialog::popUp(nullptr, &firstId);
    QCOMPARE(firstResult, 0);
    QVERIFY(firstId.isEmpty());
    QVERIFY(groups().getGroupByName(QStringLiteral("Second")));
}

PIN_TEST_MAIN(TestPinGroups)
#include "test_pingroups.moc"
