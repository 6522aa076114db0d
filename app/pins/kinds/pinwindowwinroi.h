#pragma once

// The live window-region pin (type "WinRoi"): a screen rectangle shown as the
// live picture of the window under it. The region travels as "windowRoi"
// mime data. Following a window's picture would need XComposite, which this
// program does not use: the region mapper is a stub that captures nothing,
// so a pin made directly through create() is a black rectangle of the
// region's size, and the kind's entry is left out of the manager's registry,
// so "windowRoi" data handed to the manager makes no pin. Such a pin is
// never stored.

#include "pinwindow.h"
#include "pinwindowrouteentry.h"
#include "windowroimimedata.h"

#include <QRect>

class PinWindowRoiMap;
class QGraphicsPixmapItem;
class QGraphicsTextItem;
class QMimeData;

class PinWindowWinRoi : public PinWindow
{
    Q_OBJECT
public:
    static constexpr const char *kMimeFormat = kWindowRoiMimeFormat;

    // The pin on the region, or null (logged) when the region is invalid.
    static PinWindowWinRoi *create(const QRect &rect);
    // The region as "windowRoi" data; the caller owns it.
    static QMimeData *createMimeData(const QRect &rect);
    // The region of "windowRoi" data: exactly four base-10 integers; an
    // invalid rectangle otherwise.
    static QRect regionOfMimeData(const QMimeData *mime);
    // A pin for "windowRoi" data, or null for any other or malformed data.
    static PinWindowWinRoi *fromQMimeData(const QMimeData *mime);
    // Mime factory only: such a pin is never rebuilt from a row.
    static PinWindowRouteEntry pinWindowRouteEntry();
    // The angle in 0..359.
    static int normalizedRotationAngle(int angle);

    ~PinWindowWinRoi() override;

    Q_INVOKABLE QString pinType() const override { return QStringLiteral("WinRoi"); }
    QPixmap getExportPixmap(bool rawSize) override;
    Q_INVOKABLE void setMarkEnable(bool) override {}

    void setRotationAngle(int angle);
    void setFlipState(bool horizontal, bool vertical);
    int rotationAngle() const { return m_angle; }
    bool isHorizontalFlip() const { return m_flipH; }
    bool isVerticalFlip() const { return m_flipV; }
    bool hasDisplayTransform() const { return m_angle != 0 || m_flipH || m_flipV; }
    bool isSourceClosed() const { return m_sourceClosed; }
    PinWindowRoiMap *roiMap() const { return m_map; }
    QGraphicsTextItem *statusTextItem() const { return m_statusItem; }

public Q_SLOTS:
    void moveToNewGroup() override {}
    void convertToImagePin();
    void rotateToLeft() { setRotationAngle(m_angle - 90); }
    void rotateToRight() { setRotationAngle(m_angle + 90); }
    void horizontalFlip() { setFlipState(!m_flipH, m_flipV); }
    void verticalFlip() { setFlipState(m_flipH, !m_flipV); }
    void resetRotation();
    void showUnsupportedMagnifierToast();

protected:
    QMimeData *getSpecificMimeData(QMouseEvent *event, QPixmap *pixmap) override;
    void initMoveToGroupMenu(QMenu *) override {}

private:
    PinWindowWinRoi(const QRect &rect, PinWindowRoiMap *map);
    void init();
    // Steps after a new angle or new flips: a rotated capture, or back to
    // the plain picture.
    void applyDisplayTransform();
    void startRotatedCapture();
    void stopRotatedCapture();
    void restartMapper();
    void onSourceWindowClosedInternal();
    void showInlineStatusMessage(const QString &text);

    PinWindowRoiMap *m_map = nullptr;
    QGraphicsTextItem *m_statusItem = nullptr;
    QGraphicsPixmapItem *m_rotatedItem = nullptr;
    double m_creationRatio = 1.0;
    int m_angle = 0;
    bool m_flipH = false;
    bool m_flipV = false;
    bool m_sourceClosed = false;
};
