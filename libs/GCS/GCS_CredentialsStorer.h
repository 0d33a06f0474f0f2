// Remembers the account credentials between runs: the names in the program's user
// defaults ("MyTalvexUserName", "MyTalvexDisplayName", "HarborlogUserName"), the secrets
// only in the keychain as generic passwords of the services "MyTalvex" and "Harborlog".
// Without a keyring nothing is remembered; secrets never go anywhere else.
#pragma once

#include <string>

#include "GCS_Credentials.h"
#include "GLO_AutoPtr.h"
#include "GLO_Optional.h"

namespace fnd {
class UserDefaults_t;
}
namespace kc {
class KeychainIntf_t;
}

namespace gcs {

inline constexpr char gcMyTalvexUserNameKey[] = "MyTalvexUserName";
inline constexpr char gcMyTalvexDisplayNameKey[] = "MyTalvexDisplayName";
inline constexpr char gcHarborlogUserNameKey[] = "HarborlogUserName";
inline constexpr char gcMyTalvexService[] = "MyTalvex";
inline constexpr char gcHarborlogService[] = "Harborlog";

class CredentialsStorerIntf_t {
 public:
  virtual ~CredentialsStorerIntf_t();
  virtual glo::Optional_t<Credentials_t> RetrieveStoredCredentials() = 0;
  // User name and password only.
  virtual glo::Optional_t<Credentials_t> RetrieveStoredHarborlogCredentials() = 0;
  virtual void ClearStoredCredentials() = 0;
  virtual void ClearStoredHarborlogCredentials() = 0;
  virtual void StoreCredentials(Credentials_t const& credentials) = 0;
  // Stores user name and password only.
  virtual void StoreHarborlogCredentials(Credentials_t const& credentials) = 0;
};

class CredentialsStorer_t : public CredentialsStorerIntf_t {
 public:
  // Over the program's standard user defaults and keychain.
  CredentialsStorer_t();
  // Over the given stores (tests).
  CredentialsStorer_t(fnd::UserDefaults_t& defaults, kc::KeychainIntf_t& keychain);

  glo::Optional_t<Credentials_t> RetrieveStoredCredentials() override;
  glo::Optional_t<Credentials_t> RetrieveStoredHarborlogCredentials() override;
  void ClearStoredCredentials() override;
  void ClearStoredHarborlogCredentials() override;
  void StoreCredentials(Credentials_t const& credentials) override;
  void StoreHarborlogCredentials(Credentials_t const& credentials) override;

 private:
  // The secret of the generic item of `service` and `account`; false when there is none.
  bool FindKeychainPassword(std::string const& account, char const* service, std::string& secret);
  fnd::UserDefaults_t& Defaults();
  kc::KeychainIntf_t& Keychain();

  fnd::UserDefaults_t* mDefaults = nullptr;
  kc::KeychainIntf_t* mKeychain = nullptr;
};

glo::AutoPtr<CredentialsStorerIntf_t> CreateCredentialsStorer();

// The secret item text of the account: password, token user name and token password, each
// preceded by its length in UTF-16 units as two decimal digits. False when an entry is
// longer than 99 units (it cannot be written in that layout).
bool MakeSecretItemText(Credentials_t const& credentials, std::wstring& text);
// The three entries of a secret item text; false when an entry reaches past the end or a
// length is no two-digit number.
bool ParseSecretItemText(std::wstring const& text, std::wstring& password, std::wstring& tokenUserName,
                         std::wstring& tokenPassword);

}  // namespace gcs
