// The folder tree: the folder model and its checks, the filter, expansion and
// heading animations on their own clocks, naming, keys, and drag and drop.

#include "zw2foldertree.h"
#include "zw2foldertreeparts.h"
#include "zw2scrollbar.h"
#include "zw2singlerowinput.h"
#include "zw2themecontrol.h"
#include "zw2testsupport.h"
#include "zorbelicon.h"
#include "zorteststacklimit.h"
#include "zortesttime.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVariantAnimation>
#include <cmath>

using namespace ZorWidget2;
using Folder = ZorFolderTree::Folder;
Q_DECLARE_METATYPE(ZorFolderTree::Folder)

namespace {

Folder folder(const QString &id, const QString &parentId, const QString &name, bool expanded = false)
{
    Folder f;
    f.id = id;
    f.parentId = parentId;
    f.name = name;
    f.expanded = expanded;
    return f;
}

// Pictures (expanded), with Screens and Pins inside; Work; Archive holding 2024.
QVector<Folder> sampleFolders()
{
    return {folder("pictures", "", "Pictures", true), folder("screens", "pictures", "Screens"),
            folder("pins", "pictures", "Pins"),       folder("work", "", "Work"),
            folder("archive", "", "Archive"),         folder("2024", "archive", "2024")};
}

// The sample followed by top-level folders "f0", "f1", ...
QVector<Folder> sampleWithTopLevel(int extra)
{
    QVector<Folder> folders = sampleFolders();
    for (int i = 0; i < extra; ++i)
        folders << folder(QStringLiteral("f%1").arg(i), "", QStringLiteral("Folder %1").arg(i));
    return folders;
}

QStringList visibleIds(const ZorFolderTree &tree)
{
    QStringList ids;
    for (int i = 0; i < tree.rowCount(); ++i)
        ids << tree.rowFolderId(i);
    return ids;
}

void mouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void press(QWidget *widget, QPoint at)
{
    mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}

void dragTo(QWidget *widget, QPoint at)
{
    mouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}

void release(QWidget *widget, QPoint at)
{
    mouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

QPoint rowPoint(const ZorFolderTree &tree, const QString &id, double offset = 16)
{
    const QRectF row = tree.rowRect(tree.rowIndex(id));
    return QPoint(qRound(tree.width() / 2.0), qRound(row.top() + offset * tree.PixelRatio()));
}

// The folder's row, picked up and dragged to a point.
void startDrag(ZorFolderTree &tree, const QString &id, QPoint to)
{
    const QPoint from = rowPoint(tree, id);
    press(&tree, from);
    dragTo(&tree, from + QPoint(0, qRound(8 * tree.PixelRatio())));
    dragTo(&tree, to);
}

// Resizes a tree that is not shown and delivers the resize at once.
void setSize(QWidget *widget, int width, int height)
{
    const QSize old = widget->size();
    widget->resize(width, height);
    QResizeEvent event(widget->size(), old);
    QApplication::sendEvent(widget, &event);
}

void sendKey(QWidget *widget, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
}

} // namespace

class TestFolderTree : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void rejectedFolderSetKeepsState_data();
    void rejectedFolderSetKeepsState();
    void childBeforeParentAccepted();
    void newFolderSetClearsSelectionSilently();
    void addAndRenameChecks();
    void moveChecks();
    void moveIntoCollapsedFolderExpandsIt();
    void hierarchyLockAllowsOnlyReordering();
    void removingAncestorOfSelection();
    void filterShowsMatchesWithAncestors();
    void filterRestoresFlagsScrollAndSelection();
    void deepChainLoadsFiltersAndIsRemoved();
    void preferredSizes_data();
    void preferredSizes();
    void folderCollapseRunsOnItsClock();
    void headingCollapseShrinksAndRestores();
    void insertThenEscapeIsSilent();
    void emptyReturnKeepsNewFolderName();
    void renameOnlyWhenChanged();
    void insertDuringFilterPlacesAfterSavedSelection();
    void arrowKeys();
    void smallMovesStartNoDrag_data();
    void smallMovesStartNoDrag();
    void dropOnDeleteSquareRemovesSubtree();
    void dropTargets_data();
    void dropTargets();
    void dropAfterSiblingAboveKeepsOrder();
    void lockedDragOffersOnlyBeforeAndAfter();
    void clicksSelectAndToggle();
    void focusLossCommitsName();
    void externalModeLeavesScrollingToHost();
    void hiddenFolderExpandsWithoutAnimation();
};

void TestFolderTree::initTestCase()
{
    ZorbelIcon::Init();
    ThemeControl::instance()->setAnimationEnable(false);
}

