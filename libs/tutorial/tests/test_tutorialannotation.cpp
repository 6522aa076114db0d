// Annotation and recording demonstrations played from scene files: layers
// become props, clicks are found from the key frames, the capture region
// follows the document, and broken files leave an idle demonstration.

#include "annotationanimation.h"
#include "annotationscenes.h"
#include "artwork.h"
#include "captureprops.h"
#include "pointerprops.h"
#include "recordingplaybackanimation.h"
#include "tutorialtestsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QJsonObject node(const QString &name, const QRectF &rect, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("name"), name);
    if (!extra.contains(QStringLiteral("type")))
        extra.insert(QStringLiteral("type"), QStringLiteral("FRAME"));
    extra.insert(QStringLiteral("rect"), numbers({rect.x(), rect.y(), rect.width(), rect.height()}));
    extra.insert(QStringLiteral("matrix"), numbers({1, 0, 0, 1}));
    return extra;
}

// A scene file built frame by frame in a temporary folder.
class SceneFile
{
public:
    int add(const QJsonObject &json)
    {
        nodes.append(json);
        return nodes.size() - 1;
    }
    // A vector cursor whose first child starts at the given point.
    int cursor(const QString &name, const QPointF &at, const QPointF &firstChild, double opacity = 1)
    {
        const int child = add(node(name + QStringLiteral(" / Arrow"), QRectF(firstChild, QSizeF(10, 14)),
                                   {{QStringLiteral("type"), QStringLiteral("VECTOR")}}));
        return add(node(name, QRectF(at, QSizeF(24, 24)),
                        {{QStringLiteral("opacity"), opacity}, {QStringLiteral("children"), numbers({double(child)})}}));
    }
    void frame(const QVector<int> &layers, int hold = 100, int transition = 100)
    {
        QJsonArray list;
        for (int layer : layers)
            list.append(layer);
        frames.append(QJsonObject{{QStringLiteral("layers"), list},
                                  {QStringLiteral("hold"), hold},
                                  {QStringLiteral("transition"), transition},
                                  {QStringLiteral("easing"), QStringLiteral("LINEAR")}});
    }
    QString write()
    {
        const QString path = dir.filePath(QStringLiteral("scene.json"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("nodes"), nodes}, {QStringLiteral("frames"), frames}})
                       .toJson());
        return path;
    }

    QJsonArray nodes;
    QJsonArray frames;

private:
    QTemporaryDir dir;
};

const QJsonObject surface{{QStringLiteral("color"), numbers({1, 1, 1, 1})},
                          {QStringLiteral("token"), QStringLiteral("surface/surface")}};

} // namespace

class TestTutorialAnnotation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { setTutorialTheme(false); }

    void widgetPerLayerName();
    void clicks_data();
    void clicks();
    void furtherClicksGetTheirOwnRipple();
    void captureWithoutDocument();
    void captureFollowsDocument();
    void tightCapture();
    void cursorHotSpots();
    void serialMarkerFades();
    void missingScene();
    void cyclicSceneLoads();

    void playbackRootsAndTimes();
    void playbackBlendIsLastTransition_data();
    void playbackBlendIsLastTransition();
    void brokenPlaybackScene_data();
    void brokenPlaybackScene();
};

