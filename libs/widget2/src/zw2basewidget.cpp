#include "zw2basewidget.h"

#include "zw2basewindow.h"
#include "zw2themecontrol.h"
#include "zorpixelratio.h"

namespace ZorWidget2 {

BaseWidget::BaseWidget(QWidget *parent)
    : QWidget(parent)
{
    ThemeControl *control = ThemeControl::instance();
    setFont(control->currentFont());
    connect(control, &ThemeControl::sigThemeChanged, this, [this] {
        onThemeChanged();
        update();
    });
    connect(control, &ThemeControl::sigFontChanged, this, &QWidget::setFont);
}

double BaseWidget::PixelRatio() const
{
    for (QObject *o = const_cast<BaseWidget *>(this); o; o = o->parent()) {
        if (auto *window = qobject_cast<BaseWindow *>(o))
            return window->PixelRatio();
    }
    const double screenRatio = screen() ? getPixelRatio(this) : 1.0;
    return screenRatio * ThemeControl::instance()->uiScaleFactor();
}

const SemanticTheme &BaseWidget::ColorTheme() const
{
    return ThemeControl::instance()->colorTheme(this);
}

bool BaseWidget::AnimationEnable() const
{
    return ThemeControl::instance()->animationEnable();
}

void BaseWidget::refreshTheme()
{
    onThemeChanged();
    update();
}

void BaseWidget::refreshPixelRatioMetrics()
{
    onPixelRatioChanged();
    updateGeometry();
    update();
}

void BaseWidget::refreshTheme(QWidget *widget)
{
    if (!widget)
        return;
    if (auto *base = qobject_cast<BaseWidget *>(widget))
        base->onThemeChanged();
    widget->update();
    const QList<QWidget *> children = widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (!qobject_cast<BaseWindow *>(child))
            refreshTheme(child);
    }
}

void BaseWidget::refreshPixelRatioMetrics(QWidget *widget)
{
    if (!widget)
        return;
    if (auto *base = qobject_cast<BaseWidget *>(widget))
        base->refreshPixelRatioMetrics();
    const QList<BaseWidget *> descendants = widget->findChildren<BaseWidget *>();
    for (BaseWidget *child : descendants)
        child->refreshPixelRatioMetrics();
}

} // namespace ZorWidget2
