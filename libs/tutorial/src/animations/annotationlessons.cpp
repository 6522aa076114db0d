#include "annotationlessons.h"

#include "lessontext.h"

#include <QEvent>

namespace {

QString sceneFile(const char *name)
{
    return QStringLiteral(":/ZorbelTutorial/Animation/") + QLatin1String(name);
}

void retranslateOnLanguageChange(AnimationWidget *animation, const LessonText &text, QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        text.apply(animation);
}

const LessonText kArrowAnnotationText{"ArrowAnnotationAnimation", QT_TRANSLATE_NOOP("ArrowAnnotationAnimation", "Arrow"),
    {QT_TRANSLATE_NOOP("ArrowAnnotationAnimation", "Arrow"), QT_TRANSLATE_NOOP("ArrowAnnotationAnimation", "Style"), QT_TRANSLATE_NOOP("ArrowAnnotationAnimation", "Point"), QT_TRANSLATE_NOOP("ArrowAnnotationAnimation", "Done")}};
const LessonText kBrokenLineAnnotationText{"BrokenLineAnnotationAnimation", QT_TRANSLATE_NOOP("BrokenLineAnnotationAnimation", "Broken line"),
    {QT_TRANSLATE_NOOP("BrokenLineAnnotationAnimation", "Broken line"), QT_TRANSLATE_NOOP("BrokenLineAnnotationAnimation", "Style"), QT_TRANSLATE_NOOP("BrokenLineAnnotationAnimation", "Connect"), QT_TRANSLATE_NOOP("BrokenLineAnnotationAnimation", "Done")}};
const LessonText kSpotlightAnnotationText{"SpotlightAnnotationAnimation", QT_TRANSLATE_NOOP("SpotlightAnnotationAnimation", "Spotlight"),
    {QT_TRANSLATE_NOOP("SpotlightAnnotationAnimation", "Spotlight"), QT_TRANSLATE_NOOP("SpotlightAnnotationAnimation", "Opacity"), QT_TRANSLATE_NOOP("SpotlightAnnotationAnimation", "Rectangle"), QT_TRANSLATE_NOOP("SpotlightAnnotationAnimation", "Done")}};
const LessonText kTextAnnotationText{"TextAnnotationAnimation", QT_TRANSLATE_NOOP("TextAnnotationAnimation", "Text annotation"),
    {QT_TRANSLATE_NOOP("TextAnnotationAnimation", "Text"), QT_TRANSLATE_NOOP("TextAnnotationAnimation", "Style"), QT_TRANSLATE_NOOP("TextAnnotationAnimation", "Type"), QT_TRANSLATE_NOOP("TextAnnotationAnimation", "Done")}};
const LessonText kMagnifierAnnotationText{"MagnifierAnnotationAnimation", QT_TRANSLATE_NOOP("MagnifierAnnotationAnimation", "Magnifier"),
    {QT_TRANSLATE_NOOP("MagnifierAnnotationAnimation", "Magnifier"), QT_TRANSLATE_NOOP("MagnifierAnnotationAnimation", "Style"), QT_TRANSLATE_NOOP("MagnifierAnnotationAnimation", "Inspect"), QT_TRANSLATE_NOOP("MagnifierAnnotationAnimation", "Done")}};
const LessonText kSerialAnnotationText{"SerialAnnotationAnimation", QT_TRANSLATE_NOOP("SerialAnnotationAnimation", "Serial numbers"),
    {QT_TRANSLATE_NOOP("SerialAnnotationAnimation", "Serial"), QT_TRANSLATE_NOOP("SerialAnnotationAnimation", "Style"), QT_TRANSLATE_NOOP("SerialAnnotationAnimation", "Place"), QT_TRANSLATE_NOOP("SerialAnnotationAnimation", "Done")}};
const LessonText kManualMosaicText{"ManualMosaicAnimation", QT_TRANSLATE_NOOP("ManualMosaicAnimation", "Manual mosaic"),
    {QT_TRANSLATE_NOOP("ManualMosaicAnimation", "Mosaic"), QT_TRANSLATE_NOOP("ManualMosaicAnimation", "Target"), QT_TRANSLATE_NOOP("ManualMosaicAnimation", "Drag"), QT_TRANSLATE_NOOP("ManualMosaicAnimation", "Done")}};
const LessonText kAutoMosaicText{"AutoMosaicAnimation", QT_TRANSLATE_NOOP("AutoMosaicAnimation", "Automatic mosaic"),
    {QT_TRANSLATE_NOOP("AutoMosaicAnimation", "Auto mosaic"), QT_TRANSLATE_NOOP("AutoMosaicAnimation", "Detect"), QT_TRANSLATE_NOOP("AutoMosaicAnimation", "Protect"), QT_TRANSLATE_NOOP("AutoMosaicAnimation", "Done")}};
const LessonText kPencilAnnotationText{"PencilAnnotationAnimation", QT_TRANSLATE_NOOP("PencilAnnotationAnimation", "Pencil"),
    {QT_TRANSLATE_NOOP("PencilAnnotationAnimation", "Pencil"), QT_TRANSLATE_NOOP("PencilAnnotationAnimation", "Style"), QT_TRANSLATE_NOOP("PencilAnnotationAnimation", "Draw"), QT_TRANSLATE_NOOP("PencilAnnotationAnimation", "Done")}};
const LessonText kShapeAnnotationText{"ShapeAnnotationAnimation", QT_TRANSLATE_NOOP("ShapeAnnotationAnimation", "Shape annotation"),
    {QT_TRANSLATE_NOOP("ShapeAnnotationAnimation", "Shape tool"), QT_TRANSLATE_NOOP("ShapeAnnotationAnimation", "Style"), QT_TRANSLATE_NOOP("ShapeAnnotationAnimation", "Rectangle"), QT_TRANSLATE_NOOP("ShapeAnnotationAnimation", "Circle")}};
const LessonText kHighlighterAnnotationText{"HighlighterAnnotationAnimation", QT_TRANSLATE_NOOP("HighlighterAnnotationAnimation", "Highlighter"),
    {QT_TRANSLATE_NOOP("HighlighterAnnotationAnimation", "Highlighter"), QT_TRANSLATE_NOOP("HighlighterAnnotationAnimation", "Style"), QT_TRANSLATE_NOOP("HighlighterAnnotationAnimation", "Emphasize"), QT_TRANSLATE_NOOP("HighlighterAnnotationAnimation", "Done")}};

} // namespace