void TestTutorialAnnotation::widgetPerLayerName()
{
    SceneFile scene;
    const int icon = scene.add(node(QStringLiteral("Tool"), QRectF(0, 0, 16, 16),
                                    {{QStringLiteral("icon"), QStringLiteral("IconArrow")}}));
    QVector<int> roots{
        scene.add(node(QStringLiteral("Action Card"), QRectF(68, 58, 300, 200), {{QStringLiteral("fill"), surface}})),
        scene.add(node(QStringLiteral("Capture Region Border / Foreground"), QRectF(34, 58, 368, 222))),
        scene.add(node(QStringLiteral("Annotation Arrow"), QRectF(100, 100, 80, 40))),
        scene.add(node(QStringLiteral("Primary Toolbar"), QRectF(152, 290, 132, 40),
                       {{QStringLiteral("children"), numbers({double(icon)})}})),
        scene.add(node(QStringLiteral("Secondary Toolbar"), QRectF(98, 340, 240, 40))),
        scene.add(node(QStringLiteral("Annotation Magnifier"), QRectF(200, 100, 60, 60))),
        scene.add(node(QStringLiteral("Scanner"), QRectF(34, 58, 368, 4))),
        scene.add(node(QStringLiteral("Ripple / Primary Tool"), QRectF(198, 290, 40, 40))),
        scene.add(node(QStringLiteral("Pointer Cursor"), QRectF(200, 200, 23, 23))),
    };
    scene.frame(roots);
    scene.frame(roots);
    AnnotationAnimation animation(scene.write(), {0}, {QStringLiteral("One")});

    const auto layer = [&animation](const QString &name) { return animation.findChild<QWidget *>(name); };
    QVERIFY(qobject_cast<AnnotationDocument *>(layer(QStringLiteral("Action Card"))));
    QCOMPARE(animation.documentLayer(), layer(QStringLiteral("Action Card")));
    QVERIFY(!layer(QStringLiteral("Capture Region Border / Foreground")));
    QVERIFY(qobject_cast<AnnotationPath *>(layer(QStringLiteral("Annotation Arrow"))));
    QVERIFY(qobject_cast<SelectionToolbar *>(layer(QStringLiteral("Primary Toolbar"))));
    QVERIFY(qobject_cast<AnnotationToolbar *>(layer(QStringLiteral("Secondary Toolbar"))));
    QVERIFY(qobject_cast<AnnotationMagnifier *>(layer(QStringLiteral("Annotation Magnifier"))));
    QVERIFY(qobject_cast<AnnotationMark *>(layer(QStringLiteral("Scanner"))));
    QVERIFY(qobject_cast<ClickRipple *>(layer(QStringLiteral("Ripple / Primary Tool"))));
    auto *pointer = qobject_cast<DemoCursor *>(layer(QStringLiteral("Pointer Cursor")));
    QVERIFY(pointer);
    QCOMPARE(pointer->type(), DemoCursor::Pointer);
    QCOMPARE(animation.sceneLayers().size(), 8);
    QCOMPARE(animation.toolIcon(roots.at(3)), QChar(0xE62A));
    // A document exists: the placeholder window stays hidden.
    QVERIFY(animation.findChild<SvgArtwork *>()->isHidden());
}

void TestTutorialAnnotation::clicks_data()
{
    QTest::addColumn<double>("move");
    QTest::addColumn<int>("clickCount");
    QTest::newRow("0.4 units: the same click") << 0.4 << 0;
    QTest::newRow("0.6 units: a new click") << 0.6 << 1;
}

void TestTutorialAnnotation::clicks()
{
    QFETCH(double, move);
    QFETCH(int, clickCount);
    SceneFile scene;
    const QJsonObject seen{{QStringLiteral("opacity"), 0.62}};
    const int cursor = scene.cursor(QStringLiteral("Demo Cursor"), QPointF(100, 100), QPointF(4, 2.8));
    const int before = scene.add(node(QStringLiteral("Ripple / Marker"), QRectF(100, 100, 20, 20), seen));
    const int after = scene.add(node(QStringLiteral("Ripple / Marker"), QRectF(100 + move, 100, 20, 20), seen));
    scene.frame({before, cursor});
    scene.frame({after, cursor});
    AnnotationAnimation animation(scene.write(), {0}, {QStringLiteral("One")});
    QCOMPARE(animation.sceneClicks().size(), clickCount);
    if (clickCount == 0)
        return;
    const AnnotationAnimation::Click &click = animation.sceneClicks().first();
    QCOMPARE(click.frame, 1);
    QCOMPARE(animation.sceneLayers().at(click.cursor).name, QStringLiteral("Demo Cursor"));
    // The clicking cursor is moved so its tip lands on the click.
    const QRectF cursorRect = animation.frameBounds(click.cursor, 1);
    QCOMPARE(cursorRect.topLeft() + QPointF(4, 2.8), QPointF(110 + move, 110));
}

void TestTutorialAnnotation::furtherClicksGetTheirOwnRipple()
{
    SceneFile scene;
    const int hidden = scene.add(node(QStringLiteral("Ripple / Marker"), QRectF(100, 100, 20, 20),
                                      {{QStringLiteral("opacity"), 0}}));
    const int shown = scene.add(node(QStringLiteral("Ripple / Marker"), QRectF(100, 100, 20, 20)));
    scene.frame({hidden});
    scene.frame({shown});
    scene.frame({hidden});
    scene.frame({shown});
    AnnotationAnimation animation(scene.write(), {0}, {QStringLiteral("One")});
    const QVector<AnnotationAnimation::Click> clicks = animation.sceneClicks();
    QCOMPARE(clicks.size(), 2);
    QCOMPARE(clicks.at(0).frame, 1);
    QCOMPARE(clicks.at(1).frame, 3);
    QCOMPARE(clicks.at(0).ripple, animation.sceneLayers().first().widget);
    QVERIFY(clicks.at(1).ripple != clicks.at(0).ripple);
    QCOMPARE(clicks.at(0).cursor, -1);
}

