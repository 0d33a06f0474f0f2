// The side files (track points, waypoint thumbnails and geocache logs) that records kept
// for undo name. The undo actions that hold a record (an update's previous track or
// waypoint, an erased track) hold the names of its side files for as long as they live,
// so that a save never deletes a file that an undo or redo could bring back a record for.
//
// A save whose records no longer name a held file of its folder releases it: the file
// stays while a kept record names it. It is deleted when the last kept record naming it
// is discarded from a cleared journal and no stored track names it, or by the first save
// after the last kept record naming it was deleted in another way (a journal destroyed
// without being cleared). A save whose records name a released file again takes it back:
// the record file names it once more.
//
// The side files that a copy of the record file kept on disk names (the file that was
// loaded, which the first save turns into the backup) are protected: nothing deletes them,
// neither a save nor a discarded undo record. One released meanwhile stays released and
// goes once a later protection no longer lists it and nothing else names it.
//
// A waypoint side file that a stored waypoint stopped naming (its thumbnail or geocache
// data replaced) is superseded: the first save of its folder whose records do not name it
// releases it, so it goes then unless a kept record names it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace gdb {

// Sorts the paths (as std::wstring's operator< orders them) and drops repeated ones. The
// side files of a database share a long folder prefix; it is compared once, not in every
// comparison of the sort.
void SortUniquePaths(std::vector<std::wstring>& paths);

class KeptSegmentFiles_t {
 public:
  // A kept record names the file; each Hold is matched by one Unhold.
  void Hold(std::wstring const& path);
  void Unhold(std::wstring const& path);
  // How many kept records name the file.
  std::uint32_t Holders(std::wstring const& path) const;
  bool IsReleased(std::wstring const& path) const { return mReleased.count(path) != 0; }

  // A stored record no longer names the file.
  void Supersede(std::wstring const& path);

  // After a save whose side files are in `folders` (each ending in "/") and whose records
  // name the side files `named` (sorted): releases the held and the superseded files of
  // those folders that the records do not name, takes back the released files that they
  // name, and deletes the released files that nothing names any more. Gives the files no
  // save may delete now: `named`, every held and every protected file, sorted. A file that cannot be
  // deleted stays released.
  std::vector<std::wstring> Saved(std::vector<std::wstring> const& folders, std::vector<std::wstring> const& named);

  // Replaces the protected files (the side files that a kept copy of the record file
  // names).
  void Protect(std::vector<std::wstring> paths);
  bool IsProtected(std::wstring const& path) const {
    return std::binary_search(mProtected.begin(), mProtected.end(), path);
  }

  // Releases the file, as a save would: it goes once no kept record names it.
  void Release(std::wstring const& path);
  // A kept record naming the file is being discarded: a released file that no other kept
  // record and no stored track names is deleted. True when it was deleted.
  bool Discard(std::wstring const& path, bool stored);

 private:
  // Deletes a released file and forgets it; a failed deletion keeps it released.
  bool Delete(std::wstring const& path);

  std::unordered_map<std::wstring, std::uint32_t> mHolders;
  std::set<std::wstring> mReleased;
  std::set<std::wstring> mSuperseded;
  // Sorted.
  std::vector<std::wstring> mProtected;
};

}  // namespace gdb
