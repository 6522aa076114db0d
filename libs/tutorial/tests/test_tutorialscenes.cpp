// The JSON vector scenes: colour tokens, node preparation (translation,
// measurement, pushing and stretching) and the interpolating renderer.

#include "annotationscenes.h"
#include "motiongraphic.h"
#include "tutorialtestsupport.h"
#include "zw2basewidget.h"
#include "zw2semantictheme.h"

#include <QFontMetricsF>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

QJsonObject colour(double r, double g, double b, double a, const QString &token = QString())
{
    QJsonObject object{{QStringLiteral("color"), numbers({r, g, b, a})}};
    if (!token.isEmpty())
        object.insert(QStringLiteral("token"), token);
    return object;
}

QJsonObject shape(const QString &name, const QString &type, QRectF rect, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("name"), name);
    extra.insert(QStringLiteral("type"), type);
    extra.insert(QStringLiteral("rect"), numbers({rect.x(), rect.y(), rect.width(), rect.height()}));
    extra.insert(QStringLiteral("matrix"), numbers({1, 0, 0, 1}));
    return extra;
}

QJsonArray childList(std::initializer_list<double> indices)
{
    return numbers(indices);
}

QJsonObject textObject(const QString &value, double size, const QString &style, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("value"), value);
    extra.insert(QStringLiteral("size"), size);
    extra.insert(QStringLiteral("font"), QJsonObject{{QStringLiteral("style"), style}});
    return extra;
}

const QJsonObject red = colour(1, 0, 0, 1);

// The colour of a logical point of the painted widget.
QColor pixelAt(const QImage &image, double x, double y)
{
    const double scale = ratio() * image.devicePixelRatio();
    return image.pixelColor(int(x * scale), int(y * scale));
}

QImage paintAt(MotionGraphic &graphic, int from, int to, double t)
{
    graphic.setFrame(from, to, t);
    graphic.resize(graphic.sizeHint());
    return grabImage(&graphic);
}

// Lengthens one source text, the way a longer language would.
class LongerTranslator : public QTranslator
{
public:
    LongerTranslator(QString source, QString translation)
        : source(std::move(source))
        , translation(std::move(translation))
    {
    }
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (QLatin1String(context) == QLatin1String("MotionGraphic") && QString::fromUtf8(sourceText) == source)
            return translation;
        return QString();
    }

private:
    QString source;
    QString translation;
};

// A layer whose path is hidden in frame 0, shows only its head in frame 1
// and is whole from frame 2 on: a line from (10, 50) to the head's tip.
QJsonArray arrowScene(const QString &lineData)
{
    const auto root = [](std::initializer_list<double> kids) {
        return shape(QStringLiteral("Arrow"), QStringLiteral("FRAME"), QRectF(0, 0, 160, 100),
                     {{QStringLiteral("children"), childList(kids)}});
    };
    const auto line = [&lineData](double opacity) {
        return shape(QStringLiteral("Path / Line"), QStringLiteral("VECTOR"), QRectF(10, 0, 100, 100),
                     {{QStringLiteral("opacity"), opacity}, {QStringLiteral("stroke"), red},
                      {QStringLiteral("strokeWidth"), 0.5},
                      {QStringLiteral("centerPaths"), QJsonArray{QJsonObject{{QStringLiteral("data"), lineData}}}}});
    };
    const QJsonObject head = shape(QStringLiteral("Path / Arrow Head"), QStringLiteral("VECTOR"),
                                   QRectF(0, 0, 160, 100),
                                   {{QStringLiteral("fill"), red},
                                    {QStringLiteral("fillPaths"),
                                     QJsonArray{QJsonObject{{QStringLiteral("data"), QStringLiteral("M150 50L130 40V60Z")}}}}});
    return QJsonArray{root({3}), root({4, 5}), root({6, 5}), line(0), line(0), head, line(1)};
}

// Paints one chosen node as a plain green square.
class CustomGraphic : public MotionGraphic
{
public:
    using MotionGraphic::MotionGraphic;

protected:
    bool paintCustomNode(QPainter &painter, const MotionGraphicNode &node, const QRectF &rect) override
    {
        if (node.name != QLatin1String("Custom"))
            return false;
        painter.fillRect(rect, Qt::green);
        return true;
    }
};

} // namespace

class TestTutorialScenes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setTutorialTheme(false); }

    void colourTokens_data();
    void colourTokens();
    void missingLayerSelectsNoNode();
    void longerTranslationPushesNeighbours();
    void wrappedTextGrowsDown();
    void languageChangeLaysOutAgain();
    void fitShrinksToOnePixel();
    void glyphTexts();
    void leavesStretchWithTheirContainer();
    void pieAndRing();

    void missingRootFadesOut();
    void sameFrameIgnoresProgress();
    void fadeInDoesNotSlide();
    void discreteSwitchAtHalf();
    void colourInterpolation();
    void thickStrokeMakesDisc();
    void alignedStrokes();
    void hiddenSubtree();
    void customNode();
    void rotatingArc();
    void elapsedWithoutArcs();
    void themeSwitchRerasterises();
    void cyclicSceneIsCut();
    void pathDataStaysInItsAttribute();
    void vectorWindingRule();
    void nodeBounds();

    void pathSampling_data();
    void pathSampling();
    void pathPhases();
    void drawProgressIsClamped();
    void dotAtStart();
    void arrowHeadGrows();
    void playbackLabels_data();
    void playbackLabels();

    void toolbarBands_data();
    void toolbarBands();
    void lensWithoutDocument();
    void lensFollowsDocument();
    void lensKeepsTheBadgeProportions();
    void preparedOnlyForANewFont();

    void render_data() { addThemeRows(); }
    void render();
};

void TestTutorialScenes::colourTokens_data()
{
    QTest::addColumn<QJsonValue>("colourValue");
    QTest::addColumn<QColor>("expected");
    const ZorWidget2::SemanticTheme theme = ZorWidget2::genLightSemanticTheme();
    QColor halfAccent = theme.accent;
    halfAccent.setAlphaF(0.5);
    QColor halfSurface = theme.surface;
    halfSurface.setAlphaF(0.5);
    QTest::newRow("accent at half alpha") << QJsonValue(colour(0.016, 0.522, 0.969, 0.5, QStringLiteral("accent/accent")))
                                          << halfAccent;
    QTest::newRow("soft keeps the theme alpha")
        << QJsonValue(colour(0, 0, 0, 0.2, QStringLiteral("accent/accent-soft"))) << theme.accentSoft;
    QTest::newRow("success soft") << QJsonValue(colour(0, 0, 0, 1, QStringLiteral("success/success-soft")))
                                  << theme.successSoft;
    QTest::newRow("surface at half alpha")
        << QJsonValue(colour(1, 1, 1, 0.5, QStringLiteral("surface/surface"))) << halfSurface;
    QTest::newRow("unknown token is literal")
        << QJsonValue(colour(1, 0, 0, 1, QStringLiteral("annotation/red"))) << QColor(255, 0, 0);
    QTest::newRow("missing token is literal") << QJsonValue(colour(0, 0, 1, 1)) << QColor(0, 0, 255);
    QTest::newRow("transparent token") << QJsonValue(colour(1, 1, 1, 1, QStringLiteral("surface/transparent")))
                                       << QColor(0, 0, 0, 255);
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QColor(0, 0, 0, 0);
}

