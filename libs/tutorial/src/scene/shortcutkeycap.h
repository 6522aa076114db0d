#pragma once

// Key caps the lessons show: one rounded plate with a key sequence (or a
// word for a gesture) that lights up when pressed, and a floating bubble
// that reads like a sentence around one or two key caps.

#include "measuredfont.h"
#include "zorbeltutorial_export.h"
#include "zorshadow.h"
#include "zw2basewidget.h"

#include <QKeySequence>

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QLabel;

class ZORBELTUTORIAL_TESTS_EXPORT ShortcutKeycap : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    explicit ShortcutKeycap(QWidget *parent = nullptr);

    QKeySequence keySequence() const { return sequence; }
    void setKeySequence(const QKeySequence &keys);
    QString text() const { return label; }
    // Shown instead of the key sequence while not empty.
    void setText(const QString &text);
    QString displayText() const;
    double minimumLogicalWidth() const { return minimumWidth; }
    void setMinimumLogicalWidth(double width);
    double highlight() const { return highlightValue; }
    void setHighlight(double highlight);
    QFont textFont() const;
    void updateMetrics();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void sigSizeHintChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void onPixelRatioChanged() override;

private:
    MeasuredFont measuredFont;
    QKeySequence sequence;
    QString label;
    double minimumWidth = 78;
    double highlightValue = 0;
};

// Exported in every build: the tutorial module's demonstrations use it.
class ZORBELTUTORIAL_EXPORT ShortcutPrompt : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    explicit ShortcutPrompt(QWidget *parent = nullptr);
    ~ShortcutPrompt() override;

    QKeySequence keySequence() const;
    void setKeySequence(const QKeySequence &keys);
    void setText(const QString &leading, const QString &following);
    void setGestureText(const QString &text);
    void setKeyHighlight(double key, double gesture);
    void setOpacity(double opacity);
    double effectOpacity() const;
    int shadowMargin() const;
    QSize sizeHint() const override;
    // The visible bubble, without the shadow margin.
    QSize contentSizeHint() const;
    ShortcutKeycap *keycap() const { return key; }
    ShortcutKeycap *gestureKeycap() const { return gestureKey; }

Q_SIGNALS:
    void sigSizeHintChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void onPixelRatioChanged() override;
    void onThemeChanged() override;

private:
    void relayout();

    QLabel *leadingLabel;
    QLabel *followingLabel;
    ShortcutKeycap *key;
    ShortcutKeycap *gestureKey = nullptr;
    QHBoxLayout *layout;
    QGraphicsOpacityEffect *fade;
    RoundedRectShadowCache shadowCache;
    MeasuredFont measuredFont;
};
