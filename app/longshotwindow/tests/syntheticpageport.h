#pragma once

// A scrolling page in place of the desktop: the capture rectangle shows the
// page from its current top, a wheel step moves that top, the clock and the
// mouse are set by the test, and failure reports are counted.

#include "longshotcaptureport.h"

#include <QImage>
#include <QStringList>

#include <algorithm>

class SyntheticPagePort : public LongShotCapturePort
{
public:
    struct State
    {
        QImage page;
        int top = 0;
        bool vertical = true;
        int pixelsPerStep = 4; // one wheel point moves the page this far
        QPoint cursor = QPoint(-1000, -1000);
        qint64 now = 1000000;
        bool available = true;
        bool nullGrabs = false;
        QImage fixedFrame; // when set, every grab returns it
        QList<int> steps;
        QList<QRect> grabs; // every rectangle grabbed, in order
        QStringList reports;
    };

    explicit SyntheticPagePort(State *state) : s(state) {}

    bool captureAvailable() const override { return s->available; }
    QImage grab(const QRect &rect) override
    {
        s->grabs.append(rect);
        if (s->nullGrabs)
            return QImage();
        if (!s->fixedFrame.isNull())
            return s->fixedFrame;
        const int along = s->vertical ? rect.height() : rect.width();
        const int length = s->vertical ? s->page.height() : s->page.width();
        const int top = std::clamp(s->top, 0, std::max(0, length - along));
        return s->vertical ? s->page.copy(0, top, rect.width(), rect.height())
                           : s->page.copy(top, 0, rect.width(), rect.height());
    }
    void scroll(bool, int step) override
    {
        s->steps.append(step);
        s->top += step * s->pixelsPerStep;
    }
    QPoint cursorPos() const override { return s->cursor; }
    qint64 nowMs() const override { return s->now; }
    void reportFailure(const QString &reason, const QString &action) override
    {
        s->reports.append(reason + QLatin1Char('/') + action);
    }

private:
    State *s;
};
