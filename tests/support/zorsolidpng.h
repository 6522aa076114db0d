#pragma once

// A solid RGB PNG of any size, its rows compressed a band at a time: the
// picture itself is never held, so a test can make a 20000 x 20000 file
// (about 1.2 MB) that a careless reader would blow up to gigabytes. It takes
// milliseconds even for that one, so a test server may answer with it while
// a client's time-out runs.

#include <QByteArray>
#include <QRgb>
#include <QSize>
#include <QString>

QByteArray zorSolidPng(const QSize &size, QRgb colour);
bool zorWriteSolidPng(const QString &path, const QSize &size, QRgb colour);
