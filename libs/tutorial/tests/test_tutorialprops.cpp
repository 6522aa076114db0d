// The painted props of the demonstrations: the cached scene graphic base,
// SVG recolouring, the capture props, the skeletons and the artwork.

#include "artwork.h"
#include "captureprops.h"
#include "pointerprops.h"
#include "scenecrossfade.h"
#include "scenegraphic.h"
#include "skeletons.h"
#include "tutorialtestsupport.h"
#include "zorcursor.h"
#include "zorlogcapture.h"
#include "zw2semantictheme.h"

#include <QDomDocument>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

class CountingGraphic : public SceneGraphic
{
public:
    using SceneGraphic::SceneGraphic;
    int paints = 0;
    QSize devicePixels;
    double deviceRatio = 0;
    QSizeF logicalSize() const override { return QSizeF(30.5, 20); }

protected:
    void paintGraphic(QPainter &painter) override
    {
        ++paints;
        devicePixels = QSize(painter.device()->width(), painter.device()->height());
        deviceRatio = painter.device()->devicePixelRatioF();
        painter.fillRect(QRectF(0, 0, 30.5, 20), Qt::blue);
    }
};

// Paints the widget into an image the way a window would.
QImage paintOf(QWidget *widget)
{
    return grabImage(widget);
}

QString writeSvg(const QTemporaryDir &dir, const QString &body)
{
    const QString path = dir.filePath(QStringLiteral("art.svg"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">%1</svg>")
                   .arg(body)
                   .toUtf8());
    return path;
}

} // namespace

class TestTutorialProps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { setTutorialTheme(false); }
    void graphicCachesItsPainting();
    void graphicOpacityClamps_data();
    void graphicOpacityClamps();
    void graphicFollowsRatioAndDevice();
    void graphicDisabledBlitsDimmed();
    void sceneFonts_data();
    void sceneFonts();
    void themedSvg_data();
    void themedSvg();
    void themedSvgUnreadable();
    void overlayDimsAndLabels_data();
    void overlayDimsAndLabels();
    void overlayIgnoresRepeatedFrames();
    void toolbarSizes_data();
    void toolbarSizes();
    void rippleTimeline_data();
    void rippleTimeline();
    void cursorHotSpots_data();
    void cursorHotSpots();
    void cursorInvisibleUntilRaised();
    void crosshairSurvivesOtherScales();
    void crossfadeBlends();
    void softwareSkeletonFrames();
    void phraseImageSizes_data();
    void phraseImageSizes();
    void desktopFollowsItsSize();
    void windowSkeletonLogsMissingAssetOnce();
    void renders_data();
    void renders();
};

void TestTutorialProps::graphicCachesItsPainting()
{
    CountingGraphic graphic;
    graphic.resize(graphic.sizeHint());
    graphic.setOpacity(0);
    paintOf(&graphic);
    QCOMPARE(graphic.paints, 0);
    graphic.setOpacity(1);
    paintOf(&graphic);
    QCOMPARE(graphic.paints, 1);
    graphic.setOpacity(0);
    paintOf(&graphic);
    graphic.setOpacity(0.6);
    graphic.setCompositionMode(QPainter::CompositionMode_Plus);
    paintOf(&graphic);
    QCOMPARE(graphic.paints, 1);
    QSignalSpy artwork(&graphic, &SceneGraphic::sigArtworkChanged);
    graphic.invalidateGraphic();
    paintOf(&graphic);
    QCOMPARE(graphic.paints, 2);
    QCOMPARE(artwork.count(), 1);
    graphic.resize(graphic.width() + 1, graphic.height());
    paintOf(&graphic);
    QCOMPARE(graphic.paints, 3);
}

void TestTutorialProps::graphicOpacityClamps_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored");
    QTest::newRow("above one") << 1.7 << 1.0;
    QTest::newRow("below zero") << -0.2 << 0.0;
    QTest::newRow("inside") << 0.25 << 0.25;
}

void TestTutorialProps::graphicOpacityClamps()
{
    QFETCH(double, value);
    QFETCH(double, stored);
    CountingGraphic graphic;
    graphic.setOpacity(value);
    QCOMPARE(graphic.opacity(), stored);
    DemoCursor cursor;
    cursor.setOpacity(value);
    QCOMPARE(cursor.opacity(), stored);
}

