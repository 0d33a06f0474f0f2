// base::file::FoundFile_t: the entries of one folder whose names match a wildcard
// pattern ("*" any run of characters, "?" one character, letters compared without
// regard to case).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BASE_Optional.h"

namespace base::file {

class FoundFile_t;

// The state of one search: the folder, the pattern name, the entry names still to look
// at and the current entry.
class FoundFileImpl_t {
 public:
  explicit FoundFileImpl_t(FoundFile_t& owner) : mOwner(owner) {}

  // Starts a search for the pattern; false when the folder gives no list.
  bool Open(const std::wstring& pattern);
  // Moves to the next matching name; returns the owner.
  FoundFile_t& Next();
  bool HasCurrent() const { return mHasCurrent; }
  const std::wstring& Current() const { return mCurrent; }
  // The folder path joined with the current name, as UTF-8.
  std::string CurrentPath() const;

 private:
  FoundFile_t& mOwner;
  std::wstring mPattern;
  std::wstring mFolder;
  std::vector<std::wstring> mNames;
  size_t mNext = 0;
  std::wstring mCurrent;
  bool mHasCurrent = false;
};

class FoundFile_t {
 public:
  FoundFile_t();
  explicit FoundFile_t(const std::wstring& pattern);
  virtual ~FoundFile_t();
  FoundFile_t(const FoundFile_t&) = delete;
  FoundFile_t& operator=(const FoundFile_t&) = delete;

  // Closes any earlier search and starts one for the pattern: a path whose last
  // component may hold wildcards, such as a folder followed by "/*".
  void Open(const std::wstring& pattern);
  void Close();

  bool IsValid() const;
  bool IsReady() const { return true; }
  // Steps to the next match; stepping a search without a current entry is a broken
  // precondition.
  FoundFile_t& operator++();

  std::wstring Name() const;
  // The entry, links resolved, is a folder.
  bool IsDirectory() const;
  // Bytes (links resolved); 0 when the file system reports none.
  int64_t Size() const;
  // Seconds since 1970 (UTC); 0 when the file system reports none.
  double ModificationDate() const;
  // The birth time where the file system records one, else the modification time;
  // always set, 0 when the file system reports nothing.
  base::containers::optional<double> CreationDate() const;

 private:
  std::unique_ptr<FoundFileImpl_t> mImpl;
};

namespace detail {
// The wildcard test of the searches: "*" any run, "?" one character, case ignored.
bool MatchesWildcard(const std::wstring& name, const std::wstring& pattern);
// The next of names, from index next on, that matches the pattern; next moves past it.
// False, match untouched, when none is left.
bool NextMatch(const std::vector<std::wstring>& names, size_t& next, const std::wstring& pattern,
               std::wstring& match);
// The folder and pattern name of a searched path, and the names the search looks at:
// the folder's entries; in a sandboxed process that may not read the folder, only the
// searched entry itself when it exists. False when there is no list.
bool ListForPattern(const std::wstring& path, std::wstring& folder, std::wstring& patternName,
                    std::vector<std::wstring>& names);
}  // namespace detail

}  // namespace base::file
