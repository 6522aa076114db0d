#include "zorcolorbuttons.h"
#include "zorcombobox.h"
#include "zordragsnapshot.h"
#include "zortranslucency.h"
#include "zorwidgettest.h"
#include "zortesttime.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QImage>
#include <QPainter>

#include <memory>

class TestZorTranslucency : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { ZorSetCompositorOverride(1); }
    void bodyRegionLeavesOutTheRim_data();
    void bodyRegionLeavesOutTheRim();
    void maskFollowsCompositor();
    void opacityZeroHidesWithoutCompositor_data();
    void opacityZeroHidesWithoutCompositor();
    void popupListBecomesOpaqueWithoutCompositor_data();
    void popupListBecomesOpaqueWithoutCompositor();
    void roundedListIsCutToWhatItPaints_data();
    void roundedListIsCutToWhatItPaints();
    void colourButtonMenuIsCutToWhatItPaints();
    void cutFollowsTheBodyAsTheWindowGrows();
    void dragSnapshotIsCutToItsPicture();
};

namespace {

// A window that paints a white body inset by a margin, as a bubble inside its
// shadow's room does.
class InsetBody : public QWidget
{
public:
    InsetBody()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        ZorWidget::CutToPaintedBody(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect().adjusted(8, 8, -8, -8), Qt::white);
    }
};

// The first corner of `r` the mask keeps, as a message; empty when none.
QString keptCorner(const QRegion &mask, const QRect &r)
{
    for (const QPoint &corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
        if (mask.contains(corner))
            return QStringLiteral("corner %1,%2 kept").arg(corner.x()).arg(corner.y());
    }
    return QString();
}

} // namespace

void TestZorTranslucency::bodyRegionLeavesOutTheRim_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("radius");
    QTest::newRow("aligned, radius 12") << QRectF(10, 10, 100, 60) << 12.0;
    QTest::newRow("aligned, radius 4") << QRectF(0, 0, 200, 100) << 4.0;
    QTest::newRow("half-pixel edges, radius 7.5") << QRectF(0.5, 0.5, 120, 40) << 7.5;
}

void TestZorTranslucency::bodyRegionLeavesOutTheRim()
{
    QFETCH(QRectF, rect);
    QFETCH(double, radius);
    QPainterPath body;
    body.addRoundedRect(rect, radius, radius);
    const QRegion region = ZorWidget::OpaqueBodyRegion(body);
    // The kept pixels are exactly those the painted body covers fully: a
    // blended one would show dark without a compositor, a covered one cut
    // away would bite into the body's edge.
    QImage painted(int(rect.right()) + 3, int(rect.bottom()) + 3, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    QPainter painter(&painted);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(body, Qt::white);
    painter.end();
    int blendedKept = 0, coveredCut = 0;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            const bool kept = region.contains(QPoint(x, y));
            const int alpha = qAlpha(painted.pixel(x, y));
            blendedKept += kept && alpha < 255;
            coveredCut += !kept && alpha == 255;
        }
    }
    QCOMPARE(blendedKept, 0);
    QCOMPARE(coveredCut, 0);
    QVERIFY(!region.contains(rect.topLeft().toPoint()));
}

void TestZorTranslucency::maskFollowsCompositor()
{
    QWidget window;
    window.resize(200, 100);
    QPainterPath body;
    body.addRoundedRect(QRectF(20, 20, 160, 60), 8, 8);
    ZorWidget::ApplyBodyMask(&window, body, false);
    QVERIFY(!window.mask().isEmpty());
    QVERIFY(!window.mask().contains(QPoint(5, 5)));
    ZorWidget::ApplyBodyMask(&window, body, true);
    QVERIFY(window.mask().isEmpty());
}

void TestZorTranslucency::opacityZeroHidesWithoutCompositor_data()
{
    QTest::addColumn<bool>("composited");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<double>("windowOpacity");
    QTest::newRow("no compositor, 0") << false << 0.0 << false << 1.0;
    QTest::newRow("no compositor, 0.4") << false << 0.4 << true << 1.0;
    QTest::newRow("compositor, 0") << true << 0.0 << true << 0.0;
    QTest::newRow("compositor, 0.4") << true << 0.4 << true << 0.4;
}

void TestZorTranslucency::opacityZeroHidesWithoutCompositor()
{
    QFETCH(bool, composited);
    QFETCH(double, opacity);
    QFETCH(bool, visible);
    QFETCH(double, windowOpacity);
    QWidget window;
    window.show();
    ZorWidget::SetWindowOpacitySafe(&window, opacity, composited);
    QCOMPARE(window.isVisible(), visible);
    QVERIFY(qAbs(window.windowOpacity() - windowOpacity) < 0.01);
}

void TestZorTranslucency::popupListBecomesOpaqueWithoutCompositor_data()
{
    QTest::addColumn<int>("compositor");
    QTest::addColumn<bool>("translucent");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("running") << 1 << true;
}

void TestZorTranslucency::popupListBecomesOpaqueWithoutCompositor()
{
    QFETCH(int, compositor);
    QFETCH(bool, translucent);
    ZorSetCompositorOverride(compositor);
    QWidget window;
    auto *combo = new ZorComboBox(&window);
    combo->addItems({"a", "b"});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    combo->showPopup();
    ZOR_TRY_VERIFY(combo->view()->isVisible());
    QCOMPARE(combo->view()->window()->testAttribute(Qt::WA_TranslucentBackground), translucent);
    combo->hidePopup();
}

