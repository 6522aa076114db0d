// The scene files the library ships, checked the way their authors would:
// they parse, their timing and steps are the lessons', their layers are the
// ones the demonstrations give meaning to, every click has a cursor, colours
// use known tokens, no node contains itself; and the lessons that play them
// are wired into the catalogue and rendered at every step.

#include "annotationanimation.h"
#include "annotationlessons.h"
#include "annotationscenes.h"
#include "zortutorialfeatureinfo.h"
#include "recordingplaybackanimation.h"
#include "tutorialtestsupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTranslator>
#include <QtTest>

#include <functional>

using ZorTutorial::Feature;

namespace {

struct ShippedScene
{
    QString file;
    Feature feature;
    QString className;
    int total;
    QVector<int> stepStarts;
    QStringList layers; // in order of first appearance
    QVector<QPair<QString, QString>> required; // (layer, node name or text)
};

const QVector<ShippedScene> &shippedScenes()
{
    static const QVector<ShippedScene> scenes{
        {QStringLiteral("annotation-shape.json"), ZorTutorial::Shapes, QStringLiteral("ShapeAnnotationAnimation"), 8060,
         {0, 1400, 2160, 3960},
         {QStringLiteral("Rectangle Annotation"), QStringLiteral("Circle Annotation"), QStringLiteral("Primary Toolbar"),
          QStringLiteral("Secondary Toolbar"), QStringLiteral("Ripple / Primary Tool"),
          QStringLiteral("Ripple / Circle Tool"), QStringLiteral("Demo Cursor")},
         {{QStringLiteral("Secondary Toolbar"), QStringLiteral("Secondary / Circle Button")}}},
        {QStringLiteral("recording-trim.json"), ZorTutorial::TrimRecordings, QStringLiteral("RecordingTrimAnimation"),
         12110, {0, 4000, 7070, 10660},
         {QStringLiteral("Desktop Skeleton"), QStringLiteral("Recorded Window"), QStringLiteral("Playback Dock"),
          QStringLiteral("Pointer"), QStringLiteral("Press Ripple")},
         {{QStringLiteral("Playback Dock"), QStringLiteral("Toolbar / Timer")},
          {QStringLiteral("Playback Dock"), QStringLiteral("Start / Time")},
          {QStringLiteral("Playback Dock"), QStringLiteral("End / Time")}}},
        {QStringLiteral("key-mouse-recording.json"), ZorTutorial::RecordKeysAndMouse,
         QStringLiteral("KeyMouseRecordingAnimation"), 8130, {0, 2580, 5110, 6880},
         {QStringLiteral("Desktop Skeleton"), QStringLiteral("Document Window"), QStringLiteral("Key Overlay"),
          QStringLiteral("Recording Bar"), QStringLiteral("Recorded Pointer")},
         {{QStringLiteral("Recording Bar"), QStringLiteral("Toolbar / Timer")},
          {QStringLiteral("Key Overlay"), QStringLiteral("Ctrl")},
          {QStringLiteral("Key Overlay"), QStringLiteral("+")},
          {QStringLiteral("Key Overlay"), QStringLiteral("C")}}},
        {QStringLiteral("annotation-arrow.json"), ZorTutorial::Arrow, QStringLiteral("ArrowAnnotationAnimation"), 6070,
         {0, 1400, 2120, 4690},
         {QStringLiteral("Action Card"), QStringLiteral("Capture Region Border / Foreground"), QStringLiteral("Annotation Arrow"), QStringLiteral("Primary Toolbar"), QStringLiteral("Secondary Toolbar"), QStringLiteral("Ripple / Primary Tool"), QStringLiteral("Ripple / Draw Start"), QStringLiteral("Demo Cursor")},
         {{QStringLiteral("Annotation Arrow"), QStringLiteral("Path / Line")}, {QStringLiteral("Annotation Arrow"), QStringLiteral("Path / Arrow Head")}}},
        {QStringLiteral("annotation-broken-line.json"), ZorTutorial::Lines, QStringLiteral("BrokenLineAnnotationAnimation"), 5700,
         {0, 1400, 2120, 4320},
         {QStringLiteral("Trend Card"), QStringLiteral("Capture Region Border / Foreground"), QStringLiteral("Annotation Broken Line"), QStringLiteral("Primary Toolbar"), QStringLiteral("Secondary Toolbar"), QStringLiteral("Ripple / Primary Tool"), QStringLiteral("Ripple / Vertex"), QStringLiteral("Demo Cursor")},
         {}},
        {QStringLiteral("annotation-spotlight.json"), ZorTutorial::Spotlight, QStringLiteral("SpotlightAnnotationAnimation"), 5940,
         {0, 1400, 2160, 4560},
         {QStringLiteral("Spotlight Region"), QStringLiteral("Primary Toolbar"), QStringLiteral("Secondary Toolbar"), QStringLiteral("Ripple / Primary Tool"), QStringLiteral("Ripple / Draw Start"), QStringLiteral("Demo Cursor")},
         {}},
        {QStringLiteral("annotation-text.json"), ZorTutorial::TextAnnotation, QStringLiteral("TextAnnotationAnimation"), 5940,
         {0, 1400, 2460, 4560},
         {QStringLiteral("Release Checklist"), QStringLiteral("Primary Toolbar"), QStringLiteral("Secondary Toolbar"), QStringLiteral("Annotation Text"), QStringLiteral("Pointer Cursor"), QStringLiteral("Text Cursor"), QStringLiteral("Ripple / Tool")},
         {}},
        {QStringLiteral("annotation-magnifier.json"), ZorTutorial::Magnifier, QStringLiteral("MagnifierAnnotationAnimation"), 5820,
         {0, 1400, 2120, 4440},
         {QStringLiteral("Approval Detail"), QStringLiteral("Capture Region Border / Foreground"), QStringLiteral("Annotation Magnifier"), QStringLiteral("Primary Toolbar"), QStringLiteral("Secondary Toolbar"), QStringLiteral("Ripple / Primary Tool"), QStringLiteral("Ripple / Source"), QStringLiteral("Demo Cursor")},
         {{QStringLiteral("Approval Detail"), QStringLiteral("Status / Badge")}, {QStringLiteral("Annotation Magnifier"), QStringLiteral("Lens / Surface")}}},
        {QStringLiteral("annotation-serial.json"), ZorTutorial::SerialNumbers, QStringLiteral("SerialAnnotationAnimation"), 7400,
         {0, 1400, 2160, 6020},
         {QStringLiteral("Release Steps"), QStringLiteral("Capture Region Border / Foreground"), QStringLiteral("Primary Toolbar"), QStringLiteral("Secondary Toolbar"), QStringLiteral("Serial Marker / 1"), QStringLiteral("Serial Marker / 2"), QStringLiteral("Serial Marker / 3"), QStringLiteral("Ripple / Marker"), QStringLiteral("Pointer Cursor"), QStringLiteral("Ripple / Tool")},
         {}},
        {QStringLiteral("annotation-manual-mosaic.json"), ZorTutorial::Mosaic, QStringLiteral("ManualMosaicAnimation"), 5890,
         {0, 1380, 2630, 4510},
         {QStringLiteral("Sensitive Data Skeleton"), QStringLiteral("Capture Region Border / Foreground"), QStringLiteral("Manual Mosaic Region"), QStringLiteral("Primary Toolbar"), QStringLiteral("Secondary Toolbar"), QStringLiteral("Pointer Cursor"), QStringLiteral("Ripple / Tool"), QStringLiteral("Ripple / Drag")},
         {}},
        {QStringLiteral("annotation-auto-mosaic.json"), ZorTutorial::AutoMosaic, QStringLiteral("AutoMosaicAnimation"), 5580,
         {0, 1380, 2760, 4200},
         {QStringLiteral("Sensitive Data Skeleton"), QStringLiteral("Capture Region Border / Foreground"), QStringLiteral("Privacy Target / Avatar"), QStringLiteral("Privacy Target / Name"), QStringLiteral("Privacy Target / Email"), QStringLiteral("Privacy Target / Phone"), QStringLiteral("Scanner"), QStringLiteral("Primary Toolbar"), QStringLiteral("Secondary Toolbar"), QStringLiteral("Pointer Cursor"), QStringLiteral("Ripple / Tool")},
         {}},
        {QStringLiteral("annotation-pencil.json"), ZorTutorial::Pencil, QStringLiteral("PencilAnnotationAnimation"), 6050,
         {0, 1400, 2120, 4670},
         {QStringLiteral("Reading Snippet"), QStringLiteral("Capture Region Border / Foreground"), QStringLiteral("Pencil Stroke"), QStringLiteral("Primary Toolbar"), QStringLiteral("Secondary Toolbar"), QStringLiteral("Ripple / Primary Tool"), QStringLiteral("Ripple / Draw Start"), QStringLiteral("Demo Cursor"), QStringLiteral("Pencil Cursor")},
         {{QStringLiteral("Pencil Stroke"), QStringLiteral("Path / Stroke")}}},
        {QStringLiteral("annotation-highlighter.json"), ZorTutorial::Highlighter, QStringLiteral("HighlighterAnnotationAnimation"), 6040,
         {0, 1400, 2120, 4660},
         {QStringLiteral("Reading Snippet"), QStringLiteral("Capture Region Border / Foreground"), QStringLiteral("Highlighter Stroke"), QStringLiteral("Primary Toolbar"), QStringLiteral("Secondary Toolbar"), QStringLiteral("Ripple / Primary Tool"), QStringLiteral("Ripple / Draw Start"), QStringLiteral("Demo Cursor")},
         {}},
    };
    return scenes;
}

// Theme tokens of the format, and the fixed colours the scenes name.
const QSet<QString> &knownTokens()
{
    static const QSet<QString> tokens{
        QStringLiteral("surface/surface"), QStringLiteral("surface/surface-secondary"),
        QStringLiteral("surface/surface-tertiary"), QStringLiteral("surface/surface-quaternary"),
        QStringLiteral("surface/transparent"), QStringLiteral("surface/floating-translucent"),
        QStringLiteral("foreground/foreground"), QStringLiteral("foreground/muted"), QStringLiteral("accent/accent"),
        QStringLiteral("accent/accent-foreground"), QStringLiteral("accent/accent-soft"), QStringLiteral("divider"),
        QStringLiteral("danger/danger"), QStringLiteral("success/success"), QStringLiteral("success/success-soft"),
        QStringLiteral("annotation/red"), QStringLiteral("annotation/yellow"), QStringLiteral("annotation/green"),
        QStringLiteral("cursor/light"), QStringLiteral("cursor/dark"), QStringLiteral("overlay/key"),
        QStringLiteral("overlay/key-cap"), QStringLiteral("overlay/key-text"), QStringLiteral("pointer/ray"),
        QStringLiteral("trim/rail"), QStringLiteral("overlay/dim"), QStringLiteral("annotation/highlight"),
        QStringLiteral("mosaic/light"), QStringLiteral("mosaic/dark")};
    return tokens;
}

QJsonObject readScene(const QString &file)
{
    QFile resource(QStringLiteral(":/ZorbelTutorial/Animation/") + file);
    if (!resource.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(resource.readAll()).object();
}

// Walks a tree depth first; false when a node is met again on its own path.
bool walk(const QJsonArray &nodes, int index, QVector<int> &path, const std::function<void(const QJsonObject &)> &visit)
{
    if (path.contains(index))
        return false;
    path.append(index);
    const QJsonObject json = nodes.at(index).toObject();
    visit(json);
    bool ok = true;
    for (const QJsonValue &child : json.value(QStringLiteral("children")).toArray())
        ok = walk(nodes, child.toInt(-1), path, visit) && ok;
    path.removeLast();
    return ok;
}

// The catalogue entry's factory, as the lesson view calls it.
AnimationWidget *createFor(Feature feature)
{
    for (const ZorTutorial::FeatureInfo &info : ZorTutorial::GetAllFeatureInfo()) {
        if (info.feature == feature)
            return info.createAnimation ? info.createAnimation() : nullptr;
    }
    return nullptr;
}

QString shortName(const QString &file)
{
    QString name = file;
    name.chop(5);
    return name;
}

// Renames one step name of one class, like a translation would.
class StepTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (QLatin1String(context) == QLatin1String("ShapeAnnotationAnimation") && QLatin1String(source) == QLatin1String("Circle"))
            return QStringLiteral("Kreis");
        return QString();
    }
};

