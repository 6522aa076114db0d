#include "colorbtn.h"
#include "embedtextinputdialog.h"
#include "embedtextpaths.h"
#include "zorlocalstorage.h"
#include "zorstreamtypes.h"

#include <QComboBox>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QLineF>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Texts laid on lines and their comment dialog.
class TestAnnotationEmbedText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void flipBand_data();
    void flipBand();
    void movedTextMatchesAFreshLayout_data();
    void movedTextMatchesAFreshLayout();
    void flatTextOnlyMoves();
    void autoSizeFollowsThePen();
    void byteFormRoundTrip();
    void legacyLineKeyPlacesAtTheMidpoint();
    void transparentColoursLoadOpaque_data();
    void transparentColoursLoadOpaque();
    void textColourCannotBeSwitchedOff();
    void offScreenDialogIsRecentred_data();
    void offScreenDialogIsRecentred();
    void unlistedFontSizeIsKept_data();
    void unlistedFontSizeIsKept();
    void acceptedResultCallsBackOnlyOnChange_data();
    void acceptedResultCallsBackOnlyOnChange();

private:
    QTemporaryDir mDir;
};

namespace {

QRectF laidOut(double angle, bool follow = true)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(14);
    return EmbedTextPath(0, QStringLiteral("Zorbel"), font, QPointF(100, 100), angle, follow).textPath.boundingRect();
}

bool sameRect(const QRectF &a, const QRectF &b)
{
    const double e = 0.01;
    return qAbs(a.left() - b.left()) < e && qAbs(a.top() - b.top()) < e && qAbs(a.width() - b.width()) < e
           && qAbs(a.height() - b.height()) < e;
}

} // namespace

void TestAnnotationEmbedText::initTestCase()
{
    initQVariantUtils();
    LocalStorage.init(mDir.filePath(QStringLiteral("local.ini")));
}

void TestAnnotationEmbedText::flipBand_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<bool>("flipped");
    QTest::newRow("94") << 94.0 << false;
    QTest::newRow("95 exactly") << 95.0 << false;
    QTest::newRow("96") << 96.0 << true;
    QTest::newRow("180") << 180.0 << true;
    QTest::newRow("264") << 264.0 << true;
    QTest::newRow("265 exactly") << 265.0 << false;
    QTest::newRow("300") << 300.0 << false;
}

void TestAnnotationEmbedText::flipBand()
{
    QFETCH(double, angle);
    QFETCH(bool, flipped);
    QCOMPARE(needRotate180(angle, 0), flipped);
    // The text is the flat one turned by the angle, or by the opposite one
    // when that would show it upside down.
    const double turning = flipped ? angle - 180 : angle;
    QTransform turn;
    turn.translate(100, 100);
    turn.rotate(-turning);
    turn.translate(-100, -100);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(14);
    const EmbedTextPath flat(0, QStringLiteral("Zorbel"), font, QPointF(100, 100), angle, false);
    QVERIFY(sameRect(laidOut(angle), turn.map(flat.textPath).boundingRect()));
}

void TestAnnotationEmbedText::movedTextMatchesAFreshLayout_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::newRow("crossing 95") << 90.0 << 100.0;
    QTest::newRow("crossing 265 back") << 250.0 << 280.0;
    QTest::newRow("inside the band") << 120.0 << 200.0;
    QTest::newRow("outside it") << 10.0 << 60.0;
}

void TestAnnotationEmbedText::movedTextMatchesAFreshLayout()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(14);
    EmbedTextPath text(0, QStringLiteral("Zorbel"), font, QPointF(100, 100), from, true);
    text.updateLine(QPointF(160, 130), to);
    const EmbedTextPath fresh(0, QStringLiteral("Zorbel"), font, QPointF(160, 130), to, true);
    QVERIFY(sameRect(text.textPath.boundingRect(), fresh.textPath.boundingRect()));
    QCOMPARE(text.center, QPointF(160, 130));
    QCOMPARE(text.angle, to);
}

void TestAnnotationEmbedText::flatTextOnlyMoves()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    EmbedTextPath text(0, QStringLiteral("Zorbel"), font, QPointF(100, 100), 30, false);
    const QRectF before = text.textPath.boundingRect();
    QVERIFY(before.width() > before.height());
    text.updateLine(QPointF(110, 90), 170);
    QVERIFY(sameRect(text.textPath.boundingRect(), before.translated(10, -10)));
}

