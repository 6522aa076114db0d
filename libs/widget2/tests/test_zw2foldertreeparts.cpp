// The folder tree's section heading and drag card.

#include "zw2foldertreeparts.h"
#include "zw2iconbutton.h"
#include "zw2themecontrol.h"
#include "zw2testsupport.h"
#include "zorbelicon.h"

#include <QSignalSpy>

using namespace ZorWidget2;

class TestFolderTreeParts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void clickRequestsToggleOnly();
    void releaseOutsideEmitsNothing();
    void clicksOutsideTheTitleDoNothing_data();
    void clicksOutsideTheTitleDoNothing();
    void keysRequestToggle();
    void firstCountSetsAccessibleName();
    void tabFocusShowsAddButton();
    void dragCardGeometry();
};

void TestFolderTreeParts::initTestCase()
{
    ZorbelIcon::Init();
    ThemeControl::instance()->setAnimationEnable(false);
}

static void sendClick(QWidget *widget, QPointF press, QPointF release)
{
    QMouseEvent down(QEvent::MouseButtonPress, press, widget->mapToGlobal(press.toPoint()), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, release, widget->mapToGlobal(release.toPoint()), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

void TestFolderTreeParts::clickRequestsToggleOnly()
{
    ZorFolderTreeSectionLabel label;
    label.resize(label.sizeHint());
    QSignalSpy toggled(&label, &ZorFolderTreeSectionLabel::sigExpandedChanged);
    const QPointF title = label.labelRect().center();
    sendClick(&label, title, title);
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.first().first().toBool(), false);
    QVERIFY(label.isExpanded());
    QCOMPARE(label.chevronAngle(), 90.0);
    label.setExpanded(false);
    QCOMPARE(label.chevronAngle(), 0.0);
}

void TestFolderTreeParts::releaseOutsideEmitsNothing()
{
    ZorFolderTreeSectionLabel label;
    label.resize(label.sizeHint());
    QSignalSpy toggled(&label, &ZorFolderTreeSectionLabel::sigExpandedChanged);
    sendClick(&label, label.labelRect().center(), QPointF(2, 2));
    QCOMPARE(toggled.count(), 0);
}

void TestFolderTreeParts::clicksOutsideTheTitleDoNothing_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<bool>("disabled");
    QTest::newRow("chevron area") << 10.0 << false;
    QTest::newRow("right of the count") << 130.0 << false;
    QTest::newRow("disabled title") << 40.0 << true;
}

void TestFolderTreeParts::clicksOutsideTheTitleDoNothing()
{
    QFETCH(double, x);
    QFETCH(bool, disabled);
    ZorFolderTreeSectionLabel label;
    label.resize(label.sizeHint());
    label.setEnabled(!disabled);
    QSignalSpy toggled(&label, &ZorFolderTreeSectionLabel::sigExpandedChanged);
    const QPointF at(x * label.PixelRatio(), label.height() / 2.0);
    sendClick(&label, at, at);
    QCOMPARE(toggled.count(), 0);
}

void TestFolderTreeParts::keysRequestToggle()
{
    ZorFolderTreeSectionLabel label;
    QSignalSpy toggled(&label, &ZorFolderTreeSectionLabel::sigExpandedChanged);
    QTest::keyClick(&label, Qt::Key_Space);
    QTest::keyClick(&label, Qt::Key_Return);
    QCOMPARE(toggled.count(), 2);
}

void TestFolderTreeParts::firstCountSetsAccessibleName()
{
    ZorFolderTreeSectionLabel label;
    QCOMPARE(label.accessibleName(), QStringLiteral("Folders (0)"));
    label.setCount(12);
    QCOMPARE(label.accessibleName(), QStringLiteral("Folders (12)"));
}

void TestFolderTreeParts::tabFocusShowsAddButton()
{
    QWidget window;
    auto *other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    auto *label = new ZorFolderTreeSectionLabel(&window);
    label->resize(label->sizeHint());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    other->setFocus();
    QCoreApplication::processEvents();
    QVERIFY(!label->addButton()->isVisible());
    QSignalSpy add(label, &ZorFolderTreeSectionLabel::sigAddRequested);
    label->setFocus(Qt::TabFocusReason);
    QVERIFY(label->addButton()->isVisible());
    Q_EMIT label->addButton()->sigClicked();
    QCOMPARE(add.count(), 1);
}

void TestFolderTreeParts::dragCardGeometry()
{
    ThemeControl::instance()->setUiScaleFactor(2);
    ZorFolderDragPreview card;
    card.setFolder(QStringLiteral("Screenshots"), QChar());
    card.showAt(QPoint(100, 50));
    QCOMPARE(card.geometry(), QRect(124, 74, 424, 72));
    QVERIFY(card.testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(card.focusPolicy(), Qt::NoFocus);
    ThemeControl::instance()->setUiScaleFactor(1);
}

ZW2_TEST_MAIN(TestFolderTreeParts)
#include "test_zw2foldertreeparts.moc"
