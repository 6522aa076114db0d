#include "actionsbar.h"
#include "btnactiongroup.h"
#include "btnactioninfo.h"
#include "confstorage.h"
#include "floatpanelbtnactiongroup.h"
#include "floatpanelhosts.h"
#include "zorflatbutton.h"
#include "zoriconbutton.h"
#include "zorstyletheme.h"

#include <QGridLayout>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <vector>

// Button groups: the selection rules, plain triggers, the "more" panel's
// grid and the shadow button's stored choice.
class TestBtnActionGroup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void radioClickOnChecked_data();
    void radioClickOnChecked();
    void radioSetSelectModeAgain();
    void noSelectTriggers();
    void moreEntriesFillRowsOfFive();
    void shadowChoiceIsStoredAndSurvivesRebuild();
    void withoutMoreAreaSecondAreaGetsNothing();
    void renderMorePanel_data();
    void renderMorePanel();
};

void TestBtnActionGroup::radioClickOnChecked_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("keepOne");
    QTest::addColumn<int>("checkedAfter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two, keep one: swaps") << 2 << true << 1 << QStringList{"un 0", "sel 1"};
    QTest::newRow("three, keep one: stays") << 3 << true << 0 << QStringList{};
    QTest::newRow("two, free: unchecks") << 2 << false << -1 << QStringList{"un 0"};
}

void TestBtnActionGroup::radioClickOnChecked()
{
    QFETCH(int, buttons);
    QFETCH(bool, keepOne);
    QFETCH(int, checkedAfter);
    QFETCH(QStringList, expected);
    QWidget host;
    BtnRadioGroup group(&host);
    group.keepOneSelected = keepOne;
    std::vector<QPushButton *> list;
    for (int i = 0; i < buttons; ++i) {
        list.push_back(new QPushButton(&host));
        group.addButton(list.back(), i);
    }
    list.at(0)->click();
    QCOMPARE(group.getSelectedMode(), QVariant(0));
    QStringList seen;
    connect(&group, &BtnRadioGroup::sigSelected, this,
            [&seen](const QVariant &v, QAbstractButton *, QAbstractButton *) { seen << "sel " + v.toString(); });
    connect(&group, &BtnRadioGroup::sigUnSelected, this,
            [&seen](const QVariant &v, QAbstractButton *, QAbstractButton *) { seen << "un " + v.toString(); });
    list.at(0)->click();
    QCOMPARE(seen, expected);
    QCOMPARE(group.getSelectedMode(), checkedAfter < 0 ? QVariant() : QVariant(checkedAfter));
}

void TestBtnActionGroup::radioSetSelectModeAgain()
{
    QWidget host;
    BtnRadioGroup group(&host);
    auto *a = new QPushButton(&host);
    auto *b = new QPushButton(&host);
    group.addButton(a, 2);
    group.addButton(b, 5);
    QList<QAbstractButton *> lasts;
    connect(&group, &BtnRadioGroup::sigSelected, this,
            [&lasts](const QVariant &, QAbstractButton *, QAbstractButton *last) { lasts << last; });
    group.setSelectMode(5);
    group.setSelectMode(5);
    group.setSelectMode(2);
    QCOMPARE(lasts, (QList<QAbstractButton *>{nullptr, nullptr, b}));
    QCOMPARE(group.getSelectedBtn(), a);
}

void TestBtnActionGroup::noSelectTriggers()
{
    BtnActionInfo pin(QChar(0xE617), "Pin to screen", 2, BtnActionInfo::FirstArea, 50);
    BtnActionInfo copy(QChar(0xE61E), "Copy", 1, BtnActionInfo::FirstArea, 10);
    QList<BtnActionInfo *> list{&pin, &copy};
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    auto *group = new BtnActionGroup(&list, &bar, BtnActionGroup::NoSelect, false);
    QCOMPARE(group->buttons().size(), 2);
    // By order byte: Copy first.
    QCOMPARE(BtnActionGroup::getBtnValue(group->buttons().at(0)), QVariant(1));
    QVariantList triggered;
    connect(group, &BtnActionGroup::sigTriggered, this,
            [&triggered](const QVariant &v, QAbstractButton *) { triggered << v; });
    group->buttons().at(1)->click();
    group->buttons().at(1)->click();
    QCOMPARE(triggered, (QVariantList{2, 2}));
    QVERIFY(!group->buttons().at(1)->isChecked());
    QVERIFY(!group->dotButton());
}

