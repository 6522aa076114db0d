#include "demonstrationwiring.h"

#include "annotationlessons.h"
#include "recordingplaybackanimation.h"

namespace ZorTutorial {

namespace {

template<typename Demonstration>
AnimationWidget *create()
{
    return new Demonstration();
}

} // namespace

AnimationFactory demonstrationFactory(Feature feature)
{
    // One row per feature 0 to 27, in feature order. A row stays empty until
    // its demonstration exists; the window pin and the eraser have none.
    static const AnimationFactory factories[kLastTrackedFeature + 1] = {
        AnimationFactory(),                     // 0 Screenshot
        AnimationFactory(),                     // 1 LongScreenshot
        AnimationFactory(),                     // 2 ScreenRecording
        AnimationFactory(),                     // 3 TextRecognition
        AnimationFactory(),                     // 4 TableRecognition
        AnimationFactory(),                     // 5 ImageTranslation
        AnimationFactory(),                     // 6 FormulaRecognition
        AnimationFactory(),                     // 7 GlobalMouse
        AnimationFactory(),                     // 8 PinToScreen
        AnimationFactory(),                     // 9 ImagePin
        AnimationFactory(),                     // 10 TextPin
        AnimationFactory(),                     // 11 ColorPin
        AnimationFactory(),                     // 12 WindowPin
        create<ShapeAnnotationAnimation>,       // 13 Shapes
        create<TextAnnotationAnimation>,        // 14 TextAnnotation
        create<SpotlightAnnotationAnimation>,   // 15 Spotlight
        create<HighlighterAnnotationAnimation>, // 16 Highlighter
        create<PencilAnnotationAnimation>,      // 17 Pencil
        AnimationFactory(),                     // 18 Eraser
        create<ArrowAnnotationAnimation>,       // 19 Arrow
        create<BrokenLineAnnotationAnimation>,  // 20 Lines
        create<MagnifierAnnotationAnimation>,   // 21 Magnifier
        create<SerialAnnotationAnimation>,      // 22 SerialNumbers
        create<AutoMosaicAnimation>,            // 23 AutoMosaic
        create<ManualMosaicAnimation>,          // 24 Mosaic
        create<KeyMouseRecordingAnimation>,     // 25 RecordKeysAndMouse
        create<RecordingTrimAnimation>,         // 26 TrimRecordings
        AnimationFactory(),                     // 27 FloatingBall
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
