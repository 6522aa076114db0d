#include "zorplaybackcountdowntrack.h"

#include <QFontMetrics>
#include <QPainter>

ZorPlaybackCountdownTrack::ZorPlaybackCountdownTrack(const QString &sessionDir)
    : ZorPlaybackTrack(QStringLiteral("CountdownTrack"), sessionDir)
{
}

void ZorPlaybackCountdownTrack::setRange(int start, int end)
{
    mRangeActive = true;
    mRangeStart = start;
    mRangeEnd = end;
}

void ZorPlaybackCountdownTrack::clearRange()
{
    mRangeActive = false;
    mRangeStart = 0;
    mRangeEnd = 0;
}

void ZorPlaybackCountdownTrack::setFontPixelSize(int size)
{
    if (size > 0)
        mFontPixelSize = size;
}

QString ZorPlaybackCountdownTrack::formatSeconds(qint64 t)
{
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (t < 3600)
        return two((t % 3600) / 60) + QLatin1Char(':') + two(t % 60);
    return two(t / 3600) + QLatin1Char(':') + two((t % 3600) / 60) + QLatin1Char(':') + two(t % 60);
}

int ZorPlaybackCountdownTrack::rangePosition() const
{
    const int bounded = qMin(mRangeEnd, mCurrentFrame);
    return mRangeStart >= bounded ? mRangeStart : bounded;
}

QString ZorPlaybackCountdownTrack::timeText() const
{
    if (mFrameTotal == 0 || mFps == 0)
        return QString();
    const double rate = mFps * mSpeed;
    qint64 played = 0;
    qint64 total = 0;
    if (mRangeActive) {
        played = qint64(qMax(0, rangePosition() - mRangeStart) / rate);
        total = qint64((mRangeEnd - mRangeStart) / rate);
    } else {
        played = qint64(qMax(0, mCurrentFrame) / rate);
        total = qint64(mFrameTotal / rate);
    }
    return QStringLiteral("%1/%2").arg(formatSeconds(played), formatSeconds(total));
}

double ZorPlaybackCountdownTrack::barRatio() const
{
    double ratio = 0.0;
    if (mRangeActive) {
        if (mRangeStart < mRangeEnd)
            ratio = double(rangePosition() - mRangeStart) / (mRangeEnd - mRangeStart);
    } else if (mFrameTotal != 0) {
        ratio = double(mCurrentFrame) / mFrameTotal;
    }
    return qBound(0.0, ratio, 1.0);
}

void ZorPlaybackCountdownTrack::paint(QPainter *painter)
{
    if (!mVisible || !painter)
        return;
    if (mDisplayMode == 0)
        paintTime(painter);
    else if (mDisplayMode == 1)
        paintBar(painter);
}

void ZorPlaybackCountdownTrack::paintTime(QPainter *painter)
{
    const QString text = timeText();
    if (text.isEmpty())
        return;
    painter->save();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(qMax(1, qRound(mFontPixelSize * mScale)));
    font.setWeight(75);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const int tw = metrics.horizontalAdvance(text);
    const int th = metrics.height();
    const int w = mAreaRect.right() - mAreaRect.left();
    const int h = mAreaRect.bottom() - mAreaRect.top();
    const QRect box(w - tw - 15, h - th - 7, tw + 16, th + 8);
    const double radius = (mRangeActive ? 4 : 6) * mScale;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(mBackground);
    painter->drawRoundedRect(box, radius, radius);
    painter->setPen(mForeground);
    painter->drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter->restore();
}

void ZorPlaybackCountdownTrack::paintBar(QPainter *painter)
{
    if (mFrameTotal == 0)
        return;
    const double ratio = barRatio();
    painter->save();
    const int w = mAreaRect.right() - mAreaRect.left();
    const int h = mAreaRect.bottom() - mAreaRect.top();
    const int top = h - mBarHeight + 1;
    painter->fillRect(QRect(QPoint(0, top), QPoint(w, h)), mBackground);
    if (ratio > 0)
        painter->fillRect(QRect(QPoint(0, top), QPoint(int((w + 1) * ratio) - 1, h)), mForeground);
    painter->restore();
}
