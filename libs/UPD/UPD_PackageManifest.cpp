/*
 * Decides whether a downloaded package may be installed and gives the reason when it may not. The
 * check goes from the package signature to the manifest signature, then parses the manifest and
 * compares it with the package, the running version and the offer. The order matters: the
 * manifest's fields are used only once its signature has verified. The parser is strict and
 * returns nothing at the first deviation, so a half-filled manifest never reaches the comparisons.
 */
#include "UPD_PackageManifest.h"

#include <charconv>
#include <vector>

#include "BASE_Utf.h"
#include "UPD_PackageSignature.h"

namespace upd_packagemanifest {

constexpr uint64_t kMaxSignatureBytes = 64 * 1024;

// A decimal number of digits only, without a leading zero (but "0"), at most `limit`.
bool Number(std::string_view text, uint64_t limit, uint64_t& value) {
  // "0" passes here, while "007" and an empty text do not, so each number has exactly one
  // spelling.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  // A number too large for 64 bits, such as 18446744073709551616, is reported through the error
  // code; 65536 parses but then fails a limit of 65535. The value may have been written even when
  // the result is false.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value <= limit;
}

bool Version(std::string_view text, base::system::Version_t& version) {
  uint64_t parts[4];
  for (int i = 0; i < 4; ++i) {
    // The first three parts end at a dot and the fourth takes all that is left. "1.2.3" fails
    // because its third part finds no dot; "1.2.3.4.5" fails because the fourth part is "4.5",
    // which is not a number.
    const size_t dot = i < 3 ? text.find('.') : text.size();
    if (dot == std::string_view::npos || !Number(text.substr(0, dot), 65535, parts[i])) return false;
    text.remove_prefix(i < 3 ? dot + 1 : dot);
  }
  // The casts lose nothing, since Number has limited each part to 65535. The output is set only
  // after all four parts have passed.
  version = base::system::Version_t(static_cast<uint16_t>(parts[0]), static_cast<uint16_t>(parts[1]),
                                    static_cast<uint16_t>(parts[2]), static_cast<uint16_t>(parts[3]));
  return true;
}

// Upper-case digits are refused because the digest is later compared as text with one written in
// lower case.
bool Sha256(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::wstring VersionText(const base::system::Version_t& version) { return base::system::StringFromVersion(version); }

}  // namespace upd_packagemanifest

namespace upd {

std::optional<PackageManifest_t> ParsePackageManifest(const std::string& text) {
  using namespace upd_packagemanifest;
  if (text.size() > kMaxManifestBytes) return std::nullopt;
  static const char* const kKeys[] = {"name", "size", "sha256", "version", "buildtype"};
  std::string_view rest(text);
  std::vector<std::string_view> values;
  for (const char* key : kKeys) {
    const size_t end = rest.find('\n');
    // The last line needs its line feed too; without it the text is refused.
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = rest.substr(0, end);
    const std::string prefix = std::string(key) + "=";
    if (line.substr(0, prefix.size()) != prefix) return std::nullopt;
    // The values are views into the caller's text, not copies, so they hold only as long as that
    // text does.
    values.push_back(line.substr(prefix.size()));
    rest.remove_prefix(end + 1);
  }
  // Anything after the fifth line feed is refused, even one more blank line.
  if (!rest.empty()) return std::nullopt;
  PackageManifest_t manifest;
  std::wstring wideName;
  // The length 3 is needed because the literal contains a null character, which would otherwise
  // end it after two. These tests keep the name to a single path component; the wide text is
  // thrown away, as the conversion only proves that the bytes are UTF-8.
  if (values[0].empty() || values[0].find_first_of(std::string_view("/\r\0", 3)) != std::string_view::npos ||
      values[0] == "." || values[0] == ".." || !base::string::TryFromUtf8(values[0], wideName))
    return std::nullopt;
  manifest.name = std::string(values[0]);
  if (!Number(values[1], UINT64_MAX, manifest.size)) return std::nullopt;
  if (!Sha256(values[2])) return std::nullopt;
  manifest.sha256 = std::string(values[2]);
  if (!Version(values[3], manifest.version)) return std::nullopt;
  if (values[4] != "Release" && values[4] != "Beta" && values[4] != "Alpha" && values[4] != "Internal")
    return std::nullopt;
  manifest.buildType = base::string::FromUtf8(values[4]);
  return manifest;
}

std::optional<std::wstring> CheckSignedPackage(const std::string& packagePath, const std::string& keyPath,
                                               const base::system::Version_t& offeredVersion,
                                               const std::wstring& offeredBuildType,
                                               const base::system::Version_t& runningVersion) {
  using namespace upd_packagemanifest;
  std::string signature;
  if (!ReadSignatureFile(packagePath + ".sig", signature, kMaxSignatureBytes))
    return std::wstring(L"The update package's signature is missing or no plain file.");
  // Signature result, size and digest come from the same read, so the manifest is later compared
  // with the very bytes whose signature was checked.
  const PackageDigest_t package = VerifyPackageFile(packagePath, signature, keyPath);
  if (!package.verified) return std::wstring(L"The update package's signature does not verify.");

  std::string manifestText;
  std::string manifestSignature;
  if (!ReadSignatureFile(packagePath + ".manifest", manifestText, kMaxManifestBytes) ||
      !ReadSignatureFile(packagePath + ".manifest.sig", manifestSignature, kMaxSignatureBytes))
    return std::wstring(L"The update package's signed manifest is missing or no plain file.");
  // The signature is checked over the same string that is parsed next, so no second read can bring
  // in other text.
  if (!VerifySignature(manifestText, manifestSignature, keyPath))
    return std::wstring(L"The update package's manifest signature does not verify.");
  const std::optional<PackageManifest_t> manifest = ParsePackageManifest(manifestText);
  if (!manifest) return std::wstring(L"The update package's signed manifest is malformed.");

  // "/tmp/u.bin" gives "u.bin"; a path without a slash is the name itself.
  const size_t slash = packagePath.rfind('/');
  const std::string name = slash == std::string::npos ? packagePath : packagePath.substr(slash + 1);
  if (manifest->name != name || manifest->size != package.size || manifest->sha256 != package.sha256)
    return std::wstring(L"The update package is not the one its signed manifest names (name, size or SHA-256).");
  if (!runningVersion.LessThan(manifest->version)) {
    return L"The update package's signed version " + VersionText(manifest->version) +
           L" is not newer than the running version " + VersionText(runningVersion) + L"; it is refused.";
  }
  // A newer version is not enough: a correctly signed package that differs from what was offered,
  // in version or build type, is refused too.
  if (!(manifest->version == offeredVersion) || manifest->buildType != offeredBuildType) {
    return L"The update package's signed version " + VersionText(manifest->version) + L" (" + manifest->buildType +
           L") is not the offered version " + VersionText(offeredVersion) + L" (" + offeredBuildType +
           L"); it is refused.";
  }
  return std::nullopt;
}

}  // namespace upd
