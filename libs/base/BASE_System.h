// What the running program knows about itself: its metadata record (name, version,
// build type, part number, copyright, build date), version values, its standard
// folders and the console log of the base library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "BASE_Optional.h"

namespace base::system {

// A four-part version: major, minor, build, revision.
class Version_t {
 public:
  Version_t() = default;
  Version_t(uint16_t maj, uint16_t min, uint16_t build = 0, uint16_t revision = 0)
      : mMajor(maj), mMinor(min), mBuild(build), mRevision(revision) {}

  uint16_t Major() const { return mMajor; }
  uint16_t Minor() const { return mMinor; }
  uint16_t Build() const { return mBuild; }
  uint16_t Revision() const { return mRevision; }

  // Major, then minor, then build, then revision decide, as numbers; equal is not less.
  bool LessThan(const Version_t& other) const;
  bool operator<(const Version_t& other) const { return LessThan(other); }
  bool operator==(const Version_t& other) const = default;

 private:
  uint16_t mMajor = 0;
  uint16_t mMinor = 0;
  uint16_t mBuild = 0;
  uint16_t mRevision = 0;
};

// "1.2.3.4".
std::wstring StringFromVersion(const Version_t& version);
// "1.2".
std::wstring MajorMinorStringFromVersion(const Version_t& version);
// Major, ".", minor with at least two digits: 2.5 gives "2.05".
std::wstring DeviceStringFromVersion(const Version_t& version);

// The name of the account that builds released programs (a build setting).
const std::wstring& ReleaseBuildAccount();

// The program's description of itself.
class AppMetaData_t {
 public:
  // The raw values the record is made from.
  struct Source_t {
    std::wstring productName;   // "CFBundleName"
    std::wstring internalName;  // "CFBundleExecutable"
    std::wstring versionText;   // "CFBundleShortVersionString", e.g. "2.9.1.1234 Beta"
    std::wstring partNumber;    // "TalvexPartNumber"
    std::wstring copyright;     // "NSHumanReadableCopyright"
    std::wstring buildDate;     // "Jun 21 2016"
    std::wstring buildTime;     // "hh:mm:ss"
    std::wstring buildUserId;
    bool testReleaseBuild = false;  // the user default "AppTestReleaseBuild"
  };

  // From the main bundle, the build constants and the user defaults.
  AppMetaData_t();
  // A version text whose second word is not "Internal", "Alpha" or "Beta" is a failed
  // assertion.
  explicit AppMetaData_t(const Source_t& source);
  virtual ~AppMetaData_t();

  const std::wstring& ProductName() const { return mProductName; }
  const std::wstring& InternalName() const { return mInternalName; }
  const Version_t& Version() const { return mVersion; }
  const std::wstring& PartNumber() const { return mPartNumber; }
  const std::wstring& BuildDate() const { return mBuildDate; }
  const std::wstring& BuildTime() const { return mBuildTime; }
  const std::wstring& BuildUserId() const { return mBuildUserId; }
  // "Internal", "Alpha", "Beta" or "Release".
  const std::wstring& BuildType() const { return mBuildType; }
  const std::wstring& Copyright() const { return mCopyright; }

  // "major.minor.build", followed by ".revision <build type>" unless released.
  std::wstring FormattedVersion() const;
  // "<build date> <build time>" for internal and alpha builds.
  base::containers::optional<std::wstring> FormattedDateTime() const;
  // "(<build user>)" for internal builds.
  base::containers::optional<std::wstring> FormattedUserId() const;
  bool IsBeta() const;
  // A "Release" build made by the release build account.
  bool IsRelease() const;
  static bool IsReleaseBuildType(const std::wstring& buildType);

 private:
  void Init(const Source_t& source);

  std::wstring mProductName;
  std::wstring mInternalName;
  Version_t mVersion;
  std::wstring mPartNumber;
  std::wstring mBuildDate;
  std::wstring mBuildTime;
  std::wstring mBuildUserId;
  std::wstring mBuildType;
  std::wstring mCopyright;
};

// The process-wide record, built on first use.
const AppMetaData_t& AppMetaData();

// The settings store is built above this library; until it installs a reader here, every
// boolean user default (such as "AppTestReleaseBuild") reads as false.
using UserDefaultBoolReader_t = bool (*)(const char* key);
void SetUserDefaultBoolReader(UserDefaultBoolReader_t reader);

// Standard folders, each ending in "/" and none created here.
// The main bundle's resource folder.
std::wstring AppNeutralResourcesPath();
// <Application Support>/Talvex/<CFBundleName>/. base::file::Exception_t when the user has
// no Application Support folder (no home folder).
std::wstring AppDataPath();
// The user's documents folder (XDG_DOCUMENTS_DIR, else ~/Documents).
std::wstring UserDocumentsPath();
// <the user's own temporary folder>/<CFBundleName>/ (base::file::platform::UserTempFolder:
// "<$TMPDIR or /tmp>/talvex-<uid>", private to the user); not created here, and empty when
// the user has no temporary folder. Callers make it with MakePrivateFolder before use.
std::wstring AppTempPath();

// The user's Application Support folder, without a trailing "/": $XDG_DATA_HOME, else
// ~/.local/share, with a sandbox container part taken out. Nothing when the user has no
// home folder. Computed once per process.
std::optional<std::string> UserAppSupportPath();
// $HOME, else the home folder of the user's entry in the password database; empty when the
// user has neither.
std::string UserHomeFolder();
// True when the environment holds "APP_SANDBOX_CONTAINER_ID".
bool IsAppSandboxed();

namespace detail {
// Takes out the four components "<container>/<bundle id>/Data/Library" around the first
// component equal to bundleId (ignoring case), when there is one that is not the first
// and has three more components after it.
std::string RemoveSandboxContainer(const std::string& path, const std::string& bundleId);
}  // namespace detail

// The console log: one line on the standard output. The level is informational only
// (0 for the errors of task threads, 1 for text warnings) and is neither written nor
// used to filter.
using LogLevel = unsigned int;
void Log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Log(LogLevel level, const std::string& text);
void Log(LogLevel level, const std::wstring& text);

}  // namespace base::system
