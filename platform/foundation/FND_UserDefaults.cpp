/*
 * Keeps named settings in memory per domain and mirrors changes to property-list files. LoadDomain
 * reads a domain into mDomains on first use and it stays there; getters search through Find, while
 * setters change the cached Domain_t and then call StoreDomain, which writes or removes the file.
 * Names whose write failed or was held back gather in mUnwritten, which Synchronize works through.
 * The private methods that touch this state expect mLock to be held, and the lock is recursive
 * because public methods call one another.
 */
#include "FND_UserDefaults.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "BASE_System.h"
#include "FND_Bundle.h"
#include "BASE_Number.h"

namespace fnd {

namespace fnd_user_defaults {

// Reads the decimal number that the text begins with: "12 apples" gives 12, "-3.9" gives -3,
// "apples" gives nothing. strtoll clamps a number too large for 64 bits to the nearest limit.
std::optional<int64_t> LeadingInteger(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str()) return std::nullopt;
  return static_cast<int64_t>(v);
}

void FlushStandardAtExit();

// LoadDomain treats the first two differently: a missing file may be created later, one that
// failed to read must not be written over.
enum class Read_t { kMissing, kFailed, kRead };

Read_t ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only ENOENT counts as missing. An error such as EACCES means that a file may well be there.
    if (errno == ENOENT) return Read_t::kMissing;
    error = "cannot open " + path + ": " + std::strerror(errno);
    return Read_t::kFailed;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + path + ": " + std::strerror(errno);
      ::close(fd);
      return Read_t::kFailed;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return Read_t::kRead;
}

// Renames the file to "<file>.damaged-<UTC time>" (with "-2", "-3", ... added when that
// name is taken), never replacing anything. The new path, or empty with `error` set.
std::string MoveAside(const std::string& path, std::string& error) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  const std::string base = path + ".damaged-" + stamp;
  // The first try uses the bare name and the second adds "-2", so two files set aside within one
  // second both keep a name.
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const std::string target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
    if (errno == EEXIST) continue;
    if (errno == EINVAL || errno == ENOSYS) {
      // A file system without the no-replace rename: look first, then rename.
      struct stat info;
      if (::lstat(target.c_str(), &info) == 0) continue;
      if (::rename(path.c_str(), target.c_str()) == 0) return target;
    }
    error = std::strerror(errno);
    return std::string();
  }
  error = "every name for it is taken";
  return std::string();
}

}  // namespace fnd_user_defaults

// ---------------------------------------------------------------------------------------

UserDefaults_t& UserDefaults_t::Standard() {
  // Never destroyed: threads and exit handlers may still reach the defaults while the
  // process ends. The exit handler writes what is still unwritten.
  static UserDefaults_t* const sDefaults = [] {
    auto* defaults = new UserDefaults_t(DefaultsFolder(), MainDomainName());
    // Runs on a normal exit, not after _exit() or a killing signal. By then only writes that
    // failed or were held back are left to do.
    std::atexit(fnd_user_defaults::FlushStandardAtExit);
    // The reader installed here calls Standard(), so it must not run before this initializer
    // returns: a static may not be entered again while it is being set up.
    InitUserDefaults();
    return defaults;
  }();
  return *sDefaults;
}

namespace fnd_user_defaults {
void FlushStandardAtExit() { UserDefaults_t::Standard().Synchronize(); }
}  // namespace fnd_user_defaults

// A relative $XDG_CONFIG_HOME is ignored as if unset. Without a usable $HOME the folder is
// "/tmp/.config". A value of "/cfg//" becomes "/cfg", but a lone "/" stays.
std::string UserDefaults_t::DefaultsFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config && *config == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home && *home ? home : "/tmp") + "/.config";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string UserDefaults_t::MainDomainName() {
  std::string id = Bundle_t::Main().Identifier();
  if (id.empty()) id = program_invocation_short_name;
  return id;
}

UserDefaults_t::UserDefaults_t(std::string folder, std::string applicationDomain)
    : mFolder(std::move(folder)), mApplicationDomain(std::move(applicationDomain)) {}

UserDefaults_t::~UserDefaults_t() { Synchronize(); }

// Keeps every file directly inside mFolder, where a name such as "../x" would lead out of it. The
// empty result tells LoadDomain and StoreDomain that the domain lives in memory only.
std::string UserDefaults_t::PathForDomain(const std::string& name) const {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return std::string();
  return mFolder + "/" + name + ".plist";
}

