#include "zorauthformparts_p.h"

#include "zorauth.h"
#include "zoroutsideresources.h"
#include "zorrichtextbudget.h"
#include "zorstyletheme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTextDocument>
#include <QtMath>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QVariant>

namespace ZorAuth {

QString linkColor()
{
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    return theme->color(theme->ColorMainText).name();
}

QString linkHtml(const QString &text, const QString &color, const QString &extraStyle)
{
    return QStringLiteral("<a href=\"#\"><span style=\"color: %1; text-decoration: none;%2\">%3</span></a>")
        .arg(color.isEmpty() ? linkColor() : color, extraStyle, text.toHtmlEscaped());
}

void setCodeLinkOffered(QLabel *label, const QString &text)
{
    label->setText(linkHtml(text, QString(), QStringLiteral(" font-size: 12pt;")));
    label->setEnabled(true);
}

void setCodeLinkGrey(QLabel *label, const QString &text)
{
    label->setText(QStringLiteral("<span style=\"color: #888888; font-size: 12pt;\">%1</span>").arg(text.toHtmlEscaped()));
    label->setEnabled(false);
}

QString agreementHtml(const char *context)
{
    const auto text = [context](const char *source) { return QCoreApplication::translate(context, source); };
    const AuthConfig &region = config();
    return QStringLiteral("<html><head><body><p><span style=\"color:#6e757c;\">%1</span><a href=\"%2\"><span "
                          "style=\"color:LINK;\">%3</span></a><span style=\"color:#6e757c;\">%4</span><a "
                          "href=\"%5\"><span style=\"color:LINK;\">%6</span></a><span "
                          "style=\"color:#6e757c;\">%7</span></p></body></html>")
        .replace(QLatin1String("LINK"), linkColor())
        .arg(text(QT_TRANSLATE_NOOP("SignInWidget", "Please read the ")), region.termsOfServiceUrl.toHtmlEscaped(),
             text(QT_TRANSLATE_NOOP("SignInWidget", "Terms of Service")), text(QT_TRANSLATE_NOOP("SignInWidget", " and ")),
             region.privacyPolicyUrl.toHtmlEscaped(), text(QT_TRANSLATE_NOOP("SignInWidget", "Privacy Policy")),
             text(QT_TRANSLATE_NOOP("SignInWidget",
                                    " carefully. By continuing, you are indicating your agreement.")));
}

QLabel *createErrorLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("lblErrorLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setProperty("InputErrorTips", QStringLiteral("1"));
    label->hide();
    return label;
}

void setErrorText(QLabel *label, const QString &text)
{
    // The account service's error texts show here: rich only within the budget.
    ZorRichTextBudget::setLabelText(label, text);
    label->setVisible(!text.isEmpty());
}

bool isEmailAccount(const QString &text)
{
    static const QRegularExpression email(QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"));
    return email.match(text).hasMatch();
}

bool isPhoneAccount(const QString &text)
{
    static const QRegularExpression phone(QStringLiteral("^1[3-9]\\d{9}$"));
    return phone.match(text).hasMatch();
}

bool isVaildAccount(const QString &text, int loginMethods)
{
    if (text.isEmpty())
        return false;
    const bool email = (loginMethods & 0x02) != 0;
    const bool phone = (loginMethods & 0x04) != 0;
    return (email && isEmailAccount(text)) || (phone && isPhoneAccount(text));
}

bool isValidCode(const QString &code)
{
    bool ok = false;
    return code.size() == 6 && code.toInt(&ok) > 0 && ok;
}

namespace {

class WrappedLabelHeight : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            auto *label = static_cast<QLabel *>(watched);
            // Laid out as the label draws it: with the font the style sheet gave it.
            ZorOutsideTextDocument document;
            document.setDefaultFont(label->font());
            const bool rich = label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            if (rich)
                document.setHtml(label->text());
            else
                document.setPlainText(label->text());
            document.setTextWidth(label->contentsRect().width());
            const QMargins margins = label->contentsMargins();
            const int needed = qCeil(document.size().height()) + margins.top() + margins.bottom();
            if (needed > 0 && needed != label->minimumHeight())
                label->setMinimumHeight(needed);
        }
        return false;
    }
};

} // namespace

void keepWrappedLabelWhole(QLabel *label)
{
    label->installEventFilter(new WrappedLabelHeight(label));
}

ResendCountdown::ResendCountdown(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &ResendCountdown::tick);
}

void ResendCountdown::start(int seconds)
{
    m_remaining = seconds;
    emit remainingChanged(m_remaining);
    m_timer->start();
}

void ResendCountdown::stop()
{
    m_timer->stop();
    m_remaining = 0;
}

void ResendCountdown::tick()
{
    if (m_remaining <= 0) {
        m_timer->stop();
        return;
    }
    const int before = m_remaining--;
    if (before > 1) {
        emit remainingChanged(m_remaining);
        return;
    }
    m_timer->stop();
    emit finished();
}

} // namespace ZorAuth
