// The text of a remembered account's keychain item, read back as the credentials storer
// reads it at start-up (the payload is the item's secret bytes). Nothing escapes; an item
// that reads gives credentials that, stored again, read back the same; one that does not
// read stays in the keychain.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FND_UserDefaults.h"
#include "GCS_CredentialsStorer.h"
#include "KC_Keychain.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  static fnd::UserDefaults_t defaults(tlx::fuzz::Scratch_t::Get().Path().string(), "com.talvex.fuzz.storedsecret");
  static bool named = [] {
    defaults.SetObject(fnd::PlistValue_t::String("alice"), gcs::gcMyTalvexUserNameKey);
    defaults.SetObject(fnd::PlistValue_t::String("Ally"), gcs::gcMyTalvexDisplayNameKey);
    return true;
  }();
  (void)named;
  kc::MemoryKeychain_t keychain;
  const std::string secret(reinterpret_cast<char const*>(data), size);
  keychain.StoreGenericPassword(gcs::gcMyTalvexService, "ALICE", secret);
  gcs::CredentialsStorer_t storer(defaults, keychain);

  const glo::Optional_t<gcs::Credentials_t> read = storer.RetrieveStoredCredentials();
  std::string kept;
  tlx::fuzz::Check(keychain.FindGenericPassword(gcs::gcMyTalvexService, "ALICE", kept) == kc::Status_t::kOk &&
                       kept == secret,
                   "reading leaves the item as it was");
  if (!read.IsKnown()) return 0;
  tlx::fuzz::Check(read.Value().mUserName == L"ALICE" && read.Value().mDisplayName == L"Ally",
                   "the names come from the user defaults");
  storer.StoreCredentials(read.Value());
  const glo::Optional_t<gcs::Credentials_t> again = storer.RetrieveStoredCredentials();
  tlx::fuzz::Check(again.IsKnown() && again.Value() == read.Value(), "stored again, the credentials read the same");
  return 0;
}
