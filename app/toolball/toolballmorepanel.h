#pragma once

// The card the menu's More item opens: a grid of up to four action items a
// row and, under a divider, "Adjust", which leads to the customise dialog.

#include "deskbarrules.h"
#include "zordesktopbar.h"
#include "zorshadow.h"

#include <QColor>
#include <QList>
#include <QWidget>

class ToolBallMenu;
class ToolBallMenuItem;
class ZorFlatButton;

class ToolBallMorePanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(int borderRadius READ borderRadius WRITE setBorderRadius)
    Q_PROPERTY(int shadowSize READ shadowSize WRITE setShadowSize)
public:
    ToolBallMorePanel(ToolBallMenu *owner, QWidget *parent = nullptr);
    ~ToolBallMorePanel() override;

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    int borderRadius() const { return m_borderRadius; }
    void setBorderRadius(int radius);
    int shadowSize() const { return m_shadowSize; }
    void setShadowSize(int size);

    void setActions(const QList<ZorDesktopBar::ActionInfo> &actions, const QString &more);
    void updateLayout();
    void updatePixelRatio();
    void showPanel(const QPoint &anchor, const QRect &avoid);
    void hidePanel();
    bool isPanelVisible() const { return m_visible; }
    bool isMouseOver() const { return m_mouseOver; }
    QList<ToolBallMenuItem *> items() const { return m_items; }
    ZorFlatButton *customizeButton() const { return m_button; }

signals:
    void sigActionTriggered(const QString &actionKey, const QString &actionScript);
    void sigCustomizeClicked();
    void sigPanelHidden();
    void sigMouseEnter();
    void sigMouseLeave();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateCustomizeButtonIcon();
    DeskBarRules::MorePanelMetrics metrics() const;

    ToolBallMenu *m_owner;
    QList<ToolBallMenuItem *> m_items;
    ZorFlatButton *m_button = nullptr;
    double m_ratio = 1.0;
    bool m_visible = false;
    bool m_mouseOver = false;
    QColor m_backgroundColor;
    QColor m_borderColor;
    int m_borderRadius = 8;
    int m_shadowSize = 6;
    RoundedRectShadowCache m_shadowCache;
};
