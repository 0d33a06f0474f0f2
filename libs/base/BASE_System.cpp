/*
 * Answers questions about the program and its surroundings: its version and build type, the user's
 * folders, and lines for the console. AppMetaData_t takes its texts from the main bundle and the
 * build macros, and Init cuts the version text into numbers and a build type that the formatting
 * methods then consult. The path functions compose text from environment variables, the home
 * folder and the bundle's name; of them only AppTempPath can create a folder, through
 * UserTempFolder. The metadata and the application support folder are kept after the first
 * success, so later changes to their sources go unseen.
 */
#include "BASE_System.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_PrivateFolder.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "BASE_UserFolders.h"
#include "FND_Bundle.h"

// The build system may name the building account and the release account; these are
// the values when it does not.
#ifndef TLX_BUILD_USER
#define TLX_BUILD_USER "developer"
#endif
#ifndef TLX_RELEASE_BUILD_ACCOUNT
// The two defaults differ, so a build that names neither account is no release for IsRelease()
// unless testReleaseBuild is set.
#define TLX_RELEASE_BUILD_ACCOUNT "talvex-release"
#endif

namespace base::system {
namespace {

// Null until a reader is set; meanwhile each default reads as false. Set it before the first
// AppMetaData() call, which reads "AppTestReleaseBuild" once and keeps the outcome.
std::atomic<UserDefaultBoolReader_t> gUserDefaultBoolReader{nullptr};

bool UserDefaultBool(const char* key) {
  const UserDefaultBoolReader_t reader = gUserDefaultBoolReader.load();
  return reader ? reader(key) : false;
}

std::wstring BundleText(const char* key) {
  return base::string::FromUtf8(fnd::Bundle_t::Main().InfoString(key).value_or(std::string()));
}

// The value of the leading digits, 0 when there are none; saturates like a C int.
uint16_t LeadingNumber(const std::wstring& piece) {
  uint64_t value = 0;
  for (wchar_t c : piece) {
    if (c < L'0' || c > L'9') break;
    value = value * 10 + static_cast<uint64_t>(c - L'0');
    // Clamping at each digit keeps the 64-bit product from overflowing on long input. The cast
    // below keeps the low 16 bits, so a clamped number comes out as 65535.
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  }
  return static_cast<uint16_t>(value);
}

// Splits at every occurrence of the separator, keeping empty pieces.
std::vector<std::wstring> SplitAt(const std::wstring& text, wchar_t separator) {
  std::vector<std::wstring> pieces;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    // An empty text still gives one empty piece, and "1..2" gives "1", "" and "2", so each number
    // keeps its position.
    pieces.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return pieces;
}

// Changes ASCII letters only, so the result does not depend on the locale and UTF-8 bytes stay
// intact.
std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

void WriteLine(const std::string& text) {
  const std::string line = text + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  // Shows the line at once even when the output is a pipe or file, which stdio buffers in blocks.
  std::fflush(stdout);
}

}  // namespace

// $HOME, else the home folder of the user's entry in the password database; empty when
// the user has neither (a process started without HOME for a user id the database does not
// know). The reentrant lookup, since any thread may ask.
std::string UserHomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  passwd entry{};
  passwd* found = nullptr;
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
  for (;;) {
    const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    // ERANGE means the buffer is too small; it doubles until it has reached 1 MiB, after which the
    // lookup gives up with empty text.
    if (error == ERANGE && buffer.size() < (size_t(1) << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || found == nullptr || found->pw_dir == nullptr) return std::string();
    // pw_dir points into `buffer`, so the text is copied out before the buffer goes.
    return found->pw_dir;
  }
}

bool Version_t::LessThan(const Version_t& other) const {
  if (mMajor != other.mMajor) return mMajor < other.mMajor;
  if (mMinor != other.mMinor) return mMinor < other.mMinor;
  if (mBuild != other.mBuild) return mBuild < other.mBuild;
  return mRevision < other.mRevision;
}

std::wstring StringFromVersion(const Version_t& version) {
  return std::to_wstring(version.Major()) + L"." + std::to_wstring(version.Minor()) + L"." +
         std::to_wstring(version.Build()) + L"." + std::to_wstring(version.Revision());
}

std::wstring MajorMinorStringFromVersion(const Version_t& version) {
  return std::to_wstring(version.Major()) + L"." + std::to_wstring(version.Minor());
}

std::wstring DeviceStringFromVersion(const Version_t& version) {
  std::wstring minor = std::to_wstring(version.Minor());
  // Pads to two digits: 7.5 gives "7.05" and 7.12 gives "7.12".
  if (minor.size() < 2) minor.insert(0, 2 - minor.size(), L'0');
  return std::to_wstring(version.Major()) + L"." + minor;
}

const std::wstring& ReleaseBuildAccount() {
  static const std::wstring account = base::string::FromUtf8(TLX_RELEASE_BUILD_ACCOUNT);
  return account;
}

AppMetaData_t::AppMetaData_t() {
  Source_t source;
  source.productName = BundleText("CFBundleName");
  source.internalName = BundleText("CFBundleExecutable");
  source.versionText = BundleText("CFBundleShortVersionString");
  source.partNumber = BundleText("TalvexPartNumber");
  source.copyright = BundleText("NSHumanReadableCopyright");
  // Date and time at which this source was compiled, so they advance only when it is compiled
  // again.
  source.buildDate = base::string::FromUtf8(__DATE__);
  source.buildTime = base::string::FromUtf8(__TIME__);
  source.buildUserId = base::string::FromUtf8(TLX_BUILD_USER);
  source.testReleaseBuild = UserDefaultBool("AppTestReleaseBuild");
  Init(source);
}

AppMetaData_t::AppMetaData_t(const Source_t& source) { Init(source); }

AppMetaData_t::~AppMetaData_t() = default;

void AppMetaData_t::Init(const Source_t& source) {
  mProductName = source.productName;
  mInternalName = source.internalName;
  mPartNumber = source.partNumber;
  mCopyright = source.copyright;
  mBuildDate = source.buildDate;
  mBuildTime = source.buildTime;
  mBuildUserId = source.buildUserId;

  const std::vector<std::wstring> numbers = SplitAt(source.versionText, L'.');
  uint16_t parts[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < 4 && i < numbers.size(); ++i) parts[i] = LeadingNumber(numbers[i]);
  mVersion = Version_t(parts[0], parts[1], parts[2], parts[3]);

  const std::vector<std::wstring> words = SplitAt(source.versionText, L' ');
  if (words.size() >= 2) mBuildType = words[1];
  if (mBuildType != L"Internal" && mBuildType != L"Alpha" && mBuildType != L"Beta") {
    // A released program's version text has no second word.
    BASE_ASSERT(words.size() < 2);
    mBuildType = L"Release";
  }
  // Sets both values IsRelease() tests, whatever the version text and the build account say.
  if (source.testReleaseBuild) {
    mBuildUserId = ReleaseBuildAccount();
    mBuildType = L"Release";
  }
}

std::wstring AppMetaData_t::FormattedVersion() const {
  std::wstring text = std::to_wstring(mVersion.Major()) + L"." + std::to_wstring(mVersion.Minor()) + L"." +
                      std::to_wstring(mVersion.Build());
  if (!IsReleaseBuildType(mBuildType)) text += L"." + std::to_wstring(mVersion.Revision()) + L" " + mBuildType;
  return text;
}

base::containers::optional<std::wstring> AppMetaData_t::FormattedDateTime() const {
  if (mBuildType == L"Internal" || mBuildType == L"Alpha") return mBuildDate + L" " + mBuildTime;
  return {};
}

base::containers::optional<std::wstring> AppMetaData_t::FormattedUserId() const {
  if (mBuildType == L"Internal") return L"(" + mBuildUserId + L")";
  return {};
}

bool AppMetaData_t::IsBeta() const { return mBuildType == L"Beta"; }

bool AppMetaData_t::IsRelease() const {
  return IsReleaseBuildType(mBuildType) && base::string::NoCaseEqual(mBuildUserId, ReleaseBuildAccount());
}

bool AppMetaData_t::IsReleaseBuildType(const std::wstring& buildType) { return buildType == L"Release"; }

const AppMetaData_t& AppMetaData() {
  static const AppMetaData_t metaData;
  return metaData;
}

void SetUserDefaultBoolReader(UserDefaultBoolReader_t reader) { gUserDefaultBoolReader.store(reader); }

std::wstring AppNeutralResourcesPath() {
  return base::string::FromUtf8(fnd::Bundle_t::Main().ResourcePath()) + L"/";
}

std::wstring AppDataPath() {
  // Without the user's folder the path would begin at the file system's root, and the
  // program would put its data there.
  const std::optional<std::string> support = UserAppSupportPath();
  if (!support) {
    BASE_THROW(base::file::Exception_t,
               L"The program has no folder for its data: the user has no home folder (HOME is not set and the "
               L"user database has no entry for the user).",
               L"");
  }
  return base::string::FromUtf8(*support) + L"/Talvex/" + BundleText("CFBundleName") + L"/";
}

// The user's folder named by the XDG user folder key (for instance "XDG_DOCUMENTS_DIR",
// written as KEY="$HOME/..." in user-dirs.dirs), else "<home>/<fallback>"; without a final
// "/". Empty when the user has neither.
static std::string XdgUserFolder(const std::string& key, const std::string& fallback) {
  const std::string home = UserHomeFolder();
  std::string folder;
  std::string config;
  if (const char* env = std::getenv("XDG_CONFIG_HOME"); env && *env) {
    config = env;
  } else if (!home.empty()) {
    config = home + "/.config";
  }
  if (!config.empty()) {
    std::ifstream dirs(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
      const std::string prefix = key + "=\"";
      // The key must start the line, so comments and indented entries are passed over.
      if (line.compare(0, prefix.size(), prefix) != 0) continue;
      const size_t close = line.find('"', prefix.size());
      if (close == std::string::npos) continue;
      std::string value = line.substr(prefix.size(), close - prefix.size());
      if (value.compare(0, 5, "$HOME") == 0) {
        value = home + value.substr(5);
      } else if (value.empty() || value.front() != '/') {
        continue;  // only absolute paths and paths below $HOME are valid there
      }
      // The loop goes on after a match: when the key occurs again, the last valid line wins.
      folder = value;
    }
  }
  if (folder.empty() && !home.empty()) folder = home + "/" + fallback;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder == "/") folder.clear();
  return folder;
}