void TestAnnotationEmbedText::autoSizeFollowsThePen()
{
    EmbedTextPaths texts(1.0, nullptr);
    texts.setPixelRatio(2);
    texts.onPenWidthChanged(4);
    QCOMPARE(texts.params().font.pointSizeF(), 13.528);
    texts.setEmbedTextPath(0, QStringLiteral("Zorbel"), QPointF(50, 50), 0);
    const QRectF laid = texts.at(0)->textPath.boundingRect();
    texts.onPenWidthChanged(4);
    QCOMPARE(texts.at(0)->textPath.boundingRect(), laid);
    texts.onPenWidthChanged(20);
    QVERIFY(texts.at(0)->textPath.boundingRect().width() > laid.width());
    QCOMPARE(texts.clacOutlineSize(), qMax(texts.params().font.pointSizeF() * 0.125, 1.0));
}

void TestAnnotationEmbedText::byteFormRoundTrip()
{
    EmbedTextPaths texts(8.0, nullptr);
    texts.setEmbedTextPath(1, QStringLiteral("Zorbel"), QPointF(70, 40), 30);
    texts.setEmbedTextPath(0, QStringLiteral("two"), QPointF(20, 40), 0);
    EmbedTextPaths loaded(8.0, nullptr);
    loaded.loadData(texts.toData());
    QCOMPARE(loaded.paths().size(), 2);
    QCOMPARE(loaded.at(1)->text, QStringLiteral("Zorbel"));
    QCOMPARE(loaded.at(1)->center, QPointF(70, 40));
    QCOMPARE(loaded.at(1)->angle, 30.0);
    QCOMPARE(loaded.at(1)->textPath, texts.at(1)->textPath);
    QCOMPARE(loaded.params().font, texts.params().font);
    // Damaged bytes give no texts and the default style.
    loaded.loadData(QByteArray("\x00\x00\x00\x07garbage", 11));
    QVERIFY(loaded.paths().isEmpty());
    QVERIFY(loaded.params().isOutline);
}

void TestAnnotationEmbedText::legacyLineKeyPlacesAtTheMidpoint()
{
    QMap<QString, QVariant> map;
    map.insert(QStringLiteral("id"), 2);
    map.insert(QStringLiteral("text"), QStringLiteral("old"));
    map.insert(QStringLiteral("line"), QLineF(10, 20, 110, 60));
    std::unique_ptr<EmbedTextPath> text(EmbedTextPath::fromByteArray(toQByteArray(map)));
    QCOMPARE(text->id, 2);
    QCOMPARE(text->text, QStringLiteral("old"));
    QCOMPARE(text->center, QPointF(60, 40));
}

void TestAnnotationEmbedText::transparentColoursLoadOpaque_data()
{
    QTest::addColumn<QVariant>("background");
    QTest::addColumn<bool>("hasEnabledKey");
    QTest::addColumn<QColor>("expectedColor");
    QTest::addColumn<bool>("expectedEnabled");
    QTest::newRow("visible colour, no key: enabled")
        << QVariant(QColor(10, 20, 30, 200)) << false << QColor(10, 20, 30, 200) << true;
    QTest::newRow("transparent colour, no key: disabled, opaque")
        << QVariant(QColor(10, 20, 30, 0)) << false << QColor(10, 20, 30, 255) << false;
    QTest::newRow("transparent colour, key on") << QVariant(QColor(10, 20, 30, 0)) << true << QColor(10, 20, 30) << true;
    QTest::newRow("no colour") << QVariant() << false << QColor() << false;
}

void TestAnnotationEmbedText::transparentColoursLoadOpaque()
{
    QFETCH(QVariant, background);
    QFETCH(bool, hasEnabledKey);
    QFETCH(QColor, expectedColor);
    QFETCH(bool, expectedEnabled);
    QMap<QString, QVariant> map;
    if (background.isValid())
        map.insert(QStringLiteral("backgroundColor"), background);
    if (hasEnabledKey)
        map.insert(QStringLiteral("isBackgroundColorEnabled"), true);
    map.insert(QStringLiteral("textColor"), QColor(1, 2, 3, 0));
    const EmbedTextParams params = EmbedTextParams::fromByteArray(toQByteArray(map));
    QCOMPARE(params.backgroundColor, expectedColor);
    QCOMPARE(params.isBackgroundColorEnabled, expectedEnabled);
    QCOMPARE(params.textColor, QColor(1, 2, 3));
    QCOMPARE(params.outlineColor, QColor(Qt::white));
    QVERIFY(params.followArrow);
}

