#pragma once

// The kit's top-level window: a frameless window whose content reaches the
// top edge, with a title bar (or a bare button group), one main widget,
// moving by the title area, resizing by the edges, a per-window theme mode
// and the pixel ratio every kit widget inside it measures with.

#include "zorwidget2_export.h"
#include "zw2semantictheme.h"
#include "zw2windowtitlebar.h"

#include <QPointer>
#include <QWidget>

class QScreen;
class QSpacerItem;
class QVBoxLayout;

namespace ZorWidget2 {

class ZORWIDGET2_EXPORT BaseWindow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool mouseResizeEnabled READ isMouseResizeEnabled WRITE setMouseResizeEnabled)
    Q_PROPERTY(ThemeMode themeMode READ themeMode WRITE setThemeMode NOTIFY sigThemeChanged)
public:
    enum ThemeMode { FollowSettings = 0, LightMode = 1, DarkMode = 2 };
    Q_ENUM(ThemeMode)

    explicit BaseWindow(QWidget *parent = nullptr);
    ~BaseWindow() override;

    WindowTitleBar *windowTitleBar() const;
    WindowTitleBarButtonGroup *windowTitleBarButtonGroup() const { return m_group; }
    void setWindowTitleBar(WindowTitleBar *titleBar);
    bool isWindowTitleBarOverlay() const { return m_titleBarOverlay; }
    void setWindowTitleBarOverlay(bool overlay);

    QWidget *mainWidget() const { return m_mainWidget; }
    void setMainWidget(QWidget *widget);

    double PixelRatio() const { return m_pixelRatio; }
    const SemanticTheme &ColorTheme() const;

    ThemeMode themeMode() const { return m_themeMode; }
    void setThemeMode(ThemeMode mode);

    bool isMouseResizeEnabled() const;
    void setMouseResizeEnabled(bool enabled);

    void refreshPixelRatio();
    void schedulePixelRatioRefresh();
    void scheduleThemeRefresh();
    // True while the window walks its own tree after a theme change.
    bool isRefreshingTheme() const { return m_refreshingTheme; }

    void minimizeWindow();
    void toggleMaximized();

    // The edges a press at this window point would resize.
    Qt::Edges resizeEdgesAt(const QPoint &pos) const;
    bool canStartWindowDrag(const QPoint &pos) const;

Q_SIGNALS:
    void sigMoveStart();
    void sigMoveEnd();
    void sigPixelRatioChanged(double pixelRatio);
    void sigThemeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
    void changeEvent(QEvent *event) override;

private:
    void bindButtonGroup();
    void unbindButtonGroup();
    void updateTitleBarButtonGroupGeometry();
    void syncPlatformTitleBar();
    void bindPixelRatioScreen(QScreen *screen);
    void notifyPixelRatioChanged(QWidget *widget);
    void notifyMoveStart();
    void notifyMoveEnd();
    void finishMouseInteraction();
    bool beginResize(Qt::Edges edges, const QPoint &globalPos);
    void applyFallbackResize(const QPoint &globalPos);
    void updateResizeCursor(Qt::Edges edges);
    bool hasInteractiveWidgetAt(const QPoint &pos) const;
    int titleAreaHeight() const;
    QPoint windowPosition(QWidget *widget, const QPoint &pos) const;
    bool isFilteredMouseSource(QObject *watched) const;

    bool handleMousePress(QMouseEvent *event, const QPoint &pos);
    bool handleMouseMove(QMouseEvent *event, const QPoint &pos);
    bool handleMouseRelease(QMouseEvent *event);
    bool handleMouseDoubleClick(QMouseEvent *event, const QPoint &pos);

    ThemeMode m_themeMode = FollowSettings;
    bool m_themeRefreshPending = false;
    bool m_refreshingTheme = false;
    double m_pixelRatio = 1.0;
    QVBoxLayout *m_layout = nullptr;
    QSpacerItem *m_filler = nullptr;
    QPointer<WindowTitleBarButtonGroup> m_group;
    QPointer<QWidget> m_mainWidget;
    QMetaObject::Connection m_screenConnection;
    QMetaObject::Connection m_windowConnection;
    QRect m_pressStartGeometry;
    QPoint m_pressGlobalPos;
    Qt::Edges m_resizeEdges;
    bool m_fallbackMove = false;
    bool m_fallbackResize = false;
    bool m_moving = false;
    bool m_pixelRatioRefreshPending = false;
    bool m_resizing = false;
    bool m_titleBarOverlay = false;
};

// Shows, enables and places the window buttons of the window's title group
// for the control bits; logs and stops when the window has no native window.
ZORWIDGET2_EXPORT void ConfigureMacWindowTitleBar(QWidget *widget, int controlButton, double titleHeight,
                                                  bool resizable, bool enabled);

} // namespace ZorWidget2
