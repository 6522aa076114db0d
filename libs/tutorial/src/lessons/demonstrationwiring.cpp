#include "demonstrationwiring.h"

#include "annotationlessons.h"
#include "recordingplaybackanimation.h"

namespace ZorTutorial {

namespace {

template <class Demonstration>
AnimationFactory make()
{
    return [] { return static_cast<AnimationWidget *>(new Demonstration(nullptr)); };
}

} // namespace

AnimationFactory demonstrationFactory(Feature feature)
{
    // One row per feature 0 to 27, in feature order. A row stays empty until
    // its demonstration exists; the window pin and the eraser have none.
    static const AnimationFactory factories[kLastTrackedFeature + 1] = {
        AnimationFactory(),                     // Screenshot
        AnimationFactory(),                     // LongScreenshot
        AnimationFactory(),                     // ScreenRecording
        AnimationFactory(),                     // TextRecognition
        AnimationFactory(),                     // TableRecognition
        AnimationFactory(),                     // ImageTranslation
        AnimationFactory(),                     // FormulaRecognition
        AnimationFactory(),                     // GlobalMouse
        AnimationFactory(),                     // PinToScreen
        AnimationFactory(),                     // ImagePin
        AnimationFactory(),                     // TextPin
        AnimationFactory(),                     // ColorPin
        AnimationFactory(),                     // WindowPin
        make<ShapeAnnotationAnimation>(),       // Shapes
        make<TextAnnotationAnimation>(),        // TextAnnotation
        make<SpotlightAnnotationAnimation>(),   // Spotlight
        make<HighlighterAnnotationAnimation>(), // Highlighter
        make<PencilAnnotationAnimation>(),      // Pencil
        AnimationFactory(),                     // Eraser
        make<ArrowAnnotationAnimation>(),       // Arrow
        make<BrokenLineAnnotationAnimation>(),  // Lines
        make<MagnifierAnnotationAnimation>(),   // Magnifier
        make<SerialAnnotationAnimation>(),      // SerialNumbers
        make<AutoMosaicAnimation>(),            // AutoMosaic
        make<ManualMosaicAnimation>(),          // Mosaic
        make<KeyMouseRecordingAnimation>(),     // RecordKeysAndMouse
        make<RecordingTrimAnimation>(),         // TrimRecordings
        AnimationFactory(),                     // FloatingBall
    };
    if (feature < 0 || feature > kLastTrackedFeature)
        return AnimationFactory();
    return factories[feature];
}

void handShortcutToDemonstration(AnimationWidget *animation, const QKeySequence &shortcut)
{
    // The screenshot and clipboard-pin demonstrations take the shortcut here
    // when they join the table above; no other demonstration shows one.
    Q_UNUSED(animation)
    Q_UNUSED(shortcut)
}

} // namespace ZorTutorial
