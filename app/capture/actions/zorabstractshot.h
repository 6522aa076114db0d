#pragma once

// The root of every screenshot and its finishing actions.
//
// A capture (the interactive ScreenShotView, the interface-less
// ScreenShotDirect) derives from ZorAbstractShot and supplies the captured
// image, its outline, its rectangle and the file-name variables; this class
// turns them into the actions that end a capture: copy, pin, save, quick
// save, with the optional shadow or border, the automatic save, the clipboard
// metadata and the "ShotAction" usage event.
//
// For a derived capture:
// - implement the four pure operations; override getClipMetaData (calling
//   this one first) to add the window title and process name;
// - override runAction for the actions that need the capture's own interface
//   (edit, long screenshot, recording, text recognition, close), pass the
//   rest here, then call trackAction with "Normal", "Quick" or "Direct";
// - sharing (AirDrop), which this platform lacks, only logs that it is
//   unavailable and leaves the capture open; image edit (17) is the view's
//   own action and does nothing here;
// - exitShot closes the capture; every action that ends the capture calls it,
//   actions that fail leave the capture open by not calling it;
// - a capture that is also a QObject may be deleted by events processed
//   inside copy and pin: they notice it and stop touching it.
//
// Not a QObject; GUI thread only.

#include "clipmetadata.h"
#include "zorpathformat.h"

#include <QMap>
#include <QPainterPath>
#include <QPixmap>
#include <QRect>
#include <QString>

class QObject;
class QWidget;

class ZorAbstractShot
{
public:
    // Bits of the automatic save's "saveTypes": which action may trigger it.
    enum SaveType {
        SaveTypeCopy = 1,
        SaveTypePin = 2,
        SaveTypeOcr = 4,
        SaveTypeTranslate = 8,
        SaveTypeSave = 16,
        SaveTypeLongShot = 32,
        SaveTypeScreenshot = 64,
    };

    ZorAbstractShot();
    virtual ~ZorAbstractShot();
    ZorAbstractShot(const ZorAbstractShot &) = delete;
    ZorAbstractShot &operator=(const ZorAbstractShot &) = delete;

    // The captured image (every caller here passes true).
    virtual QPixmap getRawPixmap(bool saveHistory) = 0;
    // Outline of the captured area, desktop coordinates.
    virtual QPainterPath getShotPath() = 0;
    // The capture rectangle, desktop coordinates.
    virtual QRect getScreenCutRect() = 0;
    // The same rectangle as the X server's device pixels.
    virtual QRect getScreenCutDeviceRect();
    // A file-name variable; ok (when given) says whether the name is known.
    virtual QString getPathVar(QString name, bool *ok) = 0;
    // Paste position, corner radius, pixel ratio and border of the image.
    virtual ClipMetaData getClipMetaData(const QPixmap &image);
    virtual bool isPostImageProcessAllowed() const { return true; }
    virtual QMap<QString, QString> genPathMap() { return {}; }
    // The finishing action of a ShotAction value.
    virtual void runAction(int action);
    virtual void exitShot() {}
    virtual void refreshPreview(bool) {}

    // Before the screens are grabbed: a fresh screen list, no corner
    // notification in the picture.
    static void runBeforeCapture();
    static void runAfterCapture();

    // The image every action outputs: the raw image, with the shadow or
    // border when post-processing is on.
    QPixmap getExportPixmap(bool saveHistory);
    // At most once per capture, and only for the "saveTypes" bits.
    void tryAutoSave(const QPixmap &image, int saveType);
    // The "ShotAction" usage event (nothing for Edit and NoAction).
    void trackAction(int action, const QString &runFrom);
    ZorPathVarFunc pathVarFunc();
    bool autoSaved() const { return m_autoSaved; }

    void copyImage();
    // The text of the top-most, then left-most code to the clipboard; ends
    // the capture either way.
    void copyQRCodeText();
    // Hands the image and its "ZorbelData" to the pin manager
    // (PinWindowRoute); the pin made, or null.
    QWidget *pinToScreen();
    // An empty template asks for the file; otherwise a quick save.
    void saveImage(const QString &pathTemplate);
    // The table recognition window on the image; ends the capture.
    void pinImageAndOcrTable();
    // By the translation mode: a pin with the translation over it, or the
    // translation window on the image; ends the capture.
    void pinImageAndTranslate();
    void latexRecognition();
    // The print dialog on the image; ends the capture once printed, keeps it
    // open when the dialog was cancelled or the page failed.
    void print();
    // Ends the capture and hands its rectangle as "windowRoi" data to the
    // pin manager; the pin made, or null (the manager knows no live
    // window-region pins, so none is made).
    QWidget *winRoi();

private:
    class Guard;
    void reportUnavailable(int action, const char *name);
    void dialogSave(const QPixmap &image);

    bool m_autoSaved = false;
};
