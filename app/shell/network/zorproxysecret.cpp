#include "zorproxysecret.h"

#include <libsecret/secret.h>

#include "zorlazylibrary.h"
#include "zormissinglibrary.h"

#include <QCoreApplication>

// libsecret with GIO and GObject is loaded with the first password read.
extern "C" {
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(gobject_2);
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(gio_2);
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(secret_1);
}

namespace {

// Without them the password is kept for this run, as without a service; the
// user hears of it once.
bool secretLibrariesLoaded()
{
    return ZorMissingLibrary::ensureOnce({&ZOR_LAZY_LIBRARY(gobject_2), &ZOR_LAZY_LIBRARY(gio_2), &ZOR_LAZY_LIBRARY(secret_1)},
                                         QCoreApplication::translate("ZorProxySecret", "Keeping the proxy password in the desktop's secret store"),
                                         QStringLiteral("libsecret"));
}

// Kept when the Secret Service is missing, for the rest of the run.
QString gSessionPassword;
bool gLastUsedService = false;

const SecretSchema *proxySchema()
{
    static const SecretSchema schema = {"org.zorbel.Zorbel.NetworkProxy",
        SECRET_SCHEMA_NONE,
        {{"item", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

constexpr const char *kItem = "proxy-password";

bool report(GError *error, const char *what)
{
    if (!error)
        return true;
    qInfo("[ZorProxySecret] No Secret Service to %s the proxy password; kept for this run only", what);
    g_error_free(error);
    return false;
}

} // namespace

namespace ZorProxySecret {

QString load()
{
    gLastUsedService = secretLibrariesLoaded();
    if (!gLastUsedService)
        return gSessionPassword;
    GError *error = nullptr;
    gchar *secret = secret_password_lookup_sync(proxySchema(), nullptr, &error, "item", kItem, nullptr);
    gLastUsedService = report(error, "read");
    if (!gLastUsedService)
        return gSessionPassword;
    const QString password = secret ? QString::fromUtf8(secret) : QString();
    if (secret)
        secret_password_free(secret);
    return password;
}

bool store(const QString &password)
{
    gSessionPassword = password;
    gLastUsedService = secretLibrariesLoaded();
    if (!gLastUsedService)
        return false;
    GError *error = nullptr;
    if (password.isEmpty()) {
        secret_password_clear_sync(proxySchema(), nullptr, &error, "item", kItem, nullptr);
    } else {
        const QByteArray utf8 = password.toUtf8();
        secret_password_store_sync(proxySchema(), SECRET_COLLECTION_DEFAULT, "Zorbel network proxy", utf8.constData(),
            nullptr, &error, "item", kItem, nullptr);
    }
    gLastUsedService = report(error, "store");
    return gLastUsedService;
}

bool lastUsedSecretService()
{
    return gLastUsedService;
}

} // namespace ZorProxySecret
