#pragma once

// The option object of one tool on one actions bar: it fills a layer of the
// bar with the tool's controls and writes their changes into the tool's
// settings record. The session owns one per current tool.

#include <QObject>

class ActionsBar;
class QColor;
class QCursor;
class ZorColorPalette;

class EditActions : public QObject
{
    Q_OBJECT
public:
    explicit EditActions(QObject *parent = nullptr);

    virtual void loadConfig() = 0;
    // Shown over the canvas before drawing starts; null for the plain cursor.
    virtual QCursor *getPreEditCursor();
    // A colour picked from the screen becomes the palette's main colour;
    // false when the tool has no palette.
    virtual bool applyPickedColor(const QColor &color);
    virtual void setActionsBar(ActionsBar *bar, int layer) = 0;

    void setPrimaryColorPalette(ZorColorPalette *palette) { mPrimaryColorPalette = palette; }
    ZorColorPalette *primaryColorPalette() const { return mPrimaryColorPalette; }

Q_SIGNALS:
    void sigConfigUpdated();

protected:
    // Belongs to the bar layer, which dies with the tool.
    ZorColorPalette *mPrimaryColorPalette = nullptr;
};
