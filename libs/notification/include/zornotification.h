#pragma once

// The program's own corner notification: one themed window at the top right
// of the primary screen with a chime, an icon, a title, a message and
// optionally an action button and a "Don't ask again" box. A new
// notification replaces the content of the current one.

#include "zornotification_export.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QPoint>
#include <QTimer>

#include <functional>
#include <memory>

class QCheckBox;
class QPropertyAnimation;
struct ZorNotificationForm;

struct ZorNotificationParams
{
    QString title = QCoreApplication::translate("QObject", "Zorbel Notification");
    QString message;
    int duration = -1; // ms; only a positive value changes the window's display time
    std::function<void()> onMainButton;
    QString mainButtonText;
    QPixmap icon; // null: the application's icon
    std::function<void()> onClose;
    std::function<void()> onTimeout;
    QString noAskAgainId;
};

enum class NotificationCloseType { Manual = 0, Timeout = 1, MainButton = 2 };

enum NotificationPosition : int { NotificationPositionTopRight = 1 };

ZORNOTIFICATION_EXPORT void ZorNotificationShow(ZorNotificationParams params);
ZORNOTIFICATION_EXPORT bool ZorNotificationExists();
// Closes the notification at once (nothing stored, no callback) and waits
// 100 ms so a screen grab right after does not catch it.
ZORNOTIFICATION_EXPORT void ZorNotificationClear();
// Plays the program's chime once and returns at once; without a sound
// server nothing plays.
ZORNOTIFICATION_EXPORT void playNotificationSound();
ZORNOTIFICATION_EXPORT QPoint getNotificationRightPosition(NotificationPosition &position, int margin);

class ZORNOTIFICATION_EXPORT ZorNotificationWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit ZorNotificationWindow(QWidget *parent = nullptr);
    ~ZorNotificationWindow() override;

    void applyParams(const ZorNotificationParams &params);
    void saveNoAskAgainSelection();
    void updateQSS();
    void onBtnMainClicked();

    int displayInterval() const { return m_displayTimer.interval(); }
    const ZorNotificationParams &params() const { return m_params; }
    bool isDisplayTimerActive() const { return m_displayTimer.isActive(); }
    bool isClosing() const { return m_closing; }
    // Where the slide ends, on the primary screen's available area.
    QRect endGeometry() const;
    static QRect endGeometryFor(const QRect &available, double ratio, int height);
    QCheckBox *noAskAgainBox() const { return m_noAskAgain; }

public Q_SLOTS:
    void showAnimated();
    void closeAnimated();
    void closeAnimated(NotificationCloseType closeType);
    void closeImmediately();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QPoint m_dragStartPoint;
    QPoint m_dragStartPos;
    std::unique_ptr<ZorNotificationForm> m_form;
    QCheckBox *m_noAskAgain = nullptr;
    double m_pixelRatio = 1.0;
    ZorNotificationParams m_params;
    QTimer m_displayTimer;
    QPropertyAnimation *m_fade = nullptr;
    QPropertyAnimation *m_slide = nullptr;
    bool m_closing = false;
};

namespace ZorNotification {
// The current window, or null.
ZORNOTIFICATION_TESTS_EXPORT ZorNotificationWindow *CurrentWindow();
// Replaces what playNotificationSound does; null restores the chime.
ZORNOTIFICATION_TESTS_EXPORT void SetSoundPlayer(std::function<void()> player);
} // namespace ZorNotification
