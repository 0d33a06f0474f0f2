// The program's bundle: the folder that holds its information dictionary (Info.plist),
// its localised string tables (<lang>.lproj/<table>.strings) and its other resources.
//
// The main bundle is the folder "resources" beside the running executable, or the
// folder named by the environment variable TLX_BUNDLE_PATH when that is set (tests
// point it at the source tree's resources or at a bundle of their own).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fnd {

class Bundle_t {
 public:
  // Opens the bundle in the given folder. Nothing is read until it is asked for; a
  // folder that does not exist is an empty bundle (no keys, no tables, no resources).
  // `infoFileName` names the information dictionary in that folder: two programs can share
  // one resource folder, each with a dictionary of its own.
  explicit Bundle_t(std::string path, std::string infoFileName = "Info.plist");
  ~Bundle_t();
  Bundle_t(const Bundle_t&) = delete;
  Bundle_t& operator=(const Bundle_t&) = delete;

  // The process's main bundle, opened on first use (thread-safe).
  static const Bundle_t& Main();
  // The folder the main bundle is (or would be) opened from: TLX_BUNDLE_PATH, else
  // "resources" beside the executable.
  static std::string MainBundlePath();
  // For tests: the next Main() opens the bundle in `path` (an empty path: reads the
  // environment again). References handed out before stay valid: the old bundle is
  // kept until the process ends.
  static void ResetMainForTesting(const std::string& path = std::string());
  // Counts how often the main bundle was replaced, so that objects derived from it
  // (such as the English bundle of the text lookup) can tell they are stale.
  static unsigned MainGeneration();
  // The file name of the main bundle's information dictionary ("Info.plist" unless a
  // program names its own first thing in main(), before anything reads the bundle).
  static void SetMainInfoFileName(const std::string& name);

  // The bundle folder, without a trailing "/".
  const std::string& BundlePath() const { return mPath; }
  // The folder that holds the resources, without a trailing "/". The bundle folder
  // itself: there is no separate Contents/Resources level.
  const std::string& ResourcePath() const { return mPath; }

  // "CFBundleIdentifier" of the information dictionary, or the empty text.
  std::string Identifier() const;
  // A string value of the information dictionary; nothing when the key is missing or
  // its value is not a string.
  std::optional<std::string> InfoString(const std::string& key) const;

  // The localisations the bundle has: the names of its "<name>.lproj" folders, sorted.
  std::vector<std::string> Localizations() const;
  // The bundle's localisations in the order of the user's preferred languages (see
  // PreferredLanguages()); "en" comes last when present and not chosen before.
  // Empty when the bundle has no localisation.
  std::vector<std::string> PreferredLocalizations() const;

  // The text of `key` in the string table `table` ("Localizable" when empty): the
  // table is taken from the first preferred localisation that has it, else directly
  // from the bundle folder. `value` when there is no such table or key.
  std::string LocalizedString(const std::string& key, const std::string& value,
                              const std::string& table) const;

  // The path of the resource "<name>.<type>" (just <name> when type is empty) in the
  // folder `subfolder` of the resources (or the resource folder itself), looked up
  // first there and then in the same subfolder of each preferred localisation.
  // Nothing when there is no such file. Names and subfolders that would leave the
  // bundle ("..", absolute paths) find nothing.
  std::optional<std::string> PathForResource(const std::string& name, const std::string& type,
                                             const std::string& subfolder = std::string()) const;

 private:
  struct Info_t;
  using Table_t = std::map<std::string, std::string>;

  const Info_t& Info() const;
  const Table_t* Table(const std::string& folder, const std::string& table) const;

  std::string mPath;
  std::string mInfoFileName;
  mutable std::mutex mLock;
  mutable std::unique_ptr<Info_t> mInfo;
  // Parsed string tables by "<folder>/<table>"; null entries remember missing files.
  mutable std::map<std::string, std::unique_ptr<Table_t>> mTables;
  mutable std::optional<std::vector<std::string>> mPreferred;
};

// The user's preferred languages, most preferred first, from LANGUAGE (a colon-separated
// list), then LC_ALL, LC_MESSAGES and LANG, as language names such as "de_DE" (the
// encoding and modifier parts removed; "C" and "POSIX" name no language). May be empty.
std::vector<std::string> PreferredLanguages();

}  // namespace fnd
