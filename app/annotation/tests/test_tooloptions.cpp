#include "actionsbar.h"
#include "annotationcanvas.h"
#include "btnactiongroup.h"
#include "confstorage.h"
#include "editactions.h"
#include "editctrlcheckbox.h"
#include "editctrlsizectrl.h"
#include "edititemmarker.h"
#include "edititemmeta.h"
#include "edititempencil.h"
#include "linestylepickers.h"
#include "markeractions.h"
#include "markgeometryconfig.h"
#include "marklineconfigs.h"
#include "zorcolorpalette.h"
#include "zorcursor.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"
#include "zorstyletheme.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QWheelEvent wheel(int delta)
{
    return QWheelEvent(QPointF(4, 4), QPointF(4, 4), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
}

// Every tool setting back to its default, as on a fresh store.
void freshStore()
{
    ConfStorage *store = ConfStorage::instance();
    for (const QString &key : store->mConfValues.keys()) {
        if (key.startsWith(QLatin1String("MarkBar.")))
            store->setToDefault(key, false);
    }
    gSet.markUseTheSameColorForAllTools = true;
}

// One tool's option object on its own layer of a real bar, counting the
// store's writes and the object's change signals.
struct OptionsOnBar
{
    explicit OptionsOnBar(const QString &tool, double ratio = 1)
        : bar(ratio, ActionsBar::ActionsBarModeIndenpWindow)
    {
        ConfStorage::instance()->setClock([this] {
            ++writes;
            return QDateTime::fromSecsSinceEpoch(1700000000);
        });
        actions = qobject_cast<EditActions *>(getEditItemMeta(tool)->createActions(canvas.session));
        layer = bar.addLayer();
        actions->setActionsBar(&bar, layer);
        updates = std::make_unique<QSignalSpy>(actions, &EditActions::sigConfigUpdated);
        actions->loadConfig();
    }
    ~OptionsOnBar()
    {
        delete actions;
        ConfStorage::instance()->setClock({});
    }
    template <typename T>
    T *find(const QString &name = QString()) const
    {
        return bar.getLayer(layer)->findChild<T *>(name);
    }
    template <typename T>
    QList<T *> findAll() const
    {
        return bar.getLayer(layer)->findChildren<T *>();
    }
    void showBar()
    {
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The wheel throttle lets the first step through only after its gap.
        QTest::qWait(60);
    }
    void resetCounts()
    {
        writes = 0;
        updates->clear();
    }

    AnnotationCanvas canvas;
    ActionsBar bar;
    EditActions *actions = nullptr;
    int layer = 0;
    int writes = 0;
    std::unique_ptr<QSignalSpy> updates;
};

QImage cursorImage(const QCursor *cursor) { return cursor->pixmap().toImage(); }

} // namespace

class TestToolOptions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void loadsSilently_data();
    void loadsSilently();
    void storedValueSignalsWithoutWriting_data();
    void storedValueSignalsWithoutWriting();
    void pickedColour_data();
    void pickedColour();
    void sharedColourLeavesTheMarkerAlone();
    void markerRectangleMode();
    void pathButtonSwapsOnSecondClick();
    void wheelStepsThePen_data();
    void wheelStepsThePen();
    void geometryEnablement_data();
    void geometryEnablement();

private:
    QTemporaryDir mDir;
};

void TestToolOptions::initTestCase()
{
    qputenv("HOME", mDir.path().toUtf8());
    LocalStorage.init(mDir.filePath(QStringLiteral("local.ini")));
    InitConfManage();
    TrigerGraphicEditManage::initConfig();
}

void TestToolOptions::init() { freshStore(); }

void TestToolOptions::loadsSilently_data()
{
    QTest::addColumn<QString>("tool");
    for (const char *tool : {"Pencil", "Marker", "Arrow", "Geometry"})
        QTest::newRow(tool) << QString::fromLatin1(tool);
}

// Filling the controls on a fresh store shows the defaults and neither
// writes nor tells the session.
void TestToolOptions::loadsSilently()
{
    QFETCH(QString, tool);
    OptionsOnBar options(tool);
    QCOMPARE(options.writes, 0);
    QCOMPARE(options.updates->size(), 0);
    auto *size = options.find<EditCtrl::PenSizeCtrl>();
    QVERIFY(size);
    const double defaults = tool == QLatin1String("Pencil") ? 16 : 12;
    QCOMPARE(size->value(), defaults);
    const QColor colour = tool == QLatin1String("Marker") ? QColor(255, 255, 0) : markCommonConfig().color;
    QCOMPARE(options.actions->primaryColorPalette()->getMainColor().rgba(), colour.rgba());
    // Loading again changes nothing either.
    options.actions->loadConfig();
    QCOMPARE(options.writes, 0);
    QCOMPARE(options.updates->size(), 0);
}

