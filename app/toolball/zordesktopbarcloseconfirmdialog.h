#pragma once

// The card that asks whether the floating ball should be closed for good,
// as a confirmation or as the one-time prompt after an upgrade. At most one
// is active; a new one dismisses the previous one silently. Each way of
// ending it is reported once.

#include <QDialog>
#include <QPointer>

class QLabel;
class QAbstractButton;
class QPushButton;

class ZorDesktopBarCloseConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    enum Mode { UpgradePrompt = 0, CloseConfirm = 1 };

    ZorDesktopBarCloseConfirmDialog(double scale, Mode mode, QWidget *parent = nullptr);
    ~ZorDesktopBarCloseConfirmDialog() override;

    bool confirmClose(const QRect &anchor);
    void showDialog(const QRect &anchor);
    void closeExistingDialog();
    void setPendingTrack(const QString &action, const QString &source);
    QString modeToTrackValue() const;
    static ZorDesktopBarCloseConfirmDialog *activeDialog() { return sActiveDialog; }
    QString picturePath() const { return m_picturePath; }
    QPushButton *primaryButton() const { return m_primaryButton; }
    QPushButton *secondaryButton() const { return m_secondaryButton; }
    QAbstractButton *closeButton() const { return m_closeButton; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public:
    void done(int result) override;

private:
    void buildUi();
    void applyTexts();
    void dismissOthers(bool becomeActive);
    void positionDialog(const QRect &anchor);

    static QPointer<ZorDesktopBarCloseConfirmDialog> sActiveDialog;
    double m_scale;
    Mode m_mode;
    bool m_dragging = false;
    QPoint m_dragOffset;
    QWidget *m_central = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_image = nullptr;
    QLabel *m_hint = nullptr;
    QAbstractButton *m_closeButton = nullptr;
    QPushButton *m_primaryButton = nullptr;
    QPushButton *m_secondaryButton = nullptr;
    QString m_pendingAction;
    QString m_pendingSource;
    QString m_picturePath;
    bool m_tracked = false;
    bool m_superseded = false;
};
