#include "zorplaybackmousetrack.h"

#include "zorlogsanitizer.h"
#include "zormouseeffects.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QPointF kNoPosition(-1, -1);

// A cursor image is a file of the "cursors" folder itself: a name with a
// folder part or "." or ".." could reach any file the user can read.
bool plainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

int buttonCode(const QString &button)
{
    if (button == QLatin1String("right"))
        return 1;
    return button == QLatin1String("middle") ? 2 : 0;
}

} // namespace

ZorPlaybackMouseTrack::ZorPlaybackMouseTrack(const QString &trackDir)
    : ZorPlaybackTrack(QStringLiteral("MouseTrack"), trackDir)
{
    mClickEffect.reset(createClickEffect(30, mClickEffectType));
    mWheelEffect.reset(createWheelEffect(30, mWheelEffectType));
    const QString moves = trackDir + ZorRecordFolder::kMouseMovesFile;
    const QString clicks = trackDir + ZorRecordFolder::kMouseClicksFile;
    const QString cursors = trackDir + ZorRecordFolder::kCursorFile;
    bool loaded = QFileInfo::exists(moves) && QFileInfo::exists(cursors);
    if (loaded && !loadCursors(cursors)) {
        qWarning() << "Failed to load cursor types";
        loaded = false;
    }
    QString error;
    if (loaded && !ZorMouseFiles::readEvents(moves, true, &mMoves, &error)) {
        qWarning() << "Failed to load mouse moves";
        loaded = false;
    }
    if (loaded && QFileInfo::exists(clicks) && !ZorMouseFiles::readEvents(clicks, false, &mClicks, &error))
        mClicks.clear();
    if (!loaded) {
        setErrorString(QStringLiteral("Failed to load mouse track JSON data"));
        qWarning().noquote() << "[ZorPlaybackMouseTrack::ZorPlaybackMouseTrack]" << errorString();
    }
}

ZorPlaybackMouseTrack::~ZorPlaybackMouseTrack() = default;

bool ZorPlaybackMouseTrack::loadCursors(const QString &file)
{
    QVector<ZorCursorDescription> cursors;
    QString error;
    if (!ZorMouseFiles::readCursors(file, &cursors, &error))
        return false;
    const QDir folder(path() + ZorRecordFolder::kCursorImagesDir);
    for (const ZorCursorDescription &cursor : qAsConst(cursors)) {
        const QString imagePath = folder.filePath(cursor.image);
        QPixmap pixmap;
        if (!plainFileName(cursor.image) || !pixmap.load(imagePath)) {
            qWarning().noquote() << "Failed to load cursor image:" << ZorLogSanitizer::SafePathForLog(imagePath);
            continue;
        }
        if (cursor.devicePixelRatio > 0)
            pixmap.setDevicePixelRatio(cursor.devicePixelRatio);
        const double ratio = qMax(cursor.devicePixelRatio, 1.0);
        mCursorPixmaps.insert(cursor.id, pixmap);
        mCursorHotspots.insert(cursor.id, QPoint(qRound(cursor.hotspot.x() / ratio), qRound(cursor.hotspot.y() / ratio)));
    }
    return !mCursorPixmaps.isEmpty();
}

void ZorPlaybackMouseTrack::recomputeTiming()
{
    mEffectFrameRate = qMax(1, qRound(mFps / mEffectSpeed));
    mClickDuration = qMax(1, qRound(0.8 * mEffectFrameRate));
    mWheelTimeout = qMax(1, qRound(0.5 * mEffectFrameRate));
    mPressStepFrames = qMax(1, qRound(0.2 * mEffectFrameRate));
    mClickEffect.reset(createClickEffect(mEffectFrameRate, mClickEffectType));
    mWheelEffect.reset(createWheelEffect(mEffectFrameRate, mWheelEffectType));
}

void ZorPlaybackMouseTrack::setFps(int fps)
{
    if (fps <= 0 || fps == mFps)
        return;
    mFps = fps;
    recomputeTiming();
}

void ZorPlaybackMouseTrack::setEffectSpeed(double speed)
{
    speed = qBound(0.2, speed, 1.8);
    if (qFuzzyCompare(speed, mEffectSpeed))
        return;
    mEffectSpeed = speed;
    recomputeTiming();
}

