#include "pinanimations.h"

#include "artwork.h"
#include "captureprops.h"
#include "pinprops.h"
#include "pointerprops.h"
#include "shortcutkeycap.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLinear = 0;
constexpr int kEaseOut = 1;
constexpr int kEaseInOut = 2;
constexpr double kCursorBox = 23;
constexpr double kRippleBox = 64;

const QString kAppWindow = QStringLiteral(":/ZorbelTutorial/Animation/app_window.svg");
const QString kWordWindow = QStringLiteral(":/ZorbelTutorial/Animation/word_window.svg");

QRectF box(const QPointF &topLeft, double side)
{
    return QRectF(topLeft, QSizeF(side, side));
}

// A square box of that side centred on the point.
QRectF centredBox(const QPointF &centre, double side)
{
    return QRectF(centre - QPointF(side / 2, side / 2), QSizeF(side, side));
}

// The prompt's bubble in logical units, shadow margin included.
QSizeF promptSize(const ShortcutPrompt *prompt, double k)
{
    return QSizeF(prompt->sizeHint()) / k;
}

} // namespace

QuickPinAnimation::QuickPinAnimation(QWidget *parent)
    : SceneAnimation(parent)
    , sequence({
          {800, 180, kEaseOut, {8, 8, 0, 0, 1, 1, 88, 134, 0}},
          {350, 160, kEaseOut, {8, 8, 0, 0, 1, 1, 88, 134, 0}},
          {120, 420, kEaseInOut, {8, 8, 1, 0, 1, 0, 88, 134, 1}},
          {100, 420, kEaseInOut, {108, 66, 1, 0, 1, 0, 192, 198, 1}},
          {240, 120, kEaseOut, {200, 120, 1, 0, 1, 0, 288, 254, 1}},
          {120, 260, kEaseOut, {200, 120, 1, 0, 0, 0, 288, 254, 1}},
          {550, 180, kEaseOut, {200, 120, 0, 1, 0, 0, 288, 254, 0}},
          {1200, 180, kEaseInOut, {200, 120, 0, 1, 0, 0, 288, 254, 0}},
      })
    , appWindow(new SvgArtwork(kAppWindow, QSizeF(292, 220), this))
    , surface(new PinnedSurface(this))
    , overlay(new CaptureSelectionOverlay(this))
    , prompt(new ShortcutPrompt(this))
    , pointer(new DemoCursor(this))
    , cursor(new DemoCursor(this))
    , ripple(new ClickRipple(this))
{
    overlay->setDimensionsVisible(false);
    prompt->setKeySequence(QKeySequence(Qt::Key_Meta));
    pointer->setType(DemoCursor::Pointer);
    connect(prompt, &ShortcutPrompt::sigSizeHintChanged, this, &SceneAnimation::refreshScene);
    retranslate();
    setTimeline(sequence.duration(), {0, 1490, 2910, 3290},
                {tr("Hold key"), tr("Drag"), tr("Release"), tr("Pinned")});
    refreshScene();
}

QKeySequence QuickPinAnimation::shortcut() const
{
    return prompt->keySequence();
}

void QuickPinAnimation::setShortcut(const QKeySequence &keys)
{
    if (keys == prompt->keySequence())
        return;
    prompt->setKeySequence(keys);
    refreshScene();
    Q_EMIT sigShortcutChanged(keys);
}

void QuickPinAnimation::retranslate()
{
    prompt->setText(QString(), tr("+"));
    prompt->setGestureText(tr("Left drag"));
    setStepNames({tr("Hold key"), tr("Drag"), tr("Release"), tr("Pinned")});
}

QSizeF QuickPinAnimation::sceneSize() const
{
    return QSizeF(std::max(kCanvasWidth, promptSize(prompt, PixelRatio()).width() + 24), 396);
}

void QuickPinAnimation::applySceneFrame(double t)
{
    sequence.sample(t);
    const auto V = [this](int i) { return sequence.value(i); };
    const double p = sequence.progress();
    const double k = PixelRatio();
    // Key down, drag starts, both held, both released.
    switch (sequence.phase()) {
    case 0:
        prompt->setKeyHighlight(p, 0);
        break;
    case 1:
        prompt->setKeyHighlight(1, p);
        break;
    case 2:
    case 3:
    case 4:
        prompt->setKeyHighlight(1, 1);
        break;
    case 5:
        prompt->setKeyHighlight(1 - p, 1 - p);
        break;
    default:
        prompt->setKeyHighlight(0, 0);
        break;
    }

    placeWidget(appWindow, QRectF(24, 62, 292, 220));
    placeWidget(surface, QRectF(80, 126, 240, 160));
    surface->setOpacity(V(3));
    surface->setGlow(V(3));

    const double offset = (width() / k - kCanvasWidth) / 2;
    overlay->setGeometry(rect());
    overlay->setFrame(QRectF(offset + 100, 146, V(0), V(1)), 0, V(2));

    const QSizeF bubble = promptSize(prompt, k);
    placeWidget(prompt, QRectF(QPointF((kCanvasWidth - bubble.width()) / 2, 4), bubble));
    prompt->setOpacity(V(4));

    // The crosshair holds the selection's growing bottom-right corner.
    const QPointF hot = cursor->hotSpot();
    sequence.setPoint(2, 6, 7, QPointF(100, 146) - hot);
    sequence.setPoint(3, 6, 7, QPointF(208, 212) - hot);
    for (int phase = 4; phase <= 7; ++phase)
        sequence.setPoint(phase, 6, 7, QPointF(300, 266) - hot);

    placeWidget(pointer, box(QPointF(100, 146) - pointer->hotSpot(), kCursorBox));
    pointer->setOpacity(V(5));
    placeWidget(cursor, box(QPointF(V(6), V(7)), kCursorBox));
    cursor->setOpacity(V(8));
    placeWidget(ripple, QRectF(68, 114, kRippleBox, kRippleBox));
    ripple->setElapsed(t - sequence.phaseStart(2));
}

void QuickPinAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    SceneAnimation::changeEvent(event);
}

ClipboardPinAnimation::ClipboardPinAnimation(QWidget *parent)
    : SceneAnimation(parent)
    , sequence({
          {750, 160, kEaseOut, {1, 66, 0, 0}},
          {180, 240, kEaseOut, {1, 60, 0, 0}},
          {850, 160, kLinear, {0, 54, 1, 0}},
          {750, 160, kLinear, {0, 54, 1, 1}},
          {750, 160, kLinear, {0, 54, 1, 2}},
          {850, 200, kEaseOut, {0, 54, 1, 3}},
          {1200, 180, kEaseInOut, {0, 54, 1, 3}},
      })
    , sourceTypes(new ClipboardTypes(true, this))
    , resultTypes(new ClipboardTypes(false, this))
    , content(new ClipboardPinContent(this))
    , nextContent(new ClipboardPinContent(this))
    , prompt(new ShortcutPrompt(this))
{
    // The program's own clipboard-pin hot key on Linux until the lesson
    // hands over the one the user set.
    prompt->setKeySequence(QKeySequence(Qt::META + Qt::Key_2));
    connect(prompt, &ShortcutPrompt::sigSizeHintChanged, this, &SceneAnimation::refreshScene);
    for (SceneGraphic *graphic : {static_cast<SceneGraphic *>(sourceTypes), static_cast<SceneGraphic *>(resultTypes),
                                  static_cast<SceneGraphic *>(content), static_cast<SceneGraphic *>(nextContent)})
        connect(graphic, &SceneGraphic::sigSizeHintChanged, this, &SceneAnimation::refreshScene);
    retranslate();
    setTimeline(sequence.duration(), {0, 910, 1330, 5210}, {tr("Clipboard"), tr("Pin"), tr("Types"), tr("Done")});
    refreshScene();
}

QKeySequence ClipboardPinAnimation::shortcut() const
{
    return prompt->keySequence();
}

void ClipboardPinAnimation::setShortcut(const QKeySequence &keys)
{
    if (keys == prompt->keySequence())
        return;
    prompt->setKeySequence(keys);
    refreshScene();
    Q_EMIT sigShortcutChanged(keys);
}

void ClipboardPinAnimation::retranslate()
{
    prompt->setText(tr("Press"), QString());
    setStepNames({tr("Clipboard"), tr("Pin"), tr("Types"), tr("Done")});
}

QSizeF ClipboardPinAnimation::sceneSize() const
{
    const double width = std::max({kCanvasWidth, promptSize(prompt, PixelRatio()).width() + 24,
                                   sourceTypes->logicalSize().width() + 48, resultTypes->logicalSize().width() + 48,
                                   content->logicalSize().width() + 48});
    return QSizeF(width, std::max(396.0, content->logicalSize().height() + 180));
}

void ClipboardPinAnimation::applySceneFrame(double t)
{
    sequence.sample(t);
    const auto V = [this](int i) { return sequence.value(i); };
    const double p = sequence.progress();
    const int phase = sequence.phase();
    prompt->setKeyHighlight(phase == 0 ? p : phase == 1 ? 1 - p : 0, 0);

    const auto centred = [](const QSizeF &size, double top) {
        return QRectF(QPointF((kCanvasWidth - size.width()) / 2, top), size);
    };
    placeWidget(sourceTypes, centred(sourceTypes->logicalSize(), V(1)));
    sourceTypes->setOpacity(V(0));
    placeWidget(resultTypes, centred(resultTypes->logicalSize(), 24));
    resultTypes->setOpacity(V(2));
    resultTypes->setSelected(qRound(V(3)));

    // The pin cross-fades from one content kind to the next.
    const int kind = std::clamp(int(V(3)), 0, 3);
    const double f = V(3) - kind;
    content->setType(kind);
    nextContent->setType(std::min(kind, 2) + 1);
    placeWidget(content, centred(content->logicalSize(), 82));
    placeWidget(nextContent, centred(nextContent->logicalSize(), 82));
    content->setOpacity(V(2) * (1 - f));
    nextContent->setOpacity(V(2) * f);

    placeWidget(prompt, centred(promptSize(prompt, PixelRatio()), 252));
    prompt->setOpacity(V(0));
}

void ClipboardPinAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    SceneAnimation::changeEvent(event);
}

PinAnimation::PinAnimation(QWidget *parent)
    : SceneAnimation(parent)
    , sequence({
          {750, 320, kEaseInOut, {1, 0, 100, 146, 0, 370, 348, 1, 160, 160, 0}},
          {160, 280, kEaseOut, {1, 0, 100, 146, 0, 189, 287, 1, 160, 160, 0}},
          {550, 160, kEaseOut, {0, 0, 100, 146, 1, 370, 348, 0, 190, 194, 1}},
          {120, 550, kEaseInOut, {0, 0, 100, 146, 1, 370, 348, 0, 190, 194, 1}},
          {350, 360, kEaseInOut, {0, 0, 220, 38, 1, 370, 348, 0, 310, 86, 1}},
          {160, 340, kEaseInOut, {0, 0, 220, 38, 1, 370, 348, 0, 249, 360, 1}},
          {650, 200, kEaseOut, {0, 1, 220, 38, 1, 370, 348, 0, 249, 360, 1}},
          {1200, 180, kEaseInOut, {0, 1, 220, 38, 1, 370, 348, 0, 249, 360, 1}},
      })
    , appWindow(new SvgArtwork(kAppWindow, QSizeF(344.56, 259.6), this))
    , wordWindow(new SvgArtwork(kWordWindow, QSizeF(344.56, 259.6), this))
    , captureWindow(new SvgArtwork(kAppWindow, QSizeF(292, 220), this))
    , surface(new PinnedSurface(this))
    , overlay(new CaptureSelectionOverlay(this))
    , toolbar(new SelectionToolbar(QChar(0xE617), this))
    , cursor(new DemoCursor(this))
    , pointer(new DemoCursor(this))
    , firstRipple(new ClickRipple(this))
    , secondRipple(new ClickRipple(this))
{
    wordWindow->setViewBox(QRectF(18, 8, 344.56, 259.6));
    overlay->setDimensionsVisible(false);
    toolbar->setCompact(true);
    pointer->setType(DemoCursor::Pointer);
    setTimeline(sequence.duration(), {0, 1510, 2220, 4100}, {tr("Pin"), tr("Create"), tr("Drag"), tr("On top")});
    refreshScene();
}

void PinAnimation::retranslate()
{
    setStepNames({tr("Pin"), tr("Create"), tr("Drag"), tr("On top")});
}

void PinAnimation::applySceneFrame(double t)
{
    sequence.sample(t);
    const auto V = [this](int i) { return sequence.value(i); };
    const double k = PixelRatio();

    placeWidget(appWindow, QRectF(45, 42, 344.56, 259.6));
    placeWidget(wordWindow, QRectF(45, 42, 344.56, 259.6));
    appWindow->setOpacity(1 - V(1));
    wordWindow->setOpacity(V(1));
    placeWidget(captureWindow, QRectF(24, 62, 292, 220));
    captureWindow->setOpacity(V(0));

    // The pin is always there, under the capture.
    placeWidget(surface, QRectF(V(2) - 20, V(3) - 20, 240, 160));
    surface->setGlow(V(4));

    overlay->setGeometry(rect());
    overlay->setFrame(QRectF((width() / k - kCanvasWidth) / 2 + 100, 146, 200, 120), V(0), V(0));

    const QSizeF bar = toolbar->logicalSize();
    placeWidget(toolbar, QRectF(QPointF(200 - bar.width() / 2, 278), bar));
    toolbar->setOpacity(V(0));

    const QPointF pinButton(200, toolbar->actionCenter().y() + 278);
    sequence.setPoint(1, 5, 6, pinButton - cursor->hotSpot());
    const QPointF tip = pointer->hotSpot();
    sequence.setPoint(2, 8, 9, QPointF(200, 206) - tip);
    sequence.setPoint(3, 8, 9, QPointF(200, 206) - tip);
    sequence.setPoint(4, 8, 9, QPointF(320, 98) - tip);
    for (int phase = 5; phase <= 7; ++phase)
        sequence.setPoint(phase, 8, 9, QPointF(259, 373) - tip);

    placeWidget(cursor, box(QPointF(V(5), V(6)), kCursorBox));
    cursor->setOpacity(V(7));
    placeWidget(pointer, box(QPointF(V(8), V(9)), kCursorBox));
    pointer->setOpacity(V(10));

    // The click on the pin button, then the press on the pin itself.
    const int press = sequence.phaseStart(3);
    if (t < press) {
        placeWidget(firstRipple, centredBox(pinButton, kRippleBox));
        firstRipple->setElapsed(t - sequence.phaseStart(1));
    } else {
        placeWidget(firstRipple, centredBox(QPointF(200, 206), kRippleBox));
        firstRipple->setElapsed(t - press);
    }
    placeWidget(secondRipple, centredBox(QPointF(259, 373), kRippleBox));
    secondRipple->setElapsed(t - sequence.phaseStart(5));
}

void PinAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    SceneAnimation::changeEvent(event);
}