void TestFolderTree::cleanup()
{
    ThemeControl::instance()->setAnimationEnable(false);
    ThemeControl::instance()->setUiScaleFactor(1);
}

void TestFolderTree::rejectedFolderSetKeepsState_data()
{
    QTest::addColumn<QVector<Folder>>("folders");
    QTest::addColumn<QString>("warning");
    const QString cycle = QStringLiteral("[ZorFolderTree::setFolders] Folder cycle detected");
    const QString invalid = QStringLiteral("[ZorFolderTree::setFolders] Invalid or duplicate folder");
    QTest::newRow("two-folder cycle") << QVector<Folder>{folder("a", "b", "A"), folder("b", "a", "B")} << cycle;
    QTest::newRow("own parent") << QVector<Folder>{folder("a", "", "A"), folder("b", "b", "B")} << cycle;
    QTest::newRow("cycle below a root")
        << QVector<Folder>{folder("r", "", "R"), folder("c", "r", "C"), folder("x", "z", "X"), folder("z", "x", "Z")}
        << cycle;
    QTest::newRow("empty id") << QVector<Folder>{folder("", "", "A")} << invalid;
    QTest::newRow("blank name") << QVector<Folder>{folder("a", "", "   ")} << invalid;
    QTest::newRow("repeated id") << QVector<Folder>{folder("a", "", "A"), folder("a", "", "B")} << invalid;
    QTest::newRow("missing parent") << QVector<Folder>{folder("a", "nowhere", "A")}
                                    << QStringLiteral("[ZorFolderTree::setFolders] Parent not found");
}

void TestFolderTree::rejectedFolderSetKeepsState()
{
    QFETCH(QVector<Folder>, folders);
    QFETCH(QString, warning);
    ZorFolderTree tree;
    QVERIFY(tree.setFolders(sampleFolders()));
    QVERIFY(tree.setSelectedFolder("pins"));
    tree.setSearchText("s");
    const QStringList rows = visibleIds(tree);
    QSignalSpy selected(&tree, &ZorFolderTree::sigFolderSelected);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QVERIFY(!tree.setFolders(folders));
    QCOMPARE(tree.childIds(QString()), QStringList({"pictures", "work", "archive"}));
    QCOMPARE(tree.selectedFolderId(), QStringLiteral("pins"));
    QCOMPARE(tree.searchText(), QStringLiteral("s"));
    QCOMPARE(visibleIds(tree), rows);
    QCOMPARE(selected.count(), 0);
}

void TestFolderTree::childBeforeParentAccepted()
{
    ZorFolderTree tree;
    QVERIFY(tree.setFolders({folder("b", "p", "  Second  "), folder("a", "p", "First"), folder("p", "", "Parent", true),
                             folder("c", "p", "Third")}));
    QCOMPARE(tree.childIds("p"), QStringList({"b", "a", "c"}));
    QCOMPARE(tree.folder("b").name, QStringLiteral("Second"));
    QCOMPARE(visibleIds(tree), QStringList({"p", "b", "a", "c"}));
    QCOMPARE(tree.rowGuides(1), QVector<bool>{true});
    QCOMPARE(tree.rowGuides(3), QVector<bool>{false});
    QVERIFY(tree.rowHasChildren(0));
    QCOMPARE(tree.sectionLabel()->count(), 4);
}

void TestFolderTree::newFolderSetClearsSelectionSilently()
{
    ZorFolderTree tree;
    QVERIFY(tree.setFolders(sampleFolders()));
    QVERIFY(tree.setSelectedFolder("work"));
    tree.setSearchText("pin");
    QSignalSpy selected(&tree, &ZorFolderTree::sigFolderSelected);
    QVERIFY(tree.setFolders({folder("x", "", "X"), folder("y", "", "Y")}));
    QVERIFY(tree.selectedFolderId().isEmpty());
    QVERIFY(tree.searchText().isEmpty());
    QCOMPARE(visibleIds(tree), QStringList({"x", "y"}));
    QCOMPARE(selected.count(), 0);
}

