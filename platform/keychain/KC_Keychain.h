// The keychain: stores, finds and removes one secret by its item name ("Kavo: Vimeo"), or
// a generic password by its service and account names ("MyTalvex", "ALICE"), which desktop
// tools find by the attributes "service" and "account".
//
// The program's keychain is the desktop's Secret Service (a keyring daemon reached over the
// session bus), which keeps its items encrypted on disk. There is no clear-text fallback:
// without a keyring the operations answer kUnavailable and nothing is written anywhere.
// Tests put a keychain of their own in place with SetKeychain.
#pragma once

#include <memory>
#include <string>

namespace kc {

enum class Status_t {
  kOk,           // done (for Find: the secret was found)
  kNotFound,     // Find or Remove: no item of that name
  kUnavailable,  // no keyring service to be reached (no session bus, no daemon, locked)
  kFailed,       // the keyring answered with an error
};

class KeychainIntf_t {
 public:
  virtual ~KeychainIntf_t();
  // Stores `secret` under `itemName`, replacing what was stored under it.
  virtual Status_t Store(const std::string& itemName, const std::string& secret) = 0;
  // Finds the secret stored under `itemName`; `secret` is set only on kOk.
  virtual Status_t Find(const std::string& itemName, std::string& secret) = 0;
  // Removes the item; kNotFound when there was none.
  virtual Status_t Remove(const std::string& itemName) = 0;

  // Generic passwords, one per service and account (UTF-8 names). Storing replaces the
  // secret of an item with the same service and account.
  virtual Status_t StoreGenericPassword(const std::string& service, const std::string& account,
                                        const std::string& secret) = 0;
  // `secret` is set only on kOk; the caller wipes it (Wipe) once it is read.
  virtual Status_t FindGenericPassword(const std::string& service, const std::string& account,
                                       std::string& secret) = 0;
  virtual Status_t RemoveGenericPassword(const std::string& service, const std::string& account) = 0;
};

// Overwrites the text's bytes with zeros (in a way the compiler keeps), then empties it.
void Wipe(std::string& secret);

// The keychain over the Secret Service. Calls block the calling thread until the keyring
// answers (a small message on the session bus).
class SecretServiceKeychain_t : public KeychainIntf_t {
 public:
  Status_t Store(const std::string& itemName, const std::string& secret) override;
  Status_t Find(const std::string& itemName, std::string& secret) override;
  Status_t Remove(const std::string& itemName) override;
  Status_t StoreGenericPassword(const std::string& service, const std::string& account,
                                const std::string& secret) override;
  Status_t FindGenericPassword(const std::string& service, const std::string& account,
                               std::string& secret) override;
  Status_t RemoveGenericPassword(const std::string& service, const std::string& account) override;
};

// An in-memory keychain: the tests' stand-in for the keyring. It can also act as an absent
// keyring (every operation kUnavailable) to show how callers behave without one.
class MemoryKeychain_t : public KeychainIntf_t {
 public:
  Status_t Store(const std::string& itemName, const std::string& secret) override;
  Status_t Find(const std::string& itemName, std::string& secret) override;
  Status_t Remove(const std::string& itemName) override;
  Status_t StoreGenericPassword(const std::string& service, const std::string& account,
                                const std::string& secret) override;
  Status_t FindGenericPassword(const std::string& service, const std::string& account,
                               std::string& secret) override;
  Status_t RemoveGenericPassword(const std::string& service, const std::string& account) override;

  void SetUnavailable(bool unavailable) { mUnavailable = unavailable; }
  // Number of items held (named items and generic passwords).
  std::size_t Count() const;

  struct Items_t;

 private:
  std::shared_ptr<Items_t> mItems;
  bool mUnavailable = false;
};

// The program's keychain: the Secret Service unless SetKeychain put another in place.
KeychainIntf_t& Keychain();
// Puts `keychain` in place of the program's keychain; nullptr goes back to the Secret
// Service. Main thread, before the keychain is used.
void SetKeychain(std::shared_ptr<KeychainIntf_t> keychain);

// A text for the log and the user naming a status ("no keyring", ...).
const char* StatusText(Status_t status);

}  // namespace kc
