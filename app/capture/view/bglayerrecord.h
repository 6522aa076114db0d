#pragma once

// A capture's frozen desktop as the screenshot history keeps it: per screen
// its rectangle, picture and pixel ratio, and the cursor record. Taken from
// the layer on the GUI thread (the pictures are shared, not copied), turned
// into bytes on any thread, and put back on a layer.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>

#include <optional>

class ScreenShotBgLayer;

struct BgLayerRecord
{
    struct Screen
    {
        QRect rect;
        QImage picture;
        // Missing in a record: the picture keeps its own ratio.
        std::optional<double> devicePixelRatio;
    };

    QList<Screen> screens;
    // The cursor record's bytes; empty without a cursor.
    QByteArray mouse;

    static BgLayerRecord take(const ScreenShotBgLayer *layer);
    // {"screens": one screen record per screen, "mouse": the cursor bytes}.
    QByteArray toBytes() const;
    // Damaged bytes give a record without screens.
    static BgLayerRecord fromBytes(const QByteArray &bytes);
    // The layer shows exactly these screens afterwards: items beyond them
    // lose their picture and hide. The cursor item takes the record, hidden.
    void applyTo(ScreenShotBgLayer *layer) const;
};
