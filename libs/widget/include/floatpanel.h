#pragma once

// The hover pop-up panel with a pointer arrow: shown while the pointer is
// over the widget it is attached to or over the panel itself, hidden a
// moment after it has left both. Placed below, above or beside that widget
// inside the widget's screen; at most one panel is current at a time.

#include "zorwidget_export.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QTimer>

class ZorShadowCache;

class ZORWIDGET_EXPORT FloatPanel : public QMainWindow
{
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(int borderRadius READ borderRadius WRITE setBorderRadius)
    Q_PROPERTY(int shadowSize READ shadowSize WRITE setShadowSize)
    Q_PROPERTY(int padding READ padding WRITE setPadding)
    Q_PROPERTY(int arrowSize READ arrowSize WRITE setArrowSize)
public:
    enum QssMode { Normal = 0, InfoBar = 1 };

    explicit FloatPanel(QWidget *parent = nullptr, QssMode mode = Normal);
    ~FloatPanel() override;

    void setAttachParentWidget(QWidget *widget);
    void detachFromAttachedWidget();
    void clearAttachedWidgetState();
    void onParentHoverEvent(bool hovered);
    void hideManual();
    void setDisplayEnable(bool enable);
    void refreshVisible();

    QColor backgroundColor() const { return m_backgroundColor; }
    int borderRadius() const { return m_borderRadius; }
    int shadowSize() const { return m_shadowSize; }
    int padding() const { return m_padding; }
    int arrowSize() const { return m_arrowSize; }
    void setBackgroundColor(const QColor &color);
    void setBorderRadius(int radius);
    void setShadowSize(int size);
    void setPadding(int padding);
    void setArrowSize(int size);
    void updateContentMargins();
    void updateShadowCache();

    int arrowSide() const { return m_arrowSide; }
    int arrowPosition() const { return m_arrowPosition; }
    QWidget *attachedWidget() const { return m_attachedWidget; }
    bool isAttachedHovered() const { return m_attachedHovered; }
    bool isSelfHovered() const { return m_selfHovered; }
    double stylePixelRatio() const { return m_pixelRatio; }
    // For panels that place themselves: where the arrow meets the edge
    // (panel x; negative centres it) and the ratio their own style uses.
    void setArrowPosition(int position);
    void setStylePixelRatio(double ratio) { m_pixelRatio = ratio; }
    // The body outline (arrow included) in panel coordinates.
    QPainterPath bodyShape() const;

    static FloatPanel *currentPanel() { return s_currentPanel; }

    // Written by owners and subclasses directly.
    bool forceVisible = false;
    int placementMode = 1;
    bool placementFixed = false;

Q_SIGNALS:
    void sigVisibleChanged(bool visible);

public Q_SLOTS:
    virtual void updateQSS();
    virtual void beforeVisible(bool visible);
    virtual void prepareRefreshVisible();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void placeNearAttachedWidget();
    void applyWindowState();
    void forwardKey(QKeyEvent *event);
    QPainterPath buildShape(const QRect &rect) const;
    // An appearance value changed: rebuild the cached shape and repaint.
    void shapeChanged(bool marginsToo);

    double m_pixelRatio = 0;
    QColor m_backgroundColor = Qt::white;
    int m_borderRadius = 8;
    int m_shadowSize = 10;
    int m_padding = 8;
    int m_arrowSize = 10;
    int m_arrowSide = 1;
    int m_arrowPosition = -1;
    bool m_attachedHovered = false;
    bool m_selfHovered = false;
    bool m_displayEnable = true;
    bool m_refreshPending = false;
    QPointer<QWidget> m_attachedWidget;
    QssMode m_qssMode;
    bool m_manualHide = false;
    QTimer m_refreshTimer;
    ZorShadowCache *m_shadowCache = nullptr;
    QRect m_shadowCacheRect;
    bool m_composited = true;

    static FloatPanel *s_currentPanel;
};
