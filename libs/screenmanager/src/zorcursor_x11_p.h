#pragma once

#include "zorcursorpixmap.h"

// The cursor read through XFixes, with the SHA-256 of its pixels.
class ZorCursorX11 : public ZorCursorPixmap
{
public:
    QString cursorHash() const override { return imageHash; }
    static QSharedPointer<ZorCursorPixmap> capture();

    QString imageHash;
};
