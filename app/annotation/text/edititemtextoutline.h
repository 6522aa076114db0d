#pragma once

// The outline of annotation text: a band of a second colour around every
// glyph, painted below the text. While the text item has focus the band is
// drawn from a pixmap rebuilt 20 ms after the last change, so that typing
// stays fast; without focus the vector band is filled directly.

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPixmap>
#include <QSizeF>
#include <QString>

class QGraphicsTextItem;
class QPainter;
class QTextDocument;
class QTimer;

// 0.1 times the font's pixel size.
double CalculateTextOutlineSize(const QFont &font);
// The glyph outlines of the laid-out document.
QPainterPath CreateTextPath(const QTextDocument *document);
// The band reaching `width` beyond the glyph contour; the path itself for width <= 0.
QPainterPath CreateTextOutlinePath(const QPainterPath &path, double width);
void PaintTextOutline(QPainter *painter, const QPainterPath &path, double width, const QColor &color);

class EditItemTextOutLine
{
public:
    static constexpr int kRebuildDelayMs = 20;
    // Width changes at least this large drop the cache at once.
    static constexpr double kDropCacheStep = 5;

    explicit EditItemTextOutLine(QGraphicsTextItem *textItem);
    ~EditItemTextOutLine();
    EditItemTextOutLine(const EditItemTextOutLine &) = delete;
    EditItemTextOutLine &operator=(const EditItemTextOutLine &) = delete;

    void setEnable(bool enable);
    void setIsTranslucent(bool translucent);
    void setSize(double size);
    void setText(const QString &text);
    void setFont(const QFont &font);
    void setLayoutSize(const QSizeF &size);
    void paint(QPainter *painter, const QColor &color);

    QRectF cacheSceneRect() const;
    void clearCache();
    void updateSceneForCacheRect(const QRectF &rect);
    void scheduleDelayedRebuild(qint64 milliseconds);
    void stopDelayedUpdateTimer();
    void ensureTextPath();
    void ensurePath();
    void rebuildCache(const QColor &color);

    bool rebuildPending() const;
    bool pathDirty() const { return mPathDirty; }
    const QPixmap &cache() const { return mCache; }
    const QPainterPath &outlinePath() const { return mOutlinePath; }
    int cacheBuilds() const { return mCacheBuilds; }

private:
    void markAllDirty();
    void markOutlineDirty();

    bool mPathDirty = true;
    bool mTextPathDirty = true;
    bool mEnable = false;
    bool mIsTranslucent = false;
    bool mCacheValid = false;
    double mSize = -1.0;
    QString mText;
    QFont mFont;
    QSizeF mLayoutSize = QSizeF(-1, -1);
    QPainterPath mTextPath;
    QPainterPath mOutlinePath;
    QPixmap mCache;
    QPointF mCacheOrigin;
    QColor mCacheColor;
    QTimer *mRebuildTimer = nullptr;
    QGraphicsTextItem *mTextItem = nullptr;
    int mCacheBuilds = 0;
};