void TestZorTranslucency::roundedListIsCutToWhatItPaints_data()
{
    QTest::addColumn<int>("compositor");
    QTest::addColumn<bool>("kitBox");
    QTest::newRow("kit box, no compositor") << 0 << true;
    QTest::newRow("plain box given the look, no compositor") << 0 << false;
    QTest::newRow("kit box, compositor") << 1 << true;
    QTest::newRow("plain box given the look, compositor") << 1 << false;
}

// A list whose rounded corners only the style sheet knows: without a
// compositor its corners are cut away and its body kept; with one, nothing
// is cut.
void TestZorTranslucency::roundedListIsCutToWhatItPaints()
{
    QFETCH(int, compositor);
    QFETCH(bool, kitBox);
    ZorSetCompositorOverride(compositor);
    QWidget window;
    QComboBox *combo = kitBox ? new ZorComboBox(&window) : new QComboBox(&window);
    if (!kitBox)
        UseStyleSheetDropDown(combo);
    QVERIFY(qobject_cast<QListView *>(combo->view()));
    QCOMPARE(combo->view()->window()->windowFlags(), Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    QVERIFY(combo->style()->inherits("QWindowsStyle"));
    combo->addItems({"a", "b", "c"});
    combo->setStyleSheet(QStringLiteral("QComboBox QAbstractItemView { border: 1px solid #d0d0d0;"
                                        " border-radius: 8px; background: white; }"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    combo->showPopup();
    QWidget *popup = combo->view()->window();
    ZOR_TRY_VERIFY(popup->isVisible());
    if (!compositor) {
        ZOR_TRY_VERIFY(!popup->mask().isEmpty());
        // The mask follows the popup's laid-out shape: its corners are cut once it holds.
        static_cast<void>(QTest::qWaitFor([popup] { return keptCorner(popup->mask(), popup->rect()).isEmpty(); },
                                          zorTestCeiling(kZorTestWaitMs)));
    }
    const QRegion mask = popup->mask();
    combo->hidePopup();
    if (compositor) {
        QVERIFY(mask.isEmpty());
        return;
    }
    const QRect r = popup->rect();
    const QString kept = keptCorner(mask, r);
    QVERIFY2(kept.isEmpty(), qPrintable(kept));
    QVERIFY(mask.contains(r.center()));
    QVERIFY(mask.contains(QPoint(r.center().x(), r.top() + 1)));
    QVERIFY(mask.contains(QPoint(r.left() + 1, r.center().y())));
}

// The colour button's preset menu, rounded by a style sheet, without a
// compositor: its corners are cut away, its body kept.
void TestZorTranslucency::colourButtonMenuIsCutToWhatItPaints()
{
    ZorSetCompositorOverride(0);
    QWidget window;
    auto *button = new ColorSelectButton(&window);
    button->addPresetColor(QStringLiteral("Red"), Qt::red);
    QMenu *menu = button->menu();
    QVERIFY(menu);
    menu->setStyleSheet(QStringLiteral("QMenu { border: 1px solid #d0d0d0; border-radius: 8px; background: white; }"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    menu->popup(window.mapToGlobal(QPoint(10, 10)));
    ZOR_TRY_VERIFY(menu->isVisible());
    ZOR_TRY_VERIFY(!menu->mask().isEmpty());
    const QRegion mask = menu->mask();
    const QRect r = menu->rect();
    menu->hide();
    const QString kept = keptCorner(mask, r);
    QVERIFY2(kept.isEmpty(), qPrintable(kept));
    QVERIFY(mask.contains(r.center()));
}

void TestZorTranslucency::cutFollowsTheBodyAsTheWindowGrows()
{
    ZorSetCompositorOverride(0);
    InsetBody window;
    window.resize(60, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ZOR_TRY_COMPARE(window.mask().boundingRect(), QRect(8, 8, 44, 24));
    // Cut again once it is already cut: the new cut is where the body now
    // is, neither shifted by the old one nor bounded by it.
    window.resize(100, 50);
    ZOR_TRY_COMPARE(window.mask().boundingRect(), QRect(8, 8, 84, 34));
    QCOMPARE(window.mask(), QRegion(8, 8, 84, 34));
}

void TestZorTranslucency::dragSnapshotIsCutToItsPicture()
{
    ZorSetCompositorOverride(0);
    QPixmap picture(80, 30);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(picture.rect()), 8, 8);
    }
    std::unique_ptr<QLabel> snapshot(ZorWidget::NewDragSnapshot(picture, 0.9));
    QVERIFY(snapshot->isWindow());
    QVERIFY(snapshot->testAttribute(Qt::WA_TranslucentBackground));
    snapshot->move(40, 40);
    snapshot->show();
    QVERIFY(QTest::qWaitForWindowExposed(snapshot.get()));
    ZOR_TRY_VERIFY(!snapshot->mask().isEmpty());
    const QRegion mask = snapshot->mask();
    const QRect r = snapshot->rect();
    const QString kept = keptCorner(mask, r);
    QVERIFY2(kept.isEmpty(), qPrintable(kept));
    QVERIFY(mask.contains(r.center()));
}

ZOR_WIDGET_TEST_MAIN(TestZorTranslucency)
#include "test_zortranslucency.moc"
