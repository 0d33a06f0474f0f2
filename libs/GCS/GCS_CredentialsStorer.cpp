/*
 * Splits an account between two stores: names go to the user defaults, secrets to the keychain
 * under the user name. Retrieval reads the name first, since it is the key to the keychain item;
 * storing writes the keychain item first and the names only once that worked. The main account's
 * three secrets share one item text, written by MakeSecretItemText and read back by
 * ParseSecretItemText, so the two must keep the same layout. The Harborlog account stores its
 * password alone, without that layout.
 */
#include "GCS_CredentialsStorer.h"

#include <string.h>

#include <cstdio>

#include "BASE_Utf.h"
#include "FND_UserDefaults.h"
#include "GLO_WString.h"
#include "KC_Keychain.h"
#include "WIN_DebugServer.h"
#include "WIN_SystemInfo.h"

namespace gcs_credentialsstorer {

constexpr std::size_t cMaxEntryUnits = 99;

void WipeWide(std::wstring& text) {
  if (!text.empty()) ::explicit_bzero(text.data(), text.size() * sizeof(wchar_t));
  text.clear();
}

void WipeUtf16(std::u16string& text) {
  if (!text.empty()) ::explicit_bzero(text.data(), text.size() * sizeof(char16_t));
  text.clear();
}

std::wstring Upper(std::wstring const& text) { return glo::toupperstr(text, win::Utf8Encoding()); }

glo::Optional_t<std::wstring> StoredText(fnd::UserDefaults_t& defaults, char const* key) {
  glo::Optional_t<std::wstring> text;
  if (auto value = defaults.StringForKey(key)) text = base::string::FromUtf8(*value);
  return text;
}

}  // namespace gcs_credentialsstorer