// Every scene text twice over: a language that needs twice the room.
class DoublingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (QLatin1String(context) != QLatin1String("MotionGraphic"))
            return QString();
        const QString text = QString::fromUtf8(source);
        return text + QLatin1Char(' ') + text;
    }
};

} // namespace

class TestTutorialShippedScenes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { setTutorialTheme(false); }

    void everyFileIsKnown();
    void lint_data();
    void lint();
    void annotationClicksHaveCursors_data() { lint_data(); }
    void annotationClicksHaveCursors();
    void trimShowsPlaybackTime();
    void wiring_data() { lint_data(); }
    void wiring();
    void languageChangeRenamesStepsOnly();
    void render_data();
    void render();
    void renderLongTranslation_data() { addThemeRows(); }
    void renderLongTranslation();
};

void TestTutorialShippedScenes::everyFileIsKnown()
{
    QStringList expected;
    for (const ShippedScene &scene : shippedScenes())
        expected.append(scene.file);
    QStringList shipped = QDir(QStringLiteral(":/ZorbelTutorial/Animation")).entryList({QStringLiteral("*.json")});
    expected.sort();
    shipped.sort();
    QCOMPARE(shipped, expected);
}

void TestTutorialShippedScenes::lint_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < shippedScenes().size(); ++i)
        QTest::newRow(qPrintable(shippedScenes().at(i).file)) << i;
}

