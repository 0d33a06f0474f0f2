// File paths inside geodata documents, stored relative to the application workspace so
// that a record file and its side files can move with the workspace.
//
// In a document that has a folder, a path is written relative to the workspace and read
// back as an absolute path under the current workspace (documents of data version 165
// and older stored absolute paths, which are re-rooted under the current workspace). In a
// bare stream (no folder) the path is stored and read unchanged. A path is a wide string
// in the stream's current encoding with a NUL; the caller has set that encoding.
//
// A path read from a document never climbs out of where it points: one that holds a ".."
// component, as stored or once converted, is refused and reads as an empty path (absent,
// for an optional path). Absolute paths outside the workspace (a photo the user picked
// elsewhere, say) are kept, since opening them is the job; deleting files named by a
// document goes through RemoveWorkspaceFile, which touches nothing outside the workspace.
#pragma once

#include <string>

#include "GLO_Optional.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

void WriteWorkspaceFilePath(std::wstring const& path, doc::Output_t& out);
// A flag byte (1 when present), then the path; after a 0, a document of header version
// 101 or lower carries an empty path.
void WriteOptionalWorkspaceFilePath(glo::Optional_t<std::wstring> const& path, doc::Output_t& out);

std::wstring ReadWorkspaceFilePath(doc::Input_t& in);
// Unknown when absent, refused, or when the stream failed.
glo::Optional_t<std::wstring> ReadOptionalWorkspaceFilePath(doc::Input_t& in);

// A path as read from the document, made absolute under the current workspace (see
// above); empty when refused.
std::wstring ConvertStreamPathToWorkspaceFilePath(std::wstring const& path, doc::Input_t const& in);

// Whether a component of the path (separated by "/" or "\") is "..".
bool HoldsParentReference(std::wstring const& path);

// Deletes the file at the absolute path when it lies inside the workspace (compared after
// resolving the links of its folder, with no ".." component) and is a file or a link (a
// link is removed itself, never followed); a folder or anything outside stays. True when
// something was removed. Never throws for the file's sake.
bool RemoveWorkspaceFile(std::wstring const& path);

// Deletes the folder at the absolute path with all its contents when it lies below the
// workspace folder given (compared after resolving links, with no ".." component): never
// the workspace itself, nor a folder outside it whose path merely holds the workspace's.
// True when the folder was removed; false, and nothing touched, otherwise. A failed
// removal throws as win::RemoveFolderAndContents does.
bool RemoveWorkspaceFolder(std::wstring const& folder, std::wstring const& workspace);

}  // namespace gdb
