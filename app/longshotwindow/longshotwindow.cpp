// The long screenshot window: construction, teardown and the state the
// other files of the window share.

#include "longshotwindow.h"

#include "zordevicepointer.h"
#include "zorsettings.h"

#include "actionsbar.h"
#include "longshotmask.h"
#include "longshotwindow_p.h"
#include "zormemoryutils.h"
#include "zorscreenmanager.h"
#include "zorshellintegration.h"
#include "zortrack.h"
#include "zorwindowlevel.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QJsonObject>
#include <QLabel>
#include <QScreen>

#include <algorithm>

namespace {

class DesktopCapturePort : public LongShotCapturePort
{
public:
    bool captureAvailable() const override { return true; }
    QImage grab(const QRect &rect) override
    {
        if (!ZorScreenManager::isInited())
            return QImage();
        return ZorScreenManager::instance()->grabScreenDeviceImage(rect, false);
    }
    // A negative amount scrolls down (or right): towards the content's end.
    void scroll(bool vertical, int step) override { SimulateMouseScroll(vertical, true, step); }
    QPoint cursorPos() const override { return zorDevicePointerNow(); }
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    void reportFailure(const QString &reason, const QString &action) override
    {
        ZorTrack::instance()->trackFailure(QStringLiteral("long_shot"), reason, action);
    }
};

} // namespace