ArrowAnnotationAnimation::ArrowAnnotationAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-arrow.json"), {0, 2, 3, 8}, kArrowAnnotationText.stepNames(), parent)
{
    setAccessibleName(QCoreApplication::translate(kArrowAnnotationText.context, kArrowAnnotationText.accessibleName));
}

void ArrowAnnotationAnimation::changeEvent(QEvent *event)
{
    retranslateOnLanguageChange(this, kArrowAnnotationText, event);
    SceneAnimation::changeEvent(event);
}

BrokenLineAnnotationAnimation::BrokenLineAnnotationAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-broken-line.json"), {0, 2, 3, 8}, kBrokenLineAnnotationText.stepNames(), parent)
{
    setAccessibleName(QCoreApplication::translate(kBrokenLineAnnotationText.context, kBrokenLineAnnotationText.accessibleName));
}

void BrokenLineAnnotationAnimation::changeEvent(QEvent *event)
{
    retranslateOnLanguageChange(this, kBrokenLineAnnotationText, event);
    SceneAnimation::changeEvent(event);
}

SpotlightAnnotationAnimation::SpotlightAnnotationAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-spotlight.json"), {0, 2, 3, 7}, kSpotlightAnnotationText.stepNames(), parent)
{
    setAccessibleName(QCoreApplication::translate(kSpotlightAnnotationText.context, kSpotlightAnnotationText.accessibleName));
}

void SpotlightAnnotationAnimation::changeEvent(QEvent *event)
{
    retranslateOnLanguageChange(this, kSpotlightAnnotationText, event);
    SceneAnimation::changeEvent(event);
}

