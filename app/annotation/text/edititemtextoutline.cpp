#include "edititemtextoutline.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRawFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

double CalculateTextOutlineSize(const QFont &font) { return 0.1 * QFontInfo(font).pixelSize(); }

QPainterPath CreateTextPath(const QTextDocument *document)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (!document)
        return path;
    QAbstractTextDocumentLayout *documentLayout = document->documentLayout();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // Asking for the block's rectangle lays it out, so that it has its glyphs.
        documentLayout->blockBoundingRect(block);
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        const QPointF origin = layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            for (const QGlyphRun &run : layout->lineAt(i).glyphRuns()) {
                const QRawFont font = run.rawFont();
                const QVector<quint32> glyphs = run.glyphIndexes();
                const QVector<QPointF> positions = run.positions();
                for (int g = 0; g < glyphs.size() && g < positions.size(); ++g) {
                    QPainterPath glyph = font.pathForGlyph(glyphs.at(g));
                    glyph.translate(origin + positions.at(g));
                    path.addPath(glyph);
                }
            }
        }
    }
    return path;
}

QPainterPath CreateTextOutlinePath(const QPainterPath &path, double width)
{
    if (width <= 0 || path.isEmpty())
        return path;
    QPainterPathStroker stroker;
    stroker.setWidth(2 * width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

namespace {

void fillBand(QPainter *painter, const QPainterPath &band, const QColor &color)
{
    if (band.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->fillPath(band, QBrush(color));
    painter->restore();
}

} // namespace

void PaintTextOutline(QPainter *painter, const QPainterPath &path, double width, const QColor &color)
{
    if (painter)
        fillBand(painter, CreateTextOutlinePath(path, width), color);
}

EditItemTextOutLine::EditItemTextOutLine(QGraphicsTextItem *textItem)
    : mTextItem(textItem)
{
}

EditItemTextOutLine::~EditItemTextOutLine() { stopDelayedUpdateTimer(); }

void EditItemTextOutLine::markAllDirty()
{
    mTextPathDirty = true;
    markOutlineDirty();
}

void EditItemTextOutLine::markOutlineDirty()
{
    mPathDirty = true;
    mCacheValid = false;
}

void EditItemTextOutLine::setEnable(bool enable)
{
    if (enable == mEnable)
        return;
    mEnable = enable;
    markOutlineDirty();
}

void EditItemTextOutLine::setIsTranslucent(bool translucent)
{
    if (translucent == mIsTranslucent)
        return;
    mIsTranslucent = translucent;
    markOutlineDirty();
}

void EditItemTextOutLine::setText(const QString &text)
{
    if (text == mText)
        return;
    mText = text;
    markAllDirty();
    scheduleDelayedRebuild(kRebuildDelayMs);
}

void EditItemTextOutLine::setFont(const QFont &font)
{
    if (font == mFont)
        return;
    mFont = font;
    markAllDirty();
}

void EditItemTextOutLine::setLayoutSize(const QSizeF &size)
{
    if (qFuzzyCompare(size.width(), mLayoutSize.width()) && qFuzzyCompare(size.height(), mLayoutSize.height()))
        return;
    mLayoutSize = size;
    markAllDirty();
}

void EditItemTextOutLine::setSize(double size)
{
    if (size == mSize)
        return;
    const QRectF old = cacheSceneRect();
    const double change = std::abs(size - mSize);
    mSize = size;
    markOutlineDirty();
    if (change >= kDropCacheStep) {
        mCache = QPixmap();
        mCacheOrigin = QPointF();
        updateSceneForCacheRect(old);
    }
    scheduleDelayedRebuild(kRebuildDelayMs);
    if (mTextItem)
        mTextItem->update();
}

QRectF EditItemTextOutLine::cacheSceneRect() const
{
    if (!mTextItem || mCache.isNull())
        return QRectF();
    return mTextItem->mapRectToScene(QRectF(mCacheOrigin, QSizeF(mCache.size())));
}

void EditItemTextOutLine::clearCache()
{
    mCache = QPixmap();
    mCacheOrigin = QPointF();
    mCacheValid = false;
}

void EditItemTextOutLine::updateSceneForCacheRect(const QRectF &rect)
{
    if (!mTextItem || !mTextItem->scene())
        return;
    QGraphicsScene *scene = mTextItem->scene();
    if (rect.width() != 0 || rect.height() != 0)
        scene->update(rect.adjusted(-5, -5, 5, 5));
    scene->update(mTextItem->sceneBoundingRect().adjusted(-mSize, -mSize, mSize, mSize));
}

void EditItemTextOutLine::scheduleDelayedRebuild(qint64 milliseconds)
{
    stopDelayedUpdateTimer();
    mRebuildTimer = new QTimer;
    mRebuildTimer->setSingleShot(true);
    QObject::connect(mRebuildTimer, &QTimer::timeout, [this] {
        const QRectF old = cacheSceneRect();
        ensurePath();
        rebuildCache(mCacheColor.isValid() ? mCacheColor : QColor(Qt::black));
        mRebuildTimer->deleteLater();
        mRebuildTimer = nullptr;
        updateSceneForCacheRect(old);
        if (mTextItem)
            mTextItem->update();
    });
    mRebuildTimer->start(int(milliseconds));
}

void EditItemTextOutLine::stopDelayedUpdateTimer()
{
    if (!mRebuildTimer)
        return;
    mRebuildTimer->stop();
    delete mRebuildTimer;
    mRebuildTimer = nullptr;
}

bool EditItemTextOutLine::rebuildPending() const { return mRebuildTimer && mRebuildTimer->isActive(); }

void EditItemTextOutLine::ensureTextPath()
{
    if (!mTextPathDirty)
        return;
    mTextPath = CreateTextPath(mTextItem ? mTextItem->document() : nullptr);
    mTextPathDirty = false;
}

void EditItemTextOutLine::ensurePath()
{
    if (!mPathDirty)
        return;
    ensureTextPath();
    mOutlinePath = CreateTextOutlinePath(mTextPath, mSize);
    mPathDirty = false;
}

void EditItemTextOutLine::rebuildCache(const QColor &color)
{
    QRectF r = mOutlinePath.boundingRect();
    ++mCacheBuilds;
    if (r.width() > 0 && r.height() > 0) {
        const double grow = mSize + 2;
        r.adjust(-grow, -grow, grow, grow);
        QPixmap pixmap(qRound(r.width()), qRound(r.height()));
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.translate(-r.topLeft());
        painter.fillPath(mOutlinePath, QBrush(color));
        painter.end();
        mCache = pixmap;
        mCacheOrigin = r.topLeft();
    } else {
        mCache = QPixmap();
    }
    mCacheColor = color;
    mCacheValid = true;
}

void EditItemTextOutLine::paint(QPainter *painter, const QColor &color)
{
    const bool focused = mTextItem && mTextItem->hasFocus();
    if (!(rebuildPending() && focused)) {
        const bool translucent = color.alpha() < 255;
        if (!focused) {
            if (translucent != mIsTranslucent) {
                mIsTranslucent = translucent;
                markOutlineDirty();
            }
            ensurePath();
            fillBand(painter, mOutlinePath, color);
            return;
        }
        if (translucent != mIsTranslucent) {
            mIsTranslucent = translucent;
            markOutlineDirty();
            ensurePath();
            rebuildCache(color);
        } else if (!mCacheValid || mCacheColor != color) {
            ensurePath();
            rebuildCache(color);
        }
    }
    if (!mCache.isNull())
        painter->drawPixmap(mCacheOrigin, mCache);
}
