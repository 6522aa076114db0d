#pragma once

// The pin manager as the commands and the finishing actions see it: the
// ordered list of open pins, pin creation from mime data and the all-pins
// operations. The pin manager registers itself with registerInstance(); until
// then no pin is open and creating one logs a warning and makes nothing.

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPoint>

#include <functional>

class QMimeData;
class QWidget;

class PinWindowRoute : public QObject
{
    Q_OBJECT
public:
    // The registered manager, or the stand-in without pins.
    static PinWindowRoute *instance();
    // Takes ownership; replaces (and deletes) the one before.
    static void registerInstance(PinWindowRoute *route);
    // Deletes the manager; the next instance() is the stand-in again.
    static void release();

    ~PinWindowRoute() override;

    // Open pins in the manager's order.
    virtual QList<QWidget *> pinWindowList() const;
    // A new (or revived) pin for the data; null when none was made. The caller
    // keeps the data. `ok` may be null; it is also set when the pin comes
    // later (a picture file read in the background, a download).
    virtual QWidget *LoadPinWindowFromMimeData(const QMimeData *data, bool *ok = nullptr);
    // The same for a caller that places or uses the new pin: `made` is called
    // with it once it exists, at once or, for a picture file read in the
    // background, later; never when no pin is made (`made` may be empty).
    // The answer is `ok`.
    using PinMade = std::function<void(QWidget *pin)>;
    virtual bool LoadPinWindowFromMimeDataThen(const QMimeData *data, PinMade made);
    // The visible pin whose geometry contains the global point.
    virtual QWidget *findPinWindowUnderPoint(const QPoint &globalPos) const;
    // Start-up: brings back the pins that were on screen at the last quit.
    virtual void initPinWindow();
    virtual bool restoreLastClosed();
    // Activates the frontmost visible pin; false: only pins that stay on top.
    virtual void focusTopmostVisiblePin(bool anyPin);
    virtual void closeAllPinWindow();
    // Deletes every closed pin's row and files.
    virtual void removeAllHistoryPinWindowRecord();
    // Destroys every open pin and deletes every on-screen row and its files.
    virtual void removeAllPinWindowOnScreen();
    virtual void hideAllPinWindow(bool hide, const QList<QWidget *> &except);
    virtual bool isHideAllPinWindow() const;
    virtual void triggerPinGroupSwitch();
    // The multi-selected pins, in selection order.
    virtual QList<QWidget *> selectedWindows() const;

    // Operations on one pin of the list.
    virtual bool getMousePenetration(QWidget *pin) const;
    virtual void setMousePenetration(QWidget *pin, bool on);
    // 0 normal, 1 thumbnail.
    virtual int displayMode(QWidget *pin) const;
    virtual void setDisplayMode(QWidget *pin, int mode, const QPoint &anchor);
    // The pin's content at its source size with its annotations, as a save
    // writes it; null for a pin without a picture.
    virtual QPixmap getExportPixmap(QWidget *pin) const;
    // Closes the pin and removes its row and files.
    virtual void destoryPinNoConfirm(QWidget *pin);
    // Lays the translation over the pinned image.
    virtual void translate(QWidget *pin, bool on);

protected:
    PinWindowRoute() = default;

private:
    bool m_creationWarned = false;
};
