#include "annotationlessons.h"

#include "lessontext.h"

#include <QEvent>

namespace {

QString sceneFile(const char *name)
{
    return QStringLiteral(":/ZorbelTutorial/Animation/") + QLatin1String(name);
}

const LessonText kArrowAnnotationText{
    "ArrowAnnotationAnimation", QT_TRANSLATE_NOOP("ArrowAnnotationAnimation", "Arrow"),
    {QT_TRANSLATE_NOOP("ArrowAnnotationAnimation", "Arrow"), QT_TRANSLATE_NOOP("ArrowAnnotationAnimation", "Style"),
     QT_TRANSLATE_NOOP("ArrowAnnotationAnimation", "Point"), QT_TRANSLATE_NOOP("ArrowAnnotationAnimation", "Done")}};
const LessonText kBrokenLineAnnotationText{
    "BrokenLineAnnotationAnimation", QT_TRANSLATE_NOOP("BrokenLineAnnotationAnimation", "Broken line"),
    {QT_TRANSLATE_NOOP("BrokenLineAnnotationAnimation", "Broken line"), QT_TRANSLATE_NOOP("BrokenLineAnnotationAnimation", "Style"),
     QT_TRANSLATE_NOOP("BrokenLineAnnotationAnimation", "Connect"), QT_TRANSLATE_NOOP("BrokenLineAnnotationAnimation", "Done")}};
const LessonText kSpotlightAnnotationText{
    "SpotlightAnnotationAnimation", QT_TRANSLATE_NOOP("SpotlightAnnotationAnimation", "Spotlight"),
    {QT_TRANSLATE_NOOP("SpotlightAnnotationAnimation", "Spotlight"), QT_TRANSLATE_NOOP("SpotlightAnnotationAnimation", "Opacity"),
     QT_TRANSLATE_NOOP("SpotlightAnnotationAnimation", "Rectangle"), QT_TRANSLATE_NOOP("SpotlightAnnotationAnimation", "Done")}};
const LessonText kTextAnnotationText{
    "TextAnnotationAnimation", QT_TRANSLATE_NOOP("TextAnnotationAnimation", "Text annotation"),
    {QT_TRANSLATE_NOOP("TextAnnotationAnimation", "Text"), QT_TRANSLATE_NOOP("TextAnnotationAnimation", "Style"),
     QT_TRANSLATE_NOOP("TextAnnotationAnimation", "Type"), QT_TRANSLATE_NOOP("TextAnnotationAnimation", "Done")}};
const LessonText kMagnifierAnnotationText{
    "MagnifierAnnotationAnimation", QT_TRANSLATE_NOOP("MagnifierAnnotationAnimation", "Magnifier"),
    {QT_TRANSLATE_NOOP("MagnifierAnnotationAnimation", "Magnifier"), QT_TRANSLATE_NOOP("MagnifierAnnotationAnimation", "Style"),
     QT_TRANSLATE_NOOP("MagnifierAnnotationAnimation", "Inspect"), QT_TRANSLATE_NOOP("MagnifierAnnotationAnimation", "Done")}};
const LessonText kSerialAnnotationText{
    "SerialAnnotationAnimation", QT_TRANSLATE_NOOP("SerialAnnotationAnimation", "Serial numbers"),
    {QT_TRANSLATE_NOOP("SerialAnnotationAnimation", "Serial"), QT_TRANSLATE_NOOP("SerialAnnotationAnimation", "Style"),
     QT_TRANSLATE_NOOP("SerialAnnotationAnimation", "Place"), QT_TRANSLATE_NOOP("SerialAnnotationAnimation", "Done")}};
const LessonText kManualMosaicText{
    "ManualMosaicAnimation", QT_TRANSLATE_NOOP("ManualMosaicAnimation", "Manual mosaic"),
    {QT_TRANSLATE_NOOP("ManualMosaicAnimation", "Mosaic"), QT_TRANSLATE_NOOP("ManualMosaicAnimation", "Target"),
     QT_TRANSLATE_NOOP("ManualMosaicAnimation", "Drag"), QT_TRANSLATE_NOOP("ManualMosaicAnimation", "Done")}};
const LessonText kAutoMosaicText{
    "AutoMosaicAnimation", QT_TRANSLATE_NOOP("AutoMosaicAnimation", "Automatic mosaic"),
    {QT_TRANSLATE_NOOP("AutoMosaicAnimation", "Auto mosaic"), QT_TRANSLATE_NOOP("AutoMosaicAnimation", "Detect"),
     QT_TRANSLATE_NOOP("AutoMosaicAnimation", "Protect"), QT_TRANSLATE_NOOP("AutoMosaicAnimation", "Done")}};
const LessonText kPencilAnnotationText{
    "PencilAnnotationAnimation", QT_TRANSLATE_NOOP("PencilAnnotationAnimation", "Pencil"),
    {QT_TRANSLATE_NOOP("PencilAnnotationAnimation", "Pencil"), QT_TRANSLATE_NOOP("PencilAnnotationAnimation", "Style"),
     QT_TRANSLATE_NOOP("PencilAnnotationAnimation", "Draw"), QT_TRANSLATE_NOOP("PencilAnnotationAnimation", "Done")}};
const LessonText kShapeAnnotationText{
    "ShapeAnnotationAnimation", QT_TRANSLATE_NOOP("ShapeAnnotationAnimation", "Shape annotation"),
    {QT_TRANSLATE_NOOP("ShapeAnnotationAnimation", "Shape tool"), QT_TRANSLATE_NOOP("ShapeAnnotationAnimation", "Style"),
     QT_TRANSLATE_NOOP("ShapeAnnotationAnimation", "Rectangle"), QT_TRANSLATE_NOOP("ShapeAnnotationAnimation", "Circle")}};
const LessonText kHighlighterAnnotationText{
    "HighlighterAnnotationAnimation", QT_TRANSLATE_NOOP("HighlighterAnnotationAnimation", "Highlighter"),
    {QT_TRANSLATE_NOOP("HighlighterAnnotationAnimation", "Highlighter"), QT_TRANSLATE_NOOP("HighlighterAnnotationAnimation", "Style"),
     QT_TRANSLATE_NOOP("HighlighterAnnotationAnimation", "Emphasize"), QT_TRANSLATE_NOOP("HighlighterAnnotationAnimation", "Done")}};

} // namespace