void TestTutorialAnnotation::captureWithoutDocument()
{
    SceneFile scene;
    const int mark = scene.add(node(QStringLiteral("Rectangle Annotation"), QRectF(100, 100, 50, 40)));
    scene.frame({mark});
    AnnotationAnimation animation(scene.write(), {0}, {QStringLiteral("One")});
    QCOMPARE(animation.captureBounds(), QRectF(34, 58, 368, 222));
    QCOMPARE(animation.sceneSize(), QSizeF(436, 396));
    animation.resize(animation.sizeHint());
    animation.seek(0);
    auto *window = animation.findChild<SvgArtwork *>();
    QVERIFY(!window->isHidden());
    const double k = ratio();
    QCOMPARE(window->geometry(), QRect(qRound(72 * k), qRound(58 * k), qRound(292 * k), qRound(220 * k)));
}

void TestTutorialAnnotation::captureFollowsDocument()
{
    SceneFile scene;
    const int card = scene.add(node(QStringLiteral("Action Card"), QRectF(68, 58, 300, 260), {{QStringLiteral("fill"), surface}}));
    const int below = scene.add(node(QStringLiteral("Below"), QRectF(100, 290, 40, 20), {{QStringLiteral("fill"), surface}}));
    scene.frame({card, below});
    AnnotationAnimation animation(scene.write(), {0}, {QStringLiteral("One")});
    QCOMPARE(animation.captureBounds(), QRectF(30, 58, 376, 260));
    QCOMPARE(animation.captureExtraHeight(), 38.0);
    QCOMPARE(animation.frameBounds(1, 0).topLeft(), QPointF(100, 328));
    // The document is centred on the canvas.
    QCOMPARE(animation.frameBounds(0, 0), QRectF(68, 58, 300, 260));
}

void TestTutorialAnnotation::tightCapture()
{
    SceneFile scene;
    const int skeleton = scene.add(node(QStringLiteral("Sensitive Data Skeleton"), QRectF(68, 58, 300, 200),
                                        {{QStringLiteral("fill"), surface}}));
    scene.frame({skeleton});
    AnnotationAnimation animation(scene.write(), {0}, {QStringLiteral("One")});
    QVERIFY(animation.isTightCapture());
    QCOMPARE(animation.captureBounds(), QRectF(68, 58, 300, 222));
}

void TestTutorialAnnotation::cursorHotSpots()
{
    SceneFile scene;
    const int arrow = scene.cursor(QStringLiteral("Demo Cursor"), QPointF(100, 100), QPointF(4, 2.8));
    const int crosshair = scene.cursor(QStringLiteral("Text Cursor"), QPointF(150, 100), QPointF(1, 1));
    const int bare = scene.add(node(QStringLiteral("Pencil Cursor"), QRectF(200, 100, 20, 10)));
    const int pointer = scene.add(node(QStringLiteral("Pointer Cursor"), QRectF(100, 150, 23, 23)));
    scene.frame({arrow, crosshair, bare, pointer});
    AnnotationAnimation animation(scene.write(), {0}, {QStringLiteral("One")});
    QCOMPARE(animation.cursorHotSpot(0, 0), QPointF(4, 2.8));
    QCOMPARE(animation.cursorHotSpot(1, 0), QPointF(12, 12));
    QCOMPARE(animation.cursorHotSpot(2, 0), QPointF(10, 5));
    QCOMPARE(animation.cursorHotSpot(3, 0), QPointF(4, 2.8));
}

