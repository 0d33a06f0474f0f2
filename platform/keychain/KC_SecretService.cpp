// The keychain over libsecret: one password item per item name in the default collection,
// told apart by the schema's one attribute.
#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>

#include "BASE_System.h"
#include "KC_Keychain.h"

namespace kc {
namespace kc_secret_service {

// Built once, on the first call, and kept for the life of the program, so the pointer can be
// handed out freely. Both schema functions work this way.
const SecretSchema* Schema() {
  static const SecretSchema schema = [] {
    SecretSchema made{};
    made.name = "com.talvex.Keychain";
    // With no flags, libsecret matches the schema name as well as the attributes, so changing the
    // name would leave items already stored unfound.
    made.flags = SECRET_SCHEMA_NONE;
    made.attributes[0].name = "item";
    // The remaining attribute slots stay zeroed by the value-initialization above, and the first
    // one without a name ends the list.
    made.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return made;
  }();
  return &schema;
}

// Generic passwords: told apart by service and account, the attributes desktop tools
// (secret-tool) look items up by.
const SecretSchema* GenericSchema() {
  static const SecretSchema schema = [] {
    SecretSchema made{};
    made.name = "com.talvex.GenericPassword";
    made.flags = SECRET_SCHEMA_NONE;
    made.attributes[0].name = "service";
    made.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    made.attributes[1].name = "account";
    made.attributes[1].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return made;
  }();
  return &schema;
}

// Whether a session bus can be found without starting one: the client library would
// otherwise try to launch a bus of its own for the desktop.
bool SessionBusKnown() {
  // A set address is enough here, even if nothing listens at it. The keyring call then fails, and
  // Failure turns the bus error into kUnavailable.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  std::error_code error;
  // With XDG_RUNTIME_DIR=/run/user/1000 this looks for /run/user/1000/bus. The error_code overload
  // gives false instead of throwing when the path can't be examined.
  return std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

// The status for an error of the keyring call, logged (the error text never holds the
// secret: it names the bus, the service or the collection).
Status_t Failure(GError* error, const char* operation) {
  Status_t status = Status_t::kFailed;
  // Bus errors, I/O errors (such as a socket nobody serves) and a locked collection mean the
  // keyring can't be reached now. Other errors, such as another SECRET_ERROR code, stay kFailed.
  if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR ||
      (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)) {
    status = Status_t::kUnavailable;
  }
  base::system::Log(0, "WARNING %s keyring: %s", operation, error->message);
  g_error_free(error);
  return status;
}

}  // namespace kc_secret_service

Status_t SecretServiceKeychain_t::Store(const std::string& itemName, const std::string& secret) {
  if (!kc_secret_service::SessionBusKnown()) return Status_t::kUnavailable;
  GError* error = nullptr;
  const gboolean stored =
      secret_password_store_sync(kc_secret_service::Schema(), SECRET_COLLECTION_DEFAULT, itemName.c_str(),
                                 secret.c_str(), nullptr, &error, "item", itemName.c_str(), nullptr);
  if (error != nullptr) return kc_secret_service::Failure(error, __func__);
  return stored ? Status_t::kOk : Status_t::kFailed;
}

Status_t SecretServiceKeychain_t::Find(const std::string& itemName, std::string& secret) {
  if (!kc_secret_service::SessionBusKnown()) return Status_t::kUnavailable;
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(kc_secret_service::Schema(), nullptr, &error, "item",
                                             itemName.c_str(), nullptr);
  if (error != nullptr) return kc_secret_service::Failure(error, __func__);
  // No error and no text means that nothing matched. The caller's string is written only on kOk.
  if (found == nullptr) return Status_t::kNotFound;
  secret = found;
  secret_password_free(found);
  return Status_t::kOk;
}

Status_t SecretServiceKeychain_t::Remove(const std::string& itemName) {
  if (!kc_secret_service::SessionBusKnown()) return Status_t::kUnavailable;
  GError* error = nullptr;
  const gboolean removed =
      secret_password_clear_sync(kc_secret_service::Schema(), nullptr, &error, "item", itemName.c_str(), nullptr);
  if (error != nullptr) return kc_secret_service::Failure(error, __func__);
  // FALSE without an error means there was no item to remove, so a second Remove of the same name
  // gives kNotFound.
  return removed ? Status_t::kOk : Status_t::kNotFound;
}

Status_t SecretServiceKeychain_t::StoreGenericPassword(const std::string& service, const std::string& account,
                                                      const std::string& secret) {
  if (!kc_secret_service::SessionBusKnown()) return Status_t::kUnavailable;
  GError* error = nullptr;
  // The label is only for display, and the two attributes tell items apart. Service "a: b" with
  // account "c" and service "a" with account "b: c" share the label "a: b: c" but remain separate
  // items.
  const std::string label = service + ": " + account;
  const gboolean stored =
      secret_password_store_sync(kc_secret_service::GenericSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                 secret.c_str(), nullptr, &error, "service", service.c_str(), "account",
                                 account.c_str(), nullptr);
  if (error != nullptr) return kc_secret_service::Failure(error, __func__);
  return stored ? Status_t::kOk : Status_t::kFailed;
}

Status_t SecretServiceKeychain_t::FindGenericPassword(const std::string& service, const std::string& account,
                                                     std::string& secret) {
  if (!kc_secret_service::SessionBusKnown()) return Status_t::kUnavailable;
  GError* error = nullptr;
  // Attributes go in as name and value pairs, and the names must be those GenericSchema declares.
  // Both are given, so an item of the same service under another account doesn't match.
  gchar* found = secret_password_lookup_sync(kc_secret_service::GenericSchema(), nullptr, &error, "service",
                                             service.c_str(), "account", account.c_str(), nullptr);
  if (error != nullptr) return kc_secret_service::Failure(error, __func__);
  if (found == nullptr) return Status_t::kNotFound;
  // Copied before the free below, which ends the life of the returned text.
  secret = found;
  secret_password_free(found);  // wipes the keyring's copy
  return Status_t::kOk;
}

Status_t SecretServiceKeychain_t::RemoveGenericPassword(const std::string& service, const std::string& account) {
  if (!kc_secret_service::SessionBusKnown()) return Status_t::kUnavailable;
  GError* error = nullptr;
  // Uses the same schema and attribute pair as StoreGenericPassword, so items stored by Store are
  // out of its reach.
  const gboolean removed = secret_password_clear_sync(kc_secret_service::GenericSchema(), nullptr, &error, "service",
                                                      service.c_str(), "account", account.c_str(), nullptr);
  if (error != nullptr) return kc_secret_service::Failure(error, __func__);
  return removed ? Status_t::kOk : Status_t::kNotFound;
}

}  // namespace kc
