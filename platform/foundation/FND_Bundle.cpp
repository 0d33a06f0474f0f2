/*
 * Resources, localized strings and information entries are looked up in a bundle folder. The
 * languages of the environment are matched against the .lproj folders present, and the resulting
 * order steers both string and file lookups. Each bundle reads its data on first use and keeps it
 * under its own mLock, while the main bundle sits in a process-wide state with a separate lock.
 * mLock is not recursive, so methods that take it must not call one another while holding it.
 */
#include "FND_Bundle.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FND_PropertyList.h"
#include "FND_StringsTable.h"

namespace fnd {
namespace {

namespace fs = std::filesystem;

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  out = buffer.str();
  // An empty file counts as read and gives an empty string.
  return !in.bad();
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// True when the relative path stays inside the folder it is resolved against.
bool IsContainedRelativePath(const std::string& path) {
  // Any ".." segment is refused, even in "a/../b" which would stay inside; "a..b" passes.
  if (path.empty()) return true;
  if (path.front() == '/') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

// The process's main bundle and the ones it replaced (kept so references stay valid).
struct MainState_t {
  std::mutex lock;
  std::unique_ptr<Bundle_t> current;
  std::vector<std::unique_ptr<Bundle_t>> retired;
  std::string overridePath;
  std::string infoFileName = "Info.plist";
  std::atomic<unsigned> generation{0};
};

MainState_t& MainState() {
  static MainState_t* state = new MainState_t;  // never destroyed: used until the very end
  return *state;
}

void AddLanguage(std::vector<std::string>& out, std::string name) {
  // "de_DE.UTF-8@euro" becomes "de_DE", and "C.UTF-8" becomes "C", which names no language and is
  // dropped. A repeated name keeps its first, higher place.
  const size_t cut = name.find_first_of(".@");
  if (cut != std::string::npos) name.erase(cut);
  if (name.empty() || name == "C" || name == "POSIX") return;
  if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
}

}  // namespace

struct Bundle_t::Info_t {
  std::map<std::string, std::string> strings;
};

Bundle_t::Bundle_t(std::string path, std::string infoFileName)
    : mPath(WithoutTrailingSlashes(std::move(path))), mInfoFileName(std::move(infoFileName)) {}

Bundle_t::~Bundle_t() = default;

// A non-empty environment setting wins. Otherwise "/opt/app/bin/tool" gives
// "/opt/app/bin/resources", and if the link cannot be read the result is relative to the working
// directory.
std::string Bundle_t::MainBundlePath() {
  if (const char* env = std::getenv("TLX_BUNDLE_PATH"); env && *env) return WithoutTrailingSlashes(env);
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error) return "resources";
  return (exe.parent_path() / "resources").string();
}

// Created on first use under the state's lock. The reference outlives a later reset because the
// replaced bundle is moved to `retired`, not destroyed.
const Bundle_t& Bundle_t::Main() {
  MainState_t& state = MainState();
  std::lock_guard<std::mutex> guard(state.lock);
  if (!state.current) {
    state.current = std::make_unique<Bundle_t>(state.overridePath.empty() ? MainBundlePath() : state.overridePath,
                                               state.infoFileName);
  }
  return *state.current;
}

void Bundle_t::ResetMainForTesting(const std::string& path) {
  MainState_t& state = MainState();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.current) state.retired.push_back(std::move(state.current));
  // An empty path brings back the default from MainBundlePath. The next bundle is made only when
  // Main is called again.
  state.overridePath = path;
  ++state.generation;
}

void Bundle_t::SetMainInfoFileName(const std::string& name) {
  MainState_t& state = MainState();
  std::lock_guard<std::mutex> guard(state.lock);
  // An unchanged name keeps the current bundle with its loaded data, and the generation stays as
  // it was.
  if (state.infoFileName == name) return;
  if (state.current) state.retired.push_back(std::move(state.current));
  state.infoFileName = name;
  ++state.generation;
}

unsigned Bundle_t::MainGeneration() { return MainState().generation.load(); }

const Bundle_t::Info_t& Bundle_t::Info() const {
  std::lock_guard<std::mutex> guard(mLock);
  if (mInfo) return *mInfo;
  // Set before reading, so a missing, empty or malformed file is remembered as an empty dictionary
  // and not tried again.
  mInfo = std::make_unique<Info_t>();
  std::string bytes;
  if (!ReadFile(mPath + "/" + mInfoFileName, bytes) || bytes.empty()) return *mInfo;
  std::string error;
  const std::optional<PlistValue_t> root = ParsePropertyList(bytes, &error);
  if (!root) {
    std::fprintf(stderr, "fnd: cannot read the information dictionary %s/%s: %s\n", mPath.c_str(), mInfoFileName.c_str(),
                 error.c_str());
    return *mInfo;
  }
  if (const PlistDictionary_t* entries = root->GetDictionary()) {
    // Only top-level string values are kept; a key holding a number, array or dictionary looks
    // absent to InfoString.
    for (const auto& [key, value] : *entries)
      if (const std::string* text = value.GetString()) mInfo->strings[key] = *text;
  }
  return *mInfo;
}

std::string Bundle_t::Identifier() const { return InfoString("CFBundleIdentifier").value_or(std::string()); }