void TestToolOptions::storedValueSignalsWithoutWriting_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("pencil width") << "Pencil" << QByteArray("configSetPenWidth") << QVariant(16.0);
    QTest::newRow("pencil style") << "Pencil" << QByteArray("configSetPenStyle") << QVariant(1);
    QTest::newRow("marker blend") << "Marker" << QByteArray("configSetMarkerBlendMode") << QVariant(0);
    QTest::newRow("marker colour") << "Marker" << QByteArray("configSetColor") << QVariant(QColor(255, 255, 0));
    QTest::newRow("arrow shape") << "Arrow" << QByteArray("configSetLineShape") << QVariant(1);
    QTest::newRow("arrow colour") << "Arrow" << QByteArray("configSetColor") << QVariant(markCommonConfig().color);
    QTest::newRow("geometry radius") << "Geometry" << QByteArray("configSetRectRoundRadius") << QVariant(0.0);
    QTest::newRow("geometry width") << "Geometry" << QByteArray("configSetPenWidth") << QVariant(12.0);
}

// Choosing what is stored writes nothing but still restyles the focused item.
void TestToolOptions::storedValueSignalsWithoutWriting()
{
    QFETCH(QString, tool);
    QFETCH(QByteArray, slot);
    QFETCH(QVariant, value);
    OptionsOnBar options(tool);
    bool invoked = false;
    switch (int(value.type())) {
    case QVariant::Double:
        invoked = QMetaObject::invokeMethod(options.actions, slot.constData(), Q_ARG(double, value.toDouble()));
        break;
    case QVariant::Int:
        invoked = QMetaObject::invokeMethod(options.actions, slot.constData(), Q_ARG(int, value.toInt()));
        break;
    case QVariant::Color:
        invoked = QMetaObject::invokeMethod(options.actions, slot.constData(),
                                            Q_ARG(QColor, value.value<QColor>()));
        break;
    }
    QVERIFY(invoked);
    QCOMPARE(options.writes, 0);
    QCOMPARE(options.updates->size(), 1);
}

void TestToolOptions::pickedColour_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("key");
    QTest::newRow("Pencil") << "Pencil" << "MarkBar.Common.Color";
    QTest::newRow("Marker") << "Marker" << "MarkBar.Marker.Color";
    QTest::newRow("Arrow") << "Arrow" << "MarkBar.Common.Color";
    QTest::newRow("Geometry") << "Geometry" << "MarkBar.Common.Color";
}

// A colour picked from the screen arrives as if chosen on the palette.
void TestToolOptions::pickedColour()
{
    QFETCH(QString, tool);
    QFETCH(QString, key);
    OptionsOnBar options(tool);
    const QColor picked(10, 200, 30);
    QVERIFY(options.actions->applyPickedColor(picked));
    QCOMPARE(ConfStorage::instance()->get<QColor>(key).rgb(), picked.rgb());
    QCOMPARE(options.updates->size(), 1);
    QCOMPARE(options.writes, 1);
    // Without a palette nothing takes the colour.
    options.actions->setPrimaryColorPalette(nullptr);
    QVERIFY(!options.actions->applyPickedColor(Qt::blue));
}

void TestToolOptions::sharedColourLeavesTheMarkerAlone()
{
    const QColor shared(20, 40, 220);
    const QColor own(200, 100, 0);
    MarkPencilConfigApp.ownColor = own;
    {
        OptionsOnBar pencil(QStringLiteral("Pencil"));
        pencil.actions->applyPickedColor(shared);
    }
    QCOMPARE(MarkPencilConfigApp.ownColor, own);
    {
        OptionsOnBar arrow(QStringLiteral("Arrow"));
        QCOMPARE(arrow.actions->primaryColorPalette()->getMainColor().rgb(), shared.rgb());
        OptionsOnBar marker(QStringLiteral("Marker"));
        QCOMPARE(marker.actions->primaryColorPalette()->getMainColor().rgb(), QColor(255, 255, 0).rgb());
    }
    // Switched off, each tool shows its own colour again.
    gSet.markUseTheSameColorForAllTools = false;
    OptionsOnBar pencil(QStringLiteral("Pencil"));
    QCOMPARE(pencil.actions->primaryColorPalette()->getMainColor().rgb(), own.rgb());
    const QColor mine(1, 2, 3);
    pencil.actions->applyPickedColor(mine);
    QCOMPARE(MarkPencilConfigApp.ownColor.rgb(), mine.rgb());
    QCOMPARE(markCommonConfig().color.rgb(), shared.rgb());
}