void TestTutorialScenes::colourTokens()
{
    QFETCH(QJsonValue, colourValue);
    QFETCH(QColor, expected);
    MotionGraphic graphic(QJsonArray(), {});
    const QColor actual = graphic.color(colourValue.toObject());
    QCOMPARE(actual.rgba(), expected.rgba());
}

void TestTutorialScenes::missingLayerSelectsNoNode()
{
    const QJsonArray nodes{shape(QStringLiteral("Card"), QStringLiteral("RECTANGLE"), QRectF(0, 0, 10, 10))};
    MotionGraphic graphic(nodes, {0, -1, 0});
    QVERIFY(graphic.frameNode(0) >= 0);
    QCOMPARE(graphic.frameNode(1), -1);
    // One scene index shared by two frames is cloned once.
    QCOMPARE(graphic.frameNode(2), graphic.frameNode(0));
    QCOMPARE(graphic.frameNode(7), -1);
}

void TestTutorialScenes::longerTranslationPushesNeighbours()
{
    const QString longer = QStringLiteral("Ready to share with everyone");
    LongerTranslator translator(QStringLiteral("Ready to share"), longer);
    QCoreApplication::installTranslator(&translator);
    const QJsonArray nodes{
        shape(QStringLiteral("Card"), QStringLiteral("FRAME"), QRectF(0, 0, 200, 40), {{QStringLiteral("children"), childList({1, 2})}}),
        shape(QStringLiteral("Label"), QStringLiteral("TEXT"), QRectF(10, 10, 88, 20),
              {{QStringLiteral("text"), textObject(QStringLiteral("Ready to share"), 13, QStringLiteral("Medium"))}}),
        shape(QStringLiteral("Button"), QStringLiteral("RECTANGLE"), QRectF(110, 10, 60, 20)),
    };
    MotionGraphic graphic(nodes, {0});
    QCoreApplication::removeTranslator(&translator);

    QFont font = graphic.font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    const double width = QFontMetricsF(font).horizontalAdvance(longer) + 1;
    QVERIFY(width > 88);
    const double growth = width - 88;
    const QVector<MotionGraphicNode> &prepared = graphic.preparedNodes();
    const MotionGraphicNode &card = prepared.at(graphic.frameNode(0));
    const MotionGraphicNode &label = prepared.at(card.children.at(0));
    const MotionGraphicNode &button = prepared.at(card.children.at(1));
    QCOMPARE(label.text, longer);
    QCOMPARE(label.font.weight(), int(QFont::Medium));
    QCOMPARE(label.layout.width(), width);
    QCOMPARE(button.layout.x(), 110 + growth);
    QCOMPARE(card.layout.width(), 200 + growth);
    QCOMPARE(graphic.sizeHint().width(), qRound((200 + growth) * ratio()));
}

void TestTutorialScenes::wrappedTextGrowsDown()
{
    const QString text = QStringLiteral("Ready to share with everyone in the team");
    const QJsonArray nodes{
        shape(QStringLiteral("Card"), QStringLiteral("FRAME"), QRectF(0, 0, 120, 60), {{QStringLiteral("children"), childList({1, 2})}}),
        shape(QStringLiteral("Label"), QStringLiteral("TEXT"), QRectF(10, 10, 88, 18),
              {{QStringLiteral("text"), textObject(text, 13, QStringLiteral("Medium"))}}),
        shape(QStringLiteral("Below"), QStringLiteral("RECTANGLE"), QRectF(10, 30, 88, 20)),
    };
    MotionGraphic graphic(nodes, {0}, nullptr, true);
    const QVector<MotionGraphicNode> &prepared = graphic.preparedNodes();
    const MotionGraphicNode &card = prepared.at(graphic.frameNode(0));
    const MotionGraphicNode &label = prepared.at(card.children.at(0));
    const MotionGraphicNode &below = prepared.at(card.children.at(1));
    QCOMPARE(label.layout.width(), 88.0);
    QVERIFY(label.layout.height() > 18);
    const double growth = label.layout.height() - 18;
    QCOMPARE(below.layout.y(), 30 + growth);
    QCOMPARE(card.layout.height(), 60 + growth);
    QCOMPARE(card.layout.width(), 120.0);
}

void TestTutorialScenes::languageChangeLaysOutAgain()
{
    const QJsonArray nodes{
        shape(QStringLiteral("Card"), QStringLiteral("FRAME"), QRectF(0, 0, 120, 40), {{QStringLiteral("children"), childList({1})}}),
        shape(QStringLiteral("Label"), QStringLiteral("TEXT"), QRectF(10, 10, 88, 20),
              {{QStringLiteral("text"), textObject(QStringLiteral("Ready to share"), 13, QStringLiteral("Medium"))}}),
    };
    MotionGraphic graphic(nodes, {0});
    graphic.setFrame(0, 0, 0);
    const QSize before = graphic.sizeHint();
    QSignalSpy sizeChanges(&graphic, &SceneGraphic::sigSizeHintChanged);
    LongerTranslator translator(QStringLiteral("Ready to share"), QStringLiteral("Ready to share with everyone you know"));
    QCoreApplication::installTranslator(&translator);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&graphic, &change);
    QCoreApplication::removeTranslator(&translator);
    const MotionGraphicNode &card = graphic.preparedNodes().at(graphic.frameNode(0));
    QCOMPARE(graphic.preparedNodes().at(card.children.at(0)).text, QStringLiteral("Ready to share with everyone you know"));
    QVERIFY(graphic.sizeHint().width() > before.width());
    QVERIFY(sizeChanges.count() > 0);
    QCOMPARE(graphic.shownFromNode(), graphic.frameNode(0));
}

void TestTutorialScenes::fitShrinksToOnePixel()
{
    const QJsonArray nodes{
        shape(QStringLiteral("Fits"), QStringLiteral("TEXT"), QRectF(0, 0, 40, 10),
              {{QStringLiteral("text"), textObject(QStringLiteral("Shrinking text"), 13, QStringLiteral("Regular"),
                                                   {{QStringLiteral("fit"), true}})}}),
        shape(QStringLiteral("Tiny"), QStringLiteral("TEXT"), QRectF(0, 0, 1, 1),
              {{QStringLiteral("text"), textObject(QStringLiteral("Never fits"), 13, QStringLiteral("Regular"),
                                                   {{QStringLiteral("fit"), true}})}}),
    };
    MotionGraphic graphic(nodes, {0, 1});
    const MotionGraphicNode &fits = graphic.preparedNodes().at(graphic.frameNode(0));
    QVERIFY(fits.font.pixelSize() < 13);
    QVERIFY(fits.font.pixelSize() > 1);
    const QFontMetricsF metrics(fits.font);
    QVERIFY(metrics.horizontalAdvance(fits.text) + 1 <= 40);
    QVERIFY(metrics.height() <= 10);
    QFont larger = fits.font;
    larger.setPixelSize(fits.font.pixelSize() + 1);
    const QFontMetricsF largerMetrics(larger);
    QVERIFY(largerMetrics.horizontalAdvance(fits.text) + 1 > 40 || largerMetrics.height() > 10);
    QCOMPARE(graphic.preparedNodes().at(graphic.frameNode(1)).font.pixelSize(), 1);
}

