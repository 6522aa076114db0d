#pragma once

// The frameless sign-in window; at most one exists.

#include "zorauth_export.h"

#include <QDialog>
#include <QPoint>

class LoginWidget;
class ZorIconButton;

class ZORAUTH_TESTS_EXPORT LoginDialog : public QDialog
{
    Q_OBJECT
public:
    // Shows the sign-in window, building it when none is open.
    static QWidget *ShowDialog();
    static LoginDialog *currentDialog() { return s_instance; }

    LoginWidget *loginWidget() const { return m_loginWidget; }
    QWidget *centralFrame() const { return m_central; }
    ZorIconButton *closeButton() const { return m_closeButton; }
    int shadowMargin() const { return m_margin; }

public Q_SLOTS:
    void updateDialogSize();

Q_SIGNALS:
    void sigLoginSuccess();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    explicit LoginDialog(QWidget *parent = nullptr);
    void initUI();
    void createCloseButton();
    void applyTranslucency();

    LoginWidget *m_loginWidget = nullptr;
    QWidget *m_central = nullptr;
    ZorIconButton *m_closeButton = nullptr;
    double m_ratio = 1.0;
    int m_margin = 0;
    bool m_dragging = false;
    QPoint m_dragOffset;
    bool m_resizing = false;
    bool m_composited = true;

    static LoginDialog *s_instance;
};
