#pragma once

// Small controls the account windows share: a segmented switch with a
// sliding highlight, a six-digit code field, a clickable label and the
// account windows' own spinner.

#include "zorauth_export.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QRect>
#include <QWidget>

class QHBoxLayout;
class QPropertyAnimation;
class QTimer;

class ZORAUTH_TESTS_EXPORT SegmentedControl : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget *parent = nullptr);

    void addSegment(QWidget *widget);
    void addTextSegment(const QString &text);
    int currentIndex() const { return m_currentIndex; }
    int segmentCount() const { return m_segments.size(); }

    QRect calculateSliderGeometry(QWidget *segment) const;
    int findSegmentIndex(QWidget *widget) const;
    int findSegmentAtPosition(const QPoint &pos) const;
    QWidget *slider() const { return m_slider; }
    QPropertyAnimation *sliderAnimation() const { return m_animation; }

public Q_SLOTS:
    void setCurrentIndex(int index);

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupLayoutAndStyle();
    void initializeSlider();
    void updateSliderGeometry();
    void startAnimation(int index);
    void ensureProperLayering();
    void repaintSlide();
    static void setSelected(QWidget *segment, bool selected);

    int m_currentIndex = -1;
    QWidget *m_slider = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QList<QWidget *> m_segments;
    QPropertyAnimation *m_animation = nullptr;
    double m_pixelRatio = 1.0;
};

// Digits only, at most six; a keyboard paste takes the first six digits of
// the clipboard in their ASCII form.
class ZORAUTH_TESTS_EXPORT VerifyCodeLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit VerifyCodeLineEdit(QWidget *parent = nullptr);
    static QString codeDigits(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class ZORAUTH_TESTS_EXPORT ClickableLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ClickableLabel(const QString &text = QString(), QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

namespace ZorAuth {

// A grey ring with a blue quarter-of-a-half arc turning clockwise.
class ZORAUTH_TESTS_EXPORT LoadingIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingIndicator(QWidget *parent = nullptr);
    ~LoadingIndicator() override;

    void setColor(const QColor &color);
    void setWidth(int width);
    void setSize(int size);
    int angle() const { return m_angle; }
    // The square the ring is drawn in.
    QRectF ringRect() const;

public Q_SLOTS:
    void tick();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = QColor(QStringLiteral("#3388ff"));
    QColor m_trackColor = QColor(QStringLiteral("#E0E0E0"));
    int m_width = 4;
    int m_size = 20;
    int m_angle = 0;
    int m_step = 5;
    int m_frameRate = 60;
    QTimer *m_timer = nullptr;
};

} // namespace ZorAuth
