#include "btnactiongroup.h"
#include "confstorage.h"
#include "editactions.h"
#include "editctrlcheckbox.h"
#include "editctrlsizectrl.h"
#include "edititemcustomshape.h"
#include "edititemhighlight.h"
#include "edititemmarker.h"
#include "edititemmeta.h"
#include "edititempencil.h"
#include "linestylepickers.h"
#include "markeractions.h"
#include "markeraserconfig.h"
#include "markgeometryconfig.h"
#include "marklineconfigs.h"
#include "markserialconfig.h"
#include "markmosaicconfig.h"
#include "marktextconfig.h"
#include "pencilactions.h"
#include "tooloptionsbar.h"
#include "watermarkconfig.h"
#include "zorbelicon.h"
#include "zorcolorpalette.h"
#include "zorcursor.h"
#include "zorlocalstorage.h"
#include "zorlookcheck.h"
#include "zorsettings.h"
#include "zorstyletheme.h"
#include "zortesttime.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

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
    void pickedColourRefused_data();
    void pickedColourRefused();
    void sharedColourLeavesTheMarkerAlone();
    void markerRectangleMode();
    void pathButtonSwapsOnSecondClick();
    void wheelStepsThePen_data();
    void wheelStepsThePen();
    void geometryEnablement_data();
    void geometryEnablement();
    void sessionPutsTheToolsOptionsOnTheBar();
    void renders_data();
    void renders();

private:
    QTemporaryDir mDir;
};

void TestToolOptions::initTestCase()
{
    qputenv("HOME", mDir.path().toUtf8());
    // The icon font registered as at the program's start.
    ZorbelIcon::Init();
    LocalStorage.init(mDir.filePath(QStringLiteral("local.ini")));
    InitConfManage();
    TrigerGraphicEditManage::initConfig();
}

void TestToolOptions::init() { freshStore(); }

void TestToolOptions::loadsSilently_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<double>("penWidth");
    QTest::addColumn<QColor>("colour");
    const QColor shared = markCommonConfig().color;
    QTest::newRow("Pencil") << "Pencil" << 16.0 << shared;
    QTest::newRow("Marker") << "Marker" << 12.0 << QColor(255, 255, 0);
    QTest::newRow("Arrow") << "Arrow" << 12.0 << shared;
    QTest::newRow("Geometry") << "Geometry" << 12.0 << shared;
    QTest::newRow("BrokenLine") << "BrokenLine" << 12.0 << shared;
    QTest::newRow("Text") << "Text" << 0.0 << shared;
    QTest::newRow("HighLight") << "HighLight" << 0.0 << QColor();
    QTest::newRow("Mosaic") << "Mosaic" << 12.0 << QColor();
    QTest::newRow("Eraser") << "Eraser" << 12.0 << QColor();
    QTest::newRow("Watermark") << "Watermark" << 0.0 << QColor();
}

// Filling the controls on a fresh store shows the defaults and neither
// writes nor tells the session.
void TestToolOptions::loadsSilently()
{
    QFETCH(QString, tool);
    QFETCH(double, penWidth);
    QFETCH(QColor, colour);
    OptionsOnBar options(tool);
    QCOMPARE(options.writes, 0);
    QCOMPARE(options.updates->size(), 0);
    auto *size = options.find<EditCtrl::PenSizeCtrl>();
    QCOMPARE(size != nullptr, penWidth > 0);
    if (size)
        QCOMPARE(size->value(), penWidth);
    ZorColorPalette *palette = options.actions->primaryColorPalette();
    QCOMPARE(palette != nullptr, colour.isValid());
    if (palette)
        QCOMPARE(palette->getMainColor().rgba(), colour.rgba());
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
    QTest::newRow("broken line style") << "BrokenLine" << QByteArray("configSetPenStyle") << QVariant(1);
    QTest::newRow("text size") << "Text" << QByteArray("configSetSize") << QVariant(QStringLiteral("30"));
    QTest::newRow("text bold") << "Text" << QByteArray("configSetBlod") << QVariant(true);
    QTest::newRow("mosaic width") << "Mosaic" << QByteArray("configSetPenWidth") << QVariant(12.0);
    QTest::newRow("eraser width") << "Eraser" << QByteArray("configSetPenWidth") << QVariant(12.0);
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
    case QVariant::Bool:
        invoked = QMetaObject::invokeMethod(options.actions, slot.constData(), Q_ARG(bool, value.toBool()));
        break;
    case QVariant::String:
        invoked = QMetaObject::invokeMethod(options.actions, slot.constData(), Q_ARG(QString, value.toString()));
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
    QTest::newRow("BrokenLine") << "BrokenLine" << "MarkBar.Common.Color";
    QTest::newRow("Text") << "Text" << "MarkBar.Common.Color";
    QTest::newRow("HighLight") << "HighLight" << "MarkBar.Common.Color";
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
    // The spotlight's colour reaches its mask directly, not through the session.
    QCOMPARE(options.updates->size(), tool == QLatin1String("HighLight") ? 0 : 1);
    QCOMPARE(options.writes, 1);
    // Without a palette nothing takes the colour.
    if (tool == QLatin1String("HighLight"))
        return;
    options.actions->setPrimaryColorPalette(nullptr);
    QVERIFY(!options.actions->applyPickedColor(Qt::blue));
}

