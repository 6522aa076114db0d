#pragma once

// The features the tutorial teaches. The numbers are shared with the program,
// which reports feature use by them, and index the stored used-feature bits.

#include "zorbeltutorial_export.h"

#include <QMetaType>

namespace ZorTutorial {

enum Feature : int {
    Screenshot = 0,
    LongScreenshot = 1,
    ScreenRecording = 2,
    TextRecognition = 3,
    TableRecognition = 4,
    ImageTranslation = 5,
    FormulaRecognition = 6,
    GlobalMouse = 7,
    PinToScreen = 8,
    ImagePin = 9,
    TextPin = 10,
    ColorPin = 11,
    WindowPin = 12,
    Shapes = 13,
    TextAnnotation = 14,
    Spotlight = 15,
    Highlighter = 16,
    Pencil = 17,
    Eraser = 18,
    Arrow = 19,
    Lines = 20,
    Magnifier = 21,
    SerialNumbers = 22,
    AutoMosaic = 23,
    Mosaic = 24,
    RecordKeysAndMouse = 25,
    TrimRecordings = 26,
    FloatingBall = 27,
    // Not a feature: no lesson is on screen.
    NoFeature = 28,
};

constexpr int kLastTrackedFeature = FloatingBall;

// Registers "ZorTutorial::Feature" with the meta-type system (queued
// connections carry it); repeated calls do nothing.
ZORBELTUTORIAL_EXPORT void registerFeatureMetaType();

} // namespace ZorTutorial

Q_DECLARE_METATYPE(ZorTutorial::Feature)