void TestFolderTree::addAndRenameChecks()
{
    ZorFolderTree tree;
    QVERIFY(tree.setFolders(sampleFolders()));
    QVERIFY(tree.addFolder(folder("new", "pictures", " Same "), "pins"));
    QCOMPARE(tree.childIds("pictures"), QStringList({"screens", "new", "pins"}));
    QVERIFY(tree.addFolder(folder("twin", "", "Same")));
    QCOMPARE(tree.childIds(QString()).last(), QStringLiteral("twin"));
    const QByteArray duplicate = "[ZorFolderTree::addFolder] Invalid or duplicate folder ID/name";
    QTest::ignoreMessage(QtWarningMsg, duplicate.constData());
    QVERIFY(!tree.addFolder(folder("work", "", "Again")));
    QTest::ignoreMessage(QtWarningMsg, duplicate.constData());
    QVERIFY(!tree.addFolder(folder("blank", "", " ")));
    const QByteArray target = "[ZorFolderTree::addFolder] Invalid parent or insertion target";
    QTest::ignoreMessage(QtWarningMsg, target.constData());
    QVERIFY(!tree.addFolder(folder("lost", "nowhere", "Lost")));
    QTest::ignoreMessage(QtWarningMsg, target.constData());
    QVERIFY(!tree.addFolder(folder("lost", "pictures", "Lost"), "work"));
    QTest::ignoreMessage(QtWarningMsg, "[ZorFolderTree::renameFolder] Invalid folder or name");
    QVERIFY(!tree.renameFolder("work", "  "));
    QVERIFY(tree.renameFolder("work", "  Office "));
    QCOMPARE(tree.folder("work").name, QStringLiteral("Office"));
    QCOMPARE(tree.sectionLabel()->count(), 8);
}

void TestFolderTree::moveChecks()
{
    ZorFolderTree tree;
    QVERIFY(tree.setFolders(sampleFolders()));
    const QByteArray relationship = "[ZorFolderTree::moveFolder] Invalid folder relationship";
    QTest::ignoreMessage(QtWarningMsg, relationship.constData());
    QVERIFY(!tree.moveFolder("archive", "2024"));
    QTest::ignoreMessage(QtWarningMsg, relationship.constData());
    QVERIFY(!tree.moveFolder("work", "work"));
    QTest::ignoreMessage(QtWarningMsg, relationship.constData());
    QVERIFY(!tree.moveFolder("ghost", ""));
    QTest::ignoreMessage(QtWarningMsg, "[ZorFolderTree::moveFolder] Invalid insertion target");
    QVERIFY(!tree.moveFolder("work", "pictures", "2024"));
    QCOMPARE(tree.childIds("archive"), QStringList({"2024"}));
    QVERIFY(tree.moveFolder("pins", "pictures", "pins"));
    QCOMPARE(tree.childIds("pictures"), QStringList({"screens", "pins"}));
    QVERIFY(tree.moveFolder("pins", "pictures", "screens"));
    QCOMPARE(tree.childIds("pictures"), QStringList({"pins", "screens"}));
    QVERIFY(tree.moveFolder("pictures", "archive", "2024"));
    QCOMPARE(tree.childIds("archive"), QStringList({"pictures", "2024"}));
    QCOMPARE(tree.folder("pictures").parentId, QStringLiteral("archive"));
    QVERIFY(tree.isDescendantOf("pins", "archive"));
    QVERIFY(!tree.isDescendantOf("archive", "archive"));
}

void TestFolderTree::moveIntoCollapsedFolderExpandsIt()
{
    ZorFolderTree tree;
    QVERIFY(tree.setFolders(sampleWithTopLevel(30)));
    setSize(&tree, 256, 200);
    QVERIFY(!tree.isFolderExpanded("f29"));
    QVERIFY(tree.moveFolder("work", "f29"));
    QVERIFY(tree.isFolderExpanded("f29"));
    const QRectF row = tree.rowRect(tree.rowIndex("work"));
    QVERIFY(row.top() >= 0);
    QCOMPARE(qRound(row.bottom()), tree.height());
}

void TestFolderTree::hierarchyLockAllowsOnlyReordering()
{
    ZorFolderTree tree;
    QVERIFY(tree.setFolders(sampleFolders()));
    tree.setHierarchyChangesAllowed(false);
    QVERIFY(tree.moveFolder("archive", "", "pictures"));
    QCOMPARE(tree.childIds(QString()), QStringList({"archive", "pictures", "work"}));
    QTest::ignoreMessage(QtWarningMsg, "[ZorFolderTree::moveFolder] Hierarchy changes are disabled");
    QVERIFY(!tree.moveFolder("work", "pictures"));
    QCOMPARE(tree.folder("work").parentId, QString());
}

void TestFolderTree::removingAncestorOfSelection()
{
    ZorFolderTree tree;
    QVERIFY(tree.setFolders(sampleFolders()));
    QVERIFY(tree.setSelectedFolder("pins"));
    QSignalSpy selected(&tree, &ZorFolderTree::sigFolderSelected);
    QSignalSpy removed(&tree, &ZorFolderTree::sigFolderRemoved);
    QVERIFY(tree.removeFolder("pictures"));
    QVERIFY(!tree.removeFolder("pictures"));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().first().toString(), QString());
    QCOMPARE(removed.count(), 0);
    QVERIFY(!tree.containsFolder("screens") && !tree.containsFolder("pins"));
    QCOMPARE(visibleIds(tree), QStringList({"work", "archive"}));
}

