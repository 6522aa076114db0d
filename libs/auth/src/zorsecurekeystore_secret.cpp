// The master key in the desktop's Secret Service (gnome-keyring, KWallet):
// one item per key name in the default collection, found by the attributes
// "service" and "account". Nothing here ever asks the user to unlock: a
// prompt would block the GUI thread, so a locked store answers AccessDenied.

#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "zorlazylibrary.h"
#include "zormissinglibrary.h"
#include "zorsecurekeystore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <memory>

// libsecret with GIO and GObject is loaded with the first key read
// (cmake/ZorLazyLink.cmake).
extern "C" {
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(gobject_2);
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(gio_2);
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(secret_1);
}

namespace {

// Without the libraries the store is unavailable, as without a service; the
// user hears of it once.
bool secretLibrariesLoaded()
{
    return ZorMissingLibrary::ensureOnce({&ZOR_LAZY_LIBRARY(gobject_2), &ZOR_LAZY_LIBRARY(gio_2), &ZOR_LAZY_LIBRARY(secret_1)},
                                         QCoreApplication::translate("ZorSystemSecureKeyStore", "Keeping keys in the desktop's secret store"),
                                         QStringLiteral("libsecret"));
}

using namespace SecureKeyStoreError;

const char kSecretsBusName[] = "org.freedesktop.secrets";
const char kServiceAttribute[] = "com.zorbel.Zorbel";

struct GErrorFree {
    void operator()(GError *error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T> using ObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct HashTableUnref {
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;

struct ItemListFree {
    void operator()(GList *list) const { g_list_free_full(list, g_object_unref); }
};
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

const SecretSchema *keySchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "com.zorbel.Zorbel.Key";
        // Items are matched by their attributes alone.
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

AttributesPtr attributesFor(const QByteArray &account)
{
    GHashTable *table = g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_free);
    g_hash_table_insert(table, const_cast<char *>("service"), g_strdup(kServiceAttribute));
    g_hash_table_insert(table, const_cast<char *>("account"), g_strdup(account.constData()));
    return AttributesPtr(table);
}

int codeForError(const GError *error, int otherwise)
{
    if (!error)
        return otherwise;
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
        return AccessDenied;
    if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED)
        return AccessDenied;
    if (error->domain == G_DBUS_ERROR
        && (error->code == G_DBUS_ERROR_ACCESS_DENIED || error->code == G_DBUS_ERROR_AUTH_FAILED))
        return AccessDenied;
    if (error->domain == G_DBUS_ERROR
        && (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER
            || error->code == G_DBUS_ERROR_NO_SERVER || error->code == G_DBUS_ERROR_DISCONNECTED))
        return Unavailable;
    return otherwise;
}

void logFailure(const char *prefix, const GError *error, int code)
{
    qWarning().noquote() << prefix << code << "domain=" + QString::fromUtf8(g_quark_to_string(error->domain))
                         << "code=" + QString::number(error->code);
}

// Whether a session bus exists and a Secret Service owns its name. The name
// is never auto-started: starting a keyring daemon would ask for a password.
bool secretServiceRunning()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty() || !QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus"))))
            return false; // no bus, and never a dbus-launch of our own
    }
    GError *rawError = nullptr;
    ObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &rawError));
    ErrorPtr error(rawError);
    if (!bus || g_dbus_connection_is_closed(bus.get()))
        return false;
    GVariant *reply = g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", kSecretsBusName), G_VARIANT_TYPE("(b)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!reply)
        return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

class ZorSecretServiceKeyStore : public ZorSystemSecureKeyStore
{
public:
    SecureKeyReadResult read(const QString &name) override;
    int write(const QString &name, const QByteArray &key) override;
    int remove(const QString &name) override;

private:
    // The session's service with an open transfer session, or null with code.
    ObjectPtr<SecretService> service(int &code, const char *prefix);
};

ObjectPtr<SecretService> ZorSecretServiceKeyStore::service(int &code, const char *prefix)
{
    if (!secretLibrariesLoaded() || !secretServiceRunning()) {
        code = Unavailable;
        return nullptr;
    }
    GError *rawError = nullptr;
    // A connection of its own each time: a service that restarted since the
    // last call would not know a cached transfer session.
    ObjectPtr<SecretService> svc(
        secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &rawError));
    ErrorPtr error(rawError);
    if (!svc) {
        code = codeForError(error.get(), Unavailable);
        if (error)
            logFailure(prefix, error.get(), code);
    }
    return svc;
}