// Rectangle marks have no width: the size is off and the cursor is the
// cross; back to free-hand the pen cursor is built again, at 65 % alpha.
void TestToolOptions::markerRectangleMode()
{
    OptionsOnBar options(QStringLiteral("Marker"));
    auto *group = options.find<BtnRadioGroup>();
    auto *size = options.find<EditCtrl::PenSizeCtrl>();
    QColor pen = options.actions->primaryColorPalette()->getMainColor();
    pen.setAlphaF(MarkerActions::kCursorAlpha);
    const QImage penCursor = PencilCursor::buildPixmap(12, pen, gSet.markPencilCursorType).toImage();
    QCOMPARE(cursorImage(options.actions->getPreEditCursor()), penCursor);
    QVERIFY(size->isEnabled());

    group->buttons().at(0)->click();
    QCOMPARE(MarkMarkerConfigApp.pathMode, 2);
    QVERIFY(!size->isEnabled());
    QCOMPARE(cursorImage(options.actions->getPreEditCursor()),
             cursorImage(&ZorCursor::getZorCursor(ZorCursor::Cross, 0)));
    QCOMPARE(options.updates->size(), 1);

    group->buttons().at(1)->click();
    QCOMPARE(MarkMarkerConfigApp.pathMode, 5);
    QVERIFY(size->isEnabled());
    QCOMPARE(cursorImage(options.actions->getPreEditCursor()), penCursor);
}

void TestToolOptions::pathButtonSwapsOnSecondClick()
{
    OptionsOnBar options(QStringLiteral("Marker"));
    auto *group = options.find<BtnRadioGroup>();
    QCOMPARE(group->getSelectedMode().toInt(), 5);
    group->buttons().at(1)->click();
    QCOMPARE(group->getSelectedMode().toInt(), 2);
    QCOMPARE(MarkMarkerConfigApp.pathMode, 2);
}

void TestToolOptions::wheelStepsThePen_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("key");
    QTest::newRow("Pencil") << "Pencil" << "MarkBar.Pencil.PenWidth";
    QTest::newRow("Marker") << "Marker" << "MarkBar.Marker.PenWidth";
    QTest::newRow("Arrow") << "Arrow" << "MarkBar.Arrow.PenWidth";
}

// One wheel step moves the width by one and is stored; at the maximum it
// writes and emits nothing.
void TestToolOptions::wheelStepsThePen()
{
    QFETCH(QString, tool);
    QFETCH(QString, key);
    const double max = gSet.markMaxPencilWidth;
    {
        OptionsOnBar options(tool);
        options.showBar();
        const double before = ConfStorage::instance()->get<double>(key);
        QWheelEvent up = wheel(120);
        Q_EMIT options.bar.sigWheelEvent(&up);
        QCOMPARE(ConfStorage::instance()->get<double>(key), before + 1);
        QCOMPARE(options.updates->size(), 1);
        QCOMPARE(options.writes, 1);
    }
    ConfStorage::instance()->set<double>(key, max);
    OptionsOnBar options(tool);
    options.showBar();
    QWheelEvent up = wheel(120);
    Q_EMIT options.bar.sigWheelEvent(&up);
    QCOMPARE(ConfStorage::instance()->get<double>(key), max);
    QCOMPARE(options.updates->size(), 0);
    QCOMPARE(options.writes, 0);
}

void TestToolOptions::geometryEnablement_data()
{
    QTest::addColumn<bool>("filling");
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("outlineEnabled");
    QTest::addColumn<bool>("radiusEnabled");
    QTest::newRow("outlined rectangle") << false << 2 << true << true;
    QTest::newRow("filled rectangle") << true << 2 << false << true;
    QTest::newRow("outlined ellipse") << false << 3 << true << false;
    QTest::newRow("filled ellipse") << true << 3 << false << false;
}

void TestToolOptions::geometryEnablement()
{
    QFETCH(bool, filling);
    QFETCH(int, shape);
    QFETCH(bool, outlineEnabled);
    QFETCH(bool, radiusEnabled);
    MarkGeometryConfigApp.setRectRoundRadius(7);
    OptionsOnBar options(QStringLiteral("Geometry"));
    options.resetCounts();
    if (filling)
        options.find<EditCtrl::CheckBox>()->click();
    auto *group = options.find<BtnRadioGroup>();
    if (shape != group->getSelectedMode().toInt())
        group->buttons().at(1)->click();
    QCOMPARE(MarkGeometryConfigApp.filling, filling);
    QCOMPARE(MarkGeometryConfigApp.pathMode, shape);
    QCOMPARE(options.find<QPenStyleCombobox>()->isEnabled(), outlineEnabled);
    QCOMPARE(options.find<EditCtrl::PenSizeCtrl>()->isEnabled(), outlineEnabled);
    QCOMPARE(options.find<EditCtrl::RoundedSizeCtrl>()->isEnabled(), radiusEnabled);
    // The radius stays stored while the ellipse hides it.
    QCOMPARE(MarkGeometryConfigApp.rectRoundRadius, 7.0);
    QCOMPARE(options.updates->size(), (filling ? 1 : 0) + (shape == 3 ? 1 : 0));
}

QTEST_MAIN(TestToolOptions)
#include "test_tooloptions.moc"
