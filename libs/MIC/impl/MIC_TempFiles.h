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

}  // namespace mic
