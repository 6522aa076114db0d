#include "cameraoverlaywidget.h"

#include "zormfcamerareader.h"
#include "zormovieconfig.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QWheelEvent>

#include <cmath>

CameraOverlayWidget::CameraOverlayWidget(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    ZorGestureWarpInit(this);
}

CameraOverlayWidget::~CameraOverlayWidget()
{
    stopCamera();
}

int CameraOverlayWidget::normalizedRotation(int degrees)
{
    int r = degrees % 360;
    if (r < 0)
        r += 360;
    return r / 90 * 90;
}

void CameraOverlayWidget::setCameraConfig(int index, int shape, int size, const QColor &borderColor, int borderWidth,
                                          int rotation, bool mirror)
{
    const int r = normalizedRotation(rotation);
    if (index == m_index && shape == m_shape && size == m_contentSize && borderColor == m_borderColor &&
        borderWidth == m_borderWidth && r == m_rotation && mirror == m_mirror)
        return;
    m_index = index;
    m_shape = shape;
    m_contentSize = size;
    m_borderColor = borderColor;
    m_borderWidth = borderWidth;
    m_rotation = r;
    m_mirror = mirror;
    applyConfig();
    update();
}

bool CameraOverlayWidget::areaValid() const
{
    return m_area.right() >= m_area.left() && m_area.bottom() >= m_area.top() && !m_area.isNull();
}

int CameraOverlayWidget::maxContentSize() const
{
    if (!areaValid())
        return 480;
    const int bw = qMax(m_borderWidth, 0);
    int w = qMax(m_area.width() - 2 * bw, 1);
    int h = qMax(m_area.height() - 2 * bw, 1);
    if (m_shape != 1 && m_frameWidth > 0 && m_frameHeight > 0) {
        const double ar = double(m_frameWidth) / m_frameHeight;
        if (m_rotation == 90 || m_rotation == 270)
            h = qMax(int(h / ar), 1);
        else
            w = qMax(int(w / ar), 1);
    }
    return qMin(qMin(w, h), 480);
}

int CameraOverlayWidget::clampContentSize(int size) const
{
    const int limit = maxContentSize();
    return qMin(qMax(size, qMin(limit, 120)), limit);
}

QSize CameraOverlayWidget::contentSizeForConfigSize(int s) const
{
    if (m_shape == 1 || m_frameWidth <= 0 || m_frameHeight <= 0)
        return QSize(s, s);
    const int e = qMax(s * m_frameWidth / m_frameHeight, 1);
    return m_rotation == 90 || m_rotation == 270 ? QSize(s, e) : QSize(e, s);
}

void CameraOverlayWidget::storeContentSize(int size)
{
    m_contentSize = size;
    gZorMovieConfig.camera[m_index == 1 ? 1 : 0].size = size;
    if (gZorMovieConfigIO)
        gZorMovieConfigIO->setInt(m_index == 1 ? QStringLiteral("ZorMovie.record.camera.size2")
                                               : QStringLiteral("ZorMovie.record.camera.size"),
                                  size);
}

void CameraOverlayWidget::setCameraContentSize(int size)
{
    storeContentSize(clampContentSize(size));
    applyConfig();
}

void CameraOverlayWidget::applyConfig()
{
    const int limit = maxContentSize();
    int e = qMin(m_contentSize, limit);
    if (m_waitingFirstFrame && areaValid()) {
        // A new camera never starts taller than half the recording area.
        const int t = qMax(qMin(limit, m_area.height() / 2), 1);
        const bool rotated = m_rotation == 90 || m_rotation == 270;
        const int u = m_frameWidth > 0 && m_frameHeight > 0 && rotated ? qMax(e * m_frameWidth / m_frameHeight, 1) : e;
        int v = qMin(e, t);
        if (t < u)
            v = qMin(v, qMax(e * t / u, 1));
        e = v;
    }
    if (e != m_contentSize)
        storeContentSize(e);
    const int bw = qMax(m_borderWidth, 0);
    const QSize size = contentSizeForConfigSize(e) + QSize(2 * bw, 2 * bw);
    const QSize old = this->size();
    resize(size);
    clearMask();
    if (isVisible() && !m_waitingFirstFrame) {
        const QPointF centre = QPointF(pos()) + QPointF(old.width(), old.height()) / 2.0 -
                               QPointF(size.width(), size.height()) / 2.0;
        move(int(std::round(centre.x())), int(std::round(centre.y())));
    }
    clampToRecordArea();
}