void TestTutorialShippedScenes::lint()
{
    QFETCH(int, row);
    const ShippedScene &expected = shippedScenes().at(row);
    const QJsonObject scene = readScene(expected.file);
    const QJsonArray nodes = scene.value(QStringLiteral("nodes")).toArray();
    const QJsonArray frames = scene.value(QStringLiteral("frames")).toArray();
    QVERIFY(!nodes.isEmpty());
    QVERIFY(!frames.isEmpty());
    QVERIFY(!scene.contains(QStringLiteral("figma")));

    int total = 0;
    QStringList layers;
    QHash<QString, QStringList> namesPerLayer;
    QSet<QString> unknownTokens;
    for (const QJsonValue &value : frames) {
        const QJsonObject frame = value.toObject();
        total += frame.value(QStringLiteral("hold")).toInt() + frame.value(QStringLiteral("transition")).toInt();
        for (const QJsonValue &root : frame.value(QStringLiteral("layers")).toArray()) {
            const QJsonObject rootNode = nodes.at(root.toInt(-1)).toObject();
            const QString layer = rootNode.value(QStringLiteral("name")).toString();
            if (!layers.contains(layer))
                layers.append(layer);
            QVector<int> path;
            const bool acyclic = walk(nodes, root.toInt(-1), path, [&](const QJsonObject &json) {
                namesPerLayer[layer].append(json.value(QStringLiteral("name")).toString());
                namesPerLayer[layer].append(json.value(QStringLiteral("text")).toObject().value(QStringLiteral("value")).toString());
                for (const char *key : {"fill", "stroke"}) {
                    const QString token = json.value(QLatin1String(key)).toObject().value(QStringLiteral("token")).toString();
                    if (!token.isEmpty() && !knownTokens().contains(token))
                        unknownTokens.insert(token);
                }
            });
            QVERIFY2(acyclic, qPrintable(layer));
            // Arrow cursors are drawn with their tip at the pointer's hot spot.
            if (layer == QLatin1String("Demo Cursor") || layer.endsWith(QLatin1String("Pointer"))) {
                const int first = rootNode.value(QStringLiteral("children")).toArray().first().toInt(-1);
                QCOMPARE(MotionGraphic::nodeRect(nodes.at(first).toObject()).topLeft(), QPointF(4, 2.8));
            }
        }
    }
    QCOMPARE(total, expected.total);
    QCOMPARE(layers, expected.layers);
    QVERIFY2(unknownTokens.isEmpty(), qPrintable(QStringList(unknownTokens.values()).join(QLatin1Char(','))));
    for (const auto &name : expected.required)
        QVERIFY2(namesPerLayer.value(name.first).contains(name.second), qPrintable(name.first + QLatin1String(": ") + name.second));

    std::unique_ptr<AnimationWidget> animation(createFor(expected.feature));
    QVERIFY(animation);
    QCOMPARE(animation->duration(), expected.total);
    QCOMPARE(stepStarts(*animation), expected.stepStarts);

    if (auto *annotation = qobject_cast<AnnotationAnimation *>(animation.get())) {
        for (const AnnotationAnimation::Layer &layer : annotation->sceneLayers()) {
            if (auto *path = qobject_cast<AnnotationPath *>(layer.widget)) {
                QVERIFY2(path->startPhase() >= 0 && path->startPhase() < path->endPhase(), qPrintable(layer.name));
            }
        }
    }
}

