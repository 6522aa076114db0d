#include "actionsbar.h"
#include "annotationcanvas.h"
#include "btnedititemgroup.h"
#include "confstorage.h"
#include "edititemorder.h"
#include "trigeredititemunredo.h"
#include "zorbelicon.h"
#include "zoriconbutton.h"
#include "zorpopupbutton.h"
#include "zorstyletheme.h"
#include "zortoastsmessage.h"
#include "zortesttime.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QtTest>

namespace {

QJsonObject order(const QList<QStringList> &columns)
{
    QJsonArray valid;
    for (const QStringList &list : columns)
        valid.append(QJsonObject{{"value", list.first()}, {"list", QJsonArray::fromStringList(list)}});
    return QJsonObject{{"Vaild", valid}, {"Recycle", QJsonArray()}};
}

QStringList shownTools(const BtnEditItemGroup &group)
{
    QStringList names;
    for (ZorPopupButton *button : group.buttons())
        names << button->getCurrentValue();
    return names;
}

QImage grab(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

// The annotation tool buttons: columns from the stored arrangement, one
// selection across them, blocked tools on a recording canvas, and the
// session's tool switching through them.
class TestBtnEditItemGroup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void oneButtonPerColumn();
    void unknownNamesSkipped();
    void switchSignalOrder();
    void pickStoresTheColumnValue();
    void blockedToolShowsToastAndKeepsSelection();
    void sessionSwitchesThroughTheButtons();
    void renderBar_data();
    void renderBar();
};

void TestBtnEditItemGroup::initTestCase()
{
    TrigerGraphicEditManage::initConfig();
    ZorbelIcon::Init();
}

void TestBtnEditItemGroup::init()
{
    ConfStorage::instance()->set<QJsonObject>(EditItemOrderClass::kConfKey, EditItemOrderClass::defaultOrder());
}

void TestBtnEditItemGroup::oneButtonPerColumn()
{
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    BtnEditItemGroup group(&bar, false, true);
    QCOMPARE(shownTools(group),
             QStringList({"Geometry", "Pencil", "Arrow", "Text", "Serial", "Mosaic", "Eraser"}));
    QVERIFY(group.getSelectedValue().isEmpty());
}

void TestBtnEditItemGroup::unknownNamesSkipped()
{
    ConfStorage::instance()->set<QJsonObject>(EditItemOrderClass::kConfKey,
                                              order({{"Nothing"}, {"Ghost", "Arrow"}, {"Text"}}));
    QTest::ignoreMessage(QtWarningMsg, "BtnEditItemGroup::createPopupButton invalid edit item value in config: \"Nothing\"");
    QTest::ignoreMessage(QtWarningMsg,
                         "BtnEditItemGroup::createPopupButton no valid items for button, config value: \"Nothing\"");
    QTest::ignoreMessage(QtWarningMsg, "BtnEditItemGroup::createPopupButton invalid edit item value in config: \"Ghost\"");
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    BtnEditItemGroup group(&bar, false, true);
    // The column whose shown tool is unknown shows its first valid one.
    QCOMPARE(shownTools(group), QStringList({"Arrow", "Text"}));
}

void TestBtnEditItemGroup::switchSignalOrder()
{
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    BtnEditItemGroup group(&bar, false, true);
    QStringList events;
    connect(&group, &BtnEditItemGroup::sigSelected, this, [&events](const QString &v) { events << "selected " + v; });
    connect(&group, &BtnEditItemGroup::sigUnSelected, this,
            [&events](const QString &v, const QString &next) { events << "unselected " + v + " " + next; });
    group.setSelectedValue(QStringLiteral("Geometry"));
    group.setSelectedValue(QStringLiteral("Arrow"));
    group.setSelectedValue(QStringLiteral("Magnifier"));
    group.clearSelectedButton();
    QCOMPARE(events, QStringList({"selected Geometry", "unselected Geometry Arrow", "selected Arrow",
                                  "unselected Arrow Magnifier", "selected Magnifier", "unselected Magnifier "}));
    QVERIFY(group.getSelectedValue().isEmpty());
    // A tool no button holds changes nothing.
    group.setSelectedValue(QStringLiteral("Ghost"));
    QCOMPARE(events.size(), 6);
}

void TestBtnEditItemGroup::pickStoresTheColumnValue()
{
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    BtnEditItemGroup group(&bar, false, true);
    Q_EMIT group.buttons().at(2)->sigValueChanged(QStringLiteral("Magnifier"));
    const QJsonArray valid = editItemOrder().validOrderList();
    QCOMPARE(valid.at(2).toObject().value("value").toString(), QStringLiteral("Magnifier"));
    group.refreshButtonsFromConfig();
    QCOMPARE(group.buttons().at(2)->getCurrentValue(), QStringLiteral("Magnifier"));
}

void TestBtnEditItemGroup::blockedToolShowsToastAndKeepsSelection()
{
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    BtnEditItemGroup group(&bar, true, true);
    bar.show();
    group.setSelectedValue(QStringLiteral("Geometry"));
    ZorPopupButton *mosaic = group.buttons().at(5);
    QVERIFY(mosaic->isValueBlocked(QStringLiteral("Mosaic")));
    QVERIFY(!group.buttons().at(0)->isValueBlocked(QStringLiteral("Geometry")));
    QTest::mouseClick(mosaic->iconButton(), Qt::LeftButton);
    QCOMPARE(group.getSelectedValue(), QStringLiteral("Geometry"));
    bool toastShown = false;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *toast = qobject_cast<ZorToastsMessage *>(widget);
        if (!toast)
            toast = widget->findChild<ZorToastsMessage *>();
        if (toast && toast->findChild<QLabel *>() && toast->isVisible())
            toastShown = true;
    }
    QVERIFY(toastShown);
}

