#pragma once

// The camera picture over the recording area: a frameless window that stays
// inside the area, moved by dragging, its picture panned with Shift held,
// resized by the wheel or a pinch. Size, shape, border, rotation and mirror
// come from the recorder's camera settings; a new size is written back.

#include "zorgesturewarp.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class ZorMFCameraReader;

class CameraOverlayWidget : public QWidget, public ZorGestureWarp
{
    Q_OBJECT
public:
    explicit CameraOverlayWidget(QWidget *parent = nullptr);
    ~CameraOverlayWidget() override;

    void setCameraConfig(int index, int shape, int size, const QColor &borderColor, int borderWidth, int rotation,
                         bool mirror);
    void setRecordArea(const QRect &area);
    void clampToRecordArea();
    void repositionToBottomRight();
    void applyConfig();
    int maxContentSize() const;
    int clampContentSize(int size) const;
    QSize contentSizeForConfigSize(int size) const;
    void setCameraContentSize(int size);
    void startCamera(int deviceIndex);
    void stopCamera();
    QImage transformedFrame() const;
    void applyMask();

    int contentSize() const { return m_contentSize; }
    int rotation() const { return m_rotation; }
    static int normalizedRotation(int degrees);
    // Test hook: the first frame as if the camera had sent it.
    void receiveFrame(const QImage &frame) { onFrameReady(frame); }

Q_SIGNALS:
    void sigCameraUnavailable(const QString &reason);
    void sigSizeReady();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    bool ZorGestureWarpPinchTriggered(QPinchGesture *gesture) override;

private Q_SLOTS:
    void onFrameReady(const QImage &frame);

private:
    bool areaValid() const;
    QPoint clamped(QPoint position) const;
    void storeContentSize(int size);
    void dropFrame();

    ZorMFCameraReader *m_reader = nullptr;
    QImage m_frame;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    int m_index = 0;
    int m_shape = 0;
    int m_contentSize = 300;
    QColor m_borderColor = Qt::white;
    int m_borderWidth = 2;
    int m_rotation = 0;
    bool m_mirror = false;
    QRect m_area;
    bool m_waitingFirstFrame = false;
    bool m_dragging = false;
    QPoint m_pressGlobal;
    QPoint m_pressPos;
    bool m_panning = false;
    QPointF m_pan;
    QPointF m_panAtPress;
    int m_pinchBase = 0;
};