void ZorPlaybackMouseTrack::setClickEffectType(int kind)
{
    if (kind == mClickEffectType)
        return;
    mClickEffectType = kind;
    mClickEffect.reset(createClickEffect(mEffectFrameRate, kind));
}

void ZorPlaybackMouseTrack::setWheelEffectType(int kind)
{
    if (kind == mWheelEffectType)
        return;
    mWheelEffectType = kind;
    mWheelEffect.reset(createWheelEffect(mEffectFrameRate, kind));
}

void ZorPlaybackMouseTrack::endWheelSequence()
{
    mWheelSequence = false;
    mLastWheelDirection = 0;
    mFramesSinceWheel = 0;
}

void ZorPlaybackMouseTrack::resetEffects()
{
    mActiveEffects.clear();
    mPressActive = mPressing = mReleasing = false;
    mPressScale = 1.0f;
    mPressCounter = 0;
    endWheelSequence();
}

int ZorPlaybackMouseTrack::nextFrame() const
{
    for (const MouseTrackEvent &move : mMoves) {
        if (move.frame > mCurrentFrame)
            return move.frame;
    }
    return -1;
}

bool ZorPlaybackMouseTrack::smoothSegment(int i) const
{
    if (i < 0 || i + 1 >= mMoves.size())
        return false;
    const MouseTrackEvent &a = mMoves[i];
    const MouseTrackEvent &b = mMoves[i + 1];
    const QLatin1String move("move");
    if (a.action != move || b.action != move || a.pos == kNoPosition.toPoint() || b.pos == kNoPosition.toPoint()
        || a.frame >= b.frame || a.cursor != b.cursor)
        return false;
    for (const MouseTrackEvent &click : mClicks) {
        if (click.frame >= a.frame && click.frame <= b.frame)
            return false;
    }
    return true;
}

int ZorPlaybackMouseTrack::mapFrame(int frame) const
{
    if (mFrameIndexes.isEmpty())
        return frame;
    return mFrameIndexes[qBound(0, frame, mFrameIndexes.size() - 1)];
}

void ZorPlaybackMouseTrack::updateCursor(int frame)
{
    const auto after = std::upper_bound(mMoves.cbegin(), mMoves.cend(), frame,
                                        [](int f, const MouseTrackEvent &e) { return f < e.frame; });
    if (after == mMoves.cbegin()) {
        mCursorDrawable = false;
        mCursorVisible = true;
        return;
    }
    const int m = int(after - mMoves.cbegin()) - 1;
    const MouseTrackEvent &sample = mMoves[m];
    QPointF position = sample.pos;
    if (mSmoothTrack && sample.frame < frame && smoothSegment(m)) {
        const MouseTrackEvent &next = mMoves[m + 1];
        const int a = mapFrame(sample.frame);
        const int b = mapFrame(next.frame);
        const int c = mapFrame(frame);
        double t = 0;
        if (a < b)
            t = double(c - a) / (b - a);
        else if (sample.frame < next.frame)
            t = double(frame - sample.frame) / (next.frame - sample.frame);
        t = qBound(0.0, t, 1.0);
        const QPointF p1 = sample.pos;
        const QPointF p2 = next.pos;
        const QPointF p0 = smoothSegment(m - 1) ? QPointF(mMoves[m - 1].pos) : p1;
        const QPointF p3 = smoothSegment(m + 1) ? QPointF(mMoves[m + 2].pos) : p2;
        position = 0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t
                          + (3 * p1 - p0 - 3 * p2 + p3) * t * t * t);
    }
    mCursorPos = position;
    mCursorId = sample.cursor;
    if (sample.action == QLatin1String("hide") || position == kNoPosition) {
        mCursorDrawable = false;
        mCursorVisible = false;
        return;
    }
    mCursorVisible = true;
    const auto pixmap = mCursorPixmaps.constFind(mCursorId);
    if (pixmap == mCursorPixmaps.constEnd()) {
        qWarning() << "Cursor type not found:" << mCursorId;
        mCursorDrawable = false;
        return;
    }
    mCursorPixmap = *pixmap;
    mCursorDrawable = true;
}