void TestFolderTree::filterShowsMatchesWithAncestors()
{
    ZorFolderTree tree;
    QVERIFY(tree.setFolders(sampleFolders() << folder("old", "2024", "OLD PINS")));
    tree.setSearchText("  pin ");
    QCOMPARE(tree.searchText(), QStringLiteral("pin"));
    QCOMPARE(visibleIds(tree), QStringList({"pictures", "pins", "archive", "2024", "old"}));
    QVERIFY(tree.isFolderExpanded("archive"));
    QVERIFY(!tree.folder("archive").expanded);
    QVERIFY(tree.setFolderExpanded("archive", false));
    QCOMPARE(visibleIds(tree), QStringList({"pictures", "pins", "archive"}));
    QVERIFY(!tree.folder("archive").expanded);
    QVERIFY(!tree.setFolderExpanded("work", true));
    tree.setSearchText("zzz");
    QCOMPARE(tree.rowCount(), 0);
    setSize(&tree, 256, 200);
    QVERIFY(!zw2IsBlank(tree.grab().toImage()));
}

void TestFolderTree::filterRestoresFlagsScrollAndSelection()
{
    ZorFolderTree tree;
    QVERIFY(tree.setFolders(sampleWithTopLevel(20)));
    setSize(&tree, 256, 200);
    QVERIFY(tree.setSelectedFolder("f19"));
    const int scroll = tree.scrollBar()->value();
    QVERIFY(scroll > 0);
    tree.setSearchText("screens");
    QCOMPARE(tree.scrollBar()->value(), 0);
    QVERIFY(tree.setFolderExpanded("pictures", false));
    QVERIFY(tree.folder("pictures").expanded);
    QVERIFY(tree.setSelectedFolder("pictures"));
    QSignalSpy selected(&tree, &ZorFolderTree::sigFolderSelected);
    tree.setSearchText("   ");
    QVERIFY(tree.searchText().isEmpty());
    QVERIFY(tree.folder("pictures").expanded);
    QVERIFY(!tree.folder("archive").expanded);
    QCOMPARE(tree.selectedFolderId(), QStringLiteral("f19"));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(tree.scrollBar()->value(), scroll);
    QCOMPARE(tree.rowCount(), 25);
}

// A host's chain of folders a hundred thousand deep: every walk over it is
// iterative, so loading, filtering, painting and removing it must not crash.
void TestFolderTree::deepChainLoadsFiltersAndIsRemoved()
{
    const int depth = 100000;
    QVector<Folder> chain;
    chain.reserve(depth);
    for (int i = 0; i < depth; ++i)
        chain << folder(QString::number(i), i ? QString::number(i - 1) : QString(), QStringLiteral("Level %1").arg(i),
                        i % 2 == 0);
    ZorFolderTree tree;
    setSize(&tree, 256, 320);
    const ZorTestStackLimit limit(1024 * 1024);
    QVERIFY(tree.setFolders(chain));
    QVERIFY(tree.isDescendantOf(QString::number(depth - 1), "0"));
    tree.setSearchText(QStringLiteral("Level %1").arg(depth - 1));
    QCOMPARE(tree.rowCount(), depth);
    QCOMPARE(tree.rowGuides(depth - 1).size(), depth - 1);
    QVERIFY(tree.setSelectedFolder(QString::number(depth - 1)));
    QVERIFY(tree.scrollBar()->value() > 0);
    QVERIFY(!zw2IsBlank(tree.grab().toImage()));
    tree.clearSearch();
    QCOMPARE(tree.rowCount(), 2);
    QVERIFY(tree.removeFolder("0"));
    QCOMPARE(tree.rowCount(), 0);
    QVERIFY(!tree.containsFolder(QString::number(depth - 1)));
}

void TestFolderTree::preferredSizes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("label");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QSize>("size");
    QTest::newRow("internal") << int(ZorFolderTree::Internal) << false << 1 << QSize(256, 320);
    QTest::newRow("internal r2") << int(ZorFolderTree::Internal) << false << 2 << QSize(512, 640);
    QTest::newRow("external empty") << int(ZorFolderTree::External) << false << 1 << QSize(256, 32);
    QTest::newRow("external empty with label") << int(ZorFolderTree::External) << true << 1 << QSize(256, 24);
}

