#pragma once

// The pictures of what recognition produces: text selected line by line, a
// table with a growing cell range, a formula beside its LaTeX code, and a
// picture translated in stages. The table and the formula also stand for
// the source picture on screen (the source variant).

#include "scenegraphic.h"

class ZORBELTUTORIAL_TESTS_EXPORT RecognizedText : public SceneGraphic
{
    Q_OBJECT
public:
    explicit RecognizedText(QWidget *parent = nullptr);

    QString text() const { return content; }
    void setText(const QString &text);
    double selection() const { return selected; }
    double caretOpacity() const { return caret; }
    void setSelection(double fraction, double caretOpacity);
    // Top-left of the caret after that fraction of the text.
    QPointF selectionEnd(double fraction) const;
    QPointF selectionEnd() const { return selectionEnd(selected); }
    // Right end of the highlight, halfway down: where the cursor drags it.
    QPointF selectionHandle(double fraction) const;
    QPointF selectionHandle() const { return selectionHandle(selected); }
    QSizeF logicalSize() const override;

protected:
    void paintGraphic(QPainter &painter) override;

private:
    QFont textFont() const { return sceneFont(17, QFont::Medium); }
    double lineHeight() const;

    QString content;
    double selected = 0;
    double caret = 0;
};

class ZORBELTUTORIAL_TESTS_EXPORT RecognitionTable : public SceneGraphic
{
    Q_OBJECT
public:
    RecognitionTable(bool source, QWidget *parent = nullptr);

    bool isSource() const { return sourceVariant; }
    void setRange(double columns, double rows, double opacity);
    double selectedColumns() const { return columns; }
    double selectedRows() const { return rows; }
    double selectionOpacity() const { return opacity; }
    double columnWidth() const;
    double rowHeight() const;
    QRectF selectionBounds(double columns, double rows) const;
    QRectF selectionBounds() const { return selectionBounds(columns, rows); }
    QSizeF logicalSize() const override;

protected:
    void paintGraphic(QPainter &painter) override;

private:
    int columnCount() const { return sourceVariant ? 6 : 4; }
    double headerHeight() const { return sourceVariant ? 28 : 24; }
    double numberColumnWidth() const { return sourceVariant ? 32 : 24; }

    bool sourceVariant;
    double columns = 1;
    double rows = 1;
    double opacity = 0;
};

class ZORBELTUTORIAL_TESTS_EXPORT FormulaPreview : public SceneGraphic
{
    Q_OBJECT
public:
    FormulaPreview(bool source, QWidget *parent = nullptr);

    QString expression() const { return expressionText; }
    QString latex() const { return latexText; }
    void setFormula(const QString &expression, const QString &latex);
    double highlight() const { return highlightValue; }
    void setHighlight(double highlight);
    QSizeF logicalSize() const override;

protected:
    void paintGraphic(QPainter &painter) override;

private:
    bool sourceVariant;
    QString expressionText;
    QString latexText;
    double highlightValue = 0;
};

class ZORBELTUTORIAL_TESTS_EXPORT TranslatedImage : public SceneGraphic
{
    Q_OBJECT
public:
    explicit TranslatedImage(QWidget *parent = nullptr);

    QString sourceText() const { return source; }
    QString translatedText() const { return translated; }
    QString targetLanguageName() const;
    void setTargetLanguageName(const QString &name);
    void setText(const QString &source, const QString &translated);
    double stage() const { return stageValue; }
    void setStage(double stage);
    // The caption the status bar shows at the current stage.
    QString stageCaption() const;
    double barHeight() const;
    double phraseHeight() const;
    QPointF copyCenter() const;
    QSizeF logicalSize() const override;

protected:
    void paintGraphic(QPainter &painter) override;

private:
    QFont phraseFont() const { return sceneFont(18, QFont::Medium); }
    QFont barFont() const { return sceneFont(10, QFont::Normal); }
    QStringList stageCaptions() const;
    QSizeF measureSize() const;

    QString source;
    QString translated;
    QString languageName;
    double stageValue = 0;
};
