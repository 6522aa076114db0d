#include "downloadimagewindow.h"

#include "pinwindowroute.h"
#include "zormonitors.h"
#include "zoroutsideresources.h"
#include "zorrectutils.h"
#include "zorrichtextbudget.h"

#include "zorimagedecode.h"
#include "zorlogsanitizer.h"
#include "zornetwork.h"
#include "zornetworkreply.h"
#include "zorscreenutils.h"
#include "zorstyletheme.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char *const kTitleStyle = "font-size: 16px; font-weight: 600;";

// The address as the HTML attribute wrote it, its references decoded.
QString linkText(const QString &html)
{
    // The reader loads what the HTML names (style sheets, backgrounds)
    // through the provider, which reads no file.
    const ZorOutsideTextDocument provider;
    const QString text = ZorRichTextBudget::fitsLayout(html) ? QTextDocumentFragment::fromHtml(html, &provider).toPlainText()
                                                             : ZorRichTextBudget::plainText(html);
    return text.trimmed();
}

} // namespace

bool TryDownloadImageToPinFromMimeData(const QMimeData *mime)
{
    if (!mime || !mime->hasHtml())
        return false;
    const QString html = mime->html();
    const int start = html.indexOf(QLatin1String("StartFragment--><img"), 0, Qt::CaseInsensitive);
    if (start < 0)
        return false;
    const int tagEnd = html.indexOf(QLatin1Char('>'), start + 18);
    if (tagEnd < 0)
        return false;
    if (!html.mid(tagEnd + 1).trimmed().startsWith(QLatin1String("<!--EndFragment-->"), Qt::CaseInsensitive))
        return false;
    static const QRegularExpression source(QStringLiteral("<img[^>]+src=[\"']([^\"']+)[\"'][^>]*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString link = source.match(html).captured(1);
    if (link.isEmpty()) {
        qWarning("[TryDownloadImageToPinFromMimeData] failed to parse image url from html");
        return false;
    }
    auto *window = new DownloadImageWindow(link);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

DownloadImageWindow::DownloadImageWindow(const QString &link, QWidget *parent)
    : QDialog(parent)
    , m_link(linkText(link.trimmed()))
{
    m_timer = new QTimer(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Download Image"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(360, 180);
    AppleStyleParams style;
    style.addCommonQss = true;
    ZorStyleTheme::instance()->appleStyleTo(this, style);
    initUi();
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &DownloadImageWindow::onTimeout);
    QTimer::singleShot(0, this, &DownloadImageWindow::startDownload);
}

DownloadImageWindow::~DownloadImageWindow()
{
    cleanupReply();
}

void DownloadImageWindow::initUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("downloadPages"));
    layout->addWidget(m_pages);
    m_pages->addWidget(createDownloadingPage());
    m_pages->addWidget(createFailedPage());
}

QWidget *DownloadImageWindow::createDownloadingPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addStretch();
    auto *title = new QLabel(tr("Downloading image..."), page);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setStyleSheet(QLatin1String(kTitleStyle));
    layout->addWidget(title);
    auto *status = new QLabel(tr("Please wait while the image is being downloaded."), page);
    status->setAlignment(Qt::AlignCenter);
    status->setWordWrap(true);
    layout->addWidget(status);
    auto *progress = new QProgressBar(page);
    // A thin busy bar leaves the two-line status room in the fixed window.
    progress->setFixedHeight(8);
    progress->setTextVisible(false);
    progress->setRange(0, 0);
    layout->addWidget(progress);
    layout->addSpacing(4);
    auto *cancel = new QPushButton(tr("Cancel"), page);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

QWidget *DownloadImageWindow::createFailedPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addStretch();
    auto *title = new QLabel(tr("Download failed"), page);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QLatin1String(kTitleStyle));
    layout->addWidget(title);
    m_failedMessage = new QLabel(tr("Unable to download the image."), page);
    m_failedMessage->setObjectName(QStringLiteral("failedMessage"));
    m_failedMessage->setAlignment(Qt::AlignCenter);
    m_failedMessage->setWordWrap(true);
    layout->addWidget(m_failedMessage);
    layout->addSpacing(4);
    auto *close = new QPushButton(tr("Close"), page);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    auto *copyLink = new QLabel(page);
    copyLink->setObjectName(QStringLiteral("copyLinkLabel"));
    copyLink->setAlignment(Qt::AlignCenter);
    copyLink->setTextFormat(Qt::RichText);
    ZorStyleTheme::instance()->followTheme(copyLink, [this, copyLink] {
        ZorStyleTheme *theme = ZorStyleTheme::instance();
        copyLink->setText(QStringLiteral("<a href=\"copy\" style=\"color:%1; text-decoration:none;\">%2</a>")
                              .arg(theme->color(theme->ColorFgMuted).name(), tr("Copy image link")));
    });
    copyLink->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                      | Qt::LinksAccessibleByKeyboard);
    copyLink->setOpenExternalLinks(false);
    connect(copyLink, &QLabel::linkActivated, this,
            [this] { QGuiApplication::clipboard()->setText(m_link, QClipboard::Clipboard); });
    layout->addWidget(copyLink);
    layout->addStretch();
    return page;
}