void TestTutorialScenes::glyphTexts()
{
    const QJsonArray nodes{
        shape(QStringLiteral("Bold"), QStringLiteral("TEXT"), QRectF(0, 0, 16, 16),
              {{QStringLiteral("text"), textObject(QStringLiteral("B"), 12, QStringLiteral("Bold"))}}),
        shape(QStringLiteral("Lower"), QStringLiteral("TEXT"), QRectF(0, 0, 16, 16),
              {{QStringLiteral("text"), textObject(QStringLiteral("b"), 12, QStringLiteral("Bold"))}}),
        shape(QStringLiteral("Tool"), QStringLiteral("INSTANCE"), QRectF(0, 0, 16, 16),
              {{QStringLiteral("icon"), QStringLiteral("IconGeometry")}}),
    };
    MotionGraphic graphic(nodes, {0, 1, 2});
    const QVector<MotionGraphicNode> &prepared = graphic.preparedNodes();
    QCOMPARE(prepared.at(graphic.frameNode(0)).icon, QChar(0xE62C));
    QVERIFY(prepared.at(graphic.frameNode(0)).text.isEmpty());
    QCOMPARE(prepared.at(graphic.frameNode(1)).icon, QChar(0));
    QCOMPARE(prepared.at(graphic.frameNode(1)).text, QStringLiteral("b"));
    QCOMPARE(prepared.at(graphic.frameNode(2)).icon, QChar(0xE60C));
    QCOMPARE(MotionGraphic::iconForText(QString(QChar(0x2713))), QChar(0xE6C9));
    QCOMPARE(MotionGraphic::iconForName(QStringLiteral("IconUnknown")), QChar(0));
}

void TestTutorialScenes::leavesStretchWithTheirContainer()
{
    LongerTranslator translator(QStringLiteral("Go"), QStringLiteral("Go somewhere far away from here"));
    QCoreApplication::installTranslator(&translator);
    const QJsonArray nodes{
        shape(QStringLiteral("Card"), QStringLiteral("FRAME"), QRectF(0, 0, 100, 60), {{QStringLiteral("children"), childList({1, 2, 3})}}),
        shape(QStringLiteral("Wide"), QStringLiteral("RECTANGLE"), QRectF(0, 30, 80, 10)),
        shape(QStringLiteral("Narrow"), QStringLiteral("RECTANGLE"), QRectF(0, 45, 60, 10)),
        shape(QStringLiteral("Label"), QStringLiteral("TEXT"), QRectF(0, 0, 40, 20),
              {{QStringLiteral("text"), textObject(QStringLiteral("Go"), 13, QStringLiteral("Regular"))}}),
    };
    MotionGraphic graphic(nodes, {0});
    QCoreApplication::removeTranslator(&translator);
    const QVector<MotionGraphicNode> &prepared = graphic.preparedNodes();
    const MotionGraphicNode &card = prepared.at(graphic.frameNode(0));
    const double growth = card.layout.width() - 100;
    QVERIFY(growth > 0);
    QCOMPARE(prepared.at(card.children.at(0)).layout.width(), 80 + growth);
    QCOMPARE(prepared.at(card.children.at(1)).layout.width(), 60.0);
}

void TestTutorialScenes::pieAndRing()
{
    const auto arcNode = [](const QString &name, double inner) {
        return shape(name, QStringLiteral("ELLIPSE"), QRectF(0, 0, 20, 20),
                     {{QStringLiteral("arc"), QJsonObject{{QStringLiteral("startingAngle"), 0},
                                                          {QStringLiteral("endingAngle"), 3.14159265},
                                                          {QStringLiteral("innerRadius"), inner}}}});
    };
    MotionGraphic graphic(QJsonArray{arcNode(QStringLiteral("Pie"), 0), arcNode(QStringLiteral("Ring"), 0.72)}, {0, 1});
    const QPainterPath pie = graphic.preparedNodes().at(graphic.frameNode(0)).arcPath;
    const QPainterPath ring = graphic.preparedNodes().at(graphic.frameNode(1)).arcPath;
    // The half below the centre (clockwise on screen from 0 to pi).
    QVERIFY(pie.contains(QPointF(0.5, 0.55)));
    QVERIFY(pie.contains(QPointF(0.5, 0.95)));
    QVERIFY(!pie.contains(QPointF(0.5, 0.1)));
    QVERIFY(!ring.contains(QPointF(0.5, 0.55)));
    QVERIFY(ring.contains(QPointF(0.5, 0.95)));
    QVERIFY(!ring.contains(QPointF(0.5, 0.05)));
}

void TestTutorialScenes::missingRootFadesOut()
{
    const QJsonArray nodes{shape(QStringLiteral("Card"), QStringLiteral("RECTANGLE"), QRectF(0, 0, 20, 20),
                                 {{QStringLiteral("fill"), red}})};
    MotionGraphic graphic(nodes, {0, 0, 0, -1});
    const QImage image = paintAt(graphic, 0, 3, 0.5);
    QVERIFY(qAbs(pixelAt(image, 10, 10).alpha() - 128) <= 2);
    QCOMPARE(pixelAt(image, 10, 10).red(), 255);
}

void TestTutorialScenes::sameFrameIgnoresProgress()
{
    const QJsonArray nodes{shape(QStringLiteral("Card"), QStringLiteral("RECTANGLE"), QRectF(0, 0, 20, 20))};
    MotionGraphic graphic(nodes, {0, 0, 0});
    graphic.setFrame(2, 2, 0.7);
    QCOMPARE(graphic.shownProgress(), 0.0);
    QCOMPARE(graphic.shownFromNode(), graphic.frameNode(2));
    QCOMPARE(graphic.shownToNode(), graphic.frameNode(2));
    QSignalSpy changes(&graphic, &SceneGraphic::sigArtworkChanged);
    graphic.setFrame(1, 2, 0);
    QCOMPARE(changes.count(), 0);
}

void TestTutorialScenes::fadeInDoesNotSlide()
{
    // Frame 0 has the dot invisible at the left, frame 1 visible at the right;
    // frame 2 has a second dot only in the "to" tree.
    QJsonObject hidden = shape(QStringLiteral("Dot"), QStringLiteral("RECTANGLE"), QRectF(0, 0, 10, 10),
                               {{QStringLiteral("fill"), red}, {QStringLiteral("opacity"), 0}});
    const QJsonArray nodes{
        shape(QStringLiteral("Root"), QStringLiteral("FRAME"), QRectF(0, 0, 100, 20), {{QStringLiteral("children"), childList({2})}}),
        shape(QStringLiteral("Root"), QStringLiteral("FRAME"), QRectF(0, 0, 100, 20), {{QStringLiteral("children"), childList({3, 4})}}),
        hidden,
        shape(QStringLiteral("Dot"), QStringLiteral("RECTANGLE"), QRectF(80, 0, 10, 10), {{QStringLiteral("fill"), red}}),
        shape(QStringLiteral("Extra"), QStringLiteral("RECTANGLE"), QRectF(40, 10, 10, 10), {{QStringLiteral("fill"), red}}),
    };
    MotionGraphic graphic(nodes, {0, 1});
    const QImage image = paintAt(graphic, 0, 1, 0.5);
    QVERIFY(qAbs(pixelAt(image, 85, 5).alpha() - 128) <= 2);
    QCOMPARE(pixelAt(image, 45, 5).alpha(), 0);
    QVERIFY(qAbs(pixelAt(image, 45, 15).alpha() - 128) <= 2);
    QCOMPARE(pixelAt(image, 2, 2).alpha(), 0);
}

