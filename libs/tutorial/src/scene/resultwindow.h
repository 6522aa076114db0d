#pragma once

// The miniature result window the recognition demonstrations end with: a
// floating card with a soft shadow, a header with a copy button and a
// title, and the recognised content below. The drop-down of copy formats
// that the formula demonstration opens lives here too.

#include "scenegraphic.h"
#include "zorshadow.h"

#include <QMarginsF>

class QGraphicsOpacityEffect;

class ZORBELTUTORIAL_TESTS_EXPORT ResultWindowHeader : public SceneGraphic
{
    Q_OBJECT
public:
    explicit ResultWindowHeader(QWidget *parent = nullptr);

    bool isCopyVisible() const { return copyVisible; }
    void setCopyVisible(bool visible);
    QString title() const { return titleText; }
    void setTitle(const QString &title);
    double copyWidth() const;
    QPointF copyCenter() const;
    // Where the title starts, in logical units.
    double titleLeft() const;
    QSizeF logicalSize() const override;

protected:
    void paintGraphic(QPainter &painter) override;

private:
    bool copyVisible = true;
    QString titleText;
};

class ZORBELTUTORIAL_TESTS_EXPORT CopyFormatMenu : public SceneGraphic
{
    Q_OBJECT
public:
    explicit CopyFormatMenu(QWidget *parent = nullptr);

    QStringList labels() const;
    double rowHeight() const;
    QSizeF logicalSize() const override;

protected:
    void paintGraphic(QPainter &painter) override;

private:
    QFont labelFont() const { return sceneFont(10, QFont::Normal); }
};

class ZORBELTUTORIAL_TESTS_EXPORT ResultWindow : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    explicit ResultWindow(SceneGraphic *content, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setCopyVisible(bool visible);
    void setContentMargins(const QMarginsF &margins);
    void setOpacity(double opacity);
    double opacity() const;
    QSizeF contentSize() const;
    QPointF contentOrigin() const;
    QPointF copyCenter() const;
    QSize sizeHint() const override;

    SceneGraphic *content() const { return contentGraphic; }
    ResultWindowHeader *header() const { return headerGraphic; }
    // The shadow as last painted, in device pixels.
    const RoundedRectShadowCache &shadow() const { return shadowCache; }

    // The space kept around the card for its shadow, in logical units.
    static constexpr double kShadowMargin = 18;

Q_SIGNALS:
    void sigSizeHintChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void onPixelRatioChanged() override;

private:
    void updateMetrics();

    SceneGraphic *contentGraphic;
    ResultWindowHeader *headerGraphic;
    QGraphicsOpacityEffect *fade;
    RoundedRectShadowCache shadowCache;
    QMarginsF margins{16, 14, 16, 18};
};
