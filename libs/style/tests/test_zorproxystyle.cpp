#include "zormonitors.h"
#include "zorscreenmanager.h"
#include "zorscreentesting.h"
#include "zorproxystyle.h"
#include "zorstyletheme.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QImage>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QPainter>
#include <QScopeGuard>
#include <QStyleOption>
#include <QtTest>

class TestZorProxyStyle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void checkBox_data();
    void checkBox();
    void radioButton_data();
    void radioButton();
    void dropIndicatorBetweenRows();
    void otherElementsPassThrough();
    void fileDialogSideBarElidesLongNames();
    void fileDialogColumnsFitTheList_data();
    void fileDialogColumnsFitTheList();
    void iconButtonNamedAfterItsToolTip();
    void qtIconButtonsGetToolTips();
    void menuKeptOnMonitor_data();
    void menuKeptOnMonitor();
    void menuTallerThanItsMonitor_data();
    void menuTallerThanItsMonitor();

private:
    QImage render(QStyle::PrimitiveElement element, QStyle::State state, const QRect &rect, const QSize &size);
    ZorStyleTheme *theme = nullptr;
};

void TestZorProxyStyle::initTestCase()
{
    // Qt's file dialogs keep their columns in the user's settings: these
    // tests keep theirs apart.
    QStandardPaths::setTestModeEnabled(true);
    theme = ZorStyleTheme::instance();
    theme->setThemeMode(ZorStyleTheme::Light);
}

QImage TestZorProxyStyle::render(QStyle::PrimitiveElement element, QStyle::State state, const QRect &rect,
                                 const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOption option;
    option.rect = rect;
    option.state = state;
    QApplication::style()->drawPrimitive(element, &option, &painter);
    return image;
}

void TestZorProxyStyle::checkBox_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("fillVar");
    QTest::addColumn<bool>("tick");
    QTest::newRow("unchecked") << int(QStyle::State_Enabled) << QString() << false;
    QTest::newRow("checked") << int(QStyle::State_Enabled | QStyle::State_On) << "ColorMain" << true;
    QTest::newRow("disabled checked") << int(QStyle::State_On) << "ColorDisableBack" << true;
    QTest::newRow("disabled") << int(QStyle::State_None) << "ColorDisableBack" << false;
}

void TestZorProxyStyle::checkBox()
{
    QFETCH(int, state);
    QFETCH(QString, fillVar);
    QFETCH(bool, tick);
    const QImage image = render(QStyle::PE_IndicatorCheckBox, QStyle::State(state), QRect(0, 0, 16, 16), QSize(16, 16));
    const QColor fill = fillVar.isEmpty() ? QColor(Qt::white) : theme->color(fillVar);
    // A checked box has no outline, so its top row (above y = 1) stays empty.
    if (tick)
        QCOMPARE(image.pixelColor(8, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(4, 12), fill);
    // The tick crosses (6, 10): white on a checked box.
    if (tick)
        QCOMPARE(image.pixelColor(6, 10).rgb(), QColor(Qt::white).rgb());
    else
        QCOMPARE(image.pixelColor(6, 10), fill);
}

void TestZorProxyStyle::radioButton_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("ring");
    QTest::newRow("checked") << int(QStyle::State_Enabled | QStyle::State_On) << QColor("#3388ff");
    QTest::newRow("unchecked") << int(QStyle::State_Enabled) << QColor(188, 193, 204);
    QTest::newRow("hovered") << int(QStyle::State_Enabled | QStyle::State_MouseOver) << QColor("#3388ff");
}

void TestZorProxyStyle::radioButton()
{
    QFETCH(int, state);
    QFETCH(QColor, ring);
    const QImage image = render(QStyle::PE_IndicatorRadioButton, QStyle::State(state), QRect(0, 0, 32, 32), QSize(32, 32));
    QCOMPARE(image.pixelColor(16, 16).rgb(), QColor(Qt::white).rgb());
    // The ellipse runs from 4 to 27; its ring is centred on x = 4.
    QCOMPARE(image.pixelColor(4, 16).rgb(), ring.rgb());
}

void TestZorProxyStyle::dropIndicatorBetweenRows()
{
    const QImage image = render(QStyle::PE_IndicatorItemViewItemDrop, QStyle::State_Enabled, QRect(2, 5, 20, 0), QSize(24, 10));
    QVERIFY(image.pixelColor(10, 5).alpha() > 0 || image.pixelColor(10, 4).alpha() > 0);
    QCOMPARE(image.pixelColor(10, 8).alpha(), 0);
}

void TestZorProxyStyle::otherElementsPassThrough()
{
    QProxyStyle plain;
    QStyleOption option;
    option.rect = QRect(0, 0, 40, 20);
    option.state = QStyle::State_Enabled;
    option.palette = QApplication::palette();
    QImage a(40, 20, QImage::Format_ARGB32_Premultiplied);
    QImage b = a;
    a.fill(Qt::transparent);
    b.fill(Qt::transparent);
    {
        QPainter pa(&a);
        QApplication::style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &pa);
        QPainter pb(&b);
        plain.drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &pb);
    }
    QCOMPARE(a, b);
}

