// The credential store over the Secret Service (libsecret).
//
// An entry is an item with exactly two string attributes, "service" and "username", the same
// form `secret-tool store --label=... service Sottovox username groq-api-key` makes, so keys
// stored by hand are found and replaced in place. Searches ignore the schema name for that
// reason. Only the D-Bus service is used: libsecret's local-file backend is never reached
// (it belongs to the secret_password_* calls), so there is no plain-text fallback; without a
// keyring every call fails with the keyring's (or D-Bus's) own error text.

#define SECRET_API_SUBJECT_TO_CHANGE 1  // for the session path, to close our session
#include <libsecret/secret.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/secret/factory.h"

namespace sv::secret {
namespace {

const SecretSchema kSchema = {
    "io.sottovox.Credential",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

constexpr const char* kContentType = "text/plain";
constexpr const char* kNoReason = "The keyring failed without giving a reason";
constexpr const char* kStillLocked = "The keyring is locked and was not unlocked";
constexpr const char* kNotText = "The keyring entry does not hold valid UTF-8 text";
constexpr const char* kBadName = "Keyring entry names must be UTF-8 text";

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using ItemPtr = std::unique_ptr<SecretItem, Unref>;

struct HashUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashUnref>;

struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

// Collects a GError and turns it into the text the commands pass on unchanged.
class ErrorBox {
 public:
  ErrorBox() = default;
  ErrorBox(const ErrorBox&) = delete;
  ErrorBox& operator=(const ErrorBox&) = delete;
  ~ErrorBox() {
    if (error_) g_error_free(error_);
  }
  GError** out() { return &error_; }
  bool set() const { return error_ != nullptr; }
  Error take() const {
    return error(error_ && error_->message && *error_->message ? std::string(error_->message) : kNoReason);
  }

 private:
  GError* error_ = nullptr;
};

// Text as the commands hand it on: UTF-8 where U+0000 is allowed (GLib's check stops at it).
bool isText(const std::string& bytes) {
  const gchar* at = bytes.data();
  const gchar* end = at + bytes.size();
  while (at < end) {
    const gchar* stop = nullptr;
    if (g_utf8_validate(at, end - at, &stop)) return true;
    if (*stop != '\0') return false;
    at = stop + 1;
  }
  return true;
}

// A connection to the service with its transfer session. Opening one costs tens of milliseconds
// (the session's key exchange above all), and a dictation reads a key or two after the key is
// let go: the store keeps one while the same keyring process serves it. A keyring restarted in
// between has another owner of the service's bus name and is met with a new connection.
class Connection {
 public:
  static Result<Connection> open() {
    ErrorBox err;
    SecretService* service = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, nullptr, err.out());
    if (!service) return err.take();
    return Connection(service);
  }
  Connection(Connection&& other) noexcept
      : service_(std::exchange(other.service_, nullptr)), owner_(std::move(other.owner_)) {}
  Connection& operator=(Connection&&) = delete;
  ~Connection() {
    if (!service_) return;
    closeSession();
    g_object_unref(service_);
  }

  // Whether the keyring process this connection was opened with still serves the bus name.
  bool stillServed() const {
    if (owner_.empty()) return false;
    GDBusProxy* proxy = G_DBUS_PROXY(service_);
    GDBusConnection* bus = g_dbus_proxy_get_connection(proxy);
    if (g_dbus_connection_is_closed(bus)) return false;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
        g_variant_new("(s)", g_dbus_proxy_get_name(proxy)), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
        -1, nullptr, nullptr);
    if (!reply) return false;
    const gchar* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    const bool same = owner && owner_ == owner;
    g_variant_unref(reply);
    return same;
  }

  // Every item of the entry, unlocked ones first, in any collection.
  Result<std::vector<ItemPtr>> find(const std::string& service, const std::string& user) {
    Attributes attributes = attributesOf(service, user);
    if (!attributes) return error(kBadName);
    ErrorBox err;
    GList* found = secret_service_search_sync(service_, &kSchema, attributes.get(), SECRET_SEARCH_ALL, nullptr, err.out());
    std::vector<ItemPtr> items;
    for (GList* at = found; at; at = at->next) items.emplace_back(SECRET_ITEM(at->data));
    g_list_free(found);
    if (err.set()) return err.take();
    return items;
  }

  // Unlocks the locked ones among `items` (the keyring may prompt for its password).
  Status unlock(const std::vector<SecretItem*>& items) {
    GList* locked = nullptr;
    guint wanted = 0;
    for (SecretItem* item : items) {
      if (!secret_item_get_locked(item)) continue;
      locked = g_list_prepend(locked, item);
      ++wanted;
    }
    if (!locked) return {};
    ErrorBox err;
    GList* unlocked = nullptr;
    secret_service_unlock_sync(service_, locked, nullptr, &unlocked, err.out());
    g_list_free(locked);
    guint got = g_list_length(unlocked);
    g_list_free_full(unlocked, g_object_unref);
    if (err.set()) return err.take();
    if (got < wanted) return error(kStillLocked);  // the prompt was dismissed
    return {};
  }

