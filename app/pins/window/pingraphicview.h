#pragma once

// The view that shows a pin's content: a canvas view that leaves the
// context menu to the pin window.

#include "trigergraphicview.h"

class PinGraphicView : public TrigerGraphicView
{
    Q_OBJECT
public:
    explicit PinGraphicView(QWidget *parent);
};