SecureKeyReadResult ZorSecretServiceKeyStore::read(const QString &name)
{
    int code = Ok;
    ObjectPtr<SecretService> svc = service(code, "[ZorSystemSecureKeyStore::read] Secret Service failed:");
    if (!svc)
        return {code, {}};
    GError *rawError = nullptr;
    ItemListPtr items(secret_service_search_sync(svc.get(), keySchema(), attributesFor(name.toUtf8()).get(),
                                                 SECRET_SEARCH_LOAD_SECRETS, nullptr, &rawError));
    ErrorPtr error(rawError);
    if (error) {
        code = codeForError(error.get(), ReadFailed);
        logFailure("[ZorSystemSecureKeyStore::read] Secret Service search failed:", error.get(), code);
        return {code, {}};
    }
    if (!items)
        return {NotFound, {}};
    auto *item = static_cast<SecretItem *>(items->data);
    if (secret_item_get_locked(item))
        return {AccessDenied, {}};
    SecretValue *value = secret_item_get_secret(item);
    if (!value) {
        qWarning("[ZorSystemSecureKeyStore::read] Secret Service item has no secret");
        return {ReadFailed, {}};
    }
    gsize length = 0;
    const gchar *data = secret_value_get(value, &length);
    SecureKeyReadResult result{Ok, QByteArray(data, static_cast<int>(length))};
    secret_value_unref(value);
    return result;
}

int ZorSecretServiceKeyStore::write(const QString &name, const QByteArray &key)
{
    int code = Ok;
    ObjectPtr<SecretService> svc = service(code, "[ZorSystemSecureKeyStore::write] Secret Service failed:");
    if (!svc)
        return code;
    GError *rawError = nullptr;
    ObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
        svc.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &rawError));
    ErrorPtr error(rawError);
    if (!collection) {
        // Creating a collection would prompt for a password.
        code = codeForError(error.get(), Unavailable);
        if (error)
            logFailure("[ZorSystemSecureKeyStore::write] Secret Service write failed:", error.get(), code);
        else
            qWarning("[ZorSystemSecureKeyStore::write] Secret Service has no default collection");
        return code;
    }
    if (secret_collection_get_locked(collection.get()))
        return AccessDenied;
    SecretValue *value = secret_value_new(key.constData(), key.size(), "application/octet-stream");
    const QByteArray label = QByteArrayLiteral("Zorbel login key (") + name.toUtf8() + ')';
    ObjectPtr<SecretItem> item(secret_item_create_sync(collection.get(), keySchema(),
                                                       attributesFor(name.toUtf8()).get(), label.constData(), value,
                                                       SECRET_ITEM_CREATE_REPLACE, nullptr, &rawError));
    secret_value_unref(value);
    error.reset(rawError);
    if (!item) {
        code = codeForError(error.get(), WriteFailed);
        if (error)
            logFailure("[ZorSystemSecureKeyStore::write] Secret Service write failed:", error.get(), code);
        return code;
    }
    return Ok;
}

int ZorSecretServiceKeyStore::remove(const QString &name)
{
    int code = Ok;
    ObjectPtr<SecretService> svc = service(code, "[ZorSystemSecureKeyStore::remove] Secret Service failed:");
    if (!svc)
        return code;
    GError *rawError = nullptr;
    ItemListPtr items(secret_service_search_sync(svc.get(), keySchema(), attributesFor(name.toUtf8()).get(),
                                                 SECRET_SEARCH_ALL, nullptr, &rawError));
    ErrorPtr error(rawError);
    if (error) {
        code = codeForError(error.get(), RemoveFailed);
        logFailure("[ZorSystemSecureKeyStore::remove] Secret Service delete failed:", error.get(), code);
        return code;
    }
    for (GList *node = items.get(); node; node = node->next) {
        auto *item = static_cast<SecretItem *>(node->data);
        if (secret_item_get_locked(item))
            return AccessDenied;
        if (!secret_item_delete_sync(item, nullptr, &rawError)) {
            error.reset(rawError);
            code = codeForError(error.get(), RemoveFailed);
            if (error)
                logFailure("[ZorSystemSecureKeyStore::remove] Secret Service delete failed:", error.get(), code);
            return code;
        }
    }
    return Ok;
}

} // namespace

std::unique_ptr<ZorSystemSecureKeyStore> ZorSystemSecureKeyStore::create()
{
    return std::make_unique<ZorSecretServiceKeyStore>();
}
