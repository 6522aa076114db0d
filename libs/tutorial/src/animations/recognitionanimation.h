#pragma once

// The recognition demonstrations share one story: a picture inside a
// capture, the crosshair clicks the toolbar's action, the capture gives way
// to a result window whose content develops in three steps while a pointer
// works on it, the pointer clicks Copy, and the result rests. The
// subclasses choose the pictures and the words.

#include "sceneanimation.h"

#include <QLocale>
#include <QPointF>

class CaptureSelectionOverlay;
class ClickRipple;
class CopyFormatMenu;
class DemoCursor;
class FormulaPreview;
class PhraseImage;
class RecognitionTable;
class RecognizedText;
class ResultWindow;
class SceneGraphic;
class SelectionToolbar;
class TranslatedImage;

class ZORBELTUTORIAL_TESTS_EXPORT RecognitionAnimation : public SceneAnimation
{
    Q_OBJECT
public:
    RecognitionAnimation(SceneGraphic *source, SceneGraphic *result, QChar action, const QVector<QPointF> &pointerPoints,
                         QWidget *parent = nullptr);
    ~RecognitionAnimation() override;

    void initializeRecognition(const QStringList &names, const QVector<int> &starts);
    void setResultTitle(const QString &title);
    // Puts the pointer's hot spot on this point of the card at that phase.
    void setResultPointerAnchor(int phase, const QPointF &anchor);

    SceneGraphic *sourceGraphic() const { return source; }
    SceneGraphic *resultGraphic() const { return result; }
    ResultWindow *resultWindow() const { return card; }
    SelectionToolbar *toolbarWidget() const { return toolbar; }
    CaptureSelectionOverlay *overlayWidget() const { return overlay; }
    DemoCursor *cursorWidget() const { return cursor; }
    DemoCursor *pointerWidget() const { return pointer; }
    ClickRipple *clickRippleWidget() const { return clickRipple; }
    ClickRipple *copyRippleWidget() const { return copyRipple; }

    QSizeF sceneSize() const override;
    virtual QPointF resultPosition() const;
    virtual QPointF resultCopyCenter() const;
    virtual QPointF resultSelectionAnchor() const;
    // The result's step (0 to 3) and emphasis (0 to 1) of this frame.
    virtual void updateResult(double step, double emphasis) = 0;

protected:
    void applySceneFrame(double milliseconds) override;

    MotionSequence sequence;

private:
    SceneGraphic *source;
    SceneGraphic *result;
    CaptureSelectionOverlay *overlay;
    SelectionToolbar *toolbar;
    ResultWindow *card;
    DemoCursor *cursor;
    DemoCursor *pointer;
    ClickRipple *clickRipple;
    ClickRipple *copyRipple;
};

class ZORBELTUTORIAL_TESTS_EXPORT OcrAnimation : public RecognitionAnimation
{
    Q_OBJECT
    Q_PROPERTY(QString phrase READ phrase WRITE setPhrase NOTIFY sigPhraseChanged)
public:
    explicit OcrAnimation(QWidget *parent = nullptr);

    QString phrase() const;
    void setPhrase(const QString &phrase);
    void retranslate();
    void updateResult(double step, double emphasis) override;
    QPointF resultSelectionAnchor() const override;

Q_SIGNALS:
    void sigPhraseChanged(const QString &phrase);

protected:
    void changeEvent(QEvent *event) override;

private:
    PhraseImage *picture;
    RecognizedText *text;
    bool customPhrase = false;
};

class ZORBELTUTORIAL_TESTS_EXPORT TableRecognitionAnimation : public RecognitionAnimation
{
    Q_OBJECT
public:
    explicit TableRecognitionAnimation(QWidget *parent = nullptr);

    void retranslate();
    void updateResult(double step, double emphasis) override;

protected:
    void changeEvent(QEvent *event) override;

private:
    RecognitionTable *table;
};

class ZORBELTUTORIAL_TESTS_EXPORT FormulaRecognitionAnimation : public RecognitionAnimation
{
    Q_OBJECT
public:
    explicit FormulaRecognitionAnimation(QWidget *parent = nullptr);

    QString expression() const;
    QString latex() const;
    void setFormula(const QString &expression, const QString &latex);
    void retranslate();
    void updateResult(double step, double emphasis) override;
    QSizeF sceneSize() const override;
    CopyFormatMenu *menuWidget() const { return menu; }

Q_SIGNALS:
    void sigFormulaChanged(const QString &expression, const QString &latex);

protected:
    void changeEvent(QEvent *event) override;

private:
    FormulaPreview *page;
    FormulaPreview *preview;
    CopyFormatMenu *menu;
    bool customFormula = false;
};

class ZORBELTUTORIAL_TESTS_EXPORT TranslationAnimation : public RecognitionAnimation
{
    Q_OBJECT
public:
    explicit TranslationAnimation(QWidget *parent = nullptr);
    ~TranslationAnimation() override;

    QString sourceText() const { return sourceString; }
    QString translatedText() const { return translatedString; }
    void setText(const QString &source, const QString &translated);
    void updateText(const QString &source, const QString &translated);
    void retranslate();
    void updateResult(double step, double emphasis) override;
    QPointF resultPosition() const override;
    QPointF resultCopyCenter() const override;

    // The interface language from the application's "AppLanguage" value.
    static QLocale interfaceLocale();
    // The name of the language the demonstration translates into.
    static QString targetLanguageName(const QLocale &locale);
    static QString japaneseSample();

Q_SIGNALS:
    void sigTextChanged(const QString &source, const QString &translated);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    PhraseImage *picture;
    TranslatedImage *translation;
    QString sourceString;
    QString translatedString;
    bool customText = false;
};