void TestTutorialShippedScenes::annotationClicksHaveCursors()
{
    QFETCH(int, row);
    std::unique_ptr<AnimationWidget> animation(createFor(shippedScenes().at(row).feature));
    auto *annotation = qobject_cast<AnnotationAnimation *>(animation.get());
    if (!annotation)
        QSKIP("Not an annotation scene");
    for (int i = 0; i < annotation->sceneLayers().size(); ++i) {
        const QString name = annotation->sceneLayers().at(i).name;
        if (!name.startsWith(QLatin1String("Ripple /")))
            continue;
        bool clicked = false;
        for (const AnnotationAnimation::Click &click : annotation->sceneClicks()) {
            if (click.layer != i)
                continue;
            clicked = true;
            QVERIFY2(click.cursor >= 0, qPrintable(name));
        }
        QVERIFY2(clicked, qPrintable(name));
    }
}

void TestTutorialShippedScenes::trimShowsPlaybackTime()
{
    RecordingTrimAnimation animation;
    animation.resize(animation.sizeHint());
    animation.seek(7920);
    QCOMPARE(animation.playbackScene()->labelText(QStringLiteral("Toolbar / Timer")), QStringLiteral("00:04 / 00:12"));
    QCOMPARE(animation.playbackScene()->labelText(QStringLiteral("Start / Time")), QStringLiteral("00:02"));
    QCOMPARE(animation.playbackScene()->labelText(QStringLiteral("End / Time")), QStringLiteral("00:09"));
}

