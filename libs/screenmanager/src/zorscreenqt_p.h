#pragma once

#include "zorscreenbackend_p.h"

#include <QList>
#include <QPointer>
#include <QScreen>

#include <memory>

// Fallback back end over Qt's own screens.
class ZorScreenQt : public ZorScreenBackend
{
public:
    explicit ZorScreenQt(QScreen *screen);
    QImage grabWindowImage(int x, int y, int width, int height) override;

    static QList<std::shared_ptr<ZorScreenBackend>> enumScreens();

private:
    QPointer<QScreen> m_screen;
};