void TestBtnEditItemGroup::sessionSwitchesThroughTheButtons()
{
    AnnotationCanvas canvas;
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    canvas.session->addEditBthsToActionBar(&bar, false, true);
    QVERIFY(canvas.session->btnEditItemGroup());
    QVERIFY(!canvas.session->undoButton()->isEnabled());
    canvas.session->switchMarkEditTypeTo(QStringLiteral("Geometry"));
    QVERIFY(canvas.session->isEditMode());
    QCOMPARE(canvas.session->getCurrentEditTypeName(), QStringLiteral("Geometry"));
    QVERIFY(canvas.session->btnEditItemGroup()->buttons().at(0)->isSelected());
    canvas.drag({QPointF(40, 40), QPointF(80, 70), QPointF(120, 100)});
    QCOMPARE(canvas.session->editItems().size(), 1);
    QVERIFY(canvas.session->undoButton()->isEnabled());
    static_cast<QAbstractButton *>(canvas.session->undoButton())->click();
    ZOR_TRY_COMPARE(canvas.session->editItems().size(), 0);
    // The same tool again leaves edit mode.
    canvas.session->switchMarkEditTypeTo(QStringLiteral("Geometry"));
    QVERIFY(!canvas.session->isEditMode());
    canvas.session->switchMarkEditTypeTo(QStringLiteral("Arrow"));
    canvas.session->exitEditMode();
    QVERIFY(!canvas.session->isEditMode());
}

void TestBtnEditItemGroup::renderBar_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("ratio");
    QTest::newRow("light-r1") << int(ZorStyleTheme::Light) << 1.0;
    QTest::newRow("dark-r1") << int(ZorStyleTheme::Dark) << 1.0;
    QTest::newRow("light-r2") << int(ZorStyleTheme::Light) << 2.0;
    QTest::newRow("dark-r2") << int(ZorStyleTheme::Dark) << 2.0;
}

// The capture's tool columns and undo, Geometry selected, and the same bar
// with the third column's list dropped down above it.
void TestBtnEditItemGroup::renderBar()
{
    QFETCH(int, mode);
    QFETCH(double, ratio);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    AnnotationCanvas canvas(TrigerGraphicEditManage::CanvasType::ScreenShot);
    QWidget host;
    host.resize(1200, 160);
    auto *bar = new ActionsBar(ratio, ActionsBar::ActionsBarModeSubWidget, &host);
    canvas.session->addEditBthsToActionBar(bar, false, true);
    canvas.session->switchMarkEditTypeTo(QStringLiteral("Geometry"));
    host.show();
    bar->show();
    QCoreApplication::processEvents();
    bar->readjustSize(true);
    bar->move(0, 0);
    const QImage image = grab(bar);
    QVERIFY(image.width() > 7 * bar->buttonHeight());

    ZorPopupButton *arrow = canvas.session->btnEditItemGroup()->buttons().at(2);
    arrow->expandMenu();
    QMenu *menu = nullptr;
    ZOR_TRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr);
    QCoreApplication::processEvents();
    const QImage list = menu->grab().toImage();
    QCOMPARE(menu->actions().size(), 4); // three tools and "Adjust"
    QImage open(qMax(image.width(), arrow->x() + list.width()), image.height() + list.height(),
                QImage::Format_ARGB32_Premultiplied);
    open.fill(Qt::transparent);
    {
        QPainter painter(&open);
        painter.drawImage(arrow->mapTo(bar, QPoint()).x(), 0, list);
        painter.drawImage(0, list.height(), image);
    }
    menu->close();
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(image.save(dir + QStringLiteral("/annotation-toolbar-tools-%1.png").arg(name)));
        QVERIFY(open.save(dir + QStringLiteral("/annotation-toolbar-dropdown-%1.png").arg(name)));
    }
}

QTEST_MAIN(TestBtnEditItemGroup)
#include "test_btnedititemgroup.moc"
