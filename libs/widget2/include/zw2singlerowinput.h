#pragma once

// The kit's one-line text field: an outlined box around a frameless line edit,
// with an optional clear icon; embedded, it paints no box.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"

#include <QColor>

class QLineEdit;
class QValidator;

namespace ZorWidget2 {

namespace Internal {
class ClearButtonController;
class FocusOutline;
} // namespace Internal

class ZORWIDGET2_EXPORT SingleRowInput : public BaseWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY sigTextChanged)
    Q_PROPERTY(QString placeholderText READ placeholderText WRITE setPlaceholderText)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(bool clearIconVisible READ isClearIconVisible WRITE setClearIconVisible)
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)
    Q_PROPERTY(QColor displayBorderColor READ displayBorderColor WRITE setDisplayBorderColor)
public:
    explicit SingleRowInput(QWidget *parent = nullptr);
    explicit SingleRowInput(const QString &text, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QString placeholderText() const;
    void setPlaceholderText(const QString &text);
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    bool isClearIconVisible() const { return m_clearIconVisible; }
    void setClearIconVisible(bool visible);
    int maxLength() const;
    void setMaxLength(int length);
    const QValidator *validator() const;
    void setValidator(const QValidator *validator);
    void clear();
    void selectAll();
    void setEmbedded(bool embedded);
    bool isEmbedded() const { return m_embedded; }
    void setInputAccessibleName(const QString &name);
    bool isComposing() const { return m_composing; }
    QColor displayBorderColor() const { return m_displayBorderColor; }
    void setDisplayBorderColor(const QColor &color);
    QLineEdit *lineEdit() const { return m_editor; }
    bool isClearButtonShown() const;
    QRectF clearIconRect() const;
    QRectF clearButtonRect() const;

    QSize sizeHint() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void sigTextChanged(const QString &text);
    void sigTextEdited(const QString &text);
    void sigEditingFinished();
    void sigReturnPressed();
    void sigFocusChanged(bool focused);

protected:
    void onPixelRatioChanged() override;
    void onThemeChanged() override;
    void paintEvent(QPaintEvent *event) override;

private:
    double sidePadding() const;
    void updateMetrics();
    void updateEditorGeometry();
    void updateEditorPalette();
    void onEditorTextChanged(const QString &text);

    QLineEdit *m_editor;
    Internal::FocusOutline *m_focusOutline;
    Internal::ClearButtonController *m_clearButton;
    QColor m_displayBorderColor;
    bool m_clearIconVisible = false;
    bool m_embedded = false;
    bool m_composing = false;
};

} // namespace ZorWidget2
