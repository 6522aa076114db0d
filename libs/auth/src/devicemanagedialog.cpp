#include "devicemanagedialog_p.h"

#include "zorauthcontrols_p.h"
#include "zorauthrequest_p.h"
#include "zorauthresources_p.h"
#include "zormsgbox.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

template <class T>
void takeIf(const QJsonObject &object, const char *key, QJsonValue::Type type, T &field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.type() == type)
        field = value.toVariant().value<T>();
}

QDateTime parseUpdateAt(const QJsonValue &value)
{
    if (value.isDouble())
        return QDateTime::fromMSecsSinceEpoch(qint64(value.toDouble()));
    if (!value.isString())
        return QDateTime();
    const QDateTime precise = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return precise.isValid() ? precise : QDateTime::fromString(value.toString(), Qt::ISODate);
}

} // namespace

LoginSessionInfo::LoginSessionInfo(const QByteArray &json)
{
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    takeIf(object, "session_id", QJsonValue::String, sessionId);
    takeIf(object, "isCurrent", QJsonValue::Bool, isCurrent);
    updateAt = parseUpdateAt(object.value(QLatin1String("updateAt")));
    const QJsonValue os = object.value(QLatin1String("osinfo"));
    if (!os.isObject())
        return;
    const QJsonObject info = os.toObject();
    takeIf(info, "os_type", QJsonValue::String, osInfo.osType);
    takeIf(info, "host_name", QJsonValue::String, osInfo.hostName);
    takeIf(info, "os_ver_major", QJsonValue::Double, osInfo.osVerMajor);
    takeIf(info, "os_ver_minor", QJsonValue::Double, osInfo.osVerMinor);
    takeIf(info, "os_ver_patch", QJsonValue::Double, osInfo.osVerPatch);
}

bool LoginSessionInfo::isActive(const QDateTime &now) const
{
    return updateAt.isValid() && updateAt > now.addDays(-1);
}

QString LoginSessionInfo::osText() const
{
    const QString &type = osInfo.osType;
    if (type == QLatin1String("windows")) {
        if (osInfo.osVerMajor == 10 && osInfo.osVerPatch >= 22000)
            return QStringLiteral("Windows 11");
        return QObject::tr("Windows %1").arg(osInfo.osVerMajor);
    }
    if (type == QLatin1String("macos"))
        return QObject::tr("MacOS %1.%2").arg(osInfo.osVerMajor).arg(osInfo.osVerMinor);
    if (type == QLatin1String("linux"))
        return QObject::tr("Linux");
    return QObject::tr("Unknown");
}

QString LoginSessionInfo::relativeTime(const QDateTime &when, const QDateTime &now)
{
    const qint64 s = when.isValid() ? when.secsTo(now) : 0;
    if (s < 60)
        return QObject::tr("Just now");
    if (s < 3600)
        return QObject::tr("%1 minutes ago").arg(s / 60);
    if (s < 86400)
        return QObject::tr("%1 hours ago").arg(s / 3600);
    if (s < 2592000)
        return QObject::tr("%1 days ago").arg(s / 86400);
    if (s < 31536000)
        return QObject::tr("%1 months ago").arg(s / 2592000);
    return QObject::tr("%1 years ago").arg(s / 31536000);
}

DeviceItem::DeviceItem(const LoginSessionInfo &session, QWidget *parent)
    : QFrame(parent)
    , m_sessionId(session.sessionId)
{
    setObjectName(QStringLiteral("DeviceItem"));
    resize(805, 57);
    auto *row = new QHBoxLayout(this);
    const QMargins margins = row->contentsMargins();
    row->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
    auto *texts = new QVBoxLayout;
    auto *name = new QLabel(QStringLiteral("%1(%2)").arg(session.osInfo.hostName, session.osText()), this);
    name->setObjectName(QStringLiteral("lblName"));
    auto *tags = new QHBoxLayout;
    auto *current = new QLabel(tr("Current device"), this);
    current->setObjectName(QStringLiteral("tagCurrent"));
    auto *active = new QLabel(tr("Active device"), this);
    active->setObjectName(QStringLiteral("tagActive"));
    auto *time = new QLabel(LoginSessionInfo::relativeTime(session.updateAt), this);
    time->setObjectName(QStringLiteral("lblActiveTime"));
    tags->addWidget(current);
    tags->addWidget(active);
    tags->addWidget(time);
    tags->addStretch(1);
    texts->addWidget(name);
    texts->addLayout(tags);
    row->addLayout(texts);
    row->addStretch(1);
    m_delete = new QPushButton(tr("Sign out"), this);
    m_delete->setObjectName(QStringLiteral("btnDelete"));
    m_delete->setProperty("DangerButton", QStringLiteral("1"));
    row->addWidget(m_delete);

    current->setVisible(session.isCurrent);
    active->setVisible(!session.isCurrent && session.isActive());
    time->setVisible(!session.isCurrent);
    m_delete->setVisible(!session.isCurrent);
    connect(m_delete, &QPushButton::clicked, this, &DeviceItem::logout);
}

