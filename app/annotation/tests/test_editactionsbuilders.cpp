#include "actionsbar.h"
#include "btnactiongroup.h"
#include "confstorage.h"
#include "editactions.h"
#include "editactionsbuilders.h"
#include "editctrlsizectrl.h"
#include "floatpanelhosts.h"
#include "floatpanelroundradius.h"
#include "linestylepickers.h"
#include "zorcolorpalette.h"
#include "zorcombobox.h"
#include "zoriconbutton.h"
#include "zorsettings.h"
#include "zorstyletheme.h"
#include "zortesttime.h"

#include <QLineEdit>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QtTest>

#include <malloc.h>

namespace {

class PaletteActions : public EditActions
{
public:
    void loadConfig() override {}
    void setActionsBar(ActionsBar *, int) override {}
};

QWheelEvent wheelUp(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return QWheelEvent(QPointF(4, 4), QPointF(4, 4), QPoint(), QPoint(0, 120), Qt::NoButton, modifiers,
                       Qt::NoScrollPhase, false);
}

// The combo box the named builder puts on layer 0 of the bar.
QComboBox *addCombo(const QString &builder, ActionsBar *bar)
{
    if (builder == QLatin1String("lineShape"))
        return addLineShapeComboBox(bar, 0);
    if (builder == QLatin1String("penStyle"))
        return addPenStyleCombobox(bar, 0, true);
    if (builder == QLatin1String("fontSize"))
        return addFontSizeCombox(bar, 0);
    return addMarkBlendModeComboBox(bar, 0);
}

} // namespace

// The builders of a tool's option layer on a real bar.
class TestEditActionsBuilders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void fontSizes();
    void radioPairs_data();
    void radioPairs();
    void paletteKeys_data();
    void paletteKeys();
    void pickedColourNeedsAPalette();
    void rectButtonWheelReachesOnlyItsPanel();
    void plainWheelStepsThePenSize();
    void comboSizes_data();
    void comboSizes();
    void combosLeaveTheHeapFlat_data();
    void combosLeaveTheHeapFlat();
};

void TestEditActionsBuilders::initTestCase()
{
    InitConfManage();
}

void TestEditActionsBuilders::fontSizes()
{
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    ZorComboBox *box = addFontSizeCombox(&bar, 0);
    QCOMPARE(box->count(), 19);
    QCOMPARE(box->itemText(0), QStringLiteral("5"));
    QCOMPARE(box->itemText(18), QStringLiteral("72"));
    QVERIFY(!box->itemData(0).isValid());
    QVERIFY(box->isEditable());
    QVERIFY(box->lineEdit()->isReadOnly());
    QTest::keyClicks(box->lineEdit(), QStringLiteral("99"));
    QCOMPARE(box->currentText(), QStringLiteral("5"));
}

void TestEditActionsBuilders::radioPairs_data()
{
    QTest::addColumn<int>("pencilValue");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("glyphs");
    QTest::newRow("marker") << 5 << QList<int>{2, 5} << QList<int>{0xE618, 0xE660};
    QTest::newRow("mosaic") << 1 << QList<int>{2, 1} << QList<int>{0xE618, 0xE65F};
    QTest::newRow("straight and curve") << -1 << QList<int>{0, 1} << QList<int>{0xE600, 0xE644};
}

void TestEditActionsBuilders::radioPairs()
{
    QFETCH(int, pencilValue);
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, glyphs);
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    BtnRadioGroup *group = pencilValue < 0 ? addStraightCurveMode(&bar, 0) : addPenRectGroup(&bar, 0, pencilValue);
    QCOMPARE(group->buttons().size(), 2);
    for (int i = 0; i < 2; ++i) {
        auto *button = qobject_cast<ZorIconButton *>(group->buttons().at(i));
        QCOMPARE(int(button->iconChar().unicode()), glyphs.at(i));
        QCOMPARE(group->valueOf(button).toInt(), values.at(i));
        button->click();
        QCOMPARE(group->getSelectedMode().toInt(), values.at(i));
    }
    // One button stays checked: unchecking one checks the other.
    group->buttons().at(1)->click();
    QVERIFY(group->buttons().at(0)->isChecked());
    QCOMPARE(group->getSelectedMode().toInt(), values.at(0));
}

void TestEditActionsBuilders::paletteKeys_data()
{
    QTest::addColumn<bool>("marker");
    QTest::newRow("marker") << true;
    QTest::newRow("shared") << false;
}

void TestEditActionsBuilders::paletteKeys()
{
    QFETCH(bool, marker);
    auto *store = ConfStorage::instance();
    const QString common = store->get<QString>(QStringLiteral("Mark.Palette.Common"));
    const QString mark = store->get<QString>(QStringLiteral("Mark.Palette.Mark"));
    PaletteActions actions;
    {
        ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
        ZorColorPalette *palette = addColorCtrl(&bar, 0, &actions, marker);
        QCOMPARE(actions.primaryColorPalette(), palette);
        palette->exchangeColor(0, 1);
    }
    const QString newCommon = store->get<QString>(QStringLiteral("Mark.Palette.Common"));
    const QString newMark = store->get<QString>(QStringLiteral("Mark.Palette.Mark"));
    QCOMPARE(newCommon == common, marker);
    QCOMPARE(newMark == mark, !marker);
    const QString before = marker ? mark : common;
    const QString after = marker ? newMark : newCommon;
    QCOMPARE(after.split(',').value(0).toLower(), before.split(',').value(1).toLower());
    store->set<QString>(QStringLiteral("Mark.Palette.Common"), common);
    store->set<QString>(QStringLiteral("Mark.Palette.Mark"), mark);
}

