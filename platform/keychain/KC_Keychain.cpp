/*
 * Keeps secrets in memory for MemoryKeychain_t and decides which keychain the whole program uses.
 * The operations of MemoryKeychain_t that store, find or remove follow one path: answer
 * kUnavailable if so set, get the maps from ItemsOf, lock them, then do the map operation.
 * Keychain and SetKeychain share one static pointer under a mutex of its own. While that pointer
 * is empty, the next call of Keychain fills it with a SecretServiceKeychain_t.
 */
#include "KC_Keychain.h"

#include <string.h>

#include <map>
#include <mutex>
#include <utility>

namespace kc {

KeychainIntf_t::~KeychainIntf_t() = default;

// Defined here so that the header needs neither the maps nor the mutex. The keychain holds it by
// shared_ptr, so a copy of a MemoryKeychain_t made after the first use shares its items, while the
// unavailable flag belongs to each copy. Two maps keep named items and generic passwords from
// colliding.
struct MemoryKeychain_t::Items_t {
  std::mutex lock;
  std::map<std::string, std::string> items;
  std::map<std::pair<std::string, std::string>, std::string> generic;
};

namespace kc_keychain {
// Creates the maps on first use. It takes the pointer by reference so that the new object stays
// with the keychain.
MemoryKeychain_t::Items_t& ItemsOf(std::shared_ptr<MemoryKeychain_t::Items_t>& items) {
  if (!items) items = std::make_shared<MemoryKeychain_t::Items_t>();
  return *items;
}

std::mutex& KeychainLock() {
  static std::mutex lock;
  return lock;
}
// A function's static is created at the first call, so the keychain can be used or replaced even
// while other static objects are being set up.
std::shared_ptr<KeychainIntf_t>& CurrentKeychain() {
  static std::shared_ptr<KeychainIntf_t> keychain;
  return keychain;
}
}  // namespace kc_keychain

Status_t MemoryKeychain_t::Store(const std::string& itemName, const std::string& secret) {
  if (mUnavailable) return Status_t::kUnavailable;
  Items_t& items = kc_keychain::ItemsOf(mItems);
  std::lock_guard<std::mutex> guard(items.lock);
  items.items[itemName] = secret;
  return Status_t::kOk;
}

Status_t MemoryKeychain_t::Find(const std::string& itemName, std::string& secret) {
  if (mUnavailable) return Status_t::kUnavailable;
  Items_t& items = kc_keychain::ItemsOf(mItems);
  std::lock_guard<std::mutex> guard(items.lock);
  auto found = items.items.find(itemName);
  // Returns before touching `secret`, so the caller's text stays as it was.
  if (found == items.items.end()) return Status_t::kNotFound;
  secret = found->second;
  return Status_t::kOk;
}

Status_t MemoryKeychain_t::Remove(const std::string& itemName) {
  if (mUnavailable) return Status_t::kUnavailable;
  Items_t& items = kc_keychain::ItemsOf(mItems);
  std::lock_guard<std::mutex> guard(items.lock);
  // The erase count is 0 or 1, because a map holds a name once.
  return items.items.erase(itemName) > 0 ? Status_t::kOk : Status_t::kNotFound;
}

Status_t MemoryKeychain_t::StoreGenericPassword(const std::string& service, const std::string& account,
                                                const std::string& secret) {
  if (mUnavailable) return Status_t::kUnavailable;
  Items_t& items = kc_keychain::ItemsOf(mItems);
  std::lock_guard<std::mutex> guard(items.lock);
  items.generic[{service, account}] = secret;
  return Status_t::kOk;
}

Status_t MemoryKeychain_t::FindGenericPassword(const std::string& service, const std::string& account,
                                               std::string& secret) {
  if (mUnavailable) return Status_t::kUnavailable;
  Items_t& items = kc_keychain::ItemsOf(mItems);
  std::lock_guard<std::mutex> guard(items.lock);
  auto found = items.generic.find({service, account});
  if (found == items.generic.end()) return Status_t::kNotFound;
  secret = found->second;
  return Status_t::kOk;
}

Status_t MemoryKeychain_t::RemoveGenericPassword(const std::string& service, const std::string& account) {
  if (mUnavailable) return Status_t::kUnavailable;
  Items_t& items = kc_keychain::ItemsOf(mItems);
  std::lock_guard<std::mutex> guard(items.lock);
  return items.generic.erase({service, account}) > 0 ? Status_t::kOk : Status_t::kNotFound;
}

// Does not look at mUnavailable, so a test can still count the items while the keychain acts as
// absent. One named item and two generic passwords give 3.
std::size_t MemoryKeychain_t::Count() const {
  // Without a first use there is no Items_t and so no mutex to lock; being const, this method does
  // not create one.
  if (!mItems) return 0;
  std::lock_guard<std::mutex> guard(mItems->lock);
  return mItems->items.size() + mItems->generic.size();
}

void Wipe(std::string& secret) {
  // Has to come before clear(), which sets the size to 0 and would leave nothing to overwrite.
  // Only this string's current bytes are wiped, not copies made elsewhere.
  if (!secret.empty()) ::explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

KeychainIntf_t& Keychain() {
  std::lock_guard<std::mutex> guard(kc_keychain::KeychainLock());
  std::shared_ptr<KeychainIntf_t>& current = kc_keychain::CurrentKeychain();
  if (!current) current = std::make_shared<SecretServiceKeychain_t>();
  // The reference does not keep the keychain alive; the static pointer does, until SetKeychain
  // replaces it.
  return *current;
}

void SetKeychain(std::shared_ptr<KeychainIntf_t> keychain) {
  std::lock_guard<std::mutex> guard(kc_keychain::KeychainLock());
  // This may destroy the previous keychain, and with it what earlier references point to, hence
  // the rule to call it before the keychain is used.
  kc_keychain::CurrentKeychain() = std::move(keychain);
}

const char* StatusText(Status_t status) {
  switch (status) {
    case Status_t::kOk:
      return "ok";
    case Status_t::kNotFound:
      return "no such item";
    case Status_t::kUnavailable:
      return "no keyring available";
    case Status_t::kFailed:
      return "the keyring refused the operation";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so compilers can
  // warn when a new status lacks a text.
  return "unknown";
}

}  // namespace kc
