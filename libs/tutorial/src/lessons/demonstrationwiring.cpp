#include "demonstrationwiring.h"

#include "capturerecognitionanimation.h"
#include "floatingballanimation.h"
#include "longscreenshotanimation.h"
#include "pinanimations.h"
#include "recognitionanimation.h"
#include "screenrecordinganimation.h"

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
        make<CaptureRecognitionAnimation>(), // Screenshot
        make<LongScreenshotAnimation>(),      // LongScreenshot
        make<ScreenRecordingAnimation>(),     // ScreenRecording
        make<OcrAnimation>(),                 // TextRecognition
        make<TableRecognitionAnimation>(),    // TableRecognition
        make<TranslationAnimation>(),         // ImageTranslation
        make<FormulaRecognitionAnimation>(),  // FormulaRecognition
        make<QuickPinAnimation>(),            // GlobalMouse
        make<ClipboardPinAnimation>(),        // PinToScreen
        make<PinAnimation>(),                 // ImagePin
        make<ClipboardPinAnimation>(),        // TextPin
        make<ClipboardPinAnimation>(),        // ColorPin
        AnimationFactory(),                   // WindowPin
        AnimationFactory(),                   // Shapes
        AnimationFactory(),                   // TextAnnotation
        AnimationFactory(),                   // Spotlight
        AnimationFactory(),                   // Highlighter
        AnimationFactory(),                   // Pencil
        AnimationFactory(),                   // Eraser
        AnimationFactory(),                   // Arrow
        AnimationFactory(),                   // Lines
        AnimationFactory(),                   // Magnifier
        AnimationFactory(),                   // SerialNumbers
        AnimationFactory(),                   // AutoMosaic
        AnimationFactory(),                   // Mosaic
        AnimationFactory(),                   // RecordKeysAndMouse
        AnimationFactory(),                   // TrimRecordings
        make<FloatingBallAnimation>(),        // FloatingBall
    };
    if (feature < 0 || feature > kLastTrackedFeature)
        return AnimationFactory();
    return factories[feature];
}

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
