// The desktop's default applications of file types, as the freedesktop "mimeapps.list"
// files keep them: the group "[Default Applications]" maps a MIME type to desktop entry
// ids ("type=first.desktop;second.desktop;"). Read and written here with no tool and no
// shell. Paths are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// The gauge and template file types and the designer's desktop entry (resources/).
inline constexpr char cGaugeMimeType[] = "application/x-dialwright-gauge";
inline constexpr char cTemplateMimeType[] = "application/x-dialwright-template";
inline constexpr char cDialwrightDesktopId[] = "com.talvex.dialwright.desktop";

// The user's own list: $XDG_CONFIG_HOME/mimeapps.list ($HOME/.config without it).
std::string UserMimeAppsListPath();

// The first default application of the type in the lists in the order of precedence:
// the user's config folder, the system config folders ($XDG_CONFIG_DIRS), then the
// "applications" folders of the user's and the system data folders. Nothing when no
// list names one.
std::optional<std::string> DefaultApplicationForType(const std::string& mimeType);

// Makes the desktop entry the first default application of each type in the user's
// list, keeping every other line of it. False (with the reason) when it cannot be written.
bool SetDefaultApplicationForTypes(const std::vector<std::string>& mimeTypes, const std::string& desktopId,
                                   std::string* error = nullptr);

// Writes the desktop entry `entryText` as $XDG_DATA_HOME/applications/<desktopId> with its
// Exec line naming `executable` (quoted as desktop entries quote), so that the desktop can
// start the program for the types it becomes the default of. False (with the reason) when
// it cannot be written.
bool InstallDesktopEntry(const std::string& entryText, const std::string& desktopId, const std::string& executable,
                         std::string* error = nullptr);

}  // namespace app
