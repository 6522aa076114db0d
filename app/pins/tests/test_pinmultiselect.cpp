// Selecting several pins on the offscreen platform (one 800 by 600 screen):
// the release rule, the marks, the joint drag and steps, lock, save, the
// confirmations of close all and destroy all, the menu and arranging real
// pin windows.
#include "confstorage.h"
#include "pingraphicview.h"
#include "pinhooks.h"
#include "pintesthome.h"
#include "pintestinput.h"
#include "pinwindowmanager.h"
#include "pinwindowpixmap.h"
#include "scaleopacityindicateitem.h"
#include "selectedgraphicsitem.h"
#include "zorfileutils.h"
#include "zormsgbox.h"
#include "zorsettings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

QPixmap picture(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed) % 256, (y * 5) % 256, (x + y + seed) % 256));
    return QPixmap::fromImage(image);
}

void click(PinWindowPixmap *pin, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint at = pin->getContentRect().center();
    sendMouse(pin, QEvent::MouseButtonPress, at, button, button, modifiers);
    sendMouse(pin, QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
}

void drag(PinWindowPixmap *pin, const QPoint &offset)
{
    const QPoint from = pin->getContentRect().center();
    const QPoint to = from + offset;
    sendMouse(pin, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(pin, QEvent::MouseMove, from + offset / 2, Qt::NoButton, Qt::LeftButton);
    sendMouse(pin, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(pin, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

int indicatorsIn(PinWindowPixmap *pin)
{
    int n = 0;
    for (QGraphicsItem *item : pin->view()->scene()->items()) {
        if (dynamic_cast<SelectedGraphicsItem *>(item))
            ++n;
    }
    return n;
}

} // namespace

class TestPinMultiSelect : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void releaseRule_data();
    void releaseRule();
    void toggleTwiceLeavesNothing();
    void destroyedPinLeaves();
    void indicatorStaysOutOfExport();
    void jointDragMovesTheOthersExactly();
    void releaseRescalesOnlyBeyondTolerance_data();
    void releaseRescalesOnlyBeyondTolerance();
    void wheelAndOpacityPassOn();
    void lockPassesOn();
    void saveAllCountsSuccesses();
    void routeHandsOutEachPinsPicture();
    void closeAllOutsidePinIsRefused();
    void dontAskAgainRules_data();
    void dontAskAgainRules();
    void menuNeedsTwoPins();
    void alignAndDistributeMoveRealPins();
    void hiddenPinIsNotUnderThePoint();
    void hideOthersKeepsTheSelection();

private:
    PinWindowPixmap *makePin(const QPoint &at, int seed, const QSize &size = QSize(160, 100));
    void answerNextBox(bool yes, bool tick);
    PinMutilSelect &selection() { return PinWindowManager::manager()->mutilSelect(); }
    int m_boxes = 0;
};

void TestPinMultiSelect::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    ConfStorage::instance()->mLocalSaveFile = QDir(getAppDataPath(TempDir)).filePath(QStringLiteral("ms.json"));
}

void TestPinMultiSelect::init()
{
    const ZorSettingsRecord defaults;
    gSet.mouseMultiSelect = defaults.mouseMultiSelect;
    gSet.pinPosition = 0;
    gSet.pinActionOnRepeatPin = 3;
    gSet.pinLockType = 15;
    gSet.pinMouseWheelScaleMode = 1;
    gSet.pinShowLockTips = false;
    m_boxes = 0;
    for (const char *key : {PinMutilSelect::kCloseConfirmKey, PinMutilSelect::kDestoryConfirmKey,
                            PinMutilSelect::kNegativeSpacingKey})
        LocalStorage.remove(QString::fromLatin1(key));
    PinWindowRoute::registerInstance(new PinWindowManager);
}

void TestPinMultiSelect::cleanup()
{
    PinWindowMenu::setMenuRunnerForTests({});
    PinMutilSelect::setFolderAskerForTests({});
    clearPinTestStore();
}

PinWindowPixmap *TestPinMultiSelect::makePin(const QPoint &at, int seed, const QSize &size)
{
    auto *pin = PinWindowPixmap::fromQPixmap(picture(size.width(), size.height(), seed), &at);
    PinWindowManager::manager()->registerPinWindow(pin, true);
    pin->show();
    return pin;
}

void TestPinMultiSelect::answerNextBox(bool yes, bool tick)
{
    answerNextMsgBox(this, yes, tick, &m_boxes);
}

void TestPinMultiSelect::releaseRule_data()
{
    QTest::addColumn<int>("multiSelect");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("onSelected");
    QTest::addColumn<int>("left");
    const int ctrlLeft = 0x4000001;
    QTest::newRow("left click on a selected pin clears") << ctrlLeft << "click" << true << 0;
    QTest::newRow("left click on another pin clears") << ctrlLeft << "click" << false << 0;
    QTest::newRow("left drag of a selected pin keeps") << ctrlLeft << "drag" << true << 2;
    QTest::newRow("right click on a selected pin keeps") << ctrlLeft << "right" << true << 2;
    QTest::newRow("right click on another pin clears") << ctrlLeft << "right" << false << 0;
    QTest::newRow("no modifier bound: nothing clears") << 0x1 << "right" << false << 2;
}

void TestPinMultiSelect::releaseRule()
{
    QFETCH(int, multiSelect);
    QFETCH(QString, gesture);
    QFETCH(bool, onSelected);
    QFETCH(int, left);
    PinWindowMenu::setMenuRunnerForTests([](QMenu *, const QPoint &) { return nullptr; });
    PinWindowPixmap *a = makePin({50, 50}, 1);
    PinWindowPixmap *b = makePin({300, 50}, 2);
    PinWindowPixmap *outside = makePin({50, 300}, 3);
    click(a, Qt::LeftButton, Qt::ControlModifier);
    click(b, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(selection().count(), 2);
    gSet.mouseMultiSelect = multiSelect;
    PinWindowPixmap *target = onSelected ? a : outside;
    if (gesture == QLatin1String("click"))
        click(target, Qt::LeftButton);
    else if (gesture == QLatin1String("right"))
        click(target, Qt::RightButton);
    else
        drag(target, QPoint(40, 10));
    QCOMPARE(selection().count(), left);
}

void TestPinMultiSelect::toggleTwiceLeavesNothing()
{
    PinWindowPixmap *a = makePin({50, 50}, 1);
    selection().togglePinWindow(a);
    QVERIFY(selection().isContains(a));
    QCOMPARE(indicatorsIn(a), 1);
    SelectedGraphicsItem *mark = selection().indicatorOf(a);
    QVERIFY(mark->isSelected() && mark->isVisible());
    QCOMPARE(mark->triangleSize(), 40.0);
    QCOMPARE(mark->zValue(), 262144.0);
    QCOMPARE(mark->boundingRect().size(), QSizeF(40, 40));
    selection().togglePinWindow(a);
    QCOMPARE(selection().count(), 0);
    QCOMPARE(indicatorsIn(a), 0);
    selection().togglePinWindow(nullptr);
    QCOMPARE(selection().count(), 0);
}

void TestPinMultiSelect::destroyedPinLeaves()
{
    PinWindowPixmap *a = makePin({50, 50}, 1);
    PinWindowPixmap *b = makePin({300, 50}, 2);
    PinWindowPixmap *c = makePin({50, 300}, 3);
    for (PinWindowPixmap *pin : {a, b, c})
        selection().togglePinWindow(pin);
    b->destoryPinNoConfirm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(selection().count(), 2);
    QCOMPARE(selection().selectedWindows(), QList<PinWindow *>({a, c}));
}

void TestPinMultiSelect::indicatorStaysOutOfExport()
{
    PinWindowPixmap *a = makePin({50, 50}, 1);
    const QImage before = a->getExportPixmap(false).toImage();
    selection().togglePinWindow(a);
    const QImage after = a->getExportPixmap(false).toImage();
    QCOMPARE(after, before);
    // On screen the corner shows the theme colour.
    const QImage shown = a->view()->viewport()->grab().toImage();
    QCOMPARE(QColor(shown.pixel(shown.width() - 2, 1)), gSet.appearanceThemeColor);
}

void TestPinMultiSelect::jointDragMovesTheOthersExactly()
{
    PinWindowPixmap *a = makePin({50, 50}, 1);
    PinWindowPixmap *b = makePin({300, 50}, 2);
    PinWindowPixmap *c = makePin({50, 300}, 3);
    selection().togglePinWindow(a);
    selection().togglePinWindow(b);
    selection().togglePinWindow(c);
    const QPoint aBefore = a->pos();
    const QPoint bBefore = b->pos();
    const QPoint cBefore = c->pos();
    drag(a, QPoint(30, 20));
    QCOMPARE(a->pos(), aBefore + QPoint(30, 20));
    QCOMPARE(b->pos(), bBefore + QPoint(30, 20));
    QCOMPARE(c->pos(), cBefore + QPoint(30, 20));
    QVERIFY(!selection().isDragging());
    QCOMPARE(selection().count(), 3);
}

void TestPinMultiSelect::releaseRescalesOnlyBeyondTolerance_data()
{
    QTest::addColumn<double>("recorded");
    QTest::addColumn<double>("factor");
    QTest::newRow("within 0.01: unchanged") << 1.005 << 1.0;
    QTest::newRow("from ratio 1.5 to 1") << 1.5 << std::pow(0.6, 0.5);
}

void TestPinMultiSelect::releaseRescalesOnlyBeyondTolerance()
{
    QFETCH(double, recorded);
    QFETCH(double, factor);
    PinWindowPixmap *a = makePin({50, 50}, 1);
    PinWindowPixmap *b = makePin({300, 50}, 2);
    selection().togglePinWindow(a);
    selection().togglePinWindow(b);
    b->setPixelRatioAfterMultiSelectMove(recorded);
    const double before = b->scaleValue();
    drag(a, QPoint(10, 10));
    QVERIFY(qAbs(b->scaleValue() - before * factor) < 1e-9);
    QCOMPARE(b->pixelRatio(), factor == 1.0 ? recorded : 1.0);
}

void TestPinMultiSelect::wheelAndOpacityPassOn()
{
    PinWindowPixmap *a = makePin({50, 50}, 1);
    PinWindowPixmap *b = makePin({300, 50}, 2);
    selection().togglePinWindow(a);
    selection().togglePinWindow(b);
    b->setScaleValue(0.5, false);
    const QPoint aTopLeft = a->getContentRect().topLeft();
    selection().syncScale(a, 0.1, 3);
    QCOMPARE(b->scaleValue(), 0.6);
    QCOMPARE(a->scaleValue(), 1.0);   // the sender has acted on itself
    a->addOpacity(-0.2);
    QCOMPARE(a->windowOpacityValue(), 0.8);
    QCOMPARE(b->windowOpacityValue(), 0.8);
    QCOMPARE(a->getContentRect().topLeft(), aTopLeft);
    selection().syncResetScaleAndOpacity(a);
    QCOMPARE(b->scaleValue(), 1.0);
    QCOMPARE(b->windowOpacityValue(), 1.0);
}

void TestPinMultiSelect::lockPassesOn()
{
    PinWindowPixmap *a = makePin({50, 50}, 1);
    PinWindowPixmap *b = makePin({300, 50}, 2);
    PinWindowPixmap *outside = makePin({50, 300}, 3);
    selection().togglePinWindow(a);
    selection().togglePinWindow(b);
    a->setLocked(true);
    QVERIFY(a->isLocked() && b->isLocked());
    QVERIFY(!outside->isLocked());
}

void TestPinMultiSelect::saveAllCountsSuccesses()
{
    QTemporaryDir folder;
    PinWindowPixmap *a = makePin({50, 50}, 1);
    PinWindowPixmap *b = makePin({300, 50}, 2);
    PinWindowPixmap *c = makePin({50, 300}, 3);
    for (PinWindowPixmap *pin : {a, b, c})
        selection().togglePinWindow(pin);
    // Only the file name of the automatic-save template counts.
    gSet.saveAutoSave = QStringLiteral("/elsewhere/Pin.png");
    PinMutilSelect::setFolderAskerForTests([&] { return folder.path(); });
    // The second pin has no image to write: its save fails, the others go on.
    b->windowData().setRect(QString::fromLatin1(PinWindowBase::kSrcGeometry), QRect());
    QCOMPARE(selection().saveAllSelectedImages(), 2);
    QCOMPARE(a->indicator()->tipText(), QStringLiteral("Saved 2 images"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2);
    PinMutilSelect::setFolderAskerForTests([] { return QString(); });
    QCOMPARE(selection().saveAllSelectedImages(), 0);
}

// "Save all pins" of the commands reads each picture through the route.
void TestPinMultiSelect::routeHandsOutEachPinsPicture()
{
    PinWindowPixmap *a = makePin({50, 50}, 1, QSize(120, 80));
    const QImage expected = a->getExportPixmap(true).toImage();
    QVERIFY(!expected.isNull());
    QCOMPARE(PinWindowRoute::instance()->getExportPixmap(a).toImage(), expected);
    QVERIFY(PinWindowRoute::instance()->getExportPixmap(nullptr).isNull());
}

void TestPinMultiSelect::closeAllOutsidePinIsRefused()
{
    PinWindowPixmap *a = makePin({50, 50}, 1);
    PinWindowPixmap *b = makePin({300, 50}, 2);
    PinWindowPixmap *outside = makePin({50, 300}, 3);
    selection().togglePinWindow(a);
    QVERIFY(!selection().closeAllSelected(a));   // one pin is no joint selection
    selection().togglePinWindow(b);
    QVERIFY(!selection().closeAllSelected(outside));
    QVERIFY(!selection().destoryAllSelected(outside));
    QCOMPARE(m_boxes, 0);
    QCOMPARE(PinWindowManager::manager()->pinWindows().size(), 3);
}

void TestPinMultiSelect::dontAskAgainRules_data()
{
    QTest::addColumn<bool>("destroy");
    QTest::addColumn<bool>("storedAfterCancel");
    QTest::newRow("close all: ticked Cancel stores") << false << true;
    QTest::newRow("destroy all: ticked Cancel stores nothing") << true << false;
}

void TestPinMultiSelect::dontAskAgainRules()
{
    QFETCH(bool, destroy);
    QFETCH(bool, storedAfterCancel);
    PinWindowPixmap *a = makePin({50, 50}, 1);
    PinWindowPixmap *b = makePin({300, 50}, 2);
    selection().togglePinWindow(a);
    selection().togglePinWindow(b);
    auto all = [&] { return destroy ? selection().destoryAllSelected(a) : selection().closeAllSelected(a); };
    answerNextBox(false, true);
    QVERIFY(!all());
    QCOMPARE(m_boxes, 1);
    QCOMPARE(selection().count(), 2);
    const QString key = QString::fromLatin1(destroy ? PinMutilSelect::kDestoryConfirmKey
                                                    : PinMutilSelect::kCloseConfirmKey);
    QCOMPARE(LocalStorage.get(key, false).toBool(), storedAfterCancel);
    if (!storedAfterCancel)
        answerNextBox(true, false);
    QVERIFY(all());
    QCOMPARE(m_boxes, storedAfterCancel ? 1 : 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(selection().count(), 0);
    QCOMPARE(PinWindowManager::manager()->pinWindows().size(), 0);
}

void TestPinMultiSelect::menuNeedsTwoPins()
{
    PinWindowPixmap *a = makePin({50, 50}, 1);
    PinWindowPixmap *b = makePin({300, 50}, 2);
    QStringList entries;
    int runs = 0;
    PinWindowMenu::setMenuRunnerForTests([&](QMenu *menu, const QPoint &) -> QAction * {
        ++runs;
        for (QAction *action : menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return nullptr;
    });
    selection().togglePinWindow(a);
    selection().popupMutilSelectMenu(QPoint(60, 60), a);
    QCOMPARE(runs, 0);
    selection().togglePinWindow(b);
    selection().popupMutilSelectMenu(QPoint(60, 60), a);
    QCOMPARE(runs, 1);
    QCOMPARE(entries, QStringList({"Currently 2 pins selected", "-", "Displayed image Save As...", "-",
                                   "Hide Other Pins", "Alignment", "Move to group", "Lock", "Close", "Destroy"}));
}

void TestPinMultiSelect::alignAndDistributeMoveRealPins()
{
    PinWindowPixmap *a = makePin({50, 50}, 1, QSize(100, 60));
    PinWindowPixmap *b = makePin({250, 120}, 2, QSize(100, 40));
    PinWindowPixmap *c = makePin({420, 200}, 3, QSize(100, 80));
    for (PinWindowPixmap *pin : {a, b, c})
        selection().togglePinWindow(pin);
    const QRect aBefore = a->getContentRect();
    selection().applySelectedWindowsArrangement(a, ArrangeMode::AlignTop);
    QCOMPARE(a->getContentRect(), aBefore);
    QCOMPARE(b->getContentRect().top(), aBefore.top());
    QCOMPARE(c->getContentRect().top(), aBefore.top());
    selection().applySelectedWindowsArrangement(a, ArrangeMode::AlignRight);
    QCOMPARE(b->getContentRect().right(), aBefore.right());
    QCOMPARE(c->getContentRect().right(), aBefore.right());

    // Spread out again, then distribute: the middle one is centred.
    selection().applySelectedWindowsArrangement(a, ArrangeMode::AlignLeft);
    const QRect bRect = b->getContentRect();
    moveWindowToContentRect(b, QRect(QPoint(aBefore.left() + 150, bRect.top()), bRect.size()));
    moveWindowToContentRect(c, QRect(QPoint(aBefore.left() + 400, c->getContentRect().top()), c->getContentRect().size()));
    selection().applySelectedWindowsArrangement(a, ArrangeMode::DistributeHorizontal);
    const int gapLeft = b->getContentRect().left() - a->getContentRect().right();
    const int gapRight = c->getContentRect().left() - b->getContentRect().right();
    QVERIFY(qAbs(gapLeft - gapRight) <= 1);

    // Two pins only: a tip, nothing moves.
    selection().togglePinWindow(c);
    const QRect bAt = b->getContentRect();
    selection().applySelectedWindowsArrangement(a, ArrangeMode::DistributeVertical);
    QCOMPARE(b->getContentRect(), bAt);
    QCOMPARE(a->indicator()->tipText(), QStringLiteral("At least 3 selected pins"));
}

void TestPinMultiSelect::hiddenPinIsNotUnderThePoint()
{
    PinWindowPixmap *below = makePin({100, 100}, 1);
    PinWindowPixmap *above = makePin({110, 110}, 2);
    const QPoint shared = above->getContentRect().topLeft() + QPoint(5, 5);
    QVERIFY(below->geometry().contains(shared));
    above->setVisible(false);
    QCOMPARE(PinWindowManager::manager()->findPinWindowUnderPoint(shared), below);
    below->setVisible(false);
    QCOMPARE(PinWindowManager::manager()->findPinWindowUnderPoint(shared), nullptr);
}

void TestPinMultiSelect::hideOthersKeepsTheSelection()
{
    PinWindowPixmap *a = makePin({50, 50}, 1);
    PinWindowPixmap *b = makePin({300, 50}, 2);
    PinWindowPixmap *c = makePin({50, 300}, 3);
    PinWindowPixmap *other = makePin({300, 300}, 4);
    for (PinWindowPixmap *pin : {a, b, c})
        selection().togglePinWindow(pin);
    PinWindowManager *manager = PinWindowManager::manager();
    QVERIFY(manager->toggleHideOtherPins(b));
    QVERIFY(a->isVisible() && b->isVisible() && c->isVisible());
    QVERIFY(!other->isVisible());
    QVERIFY(!manager->toggleHideOtherPins(b));
    QVERIFY(other->isVisible());
}

PIN_TEST_MAIN(TestPinMultiSelect)
#include "test_pinmultiselect.moc"
