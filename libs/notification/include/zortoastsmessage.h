#pragma once

// The short self-closing message: a small coloured frame that fades in,
// stays for its display time, fades out and deletes itself. Without a parent
// it is a window near the top of a screen; with one, a child near the
// parent's top. Toasts shown together stack there (zortoaststack.h).

#include "zornotification_export.h"

#include <QFrame>
#include <QPointer>

#include <memory>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QScreen;
class QTimer;

class ZORNOTIFICATION_EXPORT ZorToastsMessage : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(double customOpacity READ customOpacity WRITE setCustomOpacity)
public:
    enum MessageType { Success = 0, Message = 1, Warning = 2, Error = 3 };

    struct Params
    {
        MessageType type = Message;
        QString message;
        int duration = 2000;
        bool showCloseButton = false;
        bool extraFlag = false;
    };

    explicit ZorToastsMessage(Params params, QWidget *parent = nullptr);
    ~ZorToastsMessage() override;

    void popup();
    static ZorToastsMessage *showMessage(Params params, QWidget *parent = nullptr);
    void setDisplayScreen(QScreen *screen);
    void updateQSS();
    void fadeIn();
    void fadeOut();
    void closeToast();

    double customOpacity() const { return m_customOpacity; }
    void setCustomOpacity(double opacity) { m_customOpacity = opacity; }

    // The class names the style sheet selects on for a message type.
    static QString frameClass(int type);
    static QString textClass(int type);

    QLabel *messageLabel() const { return m_label; }
    QPushButton *closeButton() const { return m_closeButton; }
    QFrame *mainFrame() const { return m_mainFrame; }

Q_SIGNALS:
    void sigMessageAutoClosed();
    void sigMessageManuallyClosed();

public Q_SLOTS:
    void onAutoCloseTimeout();
    void onFadeOutFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void runFade(double from, double to);
    QRect placeArea() const;
    bool sharesPlaceWith(const ZorToastsMessage *other) const;
    // Places every live toast of this one's place.
    void restack();
    // Out of the live toasts; the others of its place move up.
    void leaveStack();

    Params m_params;
    QFrame *m_mainFrame = nullptr;
    QLabel *m_label = nullptr;
    QPushButton *m_closeButton = nullptr;
    QTimer *m_autoCloseTimer = nullptr;
    QPropertyAnimation *m_fade = nullptr;
    QGraphicsOpacityEffect *m_opacityEffect = nullptr;
    double m_pixelRatio = 1.0;
    double m_customOpacity = 1.0;
    bool m_manuallyClosed = false;
    QScreen *m_displayScreen = nullptr;
    QPointer<QScreen> m_placeScreen; // a screen unplugged meanwhile goes null
};
