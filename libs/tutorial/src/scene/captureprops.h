#pragma once

// The miniature capture of the demonstrations: the dimmed screen with its
// selection, and the toolbar that opens under the selection.

#include "scenegraphic.h"

#include <QRectF>

class ZORBELTUTORIAL_TESTS_EXPORT CaptureSelectionOverlay : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    explicit CaptureSelectionOverlay(QWidget *parent = nullptr);

    QRectF selection() const { return selectionRect; }
    double maskOpacity() const { return maskAlpha; }
    double selectionOpacity() const { return selectionAlpha; }
    double borderWidth() const { return border; }
    static QColor recognitionColor();

    void setDimensionsVisible(bool visible);
    void setSelectionStyle(double borderWidth, bool accentBorder);
    // The per-frame call: selection in logical units, both opacities 0..1.
    void setFrame(const QRectF &selection, double maskOpacity, double selectionOpacity);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void paintSizeLabel(QPainter &painter, const QRectF &selection, double ratio);

    QRectF selectionRect;
    double maskAlpha = 0;
    double selectionAlpha = 0;
    bool dimensionsVisible = true;
    double border = 4.0;
    bool accent = false;
};

class ZORBELTUTORIAL_TESTS_EXPORT SelectionToolbar : public SceneGraphic
{
    Q_OBJECT
public:
    explicit SelectionToolbar(QChar action, QWidget *parent = nullptr);

    void setAction(QChar action);
    QString label() const { return labelText; }
    void setLabel(const QString &label);
    void setCompact(bool compact);
    void setPressed(double pressed);
    // Centre of the action button, in the toolbar's logical units.
    QPointF actionCenter() const;
    QSizeF logicalSize() const override;

protected:
    void paintGraphic(QPainter &painter) override;

private:
    QFont labelFont() const { return sceneFont(13, QFont::DemiBold); }

    QChar actionGlyph;
    QString labelText;
    double pressedValue = 0;
    bool compact = false;
};