std::optional<std::string> Bundle_t::InfoString(const std::string& key) const {
  const Info_t& info = Info();
  const auto it = info.strings.find(key);
  if (it == info.strings.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> Bundle_t::Localizations() const {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(mPath, error), end; !error && it != end; it.increment(error)) {
    const fs::path& entry = it->path();
    if (entry.extension() == ".lproj" && it->is_directory(error)) names.push_back(entry.stem().string());
  }
  // Directory order is unspecified, so sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Bundle_t::PreferredLocalizations() const {
  {
    // The lock is held only for this check, and the search runs without it. Two threads may both
    // do the work, and the later one stores its list. Once stored, the list no longer follows
    // changes to the environment or the folder.
    std::lock_guard<std::mutex> guard(mLock);
    if (mPreferred) return *mPreferred;
  }
  const std::vector<std::string> present = Localizations();
  std::vector<std::string> chosen;
  const auto take = [&](const std::string& name) {
    if (std::find(present.begin(), present.end(), name) != present.end() &&
        std::find(chosen.begin(), chosen.end(), name) == chosen.end()) {
      chosen.push_back(name);
      return true;
    }
    return false;
  };
  for (const std::string& language : PreferredLanguages()) {
    // "pt_BR" may be present as "pt_BR", "pt-BR" or only as "pt".
    std::string dashed = language;
    std::replace(dashed.begin(), dashed.end(), '_', '-');
    // With languages "pt_BR" and "de" and folders de, en and pt, both long forms fail, "pt" is
    // taken, then "de", and finally "en", giving pt, de, en. When a long form is taken, the short
    // one is not added for that language.
    if (take(language) || take(dashed)) continue;
    take(language.substr(0, language.find_first_of("_-")));
  }
  // English comes last as the fallback, if its folder is present and not already chosen.
  take("en");
  std::lock_guard<std::mutex> guard(mLock);
  mPreferred = chosen;
  return chosen;
}

// Null means the file could not be read, which sends LocalizedString on to the next folder; a
// malformed file gives an empty table, which ends the search there. Both outcomes are cached by
// full path. The returned pointer outlasts the lock because the table is owned through a
// unique_ptr that stays in mTables.
const Bundle_t::Table_t* Bundle_t::Table(const std::string& folder, const std::string& table) const {
  const std::string path = folder.empty() ? mPath + "/" + table + ".strings"
                                          : mPath + "/" + folder + "/" + table + ".strings";
  std::lock_guard<std::mutex> guard(mLock);
  const auto found = mTables.find(path);
  if (found != mTables.end()) return found->second.get();
  std::unique_ptr<Table_t> parsed;
  std::string bytes;
  if (ReadFile(path, bytes)) {
    unsigned line = 0;
    if (std::optional<StringsTable_t> entries = ParseStringsTable(bytes, &line)) {
      parsed = std::make_unique<Table_t>(std::move(*entries));
    } else {
      // A broken table reads as empty, so every lookup falls back to the caller's value.
      std::fprintf(stderr, "fnd: malformed string table %s at line %u\n", path.c_str(), line);
      parsed = std::make_unique<Table_t>();
    }
  }
  const Table_t* result = parsed.get();
  mTables.emplace(path, std::move(parsed));
  return result;
}

std::string Bundle_t::LocalizedString(const std::string& key, const std::string& value,
                                      const std::string& table) const {
  const std::string name = table.empty() ? "Localizable" : table;
  if (!IsContainedRelativePath(name)) return value;
  const Table_t* found = nullptr;
  for (const std::string& localization : PreferredLocalizations()) {
    // The first localization that has the table decides alone: a key absent from it yields
    // `value`, even if a later language has it. The table in the bundle's root is tried only when
    // no localization has one.
    if ((found = Table(localization + ".lproj", name))) break;
  }
  if (!found) found = Table(std::string(), name);
  if (!found) return value;
  const auto it = found->find(key);
  return it == found->end() ? value : it->second;
}

std::optional<std::string> Bundle_t::PathForResource(const std::string& name, const std::string& type,
                                                     const std::string& subfolder) const {
  // Name and subfolder may contain slashes but must stay inside the bundle; the type may hold
  // none, as it is appended unchecked for "..".
  if (name.empty() || !IsContainedRelativePath(name) || !IsContainedRelativePath(subfolder) ||
      type.find('/') != std::string::npos) {
    return std::nullopt;
  }
  const std::string file = type.empty() ? name : name + "." + type;
  const std::string sub = subfolder.empty() ? std::string() : WithoutTrailingSlashes(subfolder) + "/";
  // The unlocalized file wins over the localized ones. For "help", "html" and "docs" the order is
  // docs/help.html, then de.lproj/docs/help.html and so on through the preferred localizations.
  std::vector<std::string> candidates{mPath + "/" + sub + file};
  for (const std::string& localization : PreferredLocalizations()) {
    candidates.push_back(mPath + "/" + localization + ".lproj/" + sub + file);
  }
  for (const std::string& candidate : candidates) {
    std::error_code error;
    if (fs::exists(candidate, error)) return candidate;
  }
  return std::nullopt;
}

// The variables add up instead of the first one set winning: LANGUAGE "de:fr" with LANG
// "en_US.UTF-8" gives de, fr, en_US. Empty parts, as in "de::fr", are dropped by AddLanguage.
std::vector<std::string> PreferredLanguages() {
  std::vector<std::string> languages;
  if (const char* list = std::getenv("LANGUAGE"); list && *list) {
    std::string text(list);
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find(':', start);
      if (end == std::string::npos) end = text.size();
      AddLanguage(languages, text.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(variable); value && *value) AddLanguage(languages, value);
  }
  return languages;
}

}  // namespace fnd
