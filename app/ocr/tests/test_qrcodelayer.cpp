// Markers and popups of the codes found in a capture: which show in each
// detection mode, their sizes, placement inside the bound, the link test
// and copying.

#include "qrcodelayer.h"
#include "qrcodepopupwidget.h"
#include "qrcodewidget.h"
#include "zortesttime.h"

#include <trigergraphicscene.h>
#include <zorbelicon.h>
#include <zorsettings.h>
#include <zorstyletheme.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGraphicsView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// One code of 100 x 100 at (300, 200): its centre is (349, 249).
QString oneCodeJson(const QString &text = QStringLiteral("https://zorbel.com/qr"))
{
    QRCodeResult result;
    result.textList = QStringList{text};
    result.posList = {{QPointF(300, 200), QPointF(399, 200), QPointF(399, 299), QPointF(300, 299)}};
    result.typeList = {CodeType::QRCode};
    return result.toJson();
}

struct Stage
{
    explicit Stage(int mode)
    {
        gSet.screenshotQrCodeDetect = mode;
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(800, 600);
        scene.setSceneRect(0, 0, 800, 600);
        toggle.setCheckable(true);
        layer = new QRCodeLayer(&toggle, &view);
    }
    ~Stage() { delete layer; }

    QGraphicsView view;
    TrigerGraphicScene scene{false, &view};
    QPushButton toggle;
    QRCodeLayer *layer = nullptr;
};

void saveScene(QGraphicsScene &scene, const QRectF &area, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QImage image(area.size().toSize(), QImage::Format_ARGB32);
    image.fill(QColor(90, 110, 130));
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    painter.end();
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name));
}

} // namespace

class TestQRCodeLayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZorbelIcon::Init(); }
    void cleanup() { ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(0)); }
    void modes_data();
    void modes();
    void selectionDecidesWhatShows();
    void hoverOpensAndLeavingHides();
    void hidingReportsOnce();
    void shortTypeList();
    void markerAtRatioTwo();
    void popupStaysInsideBound_data();
    void popupStaysInsideBound();
    void linkButton_data();
    void linkButton();
    void textBoxHeight();
    void copy_data();
    void copy();
    void render_data();
    void render();
};

void TestQRCodeLayer::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("markerShown");
    QTest::addColumn<bool>("popupShown");
    QTest::newRow("1 manually") << 1 << false << false;
    QTest::newRow("2 automatically") << 2 << true << false;
    QTest::newRow("3 content at once") << 3 << false << true;
}

void TestQRCodeLayer::modes()
{
    QFETCH(int, mode);
    QFETCH(bool, markerShown);
    QFETCH(bool, popupShown);
    Stage stage(mode);
    QSignalSpy popups(stage.layer, &QRCodeLayer::sigPopupVisibleChanged);
    stage.layer->setVisible(mode != 1);
    stage.layer->setQRCodeRect(QRect(0, 0, 800, 600));
    QVERIFY(stage.toggle.isHidden());
    stage.layer->setQRCodeText(oneCodeJson());
    QCOMPARE(stage.layer->codeCount(), 1);
    QVERIFY(!stage.toggle.isHidden());
    QCOMPARE(stage.toggle.isChecked(), mode != 1);
    QCOMPARE(stage.layer->markerProxy(0)->isVisible(), markerShown);
    QCOMPARE(stage.layer->popupProxy(0)->isVisible(), popupShown);
    QCOMPARE(popups.count(), popupShown ? 1 : 0);
    if (mode == 3) {
        // Centred on the code.
        const QRectF card = stage.layer->popupProxy(0)->sceneBoundingRect().marginsRemoved(
            QMarginsF(8, 8, 8, 8));
        QVERIFY(qAbs(card.center().x() - 349) <= 1);
        QVERIFY(qAbs(card.center().y() - 249) <= 1);
        // Closed by the user: stays closed until the layer is shown again.
        Q_EMIT stage.layer->marker(0)->popup()->sigClose();
        QVERIFY(!stage.layer->popupProxy(0)->isVisible());
        stage.layer->updateQRCodeWidget();
        QVERIFY(!stage.layer->popupProxy(0)->isVisible());
        stage.layer->setVisible(false);
        stage.layer->setVisible(true);
        QVERIFY(stage.layer->popupProxy(0)->isVisible());
    }
    if (mode == 1) {
        stage.toggle.click();
        QVERIFY(stage.toggle.isChecked());
        QVERIFY(stage.layer->markerProxy(0)->isVisible());
    }
    QCOMPARE(stage.layer->getQRCodeResultJson().object().value("textList").toArray().first().toString(),
             QStringLiteral("https://zorbel.com/qr"));
}