void TestToolOptions::pickedColourRefused_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("Mosaic") << "Mosaic";
    QTest::newRow("Eraser") << "Eraser";
    QTest::newRow("HighLight without its bar") << "HighLight";
}

void TestToolOptions::pickedColourRefused()
{
    QFETCH(QString, tool);
    AnnotationCanvas canvas;
    std::unique_ptr<QObject> actions(getEditItemMeta(tool)->createActions(canvas.session));
    if (tool != QLatin1String("HighLight")) {
        OptionsOnBar options(tool);
        QVERIFY(!options.actions->applyPickedColor(Qt::blue));
        QCOMPARE(options.writes, 0);
    }
    QVERIFY(!qobject_cast<EditActions *>(actions.get())->applyPickedColor(Qt::blue));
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

// Each tool picked replaces the options below the tools; a change restyles
// the focused item; leaving the tools takes the layer away.
void TestToolOptions::sessionPutsTheToolsOptionsOnTheBar()
{
    AnnotationCanvas canvas;
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    TrigerGraphicEditManage *session = canvas.session;
    session->addEditBthsToActionBar(&bar, false, true);
    QCOMPARE(bar.layerCount(), 1);
    session->switchMarkEditTypeTo(QStringLiteral("Pencil"));
    QPointer<EditActions> pencil = session->editActions();
    QVERIFY(qobject_cast<PencilActions *>(pencil));
    QCOMPARE(bar.layerCount(), 2);
    QVERIFY(bar.getLayer(1)->findChild<EditCtrl::PenSizeCtrl *>());
    QCOMPARE(session->cursor().pixmap().toImage(), pencil->getPreEditCursor()->pixmap().toImage());

    session->switchMarkEditTypeTo(QStringLiteral("Geometry"));
    QVERIFY(!pencil);
    QCOMPARE(bar.layerCount(), 2);
    // The pencil's controls go on the next turn of the event loop.
    ZOR_TRY_COMPARE(bar.getLayer(1)->findChildren<EditCtrl::PenSizeCtrl *>().size(), 1);
    auto *size = bar.getLayer(1)->findChild<EditCtrl::PenSizeCtrl *>();
    canvas.drag({QPointF(40, 40), QPointF(80, 70), QPointF(120, 100)});
    auto *shape = dynamic_cast<EditItemCustomShape *>(session->getFocusEditItem());
    QVERIFY(shape);
    QCOMPARE(shape->getParamsPen().widthF(), 12.0);
    size->setValue(20);
    Q_EMIT size->sigValueChanged(20);
    QCOMPARE(shape->getParamsPen().widthF(), 20.0);
    // Settings changed elsewhere (an undo, say) reach the controls.
    MarkGeometryConfigApp.setPenWidth(7);
    session->refreshActionsUI();
    QCOMPARE(size->value(), 7.0);

    session->exitEditMode();
    QVERIFY(!session->editActions());
    QCOMPARE(bar.layerCount(), 1);
}

namespace {

// The settings that show each tool's options in a state other than fresh.
void changeSettings(const QString &tool)
{
    if (tool == QLatin1String("Pencil")) {
        MarkPencilConfigApp.setPenWidth(30);
        MarkPencilConfigApp.setPenStyle(2);
    } else if (tool == QLatin1String("Marker")) {
        MarkMarkerConfigApp.setPathMode(2);
        MarkMarkerConfigApp.setMarkerBlendMode(1);
    } else if (tool == QLatin1String("Arrow")) {
        MarkArrowConfigApp.setLineShape(6);
        MarkArrowConfigApp.setPenStyle(3);
    } else if (tool == QLatin1String("Geometry")) {
        MarkGeometryConfigApp.setFilling(true);
        MarkGeometryConfigApp.setPathMode(3);
    } else if (tool == QLatin1String("BrokenLine")) {
        MarkBrokenLineConfigApp.setFill(true);
        MarkBrokenLineConfigApp.setStraightCurveMode(1);
    } else if (tool == QLatin1String("Serial")) {
        MarkSerialConfigApp.setSerialType(1);
        MarkSerialConfigApp.setEmbeddedTextOutline(true);
    } else if (tool == QLatin1String("Text")) {
        MarkTextConfigApp.setSize(17.5);
        MarkTextConfigApp.setBackground(true);
        MarkTextConfigApp.setItalics(true);
    } else if (tool == QLatin1String("HighLight")) {
        MarkHighLightConfigApp.setStroke(true);
        MarkHighLightConfigApp.setOpacity(40);
        MarkHighLightConfigApp.setPathMode(3);
    } else if (tool == QLatin1String("Mosaic")) {
        MarkMosaicConfigApp.setMosaicMode(2);
        MarkMosaicConfigApp.setPathMode(2);
    } else if (tool == QLatin1String("Eraser")) {
        MarkEraserConfigApp.setPathMode(2);
    } else if (tool == QLatin1String("Watermark")) {
        WatermarkConfigApp.setText(QStringLiteral("Draft"));
        WatermarkConfigApp.setPosition(3);
        WatermarkConfigApp.setOutline(true);
    }
}

QImage barPicture(const QString &tool, double ratio, QStringList *missingGlyphs = nullptr)
{
    OptionsOnBar options(tool, ratio);
    options.bar.prepareReAdjustSize(true);
    options.bar.show();
    if (!QTest::qWaitForWindowExposed(&options.bar))
        return QImage();
    options.bar.prepareReAdjustSize(true);
    QCoreApplication::processEvents();
    if (missingGlyphs)
        *missingGlyphs = ZorLookCheck::iconsWithoutGlyph(options.bar.getLayer(options.layer));
    return options.bar.getLayer(options.layer)->grab().toImage();
}

} // namespace

void TestToolOptions::renders_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("ratio");
    for (const char *tool :
         {"Pencil", "Marker", "Arrow", "Geometry", "BrokenLine", "Serial", "Text", "HighLight", "Mosaic", "Eraser", "Watermark"}) {
        for (int mode : {int(ZorStyleTheme::Light), int(ZorStyleTheme::Dark)}) {
            for (double ratio : {1.0, 2.0}) {
                const QString name = QStringLiteral("%1-%2-r%3")
                                         .arg(QString::fromLatin1(tool).toLower(),
                                              mode == ZorStyleTheme::Light ? QStringLiteral("light")
                                                                           : QStringLiteral("dark"))
                                         .arg(int(ratio));
                QTest::newRow(qPrintable(name)) << QString::fromLatin1(tool) << mode << ratio;
            }
        }
    }
}