void TestFolderTree::preferredSizes()
{
    QFETCH(int, mode);
    QFETCH(bool, label);
    QFETCH(int, ratio);
    QFETCH(QSize, size);
    ThemeControl::instance()->setUiScaleFactor(ratio);
    ZorFolderTree tree;
    tree.setScrollMode(ZorFolderTree::ScrollMode(mode));
    tree.setGroupLabelVisible(label);
    QCOMPARE(tree.sizeHint(), size);
    if (mode == ZorFolderTree::External)
        QCOMPARE(tree.height(), size.height());
}

void TestFolderTree::folderCollapseRunsOnItsClock()
{
    ThemeControl::instance()->setAnimationEnable(true);
    ZorFolderTree tree;
    setSize(&tree, 256, 320);
    QVERIFY(tree.setFolders(sampleFolders()));
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QSignalSpy collapsed(&tree, &ZorFolderTree::sigFolderCollapsed);
    QVERIFY(tree.setFolderExpanded("pictures", false));
    QCOMPARE(collapsed.count(), 1);
    QVariantAnimation *animation = tree.expandAnimation();
    QCOMPARE(animation->duration(), 180);
    QCOMPARE(tree.rowCount(), 5);
    animation->setCurrentTime(90);
    const double shown = 1 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(0.5);
    QVERIFY(qAbs(tree.visibleRowCount() - (3 + 2 * shown)) < 1e-6);
    // The block's remaining eighth is not hit; the rows below have moved up.
    QCOMPARE(tree.rowAt(QPoint(100, 36)), -1);
    QCOMPARE(tree.rowFolderId(tree.rowAt(QPoint(100, 48))), QStringLiteral("work"));
    animation->setCurrentTime(180);
    QCOMPARE(visibleIds(tree), QStringList({"pictures", "work", "archive"}));
    QCOMPARE(tree.visibleRowCount(), 3.0);
}

void TestFolderTree::headingCollapseShrinksAndRestores()
{
    ThemeControl::instance()->setAnimationEnable(true);
    ZorFolderTree tree;
    QVERIFY(tree.setFolders(sampleFolders()));
    tree.setGroupLabelVisible(true);
    tree.resize(256, 300);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QSignalSpy changed(&tree, &ZorFolderTree::sigGroupExpandedChanged);
    tree.setGroupExpanded(false);
    QCOMPARE(changed.count(), 1);
    QVariantAnimation *animation = tree.groupAnimation();
    QCOMPARE(animation->duration(), 180);
    animation->setCurrentTime(90);
    const double g = 1 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(0.5);
    QCOMPARE(tree.height(), int(std::ceil((300 - 24) * g + 24)));
    animation->setCurrentTime(180);
    QCOMPARE(tree.height(), 24);
    QCOMPARE(tree.rowAt(QPoint(100, 10)), -1);
    tree.setGroupExpanded(true);
    tree.groupAnimation()->setCurrentTime(180);
    QCOMPARE(tree.height(), 300);
    QCOMPARE(tree.maximumHeight(), QWIDGETSIZE_MAX);
    ThemeControl::instance()->setAnimationEnable(false);
    tree.setGroupExpanded(false);
    QCOMPARE(tree.height(), 24);
    tree.setGroupExpanded(true);
    QCOMPARE(tree.height(), 300);
}

void TestFolderTree::insertThenEscapeIsSilent()
{
    ZorFolderTree tree;
    QVERIFY(tree.setFolders(sampleFolders()));
    QSignalSpy added(&tree, &ZorFolderTree::sigFolderAdded);
    QSignalSpy removed(&tree, &ZorFolderTree::sigFolderRemoved);
    QSignalSpy renamed(&tree, &ZorFolderTree::sigFolderRenamed);
    sendKey(&tree, Qt::Key_Insert);
    const QString created = tree.editingFolderId();
    QCOMPARE(created.size(), 36);
    QCOMPARE(tree.childIds(QString()).last(), created);
    QCOMPARE(tree.nameEditor()->text(), QStringLiteral("New folder"));
    QCOMPARE(tree.nameEditor()->lineEdit()->selectedText(), QStringLiteral("New folder"));
    QVERIFY(tree.nameEditor()->isVisibleTo(&tree));
    sendKey(tree.nameEditor()->lineEdit(), Qt::Key_Escape);
    QVERIFY(tree.editingFolderId().isEmpty());
    QVERIFY(!tree.containsFolder(created));
    QVERIFY(!tree.nameEditor()->isVisibleTo(&tree));
    QCOMPARE(added.count() + removed.count() + renamed.count(), 0);
}