void TestTutorialScenes::discreteSwitchAtHalf()
{
    const QJsonArray nodes{
        shape(QStringLiteral("Shape"), QStringLiteral("RECTANGLE"), QRectF(0, 0, 20, 20), {{QStringLiteral("fill"), red}}),
        shape(QStringLiteral("Shape"), QStringLiteral("ELLIPSE"), QRectF(0, 0, 20, 20), {{QStringLiteral("fill"), red}}),
    };
    MotionGraphic graphic(nodes, {0, 1});
    QCOMPARE(pixelAt(paintAt(graphic, 0, 1, 0.49), 1, 1).alpha(), 255);
    QCOMPARE(pixelAt(paintAt(graphic, 0, 1, 0.5), 1, 1).alpha(), 0);
}

void TestTutorialScenes::colourInterpolation()
{
    const QJsonArray nodes{
        shape(QStringLiteral("Shape"), QStringLiteral("RECTANGLE"), QRectF(0, 0, 20, 20),
              {{QStringLiteral("fill"), colour(1, 1, 1, 0, QStringLiteral("surface/transparent"))}}),
        shape(QStringLiteral("Shape"), QStringLiteral("RECTANGLE"), QRectF(0, 0, 20, 20), {{QStringLiteral("fill"), red}}),
    };
    MotionGraphic graphic(nodes, {0, 1});
    const QColor middle = pixelAt(paintAt(graphic, 0, 1, 0.5), 10, 10);
    QVERIFY(qAbs(middle.alpha() - 128) <= 2);
    QVERIFY(qAbs(middle.red() - 128) <= 3);
    QCOMPARE(middle.green(), 0);
}

void TestTutorialScenes::thickStrokeMakesDisc()
{
    const QJsonArray nodes{shape(QStringLiteral("Dot"), QStringLiteral("ELLIPSE"), QRectF(0, 0, 8, 8),
                                 {{QStringLiteral("stroke"), red}, {QStringLiteral("strokeWidth"), 8}})};
    MotionGraphic graphic(nodes, {0});
    const QImage image = paintAt(graphic, 0, 0, 0);
    QCOMPARE(pixelAt(image, 4, 4), QColor(Qt::red));
    QCOMPARE(pixelAt(image, 0.2, 0.2).alpha(), 0);
}

void TestTutorialScenes::alignedStrokes()
{
    const auto outlined = [](const QString &align) {
        return QJsonArray{
            shape(QStringLiteral("Root"), QStringLiteral("FRAME"), QRectF(0, 0, 40, 40), {{QStringLiteral("children"), childList({1})}}),
            shape(QStringLiteral("Box"), QStringLiteral("RECTANGLE"), QRectF(10, 10, 20, 20),
                  {{QStringLiteral("stroke"), red}, {QStringLiteral("strokeWidth"), 2}, {QStringLiteral("radius"), 6},
                   {QStringLiteral("strokeAlign"), align}}),
        };
    };
    MotionGraphic outside(outlined(QStringLiteral("OUTSIDE")), {0});
    MotionGraphic inside(outlined(QStringLiteral("INSIDE")), {0});
    const QImage outsideImage = paintAt(outside, 0, 0, 0);
    const QImage insideImage = paintAt(inside, 0, 0, 0);
    // Outside covers 8..10, inside 10..12, along the middle of the left edge.
    QCOMPARE(pixelAt(outsideImage, 8.5, 20).alpha(), 255);
    QCOMPARE(pixelAt(outsideImage, 11.5, 20).alpha(), 0);
    QCOMPARE(pixelAt(insideImage, 8.5, 20).alpha(), 0);
    QCOMPARE(pixelAt(insideImage, 11.5, 20).alpha(), 255);
    // The outer corner keeps the radius grown by the inset: 7 outside, 5 inside.
    QCOMPARE(pixelAt(outsideImage, 9, 9).alpha(), 0);
    QCOMPARE(pixelAt(insideImage, 10.5, 10.5).alpha(), 0);
}

void TestTutorialScenes::hiddenSubtree()
{
    const QJsonArray nodes{
        shape(QStringLiteral("Root"), QStringLiteral("FRAME"), QRectF(0, 0, 40, 20), {{QStringLiteral("children"), childList({1, 3})}}),
        shape(QStringLiteral("Group"), QStringLiteral("FRAME"), QRectF(0, 0, 20, 20), {{QStringLiteral("children"), childList({2})}}),
        shape(QStringLiteral("Inner"), QStringLiteral("RECTANGLE"), QRectF(0, 0, 20, 20), {{QStringLiteral("fill"), red}}),
        shape(QStringLiteral("Other"), QStringLiteral("RECTANGLE"), QRectF(20, 0, 20, 20), {{QStringLiteral("fill"), red}}),
    };
    MotionGraphic graphic(nodes, {0});
    graphic.hideNodes({QStringLiteral("Group")});
    const QImage image = paintAt(graphic, 0, 0, 0);
    QCOMPARE(pixelAt(image, 10, 10).alpha(), 0);
    QCOMPARE(pixelAt(image, 30, 10).alpha(), 255);
}

void TestTutorialScenes::customNode()
{
    const QJsonArray nodes{
        shape(QStringLiteral("Root"), QStringLiteral("FRAME"), QRectF(0, 0, 40, 20), {{QStringLiteral("children"), childList({1})}}),
        shape(QStringLiteral("Custom"), QStringLiteral("RECTANGLE"), QRectF(20, 0, 20, 20), {{QStringLiteral("fill"), red}}),
    };
    CustomGraphic graphic(nodes, {0});
    const QImage image = paintAt(graphic, 0, 0, 0);
    QCOMPARE(pixelAt(image, 30, 10), QColor(Qt::green));
    QCOMPARE(pixelAt(image, 10, 10).alpha(), 0);
}

void TestTutorialScenes::rotatingArc()
{
    // A quarter pie at the right of the centre; it turns clockwise.
    const QJsonArray nodes{shape(QStringLiteral("Spinner"), QStringLiteral("ELLIPSE"), QRectF(0, 0, 40, 40),
                                 {{QStringLiteral("fill"), red}, {QStringLiteral("rotationPeriod"), 1000},
                                  {QStringLiteral("arc"), QJsonObject{{QStringLiteral("startingAngle"), -0.3},
                                                                      {QStringLiteral("endingAngle"), 0.3}}}})};
    MotionGraphic graphic(nodes, {0});
    graphic.resize(graphic.sizeHint());
    QCOMPARE(pixelAt(grabImage(&graphic), 35, 20).alpha(), 255);
    graphic.setElapsed(250);
    const QImage quarter = grabImage(&graphic);
    QCOMPARE(pixelAt(quarter, 35, 20).alpha(), 0);
    QCOMPARE(pixelAt(quarter, 20, 35).alpha(), 255);
    graphic.setElapsed(1250);
    QCOMPARE(grabImage(&graphic), quarter);
}