// Each tool's layer, fresh above and changed below, as the bar shows it;
// every icon it shows has its glyph.
void TestToolOptions::renders()
{
    QFETCH(QString, tool);
    QFETCH(int, mode);
    QFETCH(double, ratio);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    QStringList missingGlyphs;
    const QImage fresh = barPicture(tool, ratio, &missingGlyphs);
    changeSettings(tool);
    const QImage changed = barPicture(tool, ratio);
    QVERIFY(!fresh.isNull() && !changed.isNull());
    QVERIFY2(missingGlyphs.isEmpty(), qPrintable(missingGlyphs.join(QStringLiteral(", "))));
    QVERIFY(fresh != changed);
    const int gap = int(8 * ratio);
    QImage picture(std::max(fresh.width(), changed.width()) + 2 * gap, fresh.height() + changed.height() + 3 * gap,
                   QImage::Format_ARGB32);
    picture.fill(mode == ZorStyleTheme::Light ? QColor(236, 239, 243) : QColor(40, 42, 48));
    QPainter painter(&picture);
    painter.drawImage(gap, gap, fresh);
    painter.drawImage(gap, fresh.height() + 2 * gap, changed);
    painter.end();
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(picture.save(dir + QStringLiteral("/tool-options-%1.png").arg(name)));
}

QTEST_MAIN(TestToolOptions)
#include "test_tooloptions.moc"