void TestQRCodeLayer::selectionDecidesWhatShows()
{
    Stage stage(2);
    stage.layer->setVisible(true);
    stage.layer->setQRCodeText(oneCodeJson());
    stage.layer->setQRCodeRect(QRect(0, 0, 200, 200));
    QVERIFY(!stage.layer->markerProxy(0)->isVisible());
    QVERIFY(stage.toggle.isHidden());
    stage.layer->setQRCodeRect(QRect(0, 0, 400, 400));
    QVERIFY(stage.layer->markerProxy(0)->isVisible());
    QVERIFY(!stage.toggle.isHidden());
}

void TestQRCodeLayer::hoverOpensAndLeavingHides()
{
    Stage stage(2);
    stage.layer->setVisible(true);
    stage.layer->setQRCodeRect(QRect(0, 0, 800, 600));
    stage.layer->setQRCodeText(oneCodeJson());
    QSignalSpy popups(stage.layer, &QRCodeLayer::sigPopupVisibleChanged);
    stage.layer->onMouseMove(QPointF(349, 249));
    QVERIFY(stage.layer->popupProxy(0)->isVisible());
    QCOMPARE(popups.count(), 1);
    // Onto the open card: it stays.
    const QPointF onCard = stage.layer->popupProxy(0)->sceneBoundingRect().center();
    stage.layer->onMouseMove(onCard);
    QVERIFY(!stage.layer->marker(0)->isHideTimerActive());
    // Away from both: hidden 50 ms later.
    stage.layer->onMouseMove(QPointF(10, 10));
    QVERIFY(stage.layer->marker(0)->isHideTimerActive());
    ZOR_TRY_VERIFY(!stage.layer->popupProxy(0)->isVisible());
    QCOMPARE(popups.count(), 2);
    QCOMPARE(popups.last().first().toBool(), false);
}

void TestQRCodeLayer::hidingReportsOnce()
{
    Stage stage(2);
    stage.layer->setVisible(true);
    stage.layer->setQRCodeRect(QRect(0, 0, 800, 600));
    stage.layer->setQRCodeText(oneCodeJson());
    stage.layer->onMouseMove(QPointF(349, 249));
    QSignalSpy popups(stage.layer, &QRCodeLayer::sigPopupVisibleChanged);
    stage.layer->setVisible(false);
    QCOMPARE(popups.count(), 1);
    QCOMPARE(popups.first().first().toBool(), false);
    QVERIFY(!stage.layer->markerProxy(0)->isVisible());
}

void TestQRCodeLayer::shortTypeList()
{
    Stage stage(2);
    QRCodeResult result = QRCodeResult::fromJson(oneCodeJson());
    result.textList.append(QStringLiteral("second"));
    result.posList.append({QPointF(10, 10), QPointF(50, 10), QPointF(50, 50), QPointF(10, 50)});
    stage.layer->setQRCodeText(result.toJson());
    QCOMPARE(stage.layer->codeCount(), 2);
    QCOMPARE(stage.layer->marker(1)->popup()->findChild<QLabel *>("qrTitleLabel")->text(),
             CodeTypeName(CodeType::Unknown));
}

void TestQRCodeLayer::markerAtRatioTwo()
{
    QRCodeWidget marker(QRect(100, 100, 101, 101), QStringLiteral("x"), 2.0, CodeType::QRCode);
    marker.ensurePolished();
    QCOMPARE(marker.size(), QSize(64, 64));
    QCOMPARE(marker.markerRect(), QRect(150 - 31, 150 - 31, 64, 64));
    QCOMPARE(marker.indicatorDiameter(), 56);
    QCOMPARE(marker.indicatorBorderWidth(), 4);
    QCOMPARE(marker.indicatorVisualRectInScene(), QRect(150 - 31, 150 - 31, 64, 64));
}

void TestQRCodeLayer::popupStaysInsideBound_data()
{
    QTest::addColumn<QRect>("sceneRect");
    QTest::addColumn<QRect>("code");
    QTest::addColumn<bool>("persistent");
    QTest::newRow("right edge") << QRect(0, 0, 800, 600) << QRect(740, 100, 40, 40) << false;
    QTest::newRow("bottom edge") << QRect(0, 0, 800, 600) << QRect(100, 560, 40, 40) << false;
    QTest::newRow("centred at the left edge") << QRect(0, 0, 800, 600) << QRect(0, 100, 40, 40) << true;
    QTest::newRow("card wider than the bound") << QRect(0, 0, 200, 600) << QRect(100, 100, 40, 40) << false;
}