void TestAnnotationEmbedText::textColourCannotBeSwitchedOff()
{
    QWidget parent;
    FloatPanelEmbedTextStyle panel(&parent);
    panel.setTextColor(QColor(0, 128, 0));
    QSignalSpy colours(&panel, &FloatPanelEmbedTextStyle::sigTextColorChanged);
    QSignalSpy enables(&panel, &FloatPanelEmbedTextStyle::sigTextColorEnableChanged);
    panel.textColorButton()->setChecked(false);
    QVERIFY(panel.textColorButton()->isChecked());
    QCOMPARE(enables.size(), 1);
    QCOMPARE(colours.size(), 1);
    QCOMPARE(colours.first().first().value<QColor>(), QColor(0, 128, 0));

    QSignalSpy backgrounds(&panel, &FloatPanelEmbedTextStyle::sigBackgroundColorEnableChanged);
    panel.backgroundButton()->setChecked(false);
    QCOMPARE(backgrounds.size(), 1);
    QCOMPARE(backgrounds.first().first().toBool(), false);
    // The setters announce nothing.
    panel.setBackgroundColorEnabled(true);
    QCOMPARE(backgrounds.size(), 1);
}

void TestAnnotationEmbedText::offScreenDialogIsRecentred_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("recentred");
    QTest::newRow("middle stays") << QPoint(0, 0) << false;
    QTest::newRow("near the right edge") << QPoint(1, 0) << true;
    QTest::newRow("near the bottom edge") << QPoint(0, 1) << true;
}

void TestAnnotationEmbedText::offScreenDialogIsRecentred()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, recentred);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(320, 130);
    const QPoint position = area.center() + QPoint(offset.x() * (area.width() / 2 - 20), offset.y() * (area.height() / 2 - 20));
    const QRect placed = EmbedTextInputDialog::placement(position, size);
    QCOMPARE(placed.size(), size);
    QVERIFY(area.contains(placed));
    QCOMPARE(placed.center() == area.center() && position != area.center(), recentred);
}

void TestAnnotationEmbedText::unlistedFontSizeIsKept_data()
{
    QTest::addColumn<double>("size");
    QTest::newRow("80, above the list") << 80.0;
    QTest::newRow("3, below it") << 3.0;
    QTest::newRow("12, listed") << 12.0;
}

void TestAnnotationEmbedText::unlistedFontSizeIsKept()
{
    QFETCH(double, size);
    EmbedTextParams params;
    params.font = QFont(QStringLiteral("DejaVu Sans"));
    params.font.setPointSizeF(size);
    params.isAutoSize = false;
    EmbedTextInputDialog dialog(QPoint(200, 200), QStringLiteral("note"), params);
    auto *bold = dialog.findChildren<QPushButton *>().value(0);
    QVERIFY(bold);
    bold->click();
    QVERIFY(dialog.paramsChanged());
    QVERIFY(!dialog.params().isAutoSize);
    QCOMPARE(dialog.params().font.pointSizeF(), size);
    QCOMPARE(dialog.params().font.weight(), int(QFont::Bold));
}

void TestAnnotationEmbedText::acceptedResultCallsBackOnlyOnChange_data()
{
    QTest::addColumn<bool>("flat");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("callbacks");
    QTest::newRow("nothing changed") << false << QString() << 0;
    QTest::newRow("only Flat") << true << QString() << 1;
    QTest::newRow("only the text") << false << QStringLiteral("new") << 1;
}

void TestAnnotationEmbedText::acceptedResultCallsBackOnlyOnChange()
{
    QFETCH(bool, flat);
    QFETCH(QString, text);
    QFETCH(int, callbacks);
    EmbedTextPaths texts(4.0, nullptr);
    texts.setEmbedTextPath(0, QStringLiteral("one"), QPointF(50, 50), 45);
    texts.setEmbedTextPath(1, QStringLiteral("two"), QPointF(150, 50), 45);
    int called = 0;
    texts.setChangedCallback([&called] { ++called; });
    EmbedTextParams params = texts.params();
    params.followArrow = !flat;
    texts.applyInputResult(1, QPointF(150, 50), 45, params, text.isEmpty() ? QStringLiteral("two") : text, flat,
                           !text.isEmpty());
    QCOMPARE(called, callbacks);
    QCOMPARE(texts.at(0)->text, QStringLiteral("one"));
    QCOMPARE(texts.at(1)->text, text.isEmpty() ? QStringLiteral("two") : text);
    // Flat texts lie horizontal: wider than high, every one of them.
    for (const EmbedTextPath *path : texts.paths()) {
        const QRectF box = path->textPath.boundingRect();
        QCOMPARE(box.width() > 2 * box.height(), flat);
    }
    if (flat)
        QCOMPARE(LocalStorage.get(QStringLiteral("EmbedTextFollowArrow")).toBool(), false);
}

QTEST_MAIN(TestAnnotationEmbedText)
#include "test_annotationembedtext.moc"
