#include "zorconfirmonclose.h"

#include "zorshellsettings.h"

#include "zormsgbox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>

namespace {

constexpr qint64 kQuietAfterCloseMs = 200;

bool gShowing = false;
qint64 gLastClosedMs = 0;

std::function<qint64()> &confirmClock()
{
    static std::function<qint64()> now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return now;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("DialogUtils", text);
}

bool confirmationWanted(const QString &settingKey, int mask)
{
    if (settingKey.isEmpty())
        return true;
    if (mask == 0)
        return shellSetting<bool>(settingKey, true);
    return (shellSetting<int>(settingKey, mask) & mask) != 0;
}

void rememberNoMoreAsking(const QString &settingKey, int mask)
{
    ConfStorage *store = ConfStorage::instance();
    if (mask == 0)
        store->set<bool>(settingKey, false);
    else
        store->set<int>(settingKey, shellSetting<int>(settingKey, mask) & ~mask);
    saveSettingsSoon();
}

struct ShowingFlag
{
    ShowingFlag() { gShowing = true; }
    ~ShowingFlag() { gShowing = false; }
};

} // namespace

bool ConfirmOnClose(QWidget *parent, const QString &message, QString settingKey, QPoint *, bool standalone, int mask)
{
    if (gShowing || confirmClock()() - gLastClosedMs < kQuietAfterCloseMs)
        return false;
    if (!confirmationWanted(settingKey, mask))
        return true;
    const ShowingFlag showing;

    QPointer<ZorMsgBox> box = new ZorMsgBox(standalone ? nullptr : parent);
    if (standalone) {
        box->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        box->setWindowModality(Qt::ApplicationModal);
        box->enableMacPaintedShadow(true);
    }
    box->setTitle(tr("Close Confirmation"));
    box->setMessage(message);
    box->setMsgType(ZorMsgBox::Warning);
    box->setButton(ZorMsgBox::Confirm, tr("Yes"), ZorMsgBox::Main);
    box->setButton(ZorMsgBox::Cancel, tr("No"), ZorMsgBox::Normal);
    if (!settingKey.isEmpty()) {
        box->setNotAskAgainVisible(true);
        box->setNotAskAgainText(tr("Don't ask again"));
    }
    const int result = box->exec();
    gLastClosedMs = confirmClock()();
    if (!box) {
        qWarning("[DialogUtils::ConfirmOnClose] Confirmation dialog was destroyed with its parent");
        return false;
    }
    box->deleteLater();
    const bool confirmed = result == ZorMsgBox::Confirm;
    if (confirmed && box->isNotAskAgainChecked() && !settingKey.isEmpty())
        rememberNoMoreAsking(settingKey, mask);
    return confirmed;
}

void setConfirmOnCloseClock(std::function<qint64()> now)
{
    confirmClock() = now ? std::move(now) : [] { return QDateTime::currentMSecsSinceEpoch(); };
}
