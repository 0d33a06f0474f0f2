// Where the editor keeps its data: the database folder with the projects, the clip records
// and the matched FIT files; the user's clip library folder; and the shown name of a
// folder. Folder paths end with "/".
#pragma once

#include <optional>
#include <string>

namespace app {

// The data folder: "<the user's Application Support folder>/Talvex/<program name>/"
// ($XDG_DATA_HOME/Talvex/Clipwright/ for the editor).
std::wstring AppDataPath();
// "<application data>/Database/0/".
std::wstring AppDatabasePath();
// "Projects/" inside the database folder.
std::wstring AppProjectInfosPath();
// "RawMovies/" inside the database folder: one clip folder per imported movie.
std::wstring AppRawMovieInfosPath();
// "FIT/" inside the database folder: FIT files matched to clips.
std::wstring AppFITPath();

// The default movie library: "<the user's Videos folder>/Talvex/"; nothing when the user
// has no Videos folder (no home folder and none named by the XDG user folders). The
// folder is not created here (the application creates it at start-up).
std::optional<std::wstring> UserMoviesPath();

// The clip library folder: the user default "LibraryPath" with "/" appended, standardised;
// empty while the default is not set. Asked anew on every call.
std::wstring LibraryUrl();
// The library folder as a path without the final "/" (empty when unset): the text that
// record files compare with.
std::wstring LibraryPath();

// Writes ".localized/en.strings" in the folder (UTF-16, atomically): one line
// "<folder name without .localized>" = "<name>"; then sets the folder's modification time
// to now. False when the file could not be written.
bool UpdateFolderDisplayName(const std::wstring& folder, const std::wstring& name);

// The path with "." and ".." components resolved and repeated separators joined, as a
// file URL is standardised; the final "/" of a folder is kept.
std::wstring StandardizePath(const std::wstring& path);
// Folder and name joined with one "/".
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);
// The part after the last "/" (a final "/" ignored); the folder part up to it.
std::wstring LastPathComponent(const std::wstring& path);
std::wstring DeletingLastPathComponent(const std::wstring& path);
// The extension after the last "." of the last component, without the dot; empty for none.
std::wstring PathExtension(const std::wstring& path);

// A file name read from outside that must name an entry of one folder: a name with a
// folder part is cut to its last component, and empty names, "." and ".." give nothing.
// Either change is logged with the given context.
bool PlainFileName(const std::wstring& stored, std::wstring& name, const std::wstring& context);

}  // namespace app