namespace gcs {

CredentialsStorerIntf_t::~CredentialsStorerIntf_t() = default;

// Password "abc", token user name "u1" and an empty token password give 03abc02u100. On failure
// text keeps what it held, as the entries are gathered in made first.
bool MakeSecretItemText(Credentials_t const& credentials, std::wstring& text) {
  std::wstring made;
  for (std::wstring const* entry : {&credentials.mPassword, &credentials.mTokenUserName, &credentials.mTokenPassword}) {
    // Counted in UTF-16 units, where one character may take two: an entry of a single character
    // beyond U+FFFF gets the length 02.
    std::u16string units = base::string::ToUtf16(*entry);
    const std::size_t length = units.size();
    gcs_credentialsstorer::WipeUtf16(units);
    // Must come before the formatting: digits has room for two digits and the terminator, so 100
    // would be cut to 10 and the reader would split the text in the wrong place.
    if (length > gcs_credentialsstorer::cMaxEntryUnits) {
      gcs_credentialsstorer::WipeWide(made);
      return false;
    }
    char digits[3];
    std::snprintf(digits, sizeof digits, "%.2zu", length);
    made += static_cast<wchar_t>(digits[0]);
    made += static_cast<wchar_t>(digits[1]);
    made += *entry;
  }
  text.swap(made);
  gcs_credentialsstorer::WipeWide(made);
  return true;
}

bool ParseSecretItemText(std::wstring const& text, std::wstring& password, std::wstring& tokenUserName,
                         std::wstring& tokenPassword) {
  // Lengths count UTF-16 units, so the text is read in that form.
  std::u16string units = base::string::ToUtf16(text);
  std::size_t position = 0;
  bool parsed = true;
  std::wstring entries[3];
  for (std::wstring& entry : entries) {
    if (position + 2 > units.size() || units[position] < u'0' || units[position] > u'9' ||
        units[position + 1] < u'0' || units[position + 1] > u'9') {
      parsed = false;
      break;
    }
    const std::size_t length = static_cast<std::size_t>(units[position] - u'0') * 10 + (units[position + 1] - u'0');
    position += 2;
    // position never exceeds the size here, so the subtraction cannot wrap. For 05ab, position is
    // 2 and 2 units are left; 5 is more, and the text is refused.
    if (length > units.size() - position) {
      parsed = false;
      break;
    }
    entry = base::string::FromUtf16(std::u16string_view(units).substr(position, length));
    position += length;
  }
  gcs_credentialsstorer::WipeUtf16(units);
  // The caller's strings change only when all three entries were read; text after the third is
  // ignored. The swap leaves their former contents in entries, to be wiped with the rest.
  if (parsed) {
    password.swap(entries[0]);
    tokenUserName.swap(entries[1]);
    tokenPassword.swap(entries[2]);
  }
  for (std::wstring& entry : entries) gcs_credentialsstorer::WipeWide(entry);
  return parsed;
}

CredentialsStorer_t::CredentialsStorer_t() = default;

// Only the addresses are kept, so both stores must outlive this object.
CredentialsStorer_t::CredentialsStorer_t(fnd::UserDefaults_t& defaults, kc::KeychainIntf_t& keychain)
    : mDefaults(&defaults), mKeychain(&keychain) {}

fnd::UserDefaults_t& CredentialsStorer_t::Defaults() {
  return mDefaults ? *mDefaults : fnd::UserDefaults_t::Standard();
}

kc::KeychainIntf_t& CredentialsStorer_t::Keychain() { return mKeychain ? *mKeychain : kc::Keychain(); }

bool CredentialsStorer_t::FindKeychainPassword(std::string const& account, char const* service,
                                               std::string& secret) {
  // Every status but kOk counts as no secret, so callers cannot tell a missing item from a
  // keychain error.
  return Keychain().FindGenericPassword(service, account, secret) == kc::Status_t::kOk;
}

glo::Optional_t<Credentials_t> CredentialsStorer_t::RetrieveStoredCredentials() {
  glo::Optional_t<Credentials_t> result;
  const glo::Optional_t<std::wstring> storedName = gcs_credentialsstorer::StoredText(Defaults(), gcMyTalvexUserNameKey);
  const glo::Optional_t<std::wstring> displayName =
      gcs_credentialsstorer::StoredText(Defaults(), gcMyTalvexDisplayNameKey);
  if (!storedName.IsKnown() || !displayName.IsKnown()) return result;
  // The item is looked up under the upper-cased name, so it must have been stored in that form; a
  // token fetch already delivers the name upper-cased.
  const std::wstring userName = gcs_credentialsstorer::Upper(storedName.Value());

  std::string secret;
  if (!FindKeychainPassword(base::string::ToUtf8(userName), gcMyTalvexService, secret)) return result;
  std::wstring text;
  const bool utf8 = base::string::TryFromUtf8(secret, text);
  kc::Wipe(secret);

  Credentials_t credentials;
  // Text that is not valid UTF-8 never reaches the parser. Either failure counts as nothing
  // remembered, and the log gets the user name only.
  if (utf8 && ParseSecretItemText(text, credentials.mPassword, credentials.mTokenUserName,
                                  credentials.mTokenPassword)) {
    credentials.mUserName = userName;
    credentials.mDisplayName = displayName.Value();
    result = credentials;
  } else {
    win::DebugServer().PrintStr((L"Failed to parse myTalvex password for user: " + userName + L"\n").c_str());
  }
  gcs_credentialsstorer::WipeWide(text);
  gcs_credentialsstorer::WipeWide(credentials.mPassword);
  gcs_credentialsstorer::WipeWide(credentials.mTokenPassword);
  return result;
}

// The name is used as stored, without upper-casing, and the whole secret is the password. The
// token fields and the display name stay empty.
glo::Optional_t<Credentials_t> CredentialsStorer_t::RetrieveStoredHarborlogCredentials() {
  glo::Optional_t<Credentials_t> result;
  const glo::Optional_t<std::wstring> userName = gcs_credentialsstorer::StoredText(Defaults(), gcHarborlogUserNameKey);
  if (!userName.IsKnown()) return result;
  std::string secret;
  if (!FindKeychainPassword(base::string::ToUtf8(userName.Value()), gcHarborlogService, secret)) return result;
  std::wstring password;
  if (base::string::TryFromUtf8(secret, password)) {
    Credentials_t credentials;
    credentials.mUserName = userName.Value();
    credentials.mPassword = password;
    result = credentials;
    gcs_credentialsstorer::WipeWide(credentials.mPassword);
  }
  kc::Wipe(secret);
  gcs_credentialsstorer::WipeWide(password);
  return result;
}

void CredentialsStorer_t::ClearStoredCredentials() {
  const std::optional<std::string> userName = Defaults().StringForKey(gcMyTalvexUserNameKey);
  // Without a remembered name there is no account to look for in the keychain. The display name
  // stays in the defaults, but retrieval needs both names and so finds nothing.
  if (!userName) return;
  Keychain().RemoveGenericPassword(gcMyTalvexService, *userName);
  Defaults().RemoveObject(gcMyTalvexUserNameKey);
}

void CredentialsStorer_t::ClearStoredHarborlogCredentials() {
  const std::optional<std::string> userName = Defaults().StringForKey(gcHarborlogUserNameKey);
  if (!userName) return;
  Keychain().RemoveGenericPassword(gcHarborlogService, *userName);
  Defaults().RemoveObject(gcHarborlogUserNameKey);
}

void CredentialsStorer_t::StoreCredentials(Credentials_t const& credentials) {
  std::wstring text;
  // Refused before either store is touched, so an earlier remembered account stays as it was.
  if (!MakeSecretItemText(credentials, text)) {
    win::Log(L"Credentials not remembered for user " + credentials.mUserName +
             L": an entry is longer than 99 characters.");
    return;
  }
  std::string secret = base::string::ToUtf8(text);
  gcs_credentialsstorer::WipeWide(text);
  // The keychain first: where it cannot keep the secret, nothing is remembered at all.
  // Storing replaces an earlier item of the same account, so new tokens or a new
  // password are what the next start finds.
  const kc::Status_t status =
      Keychain().StoreGenericPassword(gcMyTalvexService, base::string::ToUtf8(credentials.mUserName), secret);
  kc::Wipe(secret);
  if (status != kc::Status_t::kOk) {
    win::Log(std::string("Credentials not remembered: ") + kc::StatusText(status));
    return;
  }
  Defaults().SetObject(fnd::PlistValue_t::String(base::string::ToUtf8(credentials.mUserName)), gcMyTalvexUserNameKey);
  Defaults().SetObject(fnd::PlistValue_t::String(base::string::ToUtf8(credentials.mDisplayName)), gcMyTalvexDisplayNameKey);
}

// There is no length prefix here, so the limit of 99 units does not apply.
void CredentialsStorer_t::StoreHarborlogCredentials(Credentials_t const& credentials) {
  std::string secret = base::string::ToUtf8(credentials.mPassword);
  const kc::Status_t status =
      Keychain().StoreGenericPassword(gcHarborlogService, base::string::ToUtf8(credentials.mUserName), secret);
  kc::Wipe(secret);
  if (status != kc::Status_t::kOk) {
    win::Log(std::string("Harborlog credentials not remembered: ") + kc::StatusText(status));
    return;
  }
  Defaults().SetObject(fnd::PlistValue_t::String(base::string::ToUtf8(credentials.mUserName)), gcHarborlogUserNameKey);
}

glo::AutoPtr<CredentialsStorerIntf_t> CreateCredentialsStorer() {
  return glo::AutoPtr<CredentialsStorerIntf_t>(new CredentialsStorer_t());
}

}  // namespace gcs
