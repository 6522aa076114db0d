#include "zormouseeffects.h"

#include "zorlazylibrary.h"
#include "zorlottie.h"
#include "zormissinglibrary.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPainter>

// Registering again is harmless; the effects load from this tree.
static void registerResources()
{
    Q_INIT_RESOURCE(zorscreenrecord);
}

// The animation library is loaded with the first animated effect
// (libs/lottie/CMakeLists.txt).
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(ZorLottie);

namespace {

// Without it an animated effect is drawn as none; each recording asks for
// its effects, and the user hears of it once.
bool animationsLoaded()
{
    return ZorMissingLibrary::ensureOnce({&ZOR_LAZY_LIBRARY(ZorLottie)},
                                         QCoreApplication::translate("ZorMouseEffects", "Animating clicks and scrolls"),
                                         QStringLiteral("Zorbel's animation library"));
}

// A click effect played from one animation of the resource tree.
class PlayerClick : public ZorMouseButtonLottie
{
public:
    PlayerClick(const char *resource, int hold, bool holds, bool enlarge, bool angled)
        : ZorMouseButtonLottie(resource)
        , mHold(hold)
        , mHolds(holds)
        , mEnlarge(enlarge)
        , mAngled(angled)
    {
    }
    int holdFrameRaw() const override { return mHold; }
    bool supportsHold() const override { return mHolds; }
    void paint(QPainter *painter, const QRectF &target, int button, double position) override
    {
        double angle = 0;
        if (mAngled)
            angle = button == 0 ? -50 : button == 1 ? 50 : 0;
        paintPlayer(painter, mEnlarge ? enlarged(target) : target, position, angle);
    }

private:
    int mHold;
    bool mHolds;
    bool mEnlarge;
    bool mAngled;
};

// Effects without a player: nothing to draw (the conventional click shrinks
// the cursor in the mouse track instead).
class SilentClick : public ZorMouseButtonLottie
{
public:
    SilentClick(int hold, double rate, double count, bool holds)
        : mHold(hold)
        , mRate(rate)
        , mCount(count)
        , mHolds(holds)
    {
    }
    int holdFrameRaw() const override { return mHold; }
    double frameRateRaw() const override { return mRate; }
    double frameCountRaw() const override { return mCount; }
    bool supportsHold() const override { return mHolds; }
    void paint(QPainter *, const QRectF &, int, double) override {}

private:
    int mHold;
    double mRate;
    double mCount;
    bool mHolds;
};

class WheelNone : public ZorMouseWheelLottie
{
public:
    double frameRateRaw() const override { return 30; }
    double frameCountRaw() const override { return 0; }
    void paint(QPainter *, const QRectF &, int, double) override {}
};

class WheelArrow : public ZorMouseWheelLottie
{
public:
    WheelArrow()
        : mLottie(new ZorLottie(QStringLiteral(":/ZorScreenRecord/wheel_arrow.json")))
    {
    }
    double frameRateRaw() const override { return mLottie->frameRate(); }
    double frameCountRaw() const override { return double(mLottie->totalFrame()); }
    void paint(QPainter *painter, const QRectF &target, int direction, double position) override
    {
        static const double angles[] = {180, 0, 90, -90};
        const double angle = direction >= 0 && direction < 4 ? angles[direction] : 0;
        mLottie->paint(painter, float(frameRateRaw() * position / frameRate), target, angle);
    }

private:
    std::unique_ptr<ZorLottie> mLottie;
};

} // namespace

ZorMouseButtonLottie::ZorMouseButtonLottie(const char *resource)
    : mLottie(new ZorLottie(QString::fromLatin1(resource)))
{
}

ZorMouseButtonLottie::~ZorMouseButtonLottie()
{
    delete mLottie;
}

double ZorMouseButtonLottie::frameRateRaw() const
{
    if (!mLottie) {
        qCritical() << "ZorMouseButtonLottie::frameRateRaw: mLottie is nullptr!";
        return 30;
    }
    return mLottie->frameRate();
}

double ZorMouseButtonLottie::frameCountRaw() const
{
    if (!mLottie) {
        qCritical() << "ZorMouseButtonLottie::frameCountRaw: mLottie is nullptr!";
        return 0;
    }
    return double(mLottie->totalFrame());
}

int ZorMouseButtonLottie::holdFrame() const
{
    return int(holdFrameRaw() * frameRate / frameRateRaw());
}

int ZorMouseButtonLottie::frameCount() const
{
    return qRound(frameRate * frameCountRaw() / frameRateRaw());
}

QRectF ZorMouseButtonLottie::enlarged(const QRectF &target)
{
    const QSizeF size = target.size() * 1.3;
    const QPointF topLeft = target.topLeft() + QPointF(target.width() / 2, target.height() / 2)
                            - QPointF(size.width() / 2, size.height() / 2);
    return QRectF(topLeft, size);
}

void ZorMouseButtonLottie::paintPlayer(QPainter *painter, const QRectF &target, double position, double angle)
{
    if (mLottie)
        mLottie->paint(painter, float(frameRateRaw() * position / frameRate), target, angle);
}

ZorMouseWheelLottie::~ZorMouseWheelLottie() = default;

int ZorMouseWheelLottie::frameCount() const
{
    return qRound(frameRate * frameCountRaw() / frameRateRaw());
}

ZorMouseButtonLottie *createClickEffect(int frameRate, int kind)
{
    registerResources();
    ZorMouseButtonLottie *effect = nullptr;
    if (kind >= 1 && kind <= 5 && !animationsLoaded())
        kind = 0;
    switch (kind) {
    case 0:
        effect = new SilentClick(0, 30, 0, false);
        break;
    case 1:
        effect = new PlayerClick(":/ZorScreenRecord/click_ray.json", 9, true, false, true);
        break;
    case 2:
        effect = new PlayerClick(":/ZorScreenRecord/click_floral.json", 1, false, true, false);
        break;
    case 3:
        effect = new PlayerClick(":/ZorScreenRecord/click_fireworks.json", 12, true, true, false);
        break;
    case 4:
        effect = new PlayerClick(":/ZorScreenRecord/click_starts.json", 9, true, true, false);
        break;
    case 5:
        effect = new PlayerClick(":/ZorScreenRecord/click_ripple.json", 12, true, false, false);
        break;
    case 6:
        effect = new SilentClick(4, 30, 12, true);
        break;
    default:
        return nullptr;
    }
    effect->frameRate = frameRate;
    return effect;
}

ZorMouseWheelLottie *createWheelEffect(int frameRate, int kind)
{
    registerResources();
    ZorMouseWheelLottie *effect = nullptr;
    if (kind == 1 && !animationsLoaded())
        kind = 0;
    if (kind == 0)
        effect = new WheelNone;
    else if (kind == 1)
        effect = new WheelArrow;
    else
        return nullptr;
    effect->frameRate = frameRate;
    return effect;
}
