#pragma once

// Pictures of the demonstrations: a recoloured SVG resource at a fixed
// logical size, and a photo-like image carrying a phrase for recognition.

#include "scenegraphic.h"

#include <QSvgRenderer>

class ZORBELTUTORIAL_TESTS_EXPORT SvgArtwork : public SceneGraphic
{
    Q_OBJECT
public:
    SvgArtwork(const QString &path, const QSizeF &size, QWidget *parent = nullptr);
    QSizeF logicalSize() const override { return size; }
    // A box with no width or height shows the document's own view box.
    void setViewBox(const QRectF &box);

protected:
    void onThemeChanged() override;
    void paintGraphic(QPainter &painter) override;

private:
    QString path;
    QSizeF size;
    QRectF viewBox;
    QSvgRenderer renderer;
};

class ZORBELTUTORIAL_TESTS_EXPORT PhraseImage : public SceneGraphic
{
    Q_OBJECT
public:
    explicit PhraseImage(QWidget *parent = nullptr);
    QString phrase() const { return text; }
    // Lines are separated by line feeds.
    void setPhrase(const QString &phrase);
    QSizeF textSize() const;
    QSizeF logicalSize() const override;

protected:
    void paintGraphic(QPainter &painter) override;

private:
    QFont phraseFont() const { return sceneFont(18, QFont::DemiBold); }

    QString text;
};