void TestBtnActionGroup::moreEntriesFillRowsOfFive()
{
    std::vector<std::unique_ptr<BtnActionInfo>> records;
    QList<BtnActionInfo *> list;
    for (int i = 0; i < 11; ++i) {
        records.push_back(std::make_unique<BtnActionInfo>(QChar(0xE600 + i), "More", i, BtnActionInfo::SecondArea,
                                                          static_cast<unsigned char>(i)));
        list.append(records.back().get());
    }
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    auto *group = new BtnActionGroup(&list, &bar, BtnActionGroup::NoSelect, true);
    QVERIFY(group->dotButton());
    QGridLayout *grid = group->morePanel()->grid();
    QCOMPARE(grid->count(), 11);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(10, &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(row, 2);
    QCOMPARE(column, 0);
    grid->getItemPosition(5, &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(row, 1);
}

void TestBtnActionGroup::shadowChoiceIsStoredAndSurvivesRebuild()
{
    BtnActionInfoWithConf first(QStringLiteral("Test.Group.First"), QChar(0xE600), "First", 1,
                                BtnActionInfo::FirstArea, 1);
    BtnActionInfoWithConf save(QStringLiteral("Test.Group.Save"), QChar(0xE647), "Save", 7,
                               BtnActionInfo::SecondArea, 1);
    BtnActionInfoWithConf print(QStringLiteral("Test.Group.Print"), QChar(0xE666), "Print", 13,
                                BtnActionInfo::SecondArea, 2);
    for (BtnActionInfoWithConf *info : {&first, &save, &print})
        info->initConf();
    QList<BtnActionInfo *> list{&first, &save, &print};
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    auto *group = new BtnActionGroup(&list, &bar, BtnActionGroup::SingleSelect, true);
    QVERIFY(group->shadowButton());
    // The first panel button is the shadow target until another is used.
    QCOMPARE(save.flags & BtnActionInfo::ShadowFlag, BtnActionInfo::ShadowFlag);
    QAbstractButton *printButton = group->buttons().at(2);
    QCOMPARE(BtnActionGroup::getBtnValue(printButton), QVariant(13));
    printButton->click();
    QVERIFY(printButton->isChecked());
    QVERIFY(group->shadowButton()->isChecked());
    QCOMPARE(ConfStorage::instance()->get<int>(print.confKey), 0x10202);
    QCOMPARE(ConfStorage::instance()->get<int>(save.confKey), 0x0201);
    QCOMPARE(group->getSecondAreaShadowInfo(), &print);
    // Clicking the shadow button unchecks its target through the rules.
    group->shadowButton()->click();
    QVERIFY(!printButton->isChecked());
    group->onRefreshActionBar();
    QCOMPARE(group->buttons().size(), 3);
    QCOMPARE(group->getSecondAreaShadowInfo(), &print);
    QCOMPARE(group->shadowButton()->property("TargetBtn").value<QObject *>(), group->buttons().at(2));
}

void TestBtnActionGroup::withoutMoreAreaSecondAreaGetsNothing()
{
    BtnActionInfo first(QChar(0xE600), "First", 1, BtnActionInfo::FirstArea, 1);
    BtnActionInfo second(QChar(0xE601), "Second", 2, BtnActionInfo::SecondArea, 1);
    BtnActionInfo hidden(QChar(0xE602), "Hidden", 3, BtnActionInfo::HideArea, 1);
    QList<BtnActionInfo *> list{&first, &second, &hidden};
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    auto *group = new BtnActionGroup(&list, &bar, BtnActionGroup::SingleSelect, false);
    QCOMPARE(group->buttons().size(), 1);
    QVERIFY(!group->dotButton());
    QVERIFY(!group->shadowButton());
}

void TestBtnActionGroup::renderMorePanel_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("light") << int(ZorStyleTheme::Light);
    QTest::newRow("dark") << int(ZorStyleTheme::Dark);
}

// Eleven entries in the "more" panel: rows of five and "Adjust" below.
void TestBtnActionGroup::renderMorePanel()
{
    QFETCH(int, mode);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    std::vector<std::unique_ptr<BtnActionInfo>> records;
    QList<BtnActionInfo *> list;
    for (int i = 0; i < 11; ++i) {
        records.push_back(std::make_unique<BtnActionInfo>(QChar(0xE600 + 3 * i), "More", i, BtnActionInfo::SecondArea,
                                                          static_cast<unsigned char>(i)));
        list.append(records.back().get());
    }
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    auto *group = new BtnActionGroup(&list, &bar, BtnActionGroup::NoSelect, true);
    FloatPanelBtnActionGroup *panel = group->morePanel();
    panel->updateQSS();
    panel->adjustSize();
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QCoreApplication::processEvents();
    const QImage image = panel->grab().toImage();
    QVERIFY(panel->editButton()->isVisible());
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        const QString name = mode == ZorStyleTheme::Light ? QStringLiteral("light") : QStringLiteral("dark");
        QVERIFY(image.save(dir + QStringLiteral("/annotation-toolbar-more-panel-%1.png").arg(name)));
    }
}

QTEST_MAIN(TestBtnActionGroup)
#include "test_btnactiongroup.moc"
