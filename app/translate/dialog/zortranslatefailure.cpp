#include "zortranslatefailure.h"

#include <zornetworkreply.h>

#include <QCoreApplication>
#include <QNetworkReply>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TranslateFailure", text);
}

} // namespace

TranslateFailure TranslateFailure::fromReply(const QString &errorText, int networkError, int httpStatus,
                                             bool retryable, int timeoutMs)
{
    TranslateFailure failure;
    failure.offerRetry = retryable;
    if (ZorNetworkReply::isSignInFailure(errorText)) {
        failure.message = tr("Zorbel's own translation runs on its online service, which needs you to be signed in to a "
                             "Zorbel account. Sign in, then select Retry, or choose Baidu or Youdao with a key of "
                             "yours in Configuration.");
        failure.offerSignIn = true;
        // Nothing was sent: once signed in, the same request may go.
        failure.offerRetry = true;
        return failure;
    }
    if (networkError == QNetworkReply::TimeoutError || networkError == QNetworkReply::ProxyTimeoutError) {
        failure.message = tr("The translation service did not answer within %1 seconds. Check your internet "
                             "connection, then select Retry.")
                              .arg((std::max(timeoutMs, 0) + 999) / 1000);
        return failure;
    }
    if (ZorNetworkReply::neverReachedServer(networkError)) {
        failure.message = tr("The translation service could not be reached. Check your internet connection, "
                             "then select Retry.");
        return failure;
    }
    if (networkError == QNetworkReply::RemoteHostClosedError
        || networkError == QNetworkReply::ProxyConnectionClosedError) {
        failure.message = tr("The connection to the translation service broke off before its answer came. "
                             "Select Retry to ask again.");
        return failure;
    }
    // Qt's own words name the address and the HTTP reason; the service's
    // words (its JSON "error") are worth showing.
    const bool serviceWords = !errorText.isEmpty() && !errorText.contains(QLatin1String("server replied"))
        && !errorText.startsWith(QLatin1String("Error transferring"));
    if (httpStatus >= 500) {
        failure.message = serviceWords
            ? tr("The translation service reports a problem: %1. Wait a moment, then select Retry.").arg(errorText)
            : tr("The translation service has a problem of its own (HTTP %1). Wait a moment, then select Retry.")
                  .arg(httpStatus);
        failure.offerRetry = true;
        return failure;
    }
    if (httpStatus >= 400) {
        failure.message = serviceWords
            ? tr("The translation service refused the request: %1.").arg(errorText)
            : tr("The translation service refused the request (HTTP %1). If this keeps happening, update Zorbel "
                 "or contact support.")
                  .arg(httpStatus);
        return failure;
    }
    if (networkError == QNetworkReply::NoError && serviceWords) {
        // The service's own explanation of why it did not translate.
        failure.message = tr("The translation service did not translate the text: %1").arg(errorText);
        return failure;
    }
    failure.message = tr("The translation could not be fetched (%1). Check your internet connection, then "
                         "select Retry.")
                          .arg(errorText);
    return failure;
}

TranslateFailure TranslateFailure::local(const QString &errorText, bool retryable)
{
    TranslateFailure failure;
    failure.message = tr("Translation failed: %1").arg(errorText);
    failure.offerRetry = retryable;
    return failure;
}

TranslateFailure TranslateFailure::cancelled(bool retryable)
{
    TranslateFailure failure;
    failure.message = retryable ? tr("You cancelled the translation. Select Retry to ask again.")
                                : tr("You cancelled the translation.");
    failure.offerRetry = retryable;
    return failure;
}

TranslateFailure TranslateFailure::emptyAnswer()
{
    TranslateFailure failure;
    failure.message = tr("The translation service answered without a translation. Select Retry to ask again.");
    failure.offerRetry = true;
    return failure;
}

TranslateFailure TranslateFailure::unreadableAnswer()
{
    TranslateFailure failure;
    failure.message = tr("The translation service sent an answer Zorbel cannot read. Select Retry to ask again; "
                         "if this keeps happening, update Zorbel.");
    failure.offerRetry = true;
    return failure;
}

TranslateFailure TranslateFailure::forSpeech(const QString &errorText)
{
    TranslateFailure failure;
    if (ZorNetworkReply::isSignInFailure(errorText)) {
        failure.message = tr("Speech is made by Zorbel's online service, which needs you to be signed in to a Zorbel "
                             "account. Sign in, then select Speak again.");
        failure.offerSignIn = true;
        return failure;
    }
    if (errorText.contains(QLatin1String("server replied")) || errorText.startsWith(QLatin1String("Error transferring"))) {
        failure.message = tr("The speech service has a problem of its own. Wait a moment, then select Speak again.");
        return failure;
    }
    if (errorText.contains(QLatin1String("timeout"), Qt::CaseInsensitive)) {
        failure.message = tr("The speech service did not answer in time. Check your internet connection, then "
                             "select Speak again.");
        return failure;
    }
    failure.message = tr("Speech could not be made: %1. Select Speak again to retry.").arg(errorText);
    return failure;
}
