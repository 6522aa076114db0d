#pragma once

// The floating pill that counts seconds down before an action (a recording,
// a delayed screenshot) starts. It can be dragged and cancelled; at the end
// it leaves the screen at once, reports the timeout 100 ms later and
// deletes itself 2 s later. At most one pill lives per key.

#include "zorwidget_export.h"

#include <QMainWindow>
#include <QRect>

class QLabel;
class QTimer;

class ZORWIDGET_EXPORT ZorCountdownDialog : public QMainWindow
{
    Q_OBJECT
public:
    struct Params
    {
        int seconds = 0;
        QRect geometry;
        QRect anchorRect;
        QString text;
        bool reservedFlag = false;
        QString key;
    };

    static ZorCountdownDialog *startCountdown(const Params &params);

    explicit ZorCountdownDialog(const Params &params, QWidget *parent = nullptr);
    ~ZorCountdownDialog() override;

    void finishAndClose();
    QRect closeButtonRect() const;
    int remainingSeconds() const { return m_remainingSeconds; }
    QString shownText() const;
    double pixelRatio() const { return m_pixelRatio; }

Q_SIGNALS:
    void sigTimeout();
    void sigCanceled();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setupUi();
    void updateCountdownText();
    void placeAtAnchor();
    void placeDefault();
    void onTick();
    void onProgress();
    void handleTimeoutFadeAndClose();
    int scaled(double n) const;

    Params m_params;
    QLabel *m_textLabel = nullptr;
    QTimer *m_tickTimer = nullptr;
    QTimer *m_progressTimer = nullptr;
    int m_remainingSeconds = 0;
    int m_totalMs = 0;
    int m_elapsedMs = 0;
    double m_pixelRatio = 1.0;
    bool m_finished = false;
    bool m_timeoutPending = false;
    bool m_dragging = false;
    QPoint m_dragOffset;
    bool m_closeHovered = false;
};
