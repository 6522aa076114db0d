#pragma once

// Explains that a capture could not see the chat program's window because
// of a privacy option there, with a picture of where the option is.

#include <QDialog>
#include <QPixmap>

#include <memory>

struct WechatCaptureTipsForm;

class WechatCaptureTipsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit WechatCaptureTipsDialog(QWidget *parent = nullptr);
    ~WechatCaptureTipsDialog() override;

    // Whether the tips must be shown before a capture: this program cannot
    // tell that window's option, so never.
    static bool checkNeedShow();

    // A picture that does not load keeps the current one.
    void setDemonstrationImage(const QString &path);
    void setDemonstrationImage(const QPixmap &pixmap);
    bool isDontShowAgainChecked() const;
    void updateQSS();

private slots:
    void onCancelClicked();
    void onContinueClicked();

private:
    // No taller nor wider than the screen it opens on, with its frame.
    void fitScreen();

    std::unique_ptr<WechatCaptureTipsForm> m_form;
};
