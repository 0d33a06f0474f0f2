#include "FND_UserDefaults.h"

#include <errno.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "BASE_System.h"
#include "FND_Bundle.h"

namespace fnd {

namespace {

std::optional<int64_t> LeadingInteger(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str()) return std::nullopt;
  return static_cast<int64_t>(v);
}

void FlushStandardAtExit();

}  // namespace

// ---------------------------------------------------------------------------------------

UserDefaults_t& UserDefaults_t::Standard() {
  // Never destroyed: threads and exit handlers may still reach the defaults while the
  // process ends. The exit handler writes what is still unwritten.
  static UserDefaults_t* const sDefaults = [] {
    auto* defaults = new UserDefaults_t(DefaultsFolder(), MainDomainName());
    std::atexit(FlushStandardAtExit);
    InitUserDefaults();
    return defaults;
  }();
  return *sDefaults;
}

namespace {
void FlushStandardAtExit() { UserDefaults_t::Standard().Synchronize(); }
}  // namespace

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

std::string UserDefaults_t::PathForDomain(const std::string& name) const {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return std::string();
  return mFolder + "/" + name + ".plist";
}

UserDefaults_t::Domain_t& UserDefaults_t::LoadDomain(const std::string& name) const {
  auto found = mDomains.find(name);
  if (found != mDomains.end()) return found->second;
  Domain_t domain;
  const std::string path = PathForDomain(name);
  struct stat info;
  if (!path.empty() && stat(path.c_str(), &info) == 0) {
    std::string error;
    if (auto value = ReadPropertyListFile(path, &error)) {
      if (auto* dict = value->GetDictionary()) {
        domain.entries = std::move(*dict);
        domain.exists = true;
      } else {
        std::fprintf(stderr, "User defaults: %s holds no dictionary; the domain reads as empty\n",
                     path.c_str());
      }
    } else {
      std::fprintf(stderr, "User defaults: %s; the domain reads as empty\n", error.c_str());
    }
  }
  return mDomains.emplace(name, std::move(domain)).first->second;
}

void UserDefaults_t::StoreDomain(const std::string& name) {
  const std::string path = PathForDomain(name);
  if (path.empty()) {
    std::fprintf(stderr, "User defaults: \"%s\" cannot name a defaults file; kept in memory only\n",
                 name.c_str());
    return;
  }
  Domain_t& domain = LoadDomain(name);
  std::string error;
  bool ok;
  if (!domain.exists) {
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
    return LeadingInteger(*s).value_or(0) != 0;
  }
  return IntegerForKey(key) != 0 || DoubleForKey(key) != 0.0;
}

int64_t UserDefaults_t::IntegerForKey(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  auto v = Find(key);
  if (!v) return 0;
  if (const bool* b = v->GetBoolean()) return *b ? 1 : 0;
  if (const int64_t* i = v->GetInteger()) return *i;
  if (const double* d = v->GetReal()) return static_cast<int64_t>(*d);
  if (const std::string* s = v->GetString()) return LeadingInteger(*s).value_or(0);
  return 0;
}

double UserDefaults_t::DoubleForKey(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  auto v = Find(key);
  if (!v) return 0.0;
  if (const bool* b = v->GetBoolean()) return *b ? 1.0 : 0.0;
  if (const int64_t* i = v->GetInteger()) return static_cast<double>(*i);
  if (const double* d = v->GetReal()) return *d;
  if (const std::string* s = v->GetString()) return std::strtod(s->c_str(), nullptr);
  return 0.0;
}

void UserDefaults_t::SetObject(const PlistValue_t& value, const std::string& key) {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  Domain_t& app = LoadDomain(mApplicationDomain);
  app.entries.insert_or_assign(key, value);
  app.exists = true;
  StoreDomain(mApplicationDomain);
}

void UserDefaults_t::RemoveObject(const std::string& key) {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  Domain_t& app = LoadDomain(mApplicationDomain);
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
  domain.exists = false;
  StoreDomain(name);
}

bool UserDefaults_t::Synchronize() {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  const std::set<std::string> pending = mUnwritten;
  for (const std::string& name : pending) StoreDomain(name);
  return mUnwritten.empty();
}

// ---------------------------------------------------------------------------------------

bool UserDefaultBool(const char* key) { return key && UserDefaults_t::Standard().BoolForKey(key); }

void InitUserDefaults() { base::system::SetUserDefaultBoolReader(&UserDefaultBool); }

}  // namespace fnd
