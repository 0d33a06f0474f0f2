// User defaults: named values kept per domain between runs.
//
// Each persistent domain is one property-list file "<domain>.plist" in the defaults folder
// ($XDG_CONFIG_HOME, else ~/.config); the program's own domain is named by the main
// bundle's identifier. A search for a key looks in the program's domain first, then in the
// registration domain (values registered at start-up, never stored). Every change to a
// persistent domain is written to its file at once (atomically); a write that fails is
// retried by Synchronize() and when the process ends. A domain file that holds no readable
// property-list dictionary is damaged: it is renamed to "<file>.damaged-<UTC time>" when
// first read (so the user can recover it), logged on the standard error, and the domain
// starts empty; a file that cannot be read at all is never written over in that run. All operations take one lock, so
// the defaults may be used from any thread. Values handed out are copies.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "FND_PropertyList.h"

namespace fnd {

class UserDefaults_t {
 public:
  // The process's defaults, created on first use over DefaultsFolder() with the main
  // bundle's identifier as the program's domain. Creating them also installs the boolean
  // reader of the base library (base::system::SetUserDefaultBoolReader). They live until
  // the process ends and write any change still unwritten then.
  static UserDefaults_t& Standard();

  // $XDG_CONFIG_HOME, else $HOME/.config; without a trailing "/".
  static std::string DefaultsFolder();
  // The main bundle's identifier; the executable's name when the bundle has none.
  static std::string MainDomainName();

  // Defaults over the given folder with the given program domain (tests build their own).
  UserDefaults_t(std::string folder, std::string applicationDomain);
  ~UserDefaults_t();
  UserDefaults_t(const UserDefaults_t&) = delete;
  UserDefaults_t& operator=(const UserDefaults_t&) = delete;

  const std::string& ApplicationDomain() const { return mApplicationDomain; }
  const std::string& Folder() const { return mFolder; }
  // The file that holds a persistent domain; empty for a name that cannot be a file name
  // (empty, ".", "..", or holding "/" or a NUL).
  std::string PathForDomain(const std::string& name) const;

  // The value of key from the search list; nothing when no domain has it.
  std::optional<PlistValue_t> ObjectForKey(const std::string& key) const;
  // As ObjectForKey, nothing when the value has another type.
  std::optional<PlistDictionary_t> DictionaryForKey(const std::string& key) const;
  std::optional<PlistArray_t> ArrayForKey(const std::string& key) const;
  std::optional<std::string> StringForKey(const std::string& key) const;
  std::optional<PlistData_t> DataForKey(const std::string& key) const;
  // Booleans, integers and reals convert to each other; strings "YES"/"true" (any case)
  // read as true and other strings as the number they begin with. Anything else: false / 0.
  bool BoolForKey(const std::string& key) const;
  int64_t IntegerForKey(const std::string& key) const;
  double DoubleForKey(const std::string& key) const;

  // Sets or removes a key of the program's domain.
  void SetObject(const PlistValue_t& value, const std::string& key);
  void RemoveObject(const std::string& key);

  // Adds the entries to the registration domain (replacing entries of the same name).
  void RegisterDefaults(const PlistDictionary_t& defaults);

  // A persistent domain read or replaced whole. Nothing when the domain has no entries
  // and no file.
  std::optional<PlistDictionary_t> PersistentDomainForName(const std::string& name) const;
  void SetPersistentDomain(const PlistDictionary_t& domain, const std::string& name);
  void RemovePersistentDomainForName(const std::string& name);

  // Writes every domain whose last write failed. True when nothing is left unwritten.
  bool Synchronize();

 private:
  struct Domain_t {
    PlistDictionary_t entries;
    bool exists = false;    // a file was read or the domain was set
    bool damaged = false;   // a damaged file is still in the way: it is never written over
    bool keepFile = false;  // the file could not be read: it is never written over
  };

  Domain_t& LoadDomain(const std::string& name) const;  // lock held
  // Renames a damaged domain file out of the way ("<file>.damaged-<UTC time>") and logs it;
  // `damaged` stays set when that fails.
  void SetAside(const std::string& path, const std::string& reason, Domain_t& domain) const;  // lock held
  void StoreDomain(const std::string& name);              // lock held
  std::optional<PlistValue_t> Find(const std::string& key) const;  // lock held

  std::string mFolder;
  std::string mApplicationDomain;
  mutable std::recursive_mutex mLock;
  mutable std::map<std::string, Domain_t> mDomains;
  PlistDictionary_t mRegistration;
  std::set<std::string> mUnwritten;
};

// Installs the boolean reader of the base library (what Standard() does when it is
// created). Programs call it first thing in main(), so that values the base library reads
// early, such as "AppTestReleaseBuild", come from the defaults.
void InitUserDefaults();

// Reads a boolean of the standard defaults; the reader installed into the base library.
bool UserDefaultBool(const char* key);

}  // namespace fnd
