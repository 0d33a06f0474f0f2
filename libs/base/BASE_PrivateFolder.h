// Folders only the current user can enter: the user's own temporary folder below the
// shared one, and private folders made or checked inside it. A folder another user made
// first, or a link planted in a folder's place, is never used.
#pragma once

#include <string>

namespace base::file::platform {

// Makes `path` a folder only this user can enter: created with mode 0700 when missing; an
// existing one must be a real folder (no link) owned by the user, and loses its group and
// other permissions. False when the path cannot serve; nothing may then be put there.
bool MakePrivateFolder(const std::string& path);

// "<$TMPDIR or /tmp>/talvex-<uid>": the name of the user's own temporary folder (only an
// absolute $TMPDIR counts).
std::string UserTempFolderName();

// The user's own temporary folder, without a trailing "/": UserTempFolderName() made
// private as above. When that name is taken by something that cannot serve (another
// user's folder, a link), a fresh private folder "<name>-XXXXXX" beside it is made instead.
// Found once per process; empty when no folder can be had, with the errno in `errorCode`.
std::string UserTempFolder(int* errorCode = nullptr);

}  // namespace base::file::platform
