#pragma once

// The program's large windows for the all-window look check, each opened
// through its own class with the data it needs: the capture, pins and their
// menus, the pin group windows, the long shot, the recording frame and the
// playback window with their bars. Each opener returns the window to judge
// and how to take it away again.

#include "actionsbar.h"
#include "capturetestmouse.h"
#include "clipmetadata.h"
#include "cropfloatpanel.h"
#include "keypassmenu.h"
#include "longshotwindow.h"
#include "opentestcapture.h"
#include "pingroupwindows.h"
#include "pinwindowmanager.h"
#include "pinwindow.h"
#include "pinwindowmenu.h"
#include "pinwindowroute.h"
#include "screenplaybackframe.h"
#include "screenrecordframe.h"
#include "screenshotview.h"
#include "shotactioninfo.h"
#include "trigergraphiceditmanage.h"
#include "zorbel.h"
#include "zorplaybackexportdialog.h"
#include "zorplaybacksession.h"
#include "zorplaybacktrackmanager.h"
#include "zorpopupopeners.h"
#include "zortesttime.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace ProgramWindows {

using ZorPopupOpeners::Opened;

// What the capture's chrome reads from the settings, set up once.
inline void prepareCapture()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    Zorbel::instance();
    TrigerGraphicEditManage::initConfig();
    initShotBtnActionInfoConf();
}

// The capture over the whole display with a region selected, as a drag
// leaves it: the selection, its info bar and the actions bar under it.
inline Opened captureWindow(QWidget *host)
{
    prepareCapture();
    // The capture shows the desktop as it was: the host has no part in it.
    host->hide();
    QPointer<ScreenShotWindow> window = openTestCapture();
    CaptureTestMouse::drag(window->shotView()->viewport(), QPoint(300, 200), QPoint(800, 500));
    return Opened{window, [window] {
                      if (window)
                          window->shotView()->exitShot();
                      ZOR_TRY_VERIFY(!window);
                  }};
}

// The pins live with their manager; each row's pins go with it.
inline PinWindowRoute *pinManager()
{
    if (!PinWindowManager::manager())
        PinWindowRoute::registerInstance(new PinWindowManager);
    return PinWindowRoute::instance();
}

inline void closePins() { PinWindowRoute::release(); }

inline QImage pinPicture()
{
    QImage image(320, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(90, 140, 200));
    QPainter painter(&image);
    painter.fillRect(QRect(20, 20, 120, 80), QColor(240, 200, 60));
    painter.fillRect(QRect(180, 100, 120, 80), QColor(60, 160, 90));
    return image;
}

// A pin made from the clipboard's data at a place of the screen.
inline PinWindow *pinFrom(QMimeData *mime, const QPoint &pos)
{
    ClipMetaData meta;
    meta.pastePos = pos;
    meta.devicePixelRatio = 1.0;
    SetClipMetaDataToMimeData(mime, &meta);
    return qobject_cast<PinWindow *>(pinManager()->LoadPinWindowFromMimeData(mime));
}

inline PinWindow *picturePin()
{
    QMimeData mime;
    mime.setImageData(pinPicture());
    return pinFrom(&mime, QPoint(300, 200));
}

inline PinWindow *textPin()
{
    QMimeData mime;
    mime.setText(QStringLiteral("A pinned note\nwith a second line"));
    return pinFrom(&mime, QPoint(300, 200));
}

inline PinWindow *colourPin()
{
    QMimeData mime;
    mime.setText(QStringLiteral("#3388ff"));
    return pinFrom(&mime, QPoint(300, 200));
}

// A pin of two files: the test program and its folder.
inline PinWindow *filePin()
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QCoreApplication::applicationFilePath()),
                  QUrl::fromLocalFile(QCoreApplication::applicationDirPath())});
    return pinFrom(&mime, QPoint(300, 200));
}

inline Opened pinWindow(PinWindow *pin) { return Opened{pin, [] { closePins(); }}; }

