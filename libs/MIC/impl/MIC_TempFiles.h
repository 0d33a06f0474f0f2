// The temporary files of the index and traffic builders: made in the user's private
// temporary folder, created exclusively (an entry already at the name, a planted link
// included, is removed first and never followed), and deleted in list order when the
// builder goes.
#pragma once

#include <string>
#include <vector>

namespace mic {

// Removes whatever is at the path (a link itself, not its target), then creates an empty
// regular file there with O_EXCL and O_NOFOLLOW (win::FileError_t when that fails).
void CreateExclusiveFile(std::wstring const& path);
// Deletes the files in order; the first that cannot be deleted ends the deleting. Never
// throws.
void RemoveListedFiles(std::vector<std::wstring> const& files) noexcept;

// The files a builder made, in creation order, deleted as RemoveListedFiles deletes them
// when the builder goes; as a member it also deletes them when the builder's construction
// ends by an exception.
class OwnedFiles_t {
 public:
  OwnedFiles_t() = default;
  ~OwnedFiles_t() { RemoveListedFiles(files); }
  OwnedFiles_t(OwnedFiles_t const&) = delete;
  OwnedFiles_t& operator=(OwnedFiles_t const&) = delete;

  std::vector<std::wstring> files;
};

}  // namespace mic