ArrowAnnotationAnimation::ArrowAnnotationAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-arrow.json"), {0, 2, 3, 8}, kArrowAnnotationText.stepNames(), parent)
{
    setAccessibleName(kArrowAnnotationText.accessibleText());
}

void ArrowAnnotationAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        kArrowAnnotationText.apply(this);
    SceneAnimation::changeEvent(event);
}

BrokenLineAnnotationAnimation::BrokenLineAnnotationAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-broken-line.json"), {0, 2, 3, 8}, kBrokenLineAnnotationText.stepNames(), parent)
{
    setAccessibleName(kBrokenLineAnnotationText.accessibleText());
}

void BrokenLineAnnotationAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        kBrokenLineAnnotationText.apply(this);
    SceneAnimation::changeEvent(event);
}

SpotlightAnnotationAnimation::SpotlightAnnotationAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-spotlight.json"), {0, 2, 3, 7}, kSpotlightAnnotationText.stepNames(), parent)
{
    setAccessibleName(kSpotlightAnnotationText.accessibleText());
}

void SpotlightAnnotationAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        kSpotlightAnnotationText.apply(this);
    SceneAnimation::changeEvent(event);
}

TextAnnotationAnimation::TextAnnotationAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-text.json"), {0, 2, 4, 8}, kTextAnnotationText.stepNames(), parent)
{
    setAccessibleName(kTextAnnotationText.accessibleText());
}

void TextAnnotationAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        kTextAnnotationText.apply(this);
    SceneAnimation::changeEvent(event);
}

MagnifierAnnotationAnimation::MagnifierAnnotationAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-magnifier.json"), {0, 2, 3, 8}, kMagnifierAnnotationText.stepNames(), parent)
{
    setAccessibleName(kMagnifierAnnotationText.accessibleText());
}

void MagnifierAnnotationAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        kMagnifierAnnotationText.apply(this);
    SceneAnimation::changeEvent(event);
}

SerialAnnotationAnimation::SerialAnnotationAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-serial.json"), {0, 2, 3, 8}, kSerialAnnotationText.stepNames(), parent)
{
    setAccessibleName(kSerialAnnotationText.accessibleText());
}

void SerialAnnotationAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        kSerialAnnotationText.apply(this);
    SceneAnimation::changeEvent(event);
}

ManualMosaicAnimation::ManualMosaicAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-manual-mosaic.json"), {0, 2, 4, 8}, kManualMosaicText.stepNames(), parent)
{
    setAccessibleName(kManualMosaicText.accessibleText());
}

void ManualMosaicAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        kManualMosaicText.apply(this);
    SceneAnimation::changeEvent(event);
}

AutoMosaicAnimation::AutoMosaicAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-auto-mosaic.json"), {0, 2, 6, 8}, kAutoMosaicText.stepNames(), parent)
{
    setAccessibleName(kAutoMosaicText.accessibleText());
}

void AutoMosaicAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        kAutoMosaicText.apply(this);
    SceneAnimation::changeEvent(event);
}

PencilAnnotationAnimation::PencilAnnotationAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-pencil.json"), {0, 2, 3, 8}, kPencilAnnotationText.stepNames(), parent)
{
    setAccessibleName(kPencilAnnotationText.accessibleText());
}

void PencilAnnotationAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        kPencilAnnotationText.apply(this);
    SceneAnimation::changeEvent(event);
}

ShapeAnnotationAnimation::ShapeAnnotationAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-shape.json"), {0, 2, 3, 6}, kShapeAnnotationText.stepNames(), parent)
{
    setAccessibleName(kShapeAnnotationText.accessibleText());
}

void ShapeAnnotationAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        kShapeAnnotationText.apply(this);
    SceneAnimation::changeEvent(event);
}

HighlighterAnnotationAnimation::HighlighterAnnotationAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-highlighter.json"), {0, 2, 3, 8}, kHighlighterAnnotationText.stepNames(), parent)
{
    setAccessibleName(kHighlighterAnnotationText.accessibleText());
}

void HighlighterAnnotationAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        kHighlighterAnnotationText.apply(this);
    SceneAnimation::changeEvent(event);
}