void TestFolderTree::emptyReturnKeepsNewFolderName()
{
    ZorFolderTree tree;
    QVERIFY(tree.setFolders(sampleFolders()));
    QVERIFY(tree.setSelectedFolder("screens"));
    QSignalSpy added(&tree, &ZorFolderTree::sigFolderAdded);
    tree.triggerAddFolder();
    const QString created = tree.editingFolderId();
    QCOMPARE(tree.childIds("pictures"), QStringList({"screens", created, "pins"}));
    tree.nameEditor()->setText("   ");
    sendKey(tree.nameEditor()->lineEdit(), Qt::Key_Return);
    QCOMPARE(tree.folder(created).name, QStringLiteral("New folder"));
    QCOMPARE(tree.selectedFolderId(), created);
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().first().toString(), created);
}

void TestFolderTree::renameOnlyWhenChanged()
{
    ZorFolderTree tree;
    QVERIFY(tree.setFolders(sampleFolders()));
    QVERIFY(tree.setSelectedFolder("work"));
    QSignalSpy renamed(&tree, &ZorFolderTree::sigFolderRenamed);
    sendKey(&tree, Qt::Key_F2);
    QCOMPARE(tree.editingFolderId(), QStringLiteral("work"));
    tree.nameEditor()->setText(" Work ");
    sendKey(tree.nameEditor()->lineEdit(), Qt::Key_Enter);
    QCOMPARE(renamed.count(), 0);
    QVERIFY(tree.beginRenameSelectedFolder());
    tree.nameEditor()->setText("Office");
    tree.finishEditing(true);
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(tree.folder("work").name, QStringLiteral("Office"));
    tree.setFolderEnabled("work", true);
    tree.setFolderEnabled("pins", false);
    QVERIFY(!tree.setSelectedFolder("pins"));
}

void TestFolderTree::insertDuringFilterPlacesAfterSavedSelection()
{
    ZorFolderTree tree;
    QVERIFY(tree.setFolders(sampleFolders()));
    QVERIFY(tree.setSelectedFolder("work"));
    tree.setSearchText("2024");
    QVERIFY(tree.setSelectedFolder("2024"));
    tree.triggerAddFolder();
    QVERIFY(tree.searchText().isEmpty());
    QCOMPARE(tree.childIds(QString()), QStringList({"pictures", "work", tree.editingFolderId(), "archive"}));
}

void TestFolderTree::arrowKeys()
{
    ZorFolderTree tree;
    QVERIFY(tree.setFolders(sampleFolders()));
    tree.setFolderEnabled("screens", false);
    sendKey(&tree, Qt::Key_Up);
    QVERIFY(tree.selectedFolderId().isEmpty());
    sendKey(&tree, Qt::Key_Down);
    QCOMPARE(tree.selectedFolderId(), QStringLiteral("pictures"));
    sendKey(&tree, Qt::Key_Down);
    QCOMPARE(tree.selectedFolderId(), QStringLiteral("pins"));
    sendKey(&tree, Qt::Key_Left);
    QCOMPARE(tree.selectedFolderId(), QStringLiteral("pictures"));
    sendKey(&tree, Qt::Key_Left);
    QVERIFY(!tree.isFolderExpanded("pictures"));
    QSignalSpy selected(&tree, &ZorFolderTree::sigFolderSelected);
    sendKey(&tree, Qt::Key_Left);
    QVERIFY(tree.selectedFolderId().isEmpty());
    QCOMPARE(selected.count(), 1);
    QVERIFY(tree.setSelectedFolder("archive"));
    sendKey(&tree, Qt::Key_Down);
    QCOMPARE(tree.selectedFolderId(), QStringLiteral("archive"));
    sendKey(&tree, Qt::Key_Right);
    QVERIFY(tree.isFolderExpanded("archive"));
    sendKey(&tree, Qt::Key_Right);
    QCOMPARE(tree.selectedFolderId(), QStringLiteral("2024"));
}

void TestFolderTree::smallMovesStartNoDrag_data()
{
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("drags");
    QTest::newRow("3 r at r 1") << 1 << QPoint(2, 1) << false;
    QTest::newRow("4 r at r 1") << 1 << QPoint(3, -1) << true;
    QTest::newRow("7 px at r 2") << 2 << QPoint(4, 3) << false;
    QTest::newRow("8 px at r 2") << 2 << QPoint(-4, 4) << true;
}

