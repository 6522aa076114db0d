// The long screenshot window: the boxes that pause the capture to warn,
// each with its "Don't prompt again" flag.

#include "longshotwindow.h"

#include "actionsbar.h"
#include "longshotboxplacement.h"
#include "longshotwindow_p.h"
#include "zorlocalstorage.h"
#include "zormonitors.h"
#include "zormsgbox.h"
#include "zorscreenpick.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>

#include <functional>

namespace {

// Runs place on a widget when it is about to show, after whatever it did
// to its own geometry and before it is mapped, and mapped once it first
// paints (the window manager has framed and mapped it by then). Owned by
// the widget.
class PlaceOnShow : public QObject
{
public:
    PlaceOnShow(QWidget *widget, std::function<void(QWidget *)> place, std::function<void(QWidget *)> mapped)
        : QObject(widget)
        , place(std::move(place))
        , mapped(std::move(mapped))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent())
            return false;
        if (event->type() == QEvent::Show) {
            painted = false;
            place(static_cast<QWidget *>(watched));
        } else if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            mapped(static_cast<QWidget *>(watched));
        }
        return false;
    }

private:
    std::function<void(QWidget *)> place;
    std::function<void(QWidget *)> mapped;
    bool painted = false;
};

// A modal box with a "Don't prompt again" box; true when the user ticked it.
struct Answer
{
    bool confirmed = false;
    bool noAsk = false;
};

// place, when given, puts the box where it belongs before it shows.
Answer askWithNoAsk(const QString &title, const QString &message, const QString &accept, const QString &reject,
                    const std::function<void(ZorMsgBox &)> &place = {})
{
    ZorMsgBox box;
    box.setTitle(title);
    box.setMessage(message);
    box.setMsgType(ZorMsgBox::Warning);
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText(LongShotWindow::tr("Don't prompt again"));
    box.setButton(ZorMsgBox::Confirm, accept, ZorMsgBox::Main);
    if (!reject.isEmpty())
        box.setButton(ZorMsgBox::Cancel, reject, ZorMsgBox::Normal);
    box.setIsTopmost(true);
    if (place)
        place(box);
    Answer answer;
    answer.confirmed = box.exec() == QDialog::Accepted && !box.isCancelButtonClicked();
    answer.noAsk = box.isNotAskAgainChecked();
    return answer;
}

} // namespace

namespace LongShotWindowPrivate {

bool localFlag(const char *key) { return LocalStorage.get(QLatin1String(key), false).toBool(); }

void setLocalFlag(const char *key)
{
    LocalStorage.set(QLatin1String(key), true);
    LocalStorage.save();
}

} // namespace LongShotWindowPrivate

using namespace LongShotWindowPrivate;

bool LongShotWindow::pauseForSuperLongWarningIfNeeded()
{
    if (superLongWarned || !stitcher || stitcher->getLogicalImageLength() <= kSuperLongWarning)
        return false;
    superLongWarned = true;
    if (localFlag(kSuperLongNoAsk))
        return false;
    captureTimer.stop();
    QPointer<LongShotWindow> self(this);
    const Answer answer = askWithNoAsk(
        tr("About to enter super long screenshot mode"),
        tr("The screenshot is about to enter super long screenshot mode (over 29000 pixels).\n\nLimitations:\n1. Only "
           "saving is available.\n2. PNG supports up to 2 million pixels, JPG supports up to 65000 pixels.\n3. Some "
           "software may not open or process super long images correctly.\n\nIf you do not need a super long "
           "screenshot, stop now and finish the current screenshot."),
        QCoreApplication::translate("", "Continue"), QCoreApplication::translate("", "Stop"),
        [this](ZorMsgBox &box) { placeBoxClearOfTheCapture(box); });
    if (!self || destroying)
        return true;
    raiseBarLater();
    if (answer.noAsk)
        setLocalFlag(kSuperLongNoAsk);
    if (!answer.confirmed)
        switchAutoScrollOff();
    resumeLater();
    return true;
}

bool LongShotWindow::pauseForLogicalLengthLimitIfNeeded()
{
    if (lengthLimitHandled || !stitcher)
        return false;
    lengthLimitHandled = true;
    firstMatchFailMs = 0;
    switchAutoScrollOff();
    if (localFlag(kMaxLengthNoAsk))
        return false;
    captureTimer.stop();
    QPointer<LongShotWindow> self(this);
    const Answer answer = askWithNoAsk(
        tr("Warning"),
        tr("The current screenshot has reached the maximum stitching range and cannot continue stitching.\nIf the "
           "green frame is not visible in the current preview window, it means the current screenshot area has "
           "exceeded the maximum stitching size (the current window content is not fully within the stitched "
           "image). Please scroll back a short distance and use the screenshot position where the green frame "
           "reappears as the reference."),
        tr("Confirm"), QString(), [this](ZorMsgBox &box) { placeBoxClearOfTheCapture(box); });
    if (!self || destroying)
        return true;
    raiseBarLater();
    if (answer.noAsk)
        setLocalFlag(kMaxLengthNoAsk);
    resumeLater();
    return true;
}

// The strip is an override-redirect window, stacked over every managed one:
// a box under it cannot be read. The box keeps clear of the strip, then of
// the rectangle and the bar, on the screen that shows the rectangle.
void LongShotWindow::placeBoxClearOfTheCapture(ZorMsgBox &box) const
{
    const QRect rect = getShotRect();
    const QRect area = ZorMonitors::holdingMost(rect).available;
    if (area.isEmpty())
        return;
    QVector<QRect> keepClear;
    if (imagePreview && imagePreview->isVisible())
        keepClear << imagePreview->shownGeometry();
    keepClear << rect.adjusted(-kOverlayBorder, -kOverlayBorder, kOverlayBorder, kOverlayBorder);
    if (actionsBar && actionsBar->isVisible())
        keepClear << actionsBar->frameGeometry();
    // The box lays itself out, centred, when it runs; it is moved after that,
    // and the strip goes under it once it is up.
    QPointer<LongImagePreview> strip = imagePreview;
    new PlaceOnShow(
        &box,
        [keepClear, area](QWidget *widget) { widget->move(longShotBoxPosition(widget->size(), area, keepClear)); },
        [strip](QWidget *widget) {
            if (strip)
                strip->stackBelow(widget);
        });
}

void LongShotWindow::showMatchFailedDialog()
{
    if (closing || destroying)
        return;
    port->reportFailure(QStringLiteral("image_match_failed"), QStringLiteral("capture"));
    if (localFlag(kMatchFailNoAsk))
        return;
    // The capture goes on under the box: each tick checks the window itself.
    QPointer<LongShotWindow> self(this);
    const Answer answer = askWithNoAsk(
        tr("Match Failed"),
        tr("Image matching failed. Possible reasons:\n1. The scrolling speed is too fast.\n2. You switched to another "
           "window during capture.\n3. The capture background is a dynamic image.\n\nTry returning to the last "
           "successfully matched frame and continue the screenshot."),
        tr("Confirm"), QString(), [this](ZorMsgBox &box) { placeBoxClearOfTheCapture(box); });
    if (!self || destroying)
        return;
    raiseBarLater();
    if (answer.noAsk)
        setLocalFlag(kMatchFailNoAsk);
}
