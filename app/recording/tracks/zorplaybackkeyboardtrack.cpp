#include "zorplaybackkeyboardtrack.h"

#include "zorrecordfolder.h"

#include <QDebug>
#include <QFontMetrics>
#include <QKeySequence>
#include <QPainter>

namespace {

bool isCharacter(int key)
{
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
}

Qt::KeyboardModifier modifierOf(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
        return Qt::MetaModifier;
    default:
        return Qt::NoModifier;
    }
}

QString keyName(int key)
{
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

QString modifierText(Qt::KeyboardModifiers flags)
{
    QString text;
    if (flags & Qt::ShiftModifier)
        text += QLatin1String("Shift+");
    if (flags & Qt::ControlModifier)
        text += QLatin1String("Ctrl+");
    if (flags & Qt::AltModifier)
        text += QLatin1String("Alt+");
    if (flags & Qt::MetaModifier)
        text += QLatin1String("Meta+");
    return text;
}

} // namespace

ZorPlaybackKeyboardTrack::ZorPlaybackKeyboardTrack(const QString &trackDir, int timelineFrames, QObject *,
                                                   double scale)
    : ZorPlaybackTrack(QStringLiteral("Keyboard"), trackDir)
    , mTimelineFrames(timelineFrames)
    , mScale(scale)
{
    // The recorder's own reader: it also takes a file cut off with its recording.
    ZorKeyMeta meta;
    QString error;
    if (!ZorKeyMeta::read(trackDir + ZorRecordFolder::kKeyMetaFile, &meta, &error)) {
        setErrorString(QStringLiteral("ZorPlaybackKeyboardTrack meta file error: ") + error);
        qCritical().noquote() << errorString();
        return;
    }
    mHeaderFps = meta.fps;
    mAreaWidth = meta.areaWidth;
    mAreaHeight = meta.areaHeight;
    if (meta.records.isEmpty())
        return;
    // Every time of the overlay divides by the file's rate.
    if (mHeaderFps <= 0) {
        setErrorString(QStringLiteral("ZorPlaybackKeyboardTrack meta file frame rate error: ") + trackDir);
        qCritical().noquote() << errorString();
        return;
    }
    mRecords.reserve(meta.records.size());
    for (const ZorKeyRecord &record : qAsConst(meta.records))
        mRecords.append({record.key, record.pressed, record.frame});
    buildEntries();
}

void ZorPlaybackKeyboardTrack::trim(KeyEntry &entry) const
{
    while (entry.history.size() >= qMax(1, mStyle.maxHistoryCount))
        entry.history.removeFirst();
}

void ZorPlaybackKeyboardTrack::push(KeyEntry &entry, const KeyItem &item) const
{
    KeyItem &current = entry.current;
    if (current.kind == 0 || current.kind == 4) {
        current = item;
    } else if (current.kind == item.kind && current.text == item.text) {
        current.time = item.time;
        current.count += item.count;
    } else {
        entry.history << current;
        current = item;
    }
    trim(entry);
}

