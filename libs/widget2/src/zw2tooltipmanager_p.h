#pragma once

// Owner of the one tooltip window: takes over the application's tooltip
// events once registered, decides when a tooltip shows, stays, refreshes or
// hides, and runs the hide timer. GUI thread only.

#include "zorwidget2_export.h"
#include "zw2tooltip.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

namespace ZorWidget2 {

class ZORWIDGET2_TESTS_EXPORT ZorTooltipManager : public QObject
{
public:
    static constexpr const char *kKeySequenceProperty = "ZorTooltipKeySequence";
    static constexpr const char *kSizeProperty = "ZorTooltipSize";

    static ZorTooltipManager *instance(bool create);

    ~ZorTooltipManager() override;

    void registerApplicationTooltip() { m_applicationTooltips = true; }
    void showText(const QPoint &pos, const QString &text, QWidget *widget, const QRect &region, int msecDisplayTime,
                  const QKeySequence &keySequence);
    void showForWidget(QWidget *widget, const QPoint &pos, bool keyboard);
    void hideText(bool animated);
    void refresh();
    void releaseWindow();
    bool isVisible() const;
    QString text() const;
    bool isAnchorOrAncestor(const QWidget *widget) const;

    ZorTooltip *window() const { return m_window; }
    const QTimer &hideTimer() const { return m_hideTimer; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ZorTooltipManager();
    void disconnectAnchor();
    void onAnimationEnableChanged(bool enabled);

    QPointer<ZorTooltip> m_window;
    QPointer<QWidget> m_anchor;
    QTimer m_hideTimer;
    QRect m_region;
    QMetaObject::Connection m_anchorConnection;
    QMetaObject::Connection m_themeConnection;
    QMetaObject::Connection m_pixelRatioConnection;
    bool m_applicationTooltips = false;
    bool m_keyboardTriggered = false;
    bool m_fromWidgetTooltip = false;
};

// Whether the key badges wrap below the text rather than sitting beside it.
ZORWIDGET2_TESTS_EXPORT bool TooltipBadgesBelow(double idealTextWidth, double keyBlockWidth, double maxWidth,
                                                double scale);

} // namespace ZorWidget2
