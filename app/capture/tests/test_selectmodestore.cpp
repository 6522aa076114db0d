// The stored default select mode, and how the element finder's start
// results become the selection item's operation outcomes.
#include "finderoutcome.h"
#include "selectmodestore.h"
#include "trigergraphicrectselectitem.h"
#include "zorlocalstorage.h"
#include "zortesttime.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ZorMultiScreenShot;

class TestSelectModeStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void load_data();
    void load();
    void save_data();
    void save();
    void finderOutcome_data();
    void finderOutcome();

private:
    std::unique_ptr<QTemporaryDir> mStore;
    QString mFile;
};

void TestSelectModeStore::initTestCase()
{
    mStore = std::make_unique<QTemporaryDir>();
    mFile = QDir(mStore->path()).filePath(QStringLiteral("LocalStorage.data"));
    LocalStorage.init(mFile);
}

void TestSelectModeStore::init()
{
    LocalStorage.remove(QStringLiteral("Screenshot.SelectMode"));
    LocalStorage.remove(QStringLiteral("Screenshot.FreeSelectMode"));
}

void TestSelectModeStore::load_data()
{
    QTest::addColumn<QVariant>("selectMode");
    QTest::addColumn<QVariant>("freeSelectMode");
    QTest::addColumn<int>("expected");
    QTest::newRow("nothing stored") << QVariant() << QVariant() << int(SelectRect);
    QTest::newRow("older flag set") << QVariant() << QVariant(true) << int(SelectFree);
    QTest::newRow("older flag clear") << QVariant() << QVariant(false) << int(SelectRect);
    QTest::newRow("the name wins over the flag") << QVariant("polygon") << QVariant(true) << int(SelectPolygon);
    QTest::newRow("window") << QVariant("window") << QVariant() << int(SelectWindow);
    QTest::newRow("names are case-sensitive") << QVariant("Free") << QVariant(true) << int(SelectRect);
}

void TestSelectModeStore::load()
{
    QFETCH(QVariant, selectMode);
    QFETCH(QVariant, freeSelectMode);
    QFETCH(int, expected);
    if (selectMode.isValid())
        LocalStorage.set(QStringLiteral("Screenshot.SelectMode"), selectMode);
    if (freeSelectMode.isValid())
        LocalStorage.set(QStringLiteral("Screenshot.FreeSelectMode"), freeSelectMode);
    QCOMPARE(int(LoadDefaultSelectMode()), expected);
}

void TestSelectModeStore::save_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("free");
    QTest::newRow("free-hand") << int(SelectFree) << "free" << true;
    QTest::newRow("polygon") << int(SelectPolygon) << "polygon" << false;
    QTest::newRow("rectangle") << int(SelectRect) << "rect" << false;
    QTest::newRow("window") << int(SelectWindow) << "window" << false;
}

void TestSelectModeStore::save()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(bool, free);
    LocalStorage.set(QStringLiteral("Screenshot.FreeSelectMode"), !free);
    SaveDefaultSelectMode(SelectMode(mode));
    QCOMPARE(int(LoadDefaultSelectMode()), mode);
    // Written through to the file by the store's own thread, soon.
    ZOR_TRY_COMPARE(QSettings(mFile, QSettings::IniFormat).value(QStringLiteral("Screenshot.SelectMode")).toString(), name);
    QSettings file(mFile, QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("Screenshot.FreeSelectMode")).toBool(), free);
}

void TestSelectModeStore::finderOutcome_data()
{
    QTest::addColumn<int>("finderResult");
    QTest::addColumn<int>("outcome");
    QTest::newRow("started: done") << int(FinderStarted) << int(TrigerGraphicRectSelectItem::OperationDone);
    QTest::newRow("superseded") << int(FinderSuperseded) << int(TrigerGraphicRectSelectItem::OperationSuperseded);
    QTest::newRow("item destroyed") << int(FinderItemDestroyed)
                                    << int(TrigerGraphicRectSelectItem::OperationItemDestroyed);
}

void TestSelectModeStore::finderOutcome()
{
    QFETCH(int, finderResult);
    QFETCH(int, outcome);
    QCOMPARE(operationOutcomeOfFinderStart(finderResult), outcome);
    // The numbers themselves are what callers and logs compare.
    QCOMPARE(operationOutcomeOfFinderStart(finderResult), QVector<int>({0, 2, 3}).at(finderResult));
}

QTEST_MAIN(TestSelectModeStore)
#include "test_selectmodestore.moc"