// A place with a long name in Qt's own file dialog: the side bar shows it
// within its width, elided, and no horizontal scroll bar.
void TestZorProxyStyle::fileDialogSideBarElidesLongNames()
{
    QTemporaryDir root;
    const QString longName = root.filePath(QStringLiteral("a-folder-whose-name-is-much-longer-than-the-side-bar"));
    QVERIFY(QDir().mkpath(longName));
    QFileDialog dialog(nullptr, QStringLiteral("Save"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setSidebarUrls({QUrl::fromLocalFile(QDir::rootPath()), QUrl::fromLocalFile(longName)});
    dialog.resize(600, 400);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *sideBar = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    QVERIFY(sideBar);
    QCoreApplication::processEvents();
    const QModelIndex place = sideBar->model()->index(1, 0);
    QVERIFY2(sideBar->fontMetrics().horizontalAdvance(place.data().toString()) > sideBar->viewport()->width(),
             "the name is meant to be longer than the side bar is wide");
    QVERIFY(!sideBar->horizontalScrollBar()->isVisible());
    QCOMPARE(sideBar->textElideMode(), Qt::ElideMiddle);
    QVERIFY(sideBar->visualRect(place).right() <= sideBar->viewport()->width());
}

void TestZorProxyStyle::fileDialogColumnsFitTheList_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("12 px") << 12;
    QTest::newRow("13 px") << 13;
    QTest::newRow("16 px") << 16;
    QTest::newRow("20 px") << 20;
    QTest::newRow("24 px") << 24;
}

// Qt's own file dialog at its default size in a font of each size: the
// list's columns take its width, the name the rest, and it does not scroll
// sideways; where the columns need more, the dialog grows within the screen.
void TestZorProxyStyle::fileDialogColumnsFitTheList()
{
    QFETCH(int, pixelSize);
    // The columns as Qt sizes them for the font, not as a dialog shown
    // earlier left them.
    QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog"));
    const QFont before = QApplication::font();
    QFont font = before;
    font.setPixelSize(pixelSize);
    QApplication::setFont(font);
    const auto restore = qScopeGuard([before] { QApplication::setFont(before); });
    QTemporaryDir root;
    QFileDialog dialog(nullptr, QStringLiteral("Save"), root.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(list);
    QCoreApplication::processEvents();
    const QHeaderView *header = list->header();
    int columns = 0;
    for (int i = 0; i < header->count(); ++i)
        columns += header->isSectionHidden(i) ? 0 : header->sectionSize(i);
    const int width = list->viewport()->width();
    QVERIFY2(columns <= width, qPrintable(QStringLiteral("columns %1 px in a list %2 px wide").arg(columns).arg(width)));
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Stretch);
    QVERIFY(dialog.frameGeometry().width() <= dialog.screen()->availableGeometry().width());
}

// A button showing only an icon-font glyph is named by its tooltip, also
// when the tooltip changes once shown; a name of its own and a text stay.
void TestZorProxyStyle::iconButtonNamedAfterItsToolTip()
{
    QPushButton glyph(QString(QChar(0xE62E)));
    glyph.setToolTip(QStringLiteral("Close"));
    QPushButton text(QStringLiteral("Save"));
    text.setToolTip(QStringLiteral("Save the picture"));
    QPushButton named(QString(QChar(0xE603)));
    named.setAccessibleName(QStringLiteral("Edit action"));
    named.setToolTip(QStringLiteral("Edit"));
    for (QWidget *button : {static_cast<QWidget *>(&glyph), static_cast<QWidget *>(&text), static_cast<QWidget *>(&named)})
        button->ensurePolished();
    QCOMPARE(glyph.accessibleName(), QStringLiteral("Close"));
    glyph.setToolTip(QStringLiteral("Delete action"));
    QCOMPARE(glyph.accessibleName(), QStringLiteral("Delete action"));
    QCOMPARE(text.accessibleName(), QString());
    QCOMPARE(named.accessibleName(), QStringLiteral("Edit action"));
}

// Qt's own icon buttons: a line edit's clear button and a tab bar's scroll
// arrows get a tooltip, and the clear button a name.
void TestZorProxyStyle::qtIconButtonsGetToolTips()
{
    QLineEdit edit;
    edit.setClearButtonEnabled(true);
    edit.ensurePolished();
    QList<QToolButton *> clear;
    for (QToolButton *button : edit.findChildren<QToolButton *>()) {
        if (button->defaultAction() && button->defaultAction()->objectName() == QLatin1String("_q_qlineeditclearaction"))
            clear << button;
    }
    QCOMPARE(clear.size(), 1);
    QCOMPARE(clear.first()->toolTip(), QStringLiteral("Clear"));
    QCOMPARE(clear.first()->accessibleName(), QStringLiteral("Clear"));

    QTabBar tabs;
    tabs.ensurePolished();
    const QList<QToolButton *> arrows = tabs.findChildren<QToolButton *>();
    QCOMPARE(arrows.size(), 2);
    for (QToolButton *arrow : arrows) {
        QVERIFY(!arrow->accessibleName().isEmpty());
        QCOMPARE(arrow->toolTip(), arrow->accessibleName());
    }
}

// A menu shown wherever its owner put it comes up wholly on the monitor's
// available area, at the same size; one inside stays where it was put.
void TestZorProxyStyle::menuKeptOnMonitor_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("edges");
    // The offset of the menu's corner from the area's top-left corner
    // (edges 0) or, for each edge it crosses, from that edge.
    enum { Left = 1, Top = 2, Right = 4, Bottom = 8 };
    QTest::newRow("inside") << QPoint(40, 30) << 0;
    QTest::newRow("past the left") << QPoint(-25, 30) << int(Left);
    QTest::newRow("past the top") << QPoint(40, -1) << int(Top);
    QTest::newRow("past the right") << QPoint(-30, 30) << int(Right);
    QTest::newRow("past the bottom by one") << QPoint(40, -1) << int(Bottom);
    QTest::newRow("past the bottom") << QPoint(40, -60) << int(Bottom);
    QTest::newRow("past the bottom-right corner") << QPoint(-10, -10) << int(Right | Bottom);
    QTest::newRow("past the top-left corner") << QPoint(-10, -10) << int(Left | Top);
}