void TestQRCodeLayer::popupStaysInsideBound()
{
    QFETCH(QRect, sceneRect);
    QFETCH(QRect, code);
    QFETCH(bool, persistent);
    // No view: the scene rectangle is the bound.
    TrigerGraphicScene scene(false, nullptr);
    scene.setSceneRect(sceneRect);
    auto *marker = new QRCodeWidget(code, QStringLiteral("text"), 1.0, CodeType::QRCode);
    scene.addWidgetProxy(marker);
    auto *popup = new QRCodePopupWidget(QStringLiteral("text"), 1.0, CodeType::QRCode);
    popup->refreshLayout();
    TrigerGraphicsProxyWidget *proxy = scene.addWidgetProxy(popup);
    proxy->hide();
    marker->setPopup(popup, proxy);
    marker->setPersistentPopupMode(persistent);
    marker->showPopup();
    const int m = popup->shadowMargin();
    const QRect card(proxy->pos().toPoint() + QPoint(m, m), popup->contentSize());
    QCOMPARE(card.left(), qMax(sceneRect.left(), card.left()));
    if (card.width() <= sceneRect.width())
        QVERIFY(card.right() <= sceneRect.right());
    else
        QCOMPARE(card.left(), sceneRect.left());
    QVERIFY(card.bottom() <= sceneRect.bottom());
    QVERIFY(card.top() >= sceneRect.top());
}

void TestQRCodeLayer::linkButton_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("link");
    QTest::newRow("web address") << "https://zorbel.com/a?b=c" << true;
    QTest::newRow("plain http") << "http://example.org" << true;
    QTest::newRow("capitals") << "HTTPS://ZORBEL.COM" << false;
    QTest::newRow("followed by words") << "https://zorbel.com and more" << false;
    QTest::newRow("plain word") << "zorbel" << false;
}

void TestQRCodeLayer::linkButton()
{
    QFETCH(QString, text);
    QFETCH(bool, link);
    QRCodePopupWidget popup(text, 1.0, CodeType::QRCode);
    QCOMPARE(popup.linkButton()->isVisibleTo(&popup), link);
    QVERIFY(popup.copyButton()->isVisibleTo(&popup));
    QVERIFY(popup.copyButton()->isChecked());
}

void TestQRCodeLayer::textBoxHeight()
{
    QRCodePopupWidget word(QStringLiteral("a"), 1.0, CodeType::QRCode);
    QVERIFY(word.textEdit()->height() >= 24);
    QCOMPARE(word.textEdit()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QRCodePopupWidget longText(QString(3000, QLatin1Char('x')), 1.0, CodeType::QRCode);
    QCOMPARE(longText.textEdit()->height(), 150);
    QCOMPARE(longText.textEdit()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

void TestQRCodeLayer::copy_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing selected") << 0 << 0 << "first line\nsecond line";
    QTest::newRow("part of a line") << 6 << 10 << "line";
    QTest::newRow("across lines") << 6 << 17 << "line\nsecond";
}

void TestQRCodeLayer::copy()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, expected);
    QRCodePopupWidget popup(QStringLiteral("first line\nsecond line"), 1.0, CodeType::QRCode);
    QSignalSpy finished(&popup, &QRCodePopupWidget::sigActionFinish);
    QTextCursor cursor = popup.textEdit()->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    popup.textEdit()->setTextCursor(cursor);
    QApplication::clipboard()->clear();
    popup.copyButton()->click();
    QCOMPARE(QApplication::clipboard()->text(), expected);
    QCOMPARE(finished.count(), 1);
    QVERIFY(popup.copyButton()->isChecked());
}

void TestQRCodeLayer::render_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<double>("ratio");
    QTest::newRow("light") << 0 << 1.0;
    QTest::newRow("dark") << 1 << 1.0;
    QTest::newRow("light ratio 2") << 0 << 2.0;
    QTest::newRow("dark ratio 2") << 1 << 2.0;
}

void TestQRCodeLayer::render()
{
    QFETCH(int, theme);
    QFETCH(double, ratio);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    TrigerGraphicScene scene(false, nullptr);
    scene.setSceneRect(0, 0, 900 * ratio, 500 * ratio);
    const QRect code(QPoint(60, 60) * ratio, QSize(100, 100) * ratio);
    auto *marker = new QRCodeWidget(code, QStringLiteral("https://zorbel.com/download?from=qr"), ratio,
                                    CodeType::QRCode);
    scene.addWidgetProxy(marker);
    auto *popup = new QRCodePopupWidget(marker->text(), ratio, CodeType::QRCode);
    popup->refreshLayout();
    TrigerGraphicsProxyWidget *proxy = scene.addWidgetProxy(popup);
    proxy->hide();
    marker->setPopup(popup, proxy);
    marker->showPopup();
    QVERIFY(proxy->isVisible());
    // The dot is the accent colour, its ring white.
    QImage dot(marker->size(), QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    marker->render(&dot);
    QCOMPARE(dot.pixelColor(dot.rect().center()), QColor(marker->indicatorColor().rgb()));
    saveScene(scene, scene.sceneRect(),
              QStringLiteral("qr_marker_popup_%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')));
}

QTEST_MAIN(TestQRCodeLayer)
#include "test_qrcodelayer.moc"