namespace LongShotWindowPrivate {

QString hexAddress(const void *pointer)
{
    return pointer ? QStringLiteral("0x%1").arg(quintptr(pointer), 0, 16) : QStringLiteral("0x0");
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString imageText(const QImage &image)
{
    if (image.isNull())
        return QStringLiteral("null");
    return QStringLiteral("size=%1x%2 format=%3 bytesPerLine=%4 bytes=%5 dpr=%6")
        .arg(image.width())
        .arg(image.height())
        .arg(int(image.format()))
        .arg(image.bytesPerLine())
        .arg(qint64(image.bytesPerLine()) * image.height())
        .arg(image.devicePixelRatio(), 0, 'g', 6);
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace LongShotWindowPrivate

using namespace LongShotWindowPrivate;

LongShotWindow::LongShotWindow(const QRect &rect, std::unique_ptr<LongShotCapturePort> capturePort)
    : DynamicShotWidget(rect, false)
    , port(capturePort ? std::move(capturePort) : std::make_unique<DesktopCapturePort>())
{
    // The frame stays practically invisible; the overlay draws the border.
    changeBoardColor(QColor(255, 255, 255, 1));
    setFocusPolicy(Qt::StrongFocus);
    dir = gSet.screenshotAfterLongShotInitAction == 2 ? LongShotDir::Horizontal : LongShotDir::Vertical;
    respondToShortcuts = gSet.screenshotLongShotRespondToShortcuts;
    autoCropEnabled = gSet.screenshotLongShotAutoCrop;
    actionBarInit();

    shotMask = std::make_unique<LongShotMask>(getShotDeviceRect(), kOverlayBorder);
    shotMask->show();
    if (actionsBar) {
        SetWindowTopmost(actionsBar, true, ZorWindowType::ToolBar);
        actionsBar->raise();
    }
    captureTimer.setInterval(kTickMs);
    connect(&captureTimer, &QTimer::timeout, this, &LongShotWindow::onTimeOut);
    focusTimer.setInterval(1000);
    connect(&focusTimer, &QTimer::timeout, this, &LongShotWindow::onFocusTimerTimeout);
    if (respondToShortcuts)
        focusTimer.start();
    const int init = gSet.screenshotAfterLongShotInitAction;
    if (init == 1 || init == 2)
        onShotButton();
}

LongShotWindow::~LongShotWindow()
{
    destroying = true;
    captureTimer.stop();
    focusTimer.stop();
    ownWindowsAside.reset();
    qInfo().noquote() << QStringLiteral("[LongShotWidget::~LongShotWidget] Destroying widgets this=%1 imagePreview=%2 "
                                        "actBar=%3 maskOverlay=%4 zorStitching=%5 cropFloatPanel=%6")
                             .arg(hexAddress(this), hexAddress(imagePreview.data()), hexAddress(actionsBar.data()),
                                  hexAddress(shotMask.get()), hexAddress(stitcher.get()),
                                  hexAddress(cropFloatPanel.data()));
    if (imagePreview) {
        imagePreview->disconnect(this);
        delete imagePreview.data();
    }
    if (actionsBar) {
        actionsBar->disconnect(this);
        delete actionsBar.data();
    }
    shotMask.reset();
    stitcher.reset();
    lastImage = QImage();
    ScheduleMemoryPressureRelief();
}

int LongShotWindow::scrollStepFor(int n)
{
    if (n < 300)
        return 25;
    if (n < 500)
        return 35;
    if (n < 700)
        return 45;
    if (n < 900)
        return 55;
    return 65;
}

double LongShotWindow::capturePixelRatio(const QImage &frame, const QRect &rect)
{
    double ratio = std::max(1.0, frame.devicePixelRatio());
    if (!rect.isValid())
        return ratio;
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(rect)) {
            if (QScreen *centre = QGuiApplication::screenAt(rect.center()))
                ratio = std::max(ratio, centre->devicePixelRatio());
            break;
        }
    }
    return ratio;
}

// The bar follows the frame's outer edge, not the capture rectangle: with a
// compositor the soft edge of its shadow would otherwise reach into the
// rectangle and be stitched.
QRect LongShotWindow::barFollowRect() const
{
    return barFollowShotRect().marginsAdded(
        QMargins(getBorderWidth(), getBorderWidth(), getBorderWidth(), getBorderWidth()));
}

int LongShotWindow::axisLength(const QRect &rect) const
{
    return dir == LongShotDir::Horizontal ? rect.right() - rect.left() + 1 : rect.bottom() - rect.top() + 1;
}

int LongShotWindow::frameLength() const
{
    return axisLength(getShotDeviceRect());
}

bool LongShotWindow::isSuperLongMode() const
{
    return stitcher && stitcher->getLogicalImageLength() > kSuperLong;
}

bool LongShotWindow::hasLongShotResult() const
{
    return stitcher && stitcher->getLogicalImageLength() > 0;
}

QString LongShotWindow::sizeText() const
{
    return sizeLabel ? sizeLabel->text() : QString();
}

QString LongShotWindow::getPathVar(const QString &name, bool *found) const
{
    if (name == QLatin1String("width") || name == QLatin1String("height")) {
        const QSize size = stitcher ? stitcher->getLogicalImageSize() : QSize(-1, -1);
        if (found)
            *found = true;
        return QString::number(name == QLatin1String("width") ? size.width() : size.height());
    }
    return DynamicShotWidget::getPathVar(name, found);
}

bool LongShotWindow::beginClosing(const char *action)
{
    if (closing || destroying) {
        qWarning().noquote() << QStringLiteral("[LongShotWidget::%1] Ignore repeated terminal action while closing")
                                    .arg(QLatin1String(action));
        return false;
    }
    closing = true;
    return true;
}

void LongShotWindow::trackLongShotAction(const QString &action)
{
    QJsonObject properties;
    properties.insert(QStringLiteral("Action"), action);
    properties.insert(QStringLiteral("AutoCropEnabled"), autoCropEnabled);
    ZorTrack::instance()->trackEvent(QStringLiteral("LongShot_Action"), properties);
}

bool LongShotWindow::isUnavailableAfterReentrantCall(const QPointer<LongShotWindow> &window, const char *method,
                                                     const char *stage)
{
    if (window && !window->destroying)
        return false;
    qWarning().noquote() << QStringLiteral("[LongShotWidget::%1] Widget became unavailable during %2")
                                .arg(QLatin1String(method), QLatin1String(stage));
    return true;
}