void TestZorProxyStyle::menuKeptOnMonitor()
{
    QFETCH(QPoint, offset);
    QFETCH(int, edges);
    const QRect area = ZorMonitors::primary().available;
    QVERIFY(!area.isEmpty());
    QMenu menu;
    for (const char *text : {"Copy", "Save", "Close"})
        menu.addAction(QString::fromLatin1(text));
    menu.ensurePolished();
    const QSize size = menu.sizeHint();
    QPoint corner = area.topLeft() + offset;
    if (edges & 4)
        corner.setX(area.right() + 1 - size.width() - offset.x());
    if (edges & 8)
        corner.setY(area.bottom() + 1 - size.height() - offset.y());
    menu.setGeometry(QRect(corner, size));
    menu.show();
    QVERIFY2(area.contains(menu.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5,%6 %7x%8")
                                                            .arg(menu.x()).arg(menu.y()).arg(menu.width())
                                                            .arg(menu.height()).arg(area.x()).arg(area.y())
                                                            .arg(area.width()).arg(area.height())));
    QCOMPARE(menu.size(), size);
    if (!edges)
        QCOMPARE(menu.pos(), corner);
}

void TestZorProxyStyle::menuTallerThanItsMonitor_data()
{
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<int>("entries");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("the whole screen, entries for two columns") << screen << 60;
    QTest::newRow("a monitor shorter than the screen") << QRect(screen.topLeft(), QSize(screen.width(), 300)) << 30;
    QTest::newRow("a monitor lower on the screen")
        << QRect(screen.left(), screen.top() + 200, screen.width(), screen.height() - 200) << 40;
}

// A menu with more entries than its monitor has room for is laid out in
// columns that fit the monitor, not only Qt's screen (which holds monitors
// of other heights on a display split into several), and stands on it.
void TestZorProxyStyle::menuTallerThanItsMonitor()
{
    QFETCH(QRect, monitor);
    QFETCH(int, entries);
    zorSetFixedScreens({{QStringLiteral("A"), monitor, QImage(), true}});
    ZorScreenManager::instance()->refresh();
    const auto restore = qScopeGuard([] {
        zorSetFixedScreens({});
        ZorScreenManager::instance()->refresh();
    });
    QCOMPARE(ZorMonitors::primary().available, monitor);
    QMenu menu;
    for (int i = 0; i < entries; ++i)
        menu.addAction(QStringLiteral("Entry %1").arg(i));
    menu.popup(monitor.topLeft() + QPoint(20, 20));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QVERIFY2(monitor.contains(menu.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5,%6 %7x%8")
                                                               .arg(menu.x()).arg(menu.y()).arg(menu.width())
                                                               .arg(menu.height()).arg(monitor.x()).arg(monitor.y())
                                                               .arg(monitor.width()).arg(monitor.height())));
    // Every entry is inside the menu, none cut off.
    for (QAction *action : menu.actions())
        QVERIFY2(menu.rect().contains(menu.actionGeometry(action)), qPrintable(action->text()));
}

QTEST_MAIN(TestZorProxyStyle)
#include "test_zorproxystyle.moc"