void TestTutorialScenes::elapsedWithoutArcs()
{
    const QJsonArray nodes{shape(QStringLiteral("Card"), QStringLiteral("RECTANGLE"), QRectF(0, 0, 20, 20))};
    MotionGraphic graphic(nodes, {0});
    QSignalSpy changes(&graphic, &SceneGraphic::sigArtworkChanged);
    graphic.setElapsed(400);
    QCOMPARE(changes.count(), 0);
}

void TestTutorialScenes::themeSwitchRerasterises()
{
    const QJsonArray nodes{shape(QStringLiteral("Art"), QStringLiteral("VECTOR"), QRectF(0, 0, 20, 20),
                                 {{QStringLiteral("fill"), colour(0, 0, 0, 1, QStringLiteral("foreground/foreground"))},
                                  {QStringLiteral("fillPaths"),
                                   QJsonArray{QJsonObject{{QStringLiteral("data"), QStringLiteral("M0 0H20V20H0Z")},
                                                          {QStringLiteral("windingRule"), QStringLiteral("NONZERO")}}}}})};
    MotionGraphic graphic(nodes, {0});
    graphic.resize(graphic.sizeHint());
    const QColor light = pixelAt(grabImage(&graphic), 10, 10);
    QCOMPARE(light.rgb(), ZorWidget2::genLightSemanticTheme().foreground.rgb());
    setTutorialTheme(true);
    QVERIFY(graphic.preparedNodes().at(graphic.frameNode(0)).vectorCache.isNull());
    const QColor dark = pixelAt(grabImage(&graphic), 10, 10);
    QCOMPARE(dark.rgb(), ZorWidget2::genDarkSemanticTheme().foreground.rgb());
}

void TestTutorialScenes::cyclicSceneIsCut()
{
    // Node 1 lists itself and its parent; node 2 nests without end through 3.
    const QJsonArray nodes{
        shape(QStringLiteral("Root"), QStringLiteral("FRAME"), QRectF(0, 0, 20, 20), {{QStringLiteral("children"), childList({1, 2})}}),
        shape(QStringLiteral("Loop"), QStringLiteral("RECTANGLE"), QRectF(0, 0, 10, 10),
              {{QStringLiteral("fill"), red}, {QStringLiteral("children"), childList({1, 0})}}),
        shape(QStringLiteral("Ping"), QStringLiteral("FRAME"), QRectF(0, 0, 10, 10), {{QStringLiteral("children"), childList({3})}}),
        shape(QStringLiteral("Pong"), QStringLiteral("FRAME"), QRectF(0, 0, 10, 10), {{QStringLiteral("children"), childList({2})}}),
    };
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[MotionGraphic::cloneNode\\] .*ancestor")));
    MotionGraphic graphic(nodes, {0, 0});
    QCOMPARE(graphic.nodeBounds(QStringLiteral("Missing"), 0), QRectF());
    QCOMPARE(graphic.nodeBounds(QStringLiteral("Loop"), 0), QRectF(0, 0, 10, 10));
    const QImage image = paintAt(graphic, 0, 1, 0.5);
    QCOMPARE(pixelAt(image, 5, 5).alpha(), 255);
    graphic.updateMetrics(); // warned once only: a second message would fail the test
}

void TestTutorialScenes::pathDataStaysInItsAttribute()
{
    const QString data = QStringLiteral("M0 0\" onload=\"alert(1)\"><script/><path d=\"M1 1");
    const QJsonObject node{{QStringLiteral("fillPaths"),
                            QJsonArray{QJsonObject{{QStringLiteral("data"), data}}}}};
    const QByteArray svg = motionGraphicVectorSvg(node, QSizeF(52, 52), Qt::red, Qt::transparent);
    QXmlStreamReader reader(svg);
    int paths = 0;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("path")) {
            ++paths;
            QCOMPARE(reader.attributes().value(QStringLiteral("d")).toString(), data);
            QVERIFY(!reader.attributes().hasAttribute(QStringLiteral("onload")));
            reader.skipCurrentElement();
        } else if (reader.name() != QLatin1String("svg")) {
            QFAIL("unexpected element");
        }
    }
    QVERIFY(!reader.hasError());
    QCOMPARE(paths, 1);
}

void TestTutorialScenes::vectorWindingRule()
{
    QJsonArray paths;
    for (const QString &rule : {QStringLiteral("EVENODD"), QStringLiteral("NONE"), QStringLiteral("NONZERO")})
        paths.append(QJsonObject{{QStringLiteral("data"), QStringLiteral("M0 0H4V4H0Z")}, {QStringLiteral("windingRule"), rule}});
    const QByteArray svg = motionGraphicVectorSvg({{QStringLiteral("fillPaths"), paths}}, QSizeF(36, 36),
                                                  QColor(255, 0, 0, 128), Qt::transparent);
    QXmlStreamReader reader(svg);
    QStringList rules;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("path")) {
            rules << reader.attributes().value(QStringLiteral("fill-rule")).toString();
            QCOMPARE(reader.attributes().value(QStringLiteral("fill")).toString(), QStringLiteral("#ff0000"));
            reader.skipCurrentElement();
        }
    }
    QCOMPARE(rules, QStringList({QStringLiteral("evenodd"), QStringLiteral("nonzero"), QStringLiteral("nonzero")}));
    QVERIFY(svg.contains("viewBox=\"-16 -16 36 36\""));
}

void TestTutorialScenes::nodeBounds()
{
    QJsonObject scaled = shape(QStringLiteral("Group"), QStringLiteral("FRAME"), QRectF(10, 5, 40, 40),
                               {{QStringLiteral("children"), childList({2})}});
    scaled.insert(QStringLiteral("matrix"), numbers({2, 0, 0, 2}));
    const QJsonArray nodes{
        shape(QStringLiteral("Root"), QStringLiteral("FRAME"), QRectF(100, 100, 200, 200), {{QStringLiteral("children"), childList({1})}}),
        scaled,
        shape(QStringLiteral("Target"), QStringLiteral("RECTANGLE"), QRectF(3, 4, 5, 6)),
    };
    MotionGraphic graphic(nodes, {0, -1});
    QCOMPARE(graphic.nodeBounds(QStringLiteral("Target"), 0), QRectF(16, 13, 10, 12));
    QCOMPARE(graphic.nodeBounds(QStringLiteral("Target"), 1), QRectF());
}

void TestTutorialScenes::pathSampling_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("samples");
    QTest::newRow("2 units") << QStringLiteral("M0 0H2") << 33;
    QTest::newRow("100 units") << QStringLiteral("M0 0H100") << 401;
    QTest::newRow("unreadable") << QStringLiteral("M0 0 Q") << 0;
}