TextAnnotationAnimation::TextAnnotationAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-text.json"), {0, 2, 4, 8}, kTextAnnotationText.stepNames(), parent)
{
    setAccessibleName(QCoreApplication::translate(kTextAnnotationText.context, kTextAnnotationText.accessibleName));
}

void TextAnnotationAnimation::changeEvent(QEvent *event)
{
    retranslateOnLanguageChange(this, kTextAnnotationText, event);
    SceneAnimation::changeEvent(event);
}

MagnifierAnnotationAnimation::MagnifierAnnotationAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-magnifier.json"), {0, 2, 3, 8}, kMagnifierAnnotationText.stepNames(), parent)
{
    setAccessibleName(QCoreApplication::translate(kMagnifierAnnotationText.context, kMagnifierAnnotationText.accessibleName));
}

void MagnifierAnnotationAnimation::changeEvent(QEvent *event)
{
    retranslateOnLanguageChange(this, kMagnifierAnnotationText, event);
    SceneAnimation::changeEvent(event);
}

SerialAnnotationAnimation::SerialAnnotationAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-serial.json"), {0, 2, 3, 8}, kSerialAnnotationText.stepNames(), parent)
{
    setAccessibleName(QCoreApplication::translate(kSerialAnnotationText.context, kSerialAnnotationText.accessibleName));
}

void SerialAnnotationAnimation::changeEvent(QEvent *event)
{
    retranslateOnLanguageChange(this, kSerialAnnotationText, event);
    SceneAnimation::changeEvent(event);
}

ManualMosaicAnimation::ManualMosaicAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-manual-mosaic.json"), {0, 2, 4, 8}, kManualMosaicText.stepNames(), parent)
{
    setAccessibleName(QCoreApplication::translate(kManualMosaicText.context, kManualMosaicText.accessibleName));
}

void ManualMosaicAnimation::changeEvent(QEvent *event)
{
    retranslateOnLanguageChange(this, kManualMosaicText, event);
    SceneAnimation::changeEvent(event);
}

AutoMosaicAnimation::AutoMosaicAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-auto-mosaic.json"), {0, 2, 6, 8}, kAutoMosaicText.stepNames(), parent)
{
    setAccessibleName(QCoreApplication::translate(kAutoMosaicText.context, kAutoMosaicText.accessibleName));
}

void AutoMosaicAnimation::changeEvent(QEvent *event)
{
    retranslateOnLanguageChange(this, kAutoMosaicText, event);
    SceneAnimation::changeEvent(event);
}

PencilAnnotationAnimation::PencilAnnotationAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-pencil.json"), {0, 2, 3, 8}, kPencilAnnotationText.stepNames(), parent)
{
    setAccessibleName(QCoreApplication::translate(kPencilAnnotationText.context, kPencilAnnotationText.accessibleName));
}

void PencilAnnotationAnimation::changeEvent(QEvent *event)
{
    retranslateOnLanguageChange(this, kPencilAnnotationText, event);
    SceneAnimation::changeEvent(event);
}

ShapeAnnotationAnimation::ShapeAnnotationAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-shape.json"), {0, 2, 3, 6}, kShapeAnnotationText.stepNames(), parent)
{
    setAccessibleName(QCoreApplication::translate(kShapeAnnotationText.context, kShapeAnnotationText.accessibleName));
}

void ShapeAnnotationAnimation::changeEvent(QEvent *event)
{
    retranslateOnLanguageChange(this, kShapeAnnotationText, event);
    SceneAnimation::changeEvent(event);
}

HighlighterAnnotationAnimation::HighlighterAnnotationAnimation(QWidget *parent)
    : AnnotationAnimation(sceneFile("annotation-highlighter.json"), {0, 2, 3, 8}, kHighlighterAnnotationText.stepNames(), parent)
{
    setAccessibleName(QCoreApplication::translate(kHighlighterAnnotationText.context, kHighlighterAnnotationText.accessibleName));
}

void HighlighterAnnotationAnimation::changeEvent(QEvent *event)
{
    retranslateOnLanguageChange(this, kHighlighterAnnotationText, event);
    SceneAnimation::changeEvent(event);
}