void TestEditActionsBuilders::pickedColourNeedsAPalette()
{
    PaletteActions actions;
    QVERIFY(!actions.applyPickedColor(Qt::blue));
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    ZorColorPalette *palette = addColorCtrl(&bar, 0, &actions, false);
    QVERIFY(actions.applyPickedColor(QColor(10, 200, 30)));
    QCOMPARE(palette->getMainColor().rgb(), QColor(10, 200, 30).rgb());
}

void TestEditActionsBuilders::rectButtonWheelReachesOnlyItsPanel()
{
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    QList<double> radii;
    IconButtonWithFloatPanel *button = createRectButtonWithRoundRadius(
        bar.getLayer(0), [&](double radius) { radii << radius; }, [] { return 12.0; });
    bar.addWidget(button, 0);
    auto *panel = qobject_cast<FloatPanelRoundRadius *>(button->panel());
    QVERIFY(panel);
    QCOMPARE(panel->maximum(), 50);
    QSignalSpy barWheel(&bar, &ActionsBar::sigWheelEvent);
    QWheelEvent event = wheelUp();
    QApplication::sendEvent(button, &event);
    QCOMPARE(panel->roundRadius(), 1);
    QCOMPARE(radii, QList<double>{1});
    QCOMPARE(barWheel.size(), 0);
    panel->beforeVisible(true);
    QCOMPARE(panel->roundRadius(), 12);
}

void TestEditActionsBuilders::plainWheelStepsThePenSize()
{
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    EditCtrl::PenSizeCtrl *pen = addPenSizeCtrl(&bar, 0);
    PaletteActions actions;
    ZorColorPalette *palette = addColorCtrl(&bar, 0, &actions, false);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const double width = pen->value();
    const int alpha = palette->getMainColor().alpha();
    // A pause: the wheel throttle lets the first step through only after its gap.
    zorTestPause(60);
    QWheelEvent plain = wheelUp();
    emit bar.sigWheelEvent(&plain);
    QCOMPARE(pen->value(), width + 1);
    QCOMPARE(palette->getMainColor().alpha(), alpha);
}

void TestEditActionsBuilders::comboSizes_data()
{
    QTest::addColumn<QString>("builder");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("count");
    QTest::newRow("line shape") << "lineShape" << 100 << 10;
    QTest::newRow("pen style") << "penStyle" << 100 << 6;
    QTest::newRow("blend") << "blend" << 120 << 2;
}

void TestEditActionsBuilders::comboSizes()
{
    QFETCH(QString, builder);
    QFETCH(int, width);
    QFETCH(int, count);
    ActionsBar bar(2, ActionsBar::ActionsBarModeIndenpWindow);
    QComboBox *box = addCombo(builder, &bar);
    QCOMPARE(box->count(), count);
    QCOMPARE(box->focusPolicy(), Qt::NoFocus);
    QVERIFY(!box->isEditable());
    // Fixed controls are scaled by the bar's pixel ratio.
    QCOMPARE(box->width(), 2 * width);
    QCOMPARE(box->height(), 2 * bar.buttonHeight());
}

void TestEditActionsBuilders::combosLeaveTheHeapFlat_data()
{
    QTest::addColumn<QString>("builder");
    QTest::newRow("line shape") << "lineShape";
    QTest::newRow("pen style") << "penStyle";
    QTest::newRow("blend") << "blend";
    QTest::newRow("font size") << "fontSize";
}

// A capture's tool options are built again at every capture, under the
// application's style sheet: a combo box and its bar, made and dropped, must
// leave nothing behind (a style made for one combo and never deleted kept
// Qt's parse of its default sheet).
void TestEditActionsBuilders::combosLeaveTheHeapFlat()
{
    QFETCH(QString, builder);
    const QString before = qApp->styleSheet();
    ZorStyleTheme::instance()->realLoadMainQss();
    QVERIFY(!qApp->styleSheet().isEmpty());
    const auto round = [&] {
        auto *bar = new ActionsBar(1, ActionsBar::ActionsBarModeIndenpWindow);
        addCombo(builder, bar);
        bar->show();
        bar->ensurePolished();
        QCoreApplication::processEvents();
        delete bar;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Qt's pixmap cache (bounded) keeps each drawn icon under a key of its
    // own; what it holds is left out on both sides.
    const auto inUse = [] {
        QPixmapCache::clear();
        malloc_trim(0);
        return mallinfo2().uordblks;
    };
    round(); // the first may fill Qt's caches
    round();
    const size_t start = inUse();
    for (int i = 0; i < 100; ++i)
        round();
    const size_t end = inUse();
    qApp->setStyleSheet(before);
    const qint64 grown = qint64(end) - qint64(start);
    qInfo("100 bars with a %s combo box kept %lld bytes", qPrintable(builder), grown);
    // Qt itself keeps a little of each (the rules of the combo's popup frame,
    // under 1.5 KB); a style of its own kept about 17 KB a combo.
    QVERIFY2(grown < 100 * 3 * 1024, qPrintable(QStringLiteral("100 bars kept %1 bytes").arg(grown)));
}

QTEST_MAIN(TestEditActionsBuilders)
#include "test_editactionsbuilders.moc"