void TestTutorialProps::graphicFollowsRatioAndDevice()
{
    CountingGraphic graphic;
    const QSize hint(qRound(30.5 * ratio() + 1e-9), qRound(20 * ratio()));
    QCOMPARE(graphic.sizeHint(), QSize(int(std::lround(30.5 * ratio())), hint.height()));
    graphic.resize(graphic.sizeHint());
    paintOf(&graphic);
    QCOMPARE(graphic.deviceRatio, graphic.devicePixelRatioF());
    QCOMPARE(graphic.devicePixels,
             QSize(int(std::lround(graphic.width() * graphic.devicePixelRatioF())),
                   int(std::lround(graphic.height() * graphic.devicePixelRatioF()))));
    QSignalSpy hintChanged(&graphic, &SceneGraphic::sigSizeHintChanged);
    ZorWidget2::ThemeControl::instance()->setUiScaleFactor(2);
    graphic.refreshPixelRatioMetrics();
    QCOMPARE(hintChanged.count(), 1);
    QCOMPARE(graphic.sizeHint().height(), qRound(40 * ratio()));
    ZorWidget2::ThemeControl::instance()->setUiScaleFactor(1);
    graphic.refreshPixelRatioMetrics();
}

void TestTutorialProps::graphicDisabledBlitsDimmed()
{
    CountingGraphic graphic;
    graphic.resize(graphic.sizeHint());
    graphic.setEnabled(false);
    const QImage image = paintOf(&graphic);
    QVERIFY(qAbs(qAlpha(image.pixel(2, 2)) - qRound(255 * 0.45)) <= 1);
}

void TestTutorialProps::sceneFonts_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("pixels");
    QTest::newRow("tiny") << 0.4 << 57 << 1;
    QTest::newRow("half up") << 12.5 << 50 << 13;
    QTest::newRow("bold") << 18.0 << 75 << 18;
}

void TestTutorialProps::sceneFonts()
{
    QFETCH(double, size);
    QFETCH(int, weight);
    QFETCH(int, pixels);
    CountingGraphic graphic;
    const QFont font = graphic.sceneFont(size, weight);
    QCOMPARE(font.pixelSize(), pixels);
    QCOMPARE(font.weight(), weight);
    QCOMPARE(font.family(), graphic.font().family());
}

void TestTutorialProps::themedSvg_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QString>("stroke");
    const ZorWidget2::SemanticTheme light = ZorWidget2::genLightSemanticTheme();
    const ZorWidget2::SemanticTheme dark = ZorWidget2::genDarkSemanticTheme();
    QTest::newRow("white in dark") << true << QStringLiteral("<path fill=\"white\"/>") << dark.surface.name()
                                   << QString();
    QTest::newRow("accent in lower case") << false << QStringLiteral("<path fill=\"#0485f7\" stroke=\"#E4E4E7\"/>")
                                          << ZorWidget2::ThemeControl::instance()->colorTheme(
                                                 ZorWidget2::ThemeControl::Light).accent.name()
                                          << light.divider.name();
    QTest::newRow("none stays") << true << QStringLiteral("<path fill=\"none\" stroke=\"#18181B\"/>")
                                << QStringLiteral("none") << dark.foreground.name();
    QTest::newRow("other colours stay") << true << QStringLiteral("<path fill=\"#123456\" stroke=\"url(#g)\"/>")
                                        << QStringLiteral("#123456") << QStringLiteral("url(#g)");
    QTest::newRow("filter dropped, nested") << false
                                            << QStringLiteral("<g filter=\"url(#s)\"><g><path filter=\"url(#s)\" "
                                                              "fill=\"#17C964\"/></g></g>")
                                            << light.success.name() << QString();
}

void TestTutorialProps::themedSvg()
{
    QFETCH(bool, dark);
    QFETCH(QString, body);
    QFETCH(QString, fill);
    QFETCH(QString, stroke);
    QTemporaryDir dir;
    const QString path = writeSvg(dir, body);
    const auto &control = *ZorWidget2::ThemeControl::instance();
    const QByteArray svg = TutorialArtwork::ThemedSvg(
        path, control.colorTheme(dark ? ZorWidget2::ThemeControl::Dark : ZorWidget2::ThemeControl::Light));
    QDomDocument document;
    QVERIFY(document.setContent(svg));
    const QDomElement path0 = document.elementsByTagName(QStringLiteral("path")).at(0).toElement();
    QCOMPARE(path0.attribute(QStringLiteral("fill")), fill);
    QCOMPARE(path0.attribute(QStringLiteral("stroke")), stroke);
    QVERIFY(!svg.contains("filter="));
}