void TestTutorialScenes::pathSampling()
{
    QFETCH(QString, data);
    QFETCH(int, samples);
    const QJsonArray nodes{
        shape(QStringLiteral("Pencil"), QStringLiteral("FRAME"), QRectF(0, 0, 100, 10), {{QStringLiteral("children"), childList({1})}}),
        shape(QStringLiteral("Path / Stroke"), QStringLiteral("VECTOR"), QRectF(0, 5, 100, 1),
              {{QStringLiteral("centerPaths"), QJsonArray{QJsonObject{{QStringLiteral("data"), data}}}}}),
    };
    AnnotationPath path(nodes, {0});
    QCOMPARE(path.sampleCount(), samples);
    QCOMPARE(path.startPhase(), 0);
    QCOMPARE(path.endPhase(), 0);
    if (samples > 0)
        QCOMPARE(path.pathPoint(0.5), QPointF(data.endsWith(QLatin1String("H2")) ? 1 : 50, 5));
    else
        QCOMPARE(path.tip(), QPointF());
}

void TestTutorialScenes::pathPhases()
{
    AnnotationPath path(arrowScene(QStringLiteral("M0 50H100")), {0, 1, 2});
    QCOMPARE(path.startPhase(), 1);
    QCOMPARE(path.endPhase(), 2);
    // The line runs on to the head's tip: 100 units of line and 30 to the tip.
    QCOMPARE(path.pathPoint(1), QPointF(150, 50));
    QCOMPARE(path.pathPoint(100.0 / 140), QPointF(110, 50));
    QCOMPARE(path.pointIndex(0), 1);
    QCOMPARE(path.pointIndex(1e9), path.sampleCount() - 1);
}

void TestTutorialScenes::drawProgressIsClamped()
{
    AnnotationPath path(arrowScene(QStringLiteral("M0 50H100")), {0, 1, 2});
    path.setDrawProgress(1.4, true);
    QCOMPARE(path.drawnFraction(), 1.0);
    QCOMPARE(path.tip(), QPointF(150, 50));
    QSignalSpy changes(&path, &SceneGraphic::sigArtworkChanged);
    path.setDrawProgress(1.4, true);
    path.setDrawProgress(1, true);
    QCOMPARE(changes.count(), 0);
}

void TestTutorialScenes::dotAtStart()
{
    const QJsonArray nodes{
        shape(QStringLiteral("Pencil"), QStringLiteral("FRAME"), QRectF(0, 0, 100, 20), {{QStringLiteral("children"), childList({1})}}),
        shape(QStringLiteral("Path / Stroke"), QStringLiteral("VECTOR"), QRectF(0, 0, 100, 20),
              {{QStringLiteral("stroke"), red}, {QStringLiteral("strokeWidth"), 8},
               {QStringLiteral("centerPaths"), QJsonArray{QJsonObject{{QStringLiteral("data"), QStringLiteral("M10 10H90")}}}}}),
    };
    AnnotationPath path(nodes, {0});
    path.resize(path.sizeHint());
    path.setDrawProgress(0, true);
    QImage image = grabImage(&path);
    QCOMPARE(pixelAt(image, 10, 12), QColor(Qt::red));
    QCOMPARE(pixelAt(image, 20, 10).alpha(), 0);
    path.setDrawProgress(0.5, false);
    QVERIFY(isBlank(grabImage(&path)));
    path.setDrawProgress(0.5, true);
    image = grabImage(&path);
    QCOMPARE(pixelAt(image, 45, 10), QColor(Qt::red));
    QCOMPARE(pixelAt(image, 60, 10).alpha(), 0);
}

void TestTutorialScenes::arrowHeadGrows()
{
    // The head is a triangle of area 200 at full size; the line is 0.5 wide.
    AnnotationPath path(arrowScene(QStringLiteral("M0 50H100")), {0, 1, 2});
    path.resize(path.sizeHint());
    const auto headArea = [&path](double drawnLength) {
        path.setDrawProgress(drawnLength / 140, true);
        const QImage image = grabImage(&path);
        const double scale = ratio() * image.devicePixelRatio();
        double coverage = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                coverage += qAlpha(image.pixel(x, y)) / 255.0;
        }
        // The line outside the head, which covers the last 20 × its scale.
        const double underHead = qMin(drawnLength, 20 * qMin(1.0, drawnLength / 20));
        return coverage / (scale * scale) - 0.5 * (drawnLength - underHead);
    };
    QVERIFY2(qAbs(headArea(5) - 200 * 0.25 * 0.25) < 3, qPrintable(QString::number(headArea(5))));
    QVERIFY2(qAbs(headArea(10) - 200 * 0.5 * 0.5) < 6, qPrintable(QString::number(headArea(10))));
    QVERIFY2(qAbs(headArea(20) - 200) < 6, qPrintable(QString::number(headArea(20))));
    QVERIFY2(qAbs(headArea(60) - 200) < 6, qPrintable(QString::number(headArea(60))));

    // Along a segment heading down-right the head trails up-left of the tip.
    AnnotationPath turning(arrowScene(QStringLiteral("M0 0L40 40")), {0, 1, 2});
    turning.resize(turning.sizeHint());
    turning.setDrawProgress(0.25, true);
    const QPointF tip = turning.tip();
    QVERIFY(tip.x() > 30 && tip.x() < 50);
    const QImage image = grabImage(&turning);
    QCOMPARE(pixelAt(image, tip.x() - 10, tip.y() - 10).alpha(), 255);
    QCOMPARE(pixelAt(image, tip.x() - 14, tip.y()).alpha(), 0);
    QCOMPARE(pixelAt(image, tip.x() + 5, tip.y() + 5).alpha(), 0);
}

void TestTutorialScenes::playbackLabels_data()
{
    QTest::addColumn<QVector<double>>("times");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("timer") << QVector<double>{3, 0, 12}
                           << QStringList{QStringLiteral("00:03 / 00:12"), QStringLiteral("00:00"), QStringLiteral("00:12")};
    QTest::newRow("minutes") << QVector<double>{75, 61, 75}
                             << QStringList{QStringLiteral("01:15 / 00:12"), QStringLiteral("01:01"), QStringLiteral("01:15")};
    QTest::newRow("rounded") << QVector<double>{2.6, 0, 12.2}
                             << QStringList{QStringLiteral("00:03 / 00:12"), QStringLiteral("00:00"), QStringLiteral("00:12")};
}

void TestTutorialScenes::playbackLabels()
{
    QFETCH(QVector<double>, times);
    QFETCH(QStringList, labels);
    const QJsonArray nodes{
        shape(QStringLiteral("Player"), QStringLiteral("FRAME"), QRectF(0, 0, 200, 30), {{QStringLiteral("children"), childList({1})}}),
        shape(QStringLiteral("Toolbar / Timer"), QStringLiteral("TEXT"), QRectF(0, 0, 200, 30),
              {{QStringLiteral("fill"), red}, {QStringLiteral("text"), textObject(QStringLiteral("00:00 / 00:00"), 12, QStringLiteral("Medium"))}}),
    };
    RecordingPlaybackScene scene(nodes, {0}, 12);
    QCOMPARE(scene.labelText(QStringLiteral("Toolbar / Timer")), QStringLiteral("00:00 / 00:12"));
    QSignalSpy changes(&scene, &SceneGraphic::sigArtworkChanged);
    scene.setTimes(times[0], times[1], times[2]);
    QCOMPARE(scene.labelText(QStringLiteral("Toolbar / Timer")), labels[0]);
    QCOMPARE(scene.labelText(QStringLiteral("Start / Time")), labels[1]);
    QCOMPARE(scene.labelText(QStringLiteral("End / Time")), labels[2]);
    QCOMPARE(scene.labelText(QStringLiteral("Player")), QString());
    const int count = changes.count();
    scene.setTimes(std::round(times[0]), std::round(times[1]), std::round(times[2]));
    QCOMPARE(changes.count(), count);
    scene.resize(scene.sizeHint());
    QVERIFY(!isBlank(grabImage(&scene)));
}

