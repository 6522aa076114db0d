#pragma once

// A capture window's first frame paints every pixel of its backing store, a
// screen's worth of memory none of whose pages is mapped yet: faulted in
// page by page while the frame is painted, they cost the first capture of a
// run (and the first after a quiet minute) several milliseconds on the way
// to the screen. Mapped in one call on a thread of their own while the
// screen is grabbed, they cost the capture nothing. Nothing is mapped before
// a capture starts, so nothing more is held at rest.
// Callers: ScreenShotWindow::mapPagesAhead (the kept window and its spare
// auxiliary windows, from ScreenShotCapturePort::runBeforeCapture).

class QWidget;

// Sizes the backing store of `window` (a native top-level) to the window,
// as its first paint would, and maps the store's pages writable on a thread
// of its own; returns at once. Nothing once the store has the window's size
// (painted or mapped before), where the store is not an image in this
// process's memory, or where the kernel cannot.
void mapBackingStorePagesAhead(QWidget *window);