QString DownloadImageWindow::safeUrlForLog() const
{
    return ZorLogSanitizer::SafeUrlForLog(m_link);
}

void DownloadImageWindow::startDownload()
{
    if (m_reply)
        return;
    const QUrl url = QUrl::fromUserInput(m_link.trimmed());
    if (!url.isValid() || url.scheme().isEmpty()) {
        qWarning().noquote() << "[DownloadImageWindow::startDownload] invalid image url:" << safeUrlForLog();
        showFailedPage(tr("Invalid image link."));
        return;
    }
    // Only web addresses: any other text would name one of the client's own
    // service endpoints, and other schemes read local data.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        showFailedPage(QString());
        return;
    }
    ZorNetwork::GetParams params;
    params.endpoint = url.toString();
    params.timeoutMs = m_timeoutMs;
    params.checkJsonError = false;
    params.followRedirects = true;
    params.maxResponseBytes = kMaxBodyBytes;
    params.anonymous = true;
    m_reply = ZorNetwork::instance()->get(params, this);
    if (!m_reply) {
        showFailedPage(QString());
        return;
    }
    connect(m_reply, &ZorNetworkReply::replyFinished, this, &DownloadImageWindow::onReplyFinished);
    connect(m_reply, &ZorNetworkReply::replyError, this, &DownloadImageWindow::onReplyError);
    m_timer->start(m_timeoutMs);
}

void DownloadImageWindow::onReplyFinished(const QByteArray &bytes)
{
    m_reply = nullptr;
    m_timer->stop();
    // Decoded off the GUI thread; the window waits on its downloading page.
    ZorDecodeImageCappedInBackground(bytes, kZorMaxDecodedPixels, this, [this](const QImage &image, bool tooLarge) {
        onImageDecoded(image, tooLarge);
    });
}

void DownloadImageWindow::onImageDecoded(const QImage &image, bool tooLarge)
{
    if (tooLarge) {
        qWarning().noquote() << "[DownloadImageWindow::startDownload] image too large:" << safeUrlForLog();
        showFailedPage(tr("The image is too large."));
        return;
    }
    if (image.isNull()) {
        qWarning().noquote() << "[DownloadImageWindow::startDownload] failed to decode image:" << safeUrlForLog();
        showFailedPage(tr("Failed to parse image data."));
        return;
    }
    finishWithImage(image);
}

void DownloadImageWindow::onReplyError(const QString &error)
{
    m_reply = nullptr;
    m_timer->stop();
    qWarning().noquote() << "[DownloadImageWindow::startDownload] download failed:"
                         << ZorLogSanitizer::SafeTextForLog(error) << safeUrlForLog();
    showFailedPage(error);
}

void DownloadImageWindow::onTimeout()
{
    qWarning().noquote() << "[DownloadImageWindow::startDownload] download timed out:" << safeUrlForLog();
    cleanupReply();
    showFailedPage(tr("Request timed out."));
}

void DownloadImageWindow::showFailedPage(const QString &reason)
{
    m_failedMessage->setText(reason.isEmpty() ? tr("Unable to download the image.")
                                              : tr("Unable to download the image.\n%1").arg(reason));
    m_pages->setCurrentIndex(1);
    // A reason on its own line, or one that wraps, needs more than the
    // window's usual height: the window grows to show all of it.
    const int need = layout()->totalHeightForWidth(width());
    if (need > height())
        setFixedHeight(need);
}

void DownloadImageWindow::cleanupReply()
{
    m_timer->stop();
    if (!m_reply)
        return;
    disconnect(m_reply, nullptr, this, nullptr);
    m_reply->abortAndDeleteLater();
    m_reply = nullptr;
}

void DownloadImageWindow::finishWithImage(const QImage &image)
{
    close();
    QMimeData mime;
    mime.setImageData(image);
    mime.setText(m_link);
    PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime);
}

void DownloadImageWindow::moveToCursorScreenCenter()
{
    const QRect area = ZorMonitors::underPointer().available;
    if (area.isEmpty()) {
        qWarning("[DownloadImageWindow::moveToCursorScreenCenter] screen is null");
        return;
    }
    move(TopLeftCentredIn(area, size()));
}

void DownloadImageWindow::showEvent(QShowEvent *event)
{
    moveToCursorScreenCenter();
    QDialog::showEvent(event);
}

void DownloadImageWindow::closeEvent(QCloseEvent *event)
{
    cleanupReply();
    QDialog::closeEvent(event);
}
