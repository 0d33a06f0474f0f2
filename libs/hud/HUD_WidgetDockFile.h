// Template files (".cwt") and a project's dock file (".cwk"): reading them into a
// template, and finding a template file by its file name. Writing is
// WidgetDock_t::Serialize.
#pragma once

#include <iosfwd>
#include <memory>
#include "BASE_Optional.h"
#include <string>

#include "HUD_WidgetFolders.h"

namespace hud {

class WidgetDock_t;

// The template in the file; never null. A missing or broken file gives an empty template;
// every problem is a line in `errors`. Gauge files are looked for in the gauge folders,
// then beside the template ("Widgets", the template's own folder, "../Widgets"), the later
// folder winning.
std::unique_ptr<WidgetDock_t> MakeWidgetDock(const std::wstring& path, std::wostream& errors);
std::unique_ptr<WidgetDock_t> MakeWidgetDock(const std::wstring& path);
// The template read from the first file of exactly that name (case matters) below the
// template folders, in their order; null when the name is empty or there is none.
std::unique_ptr<WidgetDock_t> FindAndMakeWidgetDock(const std::wstring& fileName, std::wostream& errors);
std::unique_ptr<WidgetDock_t> FindAndMakeWidgetDock(const std::wstring& fileName, const SearchPaths_t& folders,
                                                    std::wostream& errors);
// The first file below the folder whose name equals `fileName` ignoring case.
base::containers::optional<std::wstring> AbsolutePathForWidgetDockFilename(const std::wstring& fileName,
                                                              const std::wstring& folder);

}  // namespace hud
