#pragma once

// Click and wheel effects of the mouse track: each knows its length and
// hold point in timeline frames and paints one moment into a square.

#include <QRectF>

#include <memory>

class QPainter;
class ZorLottie;

class ZorMouseButtonLottie
{
public:
    virtual int holdFrameRaw() const = 0;
    virtual double frameRateRaw() const;
    virtual double frameCountRaw() const;
    virtual ~ZorMouseButtonLottie();
    int holdFrame() const;
    int frameCount() const;
    virtual bool supportsHold() const = 0;
    // button: 0 left, 1 right, 2 middle; position in timeline frames.
    virtual void paint(QPainter *painter, const QRectF &target, int button, double position) = 0;

    int frameRate = 30;

protected:
    ZorMouseButtonLottie() = default;
    explicit ZorMouseButtonLottie(const char *resource);
    void paintPlayer(QPainter *painter, const QRectF &target, double position, double angle);
    static QRectF enlarged(const QRectF &target);

    ZorLottie *mLottie = nullptr;
};

class ZorMouseWheelLottie
{
public:
    virtual double frameRateRaw() const = 0;
    virtual double frameCountRaw() const = 0;
    virtual ~ZorMouseWheelLottie();
    int frameCount() const;
    // direction: 0 up-positive, 1 vertical other, 2 horizontal positive, 3 other.
    virtual void paint(QPainter *painter, const QRectF &target, int direction, double position) = 0;

    int frameRate = 30;
};

// Kinds 0..6 (none, ray, floral, fireworks, stars, ripple, conventional);
// null for any other kind. The caller owns the result.
ZorMouseButtonLottie *createClickEffect(int frameRate, int kind);
// Kinds 0 (none) and 1 (arrow); null for any other kind.
ZorMouseWheelLottie *createWheelEffect(int frameRate, int kind);
