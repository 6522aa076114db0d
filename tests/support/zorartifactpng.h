#pragma once

// Writes a test's picture (a screen grab, a window's render) as a PNG for
// ZORBEL_TEST_ARTIFACTS, several times faster than QImage::save: one row
// filter (each row against the row above) and light compression instead of
// trying every filter on every row. Tests saving a full screen each row
// spent a fifth of their time in Qt's PNG writer.
//
// Contract:
// - The file holds exactly the picture's pixels: RGB when the image has no
//   alpha channel, RGBA (not premultiplied) when it has; any QImage format,
//   converted first. Read back, it equals the image converted to RGB32 or
//   ARGB32.
// - A null image or a file that cannot be opened gives false; a write that
//   fails leaves no half file behind.
//
// Callers: saveArtifact of zorpatterndesk_x11.h (the device pixel, long
// screenshot, frozen desktop and hot key repeat tests), the window look
// test. tests/harness/test_zorartifactpng.cpp tests it.

#include <QImage>
#include <QString>

bool zorSaveArtifactPng(const QImage &image, const QString &path);