  Status create(const std::string& service, const std::string& user, SecretValue* value) {
    Attributes attributes = attributesOf(service, user);
    if (!attributes) return error(kBadName);
    const std::string label = service + ": " + user;
    ErrorBox err;
    // No schema here, so libsecret adds no "xdg:schema" attribute: the item carries exactly the
    // two attributes an entry stored by hand has, and either kind replaces the other.
    if (!secret_service_store_sync(service_, nullptr, attributes.get(), SECRET_COLLECTION_DEFAULT, label.c_str(), value,
                                   nullptr, err.out()))
      return err.take();
    return {};
  }

 private:
  explicit Connection(SecretService* service) : service_(service) {
    if (gchar* owner = g_dbus_proxy_get_name_owner(G_DBUS_PROXY(service))) {
      owner_ = owner;
      g_free(owner);
    }
  }

  static Attributes attributesOf(const std::string& service, const std::string& user) {
    if (!g_utf8_validate(service.data(), static_cast<gssize>(service.size()), nullptr) ||
        !g_utf8_validate(user.data(), static_cast<gssize>(user.size()), nullptr))
      return nullptr;
    return Attributes(secret_attributes_build(&kSchema, "service", service.c_str(), "username", user.c_str(), nullptr));
  }

  void closeSession() {
    const gchar* path = secret_service_get_session_dbus_path(service_);
    if (!path) return;
    GDBusProxy* proxy = G_DBUS_PROXY(service_);
    GVariant* reply = g_dbus_connection_call_sync(g_dbus_proxy_get_connection(proxy), g_dbus_proxy_get_name(proxy), path,
                                                  "org.freedesktop.Secret.Session", "Close", nullptr, nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr);
    if (reply) g_variant_unref(reply);  // a failed close only leaves the daemon to drop it
  }

  SecretService* service_;
  std::string owner_;  // the unique bus name of the keyring process; empty when unknown
};

std::vector<SecretItem*> raw(const std::vector<ItemPtr>& items) {
  std::vector<SecretItem*> out;
  for (const ItemPtr& item : items) out.push_back(item.get());
  return out;
}

class SecretServiceStore : public platform::CredentialStore {
 public:
  Result<std::optional<std::string>> read(const std::string& service, const std::string& user) override {
    std::lock_guard lock(mutex_);
    auto connection = kept();
    if (!connection) return error(connection.error());
    auto value = read(**connection, service, user);
    if (!value) kept_.reset();  // a failure never leaves a connection in doubt for the next call
    return value;
  }

  Status write(const std::string& service, const std::string& user, const std::string& secret) override {
    std::lock_guard lock(mutex_);
    auto connection = kept();
    if (!connection) return error(connection.error());
    Status done = write(**connection, service, user, secret);
    if (!done) kept_.reset();
    return done;
  }

  Status remove(const std::string& service, const std::string& user) override {
    std::lock_guard lock(mutex_);
    auto connection = kept();
    if (!connection) return error(connection.error());
    Status done = remove(**connection, service, user);
    if (!done) kept_.reset();
    return done;
  }

 private:
  // The kept connection while its keyring still serves, else a new one. Under the mutex.
  Result<Connection*> kept() {
    if (kept_ && kept_->stillServed()) return &*kept_;
    kept_.reset();
    auto opened = Connection::open();
    if (!opened) return error(opened.error());
    kept_.emplace(std::move(opened).value());
    return &*kept_;
  }

  static Result<std::optional<std::string>> read(Connection& connection, const std::string& service,
                                                 const std::string& user) {
    auto items = connection.find(service, user);
    if (!items) return error(items.error());
    if (items->empty()) return std::optional<std::string>();

    // The search lists unlocked items first; a locked one is unlocked only when it is all there is.
    SecretItem* item = items->front().get();
    if (Status unlocked = connection.unlock({item}); !unlocked) return error(unlocked.error());
    ErrorBox err;
    if (!secret_item_load_secret_sync(item, nullptr, err.out())) return err.take();
    ValuePtr value(secret_item_get_secret(item));
    if (!value) return error(kNoReason);
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    std::string text(bytes ? bytes : "", bytes ? length : 0);
    if (!isText(text)) return error(kNotText);
    return std::optional<std::string>(std::move(text));
  }

  static Status write(Connection& connection, const std::string& service, const std::string& user,
                      const std::string& secret) {
    auto items = connection.find(service, user);
    if (!items) return error(items.error());
    ValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), kContentType));
    if (items->empty()) return connection.create(service, user, value.get());

    // Every copy of the entry takes the new value, so whichever one a later read meets is current.
    if (Status unlocked = connection.unlock(raw(*items)); !unlocked) return unlocked;
    for (const ItemPtr& item : *items) {
      ErrorBox err;
      if (!secret_item_set_secret_sync(item.get(), value.get(), nullptr, err.out())) return err.take();
    }
    return {};
  }

  static Status remove(Connection& connection, const std::string& service, const std::string& user) {
    auto items = connection.find(service, user);
    if (!items) return error(items.error());
    // libsecret's own clear call skips locked items and still reports success; unlock first.
    if (Status unlocked = connection.unlock(raw(*items)); !unlocked) return unlocked;
    for (const ItemPtr& item : *items) {
      ErrorBox err;
      if (!secret_item_delete_sync(item.get(), nullptr, err.out())) return err.take();
    }
    return {};
  }

  std::mutex mutex_;
  std::optional<Connection> kept_;
};

}  // namespace

std::unique_ptr<platform::CredentialStore> makeSecretServiceStore() { return std::make_unique<SecretServiceStore>(); }

}  // namespace sv::secret
