// The recording frame: the camera pictures over the recording.

#include "screenrecordframe.h"

#include "screenrecordframe_p.h"

#include "cameraoverlaywidget.h"
#include "recorddialogplacement.h"
#include "zormfcamerareader.h"

#include "actionsbar.h"
#include "zormovieconfig.h"
#include "zorpermissiondialog.h"
#include "zorrecordwidgets.h"
#include "zorscreenmanager.h"

using namespace ScreenRecordFramePrivate;

void ScreenRecordFrame::initCameraOverlays()
{
    for (int i = 0; i < 2; ++i)
        m_overlays[i] = new CameraOverlayWidget(nullptr);
    connect(m_cameraCtrl, &CameraCtrlWidget::sigConfigUpdated, this, &ScreenRecordFrame::updateCameraOverlay);
    connect(m_cameraCtrl, &CameraCtrlWidget::sigApplyConfigOnly, this, [this] {
        for (int i = 0; i < 2; ++i) {
            CameraOverlayWidget *overlay = m_overlays[i];
            if (!overlay || !overlay->isVisible())
                continue;
            const ZorCameraConfig &c = gZorMovieConfig.camera[i];
            overlay->setCameraConfig(i, c.shape, c.size, c.borderColor, c.borderWidth, c.rotation, c.mirror);
            overlay->applyConfig();
        }
        syncCameraSizeLimit();
    });
    for (int i = 0; i < 2; ++i) {
        CameraOverlayWidget *overlay = m_overlays[i];
        CameraOverlayWidget *other = m_overlays[1 - i];
        connect(overlay, &CameraOverlayWidget::sigCameraUnavailable, this,
                [this, overlay, other](const QString &reason) { onCameraUnavailable(overlay, other, reason); });
        connect(overlay, &CameraOverlayWidget::sigSizeReady, this, [this] {
            relayoutCameraOverlays();
            syncCameraSizeLimit();
        });
    }
}

void ScreenRecordFrame::updateCameraOverlay()
{
    for (int i = 0; i < 2; ++i) {
        CameraOverlayWidget *overlay = m_overlays[i];
        if (!overlay)
            continue;
        const ZorCameraConfig &c = gZorMovieConfig.camera[i];
        if (gZorMovieConfig.cameraEnabled && c.device >= 0) {
            overlay->setRecordArea(getShotRect());
            overlay->setCameraConfig(i, c.shape, c.size, c.borderColor, c.borderWidth, c.rotation, c.mirror);
            overlay->applyConfig();
            overlay->repositionToBottomRight();
            overlay->show();
            overlay->startCamera(c.device);
        } else {
            overlay->hide();
            overlay->stopCamera();
        }
    }
    syncCameraSizeLimit();
}

int ScreenRecordFrame::cameraSizeLimit() const
{
    int limit = -1;
    for (const QPointer<CameraOverlayWidget> &overlay : m_overlays) {
        if (overlay && overlay->isVisible())
            limit = limit < 0 ? overlay->maxContentSize() : qMin(limit, overlay->maxContentSize());
    }
    return limit < 0 ? kDefaultCameraSizeLimit : limit;
}

void ScreenRecordFrame::syncCameraSizeLimit()
{
    if (m_cameraCtrl)
        m_cameraCtrl->setCameraSizeLimit(cameraSizeLimit());
}

void ScreenRecordFrame::relayoutCameraOverlays()
{
    CameraOverlayWidget *first = m_overlays[0];
    CameraOverlayWidget *second = m_overlays[1];
    if (!first || !second || !first->isVisible() || !second->isVisible())
        return;
    second->move(first->x() - second->width() - kToolbarGap, first->y() + first->height() - second->height());
}

void ScreenRecordFrame::onCameraUnavailable(CameraOverlayWidget *overlay, CameraOverlayWidget *other,
                                            const QString &reason)
{
    qWarning().noquote() << "[ScreenRecordWindow] camera unavailable:" << reason;
    overlay->hide();
    overlay->stopCamera();
    syncCameraSizeLimit();
    // A desktop without a camera has no permission to ask for.
    if (ZorMFCameraReader::availableDevices().isEmpty()) {
        if (!(other && other->isVisible()))
            m_cameraCtrl->markCameraUnavailable();
        return;
    }
    const int permission = ZorPermissionDialog::checkPermissionStatus(ZorPermissionDialog::Camera);
    if (permission == 3) {
        if (!(other && other->isVisible()))
            m_cameraCtrl->markCameraUnavailable();
    } else if (permission == 1 || permission == 2) {
        // Owned by the window: closing it during exec() takes the dialog along.
        const QPointer<ZorPermissionDialog> dialog =
            new ZorPermissionDialog({ZorPermissionDialog::Camera}, tr("Camera Overlay"), this);
        dialog->setHideWhenOpeningSystemSettings(true);
        dialog->setTopmost(true, true);
        PlaceRecordingDialog(dialog, frameGeometry(), {actionsBar});
        dialog->exec();
        delete dialog;
    }
}
