#pragma once

// Pieces the account forms share: the "Get code" label's looks, the error
// line, the account checks and the resend countdown.

#include "zorauth_export.h"

#include <QObject>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

namespace ZorAuth {

// The colour of the account windows' links: the theme's main colour as a
// shade that reads on the theme's backgrounds.
ZORAUTH_TESTS_EXPORT QString linkColor();
// An active rich-text link, in the link colour unless given one, without
// underline.
ZORAUTH_TESTS_EXPORT QString linkHtml(const QString &text, const QString &color = QString(),
                                      const QString &extraStyle = QString());
// The code label as an active 12 pt link, or grey and inactive.
ZORAUTH_TESTS_EXPORT void setCodeLinkOffered(QLabel *label, const QString &text);
ZORAUTH_TESTS_EXPORT void setCodeLinkGrey(QLabel *label, const QString &text);

// The agreement line with the region's terms-of-service and privacy links,
// its texts translated in the showing class's context.
ZORAUTH_TESTS_EXPORT QString agreementHtml(const char *context);

// A red error line, hidden while empty.
ZORAUTH_TESTS_EXPORT QLabel *createErrorLabel(QWidget *parent);
ZORAUTH_TESTS_EXPORT void setErrorText(QLabel *label, const QString &text);

ZORAUTH_TESTS_EXPORT bool isEmailAccount(const QString &text);
ZORAUTH_TESTS_EXPORT bool isPhoneAccount(const QString &text);
// An account the region's sign-in methods accept.
ZORAUTH_TESTS_EXPORT bool isVaildAccount(const QString &text, int loginMethods);
// Six characters whose value is above zero ("000000" is no code).
ZORAUTH_TESTS_EXPORT bool isValidCode(const QString &code);

// A word-wrapped label in a layout that sizes by hints alone: keeps its
// minimum height at what its text needs at its width, so no line is cut.
ZORAUTH_TESTS_EXPORT void keepWrappedLabelWhole(QLabel *label);

// The wait before another code may be asked for: counts down once a second
// and reports each remaining value, then its end.
class ZORAUTH_TESTS_EXPORT ResendCountdown : public QObject
{
    Q_OBJECT
public:
    explicit ResendCountdown(QObject *parent = nullptr);
    void start(int seconds);
    void stop();
    bool isRunning() const { return m_remaining > 0; }
    int remaining() const { return m_remaining; }
    QTimer *timer() const { return m_timer; }

public Q_SLOTS:
    void tick();

Q_SIGNALS:
    void remainingChanged(int seconds);
    void finished();

private:
    QTimer *m_timer = nullptr;
    int m_remaining = 0;
};

} // namespace ZorAuth
