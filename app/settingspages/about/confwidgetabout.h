#pragma once

// The "About" page: icon, name and version, the update button, the user
// guide, feedback and (in developer mode) debug information, the log export
// link, the social media block, the legal notice and the legal links. The
// fifth Shift-click on the icon opens the debug dialog.

#include <QLabel>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QPushButton;
class QVBoxLayout;
class UpdateButton;

class LogoLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
    int clickCount() const { return mClickCount; }

    // Opens the debug dialog; tests put in their own.
    static std::function<void()> openDebugDialog;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    int mClickCount = 0;
};

class SocialMediaQrcode : public QWidget
{
    Q_OBJECT
public:
    explicit SocialMediaQrcode(QWidget *parent = nullptr);

    void setupUi();
    void updateContent(int which);
    void onWechatClicked();
    void onXhsClicked();
    void onXClicked();

    bool isChinaRegion() const { return mIsChinaRegion; }
    QLabel *qrLabel() const { return mQrLabel; }
    QLabel *captionLabel() const { return mCaption; }

private:
    bool mIsChinaRegion = false;
    QAbstractButton *mWechat = nullptr;
    QAbstractButton *mXhs = nullptr;
    QPushButton *mX = nullptr;
    QButtonGroup *mGroup = nullptr;
    QLabel *mQrLabel = nullptr;
    QLabel *mCaption = nullptr;
};

namespace KvConf {

class ConfWidgetAbout : public QWidget
{
    Q_OBJECT
public:
    explicit ConfWidgetAbout(QWidget *parent = nullptr);

    void initButtonStyle(QPushButton *button, double ratio);
    void onLinkClicked(const QString &link);
    void openFeedback();
    void openDebugInfo();
    void exportLogsAndCrashReports();

    // Where links that are not the page's own go; tests put in their own.
    static std::function<void(const QString &url)> openUrl;
    // Where the log export looks; tests put in their own folders.
    static std::function<QString()> appRoot;
    static std::function<QString()> auxiliaryLog;

    LogoLabel *logo() const { return mLogo; }
    QLabel *policyLabel() const { return mLblPolicy; }
    QLabel *exportLogsLabel() const { return mLblExportLogs; }
    QPushButton *debugInfoButton() const { return mBtnDebugInfo; }
    SocialMediaQrcode *socialMedia() const { return mSocial; }

private:
    QVBoxLayout *mLayout = nullptr;
    LogoLabel *mLogo = nullptr;
    QLabel *mLblVersion = nullptr;
    UpdateButton *mBtnUpdate = nullptr;
    QPushButton *mBtnUsingDoc = nullptr;
    QPushButton *mBtnFeedBack = nullptr;
    QPushButton *mBtnDebugInfo = nullptr;
    QLabel *mLblExportLogs = nullptr;
    SocialMediaQrcode *mSocial = nullptr;
    QLabel *mLblCopyright = nullptr;
    QLabel *mLblPolicy = nullptr;
};

} // namespace KvConf