// Const because getters load on demand into the mutable mDomains. The outcome is cached even for a
// missing or unreadable file, so later changes to the file by others go unseen. The reference
// stays valid while other domains load, as std::map does not move its elements.
UserDefaults_t::Domain_t& UserDefaults_t::LoadDomain(const std::string& name) const {
  auto found = mDomains.find(name);
  if (found != mDomains.end()) return found->second;
  Domain_t domain;
  const std::string path = PathForDomain(name);
  if (!path.empty()) {
    std::string bytes;
    std::string error;
    switch (fnd_user_defaults::ReadWholeFile(path, bytes, error)) {
      case fnd_user_defaults::Read_t::kMissing:
        break;
      case fnd_user_defaults::Read_t::kFailed:
        // The file may hold good settings that could not be read just now: never write
        // over it in this run.
        domain.keepFile = true;
        std::fprintf(stderr, "User defaults: %s; the domain starts empty and is kept in memory only\n",
                     error.c_str());
        break;
      case fnd_user_defaults::Read_t::kRead: {
        std::optional<PlistValue_t> value = ParsePropertyList(bytes, &error);
        if (value && value->GetDictionary()) {
          domain.entries = std::move(*value->GetDictionary());
          domain.exists = true;
          break;
        }
        error = value ? "it holds no dictionary" : error;
        // Set before the call, because SetAside clears it only when the rename works. If it stays
        // set, StoreDomain holds back its writes.
        domain.damaged = true;
        SetAside(path, error, domain);
        break;
      }
    }
  }
  return mDomains.emplace(name, std::move(domain)).first->second;
}

void UserDefaults_t::SetAside(const std::string& path, const std::string& reason, Domain_t& domain) const {
  std::string error;
  const std::string aside = fnd_user_defaults::MoveAside(path, error);
  if (!aside.empty()) {
    // The path is free now, so StoreDomain may create a new file there.
    domain.damaged = false;
    std::fprintf(stderr, "User defaults: %s is damaged (%s); set aside as %s, the domain starts empty\n",
                 path.c_str(), reason.c_str(), aside.c_str());
  } else {
    std::fprintf(stderr,
                 "User defaults: %s is damaged (%s) and cannot be set aside (%s); the domain starts empty "
                 "and is kept in memory only\n",
                 path.c_str(), reason.c_str(), error.c_str());
  }
}

// Brings the file in line with the cached domain: removed when `exists` is false, else written
// whole. Callers must change the Domain_t first. Success takes the name out of mUnwritten, failure
// puts it in for Synchronize.
void UserDefaults_t::StoreDomain(const std::string& name) {
  const std::string path = PathForDomain(name);
  if (path.empty()) {
    std::fprintf(stderr, "User defaults: \"%s\" cannot name a defaults file; kept in memory only\n",
                 name.c_str());
    // Not added to mUnwritten: no retry could succeed, and Synchronize would never return true
    // again.
    return;
  }
  Domain_t& domain = LoadDomain(name);
  // A damaged file that could not be set aside when it was read is tried once more: it
  // must never be replaced, so that the user can still recover it.
  if (domain.damaged) SetAside(path, "read earlier", domain);
  // Nothing clears keepFile once it is set, so after a change such a domain stays in mUnwritten
  // and Synchronize keeps returning false. A damaged one gets through once SetAside succeeds.
  if (domain.damaged || domain.keepFile) {
    mUnwritten.insert(name);
    return;
  }
  std::string error;
  bool ok;
  if (!domain.exists) {
    // A file already gone counts as removed, as for a domain that never had one.
    ok = std::remove(path.c_str()) == 0 || errno == ENOENT;
    if (!ok) error = "cannot remove " + path + ": " + std::strerror(errno);
  } else {
    ok = WritePropertyListFile(path, PlistValue_t::Dictionary(domain.entries), PlistFormat_t::kBinary,
                               &error);
  }
  if (ok) {
    mUnwritten.erase(name);
  } else {
    mUnwritten.insert(name);
    std::fprintf(stderr, "User defaults: %s\n", error.c_str());
  }
}

// A key in the program's domain hides the registered one even when its type does not fit:
// StringForKey finds nothing for an integer there and does not go on to the registration.
std::optional<PlistValue_t> UserDefaults_t::Find(const std::string& key) const {
  const Domain_t& app = LoadDomain(mApplicationDomain);
  if (auto it = app.entries.find(key); it != app.entries.end()) return it->second;
  if (auto it = mRegistration.find(key); it != mRegistration.end()) return it->second;
  return std::nullopt;
}

std::optional<PlistValue_t> UserDefaults_t::ObjectForKey(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  return Find(key);
}

std::optional<PlistDictionary_t> UserDefaults_t::DictionaryForKey(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  auto v = Find(key);
  if (v && v->GetDictionary()) return std::move(*v->GetDictionary());
  return std::nullopt;
}