void TestTutorialShippedScenes::wiring()
{
    QFETCH(int, row);
    const ShippedScene &expected = shippedScenes().at(row);
    std::unique_ptr<AnimationWidget> first(createFor(expected.feature));
    std::unique_ptr<AnimationWidget> second(createFor(expected.feature));
    QVERIFY(first && second);
    QVERIFY(first.get() != second.get());
    QCOMPARE(QString::fromLatin1(first->metaObject()->className()), expected.className);
    QVERIFY(!first->parent());
    QVERIFY(!first->accessibleName().isEmpty());
}

void TestTutorialShippedScenes::languageChangeRenamesStepsOnly()
{
    ShapeAnnotationAnimation animation;
    animation.resize(animation.sizeHint());
    animation.seek(4200);
    const int step = animation.currentStep();
    QSignalSpy steps(&animation, &AnimationWidget::sigStepsChanged);
    StepTranslator translator;
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::installTranslator(&translator);
    QCoreApplication::sendEvent(&animation, &change);
    QCOMPARE(animation.stepName(4), QStringLiteral("Kreis"));
    QCOMPARE(animation.accessibleName(), QStringLiteral("Shape annotation"));
    QCOMPARE(animation.currentTime(), 4200);
    QCOMPARE(animation.currentStep(), step);
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::sendEvent(&animation, &change);
    QVERIFY(steps.count() >= 1);
    QCOMPARE(animation.currentTime(), 4200);
    QCOMPARE(animation.currentStep(), step);
    QCOMPARE(animation.stepName(4), QStringLiteral("Circle"));
    QCOMPARE(animation.stepStartTime(4), 3960);
}