void DeviceItem::signOutFailed(const QString &message)
{
    m_delete->setEnabled(true);
    m_delete->setText(tr("Sign Out"));
    ZorMsgBox::warning(this, tr("Error"), message, QMessageBox::Ok, QMessageBox::NoButton);
}

void DeviceItem::logout()
{
    m_delete->setEnabled(false);
    m_delete->setText(tr("Logging out..."));
    auto onReply = [this](const QByteArray &body) {
        if (ZorAuth::replyObject(body).value(QLatin1String("result")).toString() == QLatin1String("ok")) {
            emit deviceDeleted();
            return;
        }
        signOutFailed(tr("Failed to sign out device"));
    };
    auto onError = [this](const QString &error) { signOutFailed(tr("Failed to sign out device: %1").arg(error)); };
    if (!ZorAuth::postAccountRequest(QStringLiteral("LogoutLoginSession"),
                                     QJsonObject{{QStringLiteral("sid"), m_sessionId}}, this, onReply, onError))
        signOutFailed(tr("Failed to sign out device"));
}

DeviceManageDialog *DeviceManageDialog::s_instance = nullptr;

DeviceManageDialog::DeviceManageDialog(QWidget *parent)
    : QDialog(parent)
{
    updateQSS();
    const double r = getPixelRatio(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(int(16 * r), int(16 * r), int(16 * r), int(16 * r));
    layout->setSpacing(int(12 * r));
    setWindowTitle(tr("Device Manage"));
    setObjectName(QStringLiteral("DeviceManageDialog"));
    m_loading = new ZorAuth::LoadingIndicator(this);
    m_loading->setSize(int(40 * r));
    layout->addWidget(m_loading, 0, Qt::AlignHCenter);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("deviceManageScrollArea"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list = new QWidget(scroll);
    m_list->setObjectName(QStringLiteral("deviceListContainer"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(int(12 * r));
    m_listLayout->addStretch(1);
    scroll->setWidget(m_list);
    layout->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setMinimumWidth(int(100 * r));
    buttons->addWidget(close);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    fetchSessionList();
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    if (s_instance)
        s_instance->close();
    s_instance = this;
}

DeviceManageDialog::~DeviceManageDialog()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void DeviceManageDialog::updateQSS()
{
    AppleStyleParams params;
    params.qssFiles = QStringList{ZorAuth::styleSheetPath(QStringLiteral("DeviceManageDialog.qss"))};
    ZorStyleTheme::instance()->appleStyleTo(this, params);
    const double r = getPixelRatio(this);
    setMinimumSize(int(466 * r), int(500 * r));
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
}

void DeviceManageDialog::fetchSessionList()
{
    if (!ZorAuth::getAccountRequest(
            QStringLiteral("GetLoginSessionList"), this, [this](const QByteArray &body) { onSessionListReceived(body); },
            [this](const QString &error) { onSessionListError(error); }))
        onSessionListError(tr("the request could not be sent"));
}

void DeviceManageDialog::onSessionListReceived(const QByteArray &body)
{
    m_loading->hide();
    const QJsonObject object = ZorAuth::replyObject(body);
    if (!object.contains(QLatin1String("sessions")))
        return;
    QList<LoginSessionInfo> sessions;
    const QJsonArray array = object.value(QLatin1String("sessions")).toArray();
    for (const QJsonValue &value : array)
        sessions.append(LoginSessionInfo(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)));
    std::stable_sort(sessions.begin(), sessions.end(), [](const LoginSessionInfo &a, const LoginSessionInfo &b) {
        if (a.isCurrent != b.isCurrent)
            return !a.isCurrent;
        return a.updateAt < b.updateAt;
    });
    for (const LoginSessionInfo &session : qAsConst(sessions)) {
        auto *item = new DeviceItem(session, m_list);
        m_listLayout->insertWidget(m_listLayout->count() - 1, item);
        connect(item, &DeviceItem::deviceDeleted, this, [this, item] {
            m_listLayout->removeWidget(item);
            item->deleteLater();
        });
    }
}

void DeviceManageDialog::onSessionListError(const QString &error)
{
    m_loading->hide();
    auto *label = new QLabel(tr("Failed to load device list: %1").arg(error), m_list);
    ZorStyleTheme::instance()->setTextColorFromTheme(label, ZorStyleTheme::instance()->ColorFailedText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    m_listLayout->insertWidget(0, label);
}