void TestFolderTree::smallMovesStartNoDrag()
{
    QFETCH(int, ratio);
    QFETCH(QPoint, move);
    QFETCH(bool, drags);
    ThemeControl::instance()->setUiScaleFactor(ratio);
    ZorFolderTree tree;
    setSize(&tree, tree.sizeHint().width(), tree.sizeHint().height());
    QVERIFY(tree.setFolders(sampleFolders()));
    QSignalSpy moved(&tree, &ZorFolderTree::sigFolderMoved);
    const QPoint from = rowPoint(tree, "work");
    press(&tree, from);
    QCOMPARE(tree.selectedFolderId(), QStringLiteral("work"));
    dragTo(&tree, from + move);
    QCOMPARE(tree.isDragging(), drags);
    if (drags) {
        const QPoint global = tree.mapToGlobal(from + move);
        QCOMPARE(tree.dragPreview()->geometry(),
                 QRect(global + QPoint(12, 12) * ratio, QSize(212, 36) * ratio));
    }
    release(&tree, from + move);
    QVERIFY(!tree.isDragging());
    QVERIFY(!tree.dragPreview()->isVisible());
    QCOMPARE(moved.count(), 0);
}

void TestFolderTree::dropOnDeleteSquareRemovesSubtree()
{
    ZorFolderTree tree;
    setSize(&tree, 256, 320);
    QVERIFY(tree.setFolders(sampleFolders()));
    QSignalSpy removed(&tree, &ZorFolderTree::sigFolderRemoved);
    const QRectF square = tree.deleteTargetRect();
    QCOMPARE(square, QRectF(256 - 36 - 8, 320 - 36 - 8, 36, 36));
    startDrag(tree, "pictures", square.center().toPoint());
    QCOMPARE(tree.dropPosition(), ZorFolderTree::DeleteTarget);
    release(&tree, square.center().toPoint());
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().first().toString(), QStringLiteral("pictures"));
    QVERIFY(!tree.containsFolder("pins"));
    QCOMPARE(visibleIds(tree), QStringList({"work", "archive"}));
}

void TestFolderTree::dropTargets_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QStringList>("siblings");
    QTest::newRow("inside") << "work" << "archive" << 16.0 << int(ZorFolderTree::Inside) << "archive"
                            << QStringList({"2024", "work"});
    QTest::newRow("before") << "archive" << "pictures" << 4.0 << int(ZorFolderTree::Before) << ""
                            << QStringList({"archive", "pictures", "work"});
    QTest::newRow("after") << "pictures" << "work" << 28.0 << int(ZorFolderTree::After) << ""
                           << QStringList({"work", "pictures", "archive"});
    QTest::newRow("own row") << "work" << "work" << 16.0 << int(ZorFolderTree::NoDrop) << ""
                             << QStringList({"pictures", "work", "archive"});
    QTest::newRow("own descendant") << "pictures" << "pins" << 16.0 << int(ZorFolderTree::NoDrop) << ""
                                    << QStringList({"pictures", "work", "archive"});
}

void TestFolderTree::dropTargets()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(double, offset);
    QFETCH(int, position);
    QFETCH(QString, parent);
    QFETCH(QStringList, siblings);
    ZorFolderTree tree;
    setSize(&tree, 256, 320);
    QVERIFY(tree.setFolders(sampleFolders()));
    QSignalSpy moved(&tree, &ZorFolderTree::sigFolderMovedDetailed);
    const QPoint at = rowPoint(tree, target, offset);
    startDrag(tree, source, at);
    QCOMPARE(int(tree.dropPosition()), position);
    QCOMPARE(tree.dropTargetId(), position == ZorFolderTree::NoDrop ? QString() : target);
    release(&tree, at);
    QCOMPARE(tree.folder(source).parentId, parent);
    QCOMPARE(tree.childIds(parent), siblings);
    QCOMPARE(moved.count(), position == ZorFolderTree::NoDrop ? 0 : 1);
}

void TestFolderTree::dropAfterSiblingAboveKeepsOrder()
{
    ZorFolderTree tree;
    setSize(&tree, 256, 320);
    QVERIFY(tree.setFolders(sampleFolders()));
    QSignalSpy moved(&tree, &ZorFolderTree::sigFolderMoved);
    QSignalSpy detailed(&tree, &ZorFolderTree::sigFolderMovedDetailed);
    const QPoint at = rowPoint(tree, "screens", 28);
    startDrag(tree, "pins", at);
    release(&tree, at);
    QCOMPARE(tree.childIds("pictures"), QStringList({"screens", "pins"}));
    QCOMPARE(moved.count(), 1);
    QCOMPARE(detailed.first(), QVariantList({"pins", "pictures", "pins"}));
}

