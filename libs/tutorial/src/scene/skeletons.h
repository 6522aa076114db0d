#pragma once

// Flat placeholder drawings the demonstrations show instead of real
// windows: the desktop behind every scene, an application window whose card
// and outline move, and a larger window drawn from artwork with a soft shadow.

#include "scenegraphic.h"

#include <QSet>

class ZORBELTUTORIAL_TESTS_EXPORT DesktopSkeleton : public SceneGraphic
{
    Q_OBJECT
public:
    explicit DesktopSkeleton(QWidget *parent = nullptr);
    QSizeF logicalSize() const override;

protected:
    void paintGraphic(QPainter &painter) override;
};

class ZORBELTUTORIAL_TESTS_EXPORT SoftwareSkeleton : public SceneGraphic
{
    Q_OBJECT
public:
    explicit SoftwareSkeleton(QWidget *parent = nullptr);
    QSizeF logicalSize() const override;
    // Card's left edge, accent line length and outline mix (0 accent, 1 danger).
    void setFrame(double cardPosition, double lineLength, double alertMix);

protected:
    void paintGraphic(QPainter &painter) override;

private:
    double cardPosition = 92;
    double lineLength = 0;
    double alertMix = 0;
};

class ZORBELTUTORIAL_TESTS_EXPORT WindowSkeleton : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    explicit WindowSkeleton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    void rebuildCache();
    // Tests point it at a file that is missing or broken.
    void setAssetPath(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void onPixelRatioChanged() override;
    void onThemeChanged() override;

private:
    QString assetKey() const;

    QPixmap cache;
    QString assetPath;
    // Theme and resolution a failed read was already logged for.
    QSet<QString> reportedFailures;
};
