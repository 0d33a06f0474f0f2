// The file-system primitives under the file utilities of the base and platform
// libraries: item copies, moves and removals that behave the same everywhere, folder
// creation and the attributes of one entry. Paths are narrow UTF-8 texts.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace base::file::platform {

// The UTF-8 form of a wide path. A path holding a NUL character cannot name a file:
// it gives the empty text, which every call below refuses.
std::string SystemPath(const std::wstring& path);

// What one entry of the file system looks like.
struct ItemInfo_t {
  bool exists = false;
  bool isDirectory = false;
  bool isLink = false;   // only when links were not followed
  bool isRegular = false;
  uint64_t size = 0;
  mode_t mode = 0;
  // Seconds since 1970 (UTC), fractions kept.
  double modification = 0.0;
  // The earlier of the file system's birth time (where it reports one) and the
  // modification time.
  double creation = 0.0;
  // Which entry it is on disk: two paths to the same entry give the same pair.
  uint64_t device = 0;
  uint64_t inode = 0;
};

// Reads the attributes of path, with or without following a final link. False (and
// info.exists false) when the entry cannot be read; errno is left as the system set it.
bool Stat(const std::string& path, bool followLinks, ItemInfo_t& info);

// The folders of one descent through a folder tree, known by what they are on disk, so
// that a search that follows links to folders never enters a folder it is already inside
// (a link to the folder itself or to one above it would make it go round until the depth
// limit, finding every file again at each level).
class FolderTrail_t {
 public:
  // Enters the folder at path (links followed); false, and nothing entered, when that
  // folder is already on the trail.
  bool Enter(const std::string& path);
  // Leaves the folder entered last.
  void Leave();

 private:
  std::vector<std::pair<uint64_t, uint64_t>> mFolders;
};

// "<path>: <system error text>".
std::string Describe(int error, const std::string& path);

// Copies a file, a link (as a link) or a folder with everything below it to `to`,
// which must not exist. Permission bits and modification times travel with the copy.
// A failed copy removes what it had created. On failure `error` (when given) gets a
// description and the result is false.
bool CopyItem(const std::string& from, const std::string& to, std::string* error);

// Moves an entry to `to`, which must not exist. Across file systems (or when
// `forceCopy` is set) the entry is copied and the source removed afterwards.
bool MoveItem(const std::string& from, const std::string& to, std::string* error,
              bool forceCopy = false);

// Removes an entry; a folder goes with everything in it. Symbolic links are removed
// themselves and never followed, so nothing outside the tree is touched. A missing
// entry is no failure.
bool RemoveItem(const std::string& path, std::string* error);

// Creates a folder (with its missing parents when asked). `errorCode` gets the errno of
// a failure. An existing folder is no failure.
bool CreateFolder(const std::string& path, bool withParents, mode_t mode, int* errorCode,
                  std::string* error);

// The names in a folder, "." and ".." left out, in the order the file system lists
// them. False when the folder cannot be listed.
bool ListFolder(const std::string& path, std::vector<std::string>& names, std::string* error);

// Joins a folder and a name as paths are joined: exactly one "/" between them.
std::string JoinPath(const std::string& folder, const std::string& name);

// The current moment as "2016-06-21 09:30:00 +0000" (UTC), the text dated backups use.
std::string CurrentDateText();

}  // namespace base::file::platform
