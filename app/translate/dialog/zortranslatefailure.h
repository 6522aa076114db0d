#pragma once

// What the translation window tells the user when a request fails: what
// happened and what to do about it, in the window's own words, and which
// ways out it offers (Retry, Sign in).

#include <QString>

struct TranslateFailure
{
    QString message;
    bool offerRetry = false;
    bool offerSignIn = false;

    // A failed reply: its error text, Qt network error code and HTTP status
    // (0 when none came); retryable when the same request may be sent again;
    // timeoutMs is how long the request was given.
    static TranslateFailure fromReply(const QString &errorText, int networkError, int httpStatus, bool retryable,
                                      int timeoutMs);
    // A failure found here, not by the service (its text is already ours).
    static TranslateFailure local(const QString &errorText, bool retryable);
    // The user stopped the wait.
    static TranslateFailure cancelled(bool retryable);
    // The service answered without the translated text.
    static TranslateFailure emptyAnswer();
    // Speech could not be made or saved; errorText is the speech side's.
    static TranslateFailure forSpeech(const QString &errorText);
    // The answer is not in the form the service promises.
    static TranslateFailure unreadableAnswer();
};