void TestTutorialProps::themedSvgUnreadable()
{
    QTemporaryDir dir;
    const QString broken = writeSvg(dir, QStringLiteral("<path"));
    ZorLogCapture log;
    QVERIFY(TutorialArtwork::ThemedSvg(broken, ZorWidget2::genLightSemanticTheme()).isEmpty());
    QVERIFY(TutorialArtwork::ThemedSvg(dir.filePath(QStringLiteral("missing.svg")),
                                       ZorWidget2::genLightSemanticTheme())
                .isEmpty());
    QCOMPARE(log.count(QStringLiteral("[TutorialArtwork::ThemedSvg] Cannot read artwork")), 2);
}

void TestTutorialProps::overlayDimsAndLabels_data()
{
    QTest::addColumn<QRectF>("selection");
    QTest::addColumn<QPoint>("dimmed");
    QTest::addColumn<QPoint>("clear");
    QTest::addColumn<QPoint>("label");
    // Points in logical units of a 300 x 200 overlay.
    QTest::newRow("middle") << QRectF(100, 80, 100, 60) << QPoint(50, 30) << QPoint(150, 110) << QPoint(105, 60);
    QTest::newRow("top-left: label at the corner") << QRectF(0, 0, 100, 60) << QPoint(200, 150) << QPoint(50, 40)
                                                   << QPoint(20, 12);
    QTest::newRow("right edge: label ends at the edge")
        << QRectF(250, 100, 50, 60) << QPoint(100, 50) << QPoint(275, 130) << QPoint(296, 80);
    QTest::newRow("outside: all dimmed") << QRectF(400, 400, 30, 30) << QPoint(150, 100) << QPoint(-1, -1)
                                         << QPoint(-1, -1);
}

void TestTutorialProps::overlayDimsAndLabels()
{
    QFETCH(QRectF, selection);
    QFETCH(QPoint, dimmed);
    QFETCH(QPoint, clear);
    QFETCH(QPoint, label);
    const double r = ratio();
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    host.setPalette(palette);
    host.resize(qRound(300 * r), qRound(200 * r));
    CaptureSelectionOverlay overlay(&host);
    overlay.resize(host.size());
    overlay.setFrame(selection, 1, 1);
    const QImage image = grabImage(&host, true);
    const auto at = [&](QPoint p) { return image.pixelColor(qRound(p.x() * r), qRound(p.y() * r)); };
    QVERIFY(at(dimmed).red() < 200);
    if (clear.x() >= 0)
        QCOMPARE(at(clear), QColor(Qt::white));
    if (label.x() >= 0)
        QCOMPARE(at(label), CaptureSelectionOverlay::recognitionColor());
}

void TestTutorialProps::overlayIgnoresRepeatedFrames()
{
    CaptureSelectionOverlay overlay;
    overlay.resize(200, 200);
    QImage empty = grabImage(&overlay);
    overlay.setFrame(QRectF(10, 10, 50, 50), 0, 0);
    QCOMPARE(grabImage(&overlay), empty);
    overlay.setFrame(QRectF(10, 10, 50, 50), 2, -1);
    QCOMPARE(overlay.maskOpacity(), 1.0);
    QCOMPARE(overlay.selectionOpacity(), 0.0);
    overlay.setSelectionStyle(-2, false);
    QCOMPARE(overlay.borderWidth(), 0.0);
    overlay.setSelectionStyle(std::nan(""), true);
    QCOMPARE(overlay.borderWidth(), 0.0);
}

void TestTutorialProps::toolbarSizes_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("width");
    QTest::addColumn<QPointF>("centre");
    QTest::newRow("plain") << false << QString() << 156.0 << QPointF(78, 20);
    QTest::newRow("compact") << true << QString() << 132.0 << QPointF(66, 20);
    QTest::newRow("short label keeps the minimum") << false << QStringLiteral("A") << 156.0 << QPointF(130, 20);
}

