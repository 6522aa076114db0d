#include "zorupgradeui.h"

#include "zorlogsanitizer.h"
#include "zormsgbox.h"
#include "zornotification.h"
#include "zorstartedprogram.h"

#include <QDebug>
#include <QUrl>

namespace {

ZorUpgradeUi::NoticePresenter &noticePresenter()
{
    static ZorUpgradeUi::NoticePresenter presenter;
    return presenter;
}

ZorUpgradeUi::BoxPresenter &boxPresenter()
{
    static ZorUpgradeUi::BoxPresenter presenter;
    return presenter;
}

} // namespace

namespace ZorUpgradeUi {

void setNoticePresenter(NoticePresenter presenter)
{
    noticePresenter() = std::move(presenter);
}

void showNotice(const ZorUpgradeNotice &notice)
{
    if (noticePresenter()) {
        noticePresenter()(notice);
        return;
    }
    ZorNotificationParams params;
    params.title = notice.title;
    params.message = notice.message;
    params.duration = notice.durationMs;
    params.mainButtonText = notice.buttonText;
    params.onMainButton = notice.onButton;
    params.noAskAgainId = notice.noAskAgainId;
    ZorNotificationShow(params);
}

void setBoxPresenter(BoxPresenter presenter)
{
    boxPresenter() = std::move(presenter);
}

QMessageBox::StandardButton showBox(BoxKind kind, QWidget *parent, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons)
{
    if (boxPresenter())
        return boxPresenter()(kind, parent, title, text, buttons);
    return kind == BoxKind::Warning ? ZorMsgBox::warning(parent, title, text, buttons, QMessageBox::NoButton)
                                    : ZorMsgBox::information(parent, title, text, buttons, QMessageBox::NoButton);
}

bool openServicePage(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        qWarning().noquote() << "[ZorUpgradeUi::openServicePage] Refusing a page that is not https:"
                             << ZorLogSanitizer::SafeUrlForLog(address);
        return false;
    }
    return ZorStartedProgram::openUrl(url);
}

} // namespace ZorUpgradeUi
