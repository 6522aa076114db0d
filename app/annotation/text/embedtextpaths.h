#pragma once

// Short texts laid on a line: each sits at a point of one segment and turns
// with the line, or stays horizontal, and is never shown upside down. The
// glyph outline and background box are computed once per text or font
// change and only moved when the line moves. The container keeps the style
// shared by a line's texts and its byte form for the line's parameters.

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <functional>

class QGraphicsItem;
class QPainter;

struct EmbedTextParams
{
    QFont font;
    bool isOutline = true;
    QColor outlineColor = Qt::white;
    QColor textColor;
    QColor backgroundColor;
    bool isTextColorEnabled = true;
    bool isBackgroundColorEnabled = false;
    bool isAutoSize = false;
    bool followArrow = true;

    QByteArray toByteArray() const;
    static EmbedTextParams fromByteArray(const QByteArray &bytes);
    // The style last chosen in the dialog, from the local store.
    static EmbedTextParams fromLocalStore();
    void saveToLocalStore() const;
};

// Whether exactly one of the two angles lies in the upside-down band.
bool needRotate180(double a, double b);

class EmbedTextPath
{
public:
    EmbedTextPath(int id, const QString &text, const QFont &font, const QPointF &center, double angle, bool follow);

    void updateFont(const QFont &font);
    void updateText(const QString &text, const QFont &font);
    void updateLine(const QPointF &center, double angle);
    QByteArray toByteArray() const;
    static EmbedTextPath *fromByteArray(const QByteArray &bytes);

    int id = 0;
    QString text;
    QPainterPath boundPath;
    QPainterPath textPath;
    QPointF center;
    double angle = 0;
    bool follow = true;

private:
    EmbedTextPath() = default;
};

class EmbedTextPaths
{
public:
    EmbedTextPaths(double penWidth, QGraphicsItem *parent);
    ~EmbedTextPaths();
    EmbedTextPaths(const EmbedTextPaths &) = delete;
    EmbedTextPaths &operator=(const EmbedTextPaths &) = delete;

    void setEmbedTextPath(int id, const QString &text, const QPointF &center, double angle);
    EmbedTextPath *at(int id) const;
    const QList<EmbedTextPath *> &paths() const { return mPaths; }
    void onPenWidthChanged(double penWidth);
    double clacTextSize(double penWidth) const;
    double clacOutlineSize() const;
    void paintTo(QPainter *painter, const QColor &lineColor) const;
    QByteArray toData() const;
    void loadData(const QByteArray &bytes);
    // The comment dialog for the text of one segment.
    void openInputTextDialog(int id, const QPointF &center, double angle);
    // What an accepted dialog changes: the style (stored as the default for
    // new lines too) and the text of the id; the changed callback runs when
    // either changed.
    void applyInputResult(int id, const QPointF &center, double angle, const EmbedTextParams &params,
                          const QString &text, bool paramsChanged, bool textChanged);

    const EmbedTextParams &params() const { return mParams; }
    // A new style: a changed "Flat"/"Follow" or size lays every text out
    // again.
    void setParams(const EmbedTextParams &params);
    void relayoutAll();
    void setPixelRatio(double ratio) { mPixelRatio = ratio; }
    double pixelRatio() const { return mPixelRatio; }
    QGraphicsItem *parentItem() const { return mParentItem; }
    void setChangedCallback(std::function<void()> callback) { mChangedCallback = std::move(callback); }
    void notifyChanged() const
    {
        if (mChangedCallback)
            mChangedCallback();
    }

private:
    void clear();

    double mPixelRatio = 1.0;
    double mPenWidth = 1.0;
    QGraphicsItem *mParentItem = nullptr;
    EmbedTextParams mParams;
    std::function<void()> mChangedCallback;
    QList<EmbedTextPath *> mPaths;
};