void TestTutorialScenes::toolbarBands_data()
{
    QTest::addColumn<QVector<QRectF>>("others");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QRectF>("label");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("bar beside") << QVector<QRectF>{QRectF(6, 14, 18, 4)} << QStringLiteral("12")
                                << QRectF(27, 8, 14, 15) << QRectF(27, 0, 14, 32);
    QTest::newRow("bars above and below") << QVector<QRectF>{QRectF(20, 8, 20, 4), QRectF(20, 28, 20, 4)}
                                          << QStringLiteral("12") << QRectF(27, 14, 14, 10) << QRectF(27, 12, 14, 16);
    QTest::newRow("icon keeps its height") << QVector<QRectF>{} << QStringLiteral("B") << QRectF(27, 2, 14, 10)
                                           << QRectF(27, 11, 14, 10);
}

void TestTutorialScenes::toolbarBands()
{
    QFETCH(QVector<QRectF>, others);
    QFETCH(QString, value);
    QFETCH(QRectF, label);
    QFETCH(QRectF, expected);
    QJsonArray nodes{shape(QStringLiteral("Secondary Toolbar"), QStringLiteral("FRAME"), QRectF(0, 0, 46, 32)),
                     shape(QStringLiteral("Label"), QStringLiteral("TEXT"), label,
                           {{QStringLiteral("text"), textObject(value, 12, QStringLiteral("Regular"))}})};
    QJsonArray kids{1};
    for (const QRectF &other : others) {
        kids.append(nodes.size());
        nodes.append(shape(QStringLiteral("Bar"), QStringLiteral("RECTANGLE"), other));
    }
    QJsonObject root = nodes.at(0).toObject();
    root.insert(QStringLiteral("children"), kids);
    nodes.replace(0, root);
    // The root listed twice and a cycle through it are visited once.
    const QJsonArray centred = AnnotationToolbar::centreTexts(nodes, {0, 0, -1});
    const QJsonObject text = centred.at(1).toObject();
    const QJsonArray rect = text.value(QStringLiteral("rect")).toArray();
    QCOMPARE(QRectF(rect.at(0).toDouble(), rect.at(1).toDouble(), rect.at(2).toDouble(), rect.at(3).toDouble()), expected);
    QCOMPARE(text.value(QStringLiteral("text")).toObject().value(QStringLiteral("vertical")).toString(),
             QStringLiteral("CENTER"));
    QCOMPARE(nodes.at(1).toObject().value(QStringLiteral("rect")), shape(QString(), QString(), label).value(QStringLiteral("rect")));
}

// A document with a green status badge and a magnifier whose lens is 40 wide.
namespace {
QJsonArray documentScene()
{
    return QJsonArray{
        shape(QStringLiteral("Document"), QStringLiteral("FRAME"), QRectF(0, 0, 100, 60),
              {{QStringLiteral("fill"), colour(1, 1, 1, 1, QStringLiteral("surface/surface"))},
               {QStringLiteral("children"), childList({1})}}),
        shape(QStringLiteral("Status / Badge"), QStringLiteral("RECTANGLE"), QRectF(60, 20, 20, 20),
              {{QStringLiteral("fill"), colour(0, 0, 0, 1, QStringLiteral("success/success"))}}),
    };
}

QJsonArray magnifierScene()
{
    return QJsonArray{
        shape(QStringLiteral("Annotation Magnifier"), QStringLiteral("FRAME"), QRectF(0, 0, 40, 40),
              {{QStringLiteral("children"), childList({1, 2})}}),
        shape(QStringLiteral("Lens / Surface"), QStringLiteral("ELLIPSE"), QRectF(0, 0, 40, 40),
              {{QStringLiteral("fill"), red}, {QStringLiteral("stroke"), colour(0, 0, 1, 1)},
               {QStringLiteral("strokeWidth"), 2}}),
        shape(QStringLiteral("Lens / Label"), QStringLiteral("RECTANGLE"), QRectF(0, 0, 10, 10),
              {{QStringLiteral("fill"), colour(0, 0, 1, 1)}}),
    };
}
// A document and a magnifier on one stage, the lens below the document.
struct LensOverDocument
{
    explicit LensOverDocument(const QJsonArray &documentNodes)
        : document(new AnnotationDocument(documentNodes, {0}, &stage))
        , magnifier(new AnnotationMagnifier(magnifierScene(), {0}, document, &stage))
    {
        document->resize(document->sizeHint());
        magnifier->resize(magnifier->sizeHint());
        magnifier->move(0, 80);
        stage.resize(200, 200);
    }
    QWidget stage;
    AnnotationDocument *document;
    AnnotationMagnifier *magnifier;
};
} // namespace

void TestTutorialScenes::lensWithoutDocument()
{
    AnnotationMagnifier magnifier(magnifierScene(), {0}, nullptr);
    magnifier.resize(magnifier.sizeHint());
    const QImage image = grabImage(&magnifier);
    QCOMPARE(pixelAt(image, 20, 20), QColor(Qt::red));
    // The label is hidden.
    QCOMPARE(pixelAt(image, 2, 2).alpha(), 0);

    auto *document = new AnnotationDocument(documentScene(), {0});
    AnnotationMagnifier orphan(magnifierScene(), {0}, document);
    delete document;
    orphan.resize(orphan.sizeHint());
    QCOMPARE(pixelAt(grabImage(&orphan), 20, 20), QColor(Qt::red));
}

void TestTutorialScenes::lensFollowsDocument()
{
    LensOverDocument lens(documentScene());
    AnnotationMagnifier *magnifier = lens.magnifier;
    const QImage light = grabImage(magnifier);
    QVERIFY(magnifier->hasSnapshot());
    QCOMPARE(pixelAt(light, 20, 20).rgb(), ZorWidget2::genLightSemanticTheme().success.rgb());
    QCOMPARE(pixelAt(light, 20, 0.5).blue(), 255);
    setTutorialTheme(true);
    QVERIFY(!magnifier->hasSnapshot());
    const QImage dark = grabImage(magnifier);
    QCOMPARE(pixelAt(dark, 20, 20).rgb(), ZorWidget2::genDarkSemanticTheme().success.rgb());
    QVERIFY(light != dark);
}

void TestTutorialScenes::lensKeepsTheBadgeProportions()
{
    // A badge 40 x 10, grown to 48 x 18, in the 40-wide round lens.
    QJsonArray scene = documentScene();
    QJsonObject badge = scene.at(1).toObject();
    badge.insert(QStringLiteral("rect"), numbers({40, 25, 40, 10}));
    scene.replace(1, badge);
    LensOverDocument lens(scene);
    const QImage image = grabImage(lens.magnifier);
    const QRgb success = ZorWidget2::genLightSemanticTheme().success.rgb();
    const QRgb surface = ZorWidget2::genLightSemanticTheme().surface.rgb();
    QCOMPARE(pixelAt(image, 20, 20).rgb(), success);
    // Scaled by 40 / 48 on both axes the badge stands 8.3 high: the lens
    // shows the document above and below it, where a badge stretched to the
    // lens height would reach.
    QCOMPARE(pixelAt(image, 20, 27).rgb(), surface);
    QCOMPARE(pixelAt(image, 20, 13).rgb(), surface);
    QCOMPARE(pixelAt(image, 20, 23).rgb(), success);
}

