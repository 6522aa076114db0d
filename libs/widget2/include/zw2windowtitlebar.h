#pragma once

// The title area of a base window: the control-button group (window
// buttons and the keep-on-top pin) and the full title bar with a centred,
// elided title or a centre widget.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"

#include <QAbstractButton>
#include <QPointer>

class QHBoxLayout;
class QLabel;
class QSpacerItem;

namespace ZorWidget2 {

class ZORWIDGET2_EXPORT WindowTitleButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum Role { Topmost = 0, Minimize = 1, MaximizeRestore = 2, Close = 3 };
    Q_ENUM(Role)

    explicit WindowTitleButton(Role role, QWidget *parent = nullptr);

    Role role() const { return m_role; }
    void setMaximized(bool maximized);
    void setNativeHovered(bool hovered);
    void setPinned(bool pinned);
    bool isPinned() const { return m_pinned; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Role m_role;
    bool m_maximized = false;
    bool m_nativeHovered = false;
    bool m_pinned = false;
};

class ZORWIDGET2_EXPORT WindowTitleBarButtonGroup : public BaseWidget
{
    Q_OBJECT
public:
    explicit WindowTitleBarButtonGroup(QWidget *parent = nullptr);

    int controlButton() const { return m_controlButton; }
    void setControlButton(int buttonFlag);
    double buttonHeight() const { return m_buttonHeight; }
    void setButtonHeight(double height);
    bool isTopmost() const { return m_topmost; }
    void syncTopmostState(bool topmost);

    WindowTitleButton *topmostButton() const { return m_topmostButton; }
    // The window's own close, minimize and maximize-restore buttons.
    WindowTitleButton *windowButton(WindowTitleButton::Role role) const;
    // Shows and enables the window buttons for the bits and centres them in
    // the top titleHeight pixels of the window.
    void configureWindowButtons(int controlButton, double titleHeight, bool enabled);

Q_SIGNALS:
    void sigTopmostChanged(bool topmost);
    void sigControlButtonChanged(int buttonFlag);
    void sigMinimizeRequested();
    void sigMaximizeRestoreRequested();

protected:
    void onPixelRatioChanged() override;
    bool event(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void updateMetrics();
    void placeWindowButtons();
    void toggleTopmost();

    QHBoxLayout *m_layout;
    QSpacerItem *m_spacer;
    WindowTitleButton *m_topmostButton;
    WindowTitleButton *m_windowButtons[3];
    int m_controlButton = 0;
    double m_buttonHeight = 32;
    bool m_topmost = false;
    double m_windowButtonTitleHeight = -1;
};

class ZORWIDGET2_EXPORT WindowTitleBar : public BaseWidget
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY sigTitleChanged)
    Q_PROPERTY(bool topmostButtonVisible READ isTopmostButtonVisible WRITE setTopmostButtonVisible)
    Q_PROPERTY(bool minimizeButtonVisible READ isMinimizeButtonVisible WRITE setMinimizeButtonVisible)
    Q_PROPERTY(bool maximizeButtonVisible READ isMaximizeButtonVisible WRITE setMaximizeButtonVisible)
    Q_PROPERTY(bool dividerVisible READ isDividerVisible WRITE setDividerVisible NOTIFY sigDividerVisibleChanged)
public:
    enum Appearance { Standard = 0, OverlayOnLight = 1, OverlayOnDark = 2 };
    Q_ENUM(Appearance)

    explicit WindowTitleBar(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    Appearance appearance() const { return m_appearance; }
    void setAppearance(Appearance appearance);
    SemanticTheme controlTheme() const;

    int controlButton() const;
    void setControlButton(int buttonFlag);
    bool isTopmostButtonVisible() const;
    bool isMinimizeButtonVisible() const;
    bool isMaximizeButtonVisible() const;
    void setTopmostButtonVisible(bool visible);
    void setMinimizeButtonVisible(bool visible);
    void setMaximizeButtonVisible(bool visible);
    void setButtonVisible(int buttonFlag, bool visible);

    bool isTopmost() const;
    WindowTitleBarButtonGroup *buttonGroup() const { return m_group; }
    QLabel *titleLabel() const { return m_label; }

    bool isDividerVisible() const { return m_dividerVisible; }
    void setDividerVisible(bool visible);
    bool isControlsTopAligned() const { return m_controlsTopAligned; }
    void setControlsTopAligned(bool topAligned);

    QWidget *centerWidget() const { return m_centerWidget; }
    void setCenterWidget(QWidget *widget);
    void updateControlGeometry();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void sigTitleChanged(QString title);
    void sigDividerVisibleChanged(bool visible);
    void sigTopmostChanged(bool topmost);
    void sigControlButtonChanged(int buttonFlag);
    void sigMinimizeRequested();
    void sigMaximizeRestoreRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void onPixelRatioChanged() override;
    void onThemeChanged() override;

private:
    void updateMetrics();
    void updateCenterGeometry();
    void updateTitleDisplay();
    void updateTitlePalette();
    void releaseCenterWidget();

    QLabel *m_label;
    QPointer<QWidget> m_centerWidget;
    QMetaObject::Connection m_centerDestroyed;
    WindowTitleBarButtonGroup *m_group;
    QString m_title;
    bool m_dividerVisible = true;
    bool m_controlsTopAligned = false;
    Appearance m_appearance = Standard;
};

} // namespace ZorWidget2