void TestTutorialProps::toolbarSizes()
{
    QFETCH(bool, compact);
    QFETCH(QString, label);
    QFETCH(double, width);
    QFETCH(QPointF, centre);
    SelectionToolbar toolbar(QChar(0xE69C));
    QSignalSpy hint(&toolbar, &SceneGraphic::sigSizeHintChanged);
    toolbar.setCompact(compact);
    toolbar.setLabel(label);
    QCOMPARE(hint.count(), int(compact) + int(!label.isEmpty()));
    QCOMPARE(toolbar.logicalSize(), QSizeF(width, 40));
    QCOMPARE(toolbar.actionCenter(), centre);
    QCOMPARE(toolbar.sizeHint(), QSize(qRound(width * ratio()), qRound(40 * ratio())));
    // A long label grows the toolbar by its advance.
    const QString longLabel = QStringLiteral("Scrolling the long page down");
    toolbar.setLabel(longLabel);
    QFont font = toolbar.sceneFont(13, QFont::DemiBold);
    QCOMPARE(toolbar.logicalSize().width(), qMax(156.0, QFontMetricsF(font).horizontalAdvance(longLabel) + 68));
}

void TestTutorialProps::rippleTimeline_data()
{
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<double>("diameter");
    QTest::addColumn<double>("opacity");
    QTest::newRow("click") << 0.0 << 12.0 << 0.9;
    QTest::newRow("halfway") << 300.0 << 50.5 << 0.9 * (1 - 140.0 / 440);
    QTest::newRow("over") << 600.0 << 12.0 << 0.0;
    QTest::newRow("before") << -1.0 << 12.0 << 0.0;
}

void TestTutorialProps::rippleTimeline()
{
    QFETCH(double, elapsed);
    QFETCH(double, diameter);
    QFETCH(double, opacity);
    ClickRipple ripple;
    ripple.setElapsed(elapsed);
    QCOMPARE(ripple.diameter(), diameter);
    QVERIFY(qAbs(ripple.opacity() - opacity) < 1e-9);
    ripple.setFrame(80, 2);
    QCOMPARE(ripple.diameter(), 64.0);
    QCOMPARE(ripple.opacity(), 1.0);
    QCOMPARE(ripple.sizeHint(), QSize(qRound(64 * ratio()), qRound(64 * ratio())));
}

void TestTutorialProps::cursorHotSpots_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QPointF>("hotSpot");
    QTest::newRow("pointer") << int(DemoCursor::Pointer) << QPointF(4, 2.8);
    QTest::newRow("crosshair") << int(DemoCursor::Capture) << QPointF(11.5, 11.5);
}

void TestTutorialProps::cursorHotSpots()
{
    QFETCH(int, type);
    QFETCH(QPointF, hotSpot);
    QCOMPARE(DemoCursor::hotSpot(DemoCursor::Type(type)), hotSpot);
    DemoCursor cursor;
    cursor.setType(DemoCursor::Type(type));
    QCOMPARE(cursor.hotSpot(), hotSpot);
    QCOMPARE(cursor.sizeHint(), QSize(qRound(23 * ratio()), qRound(23 * ratio())));
}

void TestTutorialProps::cursorInvisibleUntilRaised()
{
    DemoCursor cursor;
    cursor.setType(DemoCursor::Pointer);
    cursor.resize(cursor.sizeHint());
    QImage image = grabImage(&cursor);
    QVERIFY(isBlank(image));
    cursor.setOpacity(1);
    image = grabImage(&cursor);
    // The arrow's white body just right of and below its tip.
    const QPoint body(qRound(5.5 * ratio()), qRound(8 * ratio()));
    QCOMPARE(image.pixelColor(body), QColor(Qt::white));
}

void TestTutorialProps::crosshairSurvivesOtherScales()
{
    DemoCursor cursor;
    cursor.setOpacity(1);
    cursor.resize(cursor.sizeHint());
    const QImage before = grabImage(&cursor);
    // Another scale replaces the shared cursor cache's entry.
    const QPixmap other = ZorCursor::getZorCursor(ZorCursor::Cross, 3.0).pixmap();
    QVERIFY(!other.isNull());
    cursor.update();
    QCOMPARE(grabImage(&cursor), before);
    // The plus sign's centre is white (at ratio 2 the odd-sided pixmap is
    // squeezed by a pixel, which greys it a little).
    QVERIFY(before.pixelColor(before.width() / 2, before.height() / 2).lightness() > 150);
}