void TestTutorialScenes::preparedOnlyForANewFont()
{
    const QJsonArray nodes{
        shape(QStringLiteral("Label"), QStringLiteral("TEXT"), QRectF(0, 0, 10, 20),
              {{QStringLiteral("fill"), colour(0, 0, 0, 1)},
               {QStringLiteral("text"), textObject(QStringLiteral("Ready to share"), 13, QStringLiteral("Medium"))}}),
    };
    // A kit widget, as the lesson page: it sets the kit's font on itself.
    ZorWidget2::BaseWidget parent;
    MotionGraphic graphic(nodes, {0});
    const double width = graphic.logicalSize().width();
    QSignalSpy prepared(&graphic, &SceneGraphic::sigSizeHintChanged);
    // Moving into a window sends a font change with a font that measures
    // the same: nothing is laid out again.
    graphic.setParent(&parent);
    QCOMPARE(prepared.count(), 0);
    QCOMPARE(graphic.logicalSize().width(), width);
    // A font that measures differently lays the text out again.
    QFont spaced = parent.font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    parent.setFont(spaced);
    QVERIFY(prepared.count() >= 1);
    QVERIFY(graphic.logicalSize().width() > width + 20);
}

void TestTutorialScenes::render()
{
    QFETCH(bool, dark);
    setTutorialTheme(dark);
    LongerTranslator translator(QStringLiteral("Ready to share"), QStringLiteral("Ready to share, twice as long"));
    const auto card = [](double buttonX, const QString &state) {
        QJsonArray nodes{
            shape(QStringLiteral("Card"), QStringLiteral("FRAME"), QRectF(0, 0, 220, 90),
                  {{QStringLiteral("fill"), colour(1, 1, 1, 1, QStringLiteral("surface/surface"))},
                   {QStringLiteral("stroke"), colour(0, 0, 0, 1, QStringLiteral("divider"))},
                   {QStringLiteral("strokeWidth"), 1}, {QStringLiteral("strokeAlign"), QStringLiteral("INSIDE")},
                   {QStringLiteral("radius"), 10}, {QStringLiteral("children"), childList({1, 2, 3, 4, 5})}}),
            shape(QStringLiteral("Label"), QStringLiteral("TEXT"), QRectF(14, 14, 88, 20),
                  {{QStringLiteral("fill"), colour(0, 0, 0, 1, QStringLiteral("foreground/foreground"))},
                   {QStringLiteral("text"), textObject(QStringLiteral("Ready to share"), 13, QStringLiteral("Medium"))}}),
            shape(QStringLiteral("Button"), QStringLiteral("RECTANGLE"), QRectF(buttonX, 12, 60, 24),
                  {{QStringLiteral("fill"), colour(0, 0, 0, 1, QStringLiteral("accent/accent"))},
                   {QStringLiteral("radius"), 6}}),
            shape(QStringLiteral("Spinner"), QStringLiteral("ELLIPSE"), QRectF(14, 46, 30, 30),
                  {{QStringLiteral("fill"), colour(0, 0, 0, 1, QStringLiteral("accent/accent"))},
                   {QStringLiteral("arc"), QJsonObject{{QStringLiteral("startingAngle"), -1.57},
                                                       {QStringLiteral("endingAngle"), 2.5},
                                                       {QStringLiteral("innerRadius"), 0.72}}}}),
            shape(QStringLiteral("Art"), QStringLiteral("VECTOR"), QRectF(60, 46, 30, 30),
                  {{QStringLiteral("fill"), colour(0.9, 0.2, 0.2, 1, QStringLiteral("annotation/red"))},
                   {QStringLiteral("fillPaths"),
                    QJsonArray{QJsonObject{{QStringLiteral("data"), QStringLiteral("M15 0L30 30H0Z M15 10L22 25H8Z")},
                                           {QStringLiteral("windingRule"), QStringLiteral("EVENODD")}}}}}),
            shape(QStringLiteral("State"), QStringLiteral("TEXT"), QRectF(104, 50, 100, 20),
                  {{QStringLiteral("fill"), colour(0, 0, 0, 1, QStringLiteral("foreground/muted"))},
                   {QStringLiteral("text"), textObject(state, 12, QStringLiteral("Regular"),
                                                       {{QStringLiteral("align"), QStringLiteral("RIGHT")}})}}),
        };
        return nodes;
    };
    // Frame 1's tree follows frame 0's in the same table.
    QJsonArray nodes = card(140, QStringLiteral("Idle"));
    QJsonArray second = card(150, QStringLiteral("Shared"));
    for (const QJsonValue &value : second) {
        QJsonObject node = value.toObject();
        QJsonArray shifted;
        for (const QJsonValue &child : node.value(QStringLiteral("children")).toArray())
            shifted.append(child.toInt() + 6);
        if (!shifted.isEmpty())
            node.insert(QStringLiteral("children"), shifted);
        nodes.append(node);
    }
    for (const bool longer : {false, true}) {
        if (longer)
            QCoreApplication::installTranslator(&translator);
        MotionGraphic graphic(nodes, {0, 6});
        if (longer)
            QCoreApplication::removeTranslator(&translator);
        for (const double t : {0.0, 0.5, 1.0}) {
            const QImage image = paintAt(graphic, 0, 1, t);
            QVERIFY(!isBlank(image));
            const QString name = QStringLiteral("tutorial-scene-renderer-%1-%2-%3.png")
                                     .arg(longer ? QStringLiteral("long") : QStringLiteral("plain"))
                                     .arg(int(t * 100))
                                     .arg(tutorialRenderSuffix());
            QVERIFY(image.save(tutorialArtifactPath(name)));
        }
    }
    AnnotationPath arrow(arrowScene(QStringLiteral("M0 50C30 0 70 100 100 50")), {0, 1, 2});
    arrow.resize(arrow.sizeHint());
    arrow.setDrawProgress(0.6, true);
    QVERIFY(grabImage(&arrow).save(tutorialArtifactPath(
        QStringLiteral("tutorial-scene-path-midstroke-%1.png").arg(tutorialRenderSuffix()))));

    QWidget stage;
    auto *document = new AnnotationDocument(documentScene(), {0}, &stage);
    auto *magnifier = new AnnotationMagnifier(magnifierScene(), {0}, document, &stage);
    document->resize(document->sizeHint());
    magnifier->resize(magnifier->sizeHint());
    magnifier->move(document->width() / 5, document->height() / 5);
    stage.resize(document->size());
    QVERIFY(grabImage(&stage).save(tutorialArtifactPath(
        QStringLiteral("tutorial-scene-magnifier-%1.png").arg(tutorialRenderSuffix()))));
}

QTEST_MAIN(TestTutorialScenes)
#include "test_tutorialscenes.moc"
