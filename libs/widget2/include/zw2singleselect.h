#pragma once

// The kit's segmented choice: a row of text segments of which one is chosen,
// marked by a pill that slides to the new choice.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"

#include <QVariant>
#include <QVector>

class QPropertyAnimation;

namespace ZorWidget2 {

namespace Internal {
class HoverCrossfade;
} // namespace Internal

struct ZORWIDGET2_EXPORT SingleSelectOption
{
    QString text;
    QVariant value;
};

class ZORWIDGET2_EXPORT SingleSelect : public BaseWidget
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY sigValueChanged)
    Q_PROPERTY(double selectionProgress READ selectionProgress WRITE setSelectionProgress)
    Q_PROPERTY(double hoverProgress READ hoverProgress WRITE setHoverProgress)
public:
    explicit SingleSelect(QWidget *parent = nullptr);

    void addItem(const QString &text, const QVariant &value);
    void setValue(const QVariant &value);
    QVariant value() const { return m_value; }
    int currentIndex() const { return m_currentIndex; }
    void selectIndex(int index, bool animate);
    void updateAccessibleDescription();
    void updateMetrics();
    QVector<QRectF> itemRects(int chosen) const;
    QVector<QRectF> displayItemRects() const;
    int indexAt(const QPointF &position) const;
    void setHoveredIndex(int index, bool animate);
    double selectionProgress() const { return m_selectionProgress; }
    void setSelectionProgress(double progress);
    double hoverProgress() const { return m_hoverProgress; }
    void setHoverProgress(double progress);

    QSize sizeHint() const override;

Q_SIGNALS:
    void sigValueChanged(const QVariant &value);

protected:
    void onPixelRatioChanged() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool isSliding() const;

    QVector<SingleSelectOption> m_options;
    QVariant m_value;
    QPropertyAnimation *m_selectionAnimation;
    Internal::HoverCrossfade *m_hoverFade;
    double m_selectionProgress = 1.0;
    double m_hoverProgress = 1.0;
    int m_currentIndex = -1;
    int m_previousIndex = -1;
    int m_pressedIndex = -1;
    bool m_focusVisible = false;
};

} // namespace ZorWidget2