std::wstring UserDocumentsPath() {
  return base::string::FromUtf8(XdgUserFolder("XDG_DOCUMENTS_DIR", "Documents")) + L"/";
}

std::wstring UserVideosPath() {
  const std::string folder = XdgUserFolder("XDG_VIDEOS_DIR", "Videos");
  // An empty result stays empty, so the caller is not handed the bare root.
  return folder.empty() ? std::wstring() : base::string::FromUtf8(folder) + L"/";
}

std::wstring UserPicturesPath() {
  const std::string folder = XdgUserFolder("XDG_PICTURES_DIR", "Pictures");
  return folder.empty() ? std::wstring() : base::string::FromUtf8(folder) + L"/";
}

std::wstring AppTempPath() {
  const std::string temp = base::file::platform::UserTempFolder();
  // Without a private folder the path is empty rather than a place others share. The program's own
  // subfolder is only named here, not made.
  if (temp.empty()) return std::wstring();
  return base::string::FromUtf8(temp) + L"/" + BundleText("CFBundleName") + L"/";
}

namespace detail {

// Cuts the container's part out of a path. With the identifier "com.x.app",
// "/Users/u/Library/Containers/com.x.app/Data/Library/Application Support" loses
// "Containers/com.x.app/Data/Library" and becomes "/Users/u/Library/Application Support". The cut
// goes by position around the first component that equals the identifier, ignoring ASCII case; the
// names of the neighbours are not tested.
std::string RemoveSandboxContainer(const std::string& path, const std::string& bundleId) {
  if (bundleId.empty()) return path;
  std::vector<std::string> components;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find('/', start);
    components.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const std::string wanted = Lowered(bundleId);
  size_t found = components.size();
  for (size_t i = 0; i < components.size(); ++i) {
    if (Lowered(components[i]) == wanted) {
      found = i;
      break;
    }
  }
  // One component must stand before the identifier and at least three after it, or the erased
  // range would take the path's last component or run past its end.
  if (found == 0 || found == components.size() || found + 3 >= components.size()) return path;
  components.erase(components.begin() + static_cast<std::ptrdiff_t>(found - 1),
                   components.begin() + static_cast<std::ptrdiff_t>(found + 3));
  std::string joined;
  for (size_t i = 0; i < components.size(); ++i) {
    if (i > 0) joined += "/";
    joined += components[i];
  }
  return std::filesystem::path(joined).lexically_normal().string();
}

}  // namespace detail