void TestTutorialProps::crossfadeBlends()
{
    SceneCrossfade crossfade;
    QVERIFY(crossfade.isHidden());
    QPixmap from(10, 10);
    from.fill(Qt::red);
    QPixmap to(10, 10);
    to.fill(Qt::blue);
    crossfade.setFrames(from, QPixmap());
    QVERIFY(!crossfade.hasFrames());
    crossfade.setFrames(from, to);
    QVERIFY(crossfade.hasFrames());
    crossfade.resize(10, 10);
    crossfade.setProgress(0.5);
    const QColor middle = grabImage(&crossfade).pixelColor(5, 5);
    QVERIFY(qAbs(middle.red() - 127) <= 2 && qAbs(middle.blue() - 128) <= 2);
    crossfade.show();
    crossfade.clear();
    QVERIFY(!crossfade.hasFrames());
    QVERIFY(crossfade.isHidden());
}

void TestTutorialProps::softwareSkeletonFrames()
{
    SoftwareSkeleton skeleton;
    skeleton.resize(skeleton.sizeHint());
    const QImage resting = grabImage(&skeleton);
    QSignalSpy artwork(&skeleton, &SceneGraphic::sigArtworkChanged);
    skeleton.setFrame(92, 0, 0);
    QCOMPARE(artwork.count(), 0);
    skeleton.setFrame(120, 40, 1);
    QCOMPARE(artwork.count(), 1);
    const QImage moved = grabImage(&skeleton);
    const double r = ratio();
    const ZorWidget2::SemanticTheme &theme = skeleton.ColorTheme();
    // The accent line, the card's stripe moved by 28 and the danger outline.
    QCOMPARE(moved.pixelColor(qRound(150 * r), qRound(124 * r)), theme.accent);
    QCOMPARE(moved.pixelColor(qRound(122 * r), qRound(120 * r)), theme.accent);
    QVERIFY(resting.pixelColor(qRound(122 * r), qRound(120 * r)) != theme.accent);
    QCOMPARE(moved.pixelColor(qRound(1 * r), qRound(100 * r)), theme.danger);
    QCOMPARE(resting.pixelColor(qRound(1 * r), qRound(100 * r)), theme.accent);
}

void TestTutorialProps::phraseImageSizes_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<int>("lines");
    QTest::newRow("empty") << QString() << 1;
    QTest::newRow("one short line") << QStringLiteral("Hi") << 1;
    QTest::newRow("two lines") << QStringLiteral("Hello\nworld") << 2;
    QTest::newRow("empty line kept") << QStringLiteral("a\n\nb") << 3;
}

void TestTutorialProps::phraseImageSizes()
{
    QFETCH(QString, phrase);
    QFETCH(int, lines);
    PhraseImage image;
    QSignalSpy hint(&image, &SceneGraphic::sigSizeHintChanged);
    image.setPhrase(phrase);
    QCOMPARE(hint.count(), phrase.isEmpty() ? 0 : 1);
    const QFontMetricsF metrics(image.sceneFont(18, QFont::DemiBold));
    const double lineHeight = qMax(metrics.height(), 26.0);
    QCOMPARE(image.textSize().height(), lines * lineHeight);
    QCOMPARE(image.logicalSize(),
             QSizeF(qMax(368.0, image.textSize().width() + 104), qMax(222.0, lines * lineHeight + 144)));
    if (lines == 1)
        QCOMPARE(image.logicalSize(), QSizeF(368, 222));
}

void TestTutorialProps::desktopFollowsItsSize()
{
    const double r = ratio();
    DesktopSkeleton desktop;
    QCOMPARE(desktop.sizeHint(), QSize(qRound(436 * r), qRound(396 * r)));
    desktop.resize(qRound(636 * r), qRound(496 * r));
    const QImage image = grabImage(&desktop);
    const ZorWidget2::SemanticTheme &theme = desktop.ColorTheme();
    // The top icon at x 602 and the band at y 452 follow the larger size.
    QCOMPARE(image.pixelColor(qRound(612 * r), qRound(80 * r)), theme.surface);
    QCOMPARE(image.pixelColor(qRound(20 * r), qRound(452 * r)), theme.defaultFill);
    // The running indicator moved right by 100 with the dock.
    QCOMPARE(image.pixelColor(qRound(329 * r), qRound(487 * r)), theme.accent);
}