// The pin's right-click menu, built as a right click in its middle builds it.
inline Opened pinMenu(PinWindow *pin)
{
    if (!pin)
        return {};
    if (!QTest::qWaitForWindowExposed(pin))
        return {};
    auto *menuPin = qobject_cast<PinWindowMenu *>(pin);
    const QPoint local = pin->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, pin->mapToGlobal(local));
    QPointer<KeyPassMenu> menu = menuPin->createMenu(&event);
    menu->popup(QPoint(200, 120));
    return Opened{menu, [menu] {
                      delete menu.data();
                      closePins();
                  }};
}

inline Opened pinGroupManager(QWidget *)
{
    pinManager();
    PinGroupManageWindow::popup();
    QPointer<PinGroupManageWindow> window = PinGroupManageWindow::current();
    return Opened{window, [window] {
                      delete window.data();
                      closePins();
                  }};
}

// A frame round a desktop rectangle, and the bar it opens beside it.
template <class Frame> Opened frameOrBar(Frame *frame, bool bar)
{
    QPointer<Frame> guard(frame);
    const auto close = [guard] { delete guard.data(); };
    if (!bar)
        return Opened{frame, close};
    if (!QTest::qWaitForWindowExposed(frame))
        return {};
    return Opened{frame->actionsBar, close};
}

inline Opened longShot(bool bar)
{
    auto *window = new LongShotWindow(QRect(360, 160, 480, 360));
    window->show();
    return frameOrBar(window, bar);
}

// The long shot's crop panel, as hovering its button on the bar opens it.
inline Opened longShotCropPanel(QWidget *)
{
    auto *window = new LongShotWindow(QRect(360, 160, 480, 360));
    window->show();
    QPointer<LongShotWindow> guard(window);
    if (!QTest::qWaitForWindowExposed(window) || !window->getCropFloatPanel())
        return Opened{nullptr, [guard] { delete guard.data(); }};
    window->getCropFloatPanel()->onParentHoverEvent(true);
    return Opened{window->getCropFloatPanel(), [guard] { delete guard.data(); }};
}

// The switcher a pin group hot key opens, counting down to the next group.
inline Opened pinGroupSwitcher(QWidget *)
{
    // Held open as while its modifier is down: on its own it applies and
    // closes a second after it opened, before a slow look has ended.
    PinGroupWindow::setModifierReaderForTests([] { return Qt::KeyboardModifiers(Qt::MetaModifier); });
    auto *manager = qobject_cast<PinWindowManager *>(pinManager());
    manager->triggerPinGroupSwitch();
    return Opened{manager->groupSwitchWindow(), [] {
                      PinGroupWindow::setModifierReaderForTests(nullptr);
                      closePins();
                  }};
}

inline Opened recordingFrame(bool bar)
{
    auto *frame = new ScreenRecordFrame(QRect(360, 160, 480, 360));
    frame->show();
    return frameOrBar(frame, bar);
}

// A small real recording, played back at the place it was recorded.
inline ScreenPlaybackFrame *playback(QTemporaryDir &sessions)
{
    static int count = 0;
    const QString folder = sessions.filePath(QString::number(++count));
    ZorPlaybackSession::Layout layout;
    layout.size = QSize(480, 320);
    layout.voice = false;
    if (!ZorPlaybackSession::write(folder, layout))
        return nullptr;
    auto *window = new ScreenPlaybackFrame(folder, QRect(QPoint(360, 160), layout.size), 2);
    window->trackManager()->pause();
    return window;
}

inline Opened playbackWindow(QTemporaryDir &sessions, bool bar)
{
    ScreenPlaybackFrame *window = playback(sessions);
    if (!window)
        return {};
    window->show();
    return frameOrBar(window, bar);
}

// The export's progress over its playback window, exporting a GIF.
inline Opened playbackExport(QTemporaryDir &sessions)
{
    ScreenPlaybackFrame *window = playback(sessions);
    if (!window)
        return {};
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return {};
    ExportParams params;
    params.format = 1;
    params.fps = 10;
    params.outputPath = sessions.filePath(QStringLiteral("clip.gif"));
    params.trackManager = window->trackManager();
    params.showCompletion = true;
    auto *dialog = new ZorPlaybackExportDialog(params, window);
    dialog->show();
    QPointer<ScreenPlaybackFrame> guard(window);
    return Opened{dialog, [guard] { delete guard.data(); }};
}

} // namespace ProgramWindows
