/*
 * Runs a wildcard search over one folder as a snapshot: opening reads the entry names once, and
 * stepping then filters that list without touching the folder again. FoundFile_t owns the search
 * state, which exists only after the folder could be listed. The attribute queries ask the file
 * system afresh at the moment of the call, so an entry deleted since the listing still has a name
 * but reports zero values.
 */
#include "BASE_FileFound.h"

#include <unistd.h>

#include "BASE_Exception.h"
#include "BASE_File.h"
#include "BASE_FileManager.h"
#include "BASE_Path.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "GLO_WString.h"

namespace base::file {
namespace detail {

// Walks both texts once and remembers only the latest "*". On a mismatch that star takes in one
// more character and matching resumes behind it. For "abcb" and "a*b" the star first takes nothing
// and "b" matches too early; it then grows to "b" and "bc", and the last "b" ends both texts.
bool MatchesWildcard(const std::wstring& name, const std::wstring& pattern) {
  const std::wstring n = glo::tolowerstr(name, win::Utf8Encoding());
  const std::wstring p = glo::tolowerstr(pattern, win::Utf8Encoding());
  size_t i = 0, j = 0;
  size_t starP = std::wstring::npos, starN = 0;
  while (i < n.size()) {
    if (j < p.size() && (p[j] == L'?' || p[j] == n[i])) {
      ++i;
      ++j;
    } else if (j < p.size() && p[j] == L'*') {
      starP = j++;
      starN = i;
    } else if (starP != std::wstring::npos) {
      j = starP + 1;
      i = ++starN;
    } else {
      return false;
    }
  }
  while (j < p.size() && p[j] == L'*') ++j;
  return j == p.size();
}

bool NextMatch(const std::vector<std::wstring>& names, size_t& next, const std::wstring& pattern,
               std::wstring& match) {
  while (next < names.size()) {
    const std::wstring& name = names[next++];
    if (MatchesWildcard(name, pattern)) {
      match = name;
      return true;
    }
  }
  return false;
}

bool ListForPattern(const std::wstring& path, std::wstring& folder, std::wstring& patternName,
                    std::vector<std::wstring>& names) {
  names.clear();
  SplitLastComponent(path, folder, patternName);
  if (folder.empty()) folder = L".";
  const std::string systemFolder = platform::SystemPath(folder);
  if (!base::system::IsAppSandboxed() || IsFilePathAccessible(systemFolder, R_OK)) {
    std::vector<std::string> entries;
    if (!platform::ListFolder(systemFolder, entries, nullptr)) return false;
    names.reserve(entries.size());
    for (const std::string& entry : entries) names.push_back(base::string::FromUtf8(entry));
    return true;
  }
  // Without a folder list the path is tested literally, so wildcards are not expanded here.
  platform::ItemInfo_t info;
  if (!platform::Stat(platform::SystemPath(path), true, info)) return false;
  names.push_back(patternName);
  return true;
}

}  // namespace detail

bool FoundFileImpl_t::Open(const std::wstring& pattern) {
  mNames.clear();
  mNext = 0;
  mHasCurrent = false;
  mCurrent.clear();
  if (!detail::ListForPattern(pattern, mFolder, mPattern, mNames)) return false;
  // Steps to the first match at once. The result is true even when nothing matches; HasCurrent
  // tells the difference.
  Next();
  return true;
}

FoundFile_t& FoundFileImpl_t::Next() {
  mCurrent.clear();
  mHasCurrent = detail::NextMatch(mNames, mNext, mPattern, mCurrent);
  return mOwner;
}

std::string FoundFileImpl_t::CurrentPath() const {
  return platform::SystemPath(mFolder + L"/" + mCurrent);
}

FoundFile_t::FoundFile_t() = default;

FoundFile_t::FoundFile_t(const std::wstring& pattern) { Open(pattern); }

FoundFile_t::~FoundFile_t() = default;

void FoundFile_t::Open(const std::wstring& pattern) {
  Close();
  auto impl = std::make_unique<FoundFileImpl_t>(*this);
  // Only a search that got its list is kept; after a failed open the object stays closed, as Close
  // has already dropped the earlier search.
  if (impl->Open(pattern)) mImpl = std::move(impl);
}

void FoundFile_t::Close() { mImpl.reset(); }

// False both without a search and after the last match, when the search state is still held.
bool FoundFile_t::IsValid() const { return mImpl && mImpl->HasCurrent(); }

FoundFile_t& FoundFile_t::operator++() {
  BASE_ASSERT(IsValid());
  return mImpl->Next();
}

std::wstring FoundFile_t::Name() const { return IsValid() ? mImpl->Current() : std::wstring(); }

bool FoundFile_t::IsDirectory() const {
  platform::ItemInfo_t info;
  return IsValid() && platform::Stat(mImpl->CurrentPath(), true, info) && info.isDirectory;
}

int64_t FoundFile_t::Size() const {
  platform::ItemInfo_t info;
  if (!IsValid() || !platform::Stat(mImpl->CurrentPath(), true, info)) return 0;
  return static_cast<int64_t>(info.size);
}

double FoundFile_t::ModificationDate() const {
  platform::ItemInfo_t info;
  if (!IsValid() || !platform::Stat(mImpl->CurrentPath(), true, info)) return 0.0;
  return info.modification;
}

base::containers::optional<double> FoundFile_t::CreationDate() const {
  platform::ItemInfo_t info;
  if (!IsValid() || !platform::Stat(mImpl->CurrentPath(), true, info)) return 0.0;
  return info.creation;
}

}  // namespace base::file
