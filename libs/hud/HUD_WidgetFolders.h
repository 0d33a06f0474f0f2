// Where gauge files (".cwg") and template files (".cwt") live: built into the resources,
// the user's own, and downloaded from the overlay-sharing service; the default search
// lists; and the lookup that turns a gauge file name stored in a template into a file and
// a gauge.
#pragma once

#include <iosfwd>
#include <list>
#include <memory>
#include <string>

namespace hud {

class Widget_t;

inline const std::wstring cWidgetsFolderName = L"Widgets";
inline const std::wstring cTemplatesFolderName = L"Templates";
inline const std::wstring cAppWidgetsRelativePath = cWidgetsFolderName + L"/";
inline const std::wstring cCustomWidgetsRelativePath = L"Telemetry/" + cWidgetsFolderName + L"/";
inline const std::wstring cDownloadedWidgetsRelativePath = L"DownloadedOverlays/" + cWidgetsFolderName + L"/";
inline const std::wstring cAppTemplatesRelativePath = cTemplatesFolderName + L"/";
inline const std::wstring cCustomTemplatesRelativePath = L"Telemetry/" + cTemplatesFolderName + L"/";
inline const std::wstring cDownloadedTemplatesRelativePath = L"DownloadedOverlays/" + cTemplatesFolderName + L"/";
// Names no file: stands for the built-in classic gauge.
inline const std::wstring cClassicWidgetFilePath = L"Classic.cwg";

using SearchPaths_t = std::list<std::wstring>;

// The folders, normalised, computed on first use and kept (the same string every call).
const std::wstring& AppWidgetsPath();
const std::wstring& CustomWidgetsPath();
const std::wstring& DownloadedWidgetsPath();
const std::wstring& AppTemplatesPath();
const std::wstring& CustomTemplatesPath();
const std::wstring& DownloadedTemplatesPath();

// Built-in, the user's, downloaded: the later folder wins a lookup.
const SearchPaths_t& DefaultWidgetSearchPaths();
const SearchPaths_t& DefaultTemplateSearchPaths();

// The gauge file a template names: "Classic.cwg" as it is, else the match in the last
// folder of the list that holds one; empty when none does. A name that is absolute or
// climbs out with ".." finds nothing, and files reached through a link are passed over,
// so a name from a file never leads outside the search folders.
std::wstring FilePathFromWidgetFilename(const std::wstring& name, const SearchPaths_t& folders);
// The gauge at the path ("Classic.cwg": the classic gauge); null for an empty path.
// Problems inside the gauge file reach `errors` after a line naming the file.
std::unique_ptr<Widget_t> WidgetFromFilePath(const std::wstring& path, std::wostream& errors);

// A plain relative name: not absolute and without a ".." component.
bool IsContainedName(const std::wstring& name);
// True when no component of `path` below `folder` is a symbolic link.
bool IsReachedWithoutLinks(const std::wstring& folder, const std::wstring& path);

}  // namespace hud