void ZorPlaybackMouseTrack::ageEffects()
{
    for (int i = mActiveEffects.size() - 1; i >= 0; --i) {
        MouseEffectItem &item = mActiveEffects[i];
        if (item.held && item.elapsed >= item.holdFrame && item.waitingRelease)
            item.holding = true;
        if (!(item.holding && item.waitingRelease) && item.elapsed < item.animationFrames - 1)
            ++item.elapsed;
        bool remove = false;
        if (!item.held) {
            remove = item.remaining < 2 || item.elapsed >= item.animationFrames;
            --item.remaining;
        } else {
            remove = !item.waitingRelease && item.elapsed >= item.animationFrames - 1;
        }
        if (remove)
            mActiveEffects.removeAt(i);
    }
}

void ZorPlaybackMouseTrack::stepPress()
{
    if (!mPressActive || mClickEffectType != 6)
        return;
    ++mPressCounter;
    if (!mPressing && !mReleasing)
        return;
    const float s = qMin(1.0f, float(mPressCounter) / mPressStepFrames);
    const float start = mPressing ? 1.0f : mPressScale;
    mPressScale = (mPressTarget - start) * (1.0f - std::cos(s * float(M_PI))) * 0.5f + start;
    if (s >= 1.0f) {
        if (mReleasing) {
            mPressActive = mReleasing = false;
            mPressScale = 1.0f;
        } else {
            mPressing = false;
        }
    }
}

bool ZorPlaybackMouseTrack::buttonAllowed(const QString &button) const
{
    if (button == QLatin1String("left"))
        return mButtonMask & 1;
    if (button == QLatin1String("right"))
        return mButtonMask & 2;
    if (button == QLatin1String("middle"))
        return mButtonMask & 4;
    return false;
}

MouseEffectItem ZorPlaybackMouseTrack::clickItem(const MouseTrackEvent &event) const
{
    MouseEffectItem item;
    item.kind = event.button;
    item.pos = event.pos;
    item.remaining = mClickDuration;
    item.animationFrames = mClickEffect ? qMax(1, mClickEffect->frameCount()) : mClickDuration;
    item.holdFrame = mClickEffect ? mClickEffect->holdFrame() : mClickDuration / 2;
    return item;
}

void ZorPlaybackMouseTrack::handleEvents(int frame)
{
    const auto first = std::lower_bound(mClicks.cbegin(), mClicks.cend(), frame,
                                        [](const MouseTrackEvent &e, int f) { return e.frame < f; });
    for (int i = int(first - mClicks.cbegin()); i < mClicks.size() && mClicks[i].frame == frame; ++i) {
        const MouseTrackEvent &event = mClicks[i];
        if (event.action == QLatin1String("click")) {
            if (mClickEffectType == 6 && !mPressActive) {
                mPressActive = mPressing = true;
                mReleasing = false;
                mPressButton = event.button;
                mPressScale = 1.0f;
                mPressTarget = 0.8f;
                mPressCounter = 0;
            }
            const bool heldRunning = std::any_of(mActiveEffects.cbegin(), mActiveEffects.cend(), [&](const MouseEffectItem &e) {
                return e.held && e.kind == event.button;
            });
            if (heldRunning)
                continue;
            MouseEffectItem item = clickItem(event);
            for (int j = i + 1; j < mClicks.size(); ++j) {
                const MouseTrackEvent &release = mClicks[j];
                if (release.action == QLatin1String("release") && release.button == event.button
                    && release.frame > event.frame) {
                    if (release.timestamp > 0 && release.timestamp - event.timestamp > 499)
                        item.held = item.waitingRelease = true;
                    break;
                }
            }
            if (!buttonAllowed(event.button))
                continue;
            if (mSimplifyAnimation) {
                for (int j = mActiveEffects.size() - 1; j >= 0; --j) {
                    if (mActiveEffects[j].kind == event.button)
                        mActiveEffects.removeAt(j);
                }
            }
            mActiveEffects << item;
        } else if (event.action == QLatin1String("release")) {
            if (mPressActive && event.button == mPressButton && mClickEffectType == 6) {
                mPressing = false;
                mReleasing = true;
                mPressTarget = 1.0f;
                mPressCounter = 0;
            }
            auto held = std::find_if(mActiveEffects.begin(), mActiveEffects.end(), [&](const MouseEffectItem &e) {
                return e.held && e.kind == event.button;
            });
            if (held != mActiveEffects.end()) {
                held->waitingRelease = held->holding = false;
                continue;
            }
            bool pressed = false;
            for (int j = 0; j < i; ++j) {
                pressed = pressed || (mClicks[j].action == QLatin1String("click") && mClicks[j].button == event.button
                                      && mClicks[j].frame < event.frame);
            }
            if (!pressed && buttonAllowed(event.button))
                mActiveEffects << clickItem(event);
        } else if (event.action == QLatin1String("wheel")) {
            const int d = (event.delta > 0 ? 1 : -1) * (event.horizontal ? 2 : 1);
            if (mLastWheelDirection != 0 && mLastWheelDirection != d) {
                for (int j = mActiveEffects.size() - 1; j >= 0; --j) {
                    if (mActiveEffects[j].kind == QLatin1String("wheel"))
                        mActiveEffects.removeAt(j);
                }
                mWheelSequence = false;
            }
            const auto running = std::find_if(mActiveEffects.cbegin(), mActiveEffects.cend(), [](const MouseEffectItem &e) {
                return e.kind == QLatin1String("wheel") && e.elapsed < e.animationFrames;
            });
            const bool reuse = running != mActiveEffects.cend() && double(running->elapsed) / running->animationFrames < 0.8;
            if (!reuse) {
                MouseEffectItem item;
                item.kind = QStringLiteral("wheel");
                item.held = true;
                item.delta = event.delta;
                item.horizontal = event.horizontal;
                item.pos = event.pos;
                item.animationFrames = mWheelEffect ? qMax(1, mWheelEffect->frameCount()) : 23;
                if (mWheelEffectsOn) {
                    mActiveEffects << item;
                    mWheelSequence = true;
                }
            }
            mLastWheelDirection = d;
            mFramesSinceWheel = 0;
        }
    }
}