std::optional<std::string> UserAppSupportPath() {
  static std::mutex lock;
  static std::optional<std::string> remembered;
  std::lock_guard<std::mutex> guard(lock);
  // Only a success is remembered: without a home folder the next call tries again.
  if (remembered) return remembered;
  std::string folder;
  // A relative XDG_DATA_HOME is ignored as if it were not set.
  if (const char* env = std::getenv("XDG_DATA_HOME"); env && *env && env[0] == '/') {
    folder = env;
  } else {
    const std::string home = UserHomeFolder();
    if (home.empty()) return std::nullopt;
    folder = home + "/.local/share";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  remembered = detail::RemoveSandboxContainer(folder, fnd::Bundle_t::Main().Identifier());
  return remembered;
}

bool IsAppSandboxed() { return std::getenv("APP_SANDBOX_CONTAINER_ID") != nullptr; }

void Log(LogLevel level, const char* format, ...) {
  const char* pattern = format != nullptr ? format : "";  // not const: the compiler would check "" as a format
  std::vector<char> buffer(512);
  for (;;) {
    va_list args;
    // vsnprintf uses up the argument list, so each attempt starts it anew.
    va_start(args, format);
    const int length = std::vsnprintf(buffer.data(), buffer.size(), pattern, args);
    va_end(args);
    if (length < 0) {
      buffer[0] = '\0';
      break;
    }
    // The length excludes the terminating zero, so a length equal to the size means the text was
    // cut. A text of 3000 characters is tried with 512, 1024, 2048 and 4096 bytes.
    if (static_cast<size_t>(length) < buffer.size()) break;
    buffer.resize(buffer.size() * 2);
  }
  WriteLine(buffer.data());
}

// The text is written as it stands, so a "%" in it has no special meaning.
void Log(LogLevel level, const std::string& text) { WriteLine(text); }

void Log(LogLevel level, const std::wstring& text) { WriteLine(base::string::ToUtf8(text)); }

}  // namespace base::system