void TestFolderTree::lockedDragOffersOnlyBeforeAndAfter()
{
    ZorFolderTree tree;
    setSize(&tree, 256, 320);
    QVERIFY(tree.setFolders(sampleFolders()));
    tree.setHierarchyChangesAllowed(false);
    startDrag(tree, "work", rowPoint(tree, "archive", 16));
    QCOMPARE(tree.dropPosition(), ZorFolderTree::NoDrop);
    dragTo(&tree, rowPoint(tree, "archive", 4));
    QCOMPARE(tree.dropPosition(), ZorFolderTree::Before);
    dragTo(&tree, rowPoint(tree, "archive", 30));
    QCOMPARE(tree.dropPosition(), ZorFolderTree::After);
    dragTo(&tree, rowPoint(tree, "pins", 30));
    QCOMPARE(tree.dropPosition(), ZorFolderTree::NoDrop);
    sendKey(&tree, Qt::Key_Escape);
    QVERIFY(!tree.isDragging());
}

void TestFolderTree::clicksSelectAndToggle()
{
    ZorFolderTree tree;
    setSize(&tree, 256, 320);
    QVERIFY(tree.setFolders(sampleFolders()));
    QSignalSpy selected(&tree, &ZorFolderTree::sigFolderSelected);
    const QPoint arrow(8, rowPoint(tree, "archive").y());
    press(&tree, arrow);
    release(&tree, arrow);
    QVERIFY(tree.isFolderExpanded("archive"));
    QCOMPARE(selected.count(), 0);
    const QPoint pictures = rowPoint(tree, "pictures");
    mouse(&tree, QEvent::MouseButtonDblClick, pictures, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(tree.selectedFolderId(), QStringLiteral("pictures"));
    QVERIFY(!tree.isFolderExpanded("pictures"));
    const QPoint work = rowPoint(tree, "work");
    mouse(&tree, QEvent::MouseButtonDblClick, work, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(tree.selectedFolderId(), QStringLiteral("work"));
    QVERIFY(tree.editingFolderId().isEmpty());
    press(&tree, QPoint(100, 310));
    release(&tree, QPoint(100, 310));
    QVERIFY(tree.selectedFolderId().isEmpty());
}

void TestFolderTree::focusLossCommitsName()
{
    QWidget window;
    auto *other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    auto *tree = new ZorFolderTree(&window);
    tree->setGeometry(0, 20, 256, 300);
    QVERIFY(tree->setFolders(sampleFolders()));
    window.resize(256, 320);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(tree->setSelectedFolder("work"));
    QSignalSpy renamed(tree, &ZorFolderTree::sigFolderRenamed);
    QVERIFY(tree->beginRenameSelectedFolder());
    ZOR_TRY_VERIFY(tree->nameEditor()->hasFocus());
    tree->nameEditor()->setText("Office");
    other->setFocus(Qt::MouseFocusReason);
    ZOR_TRY_COMPARE(renamed.count(), 1);
    QCOMPARE(tree->folder("work").name, QStringLiteral("Office"));
    QVERIFY(!tree->nameEditor()->isVisible());
}

void TestFolderTree::externalModeLeavesScrollingToHost()
{
    ZorFolderTree tree;
    tree.setScrollMode(ZorFolderTree::External);
    QVERIFY(tree.setFolders(sampleWithTopLevel(20)));
    QCOMPARE(tree.height(), 25 * 32);
    QVERIFY(!tree.scrollBar()->isVisibleTo(&tree));
    QSignalSpy ensure(&tree, &ZorFolderTree::sigEnsureRowVisible);
    QVERIFY(tree.setSelectedFolder("f19"));
    QCOMPARE(ensure.count(), 1);
    QCOMPARE(ensure.first().first().toRect(), QRect(0, 24 * 32, tree.width(), 32));
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    wheel.accept();
    QApplication::sendEvent(&tree, &wheel);
    QVERIFY(!wheel.isAccepted());
}

void TestFolderTree::hiddenFolderExpandsWithoutAnimation()
{
    ThemeControl::instance()->setAnimationEnable(true);
    ZorFolderTree tree;
    setSize(&tree, 256, 320);
    QVERIFY(tree.setFolders(sampleFolders() << folder("old", "2024", "Old")));
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QSignalSpy expanded(&tree, &ZorFolderTree::sigFolderExpanded);
    QVERIFY(tree.setFolderExpanded("2024", true));
    QCOMPARE(expanded.count(), 1);
    QVERIFY(tree.folder("2024").expanded);
    QCOMPARE(tree.expandAnimation()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(tree.rowIndex("old"), -1);
}

ZW2_TEST_MAIN(TestFolderTree)
#include "test_zw2foldertree.moc"
