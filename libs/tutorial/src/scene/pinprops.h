#pragma once

// Props of the pin demonstrations: the pinned picture with its accent glow,
// the four kinds of clipboard content as a card or a chip row, and the
// pinned clipboard item drawn as an image, a colour, a file or a text.

#include "scenegraphic.h"
#include "zorshadow.h"

class ZORBELTUTORIAL_TESTS_EXPORT PinnedSurface : public SceneGraphic
{
    Q_OBJECT
public:
    explicit PinnedSurface(QWidget *parent = nullptr);

    double glow() const { return glowValue; }
    void setGlow(double glow);
    QSizeF logicalSize() const override { return QSizeF(240, 160); }

protected:
    void onPixelRatioChanged() override;
    void onThemeChanged() override;
    void paintGraphic(QPainter &painter) override;

private:
    QPixmap artwork;
    RoundedRectShadowCache shadowCache;
    double glowValue = 0;
};

class ZORBELTUTORIAL_TESTS_EXPORT ClipboardTypes : public SceneGraphic
{
    Q_OBJECT
public:
    ClipboardTypes(bool panel, QWidget *parent = nullptr);

    int selected() const { return selectedIndex; }
    void setSelected(int index);
    QStringList labels() const;
    double itemWidth() const;
    QSizeF logicalSize() const override;

protected:
    void paintGraphic(QPainter &painter) override;

private:
    QFont titleFont() const { return sceneFont(13, QFont::DemiBold); }
    QFont labelFont() const { return sceneFont(10, QFont::Normal); }

    bool panel;
    int selectedIndex = 0;
};

class ZORBELTUTORIAL_TESTS_EXPORT ClipboardPinContent : public SceneGraphic
{
    Q_OBJECT
public:
    explicit ClipboardPinContent(QWidget *parent = nullptr);

    int type() const { return contentType; }
    void setType(int type);
    QSizeF logicalSize() const override;

protected:
    void paintGraphic(QPainter &painter) override;

private:
    QFont textFont() const { return sceneFont(14, QFont::Normal); }
    QFont nameFont() const { return sceneFont(16, QFont::Medium); }
    QFont detailFont() const { return sceneFont(13, QFont::Normal); }
    QSizeF boxSize() const;

    int contentType = 0;
};
