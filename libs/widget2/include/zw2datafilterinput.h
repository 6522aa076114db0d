#pragma once

// A filter box for a folder list: publishes its text 150 ms after the last
// change, never during an input-method composition and never the same text
// twice in a row. Escape and the clear button publish the empty text at once.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"

class QLineEdit;
class QPropertyAnimation;
class QTimer;

namespace ZorWidget2 {

class IconButton;
class SingleRowInput;

class ZORWIDGET2_EXPORT DataFilterInput : public BaseWidget
{
    Q_OBJECT
    Q_PROPERTY(QString placeholderText READ placeholderText WRITE setPlaceholderText)
    Q_PROPERTY(double focusProgress READ focusProgress WRITE setFocusProgress)
    Q_PROPERTY(double hoverProgress READ hoverProgress WRITE setHoverProgress)
public:
    explicit DataFilterInput(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QString placeholderText() const;
    void setPlaceholderText(const QString &text);
    void clear();
    double focusProgress() const { return m_focusProgress; }
    void setFocusProgress(double progress);
    double hoverProgress() const { return m_hoverProgress; }
    void setHoverProgress(double progress);
    SingleRowInput *input() const { return m_input; }
    IconButton *clearButton() const { return m_clearButton; }
    QTimer *debounceTimer() const { return m_debounceTimer; }

    QSize sizeHint() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void sigTextChanged(const QString &text);

protected:
    void onPixelRatioChanged() override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void emitCurrentText();
    void updateChildGeometry();
    void updateInteractionState(bool animated);
    void transitionProgress(QPropertyAnimation *animation, double current, double target, bool animated);

    SingleRowInput *m_input;
    QLineEdit *m_lineEdit;
    IconButton *m_clearButton;
    QTimer *m_debounceTimer;
    QPropertyAnimation *m_focusAnimation;
    QPropertyAnimation *m_hoverAnimation;
    QString m_lastEmittedText;
    double m_focusProgress = 0;
    double m_hoverProgress = 0;
    bool m_hovered = false;
};

} // namespace ZorWidget2
