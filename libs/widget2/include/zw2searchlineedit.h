#pragma once

// The kit's search box: a magnifier, a frameless line edit and a clear glyph
// shown while there is text.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"

#include <QColor>

class QLineEdit;

namespace ZorWidget2 {

namespace Internal {
class ClearButtonController;
class FocusOutline;
} // namespace Internal

class ZORWIDGET2_EXPORT SearchLineEdit : public BaseWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY sigSearchTextChanged)
    Q_PROPERTY(QString placeholderText READ placeholderText WRITE setPlaceholderText)
    Q_PROPERTY(QColor displayBorderColor READ displayBorderColor WRITE setDisplayBorderColor)
public:
    explicit SearchLineEdit(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QString placeholderText() const;
    void setPlaceholderText(const QString &text);
    void clear();
    void selectAll();
    QColor displayBorderColor() const { return m_displayBorderColor; }
    void setDisplayBorderColor(const QColor &color);
    QLineEdit *lineEdit() const { return m_editor; }
    QRectF clearButtonRect() const;

    QSize sizeHint() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void sigSearchTextChanged(const QString &text);
    void sigSearchTextCleared();

protected:
    void onPixelRatioChanged() override;
    void onThemeChanged() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateMetrics();
    void updateEditorGeometry();
    void updateEditorPalette();
    bool isClearButtonVisible() const;

    QLineEdit *m_editor;
    Internal::FocusOutline *m_focusOutline;
    Internal::ClearButtonController *m_clearButton;
    QColor m_displayBorderColor;
};

} // namespace ZorWidget2
