#pragma once

// The marker of one code found in a capture: a round dot over the code's
// centre that opens the code's popup while the pointer rests on it. Lives in
// the capture scene through a proxy item, which owns it.

#include <zorqrcode.h>

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QRCodePopupWidget;
#include <trigergraphicscene.h>

class QRCodeWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor indicatorColor READ indicatorColor WRITE setIndicatorColor)
    Q_PROPERTY(QColor indicatorBorderColor READ indicatorBorderColor WRITE setIndicatorBorderColor)
    Q_PROPERTY(int indicatorDiameter READ indicatorDiameter WRITE setIndicatorDiameter)
    Q_PROPERTY(int indicatorBorderWidth READ indicatorBorderWidth WRITE setIndicatorBorderWidth)
public:
    static const int kHideDelayMs = 50;

    QRCodeWidget(const QRect &codeRect, const QString &text, double pixelRatio, CodeType type,
                 QWidget *parent = nullptr);

    QColor indicatorColor() const { return m_indicatorColor; }
    void setIndicatorColor(const QColor &color);
    QColor indicatorBorderColor() const { return m_indicatorBorderColor; }
    void setIndicatorBorderColor(const QColor &color);
    int indicatorDiameter() const { return m_indicatorDiameter; }
    void setIndicatorDiameter(int diameter);
    int indicatorBorderWidth() const { return m_indicatorBorderWidth; }
    void setIndicatorBorderWidth(int width);

    void setPopup(QRCodePopupWidget *popup, TrigerGraphicsProxyWidget *proxy);
    QRCodePopupWidget *popup() const { return m_popup; }
    TrigerGraphicsProxyWidget *popupProxy() const { return m_popupProxy; }
    void showPopup();
    void hidePopup();
    void hidePopupDelayed();
    void cancelHideTimer() { m_hideTimer.stop(); }
    bool isHideTimerActive() const { return m_hideTimer.isActive(); }
    void setPersistentPopupMode(bool on);
    bool persistentPopupMode() const { return m_persistentPopupMode; }
    void updatePopupPosition();
    QRect markerRect() const { return m_markerRect; }
    QRect indicatorVisualRectInScene() const;
    QString text() const { return m_text; }

    bool closedByUser = false;

Q_SIGNALS:
    void sigActionFinish();
    void sigPopupVisibleChanged(bool visible);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int indicatorSide() const { return m_indicatorDiameter + 2 * m_indicatorBorderWidth; }
    // The bound a card must stay inside: the screen under the dot, in scene
    // coordinates, else the scene rectangle.
    QRect popupBounds(const QRect &dot) const;

    QColor m_indicatorColor = QColor(0x33, 0x88, 0xFF);
    QColor m_indicatorBorderColor = Qt::white;
    int m_indicatorDiameter = 28;
    int m_indicatorBorderWidth = 2;
    QString m_text;
    QRect m_markerRect;
    double m_pixelRatio = 1;
    CodeType m_type = CodeType::Unknown;
    QTimer m_hideTimer;
    QPointer<QRCodePopupWidget> m_popup;
    QPointer<TrigerGraphicsProxyWidget> m_popupProxy;
    bool m_persistentPopupMode = false;
};