void TestTutorialShippedScenes::render_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("dark");
    for (int i = 0; i < shippedScenes().size(); ++i) {
        for (const bool dark : {false, true}) {
            QTest::newRow(qPrintable(shippedScenes().at(i).file + (dark ? QLatin1String(" dark") : QLatin1String(" light"))))
                << i << dark;
        }
    }
}

void TestTutorialShippedScenes::render()
{
    QFETCH(int, row);
    QFETCH(bool, dark);
    setTutorialTheme(dark);
    const ShippedScene &expected = shippedScenes().at(row);
    std::unique_ptr<AnimationWidget> animation(createFor(expected.feature));
    animation->resize(animation->sizeHint());
    // Each step's start, and a moment half way through the third step's
    // first move (the stroke or drag being drawn).
    QVector<QPair<QString, int>> moments;
    for (int step = 1; step <= 4; ++step)
        moments.append({QStringLiteral("step%1").arg(step), expected.stepStarts.at(step - 1)});
    moments.append({QStringLiteral("mid"), (expected.stepStarts.at(2) + expected.stepStarts.at(3)) / 2});
    QImage previous;
    for (const auto &moment : moments) {
        animation->seek(moment.second);
        const QImage image = grabImage(animation.get(), true);
        QVERIFY(!isBlank(image));
        // Every step shows something new.
        if (moment.first != QLatin1String("mid")) {
            QVERIFY2(image != previous, qPrintable(moment.first));
            previous = image;
        }
        QVERIFY(image.save(tutorialArtifactPath(QStringLiteral("tutorial-scene-%1-%2-%3.png")
                                                    .arg(shortName(expected.file), moment.first, tutorialRenderSuffix()))));
    }
}

void TestTutorialShippedScenes::renderLongTranslation()
{
    QFETCH(bool, dark);
    setTutorialTheme(dark);
    ArrowAnnotationAnimation plain;
    DoublingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    ArrowAnnotationAnimation longer;
    QCoreApplication::removeTranslator(&translator);
    // The card wraps its longer texts and grows down; the capture region and
    // the toolbars below it follow.
    QVERIFY(longer.documentLayer()->logicalSize().height() > plain.documentLayer()->logicalSize().height());
    QVERIFY(longer.captureBounds().height() > plain.captureBounds().height());
    QCOMPARE(longer.captureBounds().width(), plain.captureBounds().width());
    longer.resize(longer.sizeHint());
    longer.seek(4690);
    const QImage image = grabImage(&longer, true);
    QVERIFY(!isBlank(image));
    QVERIFY(image.save(tutorialArtifactPath(
        QStringLiteral("tutorial-scene-annotation-arrow-long-%1.png").arg(tutorialRenderSuffix()))));
}

QTEST_MAIN(TestTutorialShippedScenes)
#include "test_tutorialshippedscenes.moc"
