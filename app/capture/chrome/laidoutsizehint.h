#pragma once

#include <QLayout>
#include <QWidget>

// A widget's size hint once its layout has taken the latest change of its
// rows (shown, hidden, new text or font). The layout runs again only on a
// later event: until then the widget keeps the minimum size of its former
// contents and does not shrink to a smaller size it is given.
inline QSize laidOutSizeHint(QWidget *widget)
{
    if (QLayout *layout = widget->layout())
        layout->activate();
    return widget->sizeHint();
}
