#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// What every screen back end provides: a description and a guarded grab.
class ZorScreenBackend
{
public:
    virtual ~ZorScreenBackend() = default;
    virtual QImage grabWindowImage(int x, int y, int width, int height) = 0;

    QString name;
    QString adapterName;
    QRect geometry;
    QRect availableGeometry;
    bool isPrimary = false;
};