QPoint CameraOverlayWidget::clamped(QPoint p) const
{
    if (!areaValid())
        return p;
    return QPoint(qMax(qMin(p.x(), m_area.right() - width() + 1), m_area.left()),
                  qMax(qMin(p.y(), m_area.bottom() - height() + 1), m_area.top()));
}

void CameraOverlayWidget::clampToRecordArea()
{
    const QPoint p = clamped(pos());
    if (p != pos())
        move(p);
}

void CameraOverlayWidget::setRecordArea(const QRect &area)
{
    const bool wasValid = areaValid();
    const QRect old = m_area;
    m_area = area;
    if (wasValid && areaValid() && isVisible() && !m_waitingFirstFrame && area.size() == old.size() &&
        area.topLeft() != old.topLeft())
        move(pos() + area.topLeft() - old.topLeft());
    if (isVisible() && areaValid())
        clampToRecordArea();
}

void CameraOverlayWidget::repositionToBottomRight()
{
    if (!areaValid())
        return;
    move(m_area.right() - width() - 7, m_area.bottom() - height() - 7);
    clampToRecordArea();
}

void CameraOverlayWidget::dropFrame()
{
    if (m_reader) {
        m_reader->stop();
        delete m_reader;
        m_reader = nullptr;
    }
    m_frameWidth = 0;
    m_frameHeight = 0;
    m_frame = QImage();
    update();
}

void CameraOverlayWidget::startCamera(int deviceIndex)
{
    dropFrame();
    m_waitingFirstFrame = false;
    const QList<ZorCameraDevice> devices = ZorMFCameraReader::availableDevices();
    if (devices.isEmpty()) {
        qWarning() << "[CameraOverlayWidget::startCamera] No camera devices found";
        emit sigCameraUnavailable(QStringLiteral("No camera devices found"));
        return;
    }
    const ZorCameraDevice device = deviceIndex >= 0 && deviceIndex < devices.size() ? devices[deviceIndex] : devices.first();
    m_waitingFirstFrame = true;
    m_reader = new ZorMFCameraReader(this);
    connect(m_reader, &ZorMFCameraReader::sigFrameReady, this, &CameraOverlayWidget::onFrameReady, Qt::QueuedConnection);
    connect(m_reader, &ZorMFCameraReader::sigError, this, [this](const QString &message) {
        qWarning() << "[CameraOverlayWidget] camera error:" << message;
        emit sigCameraUnavailable(message);
    });
    m_reader->start(device.id);
}

void CameraOverlayWidget::stopCamera()
{
    dropFrame();
    m_waitingFirstFrame = false;
}

void CameraOverlayWidget::onFrameReady(const QImage &frame)
{
    if (m_frameWidth == 0 && !frame.isNull()) {
        m_frameWidth = frame.width();
        m_frameHeight = frame.height();
        applyConfig();
        if (m_waitingFirstFrame) {
            m_waitingFirstFrame = false;
            repositionToBottomRight();
        }
        emit sigSizeReady();
    }
    m_frame = frame;
    update();
}

QImage CameraOverlayWidget::transformedFrame() const
{
    if (m_frame.isNull())
        return QImage();
    QImage image = m_frame;
    if (m_rotation != 0)
        image = image.transformed(QTransform().rotate(m_rotation), Qt::SmoothTransformation);
    if (m_mirror)
        image = image.mirrored(true, false);
    return image;
}

void CameraOverlayWidget::applyMask()
{
    clearMask();
}

void CameraOverlayWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QColor border = m_borderColor;
    border.setAlpha(255);
    const int bw = qMax(m_borderWidth, 0);
    QRectF content(bw, bw, width() - 2 * bw, height() - 2 * bw);
    if (content.width() <= 0 || content.height() <= 0)
        content = QRectF(rect());
    QPainterPath inner;
    if (m_shape == 1)
        inner.addEllipse(content);
    else
        inner.addRect(content);
    p.save();
    p.setClipPath(inner);
    const QImage frame = transformedFrame();
    if (frame.isNull()) {
        p.fillPath(inner, Qt::black);
    } else {
        QSizeF source;
        if (m_shape == 1) {
            const qreal side = qMin(frame.width(), frame.height());
            source = QSizeF(side, side);
        } else {
            const qreal r = content.width() / content.height();
            source = double(frame.width()) / frame.height() < r ? QSizeF(frame.width(), frame.width() / r)
                                                                : QSizeF(frame.height() * r, frame.height());
        }
        QPointF centre = QPointF(frame.width(), frame.height()) / 2.0 +
                         QPointF(m_pan.x() * source.width() / content.width(), m_pan.y() * source.height() / content.height());
        centre.setX(qBound(source.width() / 2, centre.x(), frame.width() - source.width() / 2));
        centre.setY(qBound(source.height() / 2, centre.y(), frame.height() - source.height() / 2));
        p.drawImage(content, frame, QRectF(centre - QPointF(source.width(), source.height()) / 2.0, source));
    }
    p.restore();
    if (m_borderWidth > 0) {
        QPainterPath outer;
        if (m_shape == 1)
            outer.addEllipse(QRectF(rect()));
        else
            outer.addRect(QRectF(rect()));
        p.fillPath(outer.subtracted(inner), border);
    }
}

void CameraOverlayWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressGlobal = event->globalPos();
    if (event->modifiers() & Qt::ShiftModifier) {
        m_panning = true;
        m_panAtPress = m_pan;
        setCursor(Qt::ClosedHandCursor);
    } else {
        m_dragging = true;
        m_pressPos = pos();
    }
    event->accept();
}

void CameraOverlayWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_panning) {
        m_pan = m_panAtPress - QPointF(event->globalPos() - m_pressGlobal);
        update();
    } else if (m_dragging) {
        move(clamped(m_pressPos + event->globalPos() - m_pressGlobal));
    } else {
        return;
    }
    event->accept();
}

void CameraOverlayWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_panning)
        setCursor(Qt::ArrowCursor);
    m_panning = false;
    m_dragging = false;
    event->accept();
}

void CameraOverlayWidget::wheelEvent(QWheelEvent *event)
{
    if (event->phase() == Qt::ScrollBegin || event->phase() == Qt::ScrollEnd)
        return;
    int step = event->angleDelta().y();
    if (step == 0)
        step = event->angleDelta().x();
    if (step == 0)
        step = event->pixelDelta().y();
    if (step == 0)
        step = event->pixelDelta().x();
    if (step != 0)
        setCameraContentSize(m_contentSize + (step > 0 ? 20 : -20));
    event->accept();
}

bool CameraOverlayWidget::ZorGestureWarpPinchTriggered(QPinchGesture *gesture)
{
    if (!(gesture->changeFlags() & QPinchGesture::ScaleFactorChanged))
        return true;
    if (gesture->state() == Qt::GestureStarted)
        m_pinchBase = m_contentSize;
    const int base = m_pinchBase > 0 ? m_pinchBase : m_contentSize;
    setCameraContentSize(int(std::round(base * gesture->totalScaleFactor())));
    if (gesture->state() == Qt::GestureFinished || gesture->state() == Qt::GestureCanceled)
        m_pinchBase = 0;
    return true;
}

bool CameraOverlayWidget::event(QEvent *event)
{
    if (ZorGestureWarpObjectEvent(event))
        return true;
    return QWidget::event(event);
}