std::optional<PlistArray_t> UserDefaults_t::ArrayForKey(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  auto v = Find(key);
  if (v && v->GetArray()) return std::move(*v->GetArray());
  return std::nullopt;
}

std::optional<std::string> UserDefaults_t::StringForKey(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  auto v = Find(key);
  if (v && v->GetString()) return *v->GetString();
  return std::nullopt;
}

std::optional<PlistData_t> UserDefaults_t::DataForKey(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  auto v = Find(key);
  if (v && v->GetData()) return *v->GetData();
  return std::nullopt;
}

bool UserDefaults_t::BoolForKey(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  auto v = Find(key);
  if (!v) return false;
  if (const std::string* s = v->GetString()) {
    if (strcasecmp(s->c_str(), "YES") == 0 || strcasecmp(s->c_str(), "true") == 0) return true;
    // Only the leading integer counts here: "1" and "7 days" are true, while "0", "no" and "0.5"
    // are false.
    return fnd_user_defaults::LeadingInteger(*s).value_or(0) != 0;
  }
  // Both are asked because the integer form cuts off fractions: a real 0.5 gives 0 there but 0.5
  // from DoubleForKey, and so reads as true. Each call takes mLock again, which needs the
  // recursive mutex.
  return IntegerForKey(key) != 0 || DoubleForKey(key) != 0.0;
}

int64_t UserDefaults_t::IntegerForKey(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  auto v = Find(key);
  if (!v) return 0;
  if (const bool* b = v->GetBoolean()) return *b ? 1 : 0;
  if (const int64_t* i = v->GetInteger()) return *i;
  if (const double* d = v->GetReal()) return static_cast<int64_t>(*d);
  if (const std::string* s = v->GetString()) return fnd_user_defaults::LeadingInteger(*s).value_or(0);
  return 0;
}

double UserDefaults_t::DoubleForKey(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  auto v = Find(key);
  if (!v) return 0.0;
  if (const bool* b = v->GetBoolean()) return *b ? 1.0 : 0.0;
  if (const int64_t* i = v->GetInteger()) return static_cast<double>(*i);
  if (const double* d = v->GetReal()) return *d;
  if (const std::string* s = v->GetString()) return base::number::StrToDouble(s->c_str());
  return 0.0;
}

void UserDefaults_t::SetObject(const PlistValue_t& value, const std::string& key) {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  Domain_t& app = LoadDomain(mApplicationDomain);
  app.entries.insert_or_assign(key, value);
  // Without this StoreDomain would take a new domain for a removed one and delete its file.
  app.exists = true;
  StoreDomain(mApplicationDomain);
}

void UserDefaults_t::RemoveObject(const std::string& key) {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  Domain_t& app = LoadDomain(mApplicationDomain);
  // An absent key changes nothing, so nothing is written. Removing the last key leaves `exists`
  // set, and the file stays with an empty dictionary.
  if (app.entries.erase(key) == 0) return;
  StoreDomain(mApplicationDomain);
}

void UserDefaults_t::RegisterDefaults(const PlistDictionary_t& defaults) {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  for (const auto& [key, value] : defaults) mRegistration.insert_or_assign(key, value);
}

std::optional<PlistDictionary_t> UserDefaults_t::PersistentDomainForName(const std::string& name) const {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  const Domain_t& domain = LoadDomain(name);
  // A domain that was set or read but holds no entries gives an empty dictionary, not nothing.
  if (!domain.exists && domain.entries.empty()) return std::nullopt;
  return domain.entries;
}

void UserDefaults_t::SetPersistentDomain(const PlistDictionary_t& entries, const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  Domain_t& domain = LoadDomain(name);
  domain.entries = entries;
  domain.exists = true;
  StoreDomain(name);
}

void UserDefaults_t::RemovePersistentDomainForName(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  Domain_t& domain = LoadDomain(name);
  domain.entries.clear();
  // This flag, not the empty entries, makes StoreDomain delete the file.
  domain.exists = false;
  StoreDomain(name);
}

bool UserDefaults_t::Synchronize() {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  // A copy, because StoreDomain inserts into and erases from mUnwritten while the loop runs.
  const std::set<std::string> pending = mUnwritten;
  for (const std::string& name : pending) StoreDomain(name);
  return mUnwritten.empty();
}

// ---------------------------------------------------------------------------------------

bool UserDefaultBool(const char* key) { return key && UserDefaults_t::Standard().BoolForKey(key); }

void InitUserDefaults() { base::system::SetUserDefaultBoolReader(&UserDefaultBool); }

}  // namespace fnd
