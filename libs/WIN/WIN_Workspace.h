// The application workspace: the folder under which a program keeps its data store
// (databases under "Database/<major>.<minor>/", map, overlay and photo folders), and the
// conversions between absolute paths and paths relative to it, which the data store
// keeps in its records.
//
// The chosen folder is the setting "ApplicationWorkspace"; "LastApplicationWorkspace"
// keeps the one in use before the last change, so that paths written under it can still
// be made relative. Without a chosen folder the program's data folder is the workspace.
#pragma once

#include <string>

#include "GLO_Optional.h"

namespace win {

// The chosen workspace, unknown when none is stored or the stored text is empty or blank
// (the text is returned as stored).
glo::Optional_t<std::wstring> ApplicationWorkspace();
// The chosen workspace, else the program's data folder.
std::wstring AppWorkspace();
// Remembers the current workspace as the last one, stores the new one and notes the
// change in the debug log.
void SetAppWorkspace(const std::wstring& folder);
// Goes back to the default workspace, remembering the chosen one as the last one; nothing
// when no workspace is chosen.
void UseDefaultAppWorkspace();
// The path without its first character when that is "/" or "\".
std::wstring EnsureRelativePath(const std::wstring& path);

namespace wsp {

// A path relative to the workspace (or an absolute or drive path, returned unchanged)
// as an absolute path; database paths of another program version are moved to the
// current version's database folder. Backslashes become slashes.
std::wstring RelativeToAbsolutePath(const std::wstring& path);
// The part of the path after the chosen, the last or the default workspace, or after the
// program's name; the path unchanged when it holds none of them.
std::wstring AbsoluteToRelativePath(const std::wstring& path);
// Re-bases a path that may point into an older or another workspace onto the current one.
std::wstring ToWorkspaceAbsolutePath(const std::wstring& path);

}  // namespace wsp

}  // namespace win
