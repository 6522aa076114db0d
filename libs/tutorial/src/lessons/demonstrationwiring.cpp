#include "demonstrationwiring.h"

#include "annotationlessons.h"
#include "capturerecognitionanimation.h"
#include "floatingballanimation.h"
#include "longscreenshotanimation.h"
#include "pinanimations.h"
#include "recognitionanimation.h"
#include "recordingplaybackanimation.h"
#include "screenrecordinganimation.h"

namespace ZorTutorial {

namespace {

bool rowsEmptied = false;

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
        make<CaptureRecognitionAnimation>(),    // Screenshot
        make<LongScreenshotAnimation>(),        // LongScreenshot
        make<ScreenRecordingAnimation>(),       // ScreenRecording
        make<OcrAnimation>(),                   // TextRecognition
        make<TableRecognitionAnimation>(),      // TableRecognition
        make<TranslationAnimation>(),           // ImageTranslation
        make<FormulaRecognitionAnimation>(),    // FormulaRecognition
        make<QuickPinAnimation>(),              // GlobalMouse
        make<ClipboardPinAnimation>(),          // PinToScreen
        make<PinAnimation>(),                   // ImagePin
        make<ClipboardPinAnimation>(),          // TextPin
        make<ClipboardPinAnimation>(),          // ColorPin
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
        make<FloatingBallAnimation>(),          // FloatingBall
    };
    if (rowsEmptied || feature < 0 || feature > kLastTrackedFeature)
        return AnimationFactory();
    return factories[feature];
}

#ifdef ZORBELTUTORIAL_WITH_TESTS_EXPORT
void setDemonstrationRowsEmptiedForTesting(bool emptied)
{
    rowsEmptied = emptied;
}
#endif

void handShortcutToDemonstration(AnimationWidget *animation, const QKeySequence &shortcut)
{
    // Only the screenshot and clipboard-pin demonstrations draw the user's
    // own shortcut; the others keep the keys they were built with.
    if (auto *capture = qobject_cast<CaptureRecognitionAnimation *>(animation))
        capture->setCaptureShortcut(shortcut);
    else if (auto *clipboardPin = qobject_cast<ClipboardPinAnimation *>(animation))
        clipboardPin->setShortcut(shortcut);
}

} // namespace ZorTutorial
