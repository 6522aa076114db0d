#pragma once

// The geometry layer of every pin: where a new pin goes, how its content is
// zoomed, rotated and mirrored, how large and where its window is, its
// opacity and lock, and how it keeps to an existing screen. Everything that
// lasts lives in the meta values; the window geometry is derived from them.

#include "pinwindowbase.h"
#include "rectselection.h"

#include <QTransform>

class QScreen;

class PinWindowTransfer : public PinWindowBase
{
    Q_OBJECT
public:
    static constexpr int kMinSide = 32;
    static constexpr double kCreateFitFraction = 0.95;
    static constexpr double kDisplayFitFraction = 0.8;
    static constexpr double kPixelRatioZoomBase = 0.6;
    static constexpr const char *kWinOpacity = "WinOpacity";
    static constexpr const char *kWinOpacityBeforePenetration = "WinOpacityBeforePenetration";
    static constexpr const char *kWinRotateAngle = "WinRotateAngle";
    static constexpr const char *kWinFlip = "WinFlip";
    static constexpr const char *kWinKeepRatio = "WinKeepRatio";
    static constexpr const char *kCenterPos = "CenterPos";
    static constexpr const char *kTransform = "Transform";
    static constexpr const char *kRoi = "ROI";

    explicit PinWindowTransfer(QWidget *parent = nullptr);
    ~PinWindowTransfer() override;

    // Where a new pin of that size goes: the capture position or the
    // "PinPosition" rule. Halves truncate toward zero.
    static QPoint placementTopLeft(int mode, const QSize &size, const QPoint *capturePos, const QPoint &cursor,
                                   const QRect &primaryScreen, const QRect &cursorScreen);
    // The window around a content rectangle, each edge rounded half away from zero.
    static QRect windowGeometryFor(const QRectF &content, int margin);
    // The zoom that fits the size into `fraction` of the screen (1.0 when it fits).
    static double fitScale(const QSizeF &size, const QRect &screen, double fraction);
    // The zoom factor after moving from ratio r0 to ratio r1.
    static double pixelRatioZoom(double r0, double r1);
    // Whether a content rectangle shows more than 32 by 32 pixels on the screen.
    static bool isDisplayedOn(const QRect &content, const QRect &screen);

    Q_INVOKABLE double scaleValue() const;
    void setScaleValue(double value, bool showIndicator);
    double getMinScaleValue() const;
    Q_INVOKABLE void setRotateAngle(int rotateAngle, bool keepCenter = false);
    Q_INVOKABLE void resetTransform();
    Q_INVOKABLE void setFlip(int xflip, int yflip);
    void changePinSize(const QSize &size);
    Q_INVOKABLE void setKeepRatio(bool keep);
    QRect getContentRect() const;
    QRectF contentRectF() const { return m_contentRect.rect(); }
    Q_INVOKABLE void setWindowOpacity(double level, bool showTooltips = true);
    double windowOpacityValue() const;
    Q_INVOKABLE bool isLocked() const;
    Q_INVOKABLE void setLocked(bool locked);
    Q_INVOKABLE void setLockedDirect(bool locked);
    Q_INVOKABLE void setMousePenetration(bool on) override;

    void autoFitToScreen(double fraction);
    void MakeSureDisplayed();
    void adjustPixelRatioToCurrentScreen();
    double pixelRatio() const { return m_pixelRatio; }
    // Applies the "DesktopDisplayMode" setting to the window.
    void applyDesktopPlacement();
    void refreshTransform();

Q_SIGNALS:
    void sigOpacityChanged(double opacity);
    void sigViewScaleChanged();

protected:
    virtual void initWithSizeAndCapPos(const QSize &size, const QPoint *capturePos);
    void initWithPinDataItem(PinDataItem &row) override;
    void afterDataInit() override;
    void initTransform();
    // Left drags move the pin unless the scene wants the mouse (annotating).
    virtual bool sceneTakesMouse() const { return false; }
    bool eventFilter(QObject *watched, QEvent *event) override;

    RectSelection m_contentRect;

private:
    QTransform reTranslated(const QTransform &transform) const;
    QSizeF sourceSize() const;
    QScreen *screenOfContent() const;

    double m_pixelRatio = 1.0;
    double m_initialPixelRatio = 1.0;
    bool m_adapting = false;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