void ZorPlaybackKeyboardTrack::buildEntries()
{
    mEntries.clear();
    Qt::KeyboardModifiers modifiers;
    bool display = true;
    int cursor = 0;
    KeyEntry previous;
    const qint64 keep = qint64(mStyle.keepTime) * 1000;
    for (int f = 0; f < mTimelineFrames; ++f) {
        while (cursor < mRecords.size() && mRecords[cursor].frame < f) {
            const Record &r = mRecords[cursor++];
            if (r.key == 0)
                display = r.pressed;
            else if (modifierOf(r.key) != Qt::NoModifier)
                modifiers.setFlag(modifierOf(r.key), r.pressed);
        }
        if (cursor >= mRecords.size() && mEntries.isEmpty())
            return;
        const int now = int(qint64(f) * 1000 / mHeaderFps);
        // Each frame starts from the state the previous frame ended in,
        // also when that state showed nothing: a cleared bubble stays gone.
        KeyEntry entry;
        if (!mEntries.isEmpty() && (previous.current.kind == 0 || now <= keep + previous.current.time)) {
            entry.current = previous.current;
            entry.history = previous.history;
        }
        while (cursor < mRecords.size() && mRecords[cursor].frame == f) {
            const Record &r = mRecords[cursor++];
            if (r.key == 0) {
                display = r.pressed;
                continue;
            }
            const Qt::KeyboardModifier modifier = modifierOf(r.key);
            if (modifier != Qt::NoModifier)
                modifiers.setFlag(modifier, r.pressed);
            if (!display)
                continue;
            KeyItem &current = entry.current;
            if (!r.pressed) {
                if (current.kind != 0)
                    current.time = now;
                if (modifier != Qt::NoModifier && current.kind == 4 && modifiers == Qt::NoModifier)
                    current = KeyItem{QString(), 0, current.time, 1};
                continue;
            }
            if (isCharacter(r.key) && current.kind == 1 && modifiers == Qt::NoModifier) {
                if (current.text.size() >= mStyle.maxContinueChar) {
                    entry.history << current;
                    current.text.clear();
                    current.count = 1;
                    trim(entry);
                }
                current.text += keyName(r.key);
                current.kind = 1;
                current.time = now;
            } else if (modifier != Qt::NoModifier) {
                QString text = modifierText(modifiers);
                text.chop(1);
                push(entry, KeyItem{text, 4, now, 1});
            } else if (current.kind == 4) {
                current.text = modifierText(modifiers) + keyName(r.key);
                current.kind = 8;
                current.time = now;
            } else if (modifiers == Qt::NoModifier) {
                push(entry, KeyItem{keyName(r.key), isCharacter(r.key) ? 1 : 2, now, 1});
            } else {
                push(entry, KeyItem{modifierText(modifiers) + keyName(r.key), 8, now, 1});
            }
        }
        trim(entry);
        for (int i = entry.history.size() - 1; i >= 0; --i) {
            if (keep + entry.history[i].time < now)
                entry.history.removeAt(i);
        }
        if (entry.current.kind != 0 && keep + entry.current.time < now)
            entry.current = KeyItem{QString(), 0, entry.current.time, 1};
        entry.frame = f;
        previous = entry;
        if (entry.current.kind != 0 || !entry.history.isEmpty())
            mEntries << entry;
    }
}

void ZorPlaybackKeyboardTrack::applyStyle(const KeyboardStyle &style)
{
    const bool rebuild = style.keepTime != mStyle.keepTime || style.maxHistoryCount != mStyle.maxHistoryCount
        || style.maxContinueChar != mStyle.maxContinueChar || style.kindMask != mStyle.kindMask;
    mStyle = style;
    if (rebuild && !mRecords.isEmpty())
        buildEntries();
}

void ZorPlaybackKeyboardTrack::resetOverlay()
{
    mCurrentEntry = -1;
    mBubblePixmap = QPixmap();
}

const KeyEntry *ZorPlaybackKeyboardTrack::currentEntry() const
{
    return mCurrentEntry >= 0 ? &mEntries[mCurrentEntry] : nullptr;
}

void ZorPlaybackKeyboardTrack::setCurrentFrame(int frame)
{
    mCurrentEntry = -1;
    if (mEntries.isEmpty() || frame == 0) {
        mBubblePixmap = QPixmap();
        return;
    }
    int found = -1;
    for (int i = 0; i < mEntries.size() && mEntries[i].frame <= frame; ++i)
        found = i;
    if (found >= 0 && mEntries[found].frame == frame)
        mCurrentEntry = found;
}

int ZorPlaybackKeyboardTrack::nextFrame() const
{
    if (mCurrentEntry < 0 || mCurrentEntry + 1 >= mEntries.size())
        return -1;
    return mEntries[mCurrentEntry + 1].frame;
}

void ZorPlaybackKeyboardTrack::paint(QPainter *painter)
{
    const KeyEntry *entry = currentEntry();
    if (!painter || !entry || (entry->current.kind == 0 && entry->history.isEmpty()))
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    int y = 0;
    if (entry->current.kind & mStyle.kindMask)
        y = paintBubble(painter, entry->current, y);
    for (int i = entry->history.size() - 1; i >= 0; --i) {
        if (entry->history[i].kind & mStyle.kindMask)
            y = paintBubble(painter, entry->history[i], y);
    }
}

