#include "GDB_KeptSegmentFiles.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include "WIN_FileOps.h"
#include "WIN_SystemInfo.h"

namespace gdb {

namespace gdb_kept_segment_files {

// Whether the path names a file directly in the folder (which ends in "/").
bool IsDirectlyIn(std::wstring const& path, std::wstring const& folder) {
  return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path.find(L'/', folder.size()) == std::wstring::npos;
}

bool IsDirectlyInAny(std::wstring const& path, std::vector<std::wstring> const& folders) {
  return std::any_of(folders.begin(), folders.end(),
                     [&path](std::wstring const& folder) { return IsDirectlyIn(path, folder); });
}

// The length of the prefix that every path shares.
std::size_t CommonPrefix(std::vector<std::wstring> const& paths) {
  if (paths.empty()) return 0;
  std::wstring const& first = paths.front();
  std::size_t common = first.size();
  for (std::wstring const& path : paths) {
    // Most paths share the whole prefix found so far: one comparison tells.
    if (path.size() >= common && path.compare(0, common, first, 0, common) == 0) continue;
    std::size_t const limit = std::min(common, path.size());
    std::size_t n = 0;
    while (n < limit && path[n] == first[n]) ++n;
    common = n;
    if (common == 0) break;
  }
  return common;
}

}  // namespace gdb_kept_segment_files

void SortUniquePaths(std::vector<std::wstring>& paths) {
  // Every path starts with the same `common` characters, so comparing the rest orders
  // them as comparing the whole paths does.
  std::size_t const common = gdb_kept_segment_files::CommonPrefix(paths);
  std::sort(paths.begin(), paths.end(), [common](std::wstring const& a, std::wstring const& b) {
    return a.compare(common, std::wstring::npos, b, common, std::wstring::npos) < 0;
  });
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
}

void KeptSegmentFiles_t::Hold(std::wstring const& path) {
  if (!path.empty()) ++mHolders[path];
}

void KeptSegmentFiles_t::Unhold(std::wstring const& path) {
  auto const found = mHolders.find(path);
  if (found == mHolders.end()) return;
  if (--found->second == 0) mHolders.erase(found);
}

std::uint32_t KeptSegmentFiles_t::Holders(std::wstring const& path) const {
  auto const found = mHolders.find(path);
  return found == mHolders.end() ? 0 : found->second;
}

void KeptSegmentFiles_t::Release(std::wstring const& path) {
  if (!path.empty()) mReleased.insert(path);
}

void KeptSegmentFiles_t::Protect(std::vector<std::wstring> paths) {
  SortUniquePaths(paths);
  mProtected = std::move(paths);
}

void KeptSegmentFiles_t::Supersede(std::wstring const& path) {
  if (!path.empty()) mSuperseded.insert(path);
}

std::vector<std::wstring> KeptSegmentFiles_t::Saved(std::vector<std::wstring> const& folders,
                                                    std::vector<std::wstring> const& named) {
  using gdb_kept_segment_files::IsDirectlyInAny;
  auto const isNamed = [&named](std::wstring const& path) {
    return std::binary_search(named.begin(), named.end(), path);
  };
  std::vector<std::wstring> held;
  held.reserve(mHolders.size());
  for (auto const& holder : mHolders) {
    held.push_back(holder.first);
    if (!isNamed(holder.first) && IsDirectlyInAny(holder.first, folders)) mReleased.insert(holder.first);
  }
  // A superseded file of a saved folder is settled by this save: the records name it
  // again, or it is released.
  for (auto superseded = mSuperseded.begin(); superseded != mSuperseded.end();) {
    if (!IsDirectlyInAny(*superseded, folders)) {
      ++superseded;
      continue;
    }
    if (!isNamed(*superseded)) mReleased.insert(*superseded);
    superseded = mSuperseded.erase(superseded);
  }
  // `named` and the protected files are sorted already: the three sets are merged rather
  // than sorted again as one.
  std::vector<std::wstring> keep;
  keep.reserve(named.size() + mProtected.size() + held.size());
  std::set_union(named.begin(), named.end(), mProtected.begin(), mProtected.end(), std::back_inserter(keep));
  if (!held.empty()) {
    SortUniquePaths(held);
    auto const middle = static_cast<std::ptrdiff_t>(keep.size());
    std::move(held.begin(), held.end(), std::back_inserter(keep));
    std::inplace_merge(keep.begin(), keep.begin() + middle, keep.end());
  }
  keep.erase(std::unique(keep.begin(), keep.end()), keep.end());

  std::vector<std::wstring> const released(mReleased.begin(), mReleased.end());
  for (std::wstring const& path : released) {
    if (isNamed(path)) {
      mReleased.erase(path);
    } else if (Holders(path) == 0 && !IsProtected(path)) {
      Delete(path);
    }
  }
  return keep;
}

bool KeptSegmentFiles_t::Discard(std::wstring const& path, bool stored) {
  if (stored || Holders(path) > 1 || !IsReleased(path) || IsProtected(path)) return false;
  return Delete(path);
}

bool KeptSegmentFiles_t::Delete(std::wstring const& path) {
  try {
    win::RemoveFile(path);  // a missing file or a folder is left alone
  } catch (std::exception const&) {
    win::Log(L"cannot delete a released track side file: " + path);
    return false;
  }
  mReleased.erase(path);
  return true;
}

}  // namespace gdb