void TestTutorialProps::windowSkeletonLogsMissingAssetOnce()
{
    WindowSkeleton skeleton;
    skeleton.resize(skeleton.sizeHint());
    QVERIFY(!isBlank(grabImage(&skeleton)));
    QTemporaryDir dir;
    skeleton.setAssetPath(dir.filePath(QStringLiteral("missing.svg")));
    ZorLogCapture log;
    for (int i = 0; i < 3; ++i)
        grabImage(&skeleton);
    QCOMPARE(log.count(QStringLiteral("[WindowSkeleton::rebuildCache] Cannot read the window asset")), 1);
    setTutorialTheme(true);
    skeleton.refreshTheme();
    grabImage(&skeleton);
    grabImage(&skeleton);
    QCOMPARE(log.count(QStringLiteral("[WindowSkeleton::rebuildCache] Cannot read the window asset")), 2);
}

void TestTutorialProps::renders_data()
{
    addThemeRows();
}

void TestTutorialProps::renders()
{
    QFETCH(bool, dark);
    setTutorialTheme(dark);
    const double r = ratio();
    QWidget board;
    board.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, ZorWidget2::ThemeControl::instance()->currentColorTheme().backgroundSecondary);
    board.setPalette(palette);
    board.resize(qRound(1340 * r), qRound(970 * r));

    auto place = [&](QWidget *widget, double x, double y, QSizeF size = QSizeF()) {
        const QSize pixels = size.isValid() ? QSize(qRound(size.width() * r), qRound(size.height() * r))
                                            : widget->sizeHint();
        widget->setGeometry(qRound(x * r), qRound(y * r), pixels.width(), pixels.height());
    };
    auto *desktop = new DesktopSkeleton(&board);
    place(desktop, 10, 10);
    auto *window = new WindowSkeleton(&board);
    place(window, 456, 0);
    auto *software = new SoftwareSkeleton(&board);
    place(software, 880, 10);
    software->setFrame(120, 40, 0.5);
    auto *word = new SvgArtwork(QStringLiteral(":/ZorbelTutorial/Animation/word_window.svg"), QSizeF(344.56, 259.6),
                                &board);
    word->setViewBox(QRectF(18, 8, 344.56, 259.6));
    place(word, 880, 240);
    auto *phrase = new PhraseImage(&board);
    phrase->setPhrase(QStringLiteral("Hello, Zorbel\nSecond line"));
    place(phrase, 10, 420);
    auto *overlay = new CaptureSelectionOverlay(&board);
    place(overlay, 400, 420, QSizeF(436, 300));
    overlay->setFrame(QRectF(60, 60, 300.4, 199.5), 1, 1);
    auto *toolbar = new SelectionToolbar(QChar(0xE69C), &board);
    place(toolbar, 860, 520);
    toolbar->setPressed(1);
    auto *labelled = new SelectionToolbar(QChar(0xE61A), &board);
    labelled->setLabel(QStringLiteral("Scrolling"));
    place(labelled, 860, 580);
    auto *compact = new SelectionToolbar(QChar(0xE607), &board);
    compact->setCompact(true);
    place(compact, 1040, 520);
    auto *crosshair = new DemoCursor(&board);
    crosshair->setOpacity(1);
    place(crosshair, 860, 640);
    auto *pointer = new DemoCursor(&board);
    pointer->setType(DemoCursor::Pointer);
    pointer->setOpacity(1);
    place(pointer, 900, 640);
    auto *ripple = new ClickRipple(&board);
    ripple->setElapsed(200);
    place(ripple, 940, 620);
    auto *danger = new ClickRipple(&board);
    danger->setTone(ClickRipple::Danger);
    danger->setElapsed(100);
    place(danger, 1010, 620);
    auto *artwork = new SvgArtwork(QStringLiteral(":/ZorbelTutorial/Closing/capture-brackets.svg"), QSizeF(152, 147),
                                   &board);
    place(artwork, 1090, 640);
    auto *app = new SvgArtwork(QStringLiteral(":/ZorbelTutorial/Animation/app_window.svg"), QSizeF(292, 220), &board);
    place(app, 400, 740);
    const QImage image = grabImage(&board, true);
    QVERIFY(image.save(tutorialArtifactPath(QStringLiteral("tutorial-stage-props-%1.png").arg(tutorialRenderSuffix()))));
    QVERIFY(!isBlank(image.copy(word->geometry())));
    QVERIFY(!isBlank(image.copy(artwork->geometry())));
}

QTEST_MAIN(TestTutorialProps)
#include "test_tutorialprops.moc"
