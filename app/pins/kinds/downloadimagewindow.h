#pragma once

// Pasted or dropped HTML that is nothing but one image tag carries a link,
// not the image: a small stay-on-top window downloads it, shows progress or
// why it failed (with a way to copy the link), and hands a decoded image to
// the pin manager, which pins it with the link as its text. Only http and
// https links are fetched; the body and the decoded picture are size-capped.

#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;
class QMimeData;
class QStackedWidget;
class QTimer;
class ZorNetworkReply;

// True when the data was such an image link and a download window opened.
bool TryDownloadImageToPinFromMimeData(const QMimeData *mime);

class DownloadImageWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 15000;
    static constexpr qint64 kMaxBodyBytes = 50 * 1024 * 1024;

    explicit DownloadImageWindow(const QString &link, QWidget *parent = nullptr);
    ~DownloadImageWindow() override;

    QString imageLink() const { return m_link; }
    // Before the download starts (it starts once the event loop runs).
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void initUi();
    QWidget *createDownloadingPage();
    QWidget *createFailedPage();
    void startDownload();
    void onReplyFinished(const QByteArray &bytes);
    void onImageDecoded(const QImage &image, bool tooLarge);
    void onReplyError(const QString &error);
    void onTimeout();
    void showFailedPage(const QString &reason);
    void finishWithImage(const QImage &image);
    void cleanupReply();
    void moveToCursorScreenCenter();
    QString safeUrlForLog() const;

    QString m_link;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_failedMessage = nullptr;
    ZorNetworkReply *m_reply = nullptr;
    QTimer *m_timer = nullptr;
    int m_timeoutMs = kTimeoutMs;
};