void ZorPlaybackMouseTrack::setCurrentFrame(int frame)
{
    mCurrentFrame = frame;
    mCursorDrawable = false;
    if (frame == 0)
        resetEffects();
    if (mWheelSequence && ++mFramesSinceWheel >= mWheelTimeout)
        endWheelSequence();
    updateCursor(frame);
    ageEffects();
    stepPress();
    handleEvents(frame);
}

void ZorPlaybackMouseTrack::paintItem(QPainter *painter, const MouseEffectItem &item)
{
    double position = 0;
    QPointF centre;
    if (item.held) {
        position = qBound(0, item.elapsed, item.animationFrames - 1);
        centre = mCursorPos;
    } else {
        position = qBound(0, mClickDuration - item.remaining, mClickDuration - 1);
        centre = item.pos;
    }
    const int side = int(mPixelRatio * 64);
    const QRectF square(QPointF(int(centre.x()) - side / 2, int(centre.y()) - side / 2), QSizeF(side, side));
    if (item.kind == QLatin1String("wheel")) {
        if (mWheelEffect && mWheelEffectType != 0)
            mWheelEffect->paint(painter, square, (item.horizontal ? 2 : 0) + (item.delta <= 0 ? 1 : 0), position);
    } else if (mClickEffect && mClickEffectType != 0) {
        mClickEffect->paint(painter, square, buttonCode(item.kind), position);
    }
}

void ZorPlaybackMouseTrack::paint(QPainter *painter)
{
    if (!painter || !mCursorDrawable || !mCursorVisible)
        return;
    const auto paintKind = [&](bool wheel) {
        if (mActiveEffects.isEmpty())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        for (const MouseEffectItem &item : qAsConst(mActiveEffects)) {
            if ((item.kind == QLatin1String("wheel")) == wheel)
                paintItem(painter, item);
        }
        painter->restore();
    };
    paintKind(false);
    if (!mCursorPixmap.isNull()) {
        const QPoint hotspot = mCursorHotspots.value(mCursorId);
        const int size = qMin(mCursorSize, 200);
        double factor = size <= 50 ? 0.5 : size / 100.0;
        if (mPressActive && mClickEffectType == 6 && mPressScale != 1.0f)
            factor *= mPressScale;
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->translate(mCursorPos);
        painter->scale(factor, factor);
        painter->drawPixmap(-hotspot.x(), -hotspot.y(), mCursorPixmap);
        painter->restore();
    }
    paintKind(true);
}