int ZorPlaybackKeyboardTrack::paintBubble(QPainter *painter, const KeyItem &item, int y)
{
    const double s = mScale;
    QFont font = mStyle.font;
    font.setPixelSize(qMax(1, int(mStyle.fontPixelSize * s)));
    const QFontMetrics metrics(font);
    const int plus = item.text.lastIndexOf(QLatin1Char('+'));
    QString modifierLabel;
    QString keyLabel;
    QRect modifierRect;
    QRect keyRect;
    QRect content;
    if (plus < 1) {
        content = metrics.boundingRect(item.text);
    } else {
        modifierLabel = item.text.left(plus);
        keyLabel = QChar(0xFF0B) + item.text.mid(plus + 1);
        modifierRect = metrics.boundingRect(modifierLabel).adjusted(-int(4 * s), 0, int(4 * s), 0);
        keyRect = metrics.boundingRect(keyLabel);
        keyRect.moveLeft(modifierRect.right());
        modifierRect.moveBottom(keyRect.bottom());
        content = modifierRect.united(keyRect);
    }
    const int grow = int(8 * s);
    QRect bubble = content.adjusted(-grow, -grow, grow, grow);
    const int w = bubble.right() - bubble.left();
    const int h = bubble.bottom() - bubble.top();
    switch (mStyle.alignment) {
    case 1:
        // Inside the area, as in the corners: a bubble centred on the edge
        // would lose its lower half.
        bubble.moveLeft(mAreaWidth / 2 - w / 2);
        bubble.moveBottom(mAreaHeight - y - int(4 * s));
        break;
    case 2:
        bubble.moveLeft(int(4 * s));
        bubble.moveBottom(mAreaHeight - y - int(4 * s));
        break;
    case 3:
        bubble.moveRight(mAreaWidth - int(4 * s));
        bubble.moveBottom(mAreaHeight - y - int(4 * s));
        break;
    default:
        break;
    }
    y = int(y + h + 1 + 4 * s);

    QFont countFont = mStyle.font;
    countFont.setPixelSize(qMax(1, qRound(mStyle.fontPixelSize * 0.8 * s)));
    QRect countRect;
    QString countLabel;
    QRect drawing = bubble;
    if (item.count >= 2) {
        countLabel = QStringLiteral("x%1").arg(item.count);
        countRect = QFontMetrics(countFont).boundingRect(countLabel);
        countRect.moveLeft(bubble.right() + int(4 * s));
        countRect.moveTop(bubble.center().y() - countRect.height() / 2);
        drawing = bubble.united(countRect).adjusted(0, 0, int(4 * s), 0);
    }
    if (mBubblePixmap.isNull() || mBubblePixmap.width() < drawing.width() || mBubblePixmap.height() < drawing.height())
        mBubblePixmap = QPixmap(drawing.size());
    mBubblePixmap.fill(Qt::transparent);
    {
        QPainter surface(&mBubblePixmap);
        surface.translate(-drawing.topLeft());
        surface.setRenderHint(QPainter::Antialiasing, true);
        surface.setCompositionMode(QPainter::CompositionMode_Source);
        surface.setPen(Qt::NoPen);
        surface.setBrush(mStyle.backgroundColor);
        surface.drawRoundedRect(bubble, 4 * s, 4 * s);
        surface.setFont(font);
        if (modifierLabel.isEmpty()) {
            surface.setPen(mStyle.textColor);
            surface.drawText(bubble, Qt::AlignCenter, item.text);
        } else {
            modifierRect.moveLeft(bubble.left() + grow);
            modifierRect.moveTop(bubble.center().y() - modifierRect.height() / 2);
            keyRect.moveLeft(modifierRect.right() + 1);
            keyRect.moveTop(bubble.center().y() - keyRect.height() / 2);
            surface.setBrush(mStyle.textColor);
            surface.drawRoundedRect(modifierRect, 4 * s, 4 * s);
            surface.setPen(mStyle.backgroundColor);
            surface.drawText(modifierRect, Qt::AlignCenter, modifierLabel);
            surface.setPen(mStyle.textColor);
            surface.drawText(keyRect, Qt::AlignCenter, keyLabel);
        }
        if (!countLabel.isEmpty()) {
            surface.setCompositionMode(QPainter::CompositionMode_SourceOver);
            surface.setFont(countFont);
            surface.setPen(mStyle.textColor);
            surface.drawText(countRect.bottomLeft(), countLabel);
        }
    }
    painter->drawPixmap(drawing.topLeft(), mBubblePixmap, QRect(QPoint(0, 0), drawing.size()));
    return y;
}
