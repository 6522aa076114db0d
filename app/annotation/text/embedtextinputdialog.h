#pragma once

// The comment dialog of texts on lines: one text with the line's text style
// (direction, font family, size or automatic size, bold, italic, and a
// style button whose float panel picks the text and background colours).

#include "embedtextpaths.h"
#include "floatpanel.h"

#include <QDialog>

class ButtonWithFloatPanel;
class ColorBtn;
class QComboBox;
class QLineEdit;
class QPushButton;

class FloatPanelEmbedTextStyle : public FloatPanel
{
    Q_OBJECT
public:
    explicit FloatPanelEmbedTextStyle(QWidget *parent);

    void setTextColor(const QColor &color);
    void setBackgroundColor(const QColor &color);
    void setTextColorEnabled(bool enabled);
    void setBackgroundColorEnabled(bool enabled);
    ColorBtn *textColorButton() const { return mTextBtn; }
    ColorBtn *backgroundButton() const { return mBackgroundBtn; }

Q_SIGNALS:
    void sigTextColorChanged(const QColor &color);
    void sigBackgroundColorChanged(const QColor &color);
    void sigTextColorEnableChanged(bool enabled);
    void sigBackgroundColorEnableChanged(bool enabled);

private:
    ColorBtn *mTextBtn = nullptr;
    ColorBtn *mBackgroundBtn = nullptr;
    QColor mTextColor = Qt::black;
    QColor mBackgroundColor = Qt::transparent;
};

class EmbedTextInputDialog : public QDialog
{
    Q_OBJECT
public:
    EmbedTextInputDialog(const QPoint &position, const QString &text, const EmbedTextParams &params,
                         QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void updateQss();
    const EmbedTextParams &params() const { return mParams; }
    QString text() const { return mText; }
    bool textChanged() const { return mTextChanged; }
    bool paramsChanged() const { return mParamsChanged; }
    FloatPanelEmbedTextStyle *stylePanel() const { return mStylePanel; }
    // Where a dialog of this size centred on the position is shown: on the
    // screen it opens on, moved to that screen's middle when it would cross
    // its edge.
    static QRect placement(const QPoint &position, const QSize &size);

Q_SIGNALS:
    void sigTextChange(const QString &text);

private Q_SLOTS:
    void onFontParamsChanged();
    void onTextChange(const QString &text);

private:
    QPushButton *addCtrlBtn(const QChar &glyph, const QString &tooltip);
    void initFontSizeComboBox();

    EmbedTextParams mParams;
    QString mText;
    QPoint mPosition;
    QComboBox *mDirection = nullptr;
    QLineEdit *mComment = nullptr;
    QComboBox *mFontFamily = nullptr;
    QComboBox *mFontSize = nullptr;
    QWidget *mButtonRow = nullptr;
    ButtonWithFloatPanel *mStyleButton = nullptr;
    FloatPanelEmbedTextStyle *mStylePanel = nullptr;
    QPushButton *mBoldButton = nullptr;
    QPushButton *mItalicButton = nullptr;
    bool mTextChanged = false;
    bool mParamsChanged = false;
};