void TestTutorialAnnotation::serialMarkerFades()
{
    SceneFile scene;
    const int hidden = scene.add(node(QStringLiteral("Serial Marker / 1"), QRectF(100, 100, 24, 24),
                                      {{QStringLiteral("opacity"), 0}, {QStringLiteral("fill"), surface}}));
    const int shown = scene.add(node(QStringLiteral("Serial Marker / 1"), QRectF(100, 100, 24, 24),
                                     {{QStringLiteral("fill"), surface}}));
    for (int frame = 0; frame < 5; ++frame)
        scene.frame({frame < 3 ? hidden : shown});
    AnnotationAnimation animation(scene.write(), {0}, {QStringLiteral("One")});
    QCOMPARE(animation.sceneLayers().first().serialFrame, 3);
    auto *marker = qobject_cast<SceneGraphic *>(animation.sceneLayers().first().widget);
    animation.resize(animation.sizeHint());
    const QVector<QPair<int, double>> expected{{590, 0.0}, {600, 0.0}, {680, 0.5}, {760, 1.0}, {800, 1.0}};
    for (const auto &point : expected) {
        animation.seek(point.first);
        QCOMPARE(marker->opacity(), point.second);
    }
}

void TestTutorialAnnotation::missingScene()
{
    QTest::ignoreMessage(QtWarningMsg, "[AnnotationAnimation::AnnotationAnimation] Cannot read scene /no/such/scene.json");
    AnnotationAnimation animation(QStringLiteral("/no/such/scene.json"), {0}, {QStringLiteral("One")});
    QCOMPARE(animation.duration(), 0);
    QCOMPARE(animation.stepCount(), 0);
    QVERIFY(animation.sceneLayers().isEmpty());
    animation.resize(animation.sizeHint());
    animation.play();
    QVERIFY(!animation.isPlaying() || animation.duration() == 0);

    QTemporaryDir dir;
    QFile broken(dir.filePath(QStringLiteral("broken.json")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("{\"nodes\": [");
    broken.close();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^\\[AnnotationAnimation::AnnotationAnimation\\] Invalid scene data .+")));
    AnnotationAnimation invalid(broken.fileName(), {0}, {QStringLiteral("One")});
    QCOMPARE(invalid.duration(), 0);
}

void TestTutorialAnnotation::cyclicSceneLoads()
{
    // Each root lists a node that lists the root again.
    SceneFile scene;
    QJsonArray nodes{
        node(QStringLiteral("Primary Toolbar"), QRectF(152, 290, 132, 40), {{QStringLiteral("children"), numbers({1})}}),
        node(QStringLiteral("Loop"), QRectF(0, 0, 10, 10), {{QStringLiteral("children"), numbers({0})}}),
        node(QStringLiteral("Scanner"), QRectF(34, 58, 100, 4), {{QStringLiteral("children"), numbers({3})}}),
        node(QStringLiteral("Loop"), QRectF(0, 0, 10, 10),
             {{QStringLiteral("children"), numbers({2})}, {QStringLiteral("fill"), surface}}),
    };
    for (const QJsonValue &value : nodes)
        scene.add(value.toObject());
    scene.frame({0, 2});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[MotionGraphic::cloneNode\\]")));
    AnnotationAnimation animation(scene.write(), {0}, {QStringLiteral("One")});
    QCOMPARE(animation.sceneLayers().size(), 2);
    QVERIFY(animation.toolIcon(0).isNull());
    animation.resize(animation.sizeHint());
    animation.seek(50);
    QVERIFY(!isBlank(grabImage(&animation)));
}

void TestTutorialAnnotation::playbackRootsAndTimes()
{
    SceneFile scene;
    const int desktop = scene.add(node(QStringLiteral("Desktop Skeleton"), QRectF(0, 0, 436, 396), {{QStringLiteral("fill"), surface}}));
    const int timerText = scene.add(node(QStringLiteral("Toolbar / Timer"), QRectF(0, 0, 120, 30),
                                         {{QStringLiteral("type"), QStringLiteral("TEXT")},
                                          {QStringLiteral("text"), QJsonObject{{QStringLiteral("value"), QStringLiteral("00:00")}}}}));
    const int bar = scene.add(node(QStringLiteral("Bar"), QRectF(100, 300, 120, 30), {{QStringLiteral("children"), numbers({double(timerText)})}}));
    QJsonObject json{{QStringLiteral("nodes"), scene.nodes}, {QStringLiteral("sourceDuration"), 12}};
    QJsonArray frames;
    const QVector<QVector<double>> times{{0, 0, 12}, {2, 2, 12}, {9, 2, 9}};
    for (int i = 0; i < 3; ++i) {
        frames.append(QJsonObject{{QStringLiteral("layers"), numbers({double(desktop), double(bar)})},
                                  {QStringLiteral("hold"), 100},
                                  {QStringLiteral("transition"), i == 2 ? 250 : 1000},
                                  {QStringLiteral("easing"), i == 1 ? QStringLiteral("EASE_IN_AND_OUT") : QStringLiteral("LINEAR")},
                                  {QStringLiteral("times"), numbers({times[i][0], times[i][1], times[i][2]})}});
    }
    json.insert(QStringLiteral("frames"), frames);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("playback.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(json).toJson());
    file.close();

    RecordingPlaybackAnimation animation(file.fileName(), {0, 1}, {QStringLiteral("A"), QStringLiteral("B")});
    RecordingPlaybackScene *playback = animation.playbackScene();
    QVERIFY(playback);
    QCOMPARE(playback->objectName(), QStringLiteral("recordingPlaybackScene"));
    QCOMPARE(animation.frameCount(), 3);
    QCOMPARE(animation.stepStartTime(2), 1100);
    QCOMPARE(playback->logicalSize(), QSizeF(436, 396));
    for (const MotionGraphicNode &prepared : playback->preparedNodes())
        QVERIFY(prepared.name != QLatin1String("Desktop Skeleton"));
    animation.resize(animation.sizeHint());
    // Linear: half way from 0 to 2 seconds.
    animation.seek(600);
    QCOMPARE(playback->labelText(QStringLiteral("Toolbar / Timer")), QStringLiteral("00:01 / 00:12"));
    // Any name but "LINEAR" eases out: at a quarter of the move the
    // ease-out curve is already past half way (2 + 7 * 0.37 rounds to 5).
    animation.seek(1100 + 100 + 250);
    QCOMPARE(playback->labelText(QStringLiteral("Toolbar / Timer")), QStringLiteral("00:05 / 00:12"));
    QCOMPARE(playback->labelText(QStringLiteral("End / Time")), QStringLiteral("00:11"));
}

void TestTutorialAnnotation::playbackBlendIsLastTransition_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<int>("blend");
    QTest::newRow("fixture, 400") << QString() << 400;
    QTest::newRow("trim") << QStringLiteral("trim") << 250;
    QTest::newRow("key and mouse") << QStringLiteral("keymouse") << 250;
}

void TestTutorialAnnotation::playbackBlendIsLastTransition()
{
    QFETCH(QString, scene);
    QFETCH(int, blend);
    std::unique_ptr<RecordingPlaybackAnimation> animation;
    SceneFile file;
    if (scene == QLatin1String("trim")) {
        animation.reset(new RecordingTrimAnimation);
    } else if (scene == QLatin1String("keymouse")) {
        animation.reset(new KeyMouseRecordingAnimation);
    } else {
        const int box = file.add(node(QStringLiteral("Box"), QRectF(10, 10, 40, 40), {{QStringLiteral("fill"), surface}}));
        file.frame({box}, 300, 100);
        file.frame({box}, 300, blend);
        animation.reset(new RecordingPlaybackAnimation(file.write(), {0, 1}, {QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(animation->duration(), 300 + 100 + 300 + blend);
    }
    QVERIFY(animation->playbackScene());
    // The move from the last key frame back to the first is the loop's closing blend.
    QCOMPARE(closingBlendLength(animation.get()), blend);
}

void TestTutorialAnnotation::brokenPlaybackScene_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("warning");
    QTest::newRow("not JSON") << QByteArray("{\"frames\": [") << QStringLiteral("Invalid scene");
    QTest::newRow("no frames") << QByteArray("{\"nodes\": [{}], \"frames\": []}") << QStringLiteral("Invalid scene");
    QTest::newRow("no nodes") << QByteArray("{\"nodes\": [], \"frames\": [{}]}") << QStringLiteral("Invalid scene");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("Cannot read scene");
}

void TestTutorialAnnotation::brokenPlaybackScene()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scene.json"));
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("[RecordingPlaybackAnimation::RecordingPlaybackAnimation] %1 %2")
                                                      .arg(warning, path)));
    RecordingPlaybackAnimation animation(path, {0}, {QStringLiteral("A")});
    QVERIFY(!animation.playbackScene());
    QCOMPARE(animation.duration(), 0);
    animation.resize(animation.sizeHint());
    animation.seek(100);
}

QTEST_MAIN(TestTutorialAnnotation)
#include "test_tutorialannotation.moc"
